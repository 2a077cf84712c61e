// What a frame's controls are to a user who cannot see them: each control's
// name, place and state, and what pressing it does, read from the window
// records alone, so that a control is described the same whether it is a
// child widget or drawn by the frame itself.
#pragma once

#include "pmwin.h"

#include <QRect>
#include <QString>
#include <QStringList>

namespace pmframe {

enum class FrameControl { SystemMenu, TitleBar, Minimize, Maximize };

// The control's window: FID_SYSMENU, FID_TITLEBAR, or FID_MINMAX for both buttons.
HWND controlWindow(HWND frame, FrameControl control);
// Whether the frame shows the control now: created with it, not detached
// (a hidden title bar takes its neighbours along), and the frame shown.
bool controlShown(HWND frame, FrameControl control);
// "System menu", the title, "Minimize", "Maximize" or "Restore" as the frame is now.
QString controlName(HWND frame, FrameControl control);
// Where the control is on the screen (Qt coordinates).
QRect controlScreenRect(HWND frame, FrameControl control);
// The actions an assistive tool may ask of the control, as of a Qt button:
// press (the system menu's also "show menu"); the title bar has none.
QStringList controlActionNames(FrameControl control);
// The key that does the same from anywhere in the frame, or "".
QString controlKeyBinding(FrameControl control);
// What a click on the control does, done from the event loop: an assistive
// tool's request returns before a menu opened by it runs its own loop.
void pressControl(HWND frame, FrameControl control);

}  // namespace pmframe
