// The X bell through the XKB extension's bell request.
#include "x11/x11bell.h"

#include <QGuiApplication>

#if defined(PM_HAVE_XCB)
#include <QtGui/qguiapplication_platform.h>
#endif
#if defined(PM_HAVE_XCB_XKB) && QT_CONFIG(xcb)
#define PM_X11_XKB 1
#include <xcb/xcb.h>
// The header names a field "explicit", a keyword of C++.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <algorithm>
#include <cstdlib>
#include <memory>
#endif

namespace pmx11 {

#ifdef PM_X11_XKB

namespace {

xcb_connection_t* connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

bool xkbReady(xcb_connection_t* c)
{
    static int ready = -1;
    if (ready < 0) {
        std::unique_ptr<xcb_xkb_use_extension_reply_t, decltype(&std::free)> reply(
            xcb_xkb_use_extension_reply(c, xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION),
                                        nullptr),
            &std::free);
        ready = reply && reply->supported ? 1 : 0;
    }
    return ready == 1;
}

}  // namespace

bool ringBell(unsigned pitch, unsigned duration)
{
    xcb_connection_t* c = connection();
    if (!c || !xkbReady(c))
        return false;
    // The bell request sets the keyboard's bell pitch and duration to the
    // ones it carries and leaves them so: put the user's back right after.
    // The server takes the tone's values when it handles the request, so
    // restoring them does not cut the tone short.
    std::unique_ptr<xcb_get_keyboard_control_reply_t, decltype(&std::free)> before(
        xcb_get_keyboard_control_reply(c, xcb_get_keyboard_control(c), nullptr), &std::free);
    const auto p = static_cast<int16_t>(std::min(pitch, 32767u));
    const auto d = static_cast<int16_t>(std::min(duration, 32767u));
    xcb_void_cookie_t cookie = xcb_xkb_bell_checked(c, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_BELL_CLASS_DFLT_XI_CLASS,
                                                    XCB_XKB_ID_DFLT_XI_ID, 0, 0, 0, p, d, XCB_NONE, XCB_NONE);
    if (before) {
        const uint32_t values[] = {before->bell_pitch, before->bell_duration};
        xcb_change_keyboard_control(c, XCB_KB_BELL_PITCH | XCB_KB_BELL_DURATION, values);
    }
    std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(xcb_request_check(c, cookie), &std::free);
    return !error;
}

#else

bool ringBell(unsigned, unsigned) { return false; }

#endif

}  // namespace pmx11
