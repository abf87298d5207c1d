/*
 * Edits one clock in a four-tab dialog over an fRelojModel bound to the clock list. The
 * constructor builds the window and loads the model under the hourglass; run shows the window only
 * when that load succeeded. showControls copies the model's Controls into the widgets with their
 * signals blocked, and collectControls copies the widgets back just before OK. Two live links call
 * model setters and then show the field the model worked out again: the model combo sets the
 * number type, and the custom-file box sets the file name. OK closes only when the model stored
 * the clock; Cancel tells the model and closes.
 */
#include "widgets/admin/fReloj.h"

#include "core/ClsListaRelojes.h"
#include "core/Messages.h"
#include "widgets/admin/EditorSupport.h"
#include "widgets/common/HourglassGuard.h"
#include "widgets/dialogs/FileDialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

using adminwindows::msg;
using adminwindows::named;
using adminwindows::qs;

namespace {

std::string ss(const QString& s) { return s.toStdString(); }

QLabel* label(const char* name, const QString& text) { return named(new QLabel(text), name); }

// Rows are added in order, so a combo index is the model's row number for that field.
QComboBox* list(const char* name, const std::vector<std::string>& rows) {
  auto* box = named(new QComboBox, name);
  for (const std::string& r : rows) box->addItem(qs(r));
  return box;
}

// Signals are blocked so that showing a model value does not fire the box's own handlers.
void setText(QLineEdit* box, const std::string& text) {
  const QSignalBlocker block(box);
  box->setText(qs(text));
}

// For m_modelo this matters: an unblocked change would call setModelo while the model's own value
// is only being shown.
void setRow(QComboBox* box, int row) {
  const QSignalBlocker block(box);
  box->setCurrentIndex(row);
}

}  // namespace

fReloj::fReloj(ClsListaRelojes& list, const QList<QIcon>* img, QWidget* parent)
    : QDialog(parent), m_model(list, m_boxes) {
  const HourglassGuard hourglass;
  buildWindow(img);
  // The widgets are filled only when the load succeeded. Otherwise run() never shows the window.
  m_opened = m_model.load();
  if (m_opened) showControls();
}

fReloj::~fReloj() = default;

void fReloj::run(ClsListaRelojes& list, QWidget* parent, const QList<QIcon>* img) {
  fReloj window(list, img, parent);
  // A failed load returns without showing anything; any message about it comes from the model's
  // boxes.
  if (window.opened()) window.exec();
}

