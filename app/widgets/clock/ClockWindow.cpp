/*
 * Builds the common clock dialog: the constructor lays out a menu bar, a toolbar and a body
 * layout, then clears the services' cancel flag and registers BusyGuard hooks that refresh the
 * commands and set the flag on cancel. Subclasses call addMenu before addCommands, because the
 * command spec copies m_menus at the moment of the call, and rows can only name menus that already
 * exist. updateCommands turns every tracked action off while BusyGuard reports busy and restores
 * the saved states afterwards. Both closeEvent and reject go through BusyGuard, so a close during
 * an exchange waits for it.
 */
#include "widgets/clock/ClockWindow.h"

#include "core/Messages.h"
#include "widgets/common/BusyGuard.h"
#include "widgets/common/CommandBar.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QVBoxLayout>

ClockWindow::ClockWindow(QWidget* parent, const char* name, int captionMsg, Images images,
                         const Services& context)
    : QDialog(parent), m_services(context) {
  setObjectName(name);
  BusyGuard::hand(this, services());
  setWindowTitle(QString::fromStdString(GetMsg(captionMsg)));
  setModal(true);
  // Img selects the program's image list, and any other value selects the tool image list.
  m_images = images == Images::Img ? widgets::imgOf(context) : widgets::imgToolOf(context);

  m_menuBar = new QMenuBar(this);
  m_toolBar = new QToolBar(this);
  m_toolBar->setObjectName("Toolbar");
  m_toolBar->setMovable(false);
  m_toolBar->setIconSize(QSize(24, 24));
  m_body = new QVBoxLayout;
  auto* layout = new QVBoxLayout(this);
  layout->setMenuBar(m_menuBar);
  layout->addWidget(m_toolBar);
  layout->addLayout(m_body, 1);

  // The flag is cleared before the cancel hook is registered, so only a cancel made in this window
  // can set it.
  services().setCancel(0);
  BusyGuard::onChange(this, [this] { updateCommands(); });
  BusyGuard::onCancel(this, [this] { services().setCancel(1); });
}

widgets::Command ClockWindow::commandRow(const char* name, int captionMsg, int image,
                                         std::function<void()> run) {
  widgets::Command row;
  row.name = QString::fromLatin1(name);
  row.caption = QString::fromStdString(GetMsg(captionMsg));
  row.tip = QString(row.caption).remove('&');
  row.image = image;
  row.run = std::move(run);
  return row;
}

int ClockWindow::addMenu(const QString& title) {
  m_menus.push_back(m_menuBar->addMenu(title));
  // The returned index is the menu's position in m_menus: the first call gives 0, and the second
  // gives 1.
  return static_cast<int>(m_menus.size()) - 1;
}

std::vector<QAction*> ClockWindow::addCommands(const std::vector<widgets::Command>& commands) {
  widgets::CommandBarSpec spec;
  spec.menuBar = m_menuBar;
  spec.menus = m_menus;
  spec.toolBar = m_toolBar;
  spec.images = &m_images;
  spec.trigger = [this](QAction* a, const std::function<void()>& run) {
    // A queued toolbar click can arrive after the command went off, or after the window it
    // belongs to was closed (shown once, hidden since).
    if (a->isEnabled() && !BusyGuard::closed(this)) run();
  };
  const std::vector<QAction*> made = widgets::buildCommandBar(this, spec, commands).actions;
  // Only non-null actions are kept for busy toggling, but the caller still receives the vector
  // exactly as buildCommandBar produced it.
  for (QAction* a : made)
    if (a) m_commands.push_back(a);
  return made;
}

void ClockWindow::addOkCancel(std::function<void()> ok) {
  addCommands(
      {commandRow("mnu0", 108, 1, std::move(ok)), commandRow("mnu1", 123, 2, [this] { close(); })});
}

void ClockWindow::updateCommands() {
  // Each command's current state is saved before it is disabled, so commands that a subclass had
  // switched off stay off after the exchange.
  if (BusyGuard::busy(this)) {
    m_wanted.clear();
    for (QAction* a : m_commands) {
      m_wanted.push_back(a->isEnabled());
      a->setEnabled(false);
    }
  } else if (m_wanted.size() == m_commands.size()) {
    for (size_t i = 0; i < m_commands.size(); ++i) m_commands[i]->setEnabled(m_wanted[i]);
  }
}

void ClockWindow::closeEvent(QCloseEvent* e) {
  // When BusyGuard takes the event, the close is postponed until the exchange returns.
  if (BusyGuard::deferClose(this, e)) return;
  QDialog::closeEvent(e);
}

void ClockWindow::reject() {
  if (BusyGuard::busy(this)) {
    // Escape during an exchange schedules the close without an event, instead of dismissing the
    // dialog under the running call.
    BusyGuard::deferClose(this, nullptr);
    return;
  }
  QDialog::reject();
}
