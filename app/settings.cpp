// The table of settings, built during static initialisation.
#include "app/settings.h"
#include "app/dataitem.h"
#include "app/flagitem.h"
#include "app/globals.h"
#include "app/numberitem.h"
#include "app/stringitem.h"

// A compile-time constant, so it is ready before the items below are constructed; their
// constructors already copy from it.
constexpr WindowData g_defaultWindowData{
    {0x0000000B, 200, 100, 1, 1, 0, 0, 0, 0},
    1, 1, 100, 200, 0, 0,
    0x00000000, 0x00FFFFFF,
    "8.Helv",
};

namespace {

NumberItem printStyle(SET_PRINT_STYLE, "Print", "Style", 0);
StringItem printFilename(SET_PRINT_FILENAME, "Print", "Filename", "velko.txt");
NumberItem printDevice(SET_PRINT_DEVICE, "Print", "Device", 0);
FlagItem printHeadline(SET_PRINT_HEADLINE, "Print", "Headline", 1);
StringItem findText(SET_FIND_TEXT, "Find", "Text", "Windows");
FlagItem findReplace(SET_FIND_REPLACE, "Find", "Replace", 0);
StringItem findReplaceText(SET_FIND_REPLACETEXT, "Find", "Replacetext", "OS/2 Warp");
FlagItem findCaseSensitive(SET_FIND_CASESENSITIVE, "Find", "CaseSensitive", 0);
// Both items start from the same default block but each owns its own heap copy, so changing one
// leaves the other alone.
DataItem notelistWd(SET_NOTELIST_WD, "Notelist", "WD", &g_defaultWindowData, sizeof(WindowData));
DataItem notelistWd2(SET_NOTELIST_WD2, "Notelist", "WD2", &g_defaultWindowData, sizeof(WindowData));

}  // namespace

// An item missing here is not loaded, saved or found by id. Order does not matter to lookups, but
// the closing nullptr must stay last, as it ends the loops in Profile.
ProfileItem* g_settingItems[] = {
    &printStyle, &printFilename, &printDevice, &printHeadline, &findText,
    &findReplace, &findReplaceText, &findCaseSensitive, &notelistWd, &notelistWd2,
    nullptr,
};
