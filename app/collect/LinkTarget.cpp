/*
 * Turns a clock-list record, fixed serial defaults or a search probe into one LinkTarget, then
 * passes that target field by field to the protocol object's SetTimeRecorder. The modem variant
 * aims the protocol object first and then gives the modem its port number, speed and telephone.
 */
#include "collect/LinkTarget.h"

#include "core/Basic.h"
#include "core/ClsListaRelojes.h"

#include <cstdint>

namespace collect {

LinkTarget clockTarget(const ClsListaRelojes& clock) {
  LinkTarget t;
  t.id = clock.M_Numero;
  t.model = clock.m_Modelo;
  t.port = clock.m_Puerto;
  t.speed = clock.m_Velocidad;
  t.phone = clock.m_Telefono;
  t.noise = clock.M_Comunicacion;
  t.ip = clock.m_IP;
  t.interface = clock.m_TipoInterface;
  t.localPort = clock.m_PortLocal;
  t.remotePort = clock.m_PortRemoto;
  return t;
}

// Only the port, speed and noise are set here; the other fields keep the struct's defaults: id
// "1", model and interface 0, empty phone and IP, and both network ports 7001.
LinkTarget noClockTarget() {
  LinkTarget t;
  t.port = "COM2";
  t.speed = "9600";
  t.noise = 1;
  return t;
}

LinkTarget serialProbe(const std::string& id, const std::string& port, const std::string& speed) {
  LinkTarget t;
  t.id = id;
  t.port = port;
  t.speed = speed;
  return t;
}

int16_t modemPort(const std::string& port) {
  // Everything after the first three characters is read as a number, so "COM12" gives 12. A name
  // of three characters or fewer passes an empty text to Val.
  const double n = basic::Val(port.size() > 3 ? port.substr(3) : std::string());
  // A name no port has ("COM1e9") must not overflow the number into some other port.
  return n >= INT16_MIN && n <= INT16_MAX ? static_cast<int16_t>(n) : int16_t{0};
}

clocklink::CollectionStatus aimLink(clocklink::ClsMirsol& mirsol, const LinkTarget& target,
                                    int16_t connectTimeout) {
  return mirsol.SetTimeRecorder(target.id, target.model, target.port, target.speed, target.phone,
                                target.noise, target.ip, target.interface, target.localPort,
                                target.remotePort, connectTimeout);
}

clocklink::CollectionStatus aimLink(clocklink::ClsMirsol& mirsol, clocklink::ClsModem& modem,
                                    const LinkTarget& target, int16_t connectTimeout) {
  // The protocol object's status is what the caller gets; the modem is set afterwards whatever
  // that status was.
  const clocklink::CollectionStatus set = aimLink(mirsol, target, connectTimeout);
  // The modem object only keeps what it is given; its answer says nothing.
  (void)modem.SetModem(modemPort(target.port), target.speed, target.phone);
  return set;
}

}  // namespace collect
