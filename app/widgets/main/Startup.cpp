#include "widgets/main/Startup.h"

#include "core/ClsCfgFile.h"
#include "core/ClsListaRelojes.h"
#include "core/ClsLogger.h"
#include "core/ClsUsers.h"
#include "core/Globals.h"
#include "core/InstanceLock.h"
#include "core/Messages.h"
#include "core/MessagesExtra.h"
#include "core/ProgramObjects.h"
#include "core/QtTranslations.h"
#include "core/Release.h"
#include "core/VeltaVersion.h"
#include "widgets/dialogs/MsgBox.h"
#include "widgets/dialogs/frmSplash.h"

#include <clocklink/ClsModem.h>

#include <QEventLoop>
#include <QString>
#include <QTimer>
#include <QtGlobal>

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// One line in today's daily log, where the unattended run's operator looks.
void logRefusal(const std::string& text) {
  ClsLogger logger;
  logger.logEnabled = true;
  logger.InitLog();
  logger.Log(basic::Format(basic::Now(), "dd\\/mm\\/YYYY hh\\:MM\\:ss") + " Velta 2000: " + text);
  logger.EndLog();
}

void refuse(const StartupHooks& hooks, int number, int title, const std::string& extra,
            bool toLog) {
  StartRefusal refusal;
  refusal.number = number;
  refusal.title = title;
  refusal.extra = extra;
  refusal.toLog = toLog;
  refuseStart(hooks, refusal);
}

// Why a start that needs the log-in cannot go on without a display: the automatic run is off,
// or today's AUTODIAS character is not "1" (an administrator reads "AUTODIAS" and knows what
// to change, or that the day is meant to be off).
std::string loginRefusal(const ClsCfgFile& cfg, const StartupHooks& hooks) {
  const std::string noLogin = hooks.unusableDisplay.empty()
                                  ? GetExtraMsg(ExtraMsg::LoginWithoutDisplay)
                                  : GetExtraMsg(ExtraMsg::DisplayPlatformMissing,
                                                {hooks.unusableDisplay, hooks.unusablePlatform});
  if (cfg.Auto != 1) return noLogin;
  return GetExtraMsg(ExtraMsg::NotAutomaticDay,
                     {cfg.AutoDias, std::to_string(basic::Weekday(basic::Now()))}) +
         ". " + noLogin;
}
}  // namespace

void refuseStart(const StartupHooks& hooks, const StartRefusal& refusal) {
  const std::string text = refusal.number ? GetMsg(refusal.number) + refusal.extra : refusal.text;
  // Nobody sees a box without a display: the journal, cron's mail and the daily log are where
  // the station's administrator looks, and cron keeps standard error nowhere.
  if (hooks.refuseWithoutDisplay) {
    logRefusal(text);
    hooks.refuseWithoutDisplay(text);
    return;
  }
  if (refusal.toLog) logRefusal(text);
  if (refusal.number)
    MsgBox(refusal.number, msgbox::Critical, refusal.title ? GetMsg(refusal.title) : std::string(),
           refusal.extra);
  else
    MsgBoxText(text, msgbox::Critical);
}

int exitStatusOf(StartResult result) {
  switch (result) {
    case StartResult::EndedWithError:
      return 1;
    case StartResult::NotCollectionDay:
      return kStatusNotCollectionDay;
    case StartResult::Running:
    case StartResult::EndedOk:
      break;
  }
  return 0;
}

void settleDataFolder() {
  // The working directory exactly as it is: a Linux folder name may end in a blank, and
  // trimming it would point every data file at another folder.
  std::string cwd(4096, '\0');
  if (!getcwd(cwd.data(), cwd.size())) cwd = ".";
  *gDataFolder = cwd.c_str();
  if (gDataFolder->empty() || gDataFolder->back() != '/') *gDataFolder += '/';
}

bool startsWithoutDisplay() {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (platform == "offscreen" || platform == "minimal") return true;
  return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

namespace {
// `path` is a folder (not a link) of this account's alone, made when missing.
bool ownPrivateFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
         (st.st_mode & 077) == 0;
}
}  // namespace

std::string settleUnattendedCache() {
  if (!qEnvironmentVariableIsEmpty("XDG_CACHE_HOME")) return {};
  std::string folder;
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && ownPrivateFolder(runtime.toStdString() + "/velta-cache"))
    folder = runtime.toStdString() + "/velta-cache";
  const std::string mine = "/tmp/velta-" + std::to_string(::getuid());
  if (folder.empty() && ownPrivateFolder(mine)) folder = mine;
  if (folder.empty()) {
    std::string pattern = mine + "-XXXXXX";
    if (::mkdtemp(pattern.data())) folder = pattern;
  }
  if (!folder.empty()) ::setenv("XDG_CACHE_HOME", folder.c_str(), 1);
  return folder;
}

bool waitForCollectionDay(const std::string& autoDias,
                          const std::function<basic::DateTime()>& clock, int checkMs) {
  const auto collects = [&autoDias, &clock] {
    const size_t day = static_cast<size_t>(basic::Weekday(clock()));
    return day <= autoDias.size() && autoDias[day - 1] == '1';
  };
  if (collects()) return true;
  QEventLoop loop;
  QTimer check;
  check.setInterval(checkMs);
  // Looked at every so often rather than timed to midnight: a wall clock set meanwhile cannot
  // make the wait miss its day.
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (collects()) loop.exit(1);
  });
  check.start();
  return loop.exec() == 1;
}

