// Every store's load tells a file it could not take apart from an empty or a missing one, with
// the reason in the operator's language, and every window and start that loads one says so:
// the four stores, each with what may be under its name, and what each of its callers shows.
#include "core/Basic.h"
#include "core/ClsCfgFile.h"
#include "core/ClsListaEmpresas.h"
#include "core/ClsListaRelojes.h"
#include "core/ClsTarjetas.h"
#include "core/ClsUsers.h"
#include "core/Globals.h"
#include "core/InstanceLock.h"
#include "core/Messages.h"
#include "core/tests/StoreFixtures.h"
#include "testsupport/NoiseBytes.h"
#include "testsupport/PeerProcess.h"
#include "testsupport/StoreWriters.h"
#include "testsupport/widgets/WidgetTestSupport.h"
#include "widgets/admin/FBases.h"
#include "widgets/admin/FEmpr.h"
#include "widgets/admin/FVerArch.h"
#include "widgets/admin/Fconfig.h"
#include "widgets/dialogs/testing/Hooks.h"
#include "widgets/main/FormP.h"
#include "widgets/main/Startup.h"

#include <basekit/codepage.h>
#include <clocklink/ClsMirsol.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QMessageBox>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// Clocks are written as designated initialisers naming only what differs from the defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

namespace fs = std::filesystem;
using storefixture::Bytes;

enum Make { Missing, EmptyFile, UnknownForm, Folder, Fifo, NoPermission };

struct Case {
  const char* what;
  Make make;
  StoreLoad::Kind kind;
  const char* reason;  // in the reason, in Portuguese ("" for the store's own unknown form)
};
const Case kCases[] = {
    {"missing", Missing, StoreLoad::Missing, nullptr},
    {"empty", EmptyFile, StoreLoad::Empty, nullptr},
    {"unknown form", UnknownForm, StoreLoad::Unreadable, ""},
    {"folder", Folder, StoreLoad::Unreadable, "é uma pasta"},
    {"FIFO", Fifo, StoreLoad::Unreadable, "não é um arquivo comum"},
    {"no read permission", NoPermission, StoreLoad::Unreadable, "permissão negada"},
};

struct Store {
  const char* file;
  std::string unknownForm;    // bytes of no form the store knows
  const char* unknownReason;  // what its reason says of them, in Portuguese
  std::function<StoreLoad(const std::string& path)> load;
};

std::vector<Store> stores() {
  return {
      {"velta002.dat", Bytes().i16(9).s("", 600).b, "formato desconhecido (versão 9)",
       [](const std::string& p) {
         ClsListaRelojes s;
         s.Iniciar(p);
         return s.CargarRelojes();
       }},
      {"VELTA.TAR", Bytes().i16(9).s("", 200).b, "formato desconhecido (versão 9)",
       [](const std::string& p) {
         ClsTarjetas s;
         s.Iniciar(p);
         return s.CargarTarjetas();
       }},
      {"EMPR.DAT", std::string(10, 'x'), "formato desconhecido; nenhuma empresa",
       [](const std::string& p) {
         ClsListaEmpresas s;
         s.Iniciar(p);
         return s.CargarEmpresas();
       }},
      {"VELTA.DAT", Bytes().i16(5).s("", 28).b, "formato desconhecido; nenhum usuário",
       [](const std::string& p) {
         ClsUsers s;
         s.Iniciar(p);
         return s.CargarUsers();
       }},
  };
}

// Root reads any file: a file without read permission keeps out only another user. While it
// lives the process acts as an unprivileged one (the test account, else nobody) over a data
// folder that user may use; as any other user it changes nothing.
class AsAnotherUser {
 public:
  static bool possible() { return ::geteuid() != 0 || account(); }
  // `folder` "": nothing to do. Every other file of the folder the test wrote is opened to
  // that user (the stores write theirs for their owner alone).
  explicit AsAnotherUser(const std::string& folder) {
    if (::geteuid() != 0 || folder.empty()) return;
    const passwd* p = account();
    m_folder = folder;
    ::chmod(folder.c_str(), 0777);
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
      struct stat st {};
      if (::lstat(e.path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0777) != 0)
        ::chmod(e.path().c_str(), 0666);
    }
    m_active = ::setegid(p->pw_gid) == 0 && ::seteuid(p->pw_uid) == 0;
  }
  ~AsAnotherUser() {
    if (m_folder.empty()) return;
    (void)!::seteuid(0);
    (void)!::setegid(0);
    ::chmod(m_folder.c_str(), 0700);
  }
  bool active() const { return m_folder.empty() || m_active; }

 private:
  static const passwd* account() {
    const passwd* p = ::getpwnam("veltatest");
    return p ? p : ::getpwnam("nobody");
  }
  std::string m_folder;
  bool m_active = false;
};

class UnreadableStoresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data.write("VELTA.INI", "[COMMON]\r\nVERSION=2\r\nLENGUAJE=2000\r\nMULTIEMPRESA=1\r\n");
    loadSettings();
  }
  void TearDown() override {
    dialogs::testing::setBoxInspector({});
    clocklink::setEventPump({});
  }
  void loadSettings() {
    apptest::objects().createSettings();
    gCfgFile->Init(data.file("VELTA.INI"));
    gCfgFile->LoadCfg();
  }

  // Puts what the case says under `file` (removing what was there).
  void make(const Store& store, const Case& c) {
    const std::string path = data.file(store.file);
    fs::remove_all(path);
    switch (c.make) {
      case Missing:
        break;
      case EmptyFile:
        data.write(store.file, "");
        break;
      case UnknownForm:
        data.write(store.file, store.unknownForm);
        break;
      case Folder:
        fs::create_directory(path);
        break;
      case Fifo:
        ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
        break;
      case NoPermission:
        data.write(store.file, store.unknownForm);
        ASSERT_EQ(::chmod(path.c_str(), 0), 0);
        break;
    }
  }

  // The part of the reason that says why: the store's own for its unknown form.
  static std::string why(const Store& store, const Case& c) {
    return c.make == UnknownForm ? store.unknownReason : c.reason ? c.reason : "";
  }

  apptest::TempDataFolder data;
  apptest::MsgBoxRecorder boxes;
};

TEST_F(UnreadableStoresTest, EachLoadTellsWhatItFoundAndWhy) {
  for (const Store& store : stores()) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(store.file) + ", " + c.what);
      make(store, c);
      if (c.make == NoPermission && !AsAnotherUser::possible()) {
        std::printf("skipped (%s): root reads any file and there is no other account\n", c.what);
        continue;
      }
      std::optional<StoreLoad> got;
      {
        AsAnotherUser user(c.make == NoPermission ? data.path() : std::string());
        ASSERT_TRUE(user.active());
        got = store.load(data.file(store.file));
      }
      EXPECT_EQ(*got, c.kind);
      if (c.kind != StoreLoad::Unreadable) {
        EXPECT_EQ(got->reason, "");
        continue;
      }
      EXPECT_NE(got->reason.find(data.file(store.file)), std::string::npos) << got->reason;
      EXPECT_NE(got->reason.find(why(store, c)), std::string::npos) << got->reason;
    }
  }
}

