// The collection pass over simulated clocks on TCP, UDP and a pseudo-terminal, and behind a
// simulated Hayes modem: what reaches each file, the clock, the list and the daily log.
#include "collect/CollectionPass.h"

#include "collect/DialClock.h"
#include "collect/testing/Hooks.h"
#include "core/Basic.h"
#include "core/ClsCfgFile.h"
#include "core/ClsListaEmpresas.h"
#include "core/ClsListaRelojes.h"
#include "core/ClsLogger.h"
#include "core/Globals.h"
#include "core/MessagesExtra.h"
#include "core/Release.h"
#include "testsupport/AppTestSupport.h"
#include "testsupport/ClockSimFixture.h"
#include "testsupport/LinkRelay.h"
#include "testsupport/PlantedLink.h"
#include "testsupport/StoreWriters.h"

#include <basekit/codepage.h>
#include <basekit/plainfile.h>
#include <basekit/testing/Hooks.h>
#include <clocklink/ClsMirsol.h>
#include <clocklink/ClsModem.h>
#include <clocklink/EventPump.h>
#include <clocksim/simulator.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

// Clock specs name only the fields that matter to each test.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using collect::PassMode;
using stores::ClockSpec;

namespace {

using apptest::linesOf;

// Exact whole-line match by linear scan, so order and position in the log are not checked; an
// empty vector gives false.
bool contains(const std::vector<std::string>& lines, const std::string& line) {
  for (const auto& l : lines)
    if (l == line) return true;
  return false;
}

// Each test calls start to write VELTA.INI and the clock store into a temporary data folder and
// build the program-wide objects, adjusts slots with edit, then calls run. The pass's progress
// lines land in list and its label calls in labels; stop is polled as the stop request, and
// variables records each environment variable set so TearDown can remove it.
class CollectionPassTest : public ::testing::Test {
 protected:
  // Unsets every variable that pty or startModem exported, so a COM or modem mapping from one test
  // cannot reach the next.
  void TearDown() override {
    for (const auto& v : variables) ::unsetenv(v.c_str());
  }
  // Settings, stores and the program-wide objects over the clocks given.
  void start(const std::vector<ClockSpec>& clocks, const std::string& ini = "", int timeout = 3) {
    // The extra ini text is appended after TIMEOUT, so its keys land in the [COMMON] section; for
    // example timeout 1 with "BACKUP=1\r\n" gives "[COMMON]\r\nTIMEOUT=1\r\nBACKUP=1\r\n".
    folder.write("VELTA.INI", "[COMMON]\r\nTIMEOUT=" + std::to_string(timeout) + "\r\n" + ini);
    // Both files are on disk before the settings and startup objects are created, and the config
    // is loaded from the data folder's VELTA.INI before the startup objects are built.
    stores::writeClocks(clocks);
    apptest::objects().createSettings();
    gCfgFile->Init(*gDataFolder + "VELTA.INI");
    gCfgFile->LoadCfg();
    (void)apptest::objects().createStartupObjects();
  }
  // Changes slot `slot` of the loaded clock store.
  template <typename F>
  void edit(int slot, F change) {
    // GetCurData and SetCurData name the same slot around the change, so the lambda edits that
    // slot's record fields and they are stored back to that slot.
    gListaRelojes->GetCurData(static_cast<int16_t>(slot));
    change(*gListaRelojes);
    gListaRelojes->SetCurData(static_cast<int16_t>(slot));
  }
  // A serial clock carries no network address (the link takes one as a network clock).
  static void serialOnly(ClsListaRelojes& c) {
    // Used both as a lambda body (slot 3 of the first test) and passed directly as the change
    // function (startModem).
    c.m_IP.clear();
    c.m_PortLocal = 0;
    c.m_PortRemoto = 0;
  }
  // Opens a pseudo-terminal on the simulator and exports its path as VELTA_COM<n>, returning the
  // port name for the clock spec; for example com 57 sets VELTA_COM57 and returns "COM57".
  std::string pty(clocksim::Simulator& sim, int com) {
    const std::string v = "VELTA_COM" + std::to_string(com);
    ::setenv(v.c_str(), sim.openPty().c_str(), 1);
    variables.push_back(v);
    return "COM" + std::to_string(com);
  }
  // closeWaitSeconds 0 and retryWaitSeconds 0.3 keep the waits of a pass short; stopRequested
  // reports false while stop is empty, so a test sets stop only when it wants a stop.
  collect::PassResult run(PassMode mode, ClsLogger* logger = nullptr) {
    collect::PassSeams s;
    s.list = &list;
    s.closeWaitSeconds = 0;
    s.retryWaitSeconds = 0.3;
    s.stopRequested = [this] { return stop && stop(); };
    s.label = [this](const std::string& t) { labels.push_back(t); };
    s.logger = logger;
    const Services ctx = collect::testing::programServices(apptest::objects());
    // When ctx.runs() is false the pass is not run and a fixed PassResult is returned instead.
    auto r = ctx.runs() ? collect::PollClocks(ctx, mode, s) : collect::PassResult{true, false, 0};
    // Setting DUMP in the environment prints every list line to stderr.
    if (getenv("DUMP"))
      for (auto& t : list.texts()) fprintf(stderr, "L: %s\n", t.c_str());
    return r;
  }
  std::vector<std::string> file(const std::string& name) {
    // Files are converted from Windows-1252 before splitting, so expectations with accents such as
    // "Teléfono: " compare as UTF-8.
    return linesOf(basekit::cp1252ToUtf8(folder.read(name)));
  }
  // `name` holds the one line of an earlier pass, then `count` lines, none of them twice.
  void expectEachPunchOnce(const std::string& name, size_t count) {
    // The marker line must come first, then exactly count lines; a duplicate shows as a smaller
    // set, for example 40 lines with one repeated give a set of 39.
    auto lines = file(name);
    ASSERT_FALSE(lines.empty()) << name;
    EXPECT_EQ(lines.front(), "line of an earlier pass") << name;
    lines.erase(lines.begin());
    EXPECT_EQ(lines.size(), count) << name;
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), lines.size())
        << name << ": a punch written twice";
  }
  // One clock on TCP in slot 1 (R1.MIR, cleared after its download, BACKUP=1) serving
  // `stored` behind one punch the clock flags (every line then goes to ERRORES.TXT too); each
  // of `files` holds one line of an earlier pass. Answers the clock's port.
  uint16_t serveWithAFlaggedPunch(clocksim::Simulator& sim, std::vector<clocksim::Punch> stored,
                                  const std::vector<std::string>& files) {
    // The flagged copy is inserted at the front, so the clock holds one more punch than stored;
    // R1.MIR later gets the valid count while BACKUP.MIR and ERRORES.TXT get one more.
    auto flagged = stored.front();
    flagged.card = "3333";
    flagged.month = 13;
    stored.insert(stored.begin(), flagged);
    sim.setPunches(stored);
    const uint16_t port = sim.listenTcp();
    // The markers are written before the pass, so a pass that takes its writes back must leave
    // exactly this line in each file.
    for (const auto& name : files) folder.write(name, "line of an earlier pass\r\n");
    start({ClockSpec{.slot = 1, .description = "Uno", .port = port, .file = "R1.MIR"}},
          "BACKUP=1\r\n");
    // M_Borrar 1 makes the pass clear the clock after the download, which the tests read through
    // clearCount and punches().
    edit(1, [](ClsListaRelojes& clock) { clock.M_Borrar = 1; });
    return port;
  }

  // The temporary data folder in which the tests write the settings and stores and read back the
  // files the pass writes.
  apptest::TempDataFolder folder;
  VectorProgressList list;
  // Empty by default, so no stop is requested unless a test assigns it.
  std::function<bool()> stop;
  std::vector<std::string> labels;
  std::vector<std::string> variables;
};

}  // namespace

