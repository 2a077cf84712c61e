// Helpers several windows share.
#pragma once

#include "app/windowdata.h"
#include "platform/pmtypes.h"

// An application-modal error box with a printf-style text, cut after 400
// characters, owned by the active window (if any).
void errorBox(PCSZ title, PCSZ format, ...) __attribute__((format(printf, 2, 3)));

// Makes the submenu of a menu item open only from its cascade arrow, with
// defaultItemId chosen when the item itself is selected.
void makeConditionalCascade(HWND menu, USHORT cascadeItemId, USHORT defaultItemId);

// Fills block with hwnd's position, frame words, colours and font. Fields
// of parameters the window does not carry keep what the caller put there.
BOOL captureWindowData(HWND hwnd, WindowData* block);