// What each caller shows, for each case of its store: the editors and the viewer a critical
// box with the reason and then their window, the main window after the configuration its 311
// with the reason, an automatic start its end with status 1 and the reason on standard error
// and in the daily log, a log-in start its refusal with the reason.
TEST_F(UnreadableStoresTest, EachCallerSaysWhy) {
  stores::writeUsers({{"ADMIN", 1, 2}});
  stores::writeClocks({stores::ClockSpec{.description = "Uno"}});
  clocklink::setEventPump([] { QCoreApplication::processEvents(); });
  (void)apptest::objects().createStartupObjects();
  ASSERT_TRUE(gUsers->FindUser("ADMIN", "1"));

  WindowOpeners openers;
  for (const Store& store : stores()) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(store.file) + ", " + c.what);
      if (c.make == NoPermission && !AsAnotherUser::possible()) continue;
      const bool unreadable = c.kind == StoreLoad::Unreadable;
      const std::string file = store.file;
      const std::string why = UnreadableStoresTest::why(store, c);
      auto saysWhy = [&](const dialogs::BoxRequest& box, int number) {
        EXPECT_EQ(box.number, number);
        EXPECT_EQ(box.icon(), msgbox::Critical);
        EXPECT_NE(box.text.find(data.file(file)), std::string::npos) << box.text;
        EXPECT_NE(box.text.find(why), std::string::npos) << box.text;
      };
      // Each caller over the case (made before, or by the configuration) as the right user.
      auto over = [&](const std::function<void()>& caller) {
        boxes.clear();
        make(store, c);
        AsAnotherUser user(c.make == NoPermission ? data.path() : std::string());
        ASSERT_TRUE(user.active());
        caller();
      };

      if (file == "VELTA.TAR" || file == "EMPR.DAT") {
        over([&] {
          std::unique_ptr<QDialog> w;
          if (file == "VELTA.TAR")
            w = std::make_unique<FBases>(apptest::services());
          else
            w = std::make_unique<FEmpr>(apptest::services());
          w->show();
          EXPECT_TRUE(w->isVisible()) << "the window opens with what was read";
        });
        ASSERT_EQ(boxes.boxes().size(), unreadable ? 1u : 0u);
        if (unreadable) saysWhy(boxes.boxes()[0], 386);
      }
      if (file == "VELTA.TAR") {
        over([&] {
          FVerArch viewer(nullptr, apptest::services());
          viewer.show();
        });
        ASSERT_EQ(boxes.boxes().size(), unreadable ? 1u : 0u);
        if (unreadable) saysWhy(boxes.boxes()[0], 386);
      }
      if (file == "velta002.dat") {
        // The main window over a good list; the configuration leaves the case behind it.
        stores::writeClocks({stores::ClockSpec{.description = "Uno"}});
        (void)gListaRelojes->CargarRelojes();
        std::optional<AsAnotherUser> user;
        openers.Fconfig = [&](QWidget*) {
          make(store, c);
          user.emplace(c.make == NoPermission ? data.path() : std::string());
        };
        FormP form(openers, apptest::services(), &apptest::objects());
        form.show();
        boxes.clear();
        form.item(FormP::Op, 0)->trigger();
        ASSERT_TRUE(user && user->active());
        user.reset();
        ASSERT_EQ(boxes.boxes().size(), unreadable ? 1u : 0u);
        if (unreadable) saysWhy(boxes.boxes()[0], 311);
        // a missing list is a first start with its default clock, one that cannot be read
        // keeps the list read before; an empty one is what was read
        EXPECT_EQ(form.findChild<QComboBox*>("CmbPrg")->count(), c.make == EmptyFile ? 0 : 1);
      }
      if (file == "velta002.dat" || file == "VELTA.DAT") {
        // The start: an automatic one for the clock list, one with the log-in for the users.
        const bool automatic = file == "velta002.dat";
        data.write("VELTA.INI", std::string("[COMMON]\r\nVERSION=2\r\nLENGUAJE=2000\r\n") +
                                    (automatic ? "AUTO=1\r\nAUTODIAS=11111111\r\n" : ""));
        const std::string log = data.file(basic::Format(basic::Now(), "YYYYmmdd") + ".LOG");
        std::remove(log.c_str());
        std::vector<std::string> refusals;
        int autoRuns = 0;
        StartResult result = StartResult::Running;
        over([&] {
          apptest::resetProgramObjects();
          StartupHooks hooks;
          if (automatic)
            hooks.refuseWithoutDisplay = [&](const std::string& t) { refusals.push_back(t); };
          hooks.login = [](std::string& u, std::string& p) {
            u = "ADMIN";
            p = "1";
            return true;
          };
          hooks.openAuto = [&] { ++autoRuns; };
          InstanceLock lock;
          result = runStartup(apptest::objects(), lock, hooks);
        });
        if (automatic) {
          EXPECT_EQ(result, unreadable ? StartResult::EndedWithError : StartResult::Running);
          EXPECT_EQ(autoRuns, unreadable ? 0 : 1);
          ASSERT_EQ(refusals.size(), unreadable ? 1u : 0u);
          if (unreadable) {
            EXPECT_NE(refusals[0].find(why), std::string::npos) << refusals[0];
            const std::string logged = apptest::readWholeFile(log);
            EXPECT_NE(logged.find(data.file(file)), std::string::npos) << logged;
            EXPECT_NE(logged.find(basekit::utf8ToCp1252(why)), std::string::npos) << logged;
          }
        } else {
          const int refusal = c.make == Missing       ? 310
                              : c.make == EmptyFile   ? 335
                              : c.make == UnknownForm ? 335
                                                      : 386;
          EXPECT_EQ(result, StartResult::EndedWithError);
          ASSERT_EQ(boxes.boxes().size(), 1u);
          EXPECT_EQ(boxes.boxes()[0].number, refusal);
          if (unreadable) saysWhy(boxes.boxes()[0], refusal);
        }
        fs::remove_all(data.file(file));
        stores::writeUsers({{"ADMIN", 1, 2}});
        data.write("VELTA.INI", "[COMMON]\r\nVERSION=2\r\nLENGUAJE=2000\r\nMULTIEMPRESA=1\r\n");
        apptest::resetProgramObjects();
        loadSettings();
        (void)apptest::objects().createStartupObjects();
        ASSERT_TRUE(gUsers->FindUser("ADMIN", "1"));
      }
      fs::remove_all(data.file(file));
    }
  }
}

