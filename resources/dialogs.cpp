// Dialog templates, in dialog units with the origin at the lower left.
#include "resources/dialogs.h"
#include "platform/pmwin.h"
#include "resources/ids.h"

#include <iterator>

namespace {

// Shared by the frames of all three templates, so a change here alters each dialog.
constexpr ULONG kDialogStyle = WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER;
// Frame controls are kept apart from the window style, as the frame entry has a field of its own
// for them. There is no FCF_SIZEBORDER among them, which suits items laid out at fixed positions.
constexpr ULONG kDialogFrame = FCF_TITLEBAR | FCF_SYSMENU;
// For the group boxes, which only draw a border and a title. The find dialog uses it twice, so an
// item with this id cannot be looked up by it.
constexpr USHORT kNoId = 0xFFFF;

// Position and size follow the id, in dialog units: the Output button at 4, 4 sized 50 by 14
// covers x 4 to 54 and y 4 to 18. Pass pp and ppCount together, since the pointer alone does not
// tell its length.
constexpr DLGITEMDEF control(PCSZ cls, PCSZ text, ULONG style, USHORT id, SHORT x, SHORT y, SHORT cx, SHORT cy,
                             const DLGPRESPARAM* pp = nullptr, size_t ppCount = 0)
{
    // WS_VISIBLE is added here, so the tables leave it out; an item that should start hidden
    // cannot be made this way.
    return {cls, text, style | WS_VISIBLE, id, x, y, cx, cy, 0, pp, ppCount};
}

// ---- 1: output --------------------------------------------------------------

const DLGITEMDEF outputItems[] = {
    control(WC_STATIC, "Send output to ...", SS_GROUPBOX | WS_GROUP, kNoId, 4, 36, 252, 42),
    control(WC_BUTTON, "File", BS_AUTORADIOBUTTON | WS_TABSTOP, IDC_OUTPUT_FILE, 10, 56, 50, 10),
    control(WC_ENTRYFIELD, "", ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP, IDC_OUTPUT_FILENAME, 64, 58, 136, 8),
    control(WC_BUTTON, "Find...", BS_PUSHBUTTON | WS_TABSTOP, IDC_OUTPUT_FIND, 206, 56, 44, 12),
    control(WC_BUTTON, "Device", BS_AUTORADIOBUTTON | WS_TABSTOP, IDC_OUTPUT_DEVICE, 10, 42, 50, 10),
    control(WC_COMBOBOX, "", CBS_DROPDOWNLIST | WS_GROUP | WS_TABSTOP, IDC_OUTPUT_DEVICELIST, 62, 1, 188, 52),
    control(WC_BUTTON, "Output headline before (each) note", BS_AUTOCHECKBOX | WS_TABSTOP, IDC_OUTPUT_HEADLINE, 6,
            22, 250, 10),
    control(WC_BUTTON, "Output", BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP, IDC_OUTPUT_OUTPUT, 4, 4, 50, 14),
    control(WC_BUTTON, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, DID_CANCEL, 60, 4, 50, 14),
};

// ---- 2: find ---------------------------------------------------------------

const DLGITEMDEF findItems[] = {
    control(WC_STATIC, "Search for ...", SS_GROUPBOX | WS_GROUP, kNoId, 4, 74, 292, 24),
    control(WC_ENTRYFIELD, "", ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP, IDC_FIND_TEXT, 12, 80, 276, 8),
    control(WC_STATIC, "Options", SS_GROUPBOX | WS_GROUP, kNoId, 4, 22, 292, 48),
    control(WC_BUTTON, "Replace with ...", BS_AUTOCHECKBOX | WS_TABSTOP, IDC_FIND_REPLACE, 10, 50, 280, 10),
    control(WC_ENTRYFIELD, "", ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP, IDC_FIND_REPLACETEXT, 24, 40, 264, 8),
    control(WC_BUTTON, "Search is case sensitive", BS_AUTOCHECKBOX | WS_TABSTOP, IDC_FIND_CASESENSITIVE, 10, 26, 280,
            10),
    control(WC_BUTTON, "Do first", BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP, IDC_FIND_FIRST, 4, 4, 60, 14),
    control(WC_BUTTON, "Do next", BS_PUSHBUTTON | WS_TABSTOP, IDC_FIND_NEXT, 68, 4, 60, 14),
    control(WC_BUTTON, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, DID_CANCEL, 138, 4, 60, 14),
};

// ---- 3: product information ---------------------------------------------------

const DLGPRESPARAM aboutNameColour[] = {{PP_FOREGROUNDCOLOR, 0x00C80A0A, nullptr}};

// Each label opens a group of its own through WS_GROUP. Only the last line adds DT_WORDBREAK, with
// a height of 17 where the other plain lines have 8.
constexpr ULONG kLabel = SS_TEXT | DT_LEFT | DT_TOP | WS_GROUP;

// With the origin at the lower left, a smaller y is further down: the last line covers y 4 to 21,
// just below the licence line at 23. The icon's text "#1" gives its resource by number, which has
// to agree with ID_ICON.
const DLGITEMDEF aboutItems[] = {
    control(WC_STATIC, "#1", SS_ICON | WS_GROUP, IDC_ABOUT_ICON, 8, 49, 21, 16),
    control(WC_STATIC, "Velko 0.75", kLabel, IDC_ABOUT_NAME, 42, 56, 202, 9, aboutNameColour,
            std::size(aboutNameColour)),
    control(WC_STATIC, "Sticky notes application", kLabel, IDC_ABOUT_WHAT, 42, 44, 202, 8),
    control(WC_STATIC, "Small notes on the Linux desktop, on Qt 6.", kLabel, IDC_ABOUT_LINE1, 42, 35, 202, 8),
    control(WC_STATIC, "Licence: MIT (the file LICENSE, installed with it).", kLabel, IDC_ABOUT_LINE2, 42, 23, 202,
            8),
    control(WC_STATIC, "From the Velko project: made by its developers and built from its own sources.",
            kLabel | DT_WORDBREAK, IDC_ABOUT_LINE3, 42, 4, 202, 17),
    control(WC_BUTTON, "Ok", BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP, IDC_ABOUT_OK, 8, 6, 22, 26),
};

}  // namespace

