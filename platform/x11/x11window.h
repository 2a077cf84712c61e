// What the platform tells and asks the X server about its top-level windows
// itself. Off X11 the task-bar hint is only recorded in the widget's
// "pm.skipTaskbar" property and nothing is asked.
#pragma once

class QWidget;

namespace pmx11 {

// Whether the window shows in the desktop's task bar: the EWMH pair
// _NET_WM_STATE_SKIP_TASKBAR / _SKIP_PAGER. prepareSkipTaskbar sets it on an
// unmapped window, before it is shown; applySkipTaskbar asks the window
// manager to change it on a mapped one (and sets it on an unmapped one).
// neverWritten: neither call set the hint of this window before, and it was
// never mapped, so it holds none of it.
void prepareSkipTaskbar(QWidget* window, bool skip, bool neverWritten);
void applySkipTaskbar(QWidget* window, bool skip);

// Takes WM_TAKE_FOCUS out of the window's WM_PROTOCOLS, which Qt puts in
// every window: with the WM_HINTS input flag off (Qt::WindowDoesNotAcceptFocus)
// the window then follows the "no input" model, and no window manager gives
// it the keyboard focus, not even by asking the program to take it.
void refuseTakeFocus(QWidget* window);

// Ends a move the window manager was asked to make at a press when the
// button came up before the manager took the pointer: left waiting, it
// would hold the keyboard in its move mode (_NET_WM_MOVERESIZE_CANCEL).
void cancelSystemMove(QWidget* window);

// Whether the X input focus is on the window. A grab (the window manager
// moving the window, a task switcher) takes the keyboard but leaves the
// focus, while Qt reports the window as no longer active. False off X11.
bool holdsInputFocus(QWidget* window);

// Whether a window manager (an X display) decides activation: then only it
// and the platform's requests activate windows, never their showing.
bool windowManagerActivates();

}  // namespace pmx11
