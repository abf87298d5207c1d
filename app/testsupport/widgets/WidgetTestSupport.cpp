/*
 * Supplies the widgets' side of the test support: a factory that makes a QApplication, registered
 * at static initialisation so the core part's environment uses it; services handles built over the
 * live owner with the program's converter and a ClockWindowsState that ownerState renews with each
 * owner; a grab that saves a window as PNG and reports whether it shows anything; and a recorder
 * that answers message boxes.
 */
#include "testsupport/widgets/WidgetTestSupport.h"

#include "collect/ConverterLink.h"
#include "collect/testing/Hooks.h"
#include "testsupport/RecordingReporter.h"
#include "widgets/dialogs/testing/Hooks.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QWidget>

namespace apptest {
namespace {

QCoreApplication* widgetApplication(int& argc, char** argv) {
  // The offscreen platform lets the tests run without a display; a platform already named in the
  // environment is left alone.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  return new QApplication(argc, argv);
}

// Set at static initialisation, before the environment makes the application. This library
// is an object library, so every program that links it gets this object.
[[maybe_unused]] const bool widgetApplicationSet = (setApplicationFactory(widgetApplication), true);

}  // namespace

ClockWindowsState& clockWindows() { return ownerState<ClockWindowsState>(); }

Services services() {
  return Services::of(objects(), &collect::testing::programConverter(objects()), &clockWindows());
}

Services services(const Services::Objects& handed) {
  // objects() stops the test when no owner is alive, so these handles always rest on a live owner.
  return Services(handed, objects().liveness());
}

Services::Objects servicesObjects() {
  return Services::objectsOf(objects(), &collect::testing::programConverter(objects()),
                             &clockWindows());
}

bool grabNonBlank(QWidget* w, const QString& pngPath) {
  if (!w) return false;
  if (!w->isVisible()) w->show();
  // Processing events lets the show and any pending layout and paint run before the grab.
  QApplication::processEvents();
  QString path = pngPath;
  if (QFileInfo(path).isRelative()) {
    // A relative name goes into VELTA_GRAB_DIR, or into the temporary folder when that is unset.
    QString dir = qEnvironmentVariable("VELTA_GRAB_DIR");
    if (dir.isEmpty()) dir = QDir::tempPath();
    path = dir + "/" + path;
  }
  const QPixmap pixmap = w->grab();
  // The PNG is saved even when the window turns out blank; only a null pixmap or a failed save
  // returns false here.
  if (pixmap.isNull() || !pixmap.save(path, "PNG")) return false;
  const QImage image = pixmap.toImage();
  // Non-blank means at least two pixels differ: a window of one colour throughout returns false.
  const QRgb first = image.pixel(0, 0);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != first) return true;
  return false;
}

void pressEscape(QWidget* w) {
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // sendEvent delivers the key at once, before this returns, rather than queueing it.
  QApplication::sendEvent(w, &esc);
}

MsgBoxRecorder::MsgBoxRecorder(int fallback) : m_fallback(fallback) {
  dialogs::testing::setBoxHook([this](const dialogs::BoxRequest& r) {
    m_boxes.push_back(r);
    // Queued answers are used first, in order; once they run out, a non-zero m_fallback answers,
    // and otherwise the first answer of the box's style does.
    if (!m_answers.empty()) {
      const int a = m_answers.front();
      m_answers.pop_front();
      return a;
    }
    return m_fallback ? m_fallback : firstAnswerOf(r.style);
  });
}

// An empty hook leaves no call into this recorder once it is gone.
MsgBoxRecorder::~MsgBoxRecorder() { dialogs::testing::setBoxHook({}); }

std::vector<int> MsgBoxRecorder::numbers() const {
  std::vector<int> out;
  for (const dialogs::BoxRequest& r : m_boxes) out.push_back(r.number);
  return out;
}

}  // namespace apptest
