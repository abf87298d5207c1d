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
void execModal(QWidget* parent, const Services& services) {
  Window w(parent, services);
  w.exec();
}

}  // namespace

void registerOpeners(ProgramObjects& owner, WindowOpeners& openers,
                     std::function<Services()> services) {
  // The editors the stores open take the program's pictures, as every window does.
  registerEditorHooks(owner.editorHooks(), [services] { return &widgets::imgOf(services()); });
  openers.Fconfig = [services](QWidget* parent) {
    const Services handed = services();
    openFconfig(
        parent,
        [handed] {
          if (MainWindowHost* main = widgets::hostOf(handed)) main->reloadTexts();
        },
        handed);
  };
  openers.FBases = [services](QWidget* parent) { openFBases(parent, services()); };
  openers.FEmpr = [services](QWidget* parent) { openFEmpr(parent, services()); };
  // The administration windows take the owner's objects as they open: each may be missing.
  openers.FVerArch = [services](QWidget* parent) { openFVerArch(parent, services()); };
  openers.FAud = [services](QWidget* parent) { openFAud(parent, services()); };
  openers.frmAbout = [](QWidget* parent) { openfrmAbout(parent); };
  const auto modal = [services](auto open) {
    return [services, open](QWidget* parent) { open(parent, services()); };
  };
  openers.FTime = modal(execModal<FTime>);
  openers.FCbioReloj = modal(execModal<FCbioReloj>);
  openers.FCacheo = modal(execModal<FCacheo>);
  openers.FLeer = modal(execModal<FLeer>);
  openers.FTjtas = modal(execModal<FTjtas>);
  openers.FSirenas = modal(execModal<FSirenas>);
  openers.FrmTest = modal(execModal<FrmTest>);
  openers.FIniModemConectar = [services](QWidget* parent) {
    auto* w = new FIniModem(parent, services());
    w->setAttribute(Qt::WA_DeleteOnClose);
    (void)w->Conectar();                    // the window shows how the dial went
    if (!w->isVisible()) w->deleteLater();  // the line was hung up or there is no number
  };
  openers.FConsole = modal(execModal<FConsole>);
  openers.fAuto = [&owner, services](QWidget* parent) {
    (void)openAutomaticRun(owner, services(), parent);
  };
}

bool openAutomaticRun(ProgramObjects& owner, const Services& services, QWidget* parent) {
  const fAuto::Program program{owner.runMode(), owner.users()};
  fAuto w(parent, services, program);
  w.exec();
  return w.endsProgram();
}