void fReloj::buildWindow(const QList<QIcon>* img) {
  // Two commands, captions 108 and 123 with pictures 1 and 2. Command 0 is OK; any other index
  // cancels.
  QVBoxLayout* layout = buildEditorFrame(
      this, "fReloj", 274, img, {{108, 1}, {123, 2}},
      [this](int i) { i == 0 ? onAccept() : onCancel(); }, m_commands);

  m_tabs = named(new QTabWidget(this), "SSTab1");
  std::array<QWidget*, 4> frames{};
  const int tabCaptions[4] = {274, 271, 170, 167};
  for (int i = 0; i < 4; ++i) {
    frames[static_cast<size_t>(i)] = new QWidget;
    // Pages are named Fr(0) to Fr(3) and captioned with the message ids listed above.
    frames[static_cast<size_t>(i)]->setObjectName(QStringLiteral("Fr(%1)").arg(i));
    m_tabs->addTab(frames[static_cast<size_t>(i)], msg(tabCaptions[i]));
  }

  // Tab 0: the clock.
  m_prg = named(new QComboBox, "CmbPrg");
  m_numero = list("CmbNumero", fRelojModel::numeroRows());
  // The open list too: white text on the style's light list background cannot be read. The box
  // gets a plain face and border of its own: the style's shaded blue face looked like the
  // selection colour of a box with focus. In the open list the chosen row is white on blue's
  // reverse, whether or not the list has the keyboard.
  m_numero->setStyleSheet(QStringLiteral(
      "QComboBox { background-color: #0000ff; color: white; border: 1px solid #808080;"
      " border-radius: 2px; padding: 1px 18px 1px 3px; }"
      "QComboBox:focus { border: 2px solid black; }"
      "QComboBox QAbstractItemView { background-color: #0000ff; color: white; outline: 0; }"
      "QComboBox QAbstractItemView::item:selected { background-color: white; color: #0000ff; }"));
  // The combo's own row painter ignores the style sheet's rows; the styled one draws them.
  m_numero->setItemDelegate(new QStyledItemDelegate(m_numero));
  // Unlike the number, port and speed rows, the model rows come from the model instance.
  m_modelo = list("CmbModelo", m_model.modeloRows());
  m_descrip = named(new QLineEdit, "TxtDescrip");
  auto* g0 = new QGridLayout(frames[0]);
  g0->addWidget(label("LblPrg", msg(267)), 0, 0);
  g0->addWidget(m_prg, 0, 1);
  g0->addWidget(label("LblNumero", msg(274)), 1, 0);
  g0->addWidget(m_numero, 1, 1);
  g0->addWidget(label("LblModelo", msg(242)), 2, 0);
  g0->addWidget(m_modelo, 2, 1);
  g0->addWidget(label("LblDescrip", msg(204)), 3, 0);
  g0->addWidget(m_descrip, 3, 1);
  g0->setRowStretch(4, 1);

  // Tab 1: how the clock is reached.
  m_puerto = list("CmbPuerto", fRelojModel::puertoRows());
  m_velocidad = list("CmbVelocidad", fRelojModel::velocidadRows());
  m_telefono = named(new QLineEdit, "TxtTelefono");
  // The phone box takes at most 25 characters. Each of the four address boxes below takes 3, with
  // a dot label between neighbours.
  limitTyping(m_telefono, 25);
  auto* ipRow = new QHBoxLayout;
  for (int k = 0; k < 4; ++k) {
    auto* box = new QLineEdit;
    box->setObjectName(QStringLiteral("IP(%1)").arg(k));
    box->setMaximumWidth(48);
    limitTyping(box, 3);
    m_ip[static_cast<size_t>(k)] = box;
    if (k > 0) ipRow->addWidget(new QLabel(QStringLiteral(".")));
    ipRow->addWidget(box);
  }
  ipRow->addStretch();
  auto* piGroup = new QButtonGroup(this);
  auto* piRow = new QHBoxLayout;
  const char* piCaptions[3] = {"RS232", "UDP", "IP"};
  for (int k = 0; k < 3; ++k) {
    auto* option = new QRadioButton(QString::fromLatin1(piCaptions[k]));
    option->setObjectName(QStringLiteral("PI(%1)").arg(k));
    // The group id equals k, which is the interfaz value showControls and collectControls use to
    // pick the button.
    piGroup->addButton(option, k);
    piRow->addWidget(option);
    m_pi[static_cast<size_t>(k)] = option;
  }
  piRow->addStretch();
  m_portLocal = named(new QLineEdit, "PLocal");
  m_portRemoto = named(new QLineEdit, "PRemoto");
  // Both port boxes take at most 5 characters.
  limitTyping(m_portLocal, 5);
  limitTyping(m_portRemoto, 5);
  m_comunicacion = list("CmbComunicacion", {GetMsg(285), GetMsg(246)});
  m_tipoNumero = list("CmbTipoNumero", {GetMsg(288), GetMsg(296)});
  auto* g1 = new QGridLayout(frames[1]);
  g1->addWidget(label("LblPuerto", msg(271)), 0, 0);
  g1->addWidget(m_puerto, 0, 1);
  g1->addWidget(label("LblVelocidad", msg(301)), 0, 2);
  g1->addWidget(m_velocidad, 0, 3);
  g1->addWidget(label("LblTelefono", msg(289)), 1, 0);
  g1->addWidget(m_telefono, 1, 1, 1, 3);
  g1->addWidget(label("LblIP", msg(208)), 2, 0);
  g1->addLayout(ipRow, 2, 1, 1, 3);
  g1->addLayout(piRow, 3, 1, 1, 3);
  g1->addWidget(label("LblPL", msg(394)), 4, 0);
  g1->addWidget(m_portLocal, 4, 1);
  g1->addWidget(label("lblPR", msg(393)), 4, 2);
  g1->addWidget(m_portRemoto, 4, 3);
  g1->addWidget(label("LblComunicacion", msg(183)), 5, 0);
  g1->addWidget(m_comunicacion, 5, 1);
  g1->addWidget(label("LblTipoNumero", msg(254)), 5, 2);
  g1->addWidget(m_tipoNumero, 5, 3);
  g1->setRowStretch(6, 1);

  // Tab 2: automatic processing.
  m_activo = named(new QCheckBox(msg(163)), "ChkActivo");
  m_borrar = named(new QCheckBox(msg(174)), "ChkBorrar");
  m_hora = named(new QCheckBox(msg(165)), "ChkHora");
  auto* opGroup = new QButtonGroup(this);
  m_opTipo[0] = named(new QRadioButton(msg(116)), "OpTipo(0)");
  m_opTipo[1] = named(new QRadioButton(msg(111)), "OpTipo(1)");
  // Ids 0 and 1 match the opTipo value of the model.
  opGroup->addButton(m_opTipo[0], 0);
  opGroup->addButton(m_opTipo[1], 1);
  m_archTipo = named(new QLineEdit, "TxtArchTipo");
  auto* g2 = new QGridLayout(frames[2]);
  g2->addWidget(label("LblOP", msg(392)), 0, 0, 1, 2);
  g2->addWidget(m_activo, 1, 0, 1, 2);
  g2->addWidget(m_borrar, 2, 0, 1, 2);
  g2->addWidget(m_hora, 3, 0, 1, 2);
  g2->addWidget(label("LblED", msg(391)), 4, 0, 1, 2);
  g2->addWidget(m_opTipo[0], 5, 0);
  g2->addWidget(m_opTipo[1], 5, 1);
  g2->addWidget(label("LblTipo", msg(396)), 6, 0, 1, 2);
  g2->addWidget(m_archTipo, 7, 0, 1, 2);
  g2->setRowStretch(8, 1);

  // Tab 3: the output file.
  m_archivo = named(new QLineEdit, "TxtArchivo");
  m_archivoCustom = named(new QCheckBox(msg(220)), "ArchivoCustom");
  m_path = named(new QLabel, "txtPath");
  m_path->setFrameShape(QFrame::StyledPanel);
  m_path->setMinimumWidth(220);
  m_examinar = named(new QPushButton(QStringLiteral("...")), "CmdExaminar");
  auto* g3 = new QGridLayout(frames[3]);
  g3->addWidget(label("LblArchivo", msg(167)), 0, 0);
  g3->addWidget(m_archivo, 0, 1);
  g3->addWidget(m_archivoCustom, 0, 2);
  g3->addWidget(label("LblPath", msg(210)), 1, 0);
  g3->addWidget(m_path, 1, 1);
  g3->addWidget(m_examinar, 1, 2);
  g3->setRowStretch(2, 1);

  layout->addWidget(m_tabs, 1);

  // A new model choice lets the model pick its number type, which is then shown. setRow blocks
  // signals, so this does not loop back into the handler.
  connect(m_modelo, &QComboBox::currentIndexChanged, this, [this](int row) {
    m_model.setModelo(row);
    setRow(m_tipoNumero, m_model.controls.tipoNumero);
  });
  // The model works out the file name again when the custom box changes; the box then shows the
  // model's value.
  connect(m_archivoCustom, &QCheckBox::toggled, this, [this](bool on) {
    m_model.setArchivoCustom(on);
    setText(m_archivo, m_model.controls.archivo);
  });
  connect(m_examinar, &QPushButton::clicked, this, [this] { onExaminar(); });
  m_tabs->setCurrentIndex(0);
}

