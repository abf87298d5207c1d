// Card store: both record forms, lookup, saving from rows, importing names.
#include "core/ClsTarjetas.h"

#include "core/Globals.h"
#include "core/ProgramObjects.h"
#include "core/tests/StoreFixtures.h"

#include <basekit/atomicfile.h>
#include <basekit/testing/Hooks.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

using storefixture::Bytes;
using storefixture::readFile;
using storefixture::writeFile;

namespace {

// Builds one record in the older card form: form marker 1, the card number as a 32-bit integer,
// the name, then the grupo, res and nov values, the legajo and zeroed trailing fields. It is 4
// bytes shorter than card2, which the tests show is 102 bytes.
std::string card1(int32_t card, const std::string& name, int grupo, int res, int nov,
                  const std::string& leg) {
  Bytes r;
  r.i16(1)
      .i32(card)
      .s(name, 40)
      .i16(grupo)
      .i16(res)
      .i16(nov)
      .s(leg, 20)
      .s("", 10)
      .s("", 10)
      .i16(0)
      .i16(0)
      .i16(0);
  return r.b;
}
// Same layout as card1 but with form marker 2 and the card number as a 64-bit double. One such
// record is the 102 bytes that MissingEmptyAndUnknownFiles expects a one-row save to write.
std::string card2(double card, const std::string& name, int grupo, int res, int nov,
                  const std::string& leg) {
  Bytes r;
  r.i16(2)
      .f64(card)
      .s(name, 40)
      .i16(grupo)
      .i16(res)
      .i16(nov)
      .s(leg, 20)
      .s("", 10)
      .s("", 10)
      .i16(0)
      .i16(0)
      .i16(0);
  return r.b;
}

// Each test gets its own mkdtemp directory, with gDataFolder pointed at it including the trailing
// slash. The store is started on VELTA.TAR there before that file exists, so a test writes the
// file first and then calls CargarTarjetas.
class CardStore : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/velta-cards-XXXXXX";
    dir = mkdtemp(tmpl);
    dir += "/";
    *gDataFolder = dir;
    path = dir + "VELTA.TAR";
    store.Iniciar(path);
  }
  // Removes the whole directory, including any .unreadable copy or import file a test left.
  void TearDown() override { fs::remove_all(dir); }
  ProgramObjects objects;  // the program-wide values of the test, fresh for each
  std::string dir, path;
  // Declared after objects, so the store is constructed after the program-wide values and
  // destroyed before them.
  ClsTarjetas store;
};

}  // namespace

TEST_F(CardStore, FormOneFilesKeepEveryCardWidened) {
  // 30 cards: more than a count by the newer record length would find.
  std::string file;
  // Card n gets number 1000+n, grupo n, res n%2 and nov (n+1)%2, so each field differs from card
  // to card. 30 records of 98 bytes make 2940 bytes, which is 28 whole records plus a remainder at
  // the newer 102-byte length.
  for (int n = 1; n <= 30; ++n)
    file += card1(1000 + n, "Titular " + std::to_string(n), n, n % 2, (n + 1) % 2,
                  "L" + std::to_string(n));
  writeFile(path, file);
  ASSERT_NE(store.CargarTarjetas(), StoreLoad::Missing);
  ASSERT_EQ(store.table().size(), 30u);
  for (int n = 1; n <= 30; ++n) {
    // FindRecord answers the 0-based position in file order and makes that record current.
    // Description(0), Legajo and the other getters then read from it.
    ASSERT_EQ(store.FindRecord(1000 + n), n - 1);
    EXPECT_EQ(store.Description(0), "Titular " + std::to_string(n));
    EXPECT_EQ(store.Legajo(), "L" + std::to_string(n));
    EXPECT_EQ(store.Grupo(), n);
    EXPECT_EQ(store.Resaltar(), n % 2);
    EXPECT_EQ(store.Novedad(), (n + 1) % 2);
  }
  // Saved back the way the card editor lists them: the current form.
  StoreRowVector rows;
  // Sub-items are the name, grupo as text ("001" reads as 1), a mark for res, one for nov, and the
  // legajo. The second argument of GrabarTarjetas decides how the row text is read. With kind 1
  // the file is still written in form two, as card2 bytes.
  rows.addRow({"1001", {"Titular 1", "001", "X", "", "L1"}});
  ASSERT_TRUE(store.GrabarTarjetas(rows, 1).ok);
  EXPECT_EQ(readFile(path), card2(1001, "Titular 1", 1, 1, 0, "L1"));
}

