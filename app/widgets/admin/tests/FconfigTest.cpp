// The configuration dialog on the offscreen platform, driven as an operator would: the file it
// saves byte for byte, Cancel writing nothing, a failed save reported with the dialog left
// open, the enabling rules at load, the lists and the SAP dialog; every tab grabbed to PNG.
#include "widgets/admin/Fconfig.h"

#include "admin/tests/ConfigTestData.h"
#include "core/Messages.h"
#include "core/MessagesExtra.h"
#include "core/QtTranslations.h"
#include "testsupport/PlantedLink.h"
#include "testsupport/widgets/WidgetTestSupport.h"
#include "widgets/admin/FCfgSAP.h"
#include "widgets/admin/FODBCLogon.h"
#include "widgets/dialogs/testing/Hooks.h"

#include <basekit/atomicfile.h>
#include <basekit/testing/Hooks.h>
#include <clocklink/ClsMirsol.h>
#include <clocklink/ClsModem.h>
#include <clocklink/EventPump.h>
#include <clocksim/modem.h>
#include <clocksim/simulator.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every key the settings object owns, in place, plus lines it does not own.
const char* const kIni =
    "; kept by hand\r\n"
    "[COMMON]\r\n"
    "VERSION=1\r\n"
    "AUTO=0\r\n"
    "FFECHA=dd\\/mm\\/YYYY\r\n"
    "PORPROGRAMA=0\r\n"
    "HORA=6\r\n"
    "MINUTOS=30\r\n"
    "RELOJACTIVO=7\r\n"
    "LONGTARJETA=5\r\n"
    "LONGTOUCH=4\r\n"
    "TIMEOUT=1\r\n"
    "TIMEOUTMODEM=45\r\n"
    "LENGUAJE=0\r\n"
    "AUTODIAS=10000001\r\n"
    "BACKUP=1\r\n"
    "MULTIEMPRESA=0\r\n"
    "MODEMDRIVER=usr sportster\r\n"
    "MODOVIRTUAL=0\r\n"
    "MODOLEGAJO=0\r\n"
    "CONVERTIR=0\r\n"
    "FRECONLINE=5\r\n"
    "FRECAUTO=135\r\n"
    "ELIMINARDUPLICADOS=1\r\n"
    "MAXCONSOLE=200\r\n"
    "OPERATORNOTE=left alone\r\n"
    "[ODBC]\r\n"
    "cboDSNList=2\r\n"
    "txtUID=sa\r\n"
    "txtpwd=secret\r\n"
    "txtDatabase=velta\r\n"
    "cboDrivers=1\r\n"
    "txtServer=dbhost\r\n"
    "ODBCString=DSN=velta\r\n"
    "[SAP]\r\n"
    "SAPEnabled=0\r\n"
    "SAPUsername=hr\r\n"
    "SAPPassword=pw\r\n"
    "SAPUrl=old.example\r\n"
    "SAPpath=/in\r\n"
    "SAPProxy=\r\n"
    "SAPRemotePort=21\r\n"
    "SAPTransferBinary=1\r\n"
    "SAPModoPasivo=0\r\n"
    "[SKIN]\r\n"
    "skinBorderColor=8388608\r\n"
    "[RSH]\r\n"
    "RSHENABLED=1\r\n"
    "RSHSERVER=saphost\r\n";

// Replaces only the first occurrence of `from` and records a non-fatal failure naming it when it
// is absent, so a stale expectation names the missing key instead of quietly comparing the
// unchanged text. For example, replaced("A=1\r\nA=1", "A=1", "A=2") gives "A=2\r\nA=1".
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Looks up a named descendant of type W and records a failure naming it when none is found; the
// pointer from findChild is returned either way.
template <typename W>
W* child(QWidget& parent, const char* name) {
  W* w = parent.findChild<W*>(name);
  EXPECT_TRUE(w) << name;
  return w;
}

