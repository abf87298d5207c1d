// Company and user stores: record forms, routing by card range, login rules, safe saves.
#include "core/ClsAuditoria.h"
#include "core/ClsListaEmpresas.h"
#include "core/ClsUsers.h"
#include "core/ProgramObjects.h"
#include "core/tests/StoreFixtures.h"
#include "testsupport/NoiseBytes.h"

#include <basekit/atomicfile.h>
#include <basekit/testing/Hooks.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

using storefixture::Bytes;
using storefixture::readFile;
using storefixture::writeFile;

namespace {

// Builds a company record in the older form, marked 2, with 32-bit integer range bounds and a
// fixed output folder. That is 337 bytes, against the 345 of company().
std::string companyOld(int inUse, int32_t from, int32_t to, const std::string& name,
                       const std::string& file) {
  return Bytes().i16(2).i16(inUse).i32(from).i32(to).s(name, 50).s(file, 20).s("C:\\OUT\\", 255).b;
}
// Builds a current-form record of 345 bytes, the length the save tests slice by: version, inUse,
// the range as two doubles, name, file name and output folder.
std::string company(int version, int inUse, double from, double to, const std::string& name,
                    const std::string& file) {
  return Bytes()
      .i16(version)
      .i16(inUse)
      .f64(from)
      .f64(to)
      .s(name, 50)
      .s(file, 20)
      .s("C:\\OUT\\", 255)
      .b;
}
// Builds a 30-byte user record: version, code, 20-byte name, 32-bit password and level. A save of
// 100 slots is therefore 3000 bytes.
std::string user(int version, int code, const std::string& name, int32_t psw, int level) {
  return Bytes().i16(version).i16(code).s(name, 20).i32(psw).i16(level).b;
}

// Each test gets a fresh mkdtemp directory, removed afterwards. Unlike the card fixture it sets no
// data folder, so tests pass full paths to Iniciar.
class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/velta-cu-XXXXXX";
    dir = std::string(mkdtemp(tmpl)) + "/";
  }
  void TearDown() override { fs::remove_all(dir); }
  ProgramObjects objects;  // the program-wide values of the test, fresh for each
  std::string dir;
};

using CompanyStore = TempDir;
using UserStore = TempDir;

}  // namespace

TEST_F(CompanyStore, OlderFormWidensAndSavesAsTheCurrentForm) {
  const std::string path = dir + "EMPR.DAT";
  writeFile(path, companyOld(1, 100, 199, "Norte", "NORTE.MIR") + companyOld(-1, 0, 0, "", "") +
                      companyOld(1, 200, 299, "Sur", "SUR.MIR"));
  ClsListaEmpresas e;
  e.Iniciar(path);
  // Marker 2 on the first record selects the older form. Three records load into slots 1 to 3, and
  // mCount, one more than the last loaded slot, is 4.
  EXPECT_EQ(e.CargarEmpresas(), StoreLoad::Loaded);
  EXPECT_EQ(e.mCount, 4);
  EXPECT_EQ(e.table()[3].desde, 200.0);
  EXPECT_EQ(e.table()[3].hasta, 299.0);
  EXPECT_EQ(e.table()[1].version, 7);
  ASSERT_TRUE(e.GrabarEmpresas().ok);
  const std::string saved = readFile(path);
  // A save writes all 100 slots of 345 bytes, 34500 bytes, whether they were loaded or not.
  ASSERT_EQ(saved.size(), 100u * 345);
  EXPECT_EQ(saved.substr(0, 345), company(7, 1, 100, 199, "Norte", "NORTE.MIR"));
  EXPECT_EQ(saved.substr(2 * 345, 345), company(7, 1, 200, 299, "Sur", "SUR.MIR"));
  // The records loaded from the older form carry version 7, free ones included.
  for (int n = 0; n < 3; ++n) EXPECT_EQ(saved.substr(n * 345, 2), std::string("\x07\x00", 2)) << n;

  ClsListaEmpresas again;
  again.Iniciar(path);
  (void)again.CargarEmpresas();
  // Reading the 100 saved records back gives mCount 101.
  EXPECT_EQ(again.mCount, 101);
  EXPECT_EQ(again.table()[1].name.substr(0, 5), "Norte");
  EXPECT_EQ(again.table()[3].hasta, 299.0);
}

