/*
 * Sets the clock's cache value from a 0 to 100 slider, whose current value a label beside it shows
 * as a percentage. OK converts the slider value with collect::cacheValue and sends it through
 * SetCache inside an ExchangeScope. On success the window beeps, shows a message and closes. On
 * failure it shows an error and stays open, so the value can be changed and sent again.
 */
#include "widgets/clock/FCacheo.h"

#include "collect/ClockSettingRules.h"
#include "widgets/common/ExchangeScope.h"
#include "widgets/dialogs/MsgBox.h"

#include <clocklink/ClsMirsol.h>
#include <clocklink/CollectionStatus.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

FCacheo::FCacheo(QWidget* parent, const Services& context)
    : ClockWindow(parent, "FCacheo", 262, Images::Img, context) {
  addOkCancel([this] { send(); });
  m_gge = new QSlider(Qt::Horizontal, this);
  m_gge->setObjectName("Gge");
  m_gge->setRange(0, 100);
  m_gge->setTickPosition(QSlider::TicksBelow);
  m_gge->setTickInterval(10);
  m_value = new QLabel(this);
  m_value->setObjectName("LblValor");
  m_value->setMinimumWidth(40);
  m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  connect(m_gge, &QSlider::valueChanged, this,
          [this](int v) { m_value->setText(QString::number(v) + " %"); });
  // The slider starts at 0 without emitting valueChanged, so the label's first text has to be set
  // by hand.
  m_value->setText("0 %");
  auto* row = new QHBoxLayout;
  row->addWidget(m_gge, 1);
  row->addWidget(m_value);
  body()->addLayout(row);
  body()->addStretch(1);
  resize(360, 120);
}

void FCacheo::send() {
  // Without the program's objects, OK does nothing and the window stays open.
  const Services* ctx = services().forRun();
  if (!ctx) return;
  clocklink::CollectionStatus result{};
  {
    // The scope ends before any message box appears, so the busy state covers only the clock call.
    ExchangeScope exchange(this);
    result = ctx->mirsol()->SetCache(collect::cacheValue(m_gge->value()));
  }
  if (result == clocklink::kSuccess) {
    QApplication::beep();
    MsgBox(378, msgbox::Exclamation, {}, {}, this);
    close();
  } else {
    MsgBox(340, msgbox::Critical, {}, {}, this);
  }
}