// The boxes and windows as the operator sees them: each box built as it would be shown, then
// the window it opens over, grabbed to PNG ($VELTA_GRAB_DIR or the temp folder).
TEST_F(UnreadableStoresTest, ThePictures) {
  stores::writeUsers({{"ADMIN", 1, 2}});
  stores::writeClocks({stores::ClockSpec{.description = "Uno"}});
  (void)apptest::objects().createStartupObjects();
  ASSERT_TRUE(gUsers->FindUser("ADMIN", "1"));
  int grabbed = 0;
  dialogs::testing::setBoxHook({});
  dialogs::testing::setBoxInspector([&grabbed](QMessageBox& box) {
    box.show();
    EXPECT_TRUE(
        apptest::grabNonBlank(&box, QStringLiteral("unreadable-box-%1.png").arg(++grabbed)));
  });
  fs::create_directory(data.file("VELTA.TAR"));
  fs::create_directory(data.file("EMPR.DAT"));
  {
    FBases w(apptest::services());
    EXPECT_TRUE(apptest::grabNonBlank(&w, QStringLiteral("unreadable-FBases.png")));
  }
  {
    FEmpr w(apptest::services());
    EXPECT_TRUE(apptest::grabNonBlank(&w, QStringLiteral("unreadable-FEmpr.png")));
  }
  {
    FVerArch w(nullptr, apptest::services());
    EXPECT_TRUE(apptest::grabNonBlank(&w, QStringLiteral("unreadable-FVerArch.png")));
  }
  WindowOpeners openers;
  openers.Fconfig = [this](QWidget*) { data.write("velta002.dat", Bytes().i16(9).s("", 600).b); };
  FormP form(openers, apptest::services(), &apptest::objects());
  form.show();
  form.item(FormP::Op, 0)->trigger();
  EXPECT_TRUE(apptest::grabNonBlank(&form, QStringLiteral("unreadable-FormP.png")));
  EXPECT_EQ(grabbed, 4);
}

std::string noise(size_t n) { return apptest::noiseBytes(n); }