void fReloj::showControls() {
  const fRelojModel::Controls& c = m_model.controls;
  {
    const QSignalBlocker block(m_prg);
    // The program combo is rebuilt from the model's rows on every call, then its index and enabled
    // state are set. All of it happens with signals blocked.
    m_prg->clear();
    for (const std::string& r : c.prgRows) m_prg->addItem(qs(r));
    m_prg->setCurrentIndex(c.prg);
    m_prg->setEnabled(c.prgEnabled);
  }
  setRow(m_numero, c.numero);
  setRow(m_modelo, c.modelo);
  setText(m_descrip, c.descrip);
  setRow(m_puerto, c.puerto);
  setRow(m_velocidad, c.velocidad);
  setText(m_telefono, c.telefono);
  for (size_t k = 0; k < 4; ++k) setText(m_ip[k], c.ip[k]);
  m_pi[static_cast<size_t>(c.interfaz)]->setChecked(true);
  setText(m_portLocal, c.portLocal);
  setText(m_portRemoto, c.portRemoto);
  setRow(m_comunicacion, c.comunicacion);
  setRow(m_tipoNumero, c.tipoNumero);
  m_activo->setChecked(c.activo);
  m_borrar->setChecked(c.borrar);
  m_hora->setChecked(c.hora);
  m_opTipo[static_cast<size_t>(c.opTipo)]->setChecked(true);
  setText(m_archTipo, c.archTipo);
  setText(m_archivo, c.archivo);
  {
    // Blocked so that showing the stored value does not call setArchivoCustom, which would replace
    // the file name just shown.
    const QSignalBlocker block(m_archivoCustom);
    m_archivoCustom->setChecked(c.archivoCustom);
  }
  m_path->setText(qs(c.path));
}

