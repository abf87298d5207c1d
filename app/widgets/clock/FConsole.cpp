/*
 * Runs the collection console: a timer starts each polling cycle, which calls collect::PollClocks
 * and then reads the console file's new lines into a sortable list. The seams connect a cycle to
 * the window through the progress list, the status label and m_abort, which a command or a close
 * sets to stop the cycle. The pause and exit commands share one menu and the toolbar. Each cycle
 * stops the timer and restarts it only when the window is not closing and not paused, so cycles
 * never overlap. The main window is minimized while the console exists and restored when it is
 * destroyed.
 */
#include "widgets/clock/FConsole.h"

#include "core/ClsCfgFile.h"
#include "core/ClsListaRelojes.h"
#include "core/Messages.h"
#include "widgets/common/BusyGuard.h"
#include "widgets/common/CommandBar.h"
#include "widgets/common/ExchangeScope.h"
#include "widgets/common/HourglassGuard.h"
#include "widgets/common/MainWindowHost.h"
#include "widgets/common/ProgressListWidget.h"

#include <clocklink/ClsMirsol.h>
#include <clocklink/ClsModem.h>

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString msg(int n) { return QString::fromStdString(GetMsg(n)); }

// Rows sort on their line number in column 0 (a text sort put line 10000 before 9999).
class RecordItem : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;
  bool operator<(const QTreeWidgetItem& other) const override {
    // An item not yet in a tree compares on column 0.
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    if (column == 0) return data(0, Qt::UserRole).toInt() < other.data(0, Qt::UserRole).toInt();
    return QTreeWidgetItem::operator<(other);
  }
};

// "Str" of a non-negative number: one leading blank.
QString str(int64_t n) { return QStringLiteral(" ") + QString::number(n); }

}  // namespace

