// The program's own windows behind the main window's commands: registerOpeners fills every
// opener slot with its real window (and sets the stores' editor hooks), as the program does
// at start-up. Tests of the main window alone register recording stubs instead.
#pragma once

#include "core/Services.h"
#include "widgets/main/WindowOpeners.h"

#include <functional>

class ProgramObjects;
class QWidget;

// Every window opened takes the handle `services` gives as it opens (main's: the owner's objects
// as they are then, the converter binding and the windows' state); a window opened before
// start-up has made the objects has none to work over and its exchanges do nothing. `owner`
// (its editor hooks, run mode and users) outlives the openers.
void registerOpeners(ProgramObjects& owner, WindowOpeners& openers,
                     std::function<Services()> services);

// The automatic run at start-up, modal over `parent`, with the run mode and the users of `owner`
// and the handle `services`: true when it asked for the program's end (start-up then ends
// without the main window).
bool openAutomaticRun(ProgramObjects& owner, const Services& services, QWidget* parent);
