/*
 * Drives the card-holder editor FBasesModel through run(command), its fields and rows, and salir,
 * then the FBases window over it. Each test writes VELTA.TAR from encoded CardRecords in a
 * temporary folder, loads it and checks the rows shown, the boxes recorded and the file read back
 * with a fresh ClsTarjetas. The current clock's m_TipoNumero selects decimal (1) or hexadecimal
 * touch (2) numbers, and the settings' LongTarjeta and LongTouch set their digit counts. Edits
 * stay in the model's rows; only salir writes the file, in the order the rows are shown.
 */
#include "widgets/admin/FBases.h"

#include "core/Basic.h"
#include "core/ClsCfgFile.h"
#include "core/ClsListaRelojes.h"
#include "core/ClsTarjetas.h"
#include "core/Globals.h"
#include "testsupport/widgets/WidgetTestSupport.h"
#include "widgets/admin/EditorSupport.h"
#include "widgets/admin/tests/ListEditorSteps.h"
#include "widgets/dialogs/MsgBoxReporter.h"

#include <basekit/atomicfile.h>
#include <basekit/testing/Hooks.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <cerrno>
#include <functional>

namespace {

// Builds a record with only number, name, group and legajo set; every other field keeps its
// default.
CardRecord card(double number, const std::string& name, int16_t group = 0,
                const std::string& legajo = "") {
  CardRecord r;
  r.card = number;
  r.name = name;
  r.Grupo = group;
  r.Legajo = legajo;
  return r;
}

class FBasesTest : public ::testing::Test {
 protected:
  // Decimal numbers show 5 digits and touch numbers 4, and the current clock starts in decimal
  // mode; tests that need touch numbers change m_TipoNumero before building a model.
  FBasesTest() {
    apptest::objects().createSettings();
    gCfgFile->LongTarjeta = 5;
    gCfgFile->LongTouch = 4;
    apptest::objects().createClockList();
    gListaRelojes->m_TipoNumero = 1;
  }

  // Concatenates the store's own record encoding, so the file is in the form that ClsTarjetas
  // reads.
  void writeCards(const std::vector<CardRecord>& cards) {
    std::string bytes;
    for (const CardRecord& r : cards) bytes += ClsTarjetas::encodeRecord(r);
    tmp.write("VELTA.TAR", bytes);
  }

  // The names of VELTA.TAR, in file order.
  std::vector<std::string> storedNames() {
    // Reloads from disk with a new store, skipping records whose number is not positive, so it
    // shows what salir actually wrote.
    ClsTarjetas store;
    store.Iniciar(tmp.file("VELTA.TAR"));
    (void)store.CargarTarjetas();
    std::vector<std::string> names;
    for (const CardRecord& r : store.table())
      if (r.card > 0) names.push_back(basic::Trim(r.name));
    return names;
  }

  const CardRow& row(const FBasesModel& m, size_t i) { return m.rows().at(i); }