// A store that loaded its file, then failed a load (what the case leaves under the name),
// then saved as its callers save once the good file is back: the file keeps its records.
TEST_F(UnreadableStoresTest, AFailedLoadAfterAGoodOneNeverBecomesAnEmptySave) {
  const std::string card1 = Bytes()
                                .i16(2)
                                .f64(11)
                                .s("Ana", 40)
                                .i16(1)
                                .i16(0)
                                .i16(0)
                                .s("L1", 20)
                                .s("", 10)
                                .s("", 10)
                                .i16(0)
                                .i16(0)
                                .i16(0)
                                .b;
  const std::string card2 = Bytes()
                                .i16(2)
                                .f64(22)
                                .s("Beto", 40)
                                .i16(1)
                                .i16(0)
                                .i16(0)
                                .s("L2", 20)
                                .s("", 10)
                                .s("", 10)
                                .i16(0)
                                .i16(0)
                                .i16(0)
                                .b;
  auto company = [](double from, double to, const std::string& name) {
    return Bytes().i16(3).i16(1).f64(from).f64(to).s(name, 50).s("E.MIR", 20).s("", 255).b;
  };
  struct Reload {
    const char* file;
    std::function<void()> writeGood;
    // Loads, lets `spoil` put the case under the name, loads again, puts the good file back
    // with `restore` and saves as the store's callers do.
    std::function<void(const std::function<void()>& spoil, const std::function<void()>& restore)>
        cycle;
    std::function<int()> recordsOnFile;  // by a fresh store
  };
  const std::string path = data.path();
  const std::vector<Reload> reloads = {
      {"velta002.dat",
       [] {
         stores::writeClocks({{.slot = 1, .description = "Uno"},
                              {.slot = 2, .description = "Dos"},
                              {.slot = 3, .description = "Tres"}});
       },
       [&](auto& spoil, auto& restore) {
         ClsListaRelojes s;
         s.Iniciar(path + "velta002.dat");
         ASSERT_EQ(s.CargarRelojes(), StoreLoad::Loaded);
         spoil();
         ASSERT_EQ(s.CargarRelojes(), StoreLoad::Unreadable);
         EXPECT_TRUE(s.status().lastGoodKept);
         restore();
         ASSERT_TRUE(s.GrabarRelojes().ok);
       },
       [&] {
         ClsListaRelojes s;
         s.Iniciar(path + "velta002.dat");
         (void)s.CargarRelojes();
         StoreRowVector rows;
         s.FillList(rows);
         return static_cast<int>(rows.rowCount());
       }},
      {"VELTA.DAT",
       [] {
         stores::writeUsers({{"ADMIN", 1, 2}, {"OTRO", 2, 0}});
       },
       [&](auto& spoil, auto& restore) {
         ClsUsers s;
         s.Iniciar(path + "VELTA.DAT");
         ASSERT_EQ(s.CargarUsers(), StoreLoad::Loaded);
         spoil();
         ASSERT_EQ(s.CargarUsers(), StoreLoad::Unreadable);
         restore();
         ASSERT_TRUE(s.GrabarUsers().ok);
         EXPECT_TRUE(s.FindUser("ADMIN", "1")) << "the users can still log in";
       },
       [&] {
         ClsUsers s;
         s.Iniciar(path + "VELTA.DAT");
         (void)s.CargarUsers();
         int n = 0;
         for (int i = 1; i <= ClsUsers::kSlots; ++i)
           n += s.Deleted(static_cast<int16_t>(i)) ? 0 : 1;
         return n;
       }},
      {"VELTA.TAR", [&] { data.write("VELTA.TAR", card1 + card2); },
       [&](auto& spoil, auto& restore) {
         ClsTarjetas s;
         s.Iniciar(path + "VELTA.TAR");
         ASSERT_EQ(s.CargarTarjetas(), StoreLoad::Loaded);
         spoil();
         ASSERT_EQ(s.CargarTarjetas(), StoreLoad::Unreadable);
         EXPECT_EQ(s.FindRecord(22), 1) << "the table read before stays";
         restore();
         // The card editor's Salir: the rows of the table it shows.
         StoreRowVector rows;
         for (const CardRecord& r : s.table())
           if (r.card > 0) rows.addRow({basic::Format(r.card, "0"), {r.name, "1", "", "", ""}});
         ASSERT_TRUE(s.GrabarTarjetas(rows, 1).ok);
       },
       [&] {
         ClsTarjetas s;
         s.Iniciar(path + "VELTA.TAR");
         (void)s.CargarTarjetas();
         return (s.FindRecord(11) >= 0 ? 1 : 0) + (s.FindRecord(22) >= 0 ? 1 : 0);
       }},
      {"EMPR.DAT",
       [&] { data.write("EMPR.DAT", company(1, 99, "Norte") + company(100, 199, "Sur")); },
       [&](auto& spoil, auto& restore) {
         ClsListaEmpresas s;
         s.Iniciar(path + "EMPR.DAT");
         ASSERT_EQ(s.CargarEmpresas(), StoreLoad::Loaded);
         spoil();
         s.Iniciar(path + "EMPR.DAT");  // as every caller does before it loads
         ASSERT_EQ(s.CargarEmpresas(), StoreLoad::Unreadable);
         EXPECT_EQ(s.GetEmpresa(150), 2);
         restore();
         ASSERT_TRUE(s.GrabarEmpresas().ok);
       },
       [&] {
         ClsListaEmpresas s;
         s.Iniciar(path + "EMPR.DAT");
         (void)s.CargarEmpresas();
         return (s.GetEmpresa(50) == 1 ? 1 : 0) + (s.GetEmpresa(150) == 2 ? 1 : 0);
       }},
  };
  const int expected[] = {3, 2, 2, 2};
  for (size_t k = 0; k < reloads.size(); ++k) {
    const Reload& r = reloads[k];
    for (const Case& c : kCases) {
      if (c.kind != StoreLoad::Unreadable) continue;
      if (c.make == NoPermission && !AsAnotherUser::possible()) continue;
      SCOPED_TRACE(std::string(r.file) + ", " + c.what);
      fs::remove_all(data.file(r.file));
      fs::remove_all(data.file(std::string(r.file) + ".unreadable"));
      r.writeGood();
      std::optional<AsAnotherUser> user;
      r.cycle(
          [&] {
            fs::remove_all(data.file(r.file));
            if (c.make == UnknownForm) {
              data.write(r.file, noise(3 * 345));
            } else {
              Store s{r.file, Bytes().i16(9).s("", 600).b, "", {}};
              make(s, c);
            }
            if (c.make == NoPermission) {
              user.emplace(data.path());
              ASSERT_TRUE(user->active());
            }
          },
          [&] {
            user.reset();
            fs::remove_all(data.file(r.file));
            r.writeGood();
          });
      EXPECT_EQ(r.recordsOnFile(), expected[k]);
    }
  }
}