// Slot 4 is active but has m_Prg 0, so only slots 1 to 3 are visited; TCP and serial clear, UDP
// keeps its punches, and the TCP clock also gets the date and the cards.
TEST_F(CollectionPassTest, AutomaticPassCollectsTcpUdpAndSerialClocksAndLogsEachStep) {
  clocksim::Simulator tcp, udp, serial, skipped;
  tcp.generatePunches(7, 1);
  udp.generatePunches(5, 2);
  serial.generatePunches(3, 3);
  skipped.generatePunches(2, 4);
  // The clock starts 400 days behind, so the check after the pass shows that m_FHora made the pass
  // set its time.
  tcp.setClockTime(std::chrono::system_clock::now() - std::chrono::hours(24 * 400));
  serial.addPunch({});  // one more on the serial clock, made before the pass
  // Taken after addPunch, so the count includes the extra punch: 3 generated plus 1 gives 4 lines
  // expected in R3.MIR.
  const auto serialCount = serial.punches().size();
  folder.write("CARDS.TXT", "1234\r\n5678\r\n");
  start({ClockSpec{.slot = 1, .description = "Entrada", .port = tcp.listenTcp(), .file = "R1.MIR"},
         ClockSpec{.slot = 2,
                   .description = "Deposito",
                   .interface = 1,
                   .port = udp.listenUdp(),
                   .file = "R2.MIR"},
         ClockSpec{.slot = 3,
                   .description = "Serie",
                   .interface = 0,
                   .comPort = pty(serial, 57),
                   .file = "R3.MIR"},
         ClockSpec{
             .slot = 4, .description = "Apagado", .port = skipped.listenTcp(), .file = "R4.MIR"}});
  edit(1, [](ClsListaRelojes& c) {
    c.M_Borrar = 1;
    c.m_FHora = 1;
    c.m_ArchivoHabil = *gDataFolder + "CARDS.TXT";
  });
  edit(2, [](ClsListaRelojes& c) { c.m_PortLocal = 0; });  // any local port for UDP
  edit(3, [](ClsListaRelojes& c) {
    c.M_Borrar = 1;
    serialOnly(c);
  });
  edit(4, [](ClsListaRelojes& c) { c.m_Prg = 0; });  // active but not programmed: skipped
  ClsLogger logger;
  logger.logEnabled = true;
  const auto result = run(PassMode::Automatic, &logger);

  EXPECT_FALSE(result.errors);
  // Three visits for slots 1 to 3; slot 4 is skipped and, as checked below, neither gets R4.MIR
  // nor loses its 2 punches.
  EXPECT_EQ(result.clocksVisited, 3);
  EXPECT_EQ(file("R1.MIR").size(), 7u);
  EXPECT_EQ(file("R2.MIR").size(), 5u);
  EXPECT_EQ(file("R3.MIR").size(), serialCount);
  EXPECT_FALSE(folder.exists("R4.MIR"));
  EXPECT_EQ(skipped.punches().size(), 2u);
  // Cleared only where M_Borrar is 1.
  EXPECT_TRUE(tcp.punches().empty());
  // Slot 2 never had M_Borrar set, so its 5 punches stay on the clock.
  EXPECT_EQ(udp.punches().size(), 5u);
  EXPECT_TRUE(serial.punches().empty());
  // Date and cards reached the first clock.
  const auto clockNow = std::chrono::system_clock::to_time_t(tcp.clockTime());
  // A tolerance of 7200 seconds, against a gap of about 400 days before the pass.
  EXPECT_LT(std::abs(std::difftime(clockNow, std::time(nullptr))), 3600 * 2);
  // CARDS.TXT holds two card lines, so two cards are enabled.
  EXPECT_EQ(tcp.enabledCards().size(), 2u);

  // The list keeps the closing lines only; each clock's lines went to the log first.
  ASSERT_EQ(list.count(), 3);
  // List indexes are 1-based; the third closing line is not checked.
  EXPECT_EQ(list.text(1), "Proceso finalizado");
  EXPECT_EQ(list.text(2).rfind("Fecha: ", 0), 0u);
  const auto log = file(logger.getFileName());
  // Each line is looked for anywhere in the log; "Borrar: X" comes from slot 1 and "Borrar:  "
  // from slot 2, whose M_Borrar is 0.
  for (const char* line : {"Velta 2000",
                           "Procesando...Espere por favor",
                           ">Programa: 001",
                           "Entrada",
                           "Reloj: 1",
                           "Puerto: COM2",
                           "Velocidad: 9600",
                           "Teléfono: ",
                           "Borrar: X",
                           "Archivo: R1.MIR",
                           "Actualizar Fecha y Hora: X",
                           "Comunicación: Filtro de Ruido",
                           "Número: Tarjeta",
                           ">Fecha y Hora actualizada",
                           ">Las registraciones han sido borradas",
                           " TARJETAS HABILITADAS...",
                           ">Programa: 002",
                           "Borrar:  ",
                           ">Programa: 003",
                           "Proceso finalizado"})
    EXPECT_TRUE(contains(log, line)) << line;
  // Slot 4 is skipped, so no program header is logged for it.
  EXPECT_FALSE(contains(log, ">Programa: 004"));
  // The log ends with a row of 80 asterisks.
  EXPECT_EQ(log.back(), std::string(80, '*'));
}

