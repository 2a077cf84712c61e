// Menu windows: menus as data. A menu window keeps its items behind its
// handle and has no widget; a pop-up builds a QMenu from it when shown.
#include "menus/menudata.h"
#include "pmres.h"
#include "menus/menuclass.h"

#include <algorithm>
#include <cstring>

namespace {

MRESULT boolResult(bool b) { return MRFROMLONG(b ? TRUE : FALSE); }

// The low half of mp1 is the id and the high half says whether to search submenus. A null mp2
// makes this a plain test for existence. The position returned counts within the menu that holds
// the item, which may be a submenu.
MRESULT queryItem(HWND hwnd, MPARAM mp1, MPARAM mp2)
{
    pmmenu::ItemRef ref = pmmenu::findItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0);
    auto* out = static_cast<MENUITEM*>(PVOIDFROMMP(mp2));
    if (!ref.item)
        return boolResult(false);
    if (out)
        *out = MENUITEM{ref.position, ref.item->afStyle, ref.item->afAttribute, ref.item->id,
                        ref.item->hwndSubMenu, 0};
    return boolResult(true);
}

MRESULT setItemAttr(HWND hwnd, MPARAM mp1, MPARAM mp2)
{
    pmmenu::ItemRef ref = pmmenu::findItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0);
    if (!ref.item)
        return boolResult(false);
    USHORT mask = SHORT1FROMMP(mp2);
    // Only bits in the mask change, and value bits outside it are dropped: attribute 0x0005 with
    // mask 0x0004 and value 0x0002 becomes 0x0001.
    ref.item->afAttribute = static_cast<USHORT>((ref.item->afAttribute & ~mask) | (SHORT2FROMMP(mp2) & mask));
    return boolResult(true);
}

MRESULT queryItemAttr(HWND hwnd, MPARAM mp1, MPARAM mp2)
{
    pmmenu::ItemRef ref = pmmenu::findItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0);
    // Zero can mean that none of the asked bits is set or that there is no such item.
    return MRFROMSHORT(ref.item ? static_cast<USHORT>(ref.item->afAttribute & SHORT1FROMMP(mp2)) : 0);
}

MRESULT queryItemText(HWND hwnd, MPARAM mp1, MPARAM mp2)
{
    // The high half of mp1 holds the buffer size here, leaving no room for a search flag, so
    // submenus are always searched.
    pmmenu::ItemRef ref = pmmenu::findItem(hwnd, SHORT1FROMMP(mp1), true);
    auto* buf = static_cast<char*>(PVOIDFROMMP(mp2));
    SHORT cch = static_cast<SHORT>(SHORT2FROMMP(mp1));
    // The size is read as signed, so anything above 32767 turns negative and is refused along with
    // 0.
    if (!ref.item || !buf || cch <= 0)
        return MRFROMLONG(0);
    // One byte is kept for the terminator: "Open" with a size of 3 copies "Op" and returns 2.
    size_t n = std::min<size_t>(ref.item->text.size(), static_cast<size_t>(cch - 1));
    std::memcpy(buf, ref.item->text.data(), n);
    buf[n] = 0;
    return MRFROMLONG(n);
}

MRESULT setItemText(HWND hwnd, MPARAM mp1, MPARAM mp2)
{
    pmmenu::ItemRef ref = pmmenu::findItem(hwnd, SHORT1FROMMP(mp1), true);
    if (!ref.item)
        return boolResult(false);
    auto* text = static_cast<const char*>(PVOIDFROMMP(mp2));
    // Null text empties the item instead of failing; constructing a std::string from null would be
    // undefined.
    ref.item->text = text ? text : "";
    return boolResult(true);
}

// Works on this menu's own list, not on submenus. Ids are not checked for duplicates; findItem
// returns the first match. Inserting can move the items in memory, so an ItemRef taken earlier
// must not be used afterwards.
MRESULT insertItem(MenuData& data, MPARAM mp1, MPARAM mp2)
{
    auto* in = static_cast<const MENUITEM*>(PVOIDFROMMP(mp1));
    if (!in)
        return MRFROMLONG(static_cast<USHORT>(MIT_ERROR));
    auto* text = static_cast<const char*>(PVOIDFROMMP(mp2));
    MenuItemData item{in->id, text ? text : "", in->afStyle, in->afAttribute, in->hwndSubMenu};
    // A negative position appends, and one past the end is cut to the count: 9 in a menu of 4
    // items gives 4.
    size_t at = in->iPosition < 0 ? data.items.size() : std::min<size_t>(in->iPosition, data.items.size());
    data.items.insert(data.items.begin() + static_cast<std::ptrdiff_t>(at), item);
    return MRFROMLONG(at);
}