  apptest::TempDataFolder tmp;
  // Every question is answered Yes unless a test calls answer() with something else.
  apptest::MsgBoxRecorder boxes{msgbox::Yes};
  MsgBoxReporter reporter;  // the models' boxes, recorded by `boxes`
};

TEST_F(FBasesTest, ListsNumbersInTheCurrentClocksKindAndDigits) {
  // The card numbered 0 is not listed, so three rows remain.
  writeCards(
      {card(123, "Ana", 7, "L1"), card(1234567, "Bruno"), card(0, "gone"), card(255, "Carla")});
  struct {
    int16_t kind;
    std::vector<std::string> numbers;
  } cases[] = {{1, {"00123", "34567", "00255"}}, {2, {"007B", "D687", "00FF"}}};
  for (const auto& tc : cases) {
    gListaRelojes->m_TipoNumero = tc.kind;
    FBasesModel m(reporter, apptest::services());
    int beeps = 0;
    m.hooks.beep = [&] { ++beeps; };
    m.load();
    ASSERT_EQ(m.rows().size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(row(m, i).cells[0], tc.numbers[i]) << tc.kind;
    // Group 7 is shown as "007"; after loading, the first row is selected and shown in the fields,
    // and a non-empty list does not beep.
    EXPECT_EQ(row(m, 0).cells,
              (std::vector<std::string>{tc.numbers[0], "Ana", "007", "", "", "L1"}));
    EXPECT_EQ(m.fields.descrip, "Ana");
    EXPECT_EQ(m.rows().selected(), 0);
    EXPECT_EQ(beeps, 0);
  }
}

// The model works in the folder it is handed, whatever the program's data folder is.
TEST_F(FBasesTest, LoadsAndImportsInTheFolderItIsHanded) {
  writeCards({card(123, "Ana")});
  tmp.write("DBTAR.DAT", "456 - Bruno\r\n");
  const Services handed = apptest::services();
  // A data folder that does not exist proves that both load and import use the folder from the
  // Services they were handed.
  const std::string folder = *gDataFolder;
  *gDataFolder = "/nonexistent/";
  FBasesModel m(reporter, handed);
  m.load();
  ASSERT_EQ(m.rows().size(), 1u);
  EXPECT_EQ(row(m, 0).cells[1], "Ana");
  m.run(FBasesModel::kImportar);
  EXPECT_EQ(m.rows().size(), 2u);
  *gDataFolder = folder;
}

// The row shows only 34567, yet salir must write back the full 1234567 together with the Resaltar
// and Novedad flags, giving identical bytes and no box.
TEST_F(FBasesTest, SalirWritesEachLoadedCardsOwnNumber) {
  CardRecord marked = card(1234567, "Bruno", 12, "99");
  marked.Resaltar = 1;
  marked.Novedad = 1;
  writeCards({card(123, "Ana"), marked});
  const std::string before = tmp.read("VELTA.TAR");
  FBasesModel m(reporter, apptest::services());
  m.load();
  EXPECT_EQ(row(m, 1).cells[0], "34567");
  ASSERT_TRUE(m.salir());
  EXPECT_EQ(tmp.read("VELTA.TAR"), before);
  EXPECT_TRUE(boxes.boxes().empty());
}

struct EntryCase {
  const char* name;
  int16_t kind;
  FBasesModel::Fields typed;
  // Zero means the entry is expected to be accepted; otherwise it is the one Critical box
  // expected.
  int box;                         // 0: row added
  std::vector<std::string> added;  // the new row's cells
};

TEST_F(FBasesTest, NewHolderIsCheckedPaddedAndAppended) {
  writeCards({card(123, "Ana")});
  // Touch "ab" is padded and upper-cased to 00AB, group 5 becomes 005, a non-numeric group becomes
  // 000 and a blank one stays empty; legajo " L7 " is trimmed, and a true flag shows as X. Typed
  // "123" pads to 00123, so it duplicates the existing card.
  const EntryCase cases[] = {
      {"touch padded, upper case",
       2,
       {"ab", "Eva", "5", " L7 ", false, true},
       0,
       {"00AB", "Eva", "005", "", "X", "L7"}},
      {"group not numeric",
       1,
       {"77", "Eva", "x", "", true, false},
       0,
       {"00077", "Eva", "000", "X", "", ""}},
      {"empty group stays",
       1,
       {"78", "Eva", "  ", "", false, false},
       0,
       {"00078", "Eva", "", "", "", ""}},
      {"exact duplicate", 1, {"00123", "Eva", "", "", false, false}, 358, {}},
      {"duplicate once padded", 1, {"123", "Eva", "", "", false, false}, 358, {}},
      {"empty number", 1, {"  ", "Eva", "", "", false, false}, 356, {}},
      {"blank description", 1, {"9", "   ", "", "", false, false}, 318, {}},
      {"not a decimal number", 1, {"12a", "Eva", "", "", false, false}, 341, {}},
      {"not a touch number", 2, {"xyz", "Eva", "", "", false, false}, 341, {}},
  };
  for (const EntryCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    gListaRelojes->m_TipoNumero = tc.kind;
    boxes.clear();
    FBasesModel m(reporter, apptest::services());
    m.load();
    // The first Nuevo opens an entry with the group preset to "00", Salir disabled and caption
    // 112; the second Nuevo checks the typed fields and, if they pass, appends the row.
    m.run(FBasesModel::kNuevo);
    ASSERT_TRUE(m.entry());
    EXPECT_EQ(m.fields.grupo, "00");
    EXPECT_FALSE(m.enabled(FBasesModel::kSalir));
    EXPECT_TRUE(m.enabled(FBasesModel::kCancelar));
    EXPECT_EQ(m.caption0(), 112);
    m.fields = tc.typed;
    m.run(FBasesModel::kNuevo);
    if (tc.box != 0) {
      EXPECT_EQ(boxes.numbers(), std::vector<int>{tc.box});
      EXPECT_EQ(boxes.boxes()[0].icon(), msgbox::Critical);
      EXPECT_TRUE(m.entry());
      EXPECT_EQ(m.rows().size(), 1u);
      // A number refused as malformed also clears the typed number.
      if (tc.box == 341) {
        EXPECT_EQ(m.fields.touch, "");
      }
      continue;
    }
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_FALSE(m.entry());
    EXPECT_TRUE(m.enabled(FBasesModel::kSalir));
    EXPECT_FALSE(m.enabled(FBasesModel::kCancelar));
    ASSERT_EQ(m.rows().size(), 2u);
    EXPECT_EQ(row(m, 1).cells, tc.added);
    // The appended row becomes the selected one and the model goes back to browsing.
    EXPECT_EQ(m.rows().selected(), 1);
  }
}

// Browsing offers all but Cancelar; an entry offers only Actualizar and Cancelar, also after
// a refused check.
TEST_F(FBasesTest, CommandSetFollowsTheBrowseAndEntryStates) {
  writeCards({card(1, "Ana"), card(2, "Bruno")});
  FBasesModel m(reporter, apptest::services());
  m.load();
  // Nuevo, Modificar, Baja, Cancelar, Importar, Salir
  walkBrowseAndEntry(m, {"", "Eva", "", "", false, false}, {"9", "Eva", "", "", false, false},
                     {true, true, true, false, true, true},
                     {true, false, false, true, false, false});
  EXPECT_EQ(m.rows().size(), 3u);
  EXPECT_EQ(boxes.numbers(), std::vector<int>{356});
  EXPECT_EQ(m.fields.descrip, "Ana");
}

TEST_F(FBasesTest, ImportedNumbersAreNotPaddedAndImportingTwiceAddsTwice) {
  writeCards({card(5, "Ana")});
  tmp.write("DBTAR.DAT", "123 - Imported One\r\n456 - Imported Two\r\n");
  FBasesModel m(reporter, apptest::services());
  m.load();
  m.run(FBasesModel::kImportar);
  m.run(FBasesModel::kImportar);
  ASSERT_EQ(m.rows().size(), 5u);
  // Imported numbers stay as written in the file ("123", not 00123), so the typed 00123 is not
  // seen as a duplicate, and each import appends every line again.
  EXPECT_EQ(row(m, 1).cells[0], "123");
  EXPECT_EQ(row(m, 3).cells[0], "123");
  EXPECT_EQ(row(m, 4).cells[1], "Imported Two");
  boxes.clear();
  m.run(FBasesModel::kNuevo);
  m.fields = {"00123", "Typed", "", "", false, false};
  m.run(FBasesModel::kNuevo);
  EXPECT_TRUE(boxes.boxes().empty());
  ASSERT_EQ(m.rows().size(), 6u);
  ASSERT_TRUE(m.salir());
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"Ana", "Imported One", "Imported Two",
                                                     "Imported One", "Imported Two", "Typed"}));
  // Answering No imports nothing.
  boxes.answer(msgbox::No);
  m.run(FBasesModel::kImportar);
  EXPECT_EQ(m.rows().size(), 6u);
}