// Slot 1 points at a port whose simulator is already gone; the pass reports errors, yet slot 2
// still downloads its 4 punches.
TEST_F(CollectionPassTest, AFailedClockSetsTheErrorLineAndTheNextClockStillRuns) {
  uint16_t closedPort;
  {
    clocksim::Simulator gone;
    // The simulator is destroyed at the end of this block, so the first clock's port no longer has
    // it listening.
    closedPort = gone.listenTcp();
  }
  clocksim::Simulator good;
  good.generatePunches(4, 9);
  start({ClockSpec{.slot = 1, .description = "Caido", .port = closedPort, .file = "R1.MIR"},
         ClockSpec{.slot = 2, .description = "Bueno", .port = good.listenTcp(), .file = "R2.MIR"}});
  edit(1, [](ClsListaRelojes& c) { c.M_Borrar = 1; });
  ClsLogger logger;
  logger.logEnabled = true;
  const auto result = run(PassMode::Automatic, &logger);
  EXPECT_TRUE(result.errors);
  EXPECT_EQ(file("R2.MIR").size(), 4u);
  ASSERT_EQ(list.count(), 4);
  // Four list lines, the last naming the log file because a logger was passed.
  EXPECT_EQ(list.text(4), "Existen Errores. Verifique el archivo:" + logger.getFileName());
}

// A damaged record's interface (7) leaves the clock no link: the pass fails it and claims
// nothing for it (no clearing, no date, no cards), for a model that waits for no
// acknowledgement too.
TEST_F(CollectionPassTest, AClockWithNoLinkFailsAndNothingIsClaimedDone) {
  // Each model runs on fresh stores, since start rewrites them, and list is cleared, so the
  // last-line check sees only this iteration.
  for (const int16_t model : {int16_t{6}, int16_t{0}}) {
    SCOPED_TRACE(model);
    list.clear();
    start({ClockSpec{.slot = 1, .model = model, .interface = 7, .file = "R1.MIR"}});
    edit(1, [](ClsListaRelojes& c) {
      c.M_Borrar = 1;
      c.m_FHora = 1;
      c.m_ArchivoHabil = *gDataFolder + "CARDS.TXT";
      c.m_tipo = 0;
    });
    // Written before run, so the card file exists and the card error logged below cannot come from
    // a missing file.
    folder.write("CARDS.TXT", "123\r\n");
    ClsLogger logger;
    logger.logEnabled = true;
    const auto result = run(PassMode::Automatic, &logger);
    EXPECT_TRUE(result.errors);
    const auto log = file(logger.getFileName());
    for (const char* claimed : {">Las registraciones han sido borradas",
                                ">Fecha y Hora actualizada", " TARJETAS HABILITADAS..."})
      EXPECT_FALSE(contains(log, claimed)) << claimed;
    EXPECT_TRUE(contains(log, " ERROR AL HABILITAR TARJETAS"));
    EXPECT_EQ(list.text(list.count()),
              "Existen Errores. Verifique el archivo:" + logger.getFileName());
  }
}

// Each of R1.MIR and BACKUP.MIR is planted as a link of each kind; the pass must report errors,
// leave the link as it was, keep the clock's punches and log the file name with the expected
// reason.
TEST_F(CollectionPassTest, AnOutputFileThatIsALinkIsNotWrittenNorClearedAndTheLogSaysWhy) {
  using Target = apptest::PlantedLink::Target;
  clocksim::Simulator sim;
  sim.generatePunches(3, 5);
  // One simulator and port serve all four cases; since nothing is ever cleared, the clock keeps
  // its 3 punches from case to case.
  const auto port = sim.listenTcp();
  for (const char* name : {"R1.MIR", "BACKUP.MIR"}) {
    for (const Target kind : {Target::Existing, Target::SecondName}) {
      SCOPED_TRACE(std::string(name) + ", " + apptest::PlantedLink::kindName(kind));
      list.clear();
      start({ClockSpec{.slot = 1, .description = "Enlazado", .port = port, .file = "R1.MIR"}},
            "BACKUP=1\r\n");
      edit(1, [](ClsListaRelojes& c) { c.M_Borrar = 1; });
      apptest::PlantedLink link(folder.file(name), kind);
      ClsLogger logger;
      logger.logEnabled = true;
      const auto result = run(PassMode::Automatic, &logger);
      EXPECT_TRUE(result.errors);
      EXPECT_TRUE(link.unchanged());
      EXPECT_EQ(sim.punches().size(), 3u) << "nothing written, nothing cleared";
      const auto log = file(logger.getFileName());
      EXPECT_FALSE(contains(log, ">Las registraciones han sido borradas"));
      // A SecondName link is expected to be refused with the file-refusal text, an existing-target
      // link with the text of the system error ELOOP.
      const std::string reason =
          kind == Target::SecondName
              ? fileReason(basekit::FileError::refusal(basekit::FileFault::SecondName, {}))
              : systemReason(ELOOP);
      EXPECT_TRUE(contains(log, folder.file(name) + ": " + reason));
    }
  }
}

