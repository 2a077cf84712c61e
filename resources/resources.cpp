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
// The main window's keys: those, and Ctrl+Z, which brings the last deletion
// back.
const ACCEL mainKeys[] = {{AF_CHAR | AF_ALT, 'x', CMD_EXIT}, {AF_CHAR | AF_CONTROL, 'z', CMD_UNDODELETE}};
const ACCELTEMPLATE mainKeysTable{ID_MAINKEYS, mainKeys, 2};
const ACCELTEMPLATE* const accelTables[] = {&windowKeysTable, &mainKeysTable};

}  // namespace

const PMRESOURCES g_pmResources{menus, 2, icons, 1, dialogs, std::size(dialogs), accelTables, std::size(accelTables)};
