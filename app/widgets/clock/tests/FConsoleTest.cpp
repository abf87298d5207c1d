// The collection console: rows from CONSOLE.MIR with their holders and colours, the trim to
// MAXCONSOLE, a cycle over a simulated clock, pause and resume, and a command during a cycle.
#include "widgets/clock/FConsole.h"

#include "collect/testing/Hooks.h"
#include "core/ClsCfgFile.h"
#include "core/ClsTarjetas.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/MessagesExtra.h"
#include "core/Release.h"
#include "core/Services.h"
#include "testsupport/ClockSimFixture.h"
#include "testsupport/SilentListener.h"
#include "testsupport/StoreWriters.h"
#include "testsupport/WaitFor.h"
#include "testsupport/widgets/WidgetTestSupport.h"
#include "widgets/common/ProgressListWidget.h"

#include <clocklink/ClsMirsol.h>
#include <clocklink/EventPump.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>

#include <memory>
#include <optional>
#include <sys/stat.h>

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// Builds one card-holder record for VELTA.TAR, stamped with ClsTarjetas::kVersion; resaltar and
// novedad carry through to the row style, so in the first test Ana (1, 0) comes out bold in the
// default colour and Beto (0, 1) comes out bold and red.
CardRecord holder(double card, const std::string& name, int16_t resaltar, int16_t novedad) {
  CardRecord r;
  r.version = ClsTarjetas::kVersion;
  r.card = card;
  r.name = name;
  r.Resaltar = resaltar;
  r.Novedad = novedad;
  return r;
}

class FConsoleTest : public ::testing::Test {
 protected:
  // The pump lets clocklink's waits run Qt events, which is how the QTimer watchers below can
  // trigger a command while a cycle is still inside a clock call.
  void SetUp() override {
    clocklink::setEventPump([] { QCoreApplication::processEvents(); });
  }
  // Cleared so that no later test reaches a pump that calls into this test's event loop.
  void TearDown() override { clocklink::setEventPump(nullptr); }
  // The order matters: VELTA.INI and the clock list are written first, the settings object must
  // exist before Init and LoadCfg, and the startup objects are built last from the loaded
  // settings.
  void start(const std::string& ini, const std::vector<stores::ClockSpec>& clocks = {}) {
    folder.write("VELTA.INI", "[COMMON]\r\nTIMEOUT=3\r\n" + ini);
    stores::writeClocks(clocks);
    apptest::objects().createSettings();
    gCfgFile->Init(*gDataFolder + "VELTA.INI");
    gCfgFile->LoadCfg();
    (void)apptest::objects().createStartupObjects();
  }
  // The counter reads shown lines over lines in the file, each right-aligned in two places; for
  // example, " 3/ 5" when MAXCONSOLE=3 keeps three of five.
  std::string total(FConsole& w) { return w.findChild<QLabel*>("TTotal")->text().toStdString(); }

  apptest::TempDataFolder folder;
};

// Rows are numbered 0001 to 0005 in file order; the third has a card that is no number, and the
// fourth is a clock line with card 00000 and the RELOJ ABIERTO text.
const char* const kFiveLines =
    "00100 01/12/2026 08:00 1 01 ANA\r\n"
    "00200 01/12/2026 08:01 1 01 BETO\r\n"
    "ABCDE 01/12/2026 08:02 1 01 NADIE\r\n"
    "00000 01/12/2026 08:03 1 00 RELOJ ABIERTO!!!!!!!!!!\r\n"
    "00300 01/12/2026 08:04 1 01 CARLA\r\n";

}  // namespace

TEST_F(FConsoleTest, RowsCarryHoldersColoursAndTheNewestFirst) {
  folder.write("VELTA.TAR", ClsTarjetas::encodeRecord(holder(100, "Ana Virtual", 1, 0)) +
                                ClsTarjetas::encodeRecord(holder(200, "Beto Virtual", 0, 1)));
  folder.write("CONSOLE.MIR", kFiveLines);
  // MAXCONSOLE=10 is above the five lines, so nothing is trimmed and the counter reads " 5/ 5".
  start("FRECONLINE=0\r\nMODOVIRTUAL=1\r\nMAXCONSOLE=10\r\n");
  FConsole w(nullptr, apptest::services());
  QTreeWidget* list = w.records();
  ASSERT_EQ(list->topLevelItemCount(), 5);
  EXPECT_EQ(total(w), " 5/ 5");
  EXPECT_FALSE(w.timer()->isActive()) << "FRECONLINE 0: no cycles";
  // The list is ordered newest first, so a row is found by the line number in its first column
  // rather than by its position; a missing line gives null.
  auto row = [&](int line) {
    for (int i = 0; i < 5; ++i)
      if (list->topLevelItem(i)->text(0).toInt() == line) return list->topLevelItem(i);
    return static_cast<QTreeWidgetItem*>(nullptr);
  };
  EXPECT_EQ(list->topLevelItem(0)->text(0), "0005") << "descending";
  EXPECT_EQ(row(1)->text(6), "Ana Virtual");
  EXPECT_TRUE(row(1)->font(0).bold());
  EXPECT_NE(row(1)->foreground(0).color(), QColor(255, 0, 0));
  EXPECT_TRUE(row(2)->font(0).bold());
  EXPECT_EQ(row(2)->foreground(0).color(), QColor(255, 0, 0));
  EXPECT_EQ(row(3)->text(6), "") << "a card that is no number has no holder";
  EXPECT_FALSE(row(3)->font(0).bold());
  EXPECT_EQ(row(4)->foreground(0).color(), QColor(255, 0, 0)) << "RELOJ ABIERTO";
  // Column 1 is the date, column 5 is the card as written and column 6 is the holder's name.
  EXPECT_EQ(row(1)->text(1), "01/12/2026");
  EXPECT_EQ(row(1)->text(5), "00100");
  EXPECT_TRUE(apptest::grabNonBlank(&w, "FConsole.png"));
}

