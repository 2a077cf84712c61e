// The program's resources as the platform finds them.
#include "platform/pmres.h"
#include "platform/pmwin.h"
#include "resources/icon.h"
#include "resources/ids.h"
#include "resources/menus.h"

namespace {

const ICONTEMPLATE velkoIcon{ID_ICON, g_velkoIconXpm};
const MENUTEMPLATE* const menus[] = {&g_mainMenuTemplate, &g_noteMenuTemplate};
const ICONTEMPLATE* const icons[] = {&velkoIcon};
// The key that the menus show beside "E~xit".
const ACCEL windowKeys[] = {{AF_CHAR | AF_ALT, 'x', CMD_EXIT}};
const ACCELTEMPLATE windowKeysTable{ID_ACCELTABLE, windowKeys, 1};
const ACCELTEMPLATE* const accelTables[] = {&windowKeysTable};

}  // namespace

const PMRESOURCES g_pmResources{menus, 2, icons, 1, nullptr, 0, accelTables, 1};