// Replaces the whole text with keystrokes rather than setText, so validators, length limits and
// edit signals run as they would for an operator: focus, select all, Delete, then type.
void typeInto(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

// Clicks a check box on its box, as a hand would (its label may end before its middle).
void tick(QCheckBox* box) {
  // An ASSERT in a helper returns only from tick, not from the test, so the test carries on after
  // a missing box.
  ASSERT_TRUE(box);
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

// Runs `drive` on the modal dialog that the next exec() shows (found when it is active).
void whenModal(std::function<void(QWidget*)> drive) {
  // A zero-delay single shot runs only once an event loop turns, which here is inside the exec()
  // of the modal that the next click opens. Call this before that click, because the click does
  // not return until the modal closes.
  QTimer::singleShot(0, [drive] {
    QWidget* modal = QApplication::activeModalWidget();
    // If the timer fires with no modal up, for example because the click opened nothing, the
    // failure is recorded and `drive` is skipped.
    EXPECT_TRUE(modal);
    if (modal) drive(modal);
  });
}

class FconfigTest : public ::testing::Test {
 protected:
  // Gives every test the same starting point: the settings file, a modem definitions file with two
  // sections pointed to by VELTA_MODEMS, clocks 3 and 7, and users ADMIN and CLERK, all saved
  // before the store files are snapshotted.
  void SetUp() override {
    folder.write("VELTA.INI", kIni);
    folder.write("MODEMS.INI", "[Hayes]\nCom=1\n[USR Sportster]\nCom=2\n");
    ::setenv("VELTA_MODEMS", folder.file("MODEMS.INI").c_str(), 1);
    configtest::createStores(folder);
    configtest::addClock(*gListaRelojes, 3);
    configtest::addClock(*gListaRelojes, 7);
    configtest::addUser(*gUsers, 1, "ADMIN", 2);
    configtest::addUser(*gUsers, 2, "CLERK", 0);
    // If the stores cannot be saved, the test stops here rather than comparing against snapshots
    // of a failed write.
    ASSERT_TRUE(gListaRelojes->GrabarRelojes().ok);
    ASSERT_TRUE(gUsers->GrabarUsers().ok);
    // Snapshots taken after the saves hold exactly the bytes the dialog loads; filesAsTheyWere
    // compares against them.
    clocksFile = folder.read("velta002.dat");
    usersFile = folder.read("VELTA.DAT");
    apptest::objects().createMirsol();
    apptest::objects().createModem();
  }
  void TearDown() override { ::unsetenv("VELTA_MODEMS"); }

  std::unique_ptr<Fconfig> open() {
    // The callback counts how often the dialog asks for its texts to be reloaded. processEvents
    // lets the queued show and layout work finish before a test reads any widget.
    auto dialog = std::make_unique<Fconfig>([this] { ++loadTexts; }, nullptr, apptest::services());
    dialog->show();
    QApplication::processEvents();
    return dialog;
  }

  bool filesAsTheyWere() const {
    // True only when all three files match byte for byte: the settings file against kIni itself
    // and the two stores against the SetUp snapshots.
    return folder.read("VELTA.INI") == kIni && folder.read("velta002.dat") == clocksFile &&
           folder.read("VELTA.DAT") == usersFile;
  }

  apptest::TempDataFolder folder;
  // Collects the message boxes the code raises; tests read back their numbers, icons and texts.
  apptest::MsgBoxRecorder boxes;
  std::string clocksFile;
  std::string usersFile;
  // Times the reload callback ran: 1 after a successful OK, 0 after Cancel.
  int loadTexts = 0;
};

TEST_F(FconfigTest, OkSavesTheSettingsFileExactlyAndTheNewLanguageShows) {
  // Sets Qt's own translations to the language that LENGUAJE=0 selects, so the standard buttons
  // start out Spanish and the check after OK can show them switching.
  ASSERT_TRUE(applyQtTranslations(apptest::objects().qtTranslators(),
                                  0));  // as the start-up leaves it for LENGUAJE=0
  const auto qtYes = [] { return QMessageBox().addButton(QMessageBox::Yes)->text(); };
  EXPECT_EQ(qtYes(), "&Sí");
  auto dialog = open();
  EXPECT_TRUE(boxes.boxes().empty());
  auto* tabs = child<QTabWidget>(*dialog, "Carpeta");
  // The file stores "usr sportster", but the combo shows the modem section's own spelling, and
  // saving writes that spelling back (see the MODEMDRIVER replacement below).
  EXPECT_EQ(child<QComboBox>(*dialog, "Modem")->currentText(), "USR Sportster");

  tabs->setCurrentIndex(2);
  typeInto(child<QLineEdit>(*dialog, "TimeOut"), "30");
  typeInto(child<QLineEdit>(*dialog, "TXTTimeOutModem"), "120");
  // Queued before the click that opens the SAP dialog: it changes the URL and port and ticks
  // chkSAP, which turns SAPEnabled from 0 to 1.
  whenModal([](QWidget* sap) {
    EXPECT_EQ(sap->objectName(), "FCfgSAP");
    typeInto(sap->findChild<QLineEdit*>("txtURL"), "ftp.example");
    typeInto(sap->findChild<QLineEdit*>("txtRemotePort"), "2121");
    tick(sap->findChild<QCheckBox*>("chkSAP"));
    QTest::mouseClick(sap->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
  });
  // Does not return until the SAP dialog's OK has closed it.
  QTest::mouseClick(child<QPushButton>(*dialog, "cmdSAP"), Qt::LeftButton);

  tabs->setCurrentIndex(3);
  // ChkAuto0 turns AUTO from 0 to 1. Semana3 sets the fourth character of AUTODIAS, so "10000001"
  // becomes "10010001".
  tick(child<QCheckBox>(*dialog, "ChkAuto0"));
  tick(child<QCheckBox>(*dialog, "Semana3"));
  tabs->setCurrentIndex(0);
  // Index 1 is saved as LENGUAJE=1000, as the expected text below shows.
  child<QComboBox>(*dialog, "CmbLenguaje")->setCurrentIndex(1);

  child<QAction>(*dialog, "mnuOk")->trigger();
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_FALSE(dialog->isVisible());
  // Exactly one reload, and message 192 and Qt's buttons now read in the new language.
  EXPECT_EQ(loadTexts, 1);
  EXPECT_EQ(GetMsg(192), "Settings");
  EXPECT_EQ(qtYes(), "&Yes");  // Qt's own texts follow the new language
  // The new modem timeout reaches gMirsol at once, not only the file.
  EXPECT_EQ(gMirsol->TimeOutModem, 120);

  // Only these replacements may differ. The hand-written comment line, OPERATORNOTE, the CRLF
  // endings and the key order must all survive the save, and VERSION goes from 1 to 2.
  std::string expected = kIni;
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"VERSION=1", "VERSION=2"},
           {"AUTO=0", "AUTO=1"},
           {"TIMEOUT=1\r", "TIMEOUT=30\r"},
           {"TIMEOUTMODEM=45", "TIMEOUTMODEM=120"},
           {"LENGUAJE=0", "LENGUAJE=1000"},
           {"AUTODIAS=10000001", "AUTODIAS=10010001"},
           {"MODEMDRIVER=usr sportster", "MODEMDRIVER=USR Sportster"},
           {"SAPEnabled=0", "SAPEnabled=1"},
           {"SAPUrl=old.example", "SAPUrl=ftp.example"},
           {"SAPRemotePort=21", "SAPRemotePort=2121"}})
    expected = replaced(expected, from, to);
  EXPECT_EQ(folder.read("VELTA.INI"), expected);
  // No clock or user was touched, so both stores must be byte-identical.
  EXPECT_EQ(folder.read("velta002.dat"), clocksFile);
  EXPECT_EQ(folder.read("VELTA.DAT"), usersFile);
}

