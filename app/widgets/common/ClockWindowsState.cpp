/*
 * Reads the parts of the windows' state that a services handle names, giving a null host or a
 * static empty picture list once the handle names no state.
 */
#include "widgets/common/ClockWindowsState.h"

namespace widgets {

MainWindowHost* hostOf(const Services& services) {
  const ClockWindowsState* s = services.windows();
  return s ? s->host : nullptr;
}

const QList<QIcon>& imgOf(const Services& services) {
  static const QList<QIcon> none;
  ClockWindowsState* s = services.windows();
  return s ? s->img() : none;
}

const QList<QIcon>& imgToolOf(const Services& services) {
  static const QList<QIcon> none;
  ClockWindowsState* s = services.windows();
  return s ? s->imgTool() : none;
}

}  // namespace widgets
