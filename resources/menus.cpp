/*
 * Describes the main window's and the notes' pop-up menus as constant tables. Small builder
 * functions turn ids and texts into entries; a submenu entry points to another table and carries
 * its length. Tables therefore come innermost first, and the two templates at the end refer to the
 * top-level ones. Entries are told apart by their ids, since texts such as "On" occur repeatedly.
 */
#include "resources/menus.h"
#include "platform/pmwin.h"
#include "resources/ids.h"

#include <iterator>

namespace {

// One value copied to each place a line is wanted; all separators share its id.
constexpr MENUTEMPLATEITEM separator{MID_SEPARATOR, nullptr, MIS_SEPARATOR, 0, nullptr, 0};

// In text, a tilde precedes the mnemonic letter and a tab sets off the shortcut shown at the
// right. That shortcut is only text: writing it here binds no key.
constexpr MENUTEMPLATEITEM command(USHORT id, PCSZ text, USHORT attr = 0)
{
    // A null table with a count of 0 marks an entry that opens nothing.
    return {id, text, MIS_TEXT, attr, nullptr, 0};
}

// Taking the array by reference lets the compiler deduce N, so printItems gives 2 and the count
// follows the table. A plain pointer would not compile.
template <size_t N>
constexpr MENUTEMPLATEITEM submenu(USHORT id, PCSZ text, const MENUTEMPLATEITEM (&items)[N])
{
    // The entry keeps the address of items, so the table must outlive it.
    return {id, text, static_cast<USHORT>(MIS_TEXT | MIS_SUBMENU), 0, items, N};
}

const MENUTEMPLATEITEM selectItems[] = {
    command(CMD_SELECTALL, "~All"),
    command(CMD_SELECTALLBUTCURRENT, "All but ~current"),
    command(CMD_SELECTNONE, "~None"),
    separator,
    command(CMD_SELECTHIDDEN, "~Hidden"),
    command(CMD_SELECTSHOWN, "~Shown"),
    separator,
    command(CMD_INVERTSELECTION, "~Invert selection"),
};

// The check mark on the first entry is only the state the template starts with.
const MENUTEMPLATEITEM titlebarItems[] = {command(CMD_TITLEBAR_ON, "On", MIA_CHECKED), command(CMD_TITLEBAR_OFF, "Off")};
const MENUTEMPLATEITEM vscrollItems[] = {command(CMD_VSCROLL_ON, "On", MIA_CHECKED), command(CMD_VSCROLL_OFF, "Off")};
const MENUTEMPLATEITEM hscrollItems[] = {command(CMD_HSCROLL_ON, "On", MIA_CHECKED), command(CMD_HSCROLL_OFF, "Off")};
const MENUTEMPLATEITEM tasklistItems[] = {command(CMD_TASKLIST_YES, "Yes", MIA_CHECKED), command(CMD_TASKLIST_NO, "No")};
const MENUTEMPLATEITEM wordwrapItems[] = {command(CMD_WORDWRAP_ON, "On", MIA_CHECKED), command(CMD_WORDWRAP_OFF, "Off")};
const MENUTEMPLATEITEM autohideItems[] = {command(CMD_AUTOHIDE_ON, "On", MIA_CHECKED), command(CMD_AUTOHIDE_OFF, "Off")};

// Hide takes D and Show takes O here, leaving H to the horizontal scrollbar.
const MENUTEMPLATEITEM forSelectedItems[] = {
    command(CMD_SEL_SHOW, "Sh~ow"),
    command(CMD_SEL_HIDE, "Hi~de"),
    command(CMD_SEL_CLOSEDELETE, "~Close & delete"),
    separator,
    submenu(CMD_CASCADE_TITLEBAR, "~Titlebar", titlebarItems),
    submenu(CMD_CASCADE_VSCROLL, "~Vertical scrollbar", vscrollItems),
    submenu(CMD_CASCADE_HSCROLL, "~Horizontal scrollbar", hscrollItems),
    submenu(CMD_CASCADE_TASKLIST, "Show in task~list", tasklistItems),
    separator,
    submenu(CMD_CASCADE_WORDWRAP, "~Wordwrap", wordwrapItems),
    submenu(CMD_CASCADE_AUTOHIDE, "Autoh~ide", autohideItems),
    separator,
    command(CMD_SEL_FIND, "~Find..."),
    command(CMD_SEL_PRINT, "~Print..."),
};

const MENUTEMPLATEITEM mainItems[] = {
    command(CMD_NEWNOTE, "~New note"),
    command(CMD_SAVEALL, "Save ~all"),
    separator,
    submenu(CMD_SELECTMENU, "~Select", selectItems),
    submenu(CMD_FORSELECTED, "~For selected", forSelectedItems),
    separator,
    command(CMD_PRODUCTINFO, "Product ~information"),
    separator,
    command(CMD_EXIT, "E~xit\tALT+X"),
};

const MENUTEMPLATEITEM printItems[] = {
    command(CMD_PRINTQUICK, "~Quick", MIA_CHECKED),
    command(CMD_PRINTDIALOG, "~Dialog..."),
};

// Settings are single entries here, not On/Off pairs, and start unchecked. New note, Save all,
// Product information and Exit use the main menu's ids, so either menu gives the same command.
const MENUTEMPLATEITEM noteItems[] = {
    command(CMD_HIDE, "H~ide"),
    command(CMD_CLOSEDELETE, "~Close & delete"),
    separator,
    command(CMD_TITLEBAR, "~Titlebar"),
    command(CMD_VSCROLL, "~Vertical scrollbar"),
    command(CMD_HSCROLL, "~Horizontal scrollbar"),
    command(CMD_TASKLIST, "Show in task~list"),
    separator,
    command(CMD_WORDWRAP, "~Wordwrap"),
    command(CMD_AUTOHIDE, "Auto~hide"),
    separator,
    submenu(CMD_PRINT, "~Print", printItems),
    separator,
    command(CMD_SAVEASDEFAULT, "Save as ~default"),
    separator,
    command(CMD_NEWNOTE, "~New note"),
    command(CMD_SAVEALL, "Save ~all"),
    command(CMD_PRODUCTINFO, "Product ~information"),
    separator,
    command(CMD_EXIT, "E~xit\tALT+X"),
};

}  // namespace

// The count covers top-level entries, separators included: 9 here, with each submenu counting as
// one.
const MENUTEMPLATE g_mainMenuTemplate{ID_MAINMENU, mainItems, std::size(mainItems)};
const MENUTEMPLATE g_noteMenuTemplate{ID_NOTEMENU, noteItems, std::size(noteItems)};