// The dialog shows and saves the settings and users it is handed, not the program's.
TEST_F(FconfigTest, WorksOverTheHandedSettingsAndUsers) {
  // The trailing slash lets file names be appended directly, as in other + "VELTA.INI".
  const std::string other = folder.file("other/");
  ASSERT_EQ(::mkdir(other.c_str(), 0755), 0);
  folder.write("other/VELTA.INI", kIni);
  ClsCfgFile cfg;
  cfg.Init(other + "VELTA.INI");
  cfg.LoadCfg();
  ClsUsers users;
  users.Iniciar(other + "VELTA.DAT");
  (void)users.CargarUsers();
  configtest::addUser(users, 1, "OTRO", 2);
  // Copies the default service objects and swaps only the settings and users, so every other
  // service stays the program's own.
  Services::Objects handed = apptest::servicesObjects();
  handed.cfg = &cfg;
  handed.users = &users;
  Fconfig dialog([] {}, nullptr, apptest::services(handed));
  dialog.show();
  QApplication::processEvents();
  // The list shows OTRO, the handed user, and not the ADMIN and CLERK held by the globals.
  auto* list = child<QTreeWidget>(dialog, "LvUsr");
  ASSERT_EQ(list->topLevelItemCount(), 1);
  EXPECT_EQ(list->topLevelItem(0)->text(0), "OTRO");
  child<QTabWidget>(dialog, "Carpeta")->setCurrentIndex(2);
  typeInto(child<QLineEdit>(dialog, "TimeOut"), "30");
  child<QAction>(dialog, "mnuOk")->trigger();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // The save goes to the handed folder, while the globals and the program's own files keep their
  // starting values.
  EXPECT_NE(folder.read("other/VELTA.INI").find("TIMEOUT=30\r\n"), std::string::npos);
  EXPECT_TRUE(folder.exists("other/VELTA.DAT"));
  EXPECT_EQ(gCfgFile->TimeOut, 1);
  EXPECT_EQ(folder.read("VELTA.INI"), kIni);
  EXPECT_EQ(folder.read("VELTA.DAT"), usersFile);
}