MRESULT deleteItem(HWND hwnd, MPARAM mp1)
{
    pmmenu::ItemRef ref = pmmenu::findItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0);
    if (ref.item) {
        // Copied before the erase, which destroys the item that ref.item points to.
        HWND sub = ref.item->hwndSubMenu;
        // With a deep search the item may sit in a submenu, so it is erased from the menu that
        // findItem reports, not necessarily from hwnd.
        auto& items = pmmenu::dataOf(ref.menu)->items;
        items.erase(items.begin() + ref.position);
        if (sub)
            WinDestroyWindow(sub);
    }
    // Looked up again after the submenu window was destroyed. The result counts the items of hwnd
    // itself, even when the deleted item was in a submenu.
    MenuData* data = pmmenu::dataOf(hwnd);
    return MRFROMLONG(data ? data->items.size() : 0);
}

MRESULT menuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    // Handled before the lookup below, because the window has no MenuData until this message
    // creates it.
    if (msg == WM_CREATE) {
        if (WindowRecord* rec = pmcore::find(hwnd))
            rec->control = std::make_unique<MenuData>();
        return MRFROMLONG(0);
    }
    MenuData* data = pmmenu::dataOf(hwnd);
    if (!data)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case MM_QUERYITEM:
        return queryItem(hwnd, mp1, mp2);
    case MM_SETITEMATTR:
        return setItemAttr(hwnd, mp1, mp2);
    case MM_QUERYITEMATTR:
        return queryItemAttr(hwnd, mp1, mp2);
    case MM_QUERYITEMCOUNT:
        return MRFROMLONG(data->items.size());
    case MM_ITEMIDFROMPOSITION: {
        SHORT pos = static_cast<SHORT>(SHORT1FROMMP(mp1));
        if (pos < 0 || static_cast<size_t>(pos) >= data->items.size())
            return MRFROMSHORT(static_cast<USHORT>(MIT_ERROR));
        return MRFROMSHORT(data->items[pos].id);
    }
    case MM_QUERYITEMTEXT:
        return queryItemText(hwnd, mp1, mp2);
    case MM_SETITEMTEXT:
        return setItemText(hwnd, mp1, mp2);
    case MM_INSERTITEM:
        return insertItem(*data, mp1, mp2);
    case MM_DELETEITEM:
        return deleteItem(hwnd, mp1);
    case MM_SETDEFAULTITEMID:
        // The id is stored without checking that such an item exists. Storing MID_NONE makes
        // pmmenu::defaultItem pick the first item that is not a separator.
        data->defaultId = SHORT1FROMMP(mp1);
        return boolResult(true);
    case MM_QUERYDEFAULTITEMID:
        return MRFROMSHORT(data->defaultId);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// A menu window per level of the template; each submenu is owned by the
// menu that holds its item.
HWND buildMenu(HWND owner, ULONG id, const MENUTEMPLATEITEM* items, size_t count)
{
    HWND menu = WinCreateWindow(HWND_OBJECT, WC_MENU, nullptr, 0, 0, 0, 0, 0, owner, HWND_BOTTOM, id,
                                nullptr, nullptr);
    MenuData* data = pmmenu::dataOf(menu);
    if (!data)
        return NULLHANDLE;
    for (size_t i = 0; i < count; ++i) {
        const MENUTEMPLATEITEM& t = items[i];
        MenuItemData item{t.id, t.text ? t.text : "", t.afStyle, t.afAttribute, 0};
        // The recursion finishes a whole submenu before its item is added here. The submenu window
        // takes the item's id, and an item without a submenu template keeps a zero handle, which
        // lookups do not descend into.
        if ((t.afStyle & MIS_SUBMENU) && t.submenu)
            item.hwndSubMenu = buildMenu(menu, t.id, t.submenu, t.submenuCount);
        // Fetched after the recursive call, which creates further windows, instead of reusing the
        // earlier pointer.
        data = pmmenu::dataOf(menu);
        data->items.push_back(std::move(item));
    }
    return menu;
}

}  // namespace

namespace pmclasses {

void registerMenu()
{
    // A menu window has no widget until it pops up.
    pmcore::registerSystemClass(WC_MENU, menuProc, 0, [](WindowRecord&, QWidget*) -> QWidget* { return nullptr; });
}

}  // namespace pmclasses

// The module handle is ignored: menus come from the one global resource table. Null slots are
// skipped, the first matching id wins, and NULLHANDLE means that none matched.
HWND WinLoadMenu(HWND owner, HMODULE, ULONG id)
{
    for (size_t i = 0; i < g_pmResources.menuCount; ++i) {
        const MENUTEMPLATE* t = g_pmResources.menus[i];
        if (t && t->id == id)
            return buildMenu(owner, id, t->items, t->count);
    }
    return NULLHANDLE;
}