// No logger is passed, so the error line ends right after the colon with no file name.
TEST_F(CollectionPassTest, AFailedCardFileOrClearingSetsTheErrorFlag) {
  clocksim::Simulator sim;
  sim.generatePunches(2, 5);
  start({ClockSpec{.slot = 1, .port = sim.listenTcp()}});
  // MISSING.TXT is never written, so enabling cards fails.
  edit(1, [](ClsListaRelojes& c) { c.m_ArchivoHabil = *gDataFolder + "MISSING.TXT"; });
  const auto result = run(PassMode::Automatic);
  EXPECT_TRUE(result.errors);
  EXPECT_EQ(list.text(list.count()), "Existen Errores. Verifique el archivo:");
}

// The online pass keeps its per-clock lines in the list and never sets a label; the console pass
// leaves the list empty, sets the label to the clock's description between two empty labels, and
// clears the clock.
TEST_F(CollectionPassTest, OnlineKeepsItsLinesAndTheConsoleClearsEveryGoodDownload) {
  clocksim::Simulator a;
  a.generatePunches(3, 6);
  start({ClockSpec{.slot = 1, .description = "Uno", .port = a.listenTcp(), .file = "R1.MIR"}});
  run(PassMode::Online);
  EXPECT_EQ(list.text(1), ">Programa: 001");
  EXPECT_EQ(list.text(2), "Uno");
  EXPECT_EQ(a.punches().size(), 3u) << "M_Borrar 0: on-line leaves the punches";
  EXPECT_TRUE(labels.empty());

  list.clear();
  a.generatePunches(2, 7);
  const auto result = run(PassMode::Console);
  EXPECT_FALSE(result.errors);
  EXPECT_TRUE(a.punches().empty()) << "the console clears after every good download";
  // The console pass's download is also written to CONSOLE.MIR, 2 lines for the 2 punches
  // generated before it.
  EXPECT_EQ(file("CONSOLE.MIR").size(), 2u);
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(labels, (std::vector<std::string>{"", "Uno", ""}));
}

TEST_F(CollectionPassTest, AStopRequestEndsThePassBeforeTheNextClock) {
  clocksim::Simulator a, b;
  a.generatePunches(2, 1);
  b.generatePunches(2, 2);
  start({ClockSpec{.slot = 1, .port = a.listenTcp(), .file = "R1.MIR"},
         ClockSpec{.slot = 2, .port = b.listenTcp(), .file = "R2.MIR"}});
  // The stop request turns true once R1.MIR exists, which is after the first clock is written and
  // before the second starts.
  stop = [this] { return folder.exists("R1.MIR"); };
  const auto result = run(PassMode::Online);
  EXPECT_TRUE(result.stopped);
  EXPECT_EQ(file("R1.MIR").size(), 2u);
  EXPECT_FALSE(folder.exists("R2.MIR"));
}

// A pass whose download does not complete leaves every file it wrote to as it was and the
// clock uncleared; the next pass then writes each punch once, in every file.
TEST_F(CollectionPassTest, AFailedDownloadIsTakenBackAndTheNextPassWritesEachPunchOnce) {
  // Each of three faults, each in a different pass mode, hits a download of 40 valid punches plus
  // one flagged punch; the first pass must restore all four files and leave the clock uncleared,
  // and a clean second pass must then write each punch once.
  enum class Fault { Stop, LinkDrops, BackupFails };
  struct Case {
    const char* what;
    Fault fault;
    PassMode mode;
  };
  const std::vector<Case> cases = {
      {"stop during the download", Fault::Stop, PassMode::Automatic},
      {"the link drops", Fault::LinkDrops, PassMode::Console},
      {"BACKUP.MIR cannot be written", Fault::BackupFails, PassMode::Online}};
  // CONSOLE.MIR is seeded and checked in every mode; outside console mode it must keep only its
  // marker.
  const std::vector<std::string> files = {"R1.MIR", "BACKUP.MIR", "ERRORES.TXT", "CONSOLE.MIR"};
  constexpr size_t kValid = 40;
  constexpr int kFailAt = 14;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clocksim::Simulator sim;
    sim.generatePunches(kValid, 21);
    // The port is kept so the LinkDrops case can listen again on the same port the stored clock
    // record names.
    const uint16_t port = serveWithAFlaggedPunch(sim, sim.punches(), files);

    bool stopped = false;
    if (c.fault == Fault::Stop) {
      // What a stop request (the button, SIGTERM) does during a pass.
      stop = [&stopped] { return stopped; };
      // The event pump runs while the link exchanges data; once 14 records have come in it cancels
      // the transfer and turns the stop request true, so both happen together, as they do for a
      // stop request.
      clocklink::setEventPump([&stopped] {
        if (!stopped && gMirsol->RegCount >= kFailAt) {
          stopped = true;
          gMirsol->SetCancel(1);
        }
      });
    }
    collect::testing::setStepHook([&](const char* step, int index) {
      // Stopping the simulator at the 14th fetched record ends the connection partway through the
      // download.
      if (c.fault == Fault::LinkDrops && std::string(step) == "fetched" && index == kFailAt)
        sim.stop();
      // The output and error files take their lines; the next file, BACKUP.MIR, finds the
      // disk full.
      if (c.fault == Fault::BackupFails && std::string(step) == "written" &&
          index == static_cast<int>(kValid + 1))
        basekit::testing::failAppendAfter(2, ENOSPC);
    });
    ClsLogger logger;
    logger.logEnabled = true;
    list.clear();
    const auto first = run(c.mode, &logger);
    collect::testing::setStepHook(nullptr);
    clocklink::setEventPump(nullptr);
    EXPECT_TRUE(first.errors);
    // The clock was never told to clear, so it still holds all 41 punches.
    EXPECT_EQ(sim.clearCount(), 0u);
    EXPECT_EQ(sim.punches().size(), kValid + 1);
    for (const auto& name : files) {
      EXPECT_EQ(folder.read(name), "line of an earlier pass\r\n") << name;
    }
    const auto log = file(logger.getFileName());
    EXPECT_TRUE(contains(log, GetExtraMsg(ExtraMsg::WritesUndone)));
    EXPECT_FALSE(contains(log, ">Las registraciones han sido borradas"));

    // gMirsol is program-wide, so the cancel set in the Stop case would otherwise carry over into
    // the second pass.
    stop = nullptr;
    gMirsol->SetCancel(0);
    if (c.fault == Fault::LinkDrops) {
      // The LinkDrops case stopped the simulator, so it must listen again on that same port before
      // the second pass.
      ASSERT_EQ(sim.listenTcp(port), port);
    }
    const auto second = run(c.mode);
    EXPECT_FALSE(second.errors);
    EXPECT_EQ(sim.clearCount(), 1u);
    EXPECT_TRUE(sim.punches().empty());
    // The flagged punch goes only to BACKUP.MIR and ERRORES.TXT, hence 40 in R1.MIR and 41 in
    // those two; CONSOLE.MIR gets the 40 valid punches only in console mode.
    const size_t console = c.mode == PassMode::Console ? kValid : 0;
    const std::vector<std::pair<std::string, size_t>> want = {{"R1.MIR", kValid},
                                                              {"BACKUP.MIR", kValid + 1},
                                                              {"ERRORES.TXT", kValid + 1},
                                                              {"CONSOLE.MIR", console}};
    for (const auto& [name, count] : want) {
      expectEachPunchOnce(name, count);
    }
    // Removed so the next case's helper seeds fresh markers.
    for (const auto& name : files) std::filesystem::remove(folder.file(name));
  }
}

