// Where the clock link points: the fields the protocol object takes for one clock, and the one
// routine that aims the protocol object (and, for a clock of the list, the modem object) at
// them. Every window and run that talks to a clock aims the link through here, so a clock
// record reaches the link the same way whichever window dials, reads or probes it.
#pragma once

#include <clocklink/ClsMirsol.h>
#include <clocklink/ClsModem.h>
#include <clocklink/CollectionStatus.h>

#include <cstdint>
#include <string>

class ClsListaRelojes;

namespace collect {

struct LinkTarget {
  std::string id = "1";
  int16_t model = 0;
  std::string port;
  std::string speed;
  std::string phone;
  int16_t noise = 0;
  std::string ip;
  int16_t interface = 0;
  int32_t localPort = 7001;
  int32_t remotePort = 7001;
};

// The clock list's current record.
LinkTarget clockTarget(const ClsListaRelojes& clock);
// No clock chosen (none, or a free slot): a serial clock "1" on COM2 at 9600 with the noise
// filter, which needs nothing that may be missing.
LinkTarget noClockTarget();
// A clock searched for on a serial port: number, port and speed only.
LinkTarget serialProbe(const std::string& id, const std::string& port, const std::string& speed);

// The modem's port number: the port's name from its fourth character on ("COM3" gives 3).
int16_t modemPort(const std::string& port);

// Aims the protocol object at the target; the answer is whether its link could be set up (the
// clock's first exchange tells the same, so most callers go on without it).
clocklink::CollectionStatus aimLink(clocklink::ClsMirsol& mirsol, const LinkTarget& target,
                                    int16_t connectTimeout);
// The same, and the modem object at the clock's port, speed and telephone, as a dial-up needs.
clocklink::CollectionStatus aimLink(clocklink::ClsMirsol& mirsol, clocklink::ClsModem& modem,
                                    const LinkTarget& target, int16_t connectTimeout);

}  // namespace collect
