// The product information box: any command closes it.
#include "notelist/aboutbox.h"
#include "platform/pm.h"
#include "resources/ids.h"

MRESULT aboutBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_COMMAND)
        WinDismissDlg(hwnd, 0);
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

void showAboutBox(HWND owner)
{
    WinDlgBox(HWND_DESKTOP, owner, aboutBoxProc, NULLHANDLE, ID_ABOUTDIALOG, nullptr);
}