TEST_F(CompanyStore, CurrentFormLoadsWhateverRecordOneSaysButTwo) {
  const std::string path = dir + "EMPR.DAT";
  // Any first version other than 2 reads as the current form; version 0 is tried on a free slot
  // (inUse -1). Two records give mCount 3.
  for (int version : {7, 3, 0}) {
    writeFile(path, company(version, version == 0 ? -1 : 1, 5, 6, "X", "X.MIR") +
                        company(3, 1, 10, 20, "Y", "Y.MIR"));
    ClsListaEmpresas e;
    e.Iniciar(path);
    (void)e.CargarEmpresas();
    EXPECT_EQ(e.mCount, 3) << version;
    EXPECT_EQ(e.table()[1].hasta, 6) << version;
    EXPECT_EQ(e.table()[2].desde, 10.0) << version;
    EXPECT_FALSE(e.status().unreadable);
  }
}

// Each store routes by the table it loaded: a second store's load or `Iniciar` (another
// window's, another collection's) changes nothing of the first.
TEST_F(CompanyStore, EachStoreKeepsTheTableItLoaded) {
  const std::string path = dir + "EMPR.DAT";
  writeFile(path, company(7, 1, 100, 199, "Norte", "NORTE.MIR"));
  writeFile(dir + "OTRA.DAT",
            company(7, -1, 0, 0, "", "") + company(7, 1, 1, 999, "Otra", "O.MIR"));
  ClsListaEmpresas first;
  first.Iniciar(path);
  ASSERT_EQ(first.CargarEmpresas(), StoreLoad::Loaded);
  ClsListaEmpresas second;
  second.Iniciar(dir + "OTRA.DAT");
  ASSERT_EQ(second.CargarEmpresas(), StoreLoad::Loaded);
  EXPECT_EQ(first.GetEmpresa(150), 1);
  EXPECT_EQ(first.GetEmpresa(500), -1);
  // Slot 1 of OTRA.DAT is free, so card 150 falls to slot 2, whose range 1 to 999 holds it.
  EXPECT_EQ(second.GetEmpresa(150), 2);
  ClsListaEmpresas fresh;
  // Iniciar alone loads nothing, so the fresh store routes no card, and the first store still
  // answers 1.
  fresh.Iniciar(dir + "NONE.DAT");
  EXPECT_EQ(first.GetEmpresa(150), 1);
  EXPECT_EQ(fresh.GetEmpresa(150), -1);
}

TEST_F(CompanyStore, MissingEmptyAndDamagedFiles) {
  const std::string path = dir + "EMPR.DAT";
  ClsListaEmpresas e;
  e.Iniciar(path);
  (void)e.CargarEmpresas();
  // With no file, mCount stays 0.
  EXPECT_EQ(e.mCount, 0);
  writeFile(path, "");
  e.Iniciar(path);
  (void)e.CargarEmpresas();
  // An empty file loads with no records: mCount is 1 and the file is not flagged unreadable.
  EXPECT_EQ(e.mCount, 1);
  EXPECT_FALSE(e.status().unreadable);
  // Seven bytes make no whole record of either form, so the load flags the file unreadable. The
  // save then copies it aside first.
  writeFile(path, "garbage");
  e.Iniciar(path);
  (void)e.CargarEmpresas();
  EXPECT_TRUE(e.status().unreadable);
  ASSERT_TRUE(e.GrabarEmpresas().ok);
  EXPECT_EQ(readFile(path + ".unreadable"), "garbage");
}

TEST_F(CompanyStore, GetEmpresaPicksTheLowestLiveSlotInRange) {
  ClsListaEmpresas e;
  // The table is usable after Iniciar without a load; slots are 1-based and set directly here.
  e.Iniciar(dir + "EMPR.DAT");
  e.table()[1] = {7, -1, 100, 200, "", "", ""};  // free: never chosen
  e.table()[2] = {7, 1, 100, 150, "", "", ""};
  e.table()[4] = {7, 1, 0, 300, "", "", ""};
  struct Case {
    double card;
    int16_t slot;
  } cases[] = {{150, 2}, {100, 2}, {151, 4}, {0, -1}, {300, 4}, {300.5, -1}, {-1, -1}};
  // Both bounds are inclusive (100 and 300 match), and the lower slot wins where ranges overlap,
  // so 150 goes to slot 2 rather than 4. Card 0 gets no slot although slot 4 starts at 0. Values
  // past every bound, or negative, give -1.
  for (const Case& c : cases) EXPECT_EQ(e.GetEmpresa(c.card), c.slot) << c.card;
}