// Each store answers from the file it loaded: a second store's load (the console's look-up
// during a collection, a window's) changes nothing of the first.
TEST_F(CardStore, EachStoreKeepsTheTableItLoaded) {
  writeFile(path, card2(11, "Once", 1, 0, 0, "L11"));
  const std::string other = dir + "OTHER.TAR";
  writeFile(other, card2(22, "Veintidos", 2, 0, 0, "L22") + card2(33, "Treinta", 3, 0, 0, ""));
  ASSERT_EQ(store.CargarTarjetas(), StoreLoad::Loaded);
  ClsTarjetas second;
  second.Iniciar(other);
  ASSERT_EQ(second.CargarTarjetas(), StoreLoad::Loaded);
  ASSERT_EQ(store.FindRecord(11), 0);
  EXPECT_EQ(store.Description(0), "Once");
  // Card 22 exists only in OTHER.TAR, so -1 here shows the second store's load never reached this
  // store's table.
  EXPECT_EQ(store.FindRecord(22), -1);
  ASSERT_EQ(second.FindRecord(33), 1);
  EXPECT_EQ(second.Description(0), "Treinta");
  EXPECT_EQ(second.FindRecord(11), -1);
}

TEST_F(CardStore, FormTwoLoadsAndSavesByteForByte) {
  // On disk Windows-1252; in the table UTF-8.
  const std::string cp =
      card2(12345, "Ana P\xE9rez", 7, 1, 0, "000777") + card2(4294967295.0, "Touch", 0, 0, 1, "");
  // 4294967295 is above the 2147483647 an int32_t holds, so this card can only be written in the
  // form-two double.
  writeFile(path, cp);
  ASSERT_NE(store.CargarTarjetas(), StoreLoad::Missing);
  ASSERT_EQ(store.FindRecord(12345), 0);
  EXPECT_EQ(store.Description(0), "Ana Pérez");
  EXPECT_EQ(store.Description(1), "");  // the virtual mode hides names
  // Save the same rows back: the same bytes.
  StoreRowVector rows;
  // Each sub-item must match what was loaded: "007" gives grupo 7, "X" third sets res and "X"
  // fourth sets nov. The name goes back from UTF-8 to the on-disk encoding, so the bytes come out
  // identical.
  rows.addRow({"12345", {"Ana Pérez", "007", "X", "", "000777"}});
  rows.addRow({"4294967295", {"Touch", "", "", "X", ""}});
  ASSERT_TRUE(store.GrabarTarjetas(rows, 1).ok);
  EXPECT_EQ(readFile(path), cp);
}

TEST_F(CardStore, MissingEmptyAndUnknownFiles) {
  // With no file the load reports Missing, yet the table still holds one entry.
  EXPECT_EQ(store.CargarTarjetas(), StoreLoad::Missing);
  EXPECT_EQ(store.table().size(), 1u);
  // An empty file is a readable file with no records, so it is neither Missing nor unreadable.
  writeFile(path, "");
  EXPECT_NE(store.CargarTarjetas(), StoreLoad::Missing);
  EXPECT_FALSE(store.status().unreadable);
  std::string unknown = card2(5, "X", 0, 0, 0, "") + card2(6, "Y", 0, 0, 0, "");
  // Overwrites the first byte, where the form marker starts, with 9, a form neither card1 nor
  // card2 writes.
  unknown[0] = 9;
  writeFile(path, unknown);
  EXPECT_NE(store.CargarTarjetas(), StoreLoad::Missing);
  EXPECT_EQ(store.table().size(), 1u);  // what the empty file gave, not two empty cards
  EXPECT_EQ(store.FindRecord(5), -1);
  EXPECT_TRUE(store.status().unreadable);
  StoreRowVector rows;
  rows.addRow({"1", {"Nuevo"}});
  // A save after an unreadable load first copies the old bytes to the path plus ".unreadable". It
  // then writes the single row as one 102-byte record.
  ASSERT_TRUE(store.GrabarTarjetas(rows, 1).ok);
  EXPECT_EQ(readFile(path + ".unreadable"), unknown);
  EXPECT_EQ(readFile(path).size(), 102u);
}

TEST_F(CardStore, FindRecordScansTheWholeTableAndClearsOnAMiss) {
  writeFile(path, card2(0, "vacio", 0, 0, 0, "") + card2(77, "Luis", 3, 1, 1, "L77") +
                      card2(77, "Otro", 0, 0, 0, ""));
  (void)store.CargarTarjetas();
  EXPECT_EQ(store.FindRecord(77), 1);  // past an entry with card 0; the first match wins
  EXPECT_EQ(store.Description(0), "Luis");
  // A miss returns -1 and also clears every current field to empty or zero, so the getters no
  // longer show Luis.
  EXPECT_EQ(store.FindRecord(78), -1);
  EXPECT_EQ(store.Description(0), "");
  EXPECT_EQ(store.Legajo(), "");
  EXPECT_EQ(store.Grupo(), 0);
  EXPECT_EQ(store.Novedad(), 0);
  EXPECT_EQ(store.Resaltar(), 0);
}