// The main window: a reload after the configuration that fails keeps the clocks read before,
// and the next OK of the configuration writes them, not an empty list.
TEST_F(UnreadableStoresTest, AFailedReloadAfterTheConfigurationKeepsTheClocks) {
  stores::writeUsers({{"ADMIN", 1, 2}});
  stores::writeClocks({stores::ClockSpec{.description = "Uno"}});
  const std::string good = data.read("velta002.dat");
  clocklink::setEventPump([] { QCoreApplication::processEvents(); });
  (void)apptest::objects().createStartupObjects();
  ASSERT_TRUE(gUsers->FindUser("ADMIN", "1"));
  for (const Case& c : kCases) {
    if (c.kind != StoreLoad::Unreadable || c.make == NoPermission) continue;
    SCOPED_TRACE(c.what);
    data.write("velta002.dat", good);
    (void)gListaRelojes->CargarRelojes();
    bool spoil = true;
    WindowOpeners openers;
    openers.Fconfig = [&](QWidget*) {
      if (spoil) {
        Store s{"velta002.dat", Bytes().i16(9).s("", 600).b, "", {}};
        make(s, c);
        return;
      }
      // The good file is back; OK without touching anything.
      fs::remove_all(data.file("velta002.dat"));
      data.write("velta002.dat", good);
      Fconfig dialog([] {}, nullptr, apptest::services());
      dialog.ok();
    };
    FormP form(openers, apptest::services(), &apptest::objects());
    form.show();
    boxes.clear();
    form.item(FormP::Op, 0)->trigger();
    ASSERT_EQ(boxes.numbers(), std::vector<int>{311});
    EXPECT_NE(boxes.boxes()[0].text.find("antes"), std::string::npos) << boxes.boxes()[0].text;
    EXPECT_EQ(form.findChild<QComboBox*>("CmbPrg")->count(), 1);
    spoil = false;
    boxes.clear();
    form.item(FormP::Op, 0)->trigger();
    ClsListaRelojes fresh;
    fresh.Iniciar(data.file("velta002.dat"));
    ASSERT_EQ(fresh.CargarRelojes(), StoreLoad::Loaded);
    StoreRowVector rows;
    fresh.FillList(rows);
    EXPECT_EQ(rows.rowCount(), 1u);
    EXPECT_EQ(form.findChild<QComboBox*>("CmbPrg")->count(), 1);
  }
}

}  // namespace
