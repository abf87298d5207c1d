#include "widgets/main/ProgramWindows.h"

#include "core/ProgramObjects.h"
#include "widgets/admin/EditorHooks.h"
#include "widgets/admin/FAud.h"
#include "widgets/admin/FBases.h"
#include "widgets/admin/FEmpr.h"
#include "widgets/admin/FVerArch.h"
#include "widgets/admin/Fconfig.h"
#include "widgets/clock/FCacheo.h"
#include "widgets/clock/FCbioReloj.h"
#include "widgets/clock/FConsole.h"
#include "widgets/clock/FIniModem.h"
#include "widgets/clock/FLeer.h"
#include "widgets/clock/FSirenas.h"
#include "widgets/clock/FTime.h"
#include "widgets/clock/FTjtas.h"
#include "widgets/clock/FrmTest.h"
#include "widgets/clock/fAuto.h"
#include "widgets/common/MainWindowHost.h"
#include "widgets/main/frmAbout.h"

namespace {

// The clock windows: modal over the main window, freed when closed.
template <class Window>
void execModal(QWidget* parent, const WindowContext& context) {
  Window w(parent, context);
  w.exec();
}

}  // namespace

void registerOpeners(ProgramObjects& owner, ClockWindowsState& windows, WindowOpeners& openers,
                     const std::optional<RunContext>& context) {
  // The editors the stores open take the owner's pictures, as the windows' contexts do.
  registerEditorHooks(owner.editorHooks(), [&owner, &windows] {
    return &programWindowState(&owner, windows).get()->img();
  });
  // The context of a window opened now: the program's run context, and the owner's windows'
  // state and administration objects as they are then.
  const auto openingContext = [&owner, &windows](const std::optional<RunContext>& run) {
    return programWindowContext(run, &owner, windows);
  };
  openers.Fconfig = [&context, openingContext](QWidget* parent) {
    const WindowContext handed = openingContext(context);
    openFconfig(
        parent,
        [handed] {
          if (MainWindowHost* main = handed.host()) main->reloadTexts();
        },
        handed);
  };
  openers.FBases = [&context, openingContext](QWidget* parent) {
    openFBases(parent, &openingContext(context).img());
  };
  openers.FEmpr = [&context, openingContext](QWidget* parent) {
    openFEmpr(parent, &openingContext(context).img());
  };
  // The administration windows take the owner's objects as they open: each may be missing.
  openers.FVerArch = [&context, openingContext](QWidget* parent) {
    openFVerArch(parent, openingContext(context));
  };
  openers.FAud = [&context, openingContext](QWidget* parent) {
    openFAud(parent, openingContext(context));
  };
  openers.frmAbout = [](QWidget* parent) { openfrmAbout(parent); };
  const auto modal = [&context, openingContext](auto open) {
    return [&context, openingContext, open](QWidget* parent) {
      open(parent, openingContext(context));
    };
  };
  openers.FTime = modal(execModal<FTime>);
  openers.FCbioReloj = modal(execModal<FCbioReloj>);
  openers.FCacheo = modal(execModal<FCacheo>);
  openers.FLeer = modal(execModal<FLeer>);
  openers.FTjtas = modal(execModal<FTjtas>);
  openers.FSirenas = modal(execModal<FSirenas>);
  openers.FrmTest = modal(execModal<FrmTest>);
  openers.FIniModemConectar = [&context, openingContext](QWidget* parent) {
    auto* w = new FIniModem(parent, openingContext(context));
    w->setAttribute(Qt::WA_DeleteOnClose);
    (void)w->Conectar();                    // the window shows how the dial went
    if (!w->isVisible()) w->deleteLater();  // the line was hung up or there is no number
  };
  openers.FConsole = modal(execModal<FConsole>);
  openers.fAuto = [&owner, &windows, &context](QWidget* parent) {
    (void)openAutomaticRun(owner, windows, parent, context);
  };
}

SharedWindowState programWindowState(ProgramObjects* owner, ClockWindowsState& windows) {
  if (!owner) return {};
  return SharedWindowState(windows, owner->liveness());
}

WindowContext programWindowContext(const std::optional<RunContext>& run, ProgramObjects* owner,
                                   ClockWindowsState& windows) {
  if (!owner) return WindowContext(run, {});
  return WindowContext(run, programWindowState(owner, windows), AdminObjects::of(*owner));
}

bool openAutomaticRun(ProgramObjects& owner, ClockWindowsState& windows, QWidget* parent,
                      const std::optional<RunContext>& context) {
  const fAuto::Program program{owner.runMode(), owner.users()};
  fAuto w(parent, programWindowContext(context, &owner, windows), program);
  w.exec();
  return w.endsProgram();
}