// A FIFO in the console file's place neither hangs the window nor passes in silence: the
// refusal is a red line of the window's list, at the opening and again after every cycle
// (which clears the list), so an operator coming back to an unattended console sees it.
TEST_F(FConsoleTest, ARefusedConsoleFileIsSaidInTheListAfterEveryCycle) {
  // A plain open of a FIFO would block until a writer appeared, so the window has to refuse it
  // instead of reading it.
  ASSERT_EQ(::mkfifo(folder.file("CONSOLE.MIR").c_str(), 0600), 0);
  start("FRECONLINE=1\r\nMODOVIRTUAL=1\r\n");
  FConsole w(nullptr, apptest::services());
  auto* lines = w.findChild<ProgressListWidget*>("LstP");
  ASSERT_NE(lines, nullptr);
  // The refusal is message 386, the full path and the not-a-plain-file reason, joined by ": ".
  const std::string refusal = GetMsg(386) + ": " + folder.file("CONSOLE.MIR") + ": " +
                              GetExtraMsg(ExtraMsg::ReasonNotPlain);
  // ProgressListWidget numbers its lines from 1, so text(1) is the first line and text(count()) is
  // the last.
  ASSERT_EQ(lines->count(), 1);
  EXPECT_EQ(lines->text(1), refusal);
  EXPECT_EQ(lines->style(1), kRedLine);
  EXPECT_EQ(w.records()->topLevelItemCount(), 0);
  w.show();
  // Two cycles make sure that at least one clearing of the list has happened before the last line
  // is checked.
  ASSERT_TRUE(apptest::waitFor([&] { return w.cycles() >= 2; }));
  ASSERT_GE(lines->count(), 1);
  EXPECT_EQ(lines->text(lines->count()), refusal);
  EXPECT_EQ(lines->style(lines->count()), kRedLine);
  EXPECT_TRUE(apptest::grabNonBlank(&w, "FConsole-refused.png"));
}

TEST_F(FConsoleTest, MaxConsoleTrimsTheListAndTheFileOnExit) {
  struct Case {
    int max;
    std::string total;
    size_t linesKept;
  };
  // Each case gives MAXCONSOLE, the expected counter and the lines left in CONSOLE.MIR after the
  // exit command; 5 is the edge where nothing needs trimming.
  for (const Case& c : {Case{3, " 3/ 5", 3}, Case{0, " 0/ 5", 0}, Case{5, " 5/ 5", 5}}) {
    SCOPED_TRACE(c.max);
    // Each case needs fresh program objects so that its own MAXCONSOLE is loaded.
    apptest::resetProgramObjects();
    folder.write("CONSOLE.MIR", kFiveLines);
    start("FRECONLINE=0\r\nMAXCONSOLE=" + std::to_string(c.max) + "\r\n");
    FConsole w(nullptr, apptest::services());
    EXPECT_EQ(total(w), c.total);
    if (c.max == 3) {
      EXPECT_EQ(w.records()->topLevelItem(0)->text(0), "0003") << "newest dropped";
    }
    w.show();
    w.close();  // the close box does not trim
    EXPECT_EQ(folder.read("CONSOLE.MIR"), kFiveLines);
    // A second window is opened because only its exit command, mnu1, trims the file and hides the
    // window.
    FConsole again(nullptr, apptest::services());
    again.show();
    again.findChild<QAction*>("mnu1")->trigger();
    EXPECT_FALSE(again.isVisible());
    const std::string kept = folder.read("CONSOLE.MIR");
    EXPECT_EQ(static_cast<size_t>(std::count(kept.begin(), kept.end(), '\n')), c.linesKept);
    if (c.max == 5) {
      EXPECT_EQ(kept, kFiveLines) << "exactly MAXCONSOLE lines: rewritten unchanged";
    }
    // The trim leaves the full, untrimmed file behind as CONS.TMP.
    EXPECT_EQ(folder.read("CONS.TMP"), kFiveLines) << "the untrimmed copy stays";
  }
}

