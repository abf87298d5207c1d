// Alt+letter in the windows whose menu bar holds commands directly: each underlined letter
// runs its command, as the menus' letters do in the windows whose menus drop down. The toolbar
// button beside a command shows the caption but holds no second binding of its letter.
#include "testsupport/widgets/WidgetTestSupport.h"
#include "widgets/admin/FBases.h"
#include "widgets/admin/FEmpr.h"
#include "widgets/admin/FVerArch.h"
#include "widgets/clock/FCacheo.h"
#include "widgets/clock/FCbioReloj.h"
#include "widgets/clock/FLeer.h"
#include "widgets/clock/FSirenas.h"
#include "widgets/clock/FTime.h"
#include "widgets/clock/FrmTest.h"
#include "widgets/common/ClockWindowsState.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QKeySequence>
#include <QMenuBar>
#include <QTest>
#include <QTimeEdit>

#include <functional>
#include <map>
#include <memory>

namespace {

struct Window {
  const char* name;
  std::function<std::unique_ptr<QWidget>()> make;
  const char* letters;  // the letters its menu bar underlines, in order
};

// The letter Qt binds for a caption ("&Aceptar" -> Key_A), 0 for none.
int letterOf(const QString& caption) {
  const QKeySequence mnemonic = QKeySequence::mnemonic(caption);
  return mnemonic.isEmpty() ? 0 : mnemonic[0].key();
}

class AltLettersTest : public ::testing::Test {
 protected:
  AltLettersTest() {
    apptest::objects().createSettings();
    apptest::objects().createClockList();
  }
  apptest::TempDataFolder data;
  apptest::MsgBoxRecorder boxes;
  const Services context = apptest::services();  // holds the pictures
};

TEST_F(AltLettersTest, EachUnderlinedLetterRunsItsCommand) {
  const Window windows[] = {
      {"FTime", [] { return std::make_unique<FTime>(nullptr, apptest::services()); }, "AC"},
      {"FCacheo", [] { return std::make_unique<FCacheo>(nullptr, apptest::services()); }, nullptr},
      {"FCbioReloj", [] { return std::make_unique<FCbioReloj>(nullptr, apptest::services()); },
       nullptr},
      {"FLeer", [] { return std::make_unique<FLeer>(nullptr, apptest::services()); }, nullptr},
      {"FSirenas", [] { return std::make_unique<FSirenas>(nullptr, apptest::services()); },
       nullptr},
      {"FrmTest", [] { return std::make_unique<FrmTest>(nullptr, apptest::services()); }, nullptr},
      {"FBases", [] { return std::make_unique<FBases>(apptest::services()); }, nullptr},
      {"FBases with pictures",
       [this] { return std::make_unique<FBases>(context, &widgets::imgToolOf(context)); }, nullptr},
      {"FEmpr", [] { return std::make_unique<FEmpr>(apptest::services()); }, nullptr},
      {"FVerArch", [] { return std::make_unique<FVerArch>(nullptr, apptest::services()); },
       nullptr},
  };
  for (const Window& w : windows) {
    SCOPED_TRACE(w.name);
    std::unique_ptr<QWidget> window = w.make();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto* bar = window->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    // The commands on the bar itself, each counted in place of its run.
    std::map<int, QAction*> byLetter;
    std::map<QAction*, int> runs;
    QString letters;
    for (QAction* a : bar->actions()) {
      const int key = letterOf(a->text());
      if (a->menu() || key == 0 || !a->isVisible()) continue;
      EXPECT_EQ(byLetter.count(key), 0u) << a->text().toStdString() << ": a letter bound twice";
      byLetter[key] = a;
      letters += QChar(key);
      a->setEnabled(true);
      QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
      QObject::connect(a, &QAction::triggered, [&runs, a] { ++runs[a]; });
    }
    if (w.letters) {
      EXPECT_EQ(letters.toStdString(), w.letters);
    }
    EXPECT_FALSE(byLetter.empty());
    for (const auto& [key, action] : byLetter) {
      SCOPED_TRACE(action->text().toStdString());
      runs.clear();
      QTest::keyClick(window.get(), static_cast<Qt::Key>(key), Qt::AltModifier);
      EXPECT_EQ(runs[action], 1);
      EXPECT_EQ(runs.size(), 1u);
    }
  }
}

// Enter in the date/time window does what its default command, Aceptar, does.
TEST_F(AltLettersTest, EnterInTheDateTimeWindowRunsAceptar) {
  FTime window(nullptr, apptest::services());
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  auto* ok = window.findChild<QAction*>(QStringLiteral("mnu0"));
  ASSERT_NE(ok, nullptr);
  int runs = 0;
  QObject::disconnect(ok, &QAction::triggered, nullptr, nullptr);
  QObject::connect(ok, &QAction::triggered, [&runs] { ++runs; });
  for (QWidget* focus :
       {static_cast<QWidget*>(window.MEdFecha()), static_cast<QWidget*>(window.MEdHora())}) {
    focus->setFocus();
    QTest::keyClick(focus, Qt::Key_Return);
  }
  EXPECT_EQ(runs, 2);
}

// The card editor while a new holder is typed: "A&ctualizar" and "&Cancelar" share the letter C.
// Alt+C cancels the entry, every time, and never stores the half-typed holder.
TEST_F(AltLettersTest, ALetterTwoCommandsShareRunsTheOneItBegins) {
  FBases window(context, &widgets::imgToolOf(context));
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QAction* nuevo = window.findChild<QAction*>(QStringLiteral("mnu(0)"));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    nuevo->trigger();
    ASSERT_TRUE(window.model().entry());
    ASSERT_EQ(nuevo->text().toStdString(), "A&ctualizar");
    boxes.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
    EXPECT_FALSE(window.model().entry());
    EXPECT_TRUE(boxes.boxes().empty()) << "nothing was stored or refused";
  }
}

}  // namespace
