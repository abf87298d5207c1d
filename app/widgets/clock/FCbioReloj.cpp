/*
 * Changes the clock's number from a one-field form. OK first validates the text with
 * collect::clockNumberError, which also produces the number to send. The operator must then
 * confirm, and the number goes out through SetClockNumber inside an ExchangeScope. The window
 * closes whether the call succeeds or fails.
 */
#include "widgets/clock/FCbioReloj.h"

#include "collect/ClockSettingRules.h"
#include "core/Messages.h"
#include "widgets/common/ExchangeScope.h"
#include "widgets/dialogs/MsgBox.h"

#include <clocklink/ClsMirsol.h>
#include <clocklink/CollectionStatus.h>

#include <QApplication>
#include <QFormLayout>
#include <QLineEdit>

FCbioReloj::FCbioReloj(QWidget* parent, const Services& context)
    : ClockWindow(parent, "FCbioReloj", 177, Images::Img, context) {
  addOkCancel([this] { send(); });
  m_text = new QLineEdit(this);
  m_text->setObjectName("Text1");
  m_text->setMaximumWidth(60);
  auto* form = new QFormLayout;
  form->addRow(QString::fromStdString(GetMsg(257)) + ":", m_text);
  body()->addLayout(form);
  body()->addStretch(1);
  resize(320, 110);
}

void FCbioReloj::send() {
  std::string number;
  // A nonzero result is the message number of the validation error; the window stays open so the
  // text can be corrected.
  if (const int error = collect::clockNumberError(m_text->text().toStdString(), number)) {
    MsgBox(error, msgbox::Critical, {}, {}, this);
    return;
  }
  // Any answer other than Yes leaves the window open without contacting the clock.
  if (MsgBox(194, msgbox::YesNo | msgbox::Question, {}, {}, this) != msgbox::Yes) return;
  const Services* ctx = services().forRun();
  if (!ctx) return;
  clocklink::CollectionStatus result{};
  {
    // The normal cursor is kept during the exchange instead of a wait cursor.
    ExchangeScope exchange(this, ExchangeScope::Cursor::Normal);
    result = ctx->mirsol()->SetClockNumber(number);
  }
  if (result == clocklink::kSuccess)
    QApplication::beep();
  else
    MsgBox(350, msgbox::Critical, {}, {}, this);
  close();
}
