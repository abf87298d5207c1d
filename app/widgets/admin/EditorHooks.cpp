/*
 * Sets the clock-list and user editor hooks to open fReloj and FUsr. img is called each time a
 * hook runs, so each editor gets the image list as it is at that moment.
 */
#include "widgets/admin/EditorHooks.h"

#include "core/ClsListaRelojes.h"
#include "core/ClsUsers.h"
#include "core/StoreEditors.h"
#include "widgets/admin/FUsr.h"
#include "widgets/admin/fReloj.h"

void registerEditorHooks(EditorHooks& hooks, std::function<const QList<QIcon>*()> img) {
  hooks.clockList = [img](ClsListaRelojes& list, QWidget* over) { fReloj::run(list, over, img()); };
  hooks.users = [img](ClsUsers& users, QWidget* over) { FUsr::run(users, over, img()); };
}