FConsole::FConsole(QWidget* parent, const Services& context)
    : QDialog(parent), m_services(context) {
  setObjectName("FConsole");
  BusyGuard::hand(this, services());
  setWindowTitle(msg(406));
  m_timer = new QTimer(this);
  m_timer->setObjectName("Cronometro");
  m_lbl = new QLabel(this);
  m_lbl->setObjectName("Lbl");
  auto* label2 = new QLabel(msg(295), this);
  label2->setObjectName("Label2");
  m_total = new QLabel(QStringLiteral("0/0"), this);
  m_total->setObjectName("TTotal");
  m_lista = new QTreeWidget(this);
  m_lista->setObjectName("ListaReg");
  m_lista->setRootIsDecorated(false);
  m_lista->setToolTip(msg(225));
  m_lstP = new ProgressListWidget(this);
  m_lstP->setObjectName("LstP");
  m_lstP->setMaximumHeight(90);
  // These seams are how PollClocks reports progress and text to the window and asks whether it
  // must stop.
  m_seams.list = m_lstP;
  m_seams.label = [this](const std::string& t) { m_lbl->setText(QString::fromStdString(t)); };
  m_seams.stopRequested = [this] { return m_abort; };

  const QList<QIcon>* images = &widgets::imgToolOf(context);
  auto* toolbar = new QToolBar(this);
  toolbar->setObjectName("Toolbar");
  auto* menu = new QMenuBar(this);
  widgets::CommandBarSpec spec;
  spec.menuBar = menu;
  spec.menus = {menu->addMenu(msg(406))};
  spec.toolBar = toolbar;
  spec.images = images;
  spec.pictures = widgets::CommandBarSpec::Pictures::OnActions;
  const widgets::CommandBar bar =
      widgets::buildCommandBar(this, spec,
                               {{"mnu0", msg(408), msg(408), 12, [this] { menuCommand(0); }, 0},
                                {"mnu1", msg(154), msg(154), 10, [this] { menuCommand(1); }, 0}});
  // m_mnu[0] is kept because pausing rewrites its text, tooltip and icon.
  m_mnu[0] = bar.actions[0];
  m_mnu[1] = bar.actions[1];

  auto* lblFrame = new QGroupBox(this);
  auto* lblRow = new QHBoxLayout(lblFrame);
  lblRow->addWidget(m_lbl, 1);
  lblRow->addWidget(label2);
  lblRow->addWidget(m_total);
  auto* listFrame = new QGroupBox(msg(272), this);
  auto* listBox = new QVBoxLayout(listFrame);
  listBox->addWidget(m_lista);
  auto* layout = new QVBoxLayout(this);
  layout->setMenuBar(menu);
  layout->addWidget(toolbar);
  layout->addWidget(lblFrame);
  layout->addWidget(listFrame, 1);
  layout->addWidget(m_lstP);
  resize(720, 480);

  // The hourglass covers the header setup and the first read of the file.
  HourglassGuard hourglass;
  const Services* ctx = services().forRun();
  // Column 5's header depends on configuration: ModoLegajo 1 takes precedence over the touch clock
  // type (m_TipoNumero 2).
  const bool legajo = ctx && ctx->cfg()->ModoLegajo == 1;
  const bool touch = ctx && ctx->clocks()->m_TipoNumero == 2;
  m_lista->setHeaderLabels({msg(254), msg(219), msg(227), msg(274), msg(231),
                            msg(legajo  ? 235
                                : touch ? 296
                                        : 288),
                            msg(204)});
  // Widths are in units of 40 pixels, so column 6 gets 6 × 40 = 240.
  const int widths[] = {2, 3, 2, 1, 1, 2, 6};
  for (int c = 0; c < 7; ++c) m_lista->setColumnWidth(c, widths[c] * 40);
  m_lista->header()->setSectionsClickable(true);
  connect(m_lista->header(), &QHeaderView::sectionClicked, this, &FConsole::sortBy);
  // Descending order on column 0 matches the initial m_sortColumn 0 and m_ascending false, so a
  // first click on that header switches it to ascending.
  m_lista->sortItems(0, Qt::DescendingOrder);
  ReadFile(true);

  services().setCancel(0);
  // A close during a cycle cuts the clock's and the modem's waits short.
  BusyGuard::onCancel(this, [this] { services().setCancel(1); });
  connect(m_timer, &QTimer::timeout, this, &FConsole::onTick);
  // A period of 0 or less runs no cycles: the console only shows the file.
  const int64_t period = ctx ? int64_t{ctx->cfg()->FrecOnline} * 1000 : 0;
  if (period > 0) {
    m_timer->setInterval(static_cast<int>(std::min<int64_t>(period, 0x7FFFFFFF)));
    m_timer->start();
  }
  // Restored in the destructor.
  if (MainWindowHost* h = widgets::hostOf(context)) h->setMinimized(true);
}

FConsole::~FConsole() {
  // The clock object's cancel flag is cleared so that a close that cancelled a cycle does not
  // leave it set for later windows.
  if (const Services* ctx = services().forRun()) ctx->mirsol()->SetCancel(0);
  if (MainWindowHost* h = widgets::hostOf(services())) h->setMinimized(false);
}

std::optional<collect::ConsoleSettings> FConsole::consoleSettings() const {
  if (const Services* ctx = services().forRun())
    return collect::consoleSettingsOf(ctx->dataFolder(), &*ctx->cfg(), &*ctx->clocks());
  return std::nullopt;
}

