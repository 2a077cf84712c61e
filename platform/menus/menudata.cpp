// Menu items as data: lookup by id, through submenus.
#include "menus/menudata.h"

namespace pmmenu {

// Null for an unknown handle, for a window of another class and for a menu whose data is not yet
// created, so callers use it as the test for a usable menu.
MenuData* dataOf(HWND menu)
{
    WindowRecord* rec = pmcore::find(menu);
    if (!rec || !rec->cls || rec->cls->name != WC_MENU)
        return nullptr;
    return dynamic_cast<MenuData*>(rec->control.get());
}

// Checks this whole level before descending, so an id here wins over the same id inside an earlier
// item's submenu. The returned pointer holds only until that menu's item list changes.
ItemRef findItem(HWND menu, USHORT id, bool deep)
{
    MenuData* data = dataOf(menu);
    if (!data)
        return {};
    for (size_t i = 0; i < data->items.size(); ++i)
        if (data->items[i].id == id)
            return {&data->items[i], menu, static_cast<SHORT>(i)};
    if (deep)
        for (MenuItemData& item : data->items)
            if (item.hwndSubMenu)
                if (ItemRef found = findItem(item.hwndSubMenu, id, true); found.item)
                    return found;
    return {};
}

bool isConditionalCascade(HWND submenu)
{
    WindowRecord* rec = pmcore::find(submenu);
    return rec && dataOf(submenu) && (rec->style & MS_CONDITIONALCASCADE);
}

// An explicitly set default wins. Otherwise the first non-separator is taken, and an empty menu
// gives MID_NONE.
USHORT defaultItem(HWND submenu)
{
    MenuData* data = dataOf(submenu);
    if (!data)
        return MID_NONE;
    if (data->defaultId != MID_NONE)
        return data->defaultId;
    for (const MenuItemData& item : data->items)
        if (!(item.afStyle & MIS_SEPARATOR))
            return item.id;
    return MID_NONE;
}

}  // namespace pmmenu