void fReloj::collectControls() {
  fRelojModel::Controls& c = m_model.controls;
  c.prg = m_prg->currentIndex();
  c.numero = m_numero->currentIndex();
  c.modelo = m_modelo->currentIndex();
  c.descrip = ss(m_descrip->text());
  c.puerto = m_puerto->currentIndex();
  c.velocidad = m_velocidad->currentIndex();
  c.telefono = ss(m_telefono->text());
  for (size_t k = 0; k < 4; ++k) c.ip[k] = ss(m_ip[k]->text());
  // The index of the checked option. If none is checked, the previous value stays.
  for (size_t k = 0; k < 3; ++k)
    if (m_pi[k]->isChecked()) c.interfaz = static_cast<int>(k);
  c.portLocal = ss(m_portLocal->text());
  c.portRemoto = ss(m_portRemoto->text());
  c.comunicacion = m_comunicacion->currentIndex();
  c.tipoNumero = m_tipoNumero->currentIndex();
  c.activo = m_activo->isChecked();
  c.borrar = m_borrar->isChecked();
  c.hora = m_hora->isChecked();
  // 1 only when the second option is checked, and 0 otherwise.
  c.opTipo = m_opTipo[1]->isChecked() ? 1 : 0;
  c.archTipo = ss(m_archTipo->text());
  c.archivo = ss(m_archivo->text());
  c.archivoCustom = m_archivoCustom->isChecked();
  // The folder is read back from the label, which is set only by showControls, onExaminar and
  // onAccept.
  c.path = ss(m_path->text());
}

void fReloj::onAccept() {
  collectControls();
  // The model may rewrite the file name and folder while storing. Both are shown again whether or
  // not the store succeeded, and the window closes only when it did.
  const bool stored = m_model.accept();
  setText(m_archivo, m_model.controls.archivo);
  m_path->setText(qs(m_model.controls.path));
  if (stored) accept();
}

void fReloj::onCancel() {
  // The model is told first, then the dialog is rejected.
  m_model.cancel();
  reject();
}

void fReloj::onExaminar() {
  // The title is the same Spanish text in every language; a cancelled picker keeps the folder.
  const std::optional<std::string> chosen =
      dialogs::existingDirectory(this, "Seleccione un Directorio...", ss(m_path->text()));
  // The chosen folder is shown through folderWithSeparator.
  if (chosen) m_path->setText(qs(folderWithSeparator(*chosen)));
}