TEST_F(CardStore, RowsBecomeRecords) {
  // Kind 2 reads the text as hexadecimal, ignoring case and surrounding blanks: 1A0F is 1*4096 +
  // 10*256 + 15 = 6671. Kind 1 reads decimal, leading zeros allowed, up to 123456789012, past 32
  // bits. The group text rounds halves to the even neighbour (2.5 gives 2, 3.5 gives 4). Empty or
  // non-numeric group text gives 0.
  struct Case {
    std::string text;
    int16_t kind;
    double card;
    std::string group;
    int16_t grupo;
  } cases[] = {
      {"1A0F", 2, 6671, "3", 3},
      {" 1a0f ", 2, 6671, "", 0},
      {"FFFFFFFF", 2, 4294967295.0, "abc", 0},
      {"00012345", 1, 12345, "2.5", 2},
      {"  99 ", 1, 99, "3.5", 4},
      {"123456789012", 1, 123456789012.0, "007", 7},
  };
  // Each case saves one row and reloads it, so the card sits at position 0. The fourth sub-item is
  // a lower-case x.
  for (const Case& c : cases) {
    StoreRowVector rows;
    rows.addRow({c.text, {"Nombre", c.group, "X", "x", "LEG"}});
    ASSERT_TRUE(store.GrabarTarjetas(rows, c.kind).ok) << c.text;
    ASSERT_NE(store.CargarTarjetas(), StoreLoad::Missing);
    ASSERT_EQ(store.FindRecord(c.card), 0) << c.text;
    EXPECT_EQ(store.Grupo(), c.grupo) << c.text;
    EXPECT_EQ(store.Resaltar(), 1);
    EXPECT_EQ(store.Novedad(), 0);  // only "X" sets a mark
    EXPECT_EQ(store.Legajo(), "LEG");
  }
}

TEST_F(CardStore, OneBadRowRefusesTheSaveAndNamesIt) {
  writeFile(path, card2(1, "Viejo", 0, 0, 0, ""));
  const std::string original = readFile(path);
  // Each bad row comes second: an empty text, hex letters under kind 1, non-hex letters under kind
  // 2, nine hex digits (more than 32 bits) under kind 2, and a group of 40000, above the 32767 an
  // int16_t holds.
  struct Case {
    std::string text, group;
    int16_t kind;
  } bad[] = {
      {"", "1", 1}, {"12AB", "1", 1}, {"XYZ", "1", 2}, {"123456789", "1", 2}, {"5", "40000", 1}};
  for (const Case& c : bad) {
    StoreRowVector rows;
    rows.addRow({"10", {"Bueno"}});
    rows.addRow({c.text, {"Malo", c.group}});
    EXPECT_FALSE(store.GrabarTarjetas(rows, c.kind).ok) << c.text;
    // badRow is the 1-based row number, so 2 points past the good first row. The file keeps its
    // bytes because nothing is written.
    EXPECT_EQ(store.status().badRow, 2) << c.text;
    EXPECT_EQ(readFile(path), original) << c.text;
  }
}

TEST_F(CardStore, FailedWriteLeavesTheOldFile) {
  writeFile(path, card2(1, "Viejo", 0, 0, 0, ""));
  const std::string original = readFile(path);
  StoreRowVector rows;
  rows.addRow({"10", {"Nuevo"}});
  // The test hook makes the next file replacement fail with EIO. The save reports failure and the
  // old file stays whole.
  basekit::testing::failNextReplace(EIO, 10);
  EXPECT_FALSE(store.GrabarTarjetas(rows, 1).ok);
  EXPECT_EQ(readFile(path), original);
}

