// Mouse and keyboard gestures turned into PM messages.
#include "kernel/input.h"
#include "kernel/wincore.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// The drag whose WM_BEGINDRAG is being handled.
struct DragPoints {
    // True only while WM_BEGINDRAG is being sent; outside that, dragPoints fails.
    bool active = false;
    QPoint pressed, recognised;
} g_drag;

// Follows the right button from press to release: moving far enough sends one WM_BEGINDRAG,
// letting go before that sends WM_CONTEXTMENU.
class GestureFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        auto* w = qobject_cast<QWidget*>(obj);
        if (!w)
            return false;
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(e);
            if (me->button() != Qt::RightButton)
                return false;
            pressPos_ = me->globalPosition().toPoint();
            pressed_ = true;
            dragging_ = false;
            // Swallowed, so the widget itself does not act on the right press.
            return true;
        }
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(e);
            if (pressed_ && !(me->buttons() & Qt::RightButton)) {
                // The release went elsewhere (a tracking loop took it).
                pressed_ = dragging_ = false;
                return false;
            }
            // Moves are swallowed while the button is held and passed on otherwise; once dragging,
            // no second WM_BEGINDRAG is sent.
            if (!pressed_ || dragging_)
                return pressed_;
            // The distance is across plus down: with a start distance of 10, a move of 6 and 4 is
            // enough.
            if ((me->globalPosition().toPoint() - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
                // Set before sending, because moves may reach this filter again from a loop inside
                // the handler.
                dragging_ = true;
                // The message's handler may track the drag in a loop of its own.
                DragPoints outer = g_drag;
                g_drag = {true, pressPos_, me->globalPosition().toPoint()};
                send(w, WM_BEGINDRAG, me->position().toPoint());
                // Restores the points of an enclosing drag, or the inactive state.
                g_drag = outer;
            }
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(e);
            if (me->button() != Qt::RightButton || !pressed_)
                return false;
            pressed_ = false;
            if (!dragging_)
                send(w, WM_CONTEXTMENU, me->position().toPoint());
            dragging_ = false;
            return true;
        }
        case QEvent::ContextMenu:
            // Swallowed so that one click or key does not ask for the menu twice.
            return true;   // handled by the button and key mapping
        case QEvent::KeyPress: {
            auto* ke = static_cast<QKeyEvent*>(e);
            bool menuKey = ke->key() == Qt::Key_Menu
                || (ke->key() == Qt::Key_F10 && (ke->modifiers() & Qt::ShiftModifier));
            if (!menuKey)
                return false;
            // The menu key has no pointer position, so the widget's upper-left corner is sent, and
            // the second short of the last parameter is 1.
            send(w, WM_CONTEXTMENU, QPoint(0, 0), true);
            return true;
        }
        default:
            return false;
        }
    }

private:
    static void send(QWidget* w, ULONG msg, QPoint pos, bool keyboard = false)
    {
        HWND hwnd = pmcore::hwndOfWidget(w);
        WindowRecord* rec = pmcore::find(hwnd);
        if (!rec)
            return;
        QWidget* host = rec->widget.data();
        // The event may come from a scroll area's viewport, so its position is first mapped to the
        // widget of the record. pmPixelOf then flips it: in a window 100 high, Qt row 0 becomes PM
        // row 99.
        QPoint p = host ? w->mapTo(host, pos) : pos;   // w is host or one of its children
        POINTL pt = pmcore::pmPixelOf(*rec, p);
        WinSendMsg(hwnd, msg, MPFROM2SHORT(static_cast<SHORT>(pt.x), static_cast<SHORT>(pt.y)), MPFROM2SHORT(0, keyboard ? 1 : 0));
    }

    QPoint pressPos_;
    bool pressed_ = false;
    bool dragging_ = false;
};

}  // namespace

namespace pminput {

void install(QWidget* widget)
{
    // The widget owns the filter, which goes away with it.
    auto* filter = new GestureFilter(widget);
    widget->installEventFilter(filter);
    // A scroll area gets its mouse events on the viewport but keys on itself, so one filter
    // watches both and shares its press state.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
        area->viewport()->installEventFilter(filter);
}

// Lets a tracking loop started from the WM_BEGINDRAG handler catch up with the way from press to
// recognition. On false the outputs are left untouched.
bool dragPoints(QPoint* pressed, QPoint* recognised)
{
    if (!g_drag.active)
        return false;
    *pressed = g_drag.pressed;
    *recognised = g_drag.recognised;
    return true;
}

}  // namespace pminput
