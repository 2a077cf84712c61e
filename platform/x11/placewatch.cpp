// Which top-level windows may have moved on the X server since their places
// were last read. A connection of the platform's own asks the server to
// tell it of every change to each window (StructureNotify): a window the
// server has said nothing about since its last read is where it was read,
// and a save need not ask the server again. What counts is the server's
// word, so a move by another client (a window manager, xdotool) is seen
// like the program's own. A window that is not a direct child of the root
// (one a window manager reparented into its frame) moves with its frame
// without being told, so it is never taken as unmoved.
#include "x11/placewatch.h"

#include <QGuiApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

#if defined(PM_HAVE_XCB) && QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>
#endif

namespace pmnative {

#if defined(PM_HAVE_XCB) && QT_CONFIG(xcb)

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> own(T* reply)
{
    return Reply<T>(reply, &std::free);
}

xcb_connection_t* qtConnection()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Waits until the server has dealt with every request sent before on c.
void roundTrip(xcb_connection_t* c) { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

}  // namespace

struct PlaceWatch::State {
    xcb_connection_t* qt = nullptr;    // the connection the windows are Qt's on
    xcb_connection_t* conn = nullptr;  // the watch's own
    xcb_window_t root = 0;
    xcb_atom_t pidAtom = XCB_NONE;
    QPointer<QSocketNotifier> notifier;
    struct Watched {
        bool trusted = false;   // a child of the root, and this program's (its _NET_WM_PID)
        bool unmoved = false;   // nothing told since its last read
    };
    std::unordered_map<xcb_window_t, Watched> windows;

    ~State()
    {
        delete notifier.data();
        if (conn)
            xcb_disconnect(conn);
    }

    bool open(xcb_connection_t* qtConn)
    {
        qt = qtConn;
        int screen = 0;
        conn = xcb_connect(nullptr, &screen);
        if (xcb_connection_has_error(conn))
            return false;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn));
        for (int i = 0; i < screen && it.rem; ++i)
            xcb_screen_next(&it);
        if (!it.rem)
            return false;
        root = it.data->root;
        static const char name[] = "_NET_WM_PID";
        auto atom = own(xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 1, sizeof(name) - 1, name), nullptr));
        if (!atom || atom->atom == XCB_NONE)
            return false;
        pidAtom = atom->atom;
        // Told changes are taken in as they come, so that they never pile up
        // unread between two saves.
        notifier = new QSocketNotifier(xcb_get_file_descriptor(conn), QSocketNotifier::Read, qGuiApp);
        QObject::connect(notifier.data(), &QSocketNotifier::activated, notifier.data(), [this] { takeEvents(); });
        return true;
    }

    bool usable() const { return conn && !xcb_connection_has_error(conn); }

    void takeEvents()
    {
        if (!usable()) {
            // A server gone: its socket would wake the loop for ever.
            if (notifier)
                notifier->setEnabled(false);
            windows.clear();
            return;
        }
        while (xcb_generic_event_t* e = xcb_poll_for_event(conn)) {
            switch (e->response_type & 0x7f) {
            case XCB_CONFIGURE_NOTIFY:
                changed(reinterpret_cast<xcb_configure_notify_event_t*>(e)->window);
                break;
            case XCB_GRAVITY_NOTIFY:
                changed(reinterpret_cast<xcb_gravity_notify_event_t*>(e)->window);
                break;
            case XCB_MAP_NOTIFY:
                changed(reinterpret_cast<xcb_map_notify_event_t*>(e)->window);
                break;
            case XCB_UNMAP_NOTIFY:
                changed(reinterpret_cast<xcb_unmap_notify_event_t*>(e)->window);
                break;
            case XCB_CIRCULATE_NOTIFY:
                changed(reinterpret_cast<xcb_circulate_notify_event_t*>(e)->window);
                break;
            // A new parent, or a window gone (whose id may come back for
            // another): looked at afresh when it is next read.
            case XCB_REPARENT_NOTIFY:
                windows.erase(reinterpret_cast<xcb_reparent_notify_event_t*>(e)->window);
                break;
            case XCB_DESTROY_NOTIFY:
                windows.erase(reinterpret_cast<xcb_destroy_notify_event_t*>(e)->window);
                break;
            default:
                break;  // errors of requests about windows gone meanwhile
            }
            std::free(e);
        }
    }

    void changed(xcb_window_t w)
    {
        if (auto it = windows.find(w); it != windows.end())
            it->second.unmoved = false;
    }

    // Everything the server did before now, by any client, has been told.
    void catchUp()
    {
        // Qt's own requests first: a move it sent is told like any other.
        roundTrip(qt);
        roundTrip(conn);
        takeEvents();
    }
};