// A good download whose clearing is refused before the clock was told to clear. While the
// clock still holds every punch written, the pass takes back what the download and its
// top-ups wrote; a clock that no longer holds them keeps the lines. Either way the next pass
// writes each punch once, in every file.
TEST_F(CollectionPassTest, ARefusedClearingTakesBackWhatTheClockStillHolds) {
  // Pass 1 downloads, then fails to clear; the clock's contents are changed at "synced" or
  // "recounted" to decide whether the pass may take its writes back. For example, in Fewer the
  // clock is replaced by 3 new punches: pass 1 keeps its 10 lines and pass 2 adds 3, so R1.MIR has
  // 13 and BACKUP.MIR, with the flagged punch, 14.
  enum class Fault { CountMoving, TopUpWriteFails, TopUpStopped, Fewer, Others, Emptied };
  struct Case {
    const char* what;
    Fault fault;
    bool undone;        // pass 1 leaves every file as it was
    size_t valid, all;  // after pass 2: R1.MIR's lines, and BACKUP.MIR's
  };
  constexpr size_t kValid = 10;
  const std::vector<Case> cases = {
      {"a punch made during every download", Fault::CountMoving, true, kValid + 4, kValid + 5},
      {"the top-up cannot be written", Fault::TopUpWriteFails, true, kValid + 1, kValid + 2},
      {"a stop during the top-up", Fault::TopUpStopped, true, kValid + 1, kValid + 2},
      {"cleared elsewhere, fewer punches made since", Fault::Fewer, false, kValid + 3, kValid + 4},
      {"cleared elsewhere, more punches made since", Fault::Others, false, kValid + 12,
       kValid + 13},
      {"emptied before the top-up", Fault::Emptied, false, kValid, kValid + 1}};
  const std::vector<std::string> files = {"R1.MIR", "BACKUP.MIR", "ERRORES.TXT"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clocksim::Simulator sim;
    sim.generatePunches(kValid, 23);
    auto stored = sim.punches();
    // Each made punch copies the first stored one with card 7000 + i, so punches made with
    // different i never repeat a line.
    auto made = [base = stored.front()](int i) {
      auto p = base;
      p.card = std::to_string(7000 + i);
      return p;
    };
    serveWithAFlaggedPunch(sim, stored, files);

    int madeCount = 0;
    bool downloaded = false, armed = false;
    clocklink::setEventPump([&] {
      // Armed only in the TopUpStopped case, at the first recount; the cancel then lands once 3
      // records of the top-up have come in.
      if (armed && gMirsol->RegCount >= 3) {
        armed = false;
        gMirsol->SetCancel(1);  // what a stop request does during a pass
      }
    });
    collect::testing::setStepHook([&](const char* step, int index) {
      const std::string s = step;
      if (c.fault == Fault::CountMoving && s == "fetched" && index == 5)
        sim.addPunch(made(madeCount++));
      // Only the first "synced" changes the clock; a later one, such as in pass 2, leaves it
      // alone.
      if (s == "synced" && !downloaded) {
        downloaded = true;
        if (c.fault == Fault::Fewer || c.fault == Fault::Others) {
          std::vector<clocksim::Punch> since;
          for (int i = 0; i < (c.fault == Fault::Fewer ? 3 : 12); ++i) since.push_back(made(i));
          sim.setPunches(since);
        } else if (c.fault != Fault::CountMoving) {
          sim.addPunch(made(0));
        }
      }
      if (s == "recounted" && index == 0) {
        if (c.fault == Fault::TopUpWriteFails) basekit::testing::failNextAppend(ENOSPC, 10);
        if (c.fault == Fault::TopUpStopped) armed = true;
        // Emptied clears the clock before the top-up, so pass 2 finds nothing new: R1.MIR keeps 10
        // lines and BACKUP.MIR 11.
        if (c.fault == Fault::Emptied) sim.setPunches({});
      }
    });
    ClsLogger logger;
    logger.logEnabled = true;
    list.clear();
    const auto first = run(PassMode::Automatic, &logger);
    collect::testing::setStepHook(nullptr);
    clocklink::setEventPump(nullptr);
    // Reset after each first pass, since the cancel flag of the program-wide gMirsol would
    // otherwise reach the second pass.
    gMirsol->SetCancel(0);
    EXPECT_TRUE(first.errors);
    EXPECT_EQ(sim.clearCount(), 0u);
    const auto log = file(logger.getFileName());
    EXPECT_TRUE(contains(log, ">No se pudo borrar la información del Reloj"));
    EXPECT_EQ(contains(log, GetExtraMsg(ExtraMsg::WritesUndone)), c.undone);
    if (c.undone) {
      for (const auto& name : files)
        EXPECT_EQ(folder.read(name), "line of an earlier pass\r\n") << name;
    } else {
      // The marker plus the 10 valid lines of pass 1.
      EXPECT_EQ(file("R1.MIR").size(), 1 + kValid) << "what was written stays";
    }

    const auto second = run(PassMode::Automatic);
    EXPECT_FALSE(second.errors);
    EXPECT_TRUE(sim.punches().empty());
    for (const auto& [name, count] :
         std::vector<std::pair<std::string, size_t>>{{"R1.MIR", c.valid}, {"BACKUP.MIR", c.all}}) {
      expectEachPunchOnce(name, count);
    }
    // Only duplicates are checked here; the count of ERRORES.TXT is not.
    const auto errors = file("ERRORES.TXT");
    EXPECT_EQ(std::set<std::string>(errors.begin(), errors.end()).size(), errors.size())
        << "ERRORES.TXT: a punch written twice";
    for (const auto& name : files) std::filesystem::remove(folder.file(name));
    // The log is removed too, so a later case reading a log of the same name sees only its own
    // lines.
    std::filesystem::remove(folder.file(logger.getFileName()));
  }
}