void FConsole::ReadFile(bool firstFill) {
  const std::optional<collect::ConsoleSettings> settings = consoleSettings();
  if (!settings) return;
  // The count of lines already shown is passed to readNew, and total is later shown as the second
  // figure of the counter.
  int32_t total = m_file.shownLines();
  const auto rows = m_file.readNew(*settings, total);
  // A console file that is refused (a FIFO, a link, one far too large) says so in the window's
  // list, in red, on every read while it is refused: each cycle clears the list, and an
  // operator coming back to an unattended console must still see why it shows nothing. A box
  // would stop the cycles.
  if (!m_file.error().empty()) m_lstP->add(GetMsg(386) + ": " + m_file.error(), kRedLine);
  // With no new rows and a zero total, the list and the counter are left as they are.
  if (rows.empty() && total == 0) return;
  HourglassGuard hourglass;
  // Sorting is off while rows are added so that the tree is not re-sorted on each insert; it is
  // sorted once afterwards in the user's chosen order.
  m_lista->setSortingEnabled(false);
  for (const collect::ConsoleRow& r : rows) {
    auto* item = new RecordItem;
    for (int c = 0; c < 7; ++c) item->setText(c, QString::fromStdString(r.cells[c]));
    item->setData(0, Qt::UserRole, r.line);
    QFont f = m_lista->font();
    // Red rows are shown in red; the second pass below leaves them bold only when the row itself
    // is bold.
    f.setBold(r.bold || r.red);
    for (int c = 0; c < 7; ++c) {
      item->setFont(c, f);
      if (r.red) item->setForeground(c, QColor(255, 0, 0));
    }
    if (r.red && !r.bold) {
      f.setBold(false);
      for (int c = 0; c < 7; ++c) item->setFont(c, f);
    }
    m_lista->addTopLevelItem(item);
  }
  m_lista->sortItems(m_sortColumn, m_ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
  const Services* ctx = services().forRun();
  // A negative MaxConsole allows no rows, and with no services the limit is 200.
  const int maxRows = ctx ? std::max<int>(ctx->cfg()->MaxConsole, 0) : 200;
  while (m_lista->topLevelItemCount() > maxRows)
    delete m_lista->takeTopLevelItem(firstFill ? 0 : m_lista->topLevelItemCount() - 1);
  // The counter shows rows kept over total, for example " 200/ 350".
  m_total->setText(str(m_lista->topLevelItemCount()) + "/" + str(total));
}

void FConsole::sortBy(int column) {
  // A new column starts ascending, and clicking the same column again reverses the order.
  if (column != m_sortColumn) {
    m_sortColumn = column;
    m_ascending = true;
  } else {
    m_ascending = !m_ascending;
  }
  m_lista->sortItems(m_sortColumn, m_ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void FConsole::onTick() {
  // The timer is stopped for the whole cycle so that a long poll cannot start another one on top
  // of itself.
  m_timer->stop();
  ExchangeScope exchange(this, ExchangeScope::Cursor::Normal);
  if (const Services* ctx = services().forRun())
    collect::PollClocks(*ctx, collect::PassMode::Console, m_seams);
  m_lstP->clear();
  ReadFile(false);
  // This reports whether a close arrived during the cycle, in which case the timer must not be
  // restarted.
  const bool closeCame = exchange.endAndCheckClose();
  ++m_cycles;
  const bool closing = closeCame || !isVisible();
  // The stop request applies only to the cycle that has just ended.
  m_abort = false;
  if (!closing && !m_paused) m_timer->start();
}

bool FConsole::busy() const { return BusyGuard::busy(this); }

void FConsole::menuCommand(int index) {
  // During a cycle, either command only asks the cycle to stop; the operator repeats it
  // afterwards.
  if (busy()) {
    m_abort = true;
    return;
  }
  const Services* ctx = services().forRun();
  if (index == 0) {
    m_paused = !m_paused;
    const int text = m_paused ? 409 : 408;
    m_mnu[0]->setText(msg(text));
    m_mnu[0]->setToolTip(msg(text));
    m_mnu[0]->setIcon(widgets::imgToolOf(services()).value(m_paused ? 8 : 11));
    // Resuming restarts the timer only when a positive period was configured, so a console that
    // never polls stays idle.
    if (m_paused)
      m_timer->stop();
    else if (m_timer->interval() > 0 && ctx && ctx->cfg()->FrecOnline > 0)
      m_timer->start();
  } else {
    // The console file is trimmed to MaxConsole (200 without services) before the window closes.
    if (const std::optional<collect::ConsoleSettings> settings = consoleSettings())
      collect::DepurarConsola(settings->dataFolder, ctx ? ctx->cfg()->MaxConsole : 200);
    close();
  }
}

void FConsole::closeEvent(QCloseEvent* event) {
  // m_abort is set before the close is deferred, so a running PollClocks sees the stop request
  // through stopRequested.
  m_abort = true;
  m_timer->stop();
  // A cycle on the stack is told to stop; the window goes once it has returned.
  if (BusyGuard::deferClose(this, event)) return;
  event->accept();
}

// Escape goes through closeEvent, so it also stops the timer and waits for a running cycle.
void FConsole::reject() { close(); }
