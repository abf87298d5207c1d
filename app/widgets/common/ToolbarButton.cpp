#include "widgets/common/ToolbarButton.h"

#include <QAction>
#include <QToolBar>

ToolbarButton::ToolbarButton(QAction* command, const QIcon& picture, QToolBar* bar)
    : QToolButton(bar), m_command(command) {
  setAutoRaise(true);
  setFocusPolicy(Qt::NoFocus);
  setIconSize(bar->iconSize());
  m_slot = bar->addWidget(this);
  setPicture(picture);
  follow();
  connect(command, &QAction::changed, this, &ToolbarButton::follow);
  connect(this, &QToolButton::clicked, command, &QAction::trigger);
}

void ToolbarButton::setPicture(const QIcon& picture) {
  setIcon(picture);
  m_slot->setIcon(picture);
  setToolButtonStyle(picture.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
}

namespace {
// The caption without its mnemonic ("&&" stays a literal "&"): the command's letter belongs
// to its menu bar entry alone. A button bound to the same Alt+letter would make Qt's shortcut
// map find two bindings for it, and Qt then fires neither.
QString withoutMnemonic(const QString& caption) {
  QString shown;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] != '&') {
      shown += caption[i];
    } else if (i + 1 < caption.size() && caption[i + 1] == '&') {
      shown += QStringLiteral("&&");
      ++i;
    }
  }
  return shown;
}
}  // namespace

void ToolbarButton::follow() {
  const QString caption = m_command->text();
  setText(withoutMnemonic(caption));
  setToolTip(caption.trimmed());  // a caption may lead with a blank in its menu
  m_slot->setText(caption);
  m_slot->setToolTip(toolTip());
  setEnabled(m_command->isEnabled());
  m_slot->setVisible(m_command->isVisible());
}
