// The private state of a menu window: its items, as the MM_* messages and
// the pop-up see them.
#pragma once

#include "kernel/wincore.h"

#include <string>
#include <vector>

struct MenuItemData {
    USHORT id = 0;
    std::string text;                   // "~" marks the mnemonic, "\t" the key text
    USHORT afStyle = 0;                 // MIS_*
    USHORT afAttribute = 0;             // MIA_*
    HWND hwndSubMenu = 0;               // the item's own menu window, for MIS_SUBMENU
};

struct MenuData : ControlState {
    std::vector<MenuItemData> items;
    USHORT defaultId = MID_NONE;
};

namespace pmmenu {

// The items of a menu window, or null for any other window.
MenuData* dataOf(HWND menu);

// Where an item was found: the menu window holding it and its position there.
struct ItemRef {
    MenuItemData* item = nullptr;
    HWND menu = 0;
    SHORT position = 0;
};
// Finds item id in menu and, when deep, in its submenus (depth first).
ItemRef findItem(HWND menu, USHORT id, bool deep);

bool isConditionalCascade(HWND submenu);
// The item a conditional cascade chooses when the cascade item itself is
// selected: the one set by MM_SETDEFAULTITEMID, else the first one.
USHORT defaultItem(HWND submenu);

}  // namespace pmmenu