TEST_F(FconfigTest, CancelWritesNothingAndDropsTypedSettings) {
  auto dialog = open();
  // No tab is switched before typing, and still nothing of it may reach memory or disk.
  typeInto(child<QLineEdit>(*dialog, "TimeOut"), "30");
  child<QComboBox>(*dialog, "CmbLenguaje")->setCurrentIndex(2);
  child<QAction>(*dialog, "mnuCancel")->trigger();
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  // Both globals keep their loaded values (TimeOut 1, LENGUAJE 0), no reload is requested, and all
  // three files are unchanged.
  EXPECT_EQ(gCfgFile->TimeOut, 1);
  EXPECT_EQ(gCfgFile->LENGUAJE, 0);
  EXPECT_EQ(loadTexts, 0);
  EXPECT_TRUE(filesAsTheyWere());
}

TEST_F(FconfigTest, SapAndListChangesStayInMemoryAfterCancel) {
  auto dialog = open();
  // The SAP dialog's OK writes straight into the settings object, which is why its URL is still
  // there after the main dialog's Cancel.
  whenModal([](QWidget* sap) {
    typeInto(sap->findChild<QLineEdit*>("txtURL"), "new.example");
    QTest::mouseClick(sap->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
  });
  QTest::mouseClick(child<QPushButton>(*dialog, "cmdSAP"), Qt::LeftButton);
  auto* users = child<QTreeWidget>(*dialog, "LvUsr");
  users->setCurrentItem(users->topLevelItem(1));
  // Cmd5 on CLERK (row 1) raises box 194 and removes the row. The user is marked deleted in gUsers
  // at once, and Cancel does not bring it back in memory, though nothing is written.
  QTest::mouseClick(child<QPushButton>(*dialog, "Cmd5"), Qt::LeftButton);
  EXPECT_EQ(boxes.numbers(), std::vector<int>{194});
  EXPECT_EQ(users->topLevelItemCount(), 1);
  child<QAction>(*dialog, "mnuCancel")->trigger();
  EXPECT_EQ(gCfgFile->SAPUrl, "new.example");
  EXPECT_TRUE(gUsers->Deleted(2));
  EXPECT_TRUE(filesAsTheyWere());
}

TEST_F(FconfigTest, SapCancelAndABadPortKeepThePreviousSettings) {
  FCfgSAP sap(*gCfgFile);
  sap.show();
  // A port beyond the 16-bit range is refused with box 344, and the dialog stays open for
  // correction.
  typeInto(child<QLineEdit>(sap, "txtRemotePort"), "70000");
  QTest::mouseClick(child<QPushButton>(sap, "cmdOK"), Qt::LeftButton);
  EXPECT_EQ(boxes.numbers(), std::vector<int>{344});
  EXPECT_TRUE(sap.isVisible());
  typeInto(child<QLineEdit>(sap, "txtURL"), "other.example");
  // Cancel also drops the URL typed after the refusal, so both values stay as loaded from kIni.
  QTest::mouseClick(child<QPushButton>(sap, "cmdCancel"), Qt::LeftButton);
  EXPECT_FALSE(sap.isVisible());
  EXPECT_EQ(gCfgFile->SAPUrl, "old.example");
  EXPECT_EQ(gCfgFile->SAPRemotePort, 21);
  // The password field is masked.
  EXPECT_EQ(child<QLineEdit>(sap, "txtPWD")->echoMode(), QLineEdit::Password);
}

TEST_F(FconfigTest, AFailedSaveIsReportedAndOkTriesAgain) {
  auto dialog = open();
  typeInto(child<QLineEdit>(*dialog, "TimeOut"), "30");
  // Makes the next atomic file replacement fail with ENOSPC, so only the settings write of the
  // coming OK fails.
  basekit::testing::failNextReplace(ENOSPC);
  child<QAction>(*dialog, "mnuOk")->trigger();
  // The failure is a single critical box (320) whose text names the file path. The dialog stays
  // open and the file keeps its old bytes.
  ASSERT_EQ(boxes.numbers(), std::vector<int>{320});
  EXPECT_EQ(boxes.boxes()[0].icon(), msgbox::Critical);
  EXPECT_NE(boxes.boxes()[0].text.find(folder.file("VELTA.INI")), std::string::npos);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(folder.read("VELTA.INI"), kIni);

  // The typed timeout is still in the dialog, so a second OK saves it without raising another box.
  child<QAction>(*dialog, "mnuOk")->trigger();
  EXPECT_EQ(boxes.numbers().size(), 1u);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_NE(folder.read("VELTA.INI").find("TIMEOUT=30\r\n"), std::string::npos);
}

TEST_F(FconfigTest, ASettingsOrStoreFileThatIsALinkIsReportedAsAFailedSave) {
  // Runs once for the settings file and once for a clock store, each with a fresh dialog and a
  // cleared box recorder, so each ASSERT sees only its own box.
  for (const char* name : {"VELTA.INI", "velta002.dat"}) {
    SCOPED_TRACE(name);
    boxes.clear();
    auto dialog = open();
    // Planted after the dialog has loaded, so only the save meets the link.
    apptest::PlantedLink link(folder.file(name));
    child<QAction>(*dialog, "mnuOk")->trigger();
    ASSERT_EQ(boxes.numbers(), std::vector<int>{320});
    const std::string& text = boxes.boxes()[0].text;
    // The box text pairs the path with the not-a-plain-file message, as "path: message".
    EXPECT_NE(text.find(folder.file(name) + ": " + GetExtraMsg(ExtraMsg::NotPlainFile)),
              std::string::npos)
        << text;
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(link.unchanged());
  }
}

TEST_F(FconfigTest, AFailedCheckKeepsTheDialogOpenOnTheControl) {
  auto dialog = open();
  auto* tabs = child<QTabWidget>(*dialog, "Carpeta");
  auto* hour = child<QLineEdit>(*dialog, "TxtHora0");
  // setText skips keystroke limits so the value reaches the check on OK. 24 fails it, while the
  // loaded hour is 6.
  hour->setText("24");
  child<QAction>(*dialog, "mnuOk")->trigger();
  EXPECT_EQ(boxes.numbers(), std::vector<int>{327});
  EXPECT_TRUE(dialog->isVisible());
  // The failed check raises box 327 and brings up tab 3, which holds the field. Nothing reaches
  // memory or disk.
  EXPECT_EQ(tabs->currentIndex(), 3);
  EXPECT_EQ(gCfgFile->Hora, 6);
  EXPECT_TRUE(filesAsTheyWere());
}

TEST_F(FconfigTest, EnablingRulesAtLoadAndOnClicks) {
  // Both set in memory before loading. With ModoLegajo on, the virtual box shows unchecked and
  // disabled even though ModoVirtual is 1.
  gCfgFile->ModoLegajo = 1;
  gCfgFile->ModoVirtual = 1;
  auto dialog = open();
  auto* autoRun = child<QCheckBox>(*dialog, "ChkAuto0");
  auto* byTime = child<QCheckBox>(*dialog, "ChkAuto1");
  auto* virtualDescription = child<QCheckBox>(*dialog, "ChkModoVirtual");
  EXPECT_FALSE(virtualDescription->isChecked());
  EXPECT_FALSE(virtualDescription->isEnabled());
  // AUTO=0 in kIni, so every control that depends on the automatic run starts disabled.
  EXPECT_FALSE(byTime->isEnabled());
  EXPECT_FALSE(child<QCheckBox>(*dialog, "Semana0")->isEnabled());
  EXPECT_FALSE(child<QCheckBox>(*dialog, "ChkCerrar")->isEnabled());
  EXPECT_FALSE(child<QLineEdit>(*dialog, "TxtHora0")->isEnabled());

  child<QTabWidget>(*dialog, "Carpeta")->setCurrentIndex(3);
  // Ticking the automatic run enables the by-time box and the day boxes, and ticking by-time
  // enables its hour field.
  tick(autoRun);
  EXPECT_TRUE(byTime->isEnabled());
  EXPECT_TRUE(child<QCheckBox>(*dialog, "Semana6")->isEnabled());
  tick(byTime);
  EXPECT_TRUE(child<QLineEdit>(*dialog, "TxtHora1")->isEnabled());
  // Unticking the automatic run disables by-time again, but the hour field follows only the
  // by-time box and stays enabled.
  tick(autoRun);
  EXPECT_FALSE(byTime->isEnabled());
  EXPECT_TRUE(child<QLineEdit>(*dialog, "TxtHora1")->isEnabled());  // not this box's rule

  child<QTabWidget>(*dialog, "Carpeta")->setCurrentIndex(0);
  // Unticking ChkModoLegajo lifts the lock on the virtual box.
  tick(child<QCheckBox>(*dialog, "ChkModoLegajo"));
  EXPECT_TRUE(virtualDescription->isEnabled());
  EXPECT_FALSE(child<QWidget>(*dialog, "Fr3")->isEnabled());  // the tab left behind
}

TEST_F(FconfigTest, NoModemDefinitions) {
  ::setenv("VELTA_MODEMS", folder.file("NONE.INI").c_str(), 1);
  auto dialog = open();
  ASSERT_EQ(boxes.numbers(), std::vector<int>{317});
  EXPECT_EQ(boxes.boxes()[0].icon(), msgbox::Critical);
  EXPECT_EQ(child<QComboBox>(*dialog, "Modem")->count(), 0);
  child<QAction>(*dialog, "mnuOk")->trigger();
  EXPECT_EQ(gCfgFile->ModemDriver, "");
  EXPECT_NE(folder.read("VELTA.INI").find("MODEMDRIVER=\r\n"), std::string::npos);
}

TEST_F(FconfigTest, ClockAndUserListsAndTheirCommands) {
  std::vector<int> edited;
  // Replaces the clock editor. Each call records the Operation it receives; a New (0) is set to -1
  // as if the operator had cancelled it.
  apptest::objects().editorHooks().clockList = [&](ClsListaRelojes& c, QWidget*) {
    edited.push_back(c.Operation);
    if (c.Operation == 0) c.Operation = -1;  // New cancelled
  };
  auto dialog = open();
  auto* clocks = child<QTreeWidget>(*dialog, "Lst");
  ASSERT_EQ(clocks->columnCount(), 13);
  ASSERT_EQ(clocks->topLevelItemCount(), 2);
  EXPECT_EQ(clocks->topLevelItem(0)->text(0), "003");
  EXPECT_EQ(clocks->topLevelItem(1)->text(0), "007");
  // The text is the slot zero-padded to three digits, 7 → "007", while UserRole holds the plain
  // int 7.
  EXPECT_EQ(clocks->topLevelItem(1)->data(0, Qt::UserRole).toInt(), 7);
  EXPECT_EQ(clocks->headerItem()->text(12), "Procesar en Automático");
  // Widths are multiples of one unit: column 1 is two units and column 6 is six, so with a unit of
  // 10 they are 20 and 60.
  const int unit = clocks->columnWidth(1) / 2;
  EXPECT_GT(unit, 0);
  EXPECT_EQ(clocks->columnWidth(6), 6 * unit);

  child<QTabWidget>(*dialog, "Carpeta")->setCurrentIndex(1);
  QTreeWidgetItem* before = clocks->topLevelItem(0);
  // A cancelled New leaves the very same item objects, which shows the list was not refilled.
  QTest::mouseClick(child<QPushButton>(*dialog, "Cmd0"), Qt::LeftButton);
  EXPECT_EQ(clocks->topLevelItem(0), before);  // not refilled
  clocks->setCurrentItem(clocks->topLevelItem(1));
  // Editing row 1 hands the editor clock 7's slot as the Operation, giving {0, 7} after the New.
  QTest::mouseClick(child<QPushButton>(*dialog, "Cmd1"), Qt::LeftButton);
  EXPECT_EQ(edited, (std::vector<int>{0, 7}));
  // With no row selected, both Cmd1 and Cmd2 do nothing: no editor call and no box.
  clocks->clearSelection();
  QTest::mouseClick(child<QPushButton>(*dialog, "Cmd1"), Qt::LeftButton);
  QTest::mouseClick(child<QPushButton>(*dialog, "Cmd2"), Qt::LeftButton);
  EXPECT_EQ(edited.size(), 2u);
  EXPECT_TRUE(boxes.boxes().empty());

  clocks->setCurrentItem(clocks->topLevelItem(0));
  // Cmd2 on row 0 removes clock 3 from the list, leaving "007".
  QTest::mouseClick(child<QPushButton>(*dialog, "Cmd2"), Qt::LeftButton);
  ASSERT_EQ(clocks->topLevelItemCount(), 1);
  EXPECT_EQ(clocks->topLevelItem(0)->text(0), "007");

  auto* users = child<QTreeWidget>(*dialog, "LvUsr");
  ASSERT_EQ(users->topLevelItemCount(), 2);
  EXPECT_EQ(users->topLevelItem(0)->text(0), "ADMIN");
  // Cmd5 on ADMIN raises box 338 and keeps both rows, unlike CLERK, which was removed.
  child<QTabWidget>(*dialog, "Carpeta")->setCurrentIndex(4);
  users->setCurrentItem(users->topLevelItem(0));
  boxes.clear();
  QTest::mouseClick(child<QPushButton>(*dialog, "Cmd5"), Qt::LeftButton);
  EXPECT_EQ(boxes.numbers(), std::vector<int>{338});
  EXPECT_EQ(users->topLevelItemCount(), 2);
}

TEST_F(FconfigTest, ModemProgramFilesListedAndTheDialogBackAfterARun) {
  // Written with mixed-case names. A.CFX is listed first, and the combo starts with nothing chosen
  // (-1).
  folder.write("b.cfx", "");
  folder.write("A.CFX", "");
  auto dialog = open();
  auto* files = child<QComboBox>(*dialog, "CmbModemPrg");
  ASSERT_EQ(files->count(), 2);
  EXPECT_EQ(files->itemText(0), "A.CFX");
  EXPECT_EQ(files->currentIndex(), -1);
  child<QTabWidget>(*dialog, "Carpeta")->setCurrentIndex(2);
  // With no file chosen the command returns without a box.
  QTest::mouseClick(child<QPushButton>(*dialog, "CmdCfgModem"), Qt::LeftButton);
  EXPECT_TRUE(boxes.boxes().empty());  // nothing chosen
  files->setCurrentIndex(1);
  QTest::mouseClick(child<QPushButton>(*dialog, "CmdCfgModem"), Qt::LeftButton);
  // A run on b.cfx raises box 266, logs its first step in LstPrg and leaves the dialog enabled
  // again.
  EXPECT_EQ(boxes.numbers(), std::vector<int>{266});
  auto* lines = child<QListWidget>(*dialog, "LstPrg");
  ASSERT_EQ(lines->count(), 1);
  EXPECT_EQ(lines->item(0)->text(), "Inicializando el Modem...");
  EXPECT_TRUE(dialog->isEnabled());
}

TEST_F(FconfigTest, OpenedModallyByTheMainWindowsCommand) {
  // LENGUAJE=1000 makes the title read "Settings". openFconfig runs the dialog modally, so the
  // check and the Cancel happen inside its exec().
  gCfgFile->LENGUAJE = 1000;
  QWidget mainWindow;
  mainWindow.show();
  bool seen = false;
  whenModal([&seen](QWidget* modal) {
    // The ODBC button must be hidden in this dialog.
    seen = modal->objectName() == "Fconfig" && modal->windowTitle() == "Settings" &&
           !modal->findChild<QPushButton*>("cmdODBC")->isVisible();
    modal->findChild<QAction*>("mnuCancel")->trigger();
  });
  int reloads = 0;
  openFconfig(
      &mainWindow, [&reloads] { ++reloads; }, apptest::services());
  EXPECT_TRUE(seen);
  // Cancel means no reload and unchanged files.
  EXPECT_EQ(reloads, 0);
  EXPECT_TRUE(filesAsTheyWere());
}

// The clock list's "No Hay registros para borrar" opens over the dialog, not in the middle of
// the screen, also when no window of the program has the focus.
TEST_F(FconfigTest, TheListsBoxesOpenOverTheDialog) {
  // With both clocks removed, Cmd2 on the clock tab has nothing to delete and raises message 336.
  for (int16_t slot : {3, 7}) gListaRelojes->Borrar(slot);
  QWidget mainWindow;
  mainWindow.show();
  std::vector<std::pair<int, QWidget*>> shown;  // message, the window the box opened over
  whenModal([&shown](QWidget* modal) {
    dialogs::testing::setBoxHook({});  // the real box, built and handed over instead of being run
    dialogs::testing::setBoxInspector([&shown](QMessageBox& box) {
      shown.emplace_back(box.text().toStdString() == GetMsg(336) ? 336 : 0, box.parentWidget());
    });
    modal->findChild<QTabWidget*>("Carpeta")->setCurrentIndex(1);
    // With no active window, the box must still take the dialog as its parent.
    QApplication::setActiveWindow(nullptr);
    QTest::mouseClick(modal->findChild<QPushButton*>("Cmd2"), Qt::LeftButton);
    // Removes the inspector and answers later boxes with Ok, so nothing after this check builds a
    // real box.
    dialogs::testing::setBoxInspector({});
    dialogs::testing::setBoxHook([](const dialogs::BoxRequest&) { return msgbox::Ok; });
    EXPECT_EQ(shown, (std::vector<std::pair<int, QWidget*>>{{336, modal}}));
    modal->findChild<QAction*>("mnuCancel")->trigger();
  });
  openFconfig(
      &mainWindow, [] {}, apptest::services());
  // Shows the modal handler ran and saw exactly one box.
  EXPECT_EQ(shown.size(), 1u);
}

// Tab on the first tab goes down the left column's fields, then down the right one's.
TEST_F(FconfigTest, TabGoesDownEachColumnOfTheFirstTab) {
  auto dialog = open();
  dialog->show();
  dialog->activateWindow();
  // Key focus and Tab moves need an active window, even on the offscreen platform.
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
  child<QLineEdit>(*dialog, "MaxConsole")->setFocus();
  std::vector<std::string> visited{QApplication::focusWidget()->objectName().toStdString()};
  // Eight presses give nine entries, counting the field the walk starts from.
  for (int i = 0; i < 8; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited.push_back(QApplication::focusWidget()->objectName().toStdString());
  }
  EXPECT_EQ(visited, (std::vector<std::string>{"MaxConsole", "CmbFofe", "ChkModoLegajo",
                                               "CmbLenguaje", "Modem", "ChkDuplicados", "ChkBackup",
                                               "ChkMultiEmpresa", "ChkModoVirtual"}));
}

TEST_F(FconfigTest, EveryTabAndTheSubDialogsOnScreen) {
  // Gives the modem program list one file, so its tab is grabbed with content.
  folder.write("MODEM1.cfx", "");
  auto dialog = open();
  auto* tabs = child<QTabWidget>(*dialog, "Carpeta");
  for (int i = 0; i < tabs->count(); ++i) {
    tabs->setCurrentIndex(i);
    EXPECT_TRUE(apptest::grabNonBlank(dialog.get(), QString("Fconfig_tab%1.png").arg(i)));
  }
  // The sub-dialogs are grabbed without being shown or run.
  FCfgSAP sap(*gCfgFile);
  EXPECT_TRUE(apptest::grabNonBlank(&sap, "FCfgSAP.png"));
  FODBCLogon logon;
  EXPECT_TRUE(apptest::grabNonBlank(&logon, "FODBCLogon.png"));
}

}  // namespace