TEST_F(FBasesTest, ImportedQuotedItemsAndCommasAreSavedAsTheirOwnHolders) {
  // Items are split on commas outside quotes, so the quoted "456 - Lopez, Ana" stays one holder;
  // each item is parsed as a number, a dash and a name.
  tmp.write("DBTAR.DAT", "555 - Pepe Import,\"456 - Lopez, Ana\"\r\n\"123 - Ana\"\r\n");
  FBasesModel m(reporter, apptest::services());
  m.load();
  m.run(FBasesModel::kImportar);
  ASSERT_EQ(m.rows().size(), 3u);
  EXPECT_EQ(row(m, 1).cells[0], "456");
  EXPECT_EQ(row(m, 2).cells[0], "123");
  ASSERT_TRUE(m.salir());
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"Pepe Import", "Lopez, Ana", "Ana"}));
}

TEST_F(FBasesTest, ModificarKeepsTheNumberAndTheTypedGroup) {
  writeCards({card(1234567, "Bruno", 3)});
  FBasesModel m(reporter, apptest::services());
  m.load();
  // Modificar changes the selected row's description, group and flags but never its number; an
  // empty description leaves the row as it was.
  m.fields.touch = "99999";  // the number box is disabled outside entry; never applied
  m.fields.descrip = "Bruno B";
  m.fields.grupo = "7";
  m.fields.resaltar = true;
  m.run(FBasesModel::kModificar);
  EXPECT_EQ(row(m, 0).cells, (std::vector<std::string>{"34567", "Bruno B", "7", "X", "", ""}));
  m.fields.descrip = "";
  m.run(FBasesModel::kModificar);  // an empty description changes nothing
  EXPECT_EQ(row(m, 0).cells[1], "Bruno B");
  ASSERT_TRUE(m.salir());
  ClsTarjetas store;
  store.Iniciar(tmp.file("VELTA.TAR"));
  (void)store.CargarTarjetas();
  // The card is found by its full number, so the number survived the edit even though only its
  // last 5 digits are shown.
  ASSERT_EQ(store.FindRecord(1234567), 0);
  EXPECT_EQ(store.Grupo(), 7);
  EXPECT_EQ(store.Resaltar(), 1);
}

