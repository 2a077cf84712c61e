// The program's resources as the platform finds them.
#include "platform/pmres.h"
#include "resources/icon.h"
#include "resources/ids.h"
#include "resources/menus.h"

namespace {

const ICONTEMPLATE velkoIcon{ID_ICON, g_velkoIconXpm};
const MENUTEMPLATE* const menus[] = {&g_mainMenuTemplate, &g_noteMenuTemplate};
const ICONTEMPLATE* const icons[] = {&velkoIcon};

}  // namespace

const PMRESOURCES g_pmResources{menus, 2, icons, 1, nullptr, 0};
