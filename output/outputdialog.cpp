// The output dialog ("Print/output note(s)"): target, device and headline.
#include "output/outputdialog.h"
#include "app/globals.h"
#include "app/profile.h"
#include "app/settings.h"
#include "platform/pm.h"
#include "resources/ids.h"

#include <cstdio>
#include <cstring>

namespace {

// The dialog that runs, for "Find..."; and how this run ends.
OutputDialog* g_running = nullptr;
// Reset at each start of the dialog, so a 1 left by an earlier run cannot turn a plain close into
// an output.
ULONG g_result = 0;

// A row's position is the number stored as SET_PRINT_DEVICE, so reordering the rows would change
// the meaning of saved settings. The loop in onInitDialog counts to 5 and must match this table.
const char* const kDeviceRows[] = {
    "PRN (The default printer, usually LPT1)",
    "LPT1 (First parallel port)",
    "LPT2 (Second parallel port)",
    "LPT3 (Third parallel port)",
    "NUL (The bit bucket)",
};

MRESULT send(HWND dialog, USHORT id, ULONG msg, MPARAM mp1 = nullptr, MPARAM mp2 = nullptr)
{
    return WinSendDlgItemMsg(dialog, id, msg, mp1, mp2);
}

void onInitDialog(HWND hwnd, OutputDialog* dialog)
{
    g_running = dialog;
    g_result = 0;
    send(hwnd, IDC_OUTPUT_HEADLINE, BM_SETCHECK, MPFROMSHORT(static_cast<USHORT>(g_profile->getFlag(SET_PRINT_HEADLINE))));
    HWND field = WinWindowFromID(hwnd, IDC_OUTPUT_FILENAME);
    // The limit of 260 fits the 261-byte buffer in onClose, which needs one more for the
    // terminator.
    WinSendMsg(field, EM_SETTEXTLIMIT, MPFROMSHORT(260), nullptr);
    const char* name = g_profile->getString(SET_PRINT_FILENAME);
    WinSetWindowText(field, name ? name : "");
    WinSendMsg(field, EM_SETSEL, MPFROM2SHORT(0, 260), nullptr);
    for (USHORT i = 0; i < 5; ++i)
        send(hwnd, IDC_OUTPUT_DEVICELIST, LM_INSERTITEM, MPFROMSHORT(i), MPFROMP(kDeviceRows[i]));
    send(hwnd, IDC_OUTPUT_DEVICELIST, LM_SELECTITEM,
         MPFROMSHORT(static_cast<USHORT>(g_profile->getNumber(SET_PRINT_DEVICE))), MPFROMSHORT(TRUE));
    send(hwnd, IDC_OUTPUT_DEVICELIST, CBM_SHOWLIST, MPFROMSHORT(FALSE));
}

void onCommand(HWND hwnd, USHORT id)
{
    switch (id) {
    case IDC_OUTPUT_FIND:
        // chooseFile puts the chosen name into the profile, not the field, so the field is
        // refilled from there. Any other result leaves it as typed.
        if (g_running && g_running->chooseFile() == 1) {
            const char* name = g_profile->getString(SET_PRINT_FILENAME);
            WinSetWindowText(WinWindowFromID(hwnd, IDC_OUTPUT_FILENAME), name ? name : "");
        }
        break;
    case IDC_OUTPUT_OUTPUT:
        // Must be set before WM_CLOSE is sent: the message is handled at once, and onClose reads
        // the value to form the dialog's result.
        g_result = 1;
        WinSendMsg(hwnd, WM_CLOSE, nullptr, nullptr);
        break;
    case DID_CANCEL:
        g_result = 0;
        WinSendMsg(hwnd, WM_CLOSE, nullptr, nullptr);
        break;
    default:
        break;
    }
}

// Whatever ends the dialog stores the controls first.
void onClose(HWND hwnd)
{
    g_profile->setFlag(SET_PRINT_HEADLINE, SHORT1FROMMR(send(hwnd, IDC_OUTPUT_HEADLINE, BM_QUERYCHECK)));
    char name[261] = {};
    WinQueryWindowText(WinWindowFromID(hwnd, IDC_OUTPUT_FILENAME), sizeof(name), name);
    g_profile->setString(SET_PRINT_FILENAME, name);
    // Stores 0 for file and 1 for device; run turns the number back into the matching button.
    g_profile->setNumber(SET_PRINT_STYLE, SHORT1FROMMR(send(hwnd, IDC_OUTPUT_FILE, BM_QUERYCHECK)) ? 0 : 1);
    SHORT row = static_cast<SHORT>(SHORT1FROMMR(
        send(hwnd, IDC_OUTPUT_DEVICELIST, LM_QUERYSELECTION, MPFROMSHORT(static_cast<USHORT>(LIT_FIRST)))));
    g_profile->setNumber(SET_PRINT_DEVICE, row);
    // Ends the WinProcessDlg loop in run with this result. It does not destroy the dialog, which
    // run does afterwards.
    WinDismissDlg(hwnd, g_result == 1 ? 1 : 0);
}

}  // namespace