TEST_F(FBasesTest, HeaderSortIsStableTogglesAndSalirWritesThatOrder) {
  writeCards({card(1, "Carla", 2), card(2, "Ana", 1), card(3, "Bruno", 2), card(4, "Ana", 3)});
  FBasesModel m(reporter, apptest::services());
  m.load();
  auto names = [&] {
    std::vector<std::string> out;
    for (size_t i = 0; i < m.rows().size(); ++i)
      out.push_back(row(m, i).cells[1] + row(m, i).cells[2]);
    return out;
  };
  // Sorting the same column again reverses it, and ties keep their earlier order: after the
  // descending sort by name the order is Carla, Bruno, Ana001, Ana003, and sorting by group then
  // keeps Carla before Bruno within group 002.
  m.sortBy(1);
  EXPECT_EQ(names(), (std::vector<std::string>{"Ana001", "Ana003", "Bruno002", "Carla002"}));
  m.sortBy(1);
  EXPECT_EQ(names(), (std::vector<std::string>{"Carla002", "Bruno002", "Ana001", "Ana003"}));
  m.sortBy(2);  // a new column starts ascending; equal groups keep their order
  EXPECT_EQ(names(), (std::vector<std::string>{"Ana001", "Carla002", "Bruno002", "Ana003"}));
  ASSERT_TRUE(m.salir());
  // Salir writes the rows in the order last shown, not in the order they were loaded.
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"Ana", "Carla", "Bruno", "Ana"}));
}

TEST_F(FBasesTest, EmptyListBeepsAndBajaSaysThereIsNothing) {
  FBasesModel m(reporter, apptest::services());
  int beeps = 0;
  m.hooks.beep = [&] { ++beeps; };
  m.load();
  // An empty list beeps exactly once on load.
  EXPECT_EQ(beeps, 1);
  EXPECT_TRUE(m.rows().empty());
  m.run(FBasesModel::kBaja);
  ASSERT_EQ(boxes.numbers(), std::vector<int>{336});
  EXPECT_EQ(boxes.boxes()[0].icon(), msgbox::Exclamation);
  ASSERT_TRUE(m.salir());  // the first Salir creates the file
  EXPECT_TRUE(tmp.exists("VELTA.TAR"));
}

TEST_F(FBasesTest, BajaAsksAndRemovesTheSelectedRow) {
  writeCards({card(1, "Ana"), card(2, "Bruno")});
  FBasesModel m(reporter, apptest::services());
  m.load();
  // mostrarTarjeta(2) selects the second row, Bruno; whichever the answer, Baja shows the first
  // row again afterwards.
  m.mostrarTarjeta(2);
  boxes.answer(msgbox::No);
  m.run(FBasesModel::kBaja);
  EXPECT_EQ(m.rows().size(), 2u);
  EXPECT_EQ(m.fields.descrip, "Ana");  // row 1 is shown again after either answer
  m.mostrarTarjeta(2);
  m.run(FBasesModel::kBaja);
  EXPECT_EQ(boxes.numbers(), (std::vector<int>{194, 194}));
  ASSERT_EQ(m.rows().size(), 1u);
  EXPECT_EQ(m.fields.descrip, "Ana");
}

TEST_F(FBasesTest, AFailedWriteKeepsTheWindowTheRowsAndTheFile) {
  writeCards({card(1, "Ana")});
  const std::string before = tmp.read("VELTA.TAR");
  // An imported line with no number gives a row that the store refuses when salir writes it.
  tmp.write("DBTAR.DAT", "- nameless\r\n");
  FBasesModel m(reporter, apptest::services());
  m.load();
  m.run(FBasesModel::kImportar);
  boxes.clear();
  EXPECT_FALSE(m.salir());
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].icon(), msgbox::Critical);
  // The refused row is selected, and both the rows and the file stay as they were, so the user can
  // correct the row and try again.
  EXPECT_EQ(m.rows().selected(), 1);  // the row the store refused
  EXPECT_EQ(m.rows().size(), 2u);
  EXPECT_EQ(tmp.read("VELTA.TAR"), before);

  m.mostrarTarjeta(2);
  boxes.answer(msgbox::Yes);
  m.run(FBasesModel::kBaja);
  boxes.clear();
  // Once the bad row is removed, the next file replacement is made to fail with ENOSPC; the box is
  // shown and the old file kept, and the following salir succeeds.
  basekit::testing::failNextReplace(ENOSPC);
  EXPECT_FALSE(m.salir());
  EXPECT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(tmp.read("VELTA.TAR"), before);
  EXPECT_TRUE(m.salir());
}

