// The dial-up window against the simulated Hayes modem on COM5: connecting, retries, four
// failures, a cancel, a set-up that fails, a line already up and a clock without a number.
#include "widgets/clock/FIniModem.h"

#include "core/ClsCfgFile.h"
#include "core/ClsListaRelojes.h"
#include "core/Globals.h"
#include "core/Release.h"
#include "testsupport/ClockSimFixture.h"
#include "testsupport/StoreWriters.h"
#include "testsupport/widgets/WidgetTestSupport.h"

#include <clocklink/ClsMirsol.h>
#include <clocklink/ClsModem.h>
#include <clocklink/EventPump.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <functional>

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using clocksim::DialOutcome;

namespace {

class FIniModemTest : public ::testing::Test {
 protected:
  // VELTA_ASSUME_CTS is set for each test and removed in TearDown together with VELTA_MODEMS, so
  // neither variable leaks into later tests.
  void SetUp() override {
    ::setenv("VELTA_ASSUME_CTS", "1", 1);
    // Conectar runs synchronously; the pump lets its waits process Qt events, which is what lets
    // the QTimer watchers read the label and click while a dial is under way.
    clocklink::setEventPump([] { QCoreApplication::processEvents(); });
  }
  void TearDown() override {
    clocklink::setEventPump(nullptr);
    ::unsetenv("VELTA_ASSUME_CTS");
    ::unsetenv("VELTA_MODEMS");
  }
  // Sets up a modem driver named Sim on COM5 with the given init string, points VELTA_MODEMS at
  // it, and writes one clock on COM5 with the given phone; an empty phone gives the clock without
  // a number.
  void start(const std::string& phone = "5551234", const std::string& init = "&FE0V1") {
    folder.write("MODEMS.INI", "[Sim]\nCom=5\nInit=" + init + "\n");
    ::setenv("VELTA_MODEMS", folder.file("MODEMS.INI").c_str(), 1);
    folder.write("VELTA.INI", "[COMMON]\r\nTIMEOUT=3\r\nMODEMDRIVER=Sim\r\nTIMEOUTMODEM=10\r\n");
    stores::writeClocks({stores::ClockSpec{
        .interface = 0, .ip = "", .port = 0, .comPort = "COM5", .phone = phone}});
    apptest::objects().createSettings();
    gCfgFile->Init(*gDataFolder + "VELTA.INI");
    gCfgFile->LoadCfg();
    (void)apptest::objects().createStartupObjects();
    const ClsListaRelojes& c = *gListaRelojes;
    // GetCurData(1) loads the first clock into the list's current fields, which c reads by
    // reference, so the clock object and the modem receive that record's values.
    gListaRelojes->GetCurData(1);
    (void)gMirsol->SetTimeRecorder(c.M_Numero, c.m_Modelo, c.m_Puerto, c.m_Velocidad, c.m_Telefono,
                                   c.M_Comunicacion, c.m_IP, c.m_TipoInterface, c.m_PortLocal,
                                   c.m_PortRemoto, gCfgFile->TimeOutModem);
    // Port 5 matches Com=5 in MODEMS.INI and the port of the simulated modem.
    gModem->SetModem(5, c.m_Velocidad, c.m_Telefono);
  }
  std::string label(FIniModem& w) { return w.findChild<QLabel*>("LblMsg")->text().toStdString(); }
  // CmdCancelar's label reads "&Colgar" while a line is up and "&Discar" otherwise.
  std::string button(FIniModem& w) {
    return w.findChild<QPushButton*>("CmdCancelar")->text().toStdString();
  }

  apptest::TempDataFolder folder;
  apptest::MsgBoxRecorder boxes;
};

}  // namespace

