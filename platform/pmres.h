// Resources linked into the program: menu templates and icons.
// The program's resources/ defines g_pmResources.
#pragma once

#include "pmtypes.h"

struct MENUTEMPLATEITEM {
    USHORT id;                          // MID_SEPARATOR for a separator
    PCSZ text;                          // "~" marks the mnemonic, "\t" the key text
    USHORT afStyle;                     // MIS_*
    USHORT afAttribute;                 // MIA_*
    const MENUTEMPLATEITEM* submenu;    // items of a MIS_SUBMENU item, or null
    size_t submenuCount;
};

struct MENUTEMPLATE {
    ULONG id;
    const MENUTEMPLATEITEM* items;
    size_t count;
};

struct ICONTEMPLATE {
    ULONG id;
    const char* const* xpm;             // the image in XPM form
};

struct DLGTEMPLATEDEF;

struct PMRESOURCES {
    const MENUTEMPLATE* const* menus;
    size_t menuCount;
    const ICONTEMPLATE* const* icons;
    size_t iconCount;
    const DLGTEMPLATEDEF* const* dialogs;
    size_t dialogCount;
};

extern const PMRESOURCES g_pmResources;
