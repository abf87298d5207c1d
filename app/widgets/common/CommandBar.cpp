/*
 * Turns a table of commands into a window's actions, menus and toolbar in two passes. The first
 * pass walks the commands in order, making each one's action (or separator or submenu entry),
 * placing it on its menu or the menu bar, and noting in a map which toolbar place each command
 * takes. The second pass fills the toolbar by place number, putting a separator in each gap, a
 * drop-down button for drop-down commands, and the action or a picture button for the others. The
 * returned bar keeps its actions index-aligned with the commands and its buttons indexed by place
 * minus one.
 */
#include "widgets/common/CommandBar.h"

#include "widgets/common/ToolbarButton.h"

#include <QAction>
#include <QEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QShortcutEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVariant>

#include <map>

namespace widgets {
namespace {

// The letter Qt binds for a caption ("A&ctualizar" -> C), 0 for none.
int letterOf(const QString& caption) {
  const QKeySequence mnemonic = QKeySequence::mnemonic(caption);
  return mnemonic.isEmpty() ? 0 : mnemonic[0].key();
}

// Some of the system's captions share a letter on one bar (the entry state's "A&ctualizar"
// beside "&Cancelar"). Qt then takes turns: one Alt+C stored the entry, the next cancelled it.
// A shared letter runs one command, always the same: the one whose caption begins with the
// letter, as the operator reads it, else the first on the bar; only enabled, shown ones count.
class SharedLetters : public QObject {
 public:
  explicit SharedLetters(QMenuBar* bar) : QObject(bar), m_bar(bar) {
    bar->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Only ambiguous shortcuts delivered to the bar itself are taken; every other event goes on to
    // Qt unchanged.
    if (watched != m_bar || event->type() != QEvent::Shortcut) return false;
    const auto* shortcut = static_cast<QShortcutEvent*>(event);
    if (!shortcut->isAmbiguous() || shortcut->key().isEmpty()) return false;
    // Compared as a bare key, the same form letterOf gives.
    const int key = shortcut->key()[0].key() & ~Qt::KeyboardModifierMask;
    QAction* chosen = nullptr;
    bool chosenInitial = false;
    for (QAction* a : m_bar->actions()) {
      if (a->menu() || !a->isEnabled() || !a->isVisible() || letterOf(a->text()) != key) continue;
      const QString shown = QString(a->text()).remove('&').trimmed();
      // For "A&ctualizar" the shown text starts with A, not C, so it is not initial; "&Cancelar"
      // is. Cancelar then wins whatever their order on the bar.
      const bool initial = !shown.isEmpty() && shown.at(0).toUpper().unicode() == key;
      // The first match is kept unless a later one is initial and it is not, so among several
      // initial matches the first stays.
      if (!chosen || (initial && !chosenInitial)) {
        chosen = a;
        chosenInitial = initial;
      }
    }
    if (chosen) chosen->trigger();
    // The event is consumed even when no action matches, so Qt's taking turns never runs for a
    // shared letter.
    return true;
  }

