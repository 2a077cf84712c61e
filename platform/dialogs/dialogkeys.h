// The dialog keyboard as PM has it: Enter presses the default button (or
// the push button with the focus), Escape sends WM_COMMAND DID_CANCEL, Tab
// and Shift+Tab walk the tab stops, the arrow keys move inside a group and
// Alt with a mnemonic letter presses its control.
#pragma once

#include "pmtypes.h"

class QWidget;

namespace pmdialog {

// Watches a dialog's window or one of its controls (with its inner widgets).
void watchKeys(QWidget* widget);

// The first control that takes the focus with Tab, or 0.
HWND firstTabStop(HWND dialog);
// The default push button, or 0.
HWND defaultButton(HWND dialog);

}  // namespace pmdialog
