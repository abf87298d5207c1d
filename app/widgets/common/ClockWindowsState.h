// The windows' program-wide state, which main holds beside the owner: the run window open now,
// the busy guards' count with the windows whose close waits for all of them (BusyGuard.h), the
// main window while it is open (the windows' host) and the toolbar pictures every window takes.
// A window reaches it through the services handle its opener handed it (core/Services.h), which
// names it no more once the owner has released its objects.
#pragma once

#include "core/Services.h"
#include "widgets/common/AppImages.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class MainWindowHost;

struct ClockWindowsState {
  QPointer<QWidget> currentRun;               // the run window open now (fAuto::current)
  int liveGuards = 0;                         // guards alive in the whole program
  QList<QPointer<QWidget>> closeWhenAllIdle;  // windows whose close waits for every guard
  MainWindowHost* host = nullptr;             // the main window while it is open

  // The pictures of the program's toolbars (AppImages.h), drawn at their first use.
  const QList<QIcon>& img() {
    if (!m_img) m_img = widgets::img();
    return *m_img;
  }
  const QList<QIcon>& imgTool() {
    if (!m_imgTool) m_imgTool = widgets::imgTool();
    return *m_imgTool;
  }

 private:
  std::optional<QList<QIcon>> m_img, m_imgTool;
};

namespace widgets {

// What `services` names of its windows' state, none once the owner has released it: the main
// window while it is open, and the toolbar pictures (AppImages.h, drawn once for the owner;
// empty without a state).
MainWindowHost* hostOf(const Services& services);
const QList<QIcon>& imgOf(const Services& services);
const QList<QIcon>& imgToolOf(const Services& services);

}  // namespace widgets