MRESULT outputDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG:
        // mp2 is the last argument given to WinLoadDlg, here the OutputDialog itself.
        onInitDialog(hwnd, static_cast<OutputDialog*>(PVOIDFROMMP(mp2)));
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        onCommand(hwnd, SHORT1FROMMP(mp1));
        // Commands stop here, as the default procedure would dismiss the dialog on any of them,
        // "Find..." included, without storing the controls.
        return nullptr;
    case WM_CLOSE:
        onClose(hwnd);
        return nullptr;
    default:
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

int OutputDialog::run()
{
    // One output dialog at a time: another print command shows the open one.
    if (hwnd) {
        WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
        // 0 tells the second caller not to print; the answer belongs to the run that opened the
        // dialog.
        return 0;
    }
    // Loading and processing are separate steps so that hwnd is known while the dialog runs. The
    // check above and chooseFile, which uses it as the owner, both depend on that.
    hwnd = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, outputDialogProc, NULLHANDLE, ID_OUTPUTDIALOG, this);
    if (!hwnd)
        return 0;
    USHORT button = g_profile->getNumber(SET_PRINT_STYLE) == 1 ? IDC_OUTPUT_DEVICE : IDC_OUTPUT_FILE;
    WinSendDlgItemMsg(hwnd, button, BM_CLICK, MPFROMSHORT(TRUE), nullptr);
    ULONG result = WinProcessDlg(hwnd);
    WinDestroyWindow(hwnd);
    // Must go back to 0, or the next run would take the destroyed dialog for an open one.
    hwnd = 0;
    // Only "Output" prints; a dialog ended any other way (the program
    // ending while it is open, say) does not.
    return result == 1 ? 1 : 0;
}

int OutputDialog::chooseFile()
{
    FILEDLG fd;
    std::memset(&fd, 0, sizeof(fd));
    fd.cbSize = sizeof(FILEDLG);
    fd.fl = FDS_CENTER | FDS_SAVEAS_DIALOG | FDS_ENABLEFILELB;
    char title[] = "Select output file";
    fd.pszTitle = title;
    const char* name = g_profile->getString(SET_PRINT_FILENAME);
    // Starts the file dialog at the stored name, cut to the field's size if it is longer.
    std::snprintf(fd.szFullFile, sizeof(fd.szFullFile), "%s", name ? name : "");
    // WinFileDlg also succeeds when the user cancels, so lReturn has to be checked as well. On
    // cancel the stored name stays as it was.
    if (!WinFileDlg(HWND_DESKTOP, hwnd, &fd) || fd.lReturn != DID_OK)
        return 0;
    g_profile->setString(SET_PRINT_FILENAME, fd.szFullFile);
    return 1;
}
