// Resources linked into the program: menu templates, icons, dialog
// templates and accelerator tables.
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

struct ACCEL {
    USHORT fs;                          // AF_CHAR with AF_SHIFT, AF_CONTROL, AF_ALT
    USHORT key;                         // the character
    USHORT cmd;                         // the WM_COMMAND it posts
};

struct ACCELTEMPLATE {
    ULONG id;
    const ACCEL* items;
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
    const ACCELTEMPLATE* const* accelTables;
    size_t accelTableCount;
};

extern const PMRESOURCES g_pmResources;
