// What every window with a menu bar shows when opened over the main window, as the program
// opens it: captions on the menu bar (a picture there would hide them), a picture and a tip on
// every toolbar button.
#include "core/ClsCfgFile.h"
#include "core/ClsListaRelojes.h"
#include "core/ClsUsers.h"
#include "core/Globals.h"
#include "core/Release.h"
#include "testsupport/StoreWriters.h"
#include "testsupport/widgets/WidgetTestSupport.h"
#include "widgets/admin/FAud.h"
#include "widgets/admin/FBases.h"
#include "widgets/admin/FEmpr.h"
#include "widgets/admin/FUsr.h"
#include "widgets/admin/FVerArch.h"
#include "widgets/admin/Fconfig.h"
#include "widgets/admin/fReloj.h"
#include "widgets/clock/FCacheo.h"
#include "widgets/clock/FCbioReloj.h"
#include "widgets/clock/FConsole.h"
#include "widgets/clock/FLeer.h"
#include "widgets/clock/FSirenas.h"
#include "widgets/clock/FTime.h"
#include "widgets/clock/FTjtas.h"
#include "widgets/clock/FrmTest.h"
#include "widgets/main/FormP.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <map>
#include <memory>

namespace {

// Builds, for each test, a data folder, a message-box recorder and a main window over the startup
// objects; the main window is built only after the ADMIN user is found, and an ASSERT in SetUp
// ends the test if that lookup fails.
class WindowFacesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stores::writeUsers({{"ADMIN", 3, 2}});
    apptest::objects().createSettings();
    // The configuration file is read from the test's own data folder, so the users store written
    // just above is the one the startup objects load.
    gCfgFile->Init(data.file("VELTA.INI"));
    gCfgFile->LoadCfg();
    (void)apptest::objects().createStartupObjects();
    ASSERT_TRUE(gUsers->FindUser("ADMIN", "3"));
    form = std::make_unique<FormP>(openers, apptest::services(), &apptest::objects());
  }
  // The main window is destroyed here, before the data folder and recorder it may still use.
  void TearDown() override { form.reset(); }

  apptest::TempDataFolder data;
  apptest::MsgBoxRecorder boxes;
  WindowOpeners openers;
  std::unique_ptr<FormP> form;
};

using Factory = std::function<std::unique_ptr<QWidget>(FormP& main, QWidget* over)>;

// Each window as the program opens it: the clock windows and viewers over the main window,
// the clock and user editors (opened by their stores) over the configuration dialog, with the
// image list their stores' hooks hand them.
const std::map<std::string, Factory>& windows() {
  // Built once on first call; being a std::map, it is walked in name order, so "FAud" comes before
  // "FBases" and "fReloj" (lower case) comes after every upper-case name.
  static const std::map<std::string, Factory> table = {
      {"FLeer",
       [](FormP& m, QWidget*) { return std::make_unique<FLeer>(&m, apptest::services()); }},
      {"FCacheo",
       [](FormP& m, QWidget*) { return std::make_unique<FCacheo>(&m, apptest::services()); }},
      {"FTime",
       [](FormP& m, QWidget*) { return std::make_unique<FTime>(&m, apptest::services()); }},
      {"FCbioReloj",
       [](FormP& m, QWidget*) { return std::make_unique<FCbioReloj>(&m, apptest::services()); }},
      {"FSirenas",
       [](FormP& m, QWidget*) { return std::make_unique<FSirenas>(&m, apptest::services()); }},
      {"FrmTest",
       [](FormP& m, QWidget*) { return std::make_unique<FrmTest>(&m, apptest::services()); }},
      {"FTjtas",
       [](FormP& m, QWidget*) { return std::make_unique<FTjtas>(&m, apptest::services()); }},
      {"FConsole",
       [](FormP& m, QWidget*) { return std::make_unique<FConsole>(&m, apptest::services()); }},
      {"FBases",
       [](FormP& m, QWidget*) { return std::make_unique<FBases>(m.services(), &m.Img(), &m); }},
      {"FEmpr",
       [](FormP& m, QWidget*) { return std::make_unique<FEmpr>(m.services(), &m.Img(), &m); }},
      {"FAud", [](FormP& m, QWidget*) { return std::make_unique<FAud>(&m, apptest::services()); }},
      {"FVerArch",
       [](FormP& m, QWidget*) { return std::make_unique<FVerArch>(&m, apptest::services()); }},
      {"Fconfig",
       [](FormP& m, QWidget*) {
         // A callback that does nothing, so closing the dialog triggers nothing in the test.
         return std::make_unique<Fconfig>([] {}, &m, apptest::services());
       }},
      {"fReloj",
       [](FormP& m, QWidget* over) {
         // Operation is set to 0 on the store before each editor is built, because the store is
         // shared and another window could have left another value.
         gListaRelojes->Operation = 0;
         return std::make_unique<fReloj>(*gListaRelojes, &m.Img(), over);
       }},
      {"FUsr",
       [](FormP& m, QWidget* over) {
         gUsers->Operation = 0;
         return std::make_unique<FUsr>(*gUsers, &m.Img(), over);
       }},
  };
  return table;
}

TEST_F(WindowFacesTest, MenuBarsShowCaptionsAndToolbarButtonsShowPictures) {
  // One dialog parented to the main window serves as the parent of every editor that takes one.
  QDialog over(form.get());  // stands for the configuration dialog
  for (const auto& [name, make] : windows()) {
    // Tags every failure below with the window's name, since all windows share one test.
    SCOPED_TRACE(name);
    std::unique_ptr<QWidget> w = make(*form, &over);
    auto* bar = w->findChild<QMenuBar*>();
    // An ASSERT here ends the whole loop, so windows after a failing one are not checked.
    ASSERT_NE(bar, nullptr);
    ASSERT_FALSE(bar->actions().isEmpty());
    for (QAction* a : bar->actions()) {
      if (a->isSeparator()) continue;
      // '&' is stripped first, so a caption made only of a mnemonic marker, such as "&", counts as
      // empty.
      EXPECT_FALSE(QString(a->text()).remove('&').trimmed().isEmpty())
          << a->objectName().toStdString();
      // Only plain menu-bar actions must have no picture; actions that open a menu are left
      // unchecked.
      if (!a->menu()) {
        EXPECT_TRUE(a->icon().isNull()) << a->text().toStdString();
      }
    }
    auto* toolBar = w->findChild<QToolBar*>();
    ASSERT_NE(toolBar, nullptr);
    int buttons = 0;
    for (QAction* slot : toolBar->actions()) {
      // A toolbar slot whose widget is not a QToolButton (a separator, for example) is neither
      // checked nor counted.
      auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(slot));
      if (!button) continue;
      ++buttons;
      EXPECT_FALSE(button->icon().isNull()) << button->toolTip().toStdString();
      EXPECT_FALSE(button->toolTip().isEmpty()) << button->text().toStdString();
      // A text-only style would hide the button's picture even when it has one.
      EXPECT_NE(button->toolButtonStyle(), Qt::ToolButtonTextOnly) << button->text().toStdString();
    }
    // Ensures the toolbar has at least one real button, so an empty toolbar cannot pass.
    EXPECT_GT(buttons, 0);
    // The grab is saved as faces-<name>.png and must not come out blank.
    EXPECT_TRUE(apptest::grabNonBlank(w.get(), QString::fromStdString("faces-" + name + ".png")));
  }
}

}  // namespace
