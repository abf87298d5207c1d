/*
 * Tests velta-init two ways: the StationInit class in process, with its checks called in the same
 * order as main's run, and the built program as a child process, fed through a pipe by runInit or
 * through a pseudo-terminal by onTerminal. Results are checked by reading the user file back as
 * the program's start-up does (logsIn), by comparing refusals with the messages in language 0
 * (es), and by looking at what the folder holds afterwards. The race cases install basekit's step
 * hook, which plants a file under the real name after the run's own temporary copy is written but
 * before that copy takes the name.
 */
#include "init/StationInit.h"

#include "core/ClsCfgFile.h"
#include "core/ClsUsers.h"
#include "core/Messages.h"
#include "core/MessagesExtra.h"
#include "testsupport/AppTestSupport.h"
#include "testsupport/PeerProcess.h"
#include "testsupport/PlantedLink.h"

#include <basekit/plainfile.h>
#include <basekit/testing/Hooks.h>
#include <clocklink/testing/PeerPath.h>
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <pty.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

using apptest::TempDataFolder;

// The velta-init executable that every child-process test starts, located by peerPath from the
// build's VELTA_INIT_PROGRAM.
std::string program() { return clocklink::testing::peerPath(VELTA_INIT_PROGRAM); }

struct InitRun {
  // Stays -1 when the child did not exit normally, for example when it crashed or was killed, so
  // no expected status of 0, 1 or 2 can match it.
  int status = -1;
  std::string out;
  std::string err;
};

// velta-init FOLDER USER with `input` on its standard input (a pipe).
InitRun runInit(const std::vector<std::string>& args, const std::string& input) {
  QProcess p;
  QStringList list;
  for (const std::string& a : args) list << QString::fromStdString(a);
  p.start(QString::fromStdString(program()), list);
  EXPECT_TRUE(p.waitForStarted(20000));
  p.write(input.data(), static_cast<qint64>(input.size()));
  // Closing the pipe gives the program the end of its input, which the "" input needs: readLine
  // then returns with nothing read instead of waiting.
  p.closeWriteChannel();
  EXPECT_TRUE(p.waitForFinished(60000));
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          p.readAllStandardOutput().toStdString(), p.readAllStandardError().toStdString()};
}

// The user file as the program's start-up reads it: loaded, and the log-in of user/psw.
::testing::AssertionResult logsIn(const std::string& folder, const std::string& user,
                                  const std::string& psw) {
  // Loads VELTA.DAT through ClsUsers, as the program's start-up does; level 2 is the administrator
  // level that StationInit::write stores.
  ClsUsers users;
  users.Iniciar(folder + "VELTA.DAT");
  if (users.CargarUsers() != StoreLoad::Loaded)
    return ::testing::AssertionFailure() << "not loaded";
  if (!users.FindUser(user, psw)) return ::testing::AssertionFailure() << "refused " << user;
  if (users.GetLevel() != 2) return ::testing::AssertionFailure() << "level " << users.GetLevel();
  return ::testing::AssertionSuccess();
}

// Runs checkFolder, checkUser and checkPassword in main's order and returns the first refusal, or
// "" when all three pass; write is never called, so nothing is made.
std::string refusal(const std::string& folder, const std::string& user, const std::string& typed,
                    const std::optional<std::string>& again = std::nullopt) {
  StationInit init(folder);
  if (std::string why = init.checkFolder(); !why.empty()) return why;
  if (std::string why = init.checkUser(user); !why.empty()) return why;
  int32_t psw = 0;
  return init.checkPassword(typed, again, psw);
}

// The message as language 0 words it, the language of a folder whose settings give no other.
std::string es(ExtraMsg id, std::initializer_list<std::string> args = {}) {
  return GetExtraMsgIn(id, 0, args);
}