TEST_F(CardStore, ImportSplitsAtTheFirstDash) {
  // DBTAR.DAT serves kind 1 and DBTOU.DAT kind 2. The lines mix CRLF and LF endings, a leading
  // blank, a second dash, a line with no dash and a dash with nothing after it.
  writeFile(dir + "DBTAR.DAT", "123 - NOMBRE\r\n  456 - Juan - Perez\nsin guion\n789 -\r\n");
  writeFile(dir + "DBTOU.DAT", "1A0F - Llave\n");
  StoreRowVector rows;
  rows.addRow({"keep", {"me"}});
  // Imported rows are appended after the existing one, and success returns an empty string. The
  // line without a dash yields no row, so 1 + 3 rows.
  EXPECT_EQ(store.ImportarNombres(rows, 1, dir), "");
  ASSERT_EQ(rows.rows.size(), 4u);
  EXPECT_EQ(rows.rows[0].text, "keep");
  EXPECT_EQ(rows.rows[1].text, "123");
  EXPECT_EQ(rows.rows[1].sub(1), "NOMBRE");
  EXPECT_EQ(rows.rows[2].text, "456");
  EXPECT_EQ(rows.rows[2].sub(1), "Juan - Perez");
  EXPECT_EQ(rows.rows[3].text, "789");
  EXPECT_EQ(rows.rows[3].sub(1), "");
  EXPECT_EQ(store.ImportarNombres(rows, 2, dir), "");
  ASSERT_EQ(rows.rows.size(), 5u);
  EXPECT_EQ(rows.rows[4].text, "1A0F");
  fs::remove(dir + "DBTOU.DAT");
  // With DBTOU.DAT removed, the import still returns an empty string and adds no row.
  EXPECT_EQ(store.ImportarNombres(rows, 2, dir), "");
  EXPECT_EQ(rows.rows.size(), 5u);
}

TEST_F(CardStore, ImportReadsItemsEndingAtACommaOrALineEnd) {
  using Rows = std::vector<std::pair<std::string, std::string>>;
  const struct {
    const char* file;
    Rows rows;  // (number, name) in file order
  } cases[] = {
      {"555 - Pepe Import,\"456 - Lopez, Ana\"\r\n",
       {{"555", "Pepe Import"}, {"456", "Lopez, Ana"}}},
      {"\"123 - Ana\"", {{"123", "Ana"}}},
      {"1 - Uno,2 - Dos\r\n3 - Tres\n", {{"1", "Uno"}, {"2", "Dos"}, {"3", "Tres"}}},
      {"sin guion,,  ,\"sin, guion\",\"\"\r\n\r\n", {}},
      {",,14 - W,,\n15 - Coma al final,", {{"14", "W"}, {"15", "Coma al final"}}},
      // blanks before a quote, text after the closing one up to the comma
      {"7 - A,  \"8 - B, C\" resto,9 - D", {{"7", "A"}, {"8", "B, C"}, {"9", "D"}}},
      // a quote left open ends with its line: the next line is still read
      {"\"10 - Abierta, sin cierre\r\n11 - Siguiente\r\n",
       {{"10", "Abierta, sin cierre"}, {"11", "Siguiente"}}},
      {"12 - Jos\xe9 Pe\xf1"
       "a,13 - Juan - Perez ",
       {{"12", "José Peña"}, {"13", "Juan - Perez "}}},
      // the cut counts the file's characters: letters beside the dash stay whole
      {"888 -\xd1o\xf1o\r\n777\xd1-\xc1na\r\n", {{"888", "oño"}, {"777", "na"}}},
      {"", {}},
  };
  for (const auto& c : cases) {
    writeFile(dir + "DBTAR.DAT", c.file);
    StoreRowVector rows;
    EXPECT_EQ(store.ImportarNombres(rows, 1, dir), "");
    Rows got;
    for (const StoreRow& r : rows.rows) {
      // Each imported row carries exactly one sub-item, the name, with the number as the row text.
      EXPECT_EQ(r.subItems.size(), 1u) << c.file;
      got.emplace_back(r.text, r.sub(1));
    }
    EXPECT_EQ(got, c.rows) << c.file;
  }
}

TEST_F(CardStore, BytesPastTheLastWholeRecordAreKeptAsideBeforeASave) {
  // Each file is one whole record followed by the first 50 bytes of the next, once in the older
  // form and once in the newer.
  const std::string forms[] = {
      card1(41, "Uno", 0, 0, 0, "") + card1(42, "Dos", 0, 0, 0, "").substr(0, 50),
      card2(41, "Uno", 0, 0, 0, "") + card2(42, "Dos", 0, 0, 0, "").substr(0, 50)};
  for (const std::string& file : forms) {
    writeFile(path, file);
    fs::remove(path + ".unreadable");
    ASSERT_NE(store.CargarTarjetas(), StoreLoad::Missing);
    EXPECT_EQ(store.FindRecord(41), 0);  // the whole record loads
    EXPECT_TRUE(store.status().unreadable);
    StoreRowVector rows;
    rows.addRow({"41", {"Uno"}});
    ASSERT_TRUE(store.GrabarTarjetas(rows, 1).ok);
    // The copy set aside is the whole original file, whole record and torn tail together.
    EXPECT_EQ(readFile(path + ".unreadable"), file);
  }
}