TEST_F(FConsoleTest, ACycleCollectsClearsAndShowsTheNewLines) {
  apptest::TcpClockSim clock;
  // The simulated clock starts with four punches, which the cycle must download into four rows and
  // then clear.
  clock.sim().generatePunches(4, 2);
  start("FRECONLINE=1\r\nMAXCONSOLE=100\r\n",
        {stores::ClockSpec{.description = "Puerta", .port = clock.port(), .file = "R1.MIR"}});
  FConsole w(nullptr, apptest::services());
  w.passSeams().closeWaitSeconds = 0;
  w.show();
  ASSERT_TRUE(apptest::waitFor([&] { return w.cycles() >= 1; }));
  EXPECT_EQ(w.records()->topLevelItemCount(), 4);
  EXPECT_TRUE(clock.sim().punches().empty()) << "cleared after the good download";
  EXPECT_TRUE(w.timer()->isActive());
  // Pause and resume.
  w.findChild<QAction*>("mnu0")->trigger();
  // Pausing stops the cycle timer and relabels mnu0 "Continuar"; a second trigger restarts the
  // timer and restores "Pausa".
  EXPECT_FALSE(w.timer()->isActive());
  EXPECT_EQ(w.findChild<QAction*>("mnu0")->text().toStdString(), "Continuar");
  w.findChild<QAction*>("mnu0")->trigger();
  EXPECT_TRUE(w.timer()->isActive());
  EXPECT_EQ(w.findChild<QAction*>("mnu0")->text().toStdString(), "Pausa");
  // A command during a cycle only stops the cycle.
  bool triggered = false;
  // Polling every 5 ms catches the window while a cycle is busy; the flag makes the exit command
  // fire only once.
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (w.busy() && !triggered) {
      triggered = true;
      w.findChild<QAction*>("mnu1")->trigger();
    }
  });
  watcher.start(5);
  ASSERT_TRUE(apptest::waitFor([&] { return triggered && !w.busy(); }));
  // The exit during a cycle only ended that cycle, so the window stays open and the timer keeps
  // running.
  EXPECT_TRUE(w.isVisible()) << "exit was not carried out during the cycle";
  EXPECT_TRUE(w.timer()->isActive());
  w.close();
  EXPECT_FALSE(w.isVisible());
}

// The close box and Escape during a cycle on a silent clock: the cycle is cut short, and the
// window goes once it has returned, with no next cycle scheduled.
TEST_F(FConsoleTest, CloseDuringACycleWaitsForIt) {
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "escape" : "close box");
    apptest::resetProgramObjects();
    apptest::SilentListener silent;
    // The silent listener never answers, and the 30 s timeout keeps the cycle busy long enough for
    // the watcher to act during it.
    start("FRECONLINE=1\r\nTIMEOUT=30\r\n", {stores::ClockSpec{.port = silent.port()}});
    gMirsol->SetTimeOut(30);
    FConsole w(nullptr, apptest::services());
    w.passSeams().closeWaitSeconds = 0;
    bool asked = false, visibleAfter = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
      if (asked || !w.busy()) return;
      asked = true;
      if (escape) {
        apptest::pressEscape(&w);
      } else {
        w.close();
      }
      // Visibility is read right after the request, which shows that the window did not go away
      // while the cycle was still running.
      visibleAfter = w.isVisible();
    });
    watcher.start(5);
    w.show();
    ASSERT_TRUE(apptest::waitFor([&] { return asked && !w.isVisible(); }));
    EXPECT_TRUE(visibleAfter) << "not under the running cycle";
    // Exactly one cycle ran and the timer is off, so no next cycle was scheduled after the close.
    EXPECT_EQ(w.cycles(), 1);
    EXPECT_FALSE(w.timer()->isActive());
  }
}

// A console freed after the shutdown released the objects (a window that outlived the main
// window) must not reach them through the handle it was handed: ASan sees the freed clock
// object otherwise.
TEST_F(FConsoleTest, AWindowFreedAfterTheReleaseLeavesTheObjectsAlone) {
  start("");
  const Services ctx = apptest::services();
  ASSERT_TRUE(ctx.runs());
  auto w = std::make_unique<FConsole>(nullptr, ctx);
  // release frees the program objects and sets the globals to null; the window is destroyed only
  // afterwards, so its destructor must not use the objects behind its handle.
  apptest::objects().release();
  EXPECT_EQ(gMirsol, nullptr);
  w.reset();
}
