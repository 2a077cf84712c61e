// What a dialog, message box or file dialog is to the window manager and to
// the activation: transient for its owner's window (the program's main
// window where the owner is the desktop), typed as a dialog, and, when it
// ends, the platform itself hands the activation back to the window that
// had it when it began, so that no manager's focus fallback decides.
#pragma once

#include "pmtypes.h"

class QWidget;

namespace pmdialog {

// The program's main window: its oldest frame on the desktop that is no
// dialog, or 0.
HWND mainWindow();

// The top-level widget a dialog of owner stays with: the owner's window, or
// the main window's for the desktop (a desktop-owned dialog never goes with
// the note that happened to be active), or null.
QWidget* transientParentFor(HWND owner);

// Marks window as a dialog (_NET_WM_WINDOW_TYPE_DIALOG) transient for
// owner's window (WM_TRANSIENT_FOR). Call it before the window is shown.
void makeTransient(QWidget* window, HWND owner);

// Whether a top-level widget was marked as a dialog.
bool isDialogWindow(const QWidget* window);

// Ends a modal run that began while `before` was the active frame and ended
// while `atEnd` was (read when it was dismissed, before any manager's
// fallback could be reported): unless the user had gone to another frame
// than `self` (the dialog's own), the activation goes to `before` if it is
// still there, else to owner's frame, else to the main window.
void giveActivationBack(HWND before, HWND atEnd, HWND owner, HWND self = 0);

}  // namespace pmdialog