// The close box during a modem programming run, as during every other exchange: the run is
// cancelled (no command after the one under way is sent), the dialog goes once it has returned,
// the port is free, and no box of the run comes after the window is gone.
TEST_F(FconfigTest, CloseDuringAModemProgramCancelsTheRunAndLeavesNoBox) {
  // The link resolves this port number through the environment variable VELTA_COM88, which is
  // pointed at the simulator's pseudo-terminal below.
  constexpr int kPort = 88;
  clocksim::Simulator clock;
  clocksim::ModemOptions slow;
  slow.dialDelay = std::chrono::seconds(60);  // a modem that does not answer for a long while
  clocksim::Modem modem(clock, slow);
  const std::string device = modem.openPty();
  ::setenv(("VELTA_COM" + std::to_string(kPort)).c_str(), device.c_str(), 1);
  gModem->SetModem(kPort, "9600", "");
  // The test expects these entries to reach the modem as ATDT555, ATE1 and so on, so any ATE1
  // would mean a command went out after the dial.
  folder.write("nine.cfx", "E0,DT555,E1,E0,E1,E0,E1,E0,E1");
  auto dialog = open();
  child<QTabWidget>(*dialog, "Carpeta")->setCurrentIndex(2);
  auto* files = child<QComboBox>(*dialog, "CmbModemPrg");
  files->setCurrentIndex(files->findText("nine.cfx"));
  bool closed = false;
  // The link calls this pump while the run waits. It keeps the GUI turning and, the first time the
  // dial is the last command received, closes the dialog.
  clocklink::setEventPump([&] {
    QCoreApplication::processEvents();
    const std::vector<std::string> sent = modem.commands();
    if (!closed && !sent.empty() && sent.back() == "ATDT555") {
      closed = true;
      dialog->close();  // the close box, while the modem is slow to answer
    }
  });
  QTest::mouseClick(child<QPushButton>(*dialog, "CmdCfgModem"), Qt::LeftButton);
  // Cleared after the run has returned, so no later wait calls into the captured dialog and flag.
  clocklink::setEventPump({});
  QCoreApplication::processEvents();
  ASSERT_TRUE(closed);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(boxes.boxes().empty()) << boxes.numbers().front();
  const std::vector<std::string> sent = modem.commands();
  // No command after the dial was sent, so the close stopped the run.
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "ATE1"), 0) << "nothing after the dial";
  // The port is free for the next program.
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  // An exclusive non-blocking flock succeeds only if no other open description of the device still
  // holds a lock, which shows the run released the port.
  EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  ::close(fd);
  ::unsetenv(("VELTA_COM" + std::to_string(kPort)).c_str());
}
