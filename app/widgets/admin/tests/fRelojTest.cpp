/*
 * Exercises the clock editor window over a list kept in a temporary folder, plus the
 * folder-separator helper. Each window test stores clocks with putClock, sets list.Operation to 0
 * for a new clock or to a slot number to edit that one, opens fReloj on the list, and then checks
 * the Operation it leaves (-1 for nothing stored, 1 after accepting) and the stored record. Two
 * tests also sample pixels to check the number list's colours.
 */
#include "widgets/admin/fReloj.h"

#include "admin/tests/EditorTestData.h"
#include "core/ClsCfgFile.h"
#include "core/ClsListaRelojes.h"
#include "core/Globals.h"
#include "testsupport/widgets/WidgetTestSupport.h"
#include "widgets/admin/EditorSupport.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <map>

namespace {

class fRelojTest : public ::testing::Test {
 protected:
  fRelojTest() {
    apptest::objects().createSettings();
    // Each test gets its own store file in its own temporary folder.
    list.Iniciar(tmp.file("velta002.dat"));
  }

  void putClock(int16_t slot, int16_t prg, const std::function<void(ClsListaRelojes&)>& edit = {}) {
    editortest::putClock(list, slot, prg, edit);
  }

  apptest::TempDataFolder tmp;
  apptest::MsgBoxRecorder boxes;
  ClsListaRelojes list;
};

TEST_F(fRelojTest, FullListRefusesANewClock) {
  // Slots 1 to 100 are filled. A New then opens no window: it sets Operation to -1, raises box
  // 338, and leaves clock 100 as stored.
  for (int16_t i = 1; i <= 100; ++i) putClock(i, i);
  list.Operation = 0;
  fReloj::run(list);  // must not show anything
  EXPECT_EQ(list.Operation, -1);
  EXPECT_EQ(boxes.numbers(), std::vector<int>{338});
  ASSERT_EQ(list.GetCurData(100), 1);
  EXPECT_EQ(list.m_Descrip, "clock 100");
}

TEST_F(fRelojTest, WindowCancelAndCloseBoxStoreNothing) {
  putClock(2, 2);
  {
    list.Operation = 2;
    fReloj w(list);
    ASSERT_TRUE(w.opened());
    w.findChild<QLineEdit*>("TxtDescrip")->setText("changed");
    // Command 1 is Cancel here. It sets Operation to -1, while the close box below leaves
    // Operation at 2; neither stores the changed description.
    w.commands().action(1)->trigger();
    EXPECT_EQ(list.Operation, -1);
  }
  {
    list.Operation = 2;
    fReloj w(list);
    w.show();
    w.findChild<QLineEdit*>("TxtDescrip")->setText("changed");
    w.close();
    EXPECT_EQ(list.Operation, 2);
  }
  ASSERT_EQ(list.GetCurData(2), 1);
  EXPECT_EQ(list.m_Descrip, "clock 2");
}

TEST_F(fRelojTest, WindowShowsTheClockAndAccepts) {
  putClock(3, 3, [](ClsListaRelojes& r) {
    r.m_PortLocal = 65535;
    r.m_Modelo = 3;
    r.m_TipoNumero = 2;
  });
  list.Operation = 3;
  fReloj w(list);
  ASSERT_TRUE(w.opened());
  w.show();
  auto* port = w.findChild<QLineEdit*>("PLocal");
  EXPECT_EQ(port->text(), " 65535");  // never cut by the typing limit
  auto* kind = w.findChild<QComboBox*>("CmbTipoNumero");
  EXPECT_EQ(kind->currentIndex(), 1);
  auto* model = w.findChild<QComboBox*>("CmbModelo");
  // Choosing model 0 also moves the number kind from index 1 back to 0.
  model->setCurrentIndex(0);
  EXPECT_EQ(kind->currentIndex(), 0);
  auto* custom = w.findChild<QCheckBox*>("ArchivoCustom");
  // Ticking the custom file box fills in "YYYYmmdd", which is stored upper-cased as "YYYYMMDD".
  custom->click();
  EXPECT_EQ(w.findChild<QLineEdit*>("TxtArchivo")->text(), "YYYYmmdd");
  auto* tabs = w.findChild<QTabWidget*>("SSTab1");
  EXPECT_EQ(tabs->currentIndex(), 0);
  for (int t = 0; t < 4; ++t) {
    tabs->setCurrentIndex(t);
    EXPECT_TRUE(apptest::grabNonBlank(&w, QStringLiteral("fReloj-tab%1.png").arg(t)));
  }
  // The first IP field keeps three of the four typed digits. The stored IP joins the four fields
  // with dots, so the empty ones give "123...".
  QTest::keyClicks(w.findChild<QLineEdit*>("IP(0)"), "1234");
  EXPECT_EQ(w.findChild<QLineEdit*>("IP(0)")->text(), "123");
  // Button 1 accepts and stores the record, and Operation becomes 1.
  w.commands().button(1)->click();
  EXPECT_EQ(list.Operation, 1);
  EXPECT_EQ(w.result(), QDialog::Accepted);
  ASSERT_EQ(list.GetCurData(3), 1);
  EXPECT_EQ(list.m_Modelo, 0);
  EXPECT_EQ(list.m_TipoNumero, 1);
  EXPECT_EQ(list.M_Archivo, "YYYYMMDD");
  EXPECT_EQ(list.m_IP, "123...");
}

TEST(EditorSupport, FolderSeparator) {
  // Blanks are trimmed and empty input stays empty. A path already ending in "/" or "\\" is kept;
  // otherwise "/" is added, so "C:\\DATOS" becomes "C:\\DATOS/".
  const std::pair<const char*, const char*> cases[] = {{"", ""},
                                                       {"  ", ""},
                                                       {"/data", "/data/"},
                                                       {" /data/ ", "/data/"},
                                                       {"C:\\DATOS", "C:\\DATOS/"},
                                                       {"C:\\DATOS\\", "C:\\DATOS\\"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(folderWithSeparator(in), out) << in;
}

}  // namespace

// The number list is blue with white text, open or closed: its open rows must be as readable
// as the closed box (a light list background under white text is not).
TEST_F(fRelojTest, OpenNumberListKeepsWhiteTextOnBlue) {
  list.Operation = 0;
  fReloj w(list);
  w.show();
  auto* numero = w.findChild<QComboBox*>("CmbNumero");
  ASSERT_NE(numero, nullptr);
  numero->showPopup();
  QAbstractItemView* rows = numero->view();
  ASSERT_TRUE(rows->isVisible());
  const QImage shot = rows->viewport()->grab().toImage();
  // Counts each colour. The most frequent one is taken as the background, and a grey level under
  // 100 means dark.
  std::map<QRgb, int> counts;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) ++counts[shot.pixel(x, y)];
  const auto background =
      std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
        return a.second < b.second;
      })->first;
  EXPECT_LT(qGray(background), 100) << std::hex << background;  // dark: the list's blue
  EXPECT_TRUE(counts.count(qRgb(255, 255, 255))) << "white row text";
  rows->grab().save(QDir::temp().filePath("fReloj-CmbNumero-open.png"));
  numero->hidePopup();
}

