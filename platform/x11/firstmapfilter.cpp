/*
 * Swallows a limited number of window-state property events for chosen windows before Qt handles
 * them. A caller names a window, which gets a count; each matching event lowers it, and the window
 * is forgotten when the count runs out or when it is mapped or destroyed. Without xcb the call
 * does nothing.
 */
#include "x11/firstmapfilter.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QPointer>

#if defined(PM_HAVE_XCB)
#include <xcb/xcb.h>

#include <memory>
#include <unordered_map>

namespace {

// The writes before a first map: the hint's own and Qt's merge.
constexpr int kWritesBeforeMap = 2;

class FirstMapFilter : public QAbstractNativeEventFilter {
public:
    explicit FirstMapFilter(xcb_atom_t state)
        : state_(state)
    {
    }

    // Naming a window again sets its count back to the full number.
    void expect(xcb_window_t w) { waiting_[w] = kWritesBeforeMap; }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        // Every native event passes through here, so the usual case of no waiting window is
        // settled first.
        if (waiting_.empty() || type != "xcb_generic_event_t")
            return false;
        auto* ev = static_cast<xcb_generic_event_t*>(message);
        // The top bit marks events sent by another client with SendEvent; masking it treats both
        // kinds alike.
        switch (ev->response_type & ~0x80) {
        case XCB_PROPERTY_NOTIFY: {
            auto* p = reinterpret_cast<xcb_property_notify_event_t*>(ev);
            auto it = p->atom == state_ ? waiting_.find(p->window) : waiting_.end();
            if (it == waiting_.end())
                return false;
            // The count goes from 2 to 1 to 0, so a third event reaches Qt. Returning true is what
            // stops Qt from handling the event.
            if (--it->second == 0)
                waiting_.erase(it);
            return true;
        }
        case XCB_MAP_NOTIFY:
            // Ends the wait even if fewer events came than expected, so later state changes are
            // not lost to Qt.
            waiting_.erase(reinterpret_cast<xcb_map_notify_event_t*>(ev)->window);
            return false;
        case XCB_DESTROY_NOTIFY:
            // The server may give the same id to a later window, whose events an old entry would
            // swallow.
            waiting_.erase(reinterpret_cast<xcb_destroy_notify_event_t*>(ev)->window);
            return false;
        default:
            return false;
        }
    }

private:
    xcb_atom_t state_;
    std::unordered_map<xcb_window_t, int> waiting_;
};

}  // namespace
#endif

namespace pmx11 {

#if defined(PM_HAVE_XCB)
void dropStateNotesBeforeFirstMap(uint32_t window, uint32_t stateAtom)
{
    // One filter for each application object in turn: a new one has a new
    // connection to the server and knows nothing of the old filter.
    static std::unique_ptr<FirstMapFilter> filter;
    static QPointer<QCoreApplication> installedOn;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // The QPointer turns null when its application is destroyed, so a new one made at the same
    // address is still recognized as new. Destroying the old filter also removes it from Qt's
    // list.
    if (!filter || installedOn != app) {
        filter = std::make_unique<FirstMapFilter>(stateAtom);
        app->installNativeEventFilter(filter.get());
        installedOn = app;
    }
    filter->expect(window);
}
#else
void dropStateNotesBeforeFirstMap(uint32_t, uint32_t) {}
#endif

}  // namespace pmx11
