/*
 * Builds the manual-read window. A drive list and a folder tree choose the target folder, a line
 * edit holds the file name, a check box says whether duplicates are dropped, and a progress list
 * reports the run. The constructor loads the clock's folder and proposed name from the services.
 * read() then hands these to collect::ManualRead, whose hooks open the exchange guard, ask about
 * an existing file and run the FTP or RSH shipping windows. m_followFolder ties setFolder,
 * showFolder and eventFilter together, keeping the chosen folder centred while the file-system
 * model fills until the operator clicks, scrolls or types in the tree.
 */
#include "widgets/clock/FLeer.h"

#include "core/ClsCfgFile.h"
#include "core/ClsListaRelojes.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "widgets/clock/FFtp.h"
#include "widgets/clock/FRsh.h"
#include "widgets/common/HourglassGuard.h"
#include "widgets/common/ProgressListWidget.h"
#include "widgets/dialogs/FrmMsg.h"
#include "widgets/dialogs/MsgBoxReporter.h"

#include <clocklink/ClsMirsol.h>
#include <clocklink/ClsModem.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

using clocklink::kFailure;

namespace {
// Looks message n up through GetMsg and converts it for use as a widget caption.
QString msgText(int n) { return QString::fromStdString(GetMsg(n)); }
}  // namespace

