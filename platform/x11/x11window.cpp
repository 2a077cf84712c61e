// EWMH hints and X properties of top-level windows, spoken to the X server directly.
#include "x11/x11window.h"
#include "x11/firstmapfilter.h"

#include <QGuiApplication>
#include <QWidget>

#if defined(PM_HAVE_XCB)
#include <QtGui/qguiapplication_platform.h>
#endif
#if defined(PM_HAVE_XCB) && QT_CONFIG(xcb)
#define PM_X11 1
#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>
#endif

namespace {

#ifdef PM_X11

xcb_connection_t* connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    static std::map<std::string, xcb_atom_t> cache;
    auto it = cache.find(name);
    if (it != cache.end())
        return it->second;
    xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(c, cookie, nullptr),
                                                                         &std::free);
    xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    cache[name] = a;
    return a;
}

struct Atoms {
    xcb_atom_t state, skipTaskbar, skipPager;
};

Atoms atoms(xcb_connection_t* c)
{
    return {atom(c, "_NET_WM_STATE"), atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), atom(c, "_NET_WM_STATE_SKIP_PAGER")};
}

// An unmapped window's state is its own property: merge the two atoms in or
// out of what is there (Qt keeps states it finds when it maps the window).
// A window whose hint was never written holds neither atom: the two are
// appended to it without asking the server what it holds.
void setStateProperty(xcb_connection_t* c, xcb_window_t win, bool skip, bool neverWritten = false)
{
    Atoms a = atoms(c);
    if (neverWritten) {
        const xcb_atom_t pair[2] = {a.skipTaskbar, a.skipPager};
        if (skip) {
            xcb_change_property(c, XCB_PROP_MODE_APPEND, win, a.state, XCB_ATOM_ATOM, 32, 2, pair);
            pmx11::dropStateNotesBeforeFirstMap(win, a.state);
        }
        return;
    }
    std::vector<xcb_atom_t> list;
    xcb_get_property_cookie_t cookie = xcb_get_property(c, 0, win, a.state, XCB_ATOM_ATOM, 0, 1024);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(xcb_get_property_reply(c, cookie, nullptr),
                                                                          &std::free);
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        list.assign(data, data + xcb_get_property_value_length(reply.get()) / sizeof(xcb_atom_t));
    }
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](xcb_atom_t x) { return x == a.skipTaskbar || x == a.skipPager; }),
               list.end());
    if (skip) {
        list.push_back(a.skipTaskbar);
        list.push_back(a.skipPager);
    }
    if (list.empty())
        xcb_delete_property(c, win, a.state);
    else
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, a.state, XCB_ATOM_ATOM, 32,
                            static_cast<uint32_t>(list.size()), list.data());
    // No flush of its own: the change goes out with the map request that
    // follows it, or when Qt next flushes.
}

// A mapped window's state belongs to the window manager: ask it (EWMH).
// A client message about win to the window manager, through the root
// window, as EWMH asks requests to be sent.
void sendToManager(xcb_connection_t* c, xcb_window_t win, xcb_atom_t type, const uint32_t (&data)[5])
{
    xcb_get_geometry_cookie_t cookie = xcb_get_geometry(c, win);
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geo(xcb_get_geometry_reply(c, cookie, nullptr),
                                                                        &std::free);
    if (!geo)
        return;
    xcb_client_message_event_t ev;
    std::memset(&ev, 0, sizeof(ev));
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = win;
    ev.type = type;
    std::memcpy(ev.data.data32, data, sizeof(data));
    xcb_send_event(c, 0, geo->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(c);
}

void requestState(xcb_connection_t* c, xcb_window_t win, bool skip)
{
    Atoms a = atoms(c);
    // _NET_WM_STATE_ADD / _NET_WM_STATE_REMOVE, from a normal application.
    sendToManager(c, win, a.state, {skip ? 1u : 0u, a.skipTaskbar, a.skipPager, 1, 0});
}

#endif

}  // namespace

namespace pmx11 {

void prepareSkipTaskbar(QWidget* window, bool skip, bool neverWritten)
{
    if (!window)
        return;
#ifdef PM_X11
    if (xcb_connection_t* c = connection())
        setStateProperty(c, static_cast<xcb_window_t>(window->winId()), skip, neverWritten);
#else
    (void)neverWritten;
#endif
}

void applySkipTaskbar(QWidget* window, bool skip)
{
    if (!window)
        return;
#ifdef PM_X11
    if (xcb_connection_t* c = connection()) {
        if (window->isVisible())
            requestState(c, static_cast<xcb_window_t>(window->winId()), skip);
        else
            setStateProperty(c, static_cast<xcb_window_t>(window->winId()), skip);
    }
#endif
}

void refuseTakeFocus(QWidget* window)
{
#ifdef PM_X11
    xcb_connection_t* c = window ? connection() : nullptr;
    if (!c)
        return;
    auto win = static_cast<xcb_window_t>(window->winId());
    xcb_atom_t protocols = atom(c, "WM_PROTOCOLS"), takeFocus = atom(c, "WM_TAKE_FOCUS");
    xcb_get_property_cookie_t cookie = xcb_get_property(c, 0, win, protocols, XCB_ATOM_ATOM, 0, 64);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(xcb_get_property_reply(c, cookie, nullptr),
                                                                          &std::free);
    if (!reply || reply->format != 32 || reply->type != XCB_ATOM_ATOM)
        return;
    auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    std::vector<xcb_atom_t> list(data, data + xcb_get_property_value_length(reply.get()) / sizeof(xcb_atom_t));
    auto end = std::remove(list.begin(), list.end(), takeFocus);
    if (end == list.end())
        return;
    list.erase(end, list.end());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, protocols, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(list.size()), list.data());
#else
    (void)window;
#endif
}

void cancelSystemMove(QWidget* window)
{
#ifdef PM_X11
    xcb_connection_t* c = window ? connection() : nullptr;
    if (!c)
        return;
    // _NET_WM_MOVERESIZE_CANCEL (11) of the left button, from a normal application.
    sendToManager(c, static_cast<xcb_window_t>(window->winId()), atom(c, "_NET_WM_MOVERESIZE"), {0, 0, 11, 1, 1});
#else
    (void)window;
#endif
}

bool holdsInputFocus(QWidget* window)
{
#ifdef PM_X11
    xcb_connection_t* c = window ? connection() : nullptr;
    if (!c || !window->isVisible())
        return false;
    std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr), &std::free);
    return reply && reply->focus == static_cast<xcb_window_t>(window->winId());
#else
    (void)window;
    return false;
#endif
}

bool windowManagerActivates()
{
#ifdef PM_X11
    return connection() != nullptr;
#else
    return false;
#endif
}

}  // namespace pmx11
