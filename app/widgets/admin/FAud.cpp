/*
 * Shows the audit log in a modal dialog. The model is filled from the services' audit object, and
 * a header click re-sorts through the model. Baja empties the log after a Yes and then refills the
 * list. Column widths are set once, on the first show, from the list's width.
 */
#include "widgets/admin/FAud.h"

#include "admin/FAudModel.h"
#include "core/ClsAuditoria.h"
#include "core/Messages.h"
#include "core/MessagesExtra.h"
#include "widgets/common/CommandBar.h"
#include "widgets/common/HourglassGuard.h"
#include "widgets/dialogs/MsgBox.h"

#include <QAction>
#include <QHeaderView>
#include <QMenuBar>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {
QString msg(int id) { return QString::fromStdString(GetMsg(id)); }
}  // namespace

FAud::FAud(QWidget* parent, const Services& context) : QDialog(parent), m_services(context) {
  setObjectName(QStringLiteral("FAud"));
  setWindowTitle(msg(405));
  auto* menuBar = new QMenuBar(this);
  widgets::CommandBarSpec spec;
  spec.menuBar = menuBar;
  spec.images = &widgets::imgOf(m_services);
  // Actions come back in the order of the table, so index 0 is Baja and 1 is Salir. The toolbar
  // captions are the menu captions without the '&'.
  const widgets::CommandBar bar = widgets::buildCommandBar(
      this, spec,
      {{"mnuBaja", msg(115), msg(115).remove('&'), 9, [this] { Baja(); }},
       {"mnuSalir", " " + msg(154), msg(154).remove('&'), 2, [this] { Salir(); }}});
  m_baja = bar.actions[0];
  m_salir = bar.actions[1];
  QToolBar* toolBar = bar.toolBar;

  m_model = new FAudModel(this);
  m_model->setCaptions({msg(219), msg(204), msg(398)});
  m_list = new QTreeView(this);
  m_list->setObjectName(QStringLiteral("Lst"));
  m_list->setRootIsDecorated(false);
  m_list->setUniformRowHeights(true);
  m_list->setModel(m_model);
  m_list->setToolTip(msg(225));
  m_list->header()->setSectionsClickable(true);
  // The model picks the new sort column and direction. The indicator is then read back from its
  // sort state, so it matches the rows.
  connect(m_list->header(), &QHeaderView::sectionClicked, this, [this](int column) {
    m_model->sortClick(column);
    m_list->header()->setSortIndicatorShown(true);
    m_list->header()->setSortIndicator(
        column, m_model->sortState().ascending() ? Qt::AscendingOrder : Qt::DescendingOrder);
  });

  auto* layout = new QVBoxLayout(this);
  layout->setMenuBar(menuBar);
  layout->addWidget(toolBar);
  layout->addWidget(m_list, 1);
  resize(760, 420);
  fill();
}

void FAud::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only the first show sizes the columns, so widths the operator changed survive a later show.
  if (m_columnsSized) return;
  m_columnsSized = true;
  const int width = m_list->viewport()->width();
  // The date and time must be readable whole, even in a narrow window.
  m_list->header()->resizeSection(
      0, std::max(
             width * 2 / 10,
             m_list->fontMetrics().horizontalAdvance(QStringLiteral("00-00-0000 00:00:00")) + 16));
  // With a viewport 700 wide, column 0 gets 140, or the sample text's width plus 16 if that is
  // wider; column 1 gets 420 and column 2 gets 140.
  m_list->header()->resizeSection(1, width * 6 / 10);
  m_list->header()->resizeSection(2, width * 2 / 10);
}

void FAud::fill() {
  HourglassGuard wait;
  if (objects().audit())
    objects().audit()->GetRecords(*m_model);
  else
    m_model->clear();
  // Reapplies the current sort to the freshly loaded rows. Without an audit object the list is
  // left empty.
  m_model->resort();
}

void FAud::Baja() {
  if (m_model->rowCount() == 0) {
    MsgBox(336, msgbox::Exclamation, {}, {}, this);
    return;
  }
  if (MsgBox(194, msgbox::YesNo | msgbox::Question, {}, {}, this) != msgbox::Yes) return;
  // A result other than 1 from Borrar, or no audit object at all, counts as failure. The box names
  // the log file in the data folder and, when there is an audit object, the reason it gave.
  if (!objects().audit() || objects().audit()->Borrar() != 1) {
    const std::string cause =
        objects().audit() ? ": " + fileReason(objects().audit()->removeFailure()) : std::string();
    MsgBox(320, msgbox::Critical, {}, "\n" + objects().dataFolder() + "VELTA.AUD" + cause, this);
  }
  // The list is refilled in every case, so it shows what the log holds after the attempt.
  fill();
}

void FAud::Salir() { close(); }

void openFAud(QWidget* parent, const Services& context) {
  FAud window(parent, context);
  window.exec();
}