FLeer::FLeer(QWidget* parent, const Services& context)
    : ClockWindow(parent, "FLeer", 233, Images::ImgTool, context) {
  // The main toolbar's pictures: reading the records, and leaving.
  const auto commands = addCommands({commandRow("mnu0", 108, 2, [this] { mnu(0); }),
                                     commandRow("mnu1", 154, 10, [this] { mnu(1); })});
  // addCommands returns the actions in the order of the rows given, so index 0 is the read command
  // and 1 is exit; mnuAction and mnu rely on this order.
  m_read = commands[0];
  m_exit = commands[1];

  m_drive = new QComboBox(this);
  m_drive->setObjectName("Drive1");
  // Only volumes reported valid and ready get a row, so every entry is a root path that setFolder
  // can take; with no such volume the combo stays empty.
  for (const QStorageInfo& v : QStorageInfo::mountedVolumes())
    if (v.isValid() && v.isReady()) m_drive->addItem(v.rootPath());
  m_model = new QFileSystemModel(this);
  // Only directories are listed, without the "." and ".." rows.
  m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
  // Setting the root starts the model's loading; rows arrive later through rowsInserted and
  // layoutChanged.
  m_model->setRootPath("/");
  m_dir = new QTreeView(this);
  m_dir->setObjectName("Dir1");
  m_dir->setModel(m_model);
  // Column 0 holds the name; the other columns are hidden so the tree shows names only.
  for (int c = 1; c < m_model->columnCount(); ++c) m_dir->hideColumn(c);
  m_dir->header()->hide();
  // The filter on the tree itself sees key presses; mouse presses and wheel turns land on the
  // viewport, which gets the same filter further down.
  m_dir->installEventFilter(this);
  m_name = new QLineEdit(this);
  m_name->setObjectName("ArchivoReg");
  m_dropDup = new QCheckBox(msgText(215), this);
  m_dropDup->setObjectName("ChkRepetidos");
  m_multi = new QLabel(this);
  m_multi->setObjectName("LblMultiEmpresa");
  m_multi->setStyleSheet("color: rgb(0, 0, 255); font-weight: bold;");
  m_lst = new ProgressListWidget(this);
  m_lst->setObjectName("Lst");
  auto* header = new QLabel(msgText(233), this);
  header->setObjectName("LstHeader");
  header->setFrameShape(QFrame::StyledPanel);

  auto* nameBox = new QGroupBox(msgText(248), this);
  auto* nameLayout = new QVBoxLayout(nameBox);
  nameLayout->addWidget(m_name);
  auto* left = new QVBoxLayout;
  left->addWidget(m_drive);
  left->addWidget(m_dir, 1);
  left->addWidget(nameBox);
  left->addWidget(m_dropDup);
  left->addWidget(m_multi);
  auto* right = new QVBoxLayout;
  right->setSpacing(0);
  right->addWidget(header);
  right->addWidget(m_lst, 1);
  auto* row = new QHBoxLayout;
  row->addLayout(left, 2);
  row->addLayout(right, 3);
  body()->addLayout(row);
  resize(720, 420);

  connect(m_dir->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            // Moving the current row only records the folder; follow mode and expansion are left
            // alone until Enter goes through setFolder.
            if (current.isValid()) m_folder = m_model->filePath(current);
          });
  // activated fires only on the operator's choice, not on index changes made in code.
  connect(m_drive, &QComboBox::activated, this, &FLeer::driveChanged);
  // The folders come in as they are read and sorted after, each batch moving the chosen folder
  // down the list: it is brought back into view until the operator takes the list in hand.
  connect(m_model, &QFileSystemModel::rowsInserted, this, &FLeer::showFolder);
  connect(m_model, &QFileSystemModel::layoutChanged, this, &FLeer::showFolder);
  m_dir->viewport()->installEventFilter(this);

  // Load: the proposed name and the clock's folder; a folder that is not there keeps the
  // initial one and skips the shipping name.
  HourglassGuard hourglass;
  // forRun may give null; each use below checks ctx before dereferencing it.
  const Services* ctx = services().forRun();
  // With no services or an empty data folder the working directory is tried first; if setFolder
  // refuses it, m_folder stays empty.
  setFolder(QString::fromStdString(
      !ctx || ctx->dataFolder().empty() ? QDir::currentPath().toStdString() : ctx->dataFolder()));
  if (ctx) {
    const ClsListaRelojes& clock = *ctx->clocks();
    m_dropDup->setChecked(ctx->cfg()->EliminarDuplicados != 0);
    // The first proposal is built from the clock's own file name and date fields and the current
    // time.
    m_name->setText(QString::fromStdString(
        collect::proposedReadName(clock.M_Archivo, clock.m_ArchivoFecha, false, basic::Now())));
    // The shipping name replaces that proposal only when the clock's trimmed path is an existing
    // folder and SAPEnabled is 1; a refused path keeps both the first folder and the first name.
    if (setFolder(QString::fromStdString(basic::Trim(clock.m_Path))) && ctx->cfg()->SAPEnabled == 1)
      m_name->setText(QString::fromStdString(collect::proposedReadName({}, 0, true, basic::Now())));
  }
  // With MultiEmpresa at 1 the folder, drive and name are locked and the label tells why; without
  // services the window stays editable.
  const bool multi = ctx && ctx->cfg()->MultiEmpresa == 1;
  m_dir->setEnabled(!multi);
  m_name->setEnabled(!multi);
  m_drive->setEnabled(!multi);
  m_multi->setText(multi ? msgText(245) : QString());
  // The starting line goes into the progress list in blue.
  m_lst->add(GetMsg(270) + GetMsg(282), kBlueLine);
}

// Accepts only a non-empty path naming an existing directory. The path is made absolute and
// cleaned, e.g. "/home/data/../x" becomes "/home/x", then selected, and follow mode is turned back
// on so later model batches keep it centred.
bool FLeer::setFolder(const QString& path) {
  const QFileInfo info(path);
  if (path.isEmpty() || !info.isDir()) return false;
  m_folder = QDir::cleanPath(info.absoluteFilePath());
  const QModelIndex index = m_model->index(m_folder);
  m_dir->setCurrentIndex(index);
  m_followFolder = true;
  // Each ancestor is expanded so its children are fetched and the folder's row can be shown.
  for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) m_dir->expand(up);
  m_dir->expand(index);
  showFolder();
  return true;
}

void FLeer::showFolder() {
  // Centres the current row only while follow mode is on; once the operator has moved the tree,
  // the view stays where they left it.
  if (m_followFolder) m_dir->scrollTo(m_dir->currentIndex(), QAbstractItemView::PositionAtCenter);
}

void FLeer::showEvent(QShowEvent* event) {
  ClockWindow::showEvent(event);
  // Centres again when the window appears, after the constructor's setFolder ran while it was
  // still hidden.
  showFolder();
}

