// The find dialog's run and its dialog procedure.
#include "find/finddialog.h"
#include "app/globals.h"
#include "app/profile.h"
#include "app/settings.h"
#include "note/notewindow.h"
#include "platform/pm.h"
#include "resources/ids.h"
#include "store/notestore.h"

namespace {

FindDialog* running = nullptr;

constexpr LONG kTextLimit = 64;

void fillField(HWND dialog, USHORT id, SHORT setting)
{
    HWND field = WinWindowFromID(dialog, id);
    WinSendMsg(field, EM_SETTEXTLIMIT, MPFROMSHORT(kTextLimit), nullptr);
    const char* text = g_profile->getString(setting);
    WinSetWindowText(field, text ? text : "");
    WinSendMsg(field, EM_SETSEL, MPFROM2SHORT(0, kTextLimit), nullptr);
}

void storeField(HWND dialog, USHORT id, SHORT setting)
{
    // The field holds at most kTextLimit bytes.
    char text[kTextLimit + 1] = {};
    WinQueryWindowText(WinWindowFromID(dialog, id), sizeof(text), text);
    g_profile->setString(setting, text);
}

LONG checkOf(HWND dialog, USHORT id)
{
    return SHORT1FROMMR(WinSendDlgItemMsg(dialog, id, BM_QUERYCHECK, nullptr, nullptr)) == 1 ? 1 : 0;
}

MRESULT initDialog(HWND dialog, MPARAM createParams)
{
    running = static_cast<FindDialog*>(PVOIDFROMMP(createParams));
    WinSendDlgItemMsg(dialog, IDC_FIND_REPLACE, BM_SETCHECK,
                      MPFROMSHORT(static_cast<USHORT>(g_profile->getFlag(SET_FIND_REPLACE))), nullptr);
    WinSendDlgItemMsg(dialog, IDC_FIND_CASESENSITIVE, BM_SETCHECK,
                      MPFROMSHORT(static_cast<USHORT>(g_profile->getFlag(SET_FIND_CASESENSITIVE))), nullptr);
    fillField(dialog, IDC_FIND_TEXT, SET_FIND_TEXT);
    fillField(dialog, IDC_FIND_REPLACETEXT, SET_FIND_REPLACETEXT);
    return MRFROMLONG(FALSE);
}

MRESULT storeSettings(HWND dialog)
{
    g_profile->setFlag(SET_FIND_REPLACE, checkOf(dialog, IDC_FIND_REPLACE));
    g_profile->setFlag(SET_FIND_CASESENSITIVE, checkOf(dialog, IDC_FIND_CASESENSITIVE));
    storeField(dialog, IDC_FIND_TEXT, SET_FIND_TEXT);
    storeField(dialog, IDC_FIND_REPLACETEXT, SET_FIND_REPLACETEXT);
    return MRFROMLONG(0);
}

MRESULT command(HWND dialog, USHORT id)
{
    WinSendMsg(dialog, UM_STORESETTINGS, nullptr, nullptr);
    switch (id) {
    case IDC_FIND_FIRST:
    case IDC_FIND_NEXT: {
        const int found = running ? running->store->findInNotes(id == IDC_FIND_FIRST ? 1 : 0) : 0;
        WinEnableWindow(WinWindowFromID(dialog, IDC_FIND_NEXT), found ? TRUE : FALSE);
        break;
    }
    case DID_CANCEL:
        WinSendMsg(dialog, WM_CLOSE, nullptr, nullptr);
        break;
    default:
        break;
    }
    return MRFROMLONG(0);
}

// The dialog losing the activation: to another window of the program, to
// another program, or because it ends (an active window that goes is
// deactivated first).
MRESULT activate(HWND dialog, MPARAM mp1, MPARAM mp2)
{
    if (!SHORT1FROMMP(mp1) && running)
        running->hideShownNotes();
    return WinDefDlgProc(dialog, WM_ACTIVATE, mp1, mp2);
}

}  // namespace

void FindDialog::noteShown(HWND frame)
{
    for (int i = 0; i < shownCount; ++i)
        if (shownNotes[i] == frame)
            return;
    if (shownCount < kMaxNotes)
        shownNotes[shownCount++] = frame;
}

void FindDialog::hideShownNotes()
{
    HWND active = WinQueryActiveWindow(HWND_DESKTOP);
    for (int i = 0; i < shownCount; ++i) {
        HWND frame = shownNotes[i];
        shownNotes[i] = 0;
        // A note deleted meanwhile is gone; one the user made active is
        // hidden by its own auto-hide once it loses the activation.
        if (frame == active || !WinIsWindow(0, frame))
            continue;
        auto* window = static_cast<NoteWindow*>(WinQueryWindowPtr(WinWindowFromID(frame, FID_CLIENT), QWL_USER));
        if (window && window->autoHide)
            WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE | SWP_SHOW);
    }
    shownCount = 0;
}

int FindDialog::run()
{
    if (hwnd) {
        WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
        return 0;
    }
    hwnd = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, findDialogProc, NULLHANDLE, ID_FINDDIALOG, this);
    if (!hwnd)
        return 0;
    WinProcessDlg(hwnd);
    // When the program ends while the dialog is open, its loop ends without
    // a close: the controls are kept then too.
    WinSendMsg(hwnd, UM_STORESETTINGS, nullptr, nullptr);
    WinDestroyWindow(hwnd);
    hwnd = 0;
    // The dialog ends itself with 0; only an ending program ends it otherwise.
    return 0;
}

MRESULT findDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG:
        return initDialog(hwnd, mp2);
    case UM_STORESETTINGS:
        return storeSettings(hwnd);
    case WM_COMMAND:
        return command(hwnd, SHORT1FROMMP(mp1));
    case WM_ACTIVATE:
        return activate(hwnd, mp1, mp2);
    case WM_CLOSE:
        WinSendMsg(hwnd, UM_STORESETTINGS, nullptr, nullptr);
        WinDismissDlg(hwnd, 0);
        return MRFROMLONG(0);
    default:
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}