// The number list's face is its plain blue, not the style's shaded face that reads as a box with
// focus; in the open list the chosen row stands apart from the others.
TEST_F(fRelojTest, NumberListShowsPlainBlueAndItsChosenRowApart) {
  list.Operation = 0;
  fReloj w(list);
  w.show();
  auto* numero = w.findChild<QComboBox*>("CmbNumero");
  ASSERT_NE(numero, nullptr);
  // Focus is moved away first, so the closed box is checked without any focus shading.
  w.findChild<QWidget*>("TxtDescrip")->setFocus();
  auto dominant = [](const QImage& shot) {
    std::map<QRgb, int> counts;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) ++counts[shot.pixel(x, y)];
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
  };
  ASSERT_FALSE(numero->hasFocus());
  EXPECT_EQ(dominant(numero->grab().toImage()), qRgb(0, 0, 255));
  numero->setCurrentIndex(2);
  numero->showPopup();
  QAbstractItemView* rows = numero->view();
  const QImage shot = rows->viewport()->grab().toImage();
  // Row 2 is the chosen one and row 4 an ordinary one. Each row's most frequent colour must be
  // white and blue respectively.
  const QRect chosen = rows->visualRect(rows->model()->index(2, 0));
  const QRect other = rows->visualRect(rows->model()->index(4, 0));
  EXPECT_EQ(dominant(shot.copy(chosen)), qRgb(255, 255, 255));
  EXPECT_EQ(dominant(shot.copy(other)), qRgb(0, 0, 255));
  numero->hidePopup();
}
