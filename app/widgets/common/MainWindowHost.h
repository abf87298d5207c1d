// What the collection windows use of the main window (it lives in app/widgets/main, which
// they must not include): the dial flag, the picture of the dial button, the clock selector's
// enabled state, whether it is minimized and its texts. The main window implements it and stands in
// the windows' shared state while it is open (ClockWindowsState.h, widgets::hostOf).
#pragma once

class MainWindowHost {
 public:
  virtual ~MainWindowHost() = default;
  // The dial command may run (false while the dial-up window dials).
  virtual void setDialEnabled(bool enabled) = 0;
  virtual bool dialEnabled() const = 0;
  // Picture of toolbar button 5 from ImgTool (5 normally, 11 while dialling).
  virtual void setDialPicture(int image) = 0;
  virtual void setSelectorEnabled(bool enabled) = 0;
  // Minimized while the console is open, back to normal when it closes.
  virtual void setMinimized(bool minimized) = 0;
  // Its captions and texts again, in the language of the settings now (after the
  // configuration dialog saved them).
  virtual void reloadTexts() = 0;
};