TEST_F(CompanyStore, NuevoBorrarAndSlotLimits) {
  ClsListaEmpresas e;
  e.Iniciar(dir + "EMPR.DAT");
  e.table()[1].inUse = 1;
  e.table()[2].inUse = 1;
  // Nuevo returns 1 and fills the lowest free slot, 3. It sets version 7, range 1 to 9999, and a
  // file name of REGIS plus the three-digit slot number and .MIR, blank-padded to 20 characters.
  // mCount is left unchanged.
  ASSERT_EQ(e.Nuevo(), 1);
  EXPECT_EQ(e.table()[3].inUse, 1);
  EXPECT_EQ(e.table()[3].version, 7);
  EXPECT_EQ(e.table()[3].desde, 1.0);
  EXPECT_EQ(e.table()[3].hasta, 9999.0);
  EXPECT_EQ(e.table()[3].archivo, "REGIS003.MIR        ");
  EXPECT_EQ(e.mCount, 0);
  // Borrar frees a slot by setting inUse to -1. Slot numbers outside 1 to 100 are ignored.
  e.Borrar(3);
  EXPECT_EQ(e.table()[3].inUse, -1);
  e.Borrar(0);
  e.Borrar(101);
  e.Borrar(-7);
  for (int i = 1; i <= 100; ++i) e.table()[i].inUse = 1;
  // With all 100 slots live, Nuevo returns 0.
  EXPECT_EQ(e.Nuevo(), 0);
}

TEST_F(CompanyStore, SaveKeepsEachSlotsVersionAndAnyRange) {
  const std::string path = dir + "EMPR.DAT";
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::string original = company(0, -1, 0, 0, "", "") +
                               company(3, 1, nan, inf, "Norte", "N.MIR") +
                               company(7, 1, 1, 9, "Sur", "S.MIR") + company(5, -1, 0, 0, "", "");
  // The file on disk has finite bounds; the NaN and infinity go into slot 2 in memory. So the
  // save, not the load, is what meets them.
  writeFile(path, company(0, -1, 0, 0, "", "") + company(3, 1, 4, 5, "Norte", "N.MIR") +
                      company(7, 1, 1, 9, "Sur", "S.MIR") + company(5, -1, 0, 0, "", ""));
  ClsListaEmpresas e;
  e.Iniciar(path);
  ASSERT_EQ(e.CargarEmpresas(), StoreLoad::Loaded);
  e.table()[2].desde = nan;
  e.table()[2].hasta = inf;
  ASSERT_TRUE(e.GrabarEmpresas().ok);  // a range that is no finite number is kept, not refused
  std::string saved = readFile(path);
  // Each record as it was, its own version included (free slots too).
  EXPECT_EQ(saved.substr(0, 4 * 345), original);
  // A 2 in slot 1 would make the file read as the older form: it is written as 7.
  e.table()[1].version = 2;
  ASSERT_TRUE(e.GrabarEmpresas().ok);
  saved = readFile(path);
  EXPECT_EQ(saved.substr(0, 2), std::string("\x07\x00", 2));
  // Such a file is not read back as companies, but the table saved stays.
  ClsListaEmpresas reader;
  reader.Iniciar(path);
  // The NaN range in live slot 2 makes the file unreadable, so a fresh store routes no card.
  EXPECT_EQ(reader.CargarEmpresas(), StoreLoad::Unreadable);
  EXPECT_EQ(reader.GetEmpresa(5), -1);
  e.Iniciar(path);
  EXPECT_EQ(e.CargarEmpresas(), StoreLoad::Unreadable);
  // A load found Unreadable leaves the table already in memory as it was: 101 entries, the NaN,
  // and slot 3's bound of 9.
  EXPECT_EQ(e.mCount, 101);
  EXPECT_TRUE(std::isnan(e.table()[2].desde));
  EXPECT_EQ(e.table()[3].hasta, 9.0);
}

