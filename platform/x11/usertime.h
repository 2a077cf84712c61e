// The user's time as the window manager sees it: what decides whether a
// window the program shows or activates at another process's request (a
// later start of the program) may take the focus from the window the user
// works in, under managers that prevent focus stealing.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace pmx11 {

// Brings the time stamp Qt puts on its map and activation requests up to
// the server's present, with a round trip through a property of window,
// then calls then() from the event loop. Qt otherwise stamps them with the
// time of the last event this process saw, which is older than the user's
// last action in the program that has the focus. Off X11 then() is called
// from the event loop at once.
void refreshUserTime(QWidget* window, std::function<void()> then);

// Hands a start-up notification id (DESKTOP_STARTUP_ID of the later start)
// to window as its _NET_STARTUP_ID, with which managers match it to the
// launch the user made, and ends the launcher's busy feedback for it.
void completeStartup(QWidget* window, const std::string& startupId);

}  // namespace pmx11
