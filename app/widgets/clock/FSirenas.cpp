/*
 * Shows the current clock's siren schedule in a list and edits it through the clock. LeerSirenas
 * reads the entries with a progress bar, converts them to rows using the day list m_days chosen by
 * clock model, and refills the list; add, delete and delete-all each end by calling it again. The
 * fields show the selected row and become editable only in edit mode. mnu(0) enters edit mode,
 * then on its next call validates with vTodo and sends with fAltaSirena. m_editMode and
 * m_fieldsEnabled drive applyRules, which sets the command states except while an exchange keeps
 * the window busy.
 */
#include "widgets/clock/FSirenas.h"

#include "core/ClsListaRelojes.h"
#include "core/Messages.h"
#include "widgets/common/BusyGuard.h"
#include "widgets/common/ExchangeScope.h"
#include "widgets/dialogs/MsgBox.h"
#include "widgets/dialogs/MsgBoxReporter.h"

#include <clocklink/ClsMirsol.h>
#include <clocklink/CollectionStatus.h>

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpressionValidator>
#include <QTreeWidget>

#include <algorithm>

namespace {
QString msgText(int n) { return QString::fromStdString(GetMsg(n)); }

// Two-digit boxes: "24" can be typed, so the hour check sees it and refuses it.
QLineEdit* twoDigits(QWidget* parent, const char* name) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  box->setMaxLength(2);
  // Accepts zero to two digits, an empty box included, with no range limit; ranges are left to the
  // validation step.
  box->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,2}"), box));
  box->setMaximumWidth(40);
  return box;
}
}  // namespace

FSirenas::FSirenas(QWidget* parent, const Services& context)
    : ClockWindow(parent, "FSirenas", 268, Images::Img, context) {
  const auto commands = addCommands({commandRow("mnu0", 110, 8, [this] { mnu(0); }),
                                     commandRow("mnu1", 115, 9, [this] { mnu(1); }),
                                     commandRow("mnu2", 120, 7, [this] { mnu(2); }),
                                     commandRow("mnu3", 123, 10, [this] { mnu(3); }),
                                     commandRow("mnu4", 154, 2, [this] { mnu(4); })});
  // addCommands gives the actions in row order, so m_cmd[i] is the command that calls mnu(i).
  std::copy(commands.begin(), commands.end(), m_cmd.begin());

  m_lst = new QTreeWidget(this);
  m_lst->setObjectName("LstSir");
  m_lst->setRootIsDecorated(false);
  m_lst->setHeaderLabels({msgText(254), msgText(207), msgText(227), msgText(213), msgText(258)});
  m_lst->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  m_dias = new QComboBox(this);
  m_dias->setObjectName("ListaDias");
  m_sirenas = new QComboBox(this);
  m_sirenas->setObjectName("ListaSirenas");
  // Siren numbers 1 to 4, so a siren's combo index is its number minus 1; MostrarSirena and the
  // offsets in fAltaSirena and fBajaSirena rely on this.
  for (int n = 1; n <= 4; ++n) m_sirenas->addItem(QString::number(n));
  m_hora[0] = twoDigits(this, "MEdHora0");
  m_hora[1] = twoDigits(this, "MEdHora1");
  m_duracion = twoDigits(this, "MEdDuracion");
  m_mensaje = new QLabel(this);
  m_mensaje->setObjectName("LBLMensaje");

  const Services* ctx = services().forRun();
  // Without services model 0 is used. The order of the day list fixes the m_dias indexes that each
  // row's dayPos refers to.
  const int16_t modelo = ctx ? ctx->clocks()->m_Modelo : int16_t{0};
  m_days = collect::SirenSchedule::days(modelo);
  for (const collect::SirenDay& d : m_days) m_dias->addItem(QString::fromStdString(d.text));

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(msgText(207) + ":", this), 0, 0);
  grid->addWidget(m_dias, 0, 1);
  grid->addWidget(new QLabel(msgText(227) + ":", this), 1, 0);
  auto* time = new QHBoxLayout;
  time->addWidget(m_hora[0]);
  time->addWidget(new QLabel(":", this));
  time->addWidget(m_hora[1]);
  time->addStretch(1);
  grid->addLayout(time, 1, 1);
  grid->addWidget(new QLabel(msgText(213) + ":", this), 2, 0);
  grid->addWidget(m_duracion, 2, 1);
  grid->addWidget(new QLabel(msgText(258) + ":", this), 3, 0);
  grid->addWidget(m_sirenas, 3, 1);
  grid->setRowStretch(4, 1);
  auto* row = new QHBoxLayout;
  row->addWidget(m_lst, 3);
  row->addLayout(grid, 2);
  body()->addLayout(row, 1);
  m_progress = new QProgressBar(this);
  m_progress->setObjectName("PrgSirenas");
  // The range is fixed at kSirenEntries and shown as "done / total".
  m_progress->setRange(0, collect::kSirenEntries);
  m_progress->setFormat("%v / %m");
  m_progress->setVisible(false);
  auto* status = new QHBoxLayout;
  status->addWidget(m_mensaje, 1);
  status->addWidget(m_progress, 1);
  body()->addLayout(status);
  resize(640, 360);

  // Outside edit mode the current item's 1-based row is shown in the fields, and a null item (0)
  // clears them. In edit mode the operator's typing is kept.
  connect(m_lst, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (!m_editMode) MostrarSirena(item ? m_lst->indexOfTopLevelItem(item) + 1 : 0);
    applyRules();
  });

  // Fields start locked; CbiaEnabled also applies the command rules.
  CbiaEnabled(false);
  // Opened over the program's windows, the window shows itself before it reads the clock, so
  // the operator sees the reading go on.
  if (parent && parent->isVisible()) show();
  // The constructor reads the clock at once, so the exchange runs before the constructor returns.
  LeerSirenas();
  m_editMode = false;
}