// Every fault at every moment of a download and its clearing, the clock behind a relay the test
// controls, then a pass with no fault: each punch is in every file exactly once, the converted
// file too. A stop or a cancel is the cancel flags set (a stop also asks the pass to end); a
// dropped link closes both connections (the next exchange connects again); a silent clock
// neither hears nor answers. "After the clearing frame" lets the frame reach the clock, which
// clears, and loses its answer.
TEST_F(CollectionPassTest, EveryFaultAtEveryMomentLeavesEachPunchOnceAfterTheNextPass) {
  // Runs 4 modes times 4 faults times 6 moments, 96 cases, each with a faulty pass and then a
  // clean one whose files are compared by group; the printed table lists " once" per case or each
  // group whose count or uniqueness differs.
  enum class Fault { Stop, Cancel, Drop, Silent };
  enum class Moment { Download, Writing, CountQuery, TopUp, ClearFrame, AfterClearFrame };
  const std::pair<Fault, const char*> faults[] = {{Fault::Stop, "stop"},
                                                  {Fault::Cancel, "cancel"},
                                                  {Fault::Drop, "drop"},
                                                  {Fault::Silent, "silent"}};
  const std::pair<Moment, const char*> moments[] = {
      {Moment::Download, "download"},         {Moment::Writing, "writing"},
      {Moment::CountQuery, "count query"},    {Moment::TopUp, "top-up"},
      {Moment::ClearFrame, "clearing frame"}, {Moment::AfterClearFrame, "after the frame"}};
  struct Mode {
    const char* what;
    PassMode pass;
    bool convert;
    bool companies = false;  // two companies, each its folder, file and error file
  };
  const Mode modes[] = {{"automatic", PassMode::Automatic, false},
                        {"automatic, CONVERTIR=1", PassMode::Automatic, true},
                        {"per company, CONVERTIR=1", PassMode::Automatic, true, true},
                        {"console", PassMode::Console, false}};
  constexpr size_t kValid = 12;
  std::string table;  // the outcome of each case, printed at the end
  for (const Mode& mode : modes) {
    for (const auto& f : faults) {
      // Named copies: lambdas below take them (clang cannot capture structured bindings).
      const Fault fault = f.first;
      const char* const faultName = f.second;
      for (const auto& m : moments) {
        const Moment moment = m.first;
        const char* const momentName = m.second;
        SCOPED_TRACE(std::string(mode.what) + ": " + faultName + " at " + momentName);
        clocksim::Simulator sim;
        sim.generatePunches(kValid, 31);
        auto stored = sim.punches();
        auto flagged = stored.front();
        flagged.card = "3333";
        flagged.month = 13;  // the clock flags it: every line goes to ERRORES.TXT too
        stored.insert(stored.begin(), flagged);
        auto extra = stored.back();
        extra.card = "7777";  // made at the clock after the download: the top-up takes it
        sim.setPunches(stored);
        // The clock record is given the relay's port, not the simulator's, so the test can drop,
        // silence or lose answers on the link.
        apptest::LinkRelay relay(sim.listenTcp());
        ASSERT_NE(relay.port(), 0);
        std::string companies;
        if (mode.companies) {
          // Builds one encoded company record with its number range, file and folder; the two
          // ranges, 0 to 4999999 and 5000000 to 9999999, do not overlap, so each punch belongs to
          // at most one company.
          auto company = [&](double from, double to, const char* file, const char* dir) {
            std::filesystem::create_directories(folder.file(dir));
            CompanyRecord r;
            r.version = ClsListaEmpresas::kVersion;
            r.inUse = 1;
            r.desde = from;
            r.hasta = to;
            r.name = file;
            r.archivo = file;
            r.carpeta = folder.file(dir) + "/";
            return ClsListaEmpresas::encodeRecord(r);
          };
          folder.write("EMPR.DAT", company(0, 4999999, "EMPA.MIR", "empa") +
                                       company(5000000, 9999999, "EMPB.MIR", "empb"));
          companies = "MULTIEMPRESA=1\r\n";
        }
        start({ClockSpec{.slot = 1, .description = "Uno", .port = relay.port(), .file = "R1.MIR"}},
              std::string("BACKUP=1\r\n") + (mode.convert ? "CONVERTIR=1\r\n" : "") + companies, 1);
        edit(1, [](ClsListaRelojes& clock) { clock.M_Borrar = 1; });
        if (mode.convert) folder.write("BRIVANO.TXT", "99999 CLI001\r\n");

        // hit lets the fault strike only once; inTopUp marks everything from the first "recounted"
        // on, so download-moment strikes match only the first download; afterFrame arms the event
        // pump.
        bool hit = false, inTopUp = false, afterFrame = false;
        auto strike = [&] {
          if (hit) return;
          hit = true;
          switch (fault) {
            case Fault::Stop:
              stop = [] { return true; };
              gMirsol->SetCancel(1);
              break;
            case Fault::Cancel:
              gMirsol->SetCancel(1);
              break;
            case Fault::Drop:
              relay.drop();
              break;
            case Fault::Silent:
              relay.silence();
              break;
          }
        };
        clocklink::setEventPump([&] {
          // The fault after the clearing frame strikes only once the simulator has actually
          // cleared, so the clock is empty while the pass has not seen the answer.
          if (afterFrame && !hit && sim.clearCount() > 0) strike();
        });
        collect::testing::setStepHook([&](const char* step, int index) {
          const std::string st = step;
          if (moment == Moment::Download && st == "fetched" && index == 4 && !inTopUp) strike();
          if (moment == Moment::Writing && st == "written" && index == 4 && !inTopUp) strike();
          if (st == "synced" && !inTopUp) {
            // The top-up moment adds the extra punch right after the download, giving the top-up
            // one punch to fetch and raising every expected count by one.
            if (moment == Moment::TopUp) sim.addPunch(extra);
            if (moment == Moment::CountQuery) strike();
          }
          if (st == "recounted") inTopUp = true;
          if (moment == Moment::TopUp && inTopUp && st == "fetched" && index == 2) strike();
          if (moment == Moment::ClearFrame && st == "sealed") strike();
          if (moment == Moment::AfterClearFrame && st == "sealed") {
            relay.loseAnswers();  // the frame goes through; its answer is lost
            afterFrame = true;
          }
        });
        list.clear();
        run(mode.pass);
        EXPECT_TRUE(hit) << "the fault was never struck";
        collect::testing::setStepHook(nullptr);
        clocklink::setEventPump(nullptr);
        stop = nullptr;
        gMirsol->SetCancel(0);
        // Undoes silence and lost answers so the second pass talks to the clock normally.
        relay.speak();

        list.clear();
        const auto second = run(mode.pass);
        EXPECT_FALSE(second.errors);
        EXPECT_TRUE(sim.punches().empty());
        // valid counts punches without the flagged one; BACKUP.MIR and the error files hold valid
        // + 1, for example 13 with no top-up punch.
        const size_t valid = kValid + (moment == Moment::TopUp ? 1 : 0);
        // Each group of files holds every punch of its kind once between them.
        using Group = std::pair<std::vector<std::string>, size_t>;
        std::vector<Group> expected = {{{"BACKUP.MIR"}, valid + 1}};
        if (mode.companies) {
          // The two companies' files are summed, so each punch must be in exactly one of them.
          expected.push_back({{"empa/EMPA.MIR", "empb/EMPB.MIR"}, valid});
          expected.push_back({{"empa/ERRORES.TXT", "empb/ERRORES.TXT"}, valid + 1});
          expected.push_back({{"empa/CVT_EMPA.MIR", "empb/CVT_EMPB.MIR"}, valid});
        } else {
          expected.push_back({{"R1.MIR"}, valid});
          expected.push_back({{"ERRORES.TXT"}, valid + 1});
          if (mode.convert) expected.push_back({{"CVT_R1.MIR"}, valid});
        }
        if (mode.pass == PassMode::Console) expected.push_back({{"CONSOLE.MIR"}, valid});
        std::string outcome;
        for (const auto& [names, count] : expected) {
          std::vector<std::string> lines;
          for (const auto& name : names) {
            const auto more = file(name);
            lines.insert(lines.end(), more.begin(), more.end());
          }
          EXPECT_EQ(lines.size(), count) << names.front();
          const size_t distinct = std::set<std::string>(lines.begin(), lines.end()).size();
          EXPECT_EQ(distinct, lines.size()) << names.front() << ": a punch written twice";
          // A mismatch is added to the table row, for example " R1.MIR 13/12".
          if (lines.size() != count || distinct != lines.size())
            outcome += " " + names.front() + " " + std::to_string(lines.size()) + "/" +
                       std::to_string(count);
        }
        table += std::string(mode.what) + " | " + faultName + " | " + momentName + " |" +
                 (outcome.empty() ? " once" : outcome) + "\n";
        EXPECT_FALSE(std::filesystem::exists(folder.file("PEND001.TMP")))
            << "the record went once the clearing was answered";
        for (const auto& [names, count] : expected)
          for (const auto& name : names) std::filesystem::remove(folder.file(name));
      }
    }
  }
  std::printf("%s", table.c_str());
}

