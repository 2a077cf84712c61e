// The ids of the ten settings and their shared default window block.
#pragma once

#include "app/windowdata.h"

enum SettingId : SHORT {
    SET_PRINT_STYLE = 1,
    SET_PRINT_FILENAME = 2,
    SET_PRINT_DEVICE = 3,
    SET_PRINT_HEADLINE = 4,
    SET_FIND_TEXT = 5,
    SET_FIND_REPLACE = 6,
    SET_FIND_REPLACETEXT = 7,
    SET_FIND_CASESENSITIVE = 8,
    SET_NOTELIST_WD = 9,
    SET_NOTELIST_WD2 = 10,
};

extern const WindowData g_defaultWindowData;