StartResult runStartup(ProgramObjects& objects, InstanceLock& lock, const StartupHooks& hooks) {
  *gVersionText =
      std::to_string(VELTA_VERSION_MAJOR) + "." + basic::Format(VELTA_VERSION_MINOR, "00");
  settleDataFolder();

  ClsCfgFile& cfg = objects.settings() ? *objects.settings() : objects.createSettings();
  cfg.Init(*gDataFolder + "VELTA.INI");
  cfg.LoadCfg();
  applyQtTranslations(objects.qtTranslators(),
                      cfg.LENGUAJE);  // Qt's own buttons and dialogs in that language

  const LockState state = lock.acquire(*gDataFolder);
  if (state != LockState::Acquired) {
    const StartChoice c = decideStart(state, StoreLoad::Loaded, 0, "", basic::Now());
    const std::string extra =
        state == LockState::Failed ? "\n" + lock.path() + ": " + lock.reason() : std::string();
    refuse(hooks, c.message, 0, extra, cfg.Auto == 1);
    return StartResult::EndedWithError;
  }
  // Settings that are there but were refused: the defaults would silently turn an automatic
  // site into one waiting for a log-in.
  if (!cfg.loadError().empty()) {
    refuse(hooks, 386, 320, ": " + cfg.loadError(), true);
    return StartResult::EndedWithError;
  }

  const ProgramObjects::StartupLoads loads = objects.createStartupObjects();
  const StartChoice c =
      decideStart(LockState::Acquired, loads.users, cfg.Auto, cfg.AutoDias, basic::Now());
  if (c.kind == StartChoice::Refuse) {
    // A user file that is there but could not be taken says why: one that could not be read
    // is no "access error", one of an unknown form is, with the file named.
    const bool unattended = cfg.Auto == 1;
    if (loads.users == StoreLoad::Unreadable)
      refuse(hooks, objects.users()->status().readFailure ? 386 : c.message, c.title,
             ": " + loads.users.reason, unattended);
    else
      refuse(hooks, c.message, c.title, {}, unattended);
    return StartResult::EndedWithError;
  }
  if (loads.clocks == StoreLoad::Unreadable) {
    const std::string why = ": " + loads.clocks.reason;
    if (c.kind == StartChoice::Automatic) {  // a pass over no clock would look like success
      refuse(hooks, 386, 320, why, true);
      return StartResult::EndedWithError;
    }
    refuse(hooks, 386, 320, why, false);
  }
  bool automatic = c.kind == StartChoice::Automatic;
  bool someDay = false;  // an AUTODIAS that marks no day at all is a log-in site's
  for (int day = 1; day <= 7; ++day) someDay = someDay || cfg.AutoDiasAt(day) == '1';
  if (!automatic && hooks.refuseWithoutDisplay && cfg.Auto == 1 && someDay) {
    // A day off of an unattended station is no failure. One that makes a pass and ends says
    // so and ends with a status of its own; one that stays open says so once and waits for
    // its next collection day, so that no restart policy retries it all day long.
    const std::string dayOff = GetExtraMsg(
        ExtraMsg::NotAutomaticDay, {cfg.AutoDias, std::to_string(basic::Weekday(basic::Now()))});
    if (cfg.AutoDiasAt(8) == '1') {
      refuseStart(hooks, refusalText(dayOff));
      return StartResult::NotCollectionDay;
    }
    refuseStart(hooks, refusalText(dayOff + ". " + GetExtraMsg(ExtraMsg::WaitingForCollectionDay)));
    const bool dayCame = hooks.waitForDay ? hooks.waitForDay(cfg.AutoDias)
                                          : waitForCollectionDay(cfg.AutoDias, basic::Now);
    if (!dayCame) return StartResult::EndedOk;
    automatic = true;
  }
  if (automatic) {
    objects.runMode() = 2;
    if (hooks.openAuto) hooks.openAuto();
  } else {
    if (hooks.refuseWithoutDisplay) {  // the log-in window would wait for nobody
      refuseStart(hooks, refusalText(loginRefusal(cfg, hooks)));
      return StartResult::EndedWithError;
    }
    std::string user, psw;
    if (hooks.login)
      hooks.login(user, psw);
    else
      frmSplash::ask(user, psw);
    if (basic::Trim(user).empty()) return StartResult::EndedOk;
    if (!objects.users()->FindUser(user, psw)) {
      MsgBox(316, msgbox::Critical, GetMsg(320));
      return StartResult::EndedWithError;
    }
  }
  // clearing a flag cannot fail
  (void)objects.modem()->SetCancel(0);
  if (hooks.showMain) hooks.showMain();
  return StartResult::Running;
}

namespace {
QtMessageHandler g_previousHandler = nullptr;

void dropPlatformNoise(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtWarningMsg &&
      (text == QLatin1String("This plugin does not support propagateSizeHints()") ||
       text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set, "))))
    return;
  g_previousHandler(type, context, text);
}
}  // namespace

void quietPlatformNoise() {
  if (!g_previousHandler) g_previousHandler = qInstallMessageHandler(dropPlatformNoise);
}
