// The stores' editor windows, set by the windows' layer (widgets/admin/EditorHooks.h) on the
// live owner's hooks (ProgramObjects::editorHooks), which the owner hands to the clock list and
// the users it makes: Modificar shows its editor through them. Unset, the stores edit nothing.
#pragma once

#include <functional>

class ClsListaRelojes;
class ClsUsers;
class QWidget;  // the window that asks; the core only passes it on

struct EditorHooks {
  // Each shows its editor modally over `over`, the window whose command asked (none: a window
  // of its own).
  std::function<void(ClsListaRelojes&, QWidget* over)> clockList;
  std::function<void(ClsUsers&, QWidget* over)> users;
};