// Dial-up clocks behind the simulated modem on COM5.
class DialTest : public CollectionPassTest {
 protected:
  // Sets VELTA_ASSUME_CTS before each dial test; TearDown unsets it before the base removes the
  // other recorded variables.
  void SetUp() override { ::setenv("VELTA_ASSUME_CTS", "1", 1); }
  void TearDown() override {
    ::unsetenv("VELTA_ASSUME_CTS");
    CollectionPassTest::TearDown();
  }
  void startModem(apptest::ModemClockSim& m, const std::string& ini = "") {
    // The [Sim] section names port 5, and MODEMDRIVER=Sim in VELTA.INI selects it; VELTA_MODEMS
    // points at this file and is recorded for removal.
    folder.write("MODEMS.INI", "[Sim]\nCom=5\nInit=&FE0V1\n");
    ::setenv("VELTA_MODEMS", folder.file("MODEMS.INI").c_str(), 1);
    variables.push_back("VELTA_MODEMS");
    // A single clock dialled on COM5 with a phone number; serialOnly then strips its network
    // address so it is treated as serial.
    start({ClockSpec{.interface = 0, .comPort = "COM5", .phone = "5551234", .file = "R1.MIR"}},
          "MODEMDRIVER=Sim\r\n" + ini);
    edit(1, serialOnly);
    (void)m;
  }
  // Loads slot 1, gives its fields and TimeOutModem to gMirsol, sets the modem to port 5 at 9600
  // with the phone, then runs DialClock alone, without a whole pass, and returns its status code.
  int16_t dial() {
    const ClsListaRelojes& c = *gListaRelojes;
    // c is bound before this call but only read after it, so it reads slot 1's fields.
    gListaRelojes->GetCurData(1);
    (void)gMirsol->SetTimeRecorder(c.M_Numero, c.m_Modelo, c.m_Puerto, c.m_Velocidad, c.m_Telefono,
                                   c.M_Comunicacion, c.m_IP, c.m_TipoInterface, c.m_PortLocal,
                                   c.m_PortRemoto, gCfgFile->TimeOutModem);
    gModem->SetModem(5, "9600", "5551234");
    const Services ctx = collect::testing::programServices(apptest::objects());
    collect::PassSeams seams;
    seams.list = &list;
    seams.stopRequested = [this] { return stop && stop(); };
    seams.retryWaitSeconds = 0.3;
    auto r = collect::DialClock(ctx, seams);
    if (getenv("DUMP"))
      for (auto& t : list.texts()) fprintf(stderr, "L: %s\n", t.c_str());
    return statusCode(r);
  }
};

