// Top-level window positions as the X server has them.
#include "x11/nativeposition.h"
#include "x11/placewatch.h"

#include <QGuiApplication>
#include <QWidget>

#if defined(PM_HAVE_XCB) && QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#endif

namespace pmnative {

// Asks the X server where the window's own point (0,0) lies on the root window and waits for the
// answer. The result is in the server's pixels, with no scaling for Qt's device pixel ratio.
std::optional<QPoint> topLeft(QWidget* window)
{
#if defined(PM_HAVE_XCB) && QT_CONFIG(xcb)
    // These tests come before winId(), which would create a native window for a widget that has
    // none.
    if (!window || !window->isWindow() || !window->windowHandle() || !window->isVisible()
        || QGuiApplication::platformName() != QLatin1String("xcb"))
        return std::nullopt;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return std::nullopt;
    xcb_window_t win = static_cast<xcb_window_t>(window->winId());
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    if (!it.rem)
        return std::nullopt;
    // Translating beats reading the geometry's x and y, which are relative to the parent, often
    // the window manager's frame. A client at (4,24) in a borderless frame at (100,200) gives
    // (104,224) here.
    auto cookie = xcb_translate_coordinates(c, win, it.data->root, 0, 0);
    // xcb allocates replies with malloc, so free releases them. A failed request gives a null
    // reply.
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> reply(
        xcb_translate_coordinates_reply(c, cookie, nullptr), &std::free);
    if (!reply)
        return std::nullopt;
    return QPoint(reply->dst_x, reply->dst_y);
#else
    (void)window;
    return std::nullopt;
#endif
}

// False also stands for "could not ask", so it does not prove that the buttons are up.
bool buttonsHeld()
{
#if defined(PM_HAVE_XCB) && QT_CONFIG(xcb)
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return false;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    if (!it.rem)
        return false;
    std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, it.data->root), nullptr), &std::free);
    // The mask also carries modifier keys and buttons 4 and 5, the wheel; only the first three
    // buttons count.
    return reply && (reply->mask & (XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3));
#else
    return false;
#endif
}

// Waits for two replies in turn, so a window that changes in between can give a place and a size
// from different moments.
std::optional<QRect> rect(QWidget* window)
{
    // This also checks the window, null included, so winId() below can rely on it.
    std::optional<QPoint> at = topLeft(window);
#if defined(PM_HAVE_XCB) && QT_CONFIG(xcb)
    if (!at)
        return std::nullopt;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return std::nullopt;
    auto cookie = xcb_get_geometry(c, static_cast<xcb_window_t>(window->winId()));
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> reply(xcb_get_geometry_reply(c, cookie, nullptr),
                                                                         &std::free);
    if (!reply)
        return std::nullopt;
    return QRect(*at, QSize(reply->width, reply->height));
#else
    (void)at;
    return std::nullopt;
#endif
}

// One flag per window, in the order given. Without a watch every flag is true, so no move is
// missed.
std::vector<bool> mayHaveMoved(const std::vector<QWidget*>& windows)
{
    if (PlaceWatch* watch = PlaceWatch::instance())
        return watch->mayHaveMoved(windows);
    return std::vector<bool>(windows.size(), true);
}

bool placesReadable()
{
#if defined(PM_HAVE_XCB) && QT_CONFIG(xcb)
    return QGuiApplication::platformName() == QLatin1String("xcb");
#else
    return false;
#endif
}

// Entry i belongs to windows[i] and stays empty when that window cannot be read.
std::vector<std::optional<QRect>> rects(const std::vector<QWidget*>& windows)
{
    std::vector<std::optional<QRect>> out(windows.size());
#if defined(PM_HAVE_XCB) && QT_CONFIG(xcb)
    if (windows.empty() || QGuiApplication::platformName() != QLatin1String("xcb"))
        return out;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return out;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    if (!it.rem)
        return out;
    // Every request is sent before the first reply is awaited.
    struct Asked {
        // Marks the entries whose cookies are real; only those may be waited for.
        bool sent = false;
        xcb_translate_coordinates_cookie_t at{};
        xcb_get_geometry_cookie_t size{};
    };
    std::vector<Asked> asked(windows.size());
    PlaceWatch* watch = PlaceWatch::instance();
    // Must precede the requests; its counterpart read() follows once the replies are in.
    if (watch)
        watch->beforeRead(windows);
    for (size_t i = 0; i < windows.size(); ++i) {
        QWidget* w = windows[i];
        if (!w || !w->isWindow() || !w->windowHandle() || !w->isVisible())
            continue;
        auto win = static_cast<xcb_window_t>(w->winId());
        // Ten windows queue twenty requests but wait for about one round trip, not twenty.
        asked[i] = Asked{true, xcb_translate_coordinates(c, win, it.data->root, 0, 0), xcb_get_geometry(c, win)};
    }
    for (size_t i = 0; i < windows.size(); ++i) {
        if (!asked[i].sent)
            continue;
        std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> at(
            xcb_translate_coordinates_reply(c, asked[i].at, nullptr), &std::free);
        // Fetched even when the position failed, so no reply is left queued in the connection.
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> size(
            xcb_get_geometry_reply(c, asked[i].size, nullptr), &std::free);
        if (at && size)
            out[i] = QRect(at->dst_x, at->dst_y, size->width, size->height);
    }
    if (watch) {
        // Windows that gave no rectangle are left out, so the watch is not told they were read.
        std::vector<QWidget*> answered;
        for (size_t i = 0; i < windows.size(); ++i)
            if (out[i])
                answered.push_back(windows[i]);
        watch->read(answered);
    }
#endif
    return out;
}

}  // namespace pmnative
