// The button control (WC_BUTTON): push buttons, check boxes and radio
// buttons. The check state is the button's own, kept behind its handle;
// the Qt button shows it.
#pragma once

#include "kernel/wincore.h"

struct ButtonState : ControlState {
    USHORT check = 0;
    void textSet(WindowRecord& rec) override;
};

namespace pmbutton {

ULONG kind(HWND hwnd);                  // BS_* primary style, or ~0 for no button
bool isButton(HWND hwnd);
bool isPushButton(HWND hwnd);
bool isDefault(HWND hwnd);
// What a click does: a push button sends WM_COMMAND to its owner; an
// automatic check box toggles and an automatic radio button checks itself
// and clears the others of its group; those then send WM_CONTROL BN_CLICKED.
void click(HWND hwnd);

}  // namespace pmbutton