void FSirenas::applyRules() {
  // While the window is busy the command states are left as the exchange set them. Delete needs
  // locked fields and a selected row, delete-all needs locked fields, and cancel needs edit mode;
  // m_cmd[0] and m_cmd[4] are not touched here.
  if (BusyGuard::busy(this)) return;
  m_cmd[1]->setEnabled(!m_fieldsEnabled && m_lst->currentItem() != nullptr);
  m_cmd[2]->setEnabled(!m_fieldsEnabled);
  m_cmd[3]->setEnabled(m_editMode);
}

void FSirenas::updateCommands() {
  // The base states are set first, so applyRules has the last word on commands 1 to 3.
  ClockWindow::updateCommands();
  applyRules();
}

void FSirenas::CbiaEnabled(bool enabled) {
  // Recorded for applyRules: both delete commands stay off while the fields are editable.
  m_fieldsEnabled = enabled;
  for (QWidget* w : {static_cast<QWidget*>(m_dias), static_cast<QWidget*>(m_hora[0]),
                     static_cast<QWidget*>(m_hora[1]), static_cast<QWidget*>(m_duracion),
                     static_cast<QWidget*>(m_sirenas)})
    w->setEnabled(enabled);
  applyRules();
}

void FSirenas::MostrarSirena(int row) {
  // row is 1-based; 0 or an out-of-range row puts both combos on their first entry and empties the
  // text boxes.
  if (row <= 0 || row > static_cast<int>(m_rows.size())) {
    m_dias->setCurrentIndex(0);
    m_sirenas->setCurrentIndex(0);
    m_hora[0]->clear();
    m_hora[1]->clear();
    m_duracion->clear();
    return;
  }
  const collect::SirenRow& r = m_rows[static_cast<size_t>(row - 1)];
  m_dias->setCurrentIndex(r.dayPos);
  // Siren 1 selects combo index 0.
  m_sirenas->setCurrentIndex(r.siren - 1);
  // The time is taken as two hour characters, a separator and two minute characters, e.g. "07:30"
  // gives "07" and "30".
  m_hora[0]->setText(QString::fromStdString(r.time.substr(0, 2)));
  m_hora[1]->setText(QString::fromStdString(r.time.substr(3, 2)));
  m_duracion->setText(QString::number(r.duration));
}

std::string FSirenas::dataText(int sirenNumber) const {
  const int pos = m_dias->currentIndex();
  // The day code comes from the selected m_days entry, or is 0 when no day is selected (index -1)
  // or the index is out of range.
  const int16_t code = pos >= 0 && pos < static_cast<int>(m_days.size())
                           ? m_days[static_cast<size_t>(pos)].code
                           : int16_t{0};
  return collect::SirenSchedule::dataText(code, sirenNumber, m_hora[0]->text().toStdString(),
                                          m_hora[1]->text().toStdString(),
                                          m_duracion->text().toStdString());
}

bool FSirenas::fAltaSirena() {
  const Services* ctx = services().forRun();
  if (!ctx) return false;
  // The siren number sent is the combo index plus 1, e.g. index 2 sends 3.
  const std::string text = dataText(m_sirenas->currentIndex() + 1);
  ExchangeScope exchange(this, ExchangeScope::Cursor::Normal);
  m_result = ctx->mirsol()->Alarm_Process(6, text);
  return m_result == clocklink::kSuccess;
}

bool FSirenas::fBajaSirena() {
  // Only a row shown in the fields names a siren: empty fields would send a text with no
  // day and no siren.
  const Services* ctx = services().forRun();
  if (!ctx || !m_lst->currentItem()) return false;
  // Deletion sends the combo index plus 5, so siren 1 gives 5 and siren 4 gives 8.
  const std::string text = dataText(m_sirenas->currentIndex() + 5);
  {
    ExchangeScope exchange(this, ExchangeScope::Cursor::Normal);
    m_result = ctx->mirsol()->Alarm_Process(4, text);
  }
  // The fields are cleared whatever the result, so the removed row's values are not left on show.
  MostrarSirena(0);
  return m_result == clocklink::kSuccess;
}

