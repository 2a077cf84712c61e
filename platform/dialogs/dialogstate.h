// What the dialog manager keeps about each dialog it built.
#pragma once

#include "pmwin.h"
#include "kernel/wincore.h"

#include <vector>

// Kept in the dialog frame's record (WindowRecord::dialog), beside the
// frame's own state.
struct DialogState : ControlState {
    PFNWP frameProc = nullptr;      // the frame's own procedure, for WinDefDlgProc
    std::vector<HWND> items;        // the controls in template (tab) order
    HWND focus = 0;                 // the control that has or last had the focus
    bool dismissed = false;
    HWND activeAtDismiss = 0;       // the active frame when it was dismissed
    ULONG result = 0;
};

namespace pmdialog {

// The state of a dialog, or null for any other window.
DialogState* state(HWND dialog);
// The dialog a window belongs to: the dialog itself or a control's parent.
HWND dialogOf(HWND hwnd);

}  // namespace pmdialog
