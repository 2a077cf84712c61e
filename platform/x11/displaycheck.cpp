// Checks for a display before Qt is asked to connect to one.
#include "x11/displaycheck.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

#if defined(PM_HAVE_XCB)
#include <xcb/xcb.h>
#endif

namespace {

// Tells an xcb choice made here from one the user made, which the environment variable alone no
// longer shows once it is set.
bool choseXWayland = false;

// Either sign is enough: a named Wayland display or a session type of wayland.
bool waylandSession()
{
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland";
}

// With xcb built in, this opens a real connection and closes it again; without it, a DISPLAY that
// is not empty counts as reachable.
bool xDisplayReachable()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
#if defined(PM_HAVE_XCB)
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    // xcb_connect reports failure through the connection's error state, not by a null pointer, and
    // even a failed connection has to be released with xcb_disconnect.
    bool ok = c && xcb_connection_has_error(c) == 0;
    if (c)
        xcb_disconnect(c);
    return ok;
#else
    return true;
#endif
}

// Looks only for the socket's file and does not connect. An absolute name is used as it stands;
// "wayland-0" with a runtime directory of /run/user/1000 is looked up as /run/user/1000/wayland-0.
bool waylandDisplayPresent()
{
    QByteArray name = qgetenv("WAYLAND_DISPLAY");
    if (name.isEmpty())
        name = "wayland-0";
    if (name.startsWith('/'))
        return QFileInfo::exists(QString::fromLocal8Bit(name));
    QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(QDir(QString::fromLocal8Bit(runtime)).filePath(QString::fromLocal8Bit(name)));
}

}  // namespace

namespace pmx11 {

void chooseXWaylandInWaylandSession()
{
    // An empty QT_QPA_PLATFORM counts as unset. The variable must be in place before the
    // application object is made, as Qt reads it then.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && waylandSession()) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        choseXWayland = true;
    }
}

std::string missingDisplayMessage()
{
    // Qt tries the platforms of the list in turn; without one this build
    // of Qt takes xcb on Linux.
    QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    const QList<QByteArray> platforms = chosen.isEmpty() ? QList<QByteArray>{"xcb"} : chosen.split(';');
    // One reachable entry is enough: "wayland;xcb" passes on the X display alone when no Wayland
    // socket is found.
    for (const QByteArray& entry : platforms) {
        QByteArray name = entry.split(':').first().trimmed();   // "xcb:arguments"
        if (name == "xcb") {
            if (xDisplayReachable())
                return {};
        } else if (name.startsWith("wayland")) {
            if (waylandDisplayPresent())
                return {};
        } else if (!name.isEmpty()) {
            return {};   // offscreen, vnc, eglfs...: Qt's own business
        }
    }
    QByteArray display = qgetenv("DISPLAY");
    // Depends on chooseXWaylandInWaylandSession having run first; otherwise the general message
    // below is given.
    if (display.isEmpty() && choseXWayland)
        return "Velko needs a graphical desktop with X11: XWayland is not running (DISPLAY is empty).";
    if (display.isEmpty())
        return "Velko needs a graphical desktop: no display is set (DISPLAY is empty).";
    return "Velko needs a graphical desktop: cannot connect to the X display \"" + display.toStdString() + "\".";
}

void requireDisplay()
{
    // Comes first because the check reads the platform variable that this call may set.
    chooseXWaylandInWaylandSession();
    std::string message = missingDisplayMessage();
    if (message.empty())
        return;
    std::fprintf(stderr, "%s\n", message.c_str());
    std::exit(1);
}

}  // namespace pmx11