PlaceWatch* PlaceWatch::instance()
{
    xcb_connection_t* qt = qtConnection();
    if (!qt)
        return nullptr;
    // Never destroyed: a save at an unexpected exit may run after static
    // objects are gone.
    static auto* watch = new PlaceWatch;
    if (!watch->s_ || watch->s_->qt != qt) {
        delete watch->s_;
        watch->s_ = new State;
        if (!watch->s_->open(qt)) {
            if (watch->s_->conn)
                xcb_disconnect(watch->s_->conn);
            watch->s_->conn = nullptr;
        }
    }
    return watch;
}

void PlaceWatch::beforeRead(const std::vector<QWidget*>& windows)
{
    State& s = *s_;
    if (!s.usable())
        return;
    s.takeEvents();
    struct Fresh {
        xcb_window_t id;
        xcb_query_tree_cookie_t tree;
        xcb_get_property_cookie_t pid;
    };
    std::vector<Fresh> fresh;
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    for (QWidget* w : windows) {
        if (!w || !w->windowHandle())
            continue;
        auto id = static_cast<xcb_window_t>(w->winId());
        if (s.windows.count(id))
            continue;
        // Told of every change from here on; the questions after it see
        // the window as it is once the telling has started.
        xcb_change_window_attributes(s.conn, id, XCB_CW_EVENT_MASK, &mask);
        fresh.push_back({id, xcb_query_tree(s.conn, id),
                         xcb_get_property(s.conn, 0, id, s.pidAtom, XCB_ATOM_CARDINAL, 0, 1)});
    }
    std::vector<State::Watched> found(fresh.size());
    for (size_t i = 0; i < fresh.size(); ++i) {
        auto tree = own(xcb_query_tree_reply(s.conn, fresh[i].tree, nullptr));
        auto pid = own(xcb_get_property_reply(s.conn, fresh[i].pid, nullptr));
        uint32_t value = 0;
        if (pid && pid->format == 32 && xcb_get_property_value_length(pid.get()) == 4)
            std::memcpy(&value, xcb_get_property_value(pid.get()), 4);
        found[i].trusted = tree && tree->parent == s.root && value == static_cast<uint32_t>(getpid());
    }
    roundTrip(s.conn);
    // Changes told before the read that follows are in what it reads.
    s.takeEvents();
    for (size_t i = 0; i < fresh.size(); ++i)
        s.windows[fresh[i].id] = found[i];
}

void PlaceWatch::read(const std::vector<QWidget*>& answered)
{
    for (QWidget* w : answered)
        if (w && w->windowHandle())
            if (auto it = s_->windows.find(static_cast<xcb_window_t>(w->winId())); it != s_->windows.end())
                it->second.unmoved = it->second.trusted;
}

std::vector<bool> PlaceWatch::mayHaveMoved(const std::vector<QWidget*>& windows)
{
    std::vector<bool> out(windows.size(), true);
    State& s = *s_;
    if (!s.usable())
        return out;
    s.catchUp();
    for (size_t i = 0; i < windows.size(); ++i) {
        QWidget* w = windows[i];
        WId id = w ? w->internalWinId() : 0;
        if (!id)
            continue;
        auto it = s.windows.find(static_cast<xcb_window_t>(id));
        out[i] = it == s.windows.end() || !it->second.unmoved;
    }
    return out;
}

#else

PlaceWatch* PlaceWatch::instance() { return nullptr; }
void PlaceWatch::beforeRead(const std::vector<QWidget*>&) {}
void PlaceWatch::read(const std::vector<QWidget*>&) {}
std::vector<bool> PlaceWatch::mayHaveMoved(const std::vector<QWidget*>& windows)
{
    return std::vector<bool>(windows.size(), true);
}

#endif

}  // namespace pmnative