// The extern declaration in the header gives this const object external linkage; without it the
// name would be local to this file. The device list covers y 1 to 53 and overlaps the check box at
// 22 to 32, because a drop-down's height includes the list it opens.
const DLGTEMPLATEDEF g_outputDialogTemplate{
    ID_OUTPUTDIALOG,
    {WC_FRAME, "Print/output note(s)", kDialogStyle, ID_OUTPUTDIALOG, 86, 94, 260, 82, kDialogFrame, nullptr, 0},
    outputItems,
    std::size(outputItems),
};

// The frame is 102 high: the options box ends at 22 + 48 = 70, the search box runs from 74 to 98,
// and 4 units stay free above it.
const DLGTEMPLATEDEF g_findDialogTemplate{
    ID_FINDDIALOG,
    {WC_FRAME, "Find", kDialogStyle, ID_FINDDIALOG, 64, 62, 300, 102, kDialogFrame, nullptr, 0},
    findItems,
    std::size(findItems),
};

// Name and icon share a top edge, 56 + 9 and 49 + 16 both giving 65 of the 71 units. Unlike the
// other two dialogs, this one has no DID_CANCEL button.
const DLGTEMPLATEDEF g_aboutDialogTemplate{
    ID_ABOUTDIALOG,
    {WC_FRAME, "About \"Velko\"", kDialogStyle, ID_ABOUTDIALOG, 90, 56, 250, 71, kDialogFrame, nullptr, 0},
    aboutItems,
    std::size(aboutItems),
};