// The modem gives the same failure each time: the dial is tried 4 times, returns -200, ends on a
// red line naming the failure, and the line is hung up with the port released.
TEST_F(DialTest, FourFailuresGiveTheirLineAndHangUp) {
  struct Case {
    clocksim::DialOutcome outcome;
    std::string lastLine;
    int timeout;  // TIMEOUTMODEM: a silent modem is waited for that long
  };
  const Case cases[] = {
      {clocksim::DialOutcome::Busy, "La línea se encuentra ocupada", 10},
      {clocksim::DialOutcome::NoCarrier, "NO CARRIER", 10},
      {clocksim::DialOutcome::Silence, "No se ha establecido la comunicación", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lastLine);
    // Program objects are reset per case so each case builds its modem and list from scratch.
    apptest::resetProgramObjects();
    list.clear();
    apptest::ModemClockSim modem(5, {}, {.script = {c.outcome}});
    startModem(modem, "TIMEOUTMODEM=" + std::to_string(c.timeout) + "\r\n");
    EXPECT_EQ(dial(), -200);
    EXPECT_EQ(modem.modem().dialledNumbers().size(), 4u);
    EXPECT_EQ(list.text(list.count()), c.lastLine);
    EXPECT_EQ(list.style(list.count()), kRedLine);
    EXPECT_FALSE(gModem->cortarModem());
    // The port was let go: the next set-up finds it free.
    EXPECT_EQ(gModem->InitModem(*gDataFolder, "Sim"), clocklink::kSuccess);
    gModem->Colgar();
  }
}

// The script answers NO CARRIER first and then connects, so two numbers are dialled, the download
// arrives over the line and the modem hangs up once.
TEST_F(DialTest, NoCarrierThenConnectDownloadsOverTheLineAndHangsUpOnce) {
  apptest::ModemClockSim modem(
      5, {}, {.script = {clocksim::DialOutcome::NoCarrier, clocksim::DialOutcome::Connect}});
  modem.sim().generatePunches(6, 3);
  startModem(modem);
  const auto result = run(PassMode::Online);
  EXPECT_FALSE(result.errors);
  EXPECT_EQ(file("R1.MIR").size(), 6u);
  EXPECT_EQ(modem.modem().dialledNumbers().size(), 2u);
  EXPECT_EQ(modem.modem().hangUps(), 1u);
  EXPECT_FALSE(gModem->cortarModem());
  bool retryLine = false, connected = false;
  for (const auto& l : list.texts()) {
    // The retry countdown and the status travel in one list line, separated by a carriage return.
    retryLine |=
        l.rfind("Reintento en: ", 0) == 0 && l.find("\rStatus: NO CARRIER") != std::string::npos;
    connected |= l.rfind("Comunicación establecida a", 0) == 0;
  }
  EXPECT_TRUE(retryLine);
  EXPECT_TRUE(connected);
  EXPECT_EQ(list.text(list.count()), ">Colgando...");
}

// The first dial finds the line busy; the stop during the countdown ends the dial before a second
// attempt, reports errors and stopped, and leaves the modem offline with no R1.MIR.
TEST_F(DialTest, AStopInTheRetryWaitEndsTheDialAndTheLineGoesDown) {
  apptest::ModemClockSim modem(5, {}, {.script = {clocksim::DialOutcome::Busy}});
  startModem(modem);
  bool seen = false;  // the stop flag stays set once the countdown showed
  stop = [&] {
    // seen latches, so once the countdown line has shown, the stop request stays true even after
    // later lines are added.
    seen = seen || (list.count() > 0 && list.text(list.count()).rfind("Reintento", 0) == 0);
    return seen;
  };
  const auto result = run(PassMode::Online);
  EXPECT_TRUE(result.errors);
  EXPECT_TRUE(result.stopped);
  EXPECT_EQ(modem.modem().dialledNumbers().size(), 1u);
  EXPECT_FALSE(gModem->cortarModem());
  EXPECT_FALSE(modem.modem().online());
  EXPECT_FALSE(folder.exists("R1.MIR"));
}