void FLeer::driveChanged(int index) {
  // A drive that is not ready is ignored: the folder stays.
  setFolder(m_drive->itemText(index));
}

// A mouse press, wheel turn or key on the tree or its viewport ends follow mode. Enter or Return
// on the tree commits the current row through setFolder and is consumed, even with no valid row;
// other events go on to the base filter.
bool FLeer::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == m_dir || watched == m_dir->viewport()) &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Wheel ||
       event->type() == QEvent::KeyPress))
    m_followFolder = false;
  if (watched == m_dir && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      const QModelIndex current = m_dir->currentIndex();
      if (current.isValid()) setFolder(m_model->filePath(current));
      return true;
    }
  }
  return ClockWindow::eventFilter(watched, event);
}

void FLeer::setCaption(QAction* a, int msg) {
  a->setText(msgText(msg));
  // The caption keeps '&' for the mnemonic, while the tooltip drops it, e.g. "&Read" becomes
  // "Read".
  a->setToolTip(msgText(msg).remove('&'));
}

// Index 1 clears the cancel flag and closes. Otherwise, while a read runs the command becomes a
// cancel request: the flag is set, the read caption is restored and exit is allowed again. When no
// read runs, a read starts.
void FLeer::mnu(int index) {
  if (index == 1) {
    services().setCancel(0);
    close();
    return;
  }
  if (reading()) {
    services().setCancel(1);
    setCaption(m_read, 108);
    m_exit->setEnabled(true);
    return;
  }
  read();
}

void FLeer::read() {
  const Services* ctx = services().forRun();
  collect::ManualRead::Hooks hooks;
  // Clears the shared text, shows the question with three button captions over this window, and
  // returns the operator's choice to ManualRead.
  hooks.askExisting = [this](const std::string& text) {
    const QList<QIcon>* images = &widgets::imgOf(services());
    gSharedText->clear();
    return FrmMsg::Msg(text, GetMsg(109), GetMsg(152), GetMsg(123), 0, images, this).choice;
  };
  hooks.started = [this] {
    // m_exchange keeps the guard alive across the whole run, so reading() reports 1 and the read
    // command acts as cancel until the reset below.
    m_exchange.emplace(this, ExchangeScope::Cursor::Normal);
    setCaption(m_read, 123);
    m_exit->setEnabled(false);
  };
  // The shipping windows leave their result in the settings.
  hooks.shipFtp = [this, &ctx] {
    FFtp w(ctx ? &*ctx->cfg() : nullptr, this);
    w.exec();
    return ctx ? ctx->cfg()->tmpReturnValue : statusCode(kFailure);
  };
  hooks.shipRsh = [this, &ctx] {
    FRsh w(ctx ? &*ctx->cfg() : nullptr, this);
    w.exec();
    return ctx ? ctx->cfg()->tmpReturnValue : statusCode(kFailure);
  };
  MsgBoxReporter boxes(this);
  collect::ManualRead run(*m_lst, boxes, std::move(hooks));
  // Starts as Failed, so with no services the window ends as after a failed read.
  collect::ManualRead::Outcome outcome = collect::ManualRead::Outcome::Failed;
  if (ctx)
    outcome = run.run(*ctx, m_folder.toStdString(), m_name->text().toStdString(),
                      m_dropDup->isChecked() ? 1 : 0);
  else
    boxes.inform(337, msgbox::Critical);
  // The guard is released whatever the outcome, so reading() is 0 before the commands are set.
  m_exchange.reset();
  // ReadAgain sends the focus to the name so another can be typed; Refused changes nothing. Done
  // restores the caption and falls into Failed, which disables reading and enables exit, leaving
  // one read per opening.
  switch (outcome) {
    case collect::ManualRead::Outcome::ReadAgain:
      m_name->setFocus();
      break;
    case collect::ManualRead::Outcome::Refused:
      break;
    case collect::ManualRead::Outcome::Done:
      setCaption(m_read, 108);
      [[fallthrough]];
    case collect::ManualRead::Outcome::Failed:
      m_read->setEnabled(false);
      m_exit->setEnabled(true);
      break;
  }
}
