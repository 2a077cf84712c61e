// Whether a top-level window shows in the desktop's task bar. On X11 this is
// the EWMH _NET_WM_STATE_SKIP_TASKBAR / _SKIP_PAGER pair; elsewhere the hint
// is only recorded in the widget's "pm.skipTaskbar" property.
#pragma once

class QWidget;

namespace pmtaskbar {

// Call before the window is shown: sets the hint on the unmapped window.
void prepare(QWidget* window, bool skip);

// Call once the window is shown, and whenever the hint changes while it is:
// asks the window manager to change the state of the mapped window.
void apply(QWidget* window, bool skip);

}  // namespace pmtaskbar
