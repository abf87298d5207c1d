// The program's start-up: the data folder, the settings, the instance lock and the stores,
// then the automatic run or the log-in, and the main window. Its refusals are message boxes
// (widgets/dialogs), or standard error when there is no display; all of them take one road,
// refuseStart.
#pragma once

#include "core/Basic.h"

#include <functional>
#include <string>

class InstanceLock;
class ProgramObjects;

// What runStartup needs from the windows above it.
struct StartupHooks {
  // Shows the log-in window; false when it was cancelled. Unset: the real frmSplash.
  std::function<bool(std::string& user, std::string& psw)> login;
  // The automatic-run window, modal; unset while it does not exist (the program then goes on
  // to the main window with nobody logged in, as after an automatic run).
  std::function<void()> openAuto;
  // Creates and shows the main window, modeless.
  std::function<void()> showMain;
  // Set when there is no display (main.cpp): a start-up refusal's text goes here (standard
  // error) and to the daily log instead of a message box that nobody could answer, and a
  // start that needs the log-in is refused the same way, saying why (the automatic run off).
  // A day AUTODIAS marks off is said the same way, but is no refusal (NotCollectionDay, or
  // the wait below).
  std::function<void(const std::string& text)> refuseWithoutDisplay;
  // A display that was reached but whose Qt platform cannot be loaded ("wayland-0
  // (WAYLAND_DISPLAY)", "wayland"): the log-in refusal names them. Empty when no display was
  // named.
  std::string unusableDisplay, unusablePlatform;
  // A station that stays open (eighth AUTODIAS character not "1") started without a display
  // on a day AUTODIAS marks off waits here for its next collection day; false when the wait
  // was ended (SIGTERM). Unset: waitForCollectionDay with the wall clock.
  std::function<bool(const std::string& autoDias)> waitForDay;
};

// NotCollectionDay: a start without a display on a day AUTODIAS marks off, of a station that
// makes one pass and ends; no failure (exit status 3, kStatusNotCollectionDay).
enum class StartResult { Running, EndedOk, EndedWithError, NotCollectionDay };

inline constexpr int kStatusNotCollectionDay = 3;
// The program's exit status for a start that did not run on.
int exitStatusOf(StartResult result);

// A refusal of a start: the whole text (as the daily log and standard error take it) or a
// message box's number with the text after it.
struct StartRefusal {
  std::string text;  // used when `number` is 0
  int number = 0;
  int title = 0;  // the box's title message; 0: the program's
  std::string extra;
  bool toLog = true;  // with a display: whether the daily log takes it too
};
inline StartRefusal refusalText(std::string text) {
  StartRefusal refusal;
  refusal.text = std::move(text);
  return refusal;
}
// Every refusal of a start goes this one way. Without a display (hooks.refuseWithoutDisplay
// set): the daily log and the hook (standard error), always; nobody could answer a box. With
// one: a critical box, and the daily log when `toLog`.
void refuseStart(const StartupHooks& hooks, const StartRefusal& refusal);

// The data folder: the working directory exactly as it is, with "/" after it.
void settleDataFolder();

// Before the application: whether the start has no display to show a window on (the platform
// chosen is offscreen or minimal, or no display is named).
bool startsWithoutDisplay();
// A start nobody watches keeps the caches of the libraries under it (fontconfig's, Qt's) out
// of the data folder, which is often the account's home: XDG_CACHE_HOME, when unset or empty,
// becomes a folder of the account's own, "velta-cache" in XDG_RUNTIME_DIR when that is set,
// else /tmp/velta-<uid> (made 0700; one there that is no folder of the account's only, or a
// link, is passed over for a new /tmp/velta-<uid>-XXXXXX). The folder, or "" when
// XDG_CACHE_HOME was set already or no folder could be made.
std::string settleUnattendedCache();

// Waits on the event loop, without a busy loop, until `clock` shows a day whose AUTODIAS
// character (Sunday first) is "1", looking again every `checkMs`; true then. False when the
// loop was ended from outside (QCoreApplication::exit, as a stop signal does). A text that
// marks no day waits until it is ended.
bool waitForCollectionDay(const std::string& autoDias,
                          const std::function<basic::DateTime()>& clock, int checkMs = 60000);

// The program's start: version text, data folder (the working directory as it is, "/"
// added), settings, the instance lock (held in `lock` for the run), the objects and stores,
// then the automatic run or the log-in, and the main window. EndedOk after a cancelled
// log-in; EndedWithError after a refusal (166, 320, 310, 335) or a wrong password (316);
// NotCollectionDay as said above, and a station that stays open waits for its day instead.
// A settings file or RSH.CFG that is there but cannot be read (or is far too large) is a
// refusal too (386 with the file and the reason, and a line in the daily log): the program
// cannot tell whether it was meant to run unattended. So is a user file that cannot be read
// (386, titled 320), and, in the automatic run, a clock list that cannot be read (daily log).
// In the log-in case that clock list gives a 386 box and the program goes on without clocks.
// With AUTO set, or without a display, every refusal also goes to the daily log.
// The settings and the other objects go into `objects` (the settings only when they do not
// exist yet).
StartResult runStartup(ProgramObjects& objects, InstanceLock& lock, const StartupHooks& hooks);

// Keeps two lines Qt's platforms print by themselves off standard error, where an unattended
// station's refusals go: the offscreen platform's "This plugin does not support
// propagateSizeHints()" and "QStandardPaths: XDG_RUNTIME_DIR not set, ..." of a start by a
// service or cron. Every other message goes on as before. Called before the application.
void quietPlatformNoise();