 private:
  QMenuBar* m_bar;
};

}  // namespace

QAction* CommandBar::action(const QString& name) const {
  for (QAction* a : actions)
    if (a && a->objectName() == name) return a;
  return nullptr;
}

const Command* CommandBar::command(const QAction* action) const {
  for (size_t i = 0; i < actions.size(); ++i)
    if (action && actions[i] == action) return &commands[i];
  return nullptr;
}

CommandBar buildCommandBar(QWidget* owner, const CommandBarSpec& spec,
                           const std::vector<Command>& commands) {
  CommandBar bar;
  bar.toolBar = spec.toolBar;
  if (!bar.toolBar) {
    bar.toolBar = new QToolBar(owner);
    bar.toolBar->setObjectName(QStringLiteral("Toolbar"));
    bar.toolBar->setMovable(false);
    bar.toolBar->setIconSize(QSize(24, 24));
  }
  // One per bar, however many tables build into it.
  if (spec.menuBar && !spec.menuBar->property("veltaSharedLetters").toBool()) {
    spec.menuBar->setProperty("veltaSharedLetters", true);
    new SharedLetters(spec.menuBar);
  }
  const bool onActions = spec.pictures == CommandBarSpec::Pictures::OnActions;
  auto picture = [&spec](int image) {
    // Pictures are numbered from 1; a number outside the list, or no list, gives an empty icon.
    return spec.images && image >= 1 && image <= spec.images->size() ? spec.images->at(image - 1)
                                                                     : QIcon();
  };

  std::map<int, size_t> places;  // toolbar place -> the command shown there
  // Places continue after whatever the given toolbar already holds: with 2 actions on it, the
  // first automatic place is 3.
  int next = static_cast<int>(bar.toolBar->actions().size()) + 1;
  for (size_t i = 0; i < commands.size(); ++i) {
    const Command& c = commands[i];
    QMenu* into = c.menu >= 0 && c.menu < static_cast<int>(spec.menus.size())
                      ? spec.menus[static_cast<size_t>(c.menu)]
                      : nullptr;
    QAction* a = nullptr;
    if (c.kind == Command::Kind::DropDown) {
      // Its button is made at its place; it stands on no menu.
      const int place = c.button == Command::kNextButton ? next : c.button;
      if (place > 0) {
        places[place] = i;
        next = place + 1;
      }
      // A null placeholder keeps the actions aligned with the commands until the second pass fills
      // it.
      bar.actions.push_back(nullptr);
      continue;
    }
    if (c.kind == Command::Kind::Separator) {
      a = into ? into->addSeparator() : new QAction(owner);
      a->setSeparator(true);
    } else if (c.kind == Command::Kind::Submenu) {
      a = spec.menus.at(static_cast<size_t>(c.submenu))->menuAction();
      if (into)
        into->addAction(a);
      else if (spec.menuBar)
        spec.menuBar->addAction(a);
    } else {
      a = new QAction(c.caption, owner);
      if (!c.tip.isNull()) a->setToolTip(c.tip);
      if (c.run) {
        QObject::connect(a, &QAction::triggered, owner, [a, run = c.run, rule = spec.trigger] {
          if (rule)
            rule(a, run);
          else
            run();
        });
      }
      if (into)
        into->addAction(a);
      else if (spec.menuBar)
        spec.menuBar->addAction(a);
      const int place = c.button == Command::kNextButton ? next : c.button;
      if (place > 0) {
        places[place] = i;
        next = place + 1;
        if (onActions) {
          a->setIcon(picture(c.image));
          if (!spec.picturesInMenus) a->setIconVisibleInMenu(false);
        }
      }
    }
    a->setObjectName(c.name);
    bar.actions.push_back(a);
  }

  // With places {3, 5}, buttons gets 5 null slots, the loop runs 3 to 5, and place 4 becomes a
  // separator named "Toolbar4".
  const int first = places.empty() ? 1 : places.begin()->first;
  const int last = places.empty() ? 0 : places.rbegin()->first;
  bar.buttons.assign(static_cast<size_t>(last), nullptr);
  for (int place = first; place <= last; ++place) {
    const auto found = places.find(place);
    if (found == places.end()) {
      bar.toolBar->addSeparator()->setObjectName(QStringLiteral("Toolbar%1").arg(place));
      continue;
    }
    const Command& c = commands[found->second];
    if (c.kind == Command::Kind::DropDown) {
      auto* button = new QToolButton(owner);
      button->setObjectName(c.name);
      button->setText(QString(c.caption).remove('&'));
      button->setToolTip(c.tip.isNull() ? button->text() : c.tip);
      button->setIcon(picture(c.image));
      button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
      button->setPopupMode(QToolButton::InstantPopup);
      button->setMenu(spec.menus.at(static_cast<size_t>(c.submenu)));
      QAction* a = bar.toolBar->addWidget(button);
      a->setObjectName(c.name);
      // The toolbar's widget action replaces the placeholder, so action() finds the drop-down by
      // name.
      bar.actions[found->second] = a;
      bar.buttons[static_cast<size_t>(place - 1)] = button;
      continue;
    }
    QAction* a = bar.actions[found->second];
    // Here the action itself carries its picture, set in the first pass, and its buttons slot
    // stays null.
    if (onActions) {
      bar.toolBar->addAction(a);
      continue;
    }
    auto* button = new ToolbarButton(a, picture(c.image), bar.toolBar);
    button->setObjectName(QStringLiteral("Toolbar(%1)").arg(place));
    bar.buttons[static_cast<size_t>(place - 1)] = button;
  }
  // Copied so command() can map an action back to its command by index.
  bar.commands = commands;
  return bar;
}

}  // namespace widgets
