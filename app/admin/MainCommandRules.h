// The main window's enabling rules: which of its commands the user's level keeps off, and
// which the current clock (its telephone, model and card kind) and the settings keep off. The
// window applies the two lists to its actions and adds what only it knows (a window to open,
// the dial flag, an exchange under way).
#pragma once

#include <cstdint>
#include <vector>

class ClsCfgFile;
class ClsListaRelojes;

class MainCommandRules {
 public:
  // The window's menus; a command is a menu and its item's index, as in "co3".
  enum Menu { Op, Co, He, Ve, Ay };
  struct Command {
    Menu menu;
    int index;
    friend bool operator==(const Command&, const Command&) = default;
  };
  using Commands = std::vector<Command>;

  // Fixed for the window's life: 2 (administrator) may do everything.
  static Commands offByLevel(int16_t level);
  // For the clock list's current record.
  static Commands offByClock(const ClsListaRelojes& clock, const ClsCfgFile& settings);
  // The caption of he(1): touch or card suspension, by the clock's card kind.
  static int cardSuspensionCaption(const ClsListaRelojes& clock);
};