TEST_F(FBasesTest, WindowDiscardsOnCloseIgnoresEscapeAndWritesOnSalir) {
  writeCards({card(123, "Ana"), card(77, "Bruno")});
  const std::string before = tmp.read("VELTA.TAR");
  {
    FBases w(apptest::services());
    w.show();
    w.commands().action(FBasesModel::kBaja)->trigger();
    EXPECT_EQ(w.model().rows().size(), 1u);
    // Escape does not close the window; close() discards the change, and the file is checked only
    // after the window is destroyed.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    w.close();
  }
  EXPECT_EQ(tmp.read("VELTA.TAR"), before);

  FBases w(apptest::services());
  w.show();
  EXPECT_EQ(w.list()->model()->rowCount(), 2);
  EXPECT_EQ(w.list()->model()->index(0, 0).data().toString(), "00123");
  // Two clicks sort the names descending, so Bruno comes first.
  w.list()->horizontalHeader()->sectionClicked(1);
  w.list()->horizontalHeader()->sectionClicked(1);
  EXPECT_EQ(w.list()->model()->index(0, 1).data().toString(), "Bruno");
  w.commands().button(1)->click();  // Nuevo
  auto* touch = w.findChild<QLineEdit*>("Touch");
  EXPECT_TRUE(touch->isEnabled());
  EXPECT_FALSE(w.list()->isEnabled());
  // Typing stops at LongTarjeta digits: of 7 typed, 5 remain.
  QTest::keyClicks(touch, "4567890");
  EXPECT_EQ(touch->text(), "45678");
  w.findChild<QLineEdit*>("Descrip")->setText("Carla");
  // Action 0 is captioned Actualizar during an entry and Nuevo while browsing.
  EXPECT_EQ(w.commands().action(0)->text(), "A&ctualizar");
  w.commands().action(0)->trigger();  // Actualizar
  EXPECT_EQ(w.commands().action(0)->text(), "&Nuevo");
  EXPECT_EQ(w.list()->model()->rowCount(), 3);
  // The new row is placed in the current descending order, first, and selected.
  EXPECT_EQ(w.list()->selectionModel()->currentIndex().row(), 0);  // "Carla" sorts first
  EXPECT_TRUE(apptest::grabNonBlank(&w, QStringLiteral("FBases.png")));
  // Button 6 is Salir; it accepts the dialog and writes the rows in the order shown.
  w.commands().button(6)->click();  // Salir
  EXPECT_EQ(w.result(), QDialog::Accepted);
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"Carla", "Bruno", "Ana"}));
}

}  // namespace

// A card file of no known form is said at load, and at Salir the box names where it went
// before the new file took its name.
TEST_F(FBasesTest, SalirOverAFileOfUnknownFormSaysWhereTheOldOneWent) {
  gCfgFile->LENGUAJE = 1000;
  // The file is filled with bytes from a formula so that it matches no card form the store can
  // read.
  std::string noise(3 * 102, '\0');
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 151 + 7) % 256);
  tmp.write("VELTA.TAR", noise);
  FBasesModel m(reporter, apptest::services());
  m.load();
  // The unreadable file is reported at load with box 386, and the list is empty.
  ASSERT_EQ(boxes.numbers(), std::vector<int>{386});
  EXPECT_TRUE(m.rows().size() == 0u);
  boxes.clear();
  ASSERT_TRUE(m.salir());
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].icon(), msgbox::Exclamation);
  const std::string& text = boxes.boxes()[0].text;
  // Before the new file takes its name, the old one is renamed to VELTA.TAR.unreadable; the
  // Exclamation box must name that path, and the old bytes must be kept unchanged.
  EXPECT_NE(text.find(tmp.file("VELTA.TAR.unreadable")), std::string::npos) << text;
  EXPECT_NE(text.find("was kept as"), std::string::npos) << text;
  EXPECT_EQ(tmp.read("VELTA.TAR.unreadable"), noise);
}
