// Aiming the clock link at a clock: a record's fields reach the protocol and modem objects, a
// clock on TCP answers through the link so aimed, and the stand-ins for no clock and for a
// searched port are the serial targets the windows rely on.
#include "collect/LinkTarget.h"

#include "core/ClsListaRelojes.h"
#include "testsupport/ClockSimFixture.h"

#include <clocklink/CPL_Physical.h>
#include <gtest/gtest.h>

namespace {

using clocklink::kFailure;
using clocklink::kSuccess;

ClsListaRelojes record(int16_t interface, int32_t remotePort) {
  ClsListaRelojes r;
  r.M_Numero = "1";
  r.m_Modelo = 0;
  r.m_Puerto = "COM3";
  r.m_Velocidad = "19200";
  r.m_Telefono = " 5551234 ";
  r.M_Comunicacion = 1;
  r.m_IP = "127.0.0.1";
  r.m_TipoInterface = interface;
  r.m_PortLocal = 7100;
  r.m_PortRemoto = remotePort;
  return r;
}

TEST(LinkTargetTest, ARecordAimsTheLinkAndTheModemAtItsClock) {
  apptest::TcpClockSim sim;
  const ClsListaRelojes r = record(2, sim.port());
  const collect::LinkTarget t = collect::clockTarget(r);
  EXPECT_EQ(t.id, "1");
  EXPECT_EQ(t.port, "COM3");
  EXPECT_EQ(t.speed, "19200");
  EXPECT_EQ(t.phone, " 5551234 ");
  EXPECT_EQ(t.noise, 1);
  EXPECT_EQ(t.ip, "127.0.0.1");
  EXPECT_EQ(t.interface, 2);
  EXPECT_EQ(t.localPort, 7100);
  EXPECT_EQ(t.remotePort, sim.port());

  clocklink::ClsMirsol mirsol;
  clocklink::ClsModem modem;
  EXPECT_EQ(collect::aimLink(mirsol, modem, t, 5), kSuccess);
  EXPECT_EQ(mirsol.clockId(), "1");
  EXPECT_EQ(mirsol.link().PL_PhysicalInterface, 2);
  EXPECT_EQ(modem.port(), 3);
  // The clock behind the aimed link answers its status.
  EXPECT_EQ(mirsol.Status_Get().size(), 36u);
  mirsol.fcommclosePort();
}

TEST(LinkTargetTest, AnInterfaceOutOfRangeLeavesNoLinkAndSaysSo) {
  clocklink::ClsMirsol mirsol;
  clocklink::ClsModem modem;
  ClsListaRelojes r = record(256, 7001);
  r.m_Modelo = 2;
  EXPECT_EQ(collect::aimLink(mirsol, modem, collect::clockTarget(r), 5), kFailure);
  EXPECT_EQ(mirsol.link().PL_PhysicalInterface, clocklink::CPL_Physical::kNoLink);
  EXPECT_EQ(mirsol.model(), 2);
  EXPECT_EQ(modem.port(), 3);
}

TEST(LinkTargetTest, TheStandInsAreSerialClocks) {
  const collect::LinkTarget none = collect::noClockTarget();
  const collect::LinkTarget probe = collect::serialProbe("7", "COM4", "4800");
  struct Case {
    const collect::LinkTarget& t;
    const char *id, *port, *speed;
    int16_t noise;
  };
  for (const Case& c : {Case{none, "1", "COM2", "9600", 1}, Case{probe, "7", "COM4", "4800", 0}}) {
    EXPECT_EQ(c.t.id, c.id);
    EXPECT_EQ(c.t.model, 0) << c.id;
    EXPECT_EQ(c.t.port, c.port);
    EXPECT_EQ(c.t.speed, c.speed);
    EXPECT_EQ(c.t.phone, "") << c.id;
    EXPECT_EQ(c.t.noise, c.noise) << c.id;
    EXPECT_EQ(c.t.ip, "") << c.id;
    EXPECT_EQ(c.t.interface, 0) << c.id;
    EXPECT_EQ(c.t.localPort, 7001) << c.id;
    EXPECT_EQ(c.t.remotePort, 7001) << c.id;
    clocklink::ClsMirsol mirsol;
    // A serial link is always set up; the status read tells whether a clock is there.
    EXPECT_EQ(collect::aimLink(mirsol, c.t, 30), kSuccess) << c.id;
    EXPECT_EQ(mirsol.clockId(), c.id);
    EXPECT_EQ(mirsol.link().PL_PhysicalInterface, 0) << c.id;
  }
}

TEST(LinkTargetTest, TheModemPortIsTheNumberAfterTheThirdCharacter) {
  for (const auto& [name, port] :
       {std::pair{"COM3", 3}, std::pair{"COM12", 12}, std::pair{"COM", 0}, std::pair{"", 0},
        std::pair{"COMx", 0}, std::pair{"com7", 7}, std::pair{"COM1e9", 0}})
    EXPECT_EQ(collect::modemPort(name), port) << name;
}

}  // namespace
