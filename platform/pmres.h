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

// A presentation parameter a dialog window starts with.
struct DLGPRESPARAM {
    ULONG id;           // PP_*
    ULONG value;        // a colour, 0x00RRGGBB
    PCSZ text;          // or a text (a font's "points.face"); null for a value
};

// One window of a dialog template. Positions and sizes are in dialog units
// (x: a quarter of the dialog font's average character width, y: an eighth
// of its character height), origin at the lower left: for the dialog, of
// its owner (or the screen); for a control, of the dialog's inside.
struct DLGITEMDEF {
    PCSZ className;     // WC_* of a control; WC_FRAME for the dialog
    PCSZ text;          // "~" marks the mnemonic; "#n" names icon n (SS_ICON)
    ULONG style;        // WS_* and the class's own styles
    USHORT id;
    SHORT x, y, cx, cy;
    ULONG flCreate;     // the dialog's FCF_* frame controls
    const DLGPRESPARAM* presParams;
    size_t presParamCount;
};

// A dialog: its frame, then its controls in creation and tab order.
struct DLGTEMPLATEDEF {
    ULONG id;
    DLGITEMDEF dialog;
    const DLGITEMDEF* items;
    size_t count;
};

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