TEST_F(FIniModemTest, DialOutcomes) {
  // result is the status code of Conectar: -100 on a connection and -200 after the retries run
  // out; dials is how many numbers the simulated modem received.
  struct Case {
    const char* what;
    std::vector<DialOutcome> script;
    int16_t result;
    size_t dials;
    std::string label, button;
  };
  // The window stops after four dials: both four-failure cases expect exactly four dials and -200,
  // and an all-busy run gets its own label.
  const Case cases[] = {
      {"connects", {DialOutcome::Connect}, -100, 1, "Status", "&Colgar"},
      {"busy then connect",
       {DialOutcome::Busy, DialOutcome::Connect},
       -100,
       2,
       "Status",
       "&Colgar"},
      {"four failures",
       {DialOutcome::NoCarrier},
       -200,
       4,
       "No se ha establecido la comunicación",
       "&Discar"},
      // The operator learns that the line is busy, not just that the call failed.
      {"four busy", {DialOutcome::Busy}, -200, 4, "La línea se encuentra ocupada", "&Discar"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    apptest::resetProgramObjects();
    // A fresh simulator and fresh program objects for each case keep one case's port state from
    // reaching the next.
    apptest::ModemClockSim modem(5, {}, {.script = c.script});
    start();
    FIniModem w(nullptr, apptest::services());
    // A short retry wait keeps the four-dial cases quick.
    w.retryWaitSeconds = 0.2;
    EXPECT_EQ(statusCode(w.Conectar()), c.result);
    EXPECT_EQ(modem.modem().dialledNumbers().size(), c.dials);
    EXPECT_EQ(label(w), c.label);
    EXPECT_EQ(button(w), c.button);
    if (c.dials == 4 && c.script.front() == DialOutcome::Busy) {
      EXPECT_TRUE(apptest::grabNonBlank(&w, "FIniModem-busy.png"));
    }
    // cortarModem() with no argument reports whether a line is up, so it is true only after a
    // connection.
    EXPECT_EQ(gModem->cortarModem(), c.result == -100);
    EXPECT_EQ(modem.modem().online(), c.result == -100);
    if (c.result == -100) {
      EXPECT_TRUE(apptest::grabNonBlank(&w, "FIniModem-connected.png"));
      // Clicking the button while connected hangs up and turns the button back to "&Discar".
      w.CmdCancelar_Click();  // hang up
      EXPECT_FALSE(gModem->cortarModem());
      EXPECT_FALSE(modem.modem().online());
      EXPECT_EQ(button(w), "&Discar");
    } else {
      // The port was let go: the next set-up finds it free.
      EXPECT_EQ(gModem->InitModem(*gDataFolder, "Sim"), clocklink::kSuccess);
      gModem->Colgar();
    }
  }
}

TEST_F(FIniModemTest, TheButtonCancelsWhileDiallingAndTheLineGoesDown) {
  apptest::ModemClockSim modem(5, {}, {.script = {DialOutcome::Busy}});
  start();
  FIniModem w(nullptr, apptest::services());
  // A 30 s retry wait leaves the window showing "Reintento en..." long enough for the watcher to
  // click.
  w.retryWaitSeconds = 30;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    // rfind from position 0 tests whether the label starts with the text.
    if (label(w).rfind("Reintento en", 0) == 0) w.findChild<QPushButton*>("CmdCancelar")->click();
  });
  watcher.start(50);
  EXPECT_EQ(w.Conectar(), clocklink::kCancelled);
  // Only the first dial happened, because the cancel came during the wait before the second.
  EXPECT_EQ(modem.modem().dialledNumbers().size(), 1u);
  EXPECT_FALSE(gModem->cortarModem());
  EXPECT_EQ(button(w), "&Discar");
}

// Cancelar while dialling hangs up and says so, wherever the dial was: ringing or waiting to
// try again.
TEST_F(FIniModemTest, CancelarShowsColgandoAndLetsThePortGo) {
  struct Case {
    const char* what;
    clocksim::ModemOptions modem;
    const char* clickOn;  // the label the button is pressed on, once the modem has the number
  };
  // The second case holds each dial for 5 s, so the click lands while the label still reads
  // "Discando".
  const Case cases[] = {
      {"in the retry wait", {.script = {DialOutcome::Busy}}, "Reintento en"},
      {"while ringing",
       {.script = {DialOutcome::Busy}, .dialDelay = std::chrono::milliseconds(5000)},
       "Discando"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    apptest::resetProgramObjects();
    apptest::ModemClockSim modem(5, {}, c.modem);
    start();
    FIniModem w(nullptr, apptest::services());
    w.retryWaitSeconds = 30;
    bool clicked = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
      // The click fires once, only after the modem has received the number and while the label
      // begins with the case's text.
      if (clicked || modem.modem().dialledNumbers().empty() || label(w).rfind(c.clickOn, 0) != 0)
        return;
      clicked = true;
      w.findChild<QPushButton*>("CmdCancelar")->click();
    });
    watcher.start(50);
    EXPECT_EQ(w.Conectar(), clocklink::kCancelled);
    watcher.stop();
    EXPECT_TRUE(clicked);
    // After the cancel, the label stays on "Colgando..." and the button is back to "&Discar".
    EXPECT_EQ(label(w), "Colgando...");
    EXPECT_EQ(button(w), "&Discar");
    EXPECT_EQ(modem.modem().dialledNumbers().size(), 1u);
    EXPECT_FALSE(gModem->cortarModem());
    EXPECT_FALSE(modem.modem().online());
    // Hung up: the next set-up finds the port free (a modem still ringing does not answer
    // it yet, but the port is not held).
    (void)gModem->SetCancel(0);
    // Clears the cancel state left by the click, then runs a fresh set-up of the port.
    const int16_t again = statusCode(gModem->InitModem(*gDataFolder, "Sim"));
    // Without a dial delay the set-up connects (-100); a modem that is still ringing may not
    // answer yet, so that case only asserts that the set-up does not end in -400.
    if (c.modem.dialDelay.count() == 0)
      EXPECT_EQ(again, -100);
    else
      EXPECT_NE(again, -400);
    gModem->Colgar();
  }
}

