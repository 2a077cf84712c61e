// The program's resources as the platform finds them.
#include "platform/pmres.h"
#include "platform/pmwin.h"
#include "resources/dialogs.h"
#include "resources/icon.h"
#include "resources/ids.h"
#include "resources/menus.h"

#include <iterator>

namespace {

const ICONTEMPLATE velkoIcon{ID_ICON, g_velkoIconXpm};
const MENUTEMPLATE* const menus[] = {&g_mainMenuTemplate, &g_noteMenuTemplate};
const ICONTEMPLATE* const icons[] = {&velkoIcon};
const DLGTEMPLATEDEF* const dialogs[] = {&g_outputDialogTemplate, &g_findDialogTemplate, &g_aboutDialogTemplate};

// The key that the menus show beside "E~xit".
const ACCEL windowKeys[] = {{AF_CHAR | AF_ALT, 'x', CMD_EXIT}};
const ACCELTEMPLATE windowKeysTable{ID_ACCELTABLE, windowKeys, 1};
const ACCELTEMPLATE* const accelTables[] = {&windowKeysTable};

}  // namespace

const PMRESOURCES g_pmResources{menus, 2, icons, 1, dialogs, std::size(dialogs), accelTables, 1};
