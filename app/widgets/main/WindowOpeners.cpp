/*
 * Gets the WindowOpeners by asking the given ProgramObjects for its layer of that type.
 */
#include "widgets/main/WindowOpeners.h"

#include "core/ProgramObjects.h"

WindowOpeners& windowOpeners(ProgramObjects& owner) { return owner.layer<WindowOpeners>(); }