TEST_F(CompanyStore, BadRowOrFailedWriteKeepsTheOldFile) {
  const std::string path = dir + "EMPR.DAT";
  writeFile(path, company(3, 1, 1, 2, "A", "A.MIR"));
  const std::string original = readFile(path);
  ClsListaEmpresas e;
  e.Iniciar(path);
  (void)e.CargarEmpresas();
  e.table()[7] = {3, 1, 1, 9, "", std::string(21, 'F'), ""};  // file name wider than its field
  EXPECT_FALSE(e.GrabarEmpresas().ok);
  // badRow names the slot number, 7, and nothing is written, so the file keeps its single record.
  EXPECT_EQ(e.status().badRow, 7);
  EXPECT_EQ(readFile(path), original);
  e.table()[7].archivo = "F.MIR";
  // With the row now valid, the save reaches the replacement, which the hook fails with ENOSPC;
  // the old bytes stay.
  basekit::testing::failNextReplace(ENOSPC, 345);
  EXPECT_FALSE(e.GrabarEmpresas().ok);
  EXPECT_EQ(readFile(path), original);
}

TEST_F(UserStore, LoadSaveAndRecordForm) {
  const std::string path = dir + "VELTA.DAT";
  // Codes 1, 9 and 3 sit in slots 1 to 3, and slots from 4 up are deleted after the load.
  writeFile(path,
            user(1, 1, "Admin", 1234, 2) + user(1, 9, "Ana", 42, 0) + user(1, 3, "Luis", -5, 1));
  ClsUsers u;
  u.Iniciar(path);
  ASSERT_EQ(u.CargarUsers(), StoreLoad::Loaded);
  // GetCurData copies slot 2 into the current fields Name and Psw.
  ASSERT_TRUE(u.GetCurData(2));
  EXPECT_EQ(u.Name, "Ana");
  EXPECT_EQ(u.Psw, 42);
  EXPECT_TRUE(u.Deleted(4));
  // After Borrar, slot 2 is saved with a blank name but keeps password 42 and level 0. It carries
  // code 2, its slot number, not the 9 it was loaded with.
  u.Borrar(2);
  ASSERT_TRUE(u.GrabarUsers().ok);
  const std::string saved = readFile(path);
  // All 100 slots are written at 30 bytes each. Unused slots carry their slot number as code and a
  // blank name, as slot 100 shows.
  ASSERT_EQ(saved.size(), 3000u);
  EXPECT_EQ(saved.substr(0, 30), user(1, 1, "Admin", 1234, 2));
  EXPECT_EQ(saved.substr(30, 30), user(1, 2, "", 42, 0));  // blank name, old password and level
  EXPECT_EQ(saved.substr(99 * 30, 30), user(1, 100, "", 0, 0));
}