void FSirenas::LeerSirenas() {
  m_mensaje->setText(msgText(164));
  // repaint draws the status text now rather than on a later event-loop pass, so it is visible
  // during the read below.
  m_mensaje->repaint();
  // Emptied first: without services, or after a failed read, the list stays empty.
  m_lst->clear();
  m_rows.clear();
  if (const Services* ctx = services().forRun()) {
    std::vector<std::string> entries;
    m_progress->setValue(0);
    m_progress->setVisible(true);
    {
      ExchangeScope exchange(this, ExchangeScope::Cursor::Normal);
      // The callback sets the bar to the entries done; the total argument is ignored because the
      // range is already fixed.
      m_result = collect::SirenSchedule::read(
          *ctx->mirsol(), entries, [this](int done, int) { m_progress->setValue(done); });
    }
    m_progress->setVisible(false);
    if (m_result != clocklink::kSuccess) {
      MsgBox(332, msgbox::Critical, {}, {}, this);
    } else {
      int bad = 0;
      // Entries that cannot be converted are counted in bad. Any such count raises one message,
      // but the good rows are still listed.
      m_rows = collect::SirenSchedule::rows(entries, m_days, bad);
      if (bad > 0) MsgBox(353, msgbox::Critical, {}, {}, this);
      // Each item is created with m_lst as its parent, so the tree owns it; its columns follow the
      // header order.
      for (const collect::SirenRow& r : m_rows)
        new QTreeWidgetItem(m_lst, {QString::number(r.number), m_dias->itemText(r.dayPos),
                                    QString::fromStdString(r.time), QString::number(r.duration),
                                    QString::number(r.siren)});
    }
  }
  m_mensaje->clear();
  // The list was rebuilt, so the selection-dependent command states are applied again.
  applyRules();
}

bool FSirenas::vTodo() {
  MsgBoxReporter boxes(this);
  // Checks the duration and both time parts; any error is shown as a message box through the
  // reporter.
  return collect::SirenSchedule::vTodo(boxes, m_duracion->text().toStdString(),
                                       m_hora[0]->text().toStdString(),
                                       m_hora[1]->text().toStdString());
}

void FSirenas::setFirstCaption(int msg) {
  m_cmd[0]->setText(msgText(msg));
  // The tooltip is the caption without its '&' mnemonic marker.
  m_cmd[0]->setToolTip(msgText(msg).remove('&'));
}

// Index 0 works in two steps. The first call checks with newSirenError whether the list has room
// (a non-zero result is the message shown) and opens empty fields in edit mode. The second call
// validates and sends; a failed send keeps edit mode so the fields can be corrected.
void FSirenas::mnu(int index) {
  switch (index) {
    case 0:
      if (!m_editMode) {
        if (const int error = collect::SirenSchedule::newSirenError(m_lst->topLevelItemCount())) {
          MsgBox(error, msgbox::Critical, {}, {}, this);
          return;
        }
        // Dropping the current item turns off the delete command, which needs one, while a new
        // siren is typed.
        m_lst->setCurrentItem(nullptr);
        MostrarSirena(0);
        m_editMode = true;
        CbiaEnabled(true);
        setFirstCaption(112);
        return;
      }
      if (!vTodo()) return;
      if (!fAltaSirena()) {
        MsgBox(328, msgbox::Critical, {}, {}, this);
        return;
      }
      // Edit mode ends before the reread, so the list's item-change handler shows rows again and
      // cancel is disabled.
      m_editMode = false;
      LeerSirenas();
      setFirstCaption(110);
      CbiaEnabled(false);
      return;
    case 1:
      // Delete needs a selection and a Yes; a failed delete reports an error, but the list is
      // reread either way.
      if (!m_lst->currentItem()) return;
      if (MsgBox(194, msgbox::YesNo | msgbox::Question, {}, {}, this) != msgbox::Yes) return;
      if (!fBajaSirena()) MsgBox(313, msgbox::Critical, {}, {}, this);
      LeerSirenas();
      return;
    case 2: {
      if (MsgBox(199, msgbox::YesNo | msgbox::Question, {}, {}, this) != msgbox::Yes) return;
      if (const Services* ctx = services().forRun()) {
        {
          ExchangeScope exchange(this, ExchangeScope::Cursor::Normal);
          m_result = ctx->mirsol()->Alarm_Process(5, "");
        }
        // Without services nothing is sent, yet the list is still reread and stays empty.
        if (m_result != clocklink::kSuccess) MsgBox(338, msgbox::Critical, {}, {}, this);
      }
      LeerSirenas();
      return;
    }
    case 3:
      // Cancel leaves edit mode, clears and locks the fields and restores the first caption; the
      // list is not reread.
      m_editMode = false;
      MostrarSirena(0);
      CbiaEnabled(false);
      setFirstCaption(110);
      return;
    case 4:
      close();
      return;
    default:
      return;
  }
}
