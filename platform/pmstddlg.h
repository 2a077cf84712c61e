// The system's standard dialogs: the file dialog.
#pragma once

#include "pmtypes.h"

constexpr size_t CCHMAXPATH = 260;

constexpr ULONG FDS_CENTER = 0x00000001;         // centred on the owner
constexpr ULONG FDS_OPEN_DIALOG = 0x00000100;
constexpr ULONG FDS_SAVEAS_DIALOG = 0x00000200;
constexpr ULONG FDS_ENABLEFILELB = 0x00000400;   // a save-as dialog lists the files too

struct FILEDLG {
    ULONG cbSize;               // sizeof(FILEDLG)
    ULONG fl;                   // FDS_*
    ULONG ulUser;
    LONG lReturn;               // DID_OK or DID_CANCEL when the dialog ends
    LONG lSRC;                  // 0, or why the dialog could not run
    PSZ pszTitle;
    PSZ pszOKButton;            // the OK button's text, or null for the usual one
    PSZ pszIType;               // a type filter such as "*.txt", or null for all files
    PSZ pszIDrive;
    CHAR szFullFile[CCHMAXPATH];    // in: the starting name; out: the fully qualified name
    SHORT x;
    SHORT y;
};

constexpr LONG FDS_ERR_NAME_TOO_LONG = 1;

// Runs the file dialog, modal to its owner. Returns a non-null handle when
// it ran (lReturn then tells how it ended), NULLHANDLE when it could not or
// the chosen name does not fit szFullFile.
HWND WinFileDlg(HWND parent, HWND owner, FILEDLG* dialog);