TEST_F(UserStore, MissingEmptyAndUnknownFiles) {
  const std::string path = dir + "VELTA.DAT";
  ClsUsers u;
  u.Iniciar(path);
  EXPECT_EQ(u.CargarUsers(), StoreLoad::Missing);
  writeFile(path, "");
  EXPECT_EQ(u.CargarUsers(), StoreLoad::Empty);
  EXPECT_FALSE(u.status().unreadable);
  // A version-2 user record is not a form this store reads, so the load reports Unreadable and
  // slot 1 stays deleted.
  const std::string other = user(2, 1, "Admin", 1, 2);
  writeFile(path, other);
  ::chmod(path.c_str(), 0600);
  EXPECT_EQ(u.CargarUsers(), StoreLoad::Unreadable);
  EXPECT_TRUE(u.Deleted(1));
  EXPECT_TRUE(u.status().unreadable);
  // An older copy readable by all does not make this one readable.
  writeFile(path + ".unreadable", "older copy");
  ::chmod((path + ".unreadable").c_str(), 0644);
  ASSERT_TRUE(u.GrabarUsers().ok);
  // The older copy is replaced by the bytes that could not be read.
  EXPECT_EQ(readFile(path + ".unreadable"), other);
  struct stat st {};
  ASSERT_EQ(::stat((path + ".unreadable").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // the passwords kept aside are no easier to read
}

TEST_F(UserStore, FindUserRules) {
  const std::string path = dir + "VELTA.DAT";
  // Slot 2 has a blank name and password 999, and Bob's password is negative.
  writeFile(path, user(1, 1, "Ana", 1234, 2) + user(1, 2, "", 999, 1) + user(1, 3, "Bob", -7, 0));
  ClsUsers u;
  u.Iniciar(path);
  (void)u.CargarUsers();
  struct Case {
    std::string name, psw;
    bool ok;
  } cases[] = {
      {"Ana", "1234", true},    {"  Ana  ", "1234", true},
      {"ana", "1234", false},   {"Ana", "123", false},
      {"Ana", "12a4", false},   {"Ana", "", false},
      {"", "999", false},       {"Bob", "-7", true},
      {"Ana", "1234.5", false}, {"Ana", "99999999999", false},
  };
  // Names match after trimming surrounding blanks, but case-sensitively. The password must be the
  // whole text of a decimal integer within 32 bits, minus sign allowed. A blank name does not log
  // in even with slot 2's password.
  for (const Case& c : cases) EXPECT_EQ(u.FindUser(c.name, c.psw), c.ok) << c.name << "/" << c.psw;
  ASSERT_TRUE(u.FindUser("Ana", "1234"));
  // auName holds the stored name padded with blanks to 20 characters.
  EXPECT_EQ(u.auName, "Ana                 ");
  EXPECT_EQ(u.GetLevel(), 2);
  EXPECT_FALSE(u.FindUser("Bob", "0"));
  EXPECT_EQ(u.auCode, 1);  // a failed login leaves the logged-in user as it was
}

TEST_F(UserStore, CurrentRecordAndSlotLimits) {
  ClsUsers u;
  u.Iniciar(dir + "VELTA.DAT");
  (void)u.CargarUsers();
  // On an empty store, Nuevo takes slot 1 and gives it code 1.
  ASSERT_TRUE(u.Nuevo());
  u.GetCurData(1);
  EXPECT_EQ(u.Code, 1);
  u.Name = "Nuevo";
  u.Psw = 77;
  EXPECT_TRUE(u.SetCurData(0));  // 0 is slot 1
  // SetCurData stores the name padded to 20 characters and makes the slot live.
  EXPECT_EQ(u.slot(1)->Name, "Nuevo               ");
  EXPECT_FALSE(u.Deleted(1));
  ASSERT_TRUE(u.Nuevo());
  EXPECT_EQ(u.slot(2)->Code, 2);
  // Slot numbers below 0 or above 100 are refused by every accessor and ignored by Borrar.
  for (int16_t i : {int16_t(-1), int16_t(101), int16_t(-32768)}) {
    EXPECT_FALSE(u.SetCurData(i)) << i;
    EXPECT_FALSE(u.GetCurData(i)) << i;
    EXPECT_FALSE(u.Deleted(i)) << i;
    u.Borrar(i);
  }
  // Although SetCurData takes 0 as slot 1, GetCurData(0) returns false.
  EXPECT_FALSE(u.GetCurData(0));
  u.useEditors(&objects.editorHooks());  // as the owner does for the store it makes
  int seen = -5;
  objects.editorHooks().users = [&](ClsUsers& x, QWidget*) {
    seen = x.Operation;
    x.Operation = -1;
  };
  // Modificar passes the store to the users editor hook with Operation set to 3. Because the hook
  // leaves Operation at -1, Modificar returns false.
  EXPECT_FALSE(u.Modificar(3));
  EXPECT_EQ(seen, 3);
}

// Every field at a value of its own, the name at full width without blanks: the records are read
// from patterned bytes, so a field added to the record and its file form is covered unnamed. A
// field the copy misses keeps the other record's value or the free slot's.
TEST_F(UserStore, EveryFieldOfTheCurrentRecordGoesIntoItsSlotAndBack) {
  // Byte i of a record-length buffer is first + i % 20, a run of 20 distinct characters repeated.
  // Decoding it yields a record with every field set from those bytes.
  auto patterned = [](char first) {
    std::string bytes(ClsUsers::kRecordLength, ' ');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(first + i % 20);
    return ClsUsers::decodeRecord(bytes);
  };
  const UserRecord a = patterned('A'), b = patterned('a');
  ClsUsers u;
  u.current() = a;
  ASSERT_TRUE(u.SetCurData(2));
  u.current() = b;
  ASSERT_TRUE(u.SetCurData(3));
  EXPECT_TRUE(*u.slot(2) == a);
  EXPECT_TRUE(*u.slot(3) == b);
  // GetCurData copies the other way: reading slot 2 after slot 3 was written shows the two slots
  // stay apart.
  u.GetCurData(2);
  EXPECT_TRUE(u.current() == a);
  u.GetCurData(3);
  EXPECT_TRUE(u.current() == b);
}

TEST_F(UserStore, FailedSaveKeepsTheOldFile) {
  const std::string path = dir + "VELTA.DAT";
  writeFile(path, user(1, 1, "Ana", 1, 2));
  ClsUsers u;
  u.Iniciar(path);
  (void)u.CargarUsers();
  // The hook fails the next replacement with EIO, and the save reports failure without touching
  // the record on disk.
  basekit::testing::failNextReplace(EIO, 60);
  EXPECT_FALSE(u.GrabarUsers().ok);
  EXPECT_EQ(readFile(path), user(1, 1, "Ana", 1, 2));
}

TEST_F(CompanyStore, BytesPastTheLoadedRecordsAreKeptAsideBeforeASave) {
  const std::string path = dir + "EMPR.DAT";
  std::string many;
  // 101 current-form records, one more than the 100 slots, so the last is left over.
  for (int n = 0; n < 101; ++n) many += company(3, 1, n, n, "E", "E.MIR");
  // A torn last record leaves no whole number of records: of unknown form, nothing loaded.
  const std::string files[] = {many};
  for (const std::string& file : files) {
    writeFile(path, file);
    fs::remove(path + ".unreadable");
    ClsListaEmpresas e;
    e.Iniciar(path);
    (void)e.CargarEmpresas();
    EXPECT_GT(e.table()[1].inUse, 0);  // the whole records load
    EXPECT_TRUE(e.status().unreadable) << file.size();
    ASSERT_TRUE(e.GrabarEmpresas().ok);
    // The whole 101-record file is kept aside before the 100 slots are written.
    EXPECT_EQ(readFile(path + ".unreadable"), file);
  }
}

TEST_F(UserStore, BytesPastTheLoadedRecordsAreKeptAsideBeforeASave) {
  const std::string path = dir + "VELTA.DAT";
  std::string many;
  for (int n = 1; n <= 101; ++n) many += user(1, n, "U" + std::to_string(n), n, 0);
  // One file has 4 bytes past a whole record, the other 101 records for 100 slots. Both report
  // Loaded, yet both are flagged unreadable.
  const std::string files[] = {user(1, 1, "Ana", 1, 2) + "torn", many};
  for (const std::string& file : files) {
    writeFile(path, file);
    fs::remove(path + ".unreadable");
    ClsUsers u;
    u.Iniciar(path);
    ASSERT_EQ(u.CargarUsers(), StoreLoad::Loaded);
    EXPECT_FALSE(u.Deleted(1));  // the whole records load
    EXPECT_TRUE(u.status().unreadable) << file.size();
    ASSERT_TRUE(u.GrabarUsers().ok);
    EXPECT_EQ(readFile(path + ".unreadable"), file);
  }
}

TEST_F(UserStore, NewFilesHoldingPasswordsAreOwnerOnlyOthersHonourTheUmask) {
  struct Case {
    const char* file;
    std::function<void(const std::string&)> save;
    mode_t expected;
  } cases[] = {
      {"VELTA.DAT",
       [](const std::string& p) {
         ClsUsers u;
         u.Iniciar(p);
         ASSERT_TRUE(u.GrabarUsers().ok);
       },
       0600},
      {"EMPR.DAT",
       [](const std::string& p) {
         ClsListaEmpresas e;
         e.Iniciar(p);
         ASSERT_TRUE(e.GrabarEmpresas().ok);
       },
       0640},
      {"VELTA.AUD",
       [](const std::string& p) {
         ClsAuditoria a;
         a.Iniciar(p);
         ASSERT_EQ(a.AddRecord("Relojes"), 1);
       },
       0640},
  };
  for (const Case& c : cases) {
    // Under umask 027 the users file is created 0600. The company and audit files get 0640, which
    // is what the umask allows.
    const mode_t old = ::umask(027);
    c.save(dir + c.file);
    ::umask(old);
    struct stat st {};
    ASSERT_EQ(::stat((dir + c.file).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, c.expected) << c.file;
  }
}

TEST_F(UserStore, ASaveKilledBeforeItsRenameLeavesNoTemporaryAfterTheNextSave) {
  const std::string path = dir + "VELTA.DAT";
  writeFile(path, user(1, 1, "Ana", 1234, 2));
  const auto names = [&] {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
    return out;
  };
  // The child runs the save and is ended with code 0 by the step hook at "written", before the
  // rename. Reaching _exit(1) would mean the hook never fired.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    basekit::testing::setStepHook([](std::string_view step) {
      // _exit ends the child at once, without atexit handlers or stream flushes, so the parent's
      // test state is untouched.
      if (step == "written") _exit(0);
    });
    ClsUsers u;
    u.Iniciar(path);
    (void)u.CargarUsers();
    (void)u.GrabarUsers();
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(names().size(), 2u);  // the file and the killed save's temporary
  EXPECT_EQ(readFile(path), user(1, 1, "Ana", 1234, 2));
  ClsUsers u;
  u.Iniciar(path);
  ASSERT_EQ(u.CargarUsers(), StoreLoad::Loaded);
  // The next save, from a new store, removes the temporary the killed one left, leaving only
  // VELTA.DAT at its full 3000 bytes.
  ASSERT_TRUE(u.GrabarUsers().ok);
  EXPECT_EQ(names(), std::set<std::string>{"VELTA.DAT"});
  EXPECT_EQ(readFile(path).size(), 3000u);
}

// Bytes that cannot be companies: no whole number of records of either form, a live range that
// is no whole card number, texts with control characters. Of unknown form: nothing routes, and
// a save keeps them aside.
TEST_F(CompanyStore, FilesThatCannotBeCompaniesAreOfUnknownForm) {
  const std::string path = dir + "EMPR.DAT";
  // The noise is exactly three record lengths long, so its length alone cannot rule it out.
  const std::string noise = apptest::noiseBytes(3 * 345);
  const std::string good = company(3, 1, 1, 99, "A", "A.MIR");
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"random bytes", noise},
      {"a torn record", good + std::string(10, 'x')},
      {"an older form's torn record", companyOld(1, 1, 2, "A", "A.MIR") + std::string(5, 'x')},
      {"a fraction of a card", good + company(3, 1, 100, 150.5, "B", "B.MIR")},
      {"a negative card", good + company(3, 1, -5, 150, "B", "B.MIR")},
      {"a card past whole numbers", good + company(3, 1, 100, 1e300, "B", "B.MIR")},
      {"a control character in a name", good + company(3, 1, 100, 150, "B\x01", "B.MIR")},
      {"a control character in a file name", good + company(3, -1, 0, 0, "", "B\nC")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(path, c.bytes);
    fs::remove(path + ".unreadable");
    ClsListaEmpresas e;
    e.Iniciar(path);
    const StoreLoad got = e.CargarEmpresas();
    EXPECT_EQ(got, StoreLoad::Unreadable);
    // The reason text names the file path.
    EXPECT_NE(got.reason.find(path), std::string::npos) << got.reason;
    // No card routes, and mCount stays 0 as for a missing file.
    for (double card : {1.0, 50.0, 120.0}) EXPECT_EQ(e.GetEmpresa(card), -1);
    EXPECT_EQ(e.mCount, 0);
    ASSERT_TRUE(e.GrabarEmpresas().ok);
    // The save sets every rejected file aside byte for byte before writing.
    EXPECT_EQ(readFile(path + ".unreadable"), c.bytes);
  }
}