TEST(StationInit, MakesAMissingFolderWhoseUserLogsInWithTheStartUpSettings) {
  TempDataFolder data;
  // The folder is two levels deep and missing, so write has to make both. The done line names it
  // without the trailing slash, which the constructor strips.
  const std::string folder = data.path() + "new/station/";
  const InitRun r = runInit({folder, "ADMIN"}, "4711\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(es(ExtraMsg::InitDone, {data.path() + "new/station", "ADMIN"})),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(logsIn(folder, "ADMIN", "4711"));
  EXPECT_FALSE(logsIn(folder, "ADMIN", "1234"));  // the demo's password opens nothing
  struct stat st {};
  ASSERT_EQ(::stat((folder + "VELTA.DAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // the passwords are stored in plain

  // The values the program starts with, written out: LONGTOUCH is 4 at start-up, while a
  // settings file without the key would give 0.
  const std::string ini = apptest::readWholeFile(folder + "VELTA.INI");
  EXPECT_NE(ini.find("LONGTOUCH=4"), std::string::npos) << ini;
  // Reads the written settings back through ClsCfgFile, as the program would on start.
  ClsCfgFile cfg;
  cfg.Init(folder + "VELTA.INI");
  cfg.LoadCfg();
  EXPECT_EQ(cfg.LongTouch, 4);
  EXPECT_EQ(cfg.Auto, 0);
  EXPECT_EQ(cfg.LENGUAJE, 0);
  EXPECT_EQ(cfg.Version, 2);
  EXPECT_EQ(cfg.AutoDias, "11111111");
}

TEST(StationInit, KeepsTheSettingsOfAFolderWithoutUsersAndSpeaksTheirLanguage) {
  TempDataFolder data;
  // LENGUAJE=2000 makes the done line use that language, and because the file exists write never
  // calls CreateCfg, so the bytes compared below stay the same.
  const std::string ini = "[COMMON]\r\nVERSION=2\r\nLENGUAJE=2000\r\nAUTO=1\r\n";
  data.write("VELTA.INI", ini);
  // "Ana Lía" fits the user file's code page, and the password is trimmed to -17 and accepted
  // although it is negative.
  const InitRun r = runInit({data.path(), "Ana Lía"}, "  -17  \n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("está pronta"), std::string::npos) << r.out;
  EXPECT_EQ(data.read("VELTA.INI"), ini);
  EXPECT_TRUE(logsIn(data.path(), "Ana Lía", "-17"));
}

// It needs no owner of the program's objects: its own settings give the messages their
// language while it lives, and take it back when it goes.
TEST(StationInit, WorksWithoutTheProgramsOwnerInTheFolderLanguage) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string folder = dir.path().toStdString() + "/";
  std::ofstream(folder + "VELTA.INI") << "[COMMON]\r\nVERSION=2\r\nLENGUAJE=1000\r\n";
  {
    // The constructor points the messages at this object's LENGUAJE, so GetMsg follows its 1000
    // while it lives.
    StationInit init(folder);
    EXPECT_EQ(init.lenguaje(), 1000);
    EXPECT_EQ(GetMsg(316), GetMsgIn(316, 1000));
    EXPECT_EQ(init.checkFolder(), "");
  }
  // Once the destructor has removed its settings as the language source, GetMsg gives an empty
  // string, as this expectation shows.
  EXPECT_EQ(GetMsg(316), "");
}

// make builds the case under a name that does not exist yet; expected builds the matching refusal
// from that same name.
struct FolderCase {
  const char* what;
  std::function<void(const std::string& folder)> make;  // folder: under the temp folder
  std::function<std::string(const std::string& folder)> expected;
};

TEST(StationInit, RefusesAFolderThatHoldsUsersOrAnotherThingUnderAName) {
  // Words a refused name the way StationInit::refusedName does, in language 0.
  const auto reason = [](const basekit::FileError& failure) {
    return es(ExtraMsg::InitNameRefused, {failure.path, fileReasonIn(failure, 0)});
  };
  const FolderCase cases[] = {
      {"a user file",
       [](const std::string& f) {
         ::mkdir(f.c_str(), 0755);
         ::close(::creat((f + "/VELTA.DAT").c_str(), 0600));  // even an empty one
       },
       [](const std::string& f) { return es(ExtraMsg::InitHasUsers, {f + "/VELTA.DAT"}); }},
      {"a link as the folder",
       [](const std::string& f) {
         ::mkdir((f + ".real").c_str(), 0755);
         ASSERT_EQ(::symlink((f + ".real").c_str(), f.c_str()), 0);
       },
       [](const std::string& f) { return es(ExtraMsg::InitFolderLink, {f}); }},
      {"a file as the folder", [](const std::string& f) { ::close(::creat(f.c_str(), 0644)); },
       [](const std::string& f) { return es(ExtraMsg::InitNotFolder, {f}); }},
      {"a FIFO as the user file",
       [](const std::string& f) {
         ::mkdir(f.c_str(), 0755);
         // A FIFO is neither absent nor a plain file, so checkUserFile falls through to the
         // entry's write refusal, which is NotPlainFile here.
         ASSERT_EQ(::mkfifo((f + "/VELTA.DAT").c_str(), 0600), 0);
       },
       [&](const std::string& f) {
         return reason(
             basekit::FileError::refusal(basekit::FileFault::NotPlainFile, f + "/VELTA.DAT"));
       }},
      {"a folder as the settings",
       [](const std::string& f) {
         ::mkdir(f.c_str(), 0755);
         ::mkdir((f + "/VELTA.INI").c_str(), 0755);
       },
       [&](const std::string& f) {
         // A folder under the settings name is refused with the system's EISDIR for that name.
         return reason(basekit::FileError::system(EISDIR, f + "/VELTA.INI"));
       }},
  };
  for (const FolderCase& c : cases) {
    TempDataFolder data;
    // The name has no trailing slash; StationInit adds it, which is why every expected path is
    // built with f + "/...".
    const std::string folder = data.path() + "station";
    c.make(folder);
    EXPECT_EQ(refusal(folder, "ADMIN", "4711"), c.expected(folder)) << c.what;
    const InitRun r = runInit({folder, "ADMIN"}, "4711\n");
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, "velta-init: " + c.expected(folder) + "\n") << c.what;
    struct stat st {};
    // Only a regular file counts as written settings: in the "a folder as the settings" case a
    // folder is already there by design.
    EXPECT_FALSE(::stat((folder + "/VELTA.INI").c_str(), &st) == 0 && S_ISREG(st.st_mode))
        << c.what << ": settings written";
  }
}

TEST(StationInit, NeverWritesThroughALinkOrSecondNameUnderTheUserFileOrSettingsName) {
  using apptest::PlantedLink;
  // Each kind of planted entry is tried under each of the two names; the default expectation is
  // the SymbolicLink refusal for that name.
  for (const std::string name : {"VELTA.DAT", "VELTA.INI"}) {
    for (PlantedLink::Target kind : PlantedLink::kKinds) {
      TempDataFolder data;
      PlantedLink link(data.file(name), kind);
      const std::string what = name + " " + PlantedLink::kindName(kind);
      std::string expected = es(
          ExtraMsg::InitNameRefused,
          {data.file(name),
           fileReasonIn(
               basekit::FileError::refusal(basekit::FileFault::SymbolicLink, data.file(name)), 0)});
      // A second name for a plain file looks like a plain file, so under VELTA.DAT checkUserFile
      // reports existing users; under VELTA.INI the entry's write refusal reports SecondName.
      if (kind == PlantedLink::Target::SecondName)
        expected = name == "VELTA.DAT"
                       ? es(ExtraMsg::InitHasUsers, {data.file(name)})
                       : es(ExtraMsg::InitNameRefused,
                            {data.file(name),
                             fileReasonIn(basekit::FileError::refusal(
                                              basekit::FileFault::SecondName, data.file(name)),
                                          0)});
      const InitRun r = runInit({data.path(), "ADMIN"}, "4711\n");
      EXPECT_EQ(r.status, 1) << what;
      EXPECT_EQ(r.err, "velta-init: " + expected + "\n") << what;
      EXPECT_TRUE(link.unchanged()) << what;
      // The other file is missing too, because checkFolder refuses before write runs.
      EXPECT_FALSE(data.exists(name == "VELTA.DAT" ? "VELTA.INI" : "VELTA.DAT")) << what;
    }
  }
}

// What a test puts in a folder once the run's own file of that name is written, just before it
// would take the name (the folder is "" once planted).
struct Planted {
  // folder is the folder to plant in, name the file name to take, and bytes what the planted file
  // holds.
  std::string folder, name, bytes;
};
// Shared with the hook, which is handed only the step's name.
Planted g_planted;
// Acts only at step "written", and only while a NAME.velta-tmp.* file exists, which means the
// run's copy is written but not yet renamed. It then writes the planted bytes under the real name
// and clears folder, so later steps do nothing.
void plantBeforeThePublish(std::string_view step) {
  if (step != "written" || g_planted.folder.empty()) return;
  for (const auto& e : std::filesystem::directory_iterator(g_planted.folder)) {
    // rfind with position 0 tests whether the file name starts with the prefix.
    if (e.path().filename().string().rfind(g_planted.name + ".velta-tmp.", 0) != 0) continue;
    std::ofstream(g_planted.folder + g_planted.name, std::ios::binary) << g_planted.bytes;
    g_planted.folder.clear();
    return;
  }
}

// Fails for any file whose name still contains ".velta-tmp.", that is, a temporary that was never
// renamed or removed.
void expectNoTemporaryLeft(const TempDataFolder& data) {
  for (const auto& e : std::filesystem::directory_iterator(data.path()))
    EXPECT_EQ(e.path().filename().string().find(".velta-tmp."), std::string::npos)
        << "left behind: " << e.path();
}

// A user file put there after every check, while the run writes its own, keeps its users; the
// run says the folder has a user file, in the folder's language, and leaves no copy behind.
TEST(StationInit, KeepsAUserFilePutThereWhileItWritesItsOwn) {
  // With -1 no settings file is written, so the refusal is expected in language 0; with 2000 it is
  // expected in that language.
  for (const int lenguaje : {-1, 2000}) {  // -1: no settings in the folder yet
    SCOPED_TRACE(lenguaje);
    TempDataFolder data;
    if (lenguaje >= 0)
      data.write("VELTA.INI",
                 "[COMMON]\r\nVERSION=2\r\nLENGUAJE=" + std::to_string(lenguaje) + "\r\n");
    StationInit init(data.path());
    ASSERT_EQ(init.checkFolder(), "");
    ASSERT_EQ(init.checkUser("ADMIN"), "");
    g_planted = {data.path(), "VELTA.DAT", "their users"};
    basekit::testing::setStepHook(plantBeforeThePublish);
    const std::string why = init.write("ADMIN", 4711);
    basekit::testing::setStepHook(nullptr);
    // Proves the hook actually fired; without it the race this test is about never happened.
    EXPECT_EQ(g_planted.folder, "") << "nothing was planted";
    EXPECT_EQ(why, GetExtraMsgIn(ExtraMsg::InitHasUsers, lenguaje < 0 ? 0 : lenguaje,
                                 {data.file("VELTA.DAT")}));
    EXPECT_EQ(data.read("VELTA.DAT"), "their users");
    // The settings are written before the user file, so they stay when the user file is refused.
    EXPECT_TRUE(data.exists("VELTA.INI"));
    expectNoTemporaryLeft(data);
  }
}

// Settings put there after the check, while the run writes the new station's own, are kept as
// they are; the run goes on and makes its user file beside them.
TEST(StationInit, KeepsSettingsPutThereWhileItWritesItsOwn) {
  TempDataFolder data;
  StationInit init(data.path());
  ASSERT_EQ(init.checkFolder(), "");
  ASSERT_EQ(init.checkUser("ADMIN"), "");
  const std::string theirs = "[COMMON]\r\nVERSION=2\r\nLENGUAJE=1000\r\n";
  // This time the hook plants the settings while CreateCfg writes them. CreateCfg reports the name
  // as taken, and write keeps the planted file and goes on.
  g_planted = {data.path(), "VELTA.INI", theirs};
  basekit::testing::setStepHook(plantBeforeThePublish);
  const std::string why = init.write("ADMIN", 4711);
  basekit::testing::setStepHook(nullptr);
  EXPECT_EQ(g_planted.folder, "") << "nothing was planted";
  EXPECT_EQ(why, "");
  EXPECT_EQ(data.read("VELTA.INI"), theirs);
  EXPECT_TRUE(logsIn(data.path(), "ADMIN", "4711"));
  expectNoTemporaryLeft(data);
}

struct InputCase {
  const char* user;
  const char* typed;
  std::optional<std::string> again;
  // "" means the input is accepted.
  std::string expected;  // "" accepted
};

TEST(StationInit, RefusesANameOrPasswordTheUserFileCannotHoldOrTheLogInWouldNotTake) {
  const std::string whole = es(ExtraMsg::InitPasswordWhole);
  // These cases put the 20-character limit (21 letters refused, 20 accepted) and both ends of the
  // signed 32-bit range at the edges. "12.5" is numeric but not whole, a name outside the code
  // page is refused, and the C1 control C2 85 is shown as \x85.
  const InputCase cases[] = {
      {"", "4711", {}, GetMsgIn(325, 0)},
      {"   ", "4711", {}, GetMsgIn(325, 0)},
      {"ADMIN", "", {}, GetMsgIn(325, 0)},
      {"ADMIN", "  ", {}, GetMsgIn(325, 0)},
      {"ADMIN", "4711", std::string("4712"), GetMsgIn(360, 0)},
      {"ADMIN", "secreto", {}, GetMsgIn(410, 0)},
      {"ADMIN", "12 34", {}, GetMsgIn(410, 0)},
      {"ADMIN", "12.5", {}, whole},
      {"ADMIN", "2147483648", {}, whole},
      {"ADMIN", "-2147483649", {}, whole},
      {"ADMIN", "99999999999999999999", {}, whole},
      {"ABCDEFGHIJKLMNOPQRSTU", "4711", {}, es(ExtraMsg::InitUserName, {"ABCDEFGHIJKLMNOPQRSTU"})},
      {"名前", "4711", {}, es(ExtraMsg::InitUserName, {"名前"})},
      {"ABCDEFGHIJKLMNOPQRST", "2147483647", std::string("2147483647"), ""},
      {" Ñandú ", "-2147483648", {}, ""},
      {"ADMIN", "0", {}, ""},
      {"AD\nMIN", "4711", {}, es(ExtraMsg::InitUserControl, {"AD\\nMIN"})},
      {"ADMIN\t", "4711", {}, es(ExtraMsg::InitUserControl, {"ADMIN\\t"})},
      {"AD\x1bMIN", "4711", {}, es(ExtraMsg::InitUserControl, {"AD\\x1BMIN"})},
      {"AD\x7f", "4711", {}, es(ExtraMsg::InitUserControl, {"AD\\x7F"})},
      {"A\xc2\x85"
       "B",
       "4711",
       {},
       es(ExtraMsg::InitUserControl, {"A\\x85B"})},
  };
  for (const InputCase& c : cases) {
    TempDataFolder data;
    EXPECT_EQ(refusal(data.path(), c.user, c.typed, c.again), c.expected)
        << "'" << c.user << "' '" << c.typed << "'";
  }
  // The program: the same refusals through its standard input, nothing written, status 1.
  for (const char* input : {"", "\n", "secreto\n", "4294967296\n"}) {
    TempDataFolder data;
    const InitRun r = runInit({data.path(), "ADMIN"}, input);
    EXPECT_EQ(r.status, 1) << "'" << input << "'";
    EXPECT_FALSE(r.err.empty());
    EXPECT_FALSE(data.exists("VELTA.DAT")) << "'" << input << "'";
  }
  {
    TempDataFolder data;
    // A line break inside the user argument reaches checkUser, which shows it written out as \n.
    const InitRun r = runInit({data.path(), "AD\nMIN"}, "4711\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(es(ExtraMsg::InitUserControl, {"AD\\nMIN"})), std::string::npos) << r.err;
    EXPECT_FALSE(data.exists("VELTA.DAT"));
  }
  TempDataFolder data;
  // Zero arguments and three arguments both fall outside main's accepted counts of one or two, so
  // main returns 2 before any folder is touched.
  EXPECT_EQ(runInit({}, "4711\n").status, 2);
  EXPECT_EQ(runInit({data.path(), "ADMIN", "more"}, "4711\n").status, 2);
  EXPECT_FALSE(data.exists("VELTA.INI"));
}

// --help says how to call it, the folder taken when none is named and the exit statuses, and
// ends with 0; a lone argument is the user (the folder /var/lib/velta), not a wrong call.
TEST(StationInit, HelpAndTheDefaultFolder) {
  const InitRun help = runInit({"--help"}, "");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, es(ExtraMsg::InitUsage) + "\n");
  EXPECT_NE(help.out.find("/var/lib/velta"), std::string::npos);
  // A name the user file cannot hold: refused (1) before anything is made there.
  struct stat st {};
  // A lone argument is taken as the user with /var/lib/velta as the folder. The 26-letter name is
  // refused before write, so that folder's existence must not change.
  const bool existed = ::stat("/var/lib/velta", &st) == 0;
  const InitRun lone = runInit({"ABCDEFGHIJKLMNOPQRSTUVWXYZ"}, "4711\n");
  EXPECT_EQ(lone.status, 1) << lone.err;
  EXPECT_EQ(::stat("/var/lib/velta", &st) == 0, existed);
}

TEST(StationInit, RefusesInTheLanguageOfTheFolderSettings) {
  for (const int lenguaje : {0, 1000, 2000}) {
    TempDataFolder data;
    data.write("VELTA.INI",
               "[COMMON]\r\nVERSION=2\r\nLENGUAJE=" + std::to_string(lenguaje) + "\r\n");
    // An empty user file still counts as holding users. Once it is removed, the next call reaches
    // the password check, and "x1" fails it with message 410.
    data.write("VELTA.DAT", "");
    EXPECT_EQ(refusal(data.path(), "ADMIN", "4711"),
              GetExtraMsgIn(ExtraMsg::InitHasUsers, lenguaje, {data.file("VELTA.DAT")}));
    ::unlink(data.file("VELTA.DAT").c_str());
    EXPECT_EQ(refusal(data.path(), "ADMIN", "x1"), GetMsgIn(410, lenguaje)) << lenguaje;
  }
}

// On a terminal the password is asked twice and not echoed.
struct TerminalRun {
  int status = -1;
  // Every byte read from the terminal's master side: the prompts and anything the program or the
  // terminal echoed.
  std::string screen;
};

// `signal` instead of the second answer: sent once the second prompt shows.
TerminalRun onTerminal(const std::string& folder, const std::string& first,
                       const std::string& second, int signal = 0, termios* afterwards = nullptr) {
  int master = -1;
  const std::string path = program();
  // forkpty makes the pseudo-terminal the child's standard input, so the program's isatty check
  // takes the hidden-prompt path. Exit status 127 means the exec failed.
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    ::execl(path.c_str(), path.c_str(), folder.c_str(), "ADMIN", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  TerminalRun run;
  // If the fork failed, status stays -1.
  if (pid < 0) return run;
  // Each answer after its prompt, so the terminal's echo is off by then.
  const std::string answers[] = {first + "\n", second + "\n"};
  size_t answered = 0;
  for (;;) {
    pollfd p{master, POLLIN, 0};
    // A 30-second silence ends the loop, as does a failed read.
    if (::poll(&p, 1, 30000) <= 0) break;
    char buf[256];
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) break;  // EIO once the program has ended
    run.screen.append(buf, static_cast<size_t>(n));
    // The first prompt is counted once any ": " appears on the screen, and the second once its own
    // text appears. Each counted prompt unlocks one answer.
    const size_t prompts = (run.screen.find(": ") != std::string::npos) +
                           (run.screen.find(es(ExtraMsg::InitPasswordAgain)) != std::string::npos);
    while (answered < prompts && answered < 2) {
      // With a signal given, the signal replaces the second answer once the second prompt shows.
      // Setting answered to 2 stops any further writes.
      if (signal && answered == 1) {
        ::kill(pid, signal);
        answered = 2;
        break;
      }
      const std::string& a = answers[answered++];
      if (::write(master, a.data(), a.size()) != static_cast<ssize_t>(a.size())) break;
    }
  }
  int status = 0;
  // WNOHANG reaps a child that has already ended. A child still waiting is killed and reaped, and
  // its 128 + SIGKILL status matches no expectation.
  if (::waitpid(pid, &status, WNOHANG) != pid) {  // still waiting for an answer: a failure
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  // Reads the terminal's settings after the run, to see whether the echo was put back.
  if (afterwards) ::tcgetattr(master, afterwards);
  ::close(master);
  // A child ended by a signal is reported as 128 plus the signal number, so a test can expect 128
  // + sig.
  run.status = WIFEXITED(status)     ? WEXITSTATUS(status)
               : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                     : -1;
  return run;
}

TEST(StationInit, AsksTwiceWithoutEchoOnATerminal) {
  {
    TempDataFolder data;
    const TerminalRun r = onTerminal(data.path(), "8642", "8642");
    EXPECT_EQ(r.status, 0) << r.screen;
    EXPECT_NE(r.screen.find(es(ExtraMsg::InitPasswordPrompt, {"ADMIN"})), std::string::npos)
        << r.screen;
    EXPECT_EQ(r.screen.find("8642"), std::string::npos) << r.screen;  // never echoed
    EXPECT_TRUE(logsIn(data.path(), "ADMIN", "8642"));
  }
  // Ended at the prompt: the terminal's echo is back on, nothing is written.
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    TempDataFolder data;
    termios after{};
    const TerminalRun r = onTerminal(data.path(), "8642", "", sig, &after);
    // restoreAndEnd raises the same signal again with its default action, so the program ends by
    // that signal and not with an exit code.
    EXPECT_EQ(r.status, 128 + sig) << r.screen;
    EXPECT_NE(after.c_lflag & ECHO, 0u) << "the echo stayed off";
    EXPECT_FALSE(data.exists("VELTA.DAT"));
  }
  TempDataFolder data;
  // Two different typings are refused with message 360 after both prompts, and nothing is written.
  const TerminalRun r = onTerminal(data.path(), "8642", "8643");
  EXPECT_EQ(r.status, 1) << r.screen;
  EXPECT_NE(r.screen.find(GetMsgIn(360, 0)), std::string::npos) << r.screen;
  EXPECT_FALSE(data.exists("VELTA.DAT"));
}

}  // namespace