// The close box and Escape while dialling cancel the dial, hang up, and close the window only
// once the dial has returned.
TEST_F(FIniModemTest, CloseWhileDiallingWaitsForTheDialAndHangsUp) {
  struct Way {
    const char* name;
    std::function<void(FIniModem&)> ask;
  };
  const Way ways[] = {
      {"close box", [](FIniModem& w) { w.close(); }},
      {"escape", [](FIniModem& w) { apptest::pressEscape(&w); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    apptest::resetProgramObjects();
    apptest::ModemClockSim modem(5, {}, {.script = {DialOutcome::Busy}});
    start();
    FIniModem w(nullptr, apptest::services());
    w.retryWaitSeconds = 30;
    bool asked = false, visibleAfter = false;
    QTimer watcher;
    // The request is made once, during the retry wait, and visibility is read immediately after
    // it.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
      if (asked || label(w).rfind("Reintento en", 0) != 0) return;
      asked = true;
      way.ask(w);
      visibleAfter = w.isVisible();
    });
    watcher.start(50);
    EXPECT_EQ(w.Conectar(), clocklink::kCancelled);
    watcher.stop();
    EXPECT_TRUE(asked);
    // The window must still be shown right after the request, because the dial has not returned
    // yet.
    EXPECT_TRUE(visibleAfter) << "not under the running dial";
    EXPECT_EQ(label(w), "Colgando...");
    EXPECT_EQ(modem.modem().dialledNumbers().size(), 1u);
    EXPECT_FALSE(gModem->cortarModem());
    // Processing events lets the close that was held back during the dial run; after that the
    // window is hidden and no longer dialling.
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.dialling());
  }
}

// A modem that cannot be set up is reported with the message of its code; nothing is dialled.
TEST_F(FIniModemTest, ASetUpFailureShowsTheMessageOfItsCode) {
  struct Case {
    const char* what;
    const char* init;
    bool portHeld;
    std::string label;
  };
  // Holding COM5 with a set-up before the window opens makes the window's own set-up find the port
  // in use; the init string with X9 is one the simulated modem refuses.
  const Case cases[] = {
      {"the port is held", "&FE0V1", true, "El puerto está siendo utilizado por otro dispositivo"},
      {"the modem refuses its set-up", "&FE0V1X9", false,
       "La comunicación con el modem no se ha establecido"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    apptest::resetProgramObjects();
    apptest::ModemClockSim modem(5);
    start("5551234", c.init);
    if (c.portHeld) {
      ASSERT_EQ(gModem->InitModem(*gDataFolder, "Sim"), clocklink::kSuccess);
    }
    FIniModem w(nullptr, apptest::services());
    EXPECT_EQ(w.Conectar(), clocklink::kFailure);
    EXPECT_EQ(label(w), c.label);
    EXPECT_EQ(button(w), "&Discar");
    EXPECT_TRUE(modem.modem().dialledNumbers().empty());
    EXPECT_FALSE(gModem->cortarModem());
    // Colgar lets go of the port held in the first case.
    gModem->Colgar();
  }
}

TEST_F(FIniModemTest, ALineAlreadyUpIsHungUpAndNoNumberIsRefused) {
  {
    apptest::ModemClockSim modem(5);
    start();
    // The line is brought up outside the window: a direct set-up, a dial answered with CONNECT,
    // and cortarModem(true) marking the line as up.
    ASSERT_EQ(gModem->InitModem(*gDataFolder, "Sim"), clocklink::kSuccess);
    ASSERT_NE(gModem->Discar(10).find("CONNECT"), std::string::npos);
    gModem->cortarModem(true);
    FIniModem w(nullptr, apptest::services());
    // Conectar on a line that is already up hangs it up and reports success, with the window
    // hidden.
    EXPECT_EQ(w.Conectar(), clocklink::kSuccess);
    EXPECT_FALSE(gModem->cortarModem());
    EXPECT_FALSE(modem.modem().online());
    EXPECT_FALSE(w.isVisible());
  }
  apptest::resetProgramObjects();
  // With an empty phone number, Conectar refuses with box 351 and the window stays hidden.
  start("");
  FIniModem w(nullptr, apptest::services());
  EXPECT_EQ(w.Conectar(), clocklink::kFailure);
  EXPECT_EQ(boxes.numbers(), std::vector<int>{351});
  EXPECT_FALSE(w.isVisible());
}
