// Frame windows: the private state a frame keeps behind its handle and the
// few services its controls and the task list need from it.
#pragma once

#include "kernel/wincore.h"

#include <QAction>
#include <QPointer>

class MinimizedIcon;

struct FrameState : ControlState {
    ULONG flags = 0;            // FCF_* the frame was created with
    LONG border = 0;            // width of the border on every side
    ULONG iconId = 0;           // icon resource, 0 for none
    bool hilite = false;        // the frame is the active one
    // Whether the top-level window (and the icon) was mapped before, and
    // whether its task-bar hint was ever written.
    bool shownBefore = false, hintWritten = false;
    bool iconShownBefore = false, iconHintWritten = false;
    HWND sysMenu = 0;
    HWND titleBar = 0;
    HWND minMax = 0;
    HWND client = 0;
    QPointer<MinimizedIcon> icon;   // made at the first minimize
    LONG iconSlot = -1;             // the icon's slot the platform chose, -1 for none
    bool wasMaximized = false;      // minimized from the maximized state: a restore maximizes again
    POINTL iconSlotAt{0, 0};        // where that slot lay when it was chosen
    QPointer<QWidget> focus;        // the focus window to give the focus back to
    std::vector<QPointer<QAction>> accelActions;   // the shortcuts of its accelerator table
};

namespace pmframe {

FrameState* state(HWND frame);

// Sends a system-menu command to the frame, as its controls do.
void sysCommand(HWND frame, USHORT command);

// The task list tells the frame that its entry came, changed or went, so
// that the desktop's task bar follows at once.
void switchEntryChanged(HWND frame);

// The window that shows the frame while it is minimized, or null.
QWidget* minimizedIcon(HWND frame);

// The title the desktop's task bar shows: the switch entry's, else the
// frame's text.
std::string taskBarTitle(HWND frame);
// The label under the minimized icon: the frame's text, else the entry's.
std::string iconLabel(HWND frame);

}  // namespace pmframe
