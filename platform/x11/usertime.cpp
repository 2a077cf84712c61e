// Fresh user time stamps and start-up notification ids, spoken to the X server directly.
#include "x11/usertime.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <vector>

#if defined(PM_HAVE_XCB)
#include <QtGui/qguiapplication_platform.h>
#endif
#if defined(PM_HAVE_XCB) && QT_CONFIG(xcb)
#define PM_X11 1
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#endif

namespace {

std::vector<std::function<void()>> waiting;

void runWaiting()
{
    std::vector<std::function<void()>> now;
    now.swap(waiting);
    for (auto& f : now)
        f();
}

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
    xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(c, cookie, nullptr),
                                                                         &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_atom_t stampAtom = XCB_ATOM_NONE;

// Sees the property change come back. Qt takes its time from the event after
// the filters have seen it, so the callers run from the event loop.
class StampWatcher : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
            reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == stampAtom)
            QTimer::singleShot(0, QCoreApplication::instance(), runWaiting);
        return false;
    }
};

#endif

}  // namespace

namespace pmx11 {

void refreshUserTime(QWidget* window, std::function<void()> then)
{
    waiting.push_back(std::move(then));
    if (waiting.size() > 1)
        return;   // the round trip under way serves this one too
#ifdef PM_X11
    if (xcb_connection_t* c = window ? connection() : nullptr) {
        if (stampAtom == XCB_ATOM_NONE) {
            stampAtom = atom(c, "_PM_TIME_STAMP");
            QCoreApplication::instance()->installNativeEventFilter(new StampWatcher);
        }
        // Appending nothing changes nothing, yet the server reports the
        // change with its time.
        xcb_change_property(c, XCB_PROP_MODE_APPEND, static_cast<xcb_window_t>(window->winId()), stampAtom,
                            XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(c);
        // A server that never answers leaves the stamp as it was.
        QTimer::singleShot(2000, QCoreApplication::instance(), runWaiting);
        return;
    }
#else
    (void)window;
#endif
    QTimer::singleShot(0, QCoreApplication::instance(), runWaiting);
}

void completeStartup(QWidget* window, const std::string& startupId)
{
#ifdef PM_X11
    xcb_connection_t* c = window ? connection() : nullptr;
    if (!c || startupId.empty())
        return;
    auto win = static_cast<xcb_window_t>(window->winId());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, atom(c, "_NET_STARTUP_ID"), atom(c, "UTF8_STRING"), 8,
                        static_cast<uint32_t>(startupId.size()), startupId.data());
    // The "remove" message of start-up notification, its NUL included, in
    // pieces of 20 bytes: the first typed _NET_STARTUP_INFO_BEGIN.
    std::string text = "remove: ID=\"";
    for (char ch : startupId) {
        if (ch == '"' || ch == '\\')
            text += '\\';
        text += ch;
    }
    text += '"';
    text += '\0';
    xcb_atom_t begin = atom(c, "_NET_STARTUP_INFO_BEGIN"), more = atom(c, "_NET_STARTUP_INFO");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    for (size_t at = 0; at < text.size(); at += 20) {
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 8;
        ev.window = win;
        ev.type = at == 0 ? begin : more;
        std::memcpy(ev.data.data8, text.data() + at, std::min<size_t>(20, text.size() - at));
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char*>(&ev));
    }
    xcb_flush(c);
#else
    (void)window;
    (void)startupId;
#endif
}

}  // namespace pmx11
