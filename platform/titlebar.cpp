/*
 * Implements a frame's title bar as a window procedure plus a Qt widget. The procedure keeps the
 * highlight flag in the window record's control state and asks for a repaint when it changes;
 * painting reads that flag and the record's text. The mouse handlers share a small drag state: a
 * press records the start, a move past the drag threshold begins the move, and a release ends it.
 * The move goes to the window manager if it accepts it, otherwise each mouse move sets the frame's
 * geometry. Records are looked up by handle each time, since a window can vanish between events.
 */
#include "titlebar.h"
#include "frame.h"
#include "wincore.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace {

struct TitleBarState : ControlState {
    bool hilite = false;
};

// Null when the window is gone, when WM_CREATE has not yet stored the state, or when the control
// state is of another type.
TitleBarState* titleBarState(HWND hwnd)
{
    WindowRecord* rec = pmcore::find(hwnd);
    return rec ? dynamic_cast<TitleBarState*>(rec->control.get()) : nullptr;
}

MRESULT titleBarProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_CREATE:
        if (WindowRecord* rec = pmcore::find(hwnd))
            rec->control = std::make_unique<TitleBarState>();
        return nullptr;
    case TBM_SETHILITE:
        if (TitleBarState* st = titleBarState(hwnd)) {
            bool on = SHORT1FROMMP(mp1) != 0;
            // Repaints only on a real change, so repeated messages with the same value cost
            // nothing.
            if (st->hilite != on) {
                st->hilite = on;
                if (QWidget* w = pmcore::widgetOf(hwnd))
                    w->update();
            }
            // TRUE says the state was there to set, not that it changed.
            return MRFROMLONG(TRUE);
        }
        return MRFROMLONG(FALSE);
    case TBM_QUERYHILITE: {
        TitleBarState* st = titleBarState(hwnd);
        return MRFROMLONG(st && st->hilite ? TRUE : FALSE);
    }
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace

TitleBar::TitleBar(HWND hwnd, QWidget* parent)
    : QWidget(parent)
    , hwnd_(hwnd)
{
}

void TitleBar::registerClass()
{
    pmcore::registerSystemClass(WC_TITLEBAR, titleBarProc, 0,
                                [](WindowRecord& rec, QWidget* parent) { return new TitleBar(rec.hwnd, parent); });
}

// The owner takes precedence over the parent; 0 when the title bar's own record is gone.
HWND TitleBar::frame() const
{
    WindowRecord* rec = pmcore::find(hwnd_);
    if (!rec)
        return 0;
    return rec->owner ? rec->owner : rec->parent;
}

void TitleBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    TitleBarState* st = titleBarState(hwnd_);
    bool hilite = st && st->hilite;
    const QPalette& pal = palette();
    // The highlighted colours come from the Active group by name, so they follow the flag and not
    // Qt's own idea of which window is active.
    QColor back = hilite ? pal.color(QPalette::Active, QPalette::Highlight) : pal.color(QPalette::Mid);
    QColor fore = hilite ? pal.color(QPalette::Active, QPalette::HighlightedText) : pal.color(QPalette::WindowText);
    p.fillRect(rect(), back);
    p.setPen(back.lighter(130));
    p.drawLine(rect().topLeft(), rect().topRight());
    p.setPen(back.darker(130));
    p.drawLine(rect().bottomLeft(), rect().bottomRight());

    WindowRecord* rec = pmcore::find(hwnd_);
    QString text = rec ? QString::fromUtf8(rec->text.c_str()) : QString();
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    p.setPen(fore);
    // Four pixels stay free on each side: a bar 200 wide leaves 192 for the text, and a longer
    // title is cut with an ellipsis.
    QRect textRect = rect().adjusted(4, 0, -4, 0);
    p.drawText(textRect, Qt::AlignCenter, QFontMetrics(f).elidedText(text, Qt::ElideRight, textRect.width()));
}

void TitleBar::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(e);
    pressed_ = true;
    manualMove_ = false;
    // Global coordinates, because the widget moves along with its frame and local ones would shift
    // under the drag.
    pressGlobal_ = e->globalPosition().toPoint();
    // A click on the title bar activates its frame, as on PM.
    if (WindowRecord* rec = pmcore::find(frame()); rec && pmcore::isFrame(*rec))
        pmcore::setActiveFrame(rec->hwnd, false);
}

// Reports through manualMove_: true means the caller must move the frame itself, false that the
// move was handed over or refused.
void TitleBar::beginMove()
{
    HWND f = frame();
    WindowRecord* rec = pmcore::find(f);
    QWidget* fw = rec ? rec->widget.data() : nullptr;
    // A frame that is not a top-level window, or is maximized or minimized, is not dragged.
    // Clearing pressed_ keeps the rest of this drag from trying again.
    if (!fw || !fw->isWindow() || rec->maximized || rec->minimized) {
        pressed_ = false;
        return;
    }
    // The window manager moves the window when it can; its moves come back
    // as geometry changes of the frame's widget.
    if (QWindow* win = fw->windowHandle(); win && win->startSystemMove()) {
        // The window manager has the drag from here, so further mouse moves must not start a
        // second one.
        pressed_ = false;
        return;
    }
    manualMove_ = true;
    frameStart_ = fw->geometry().topLeft();
}

void TitleBar::mouseMoveEvent(QMouseEvent* e)
{
    if (!pressed_ || !(e->buttons() & Qt::LeftButton))
        return QWidget::mouseMoveEvent(e);
    QPoint g = e->globalPosition().toPoint();
    if (!manualMove_) {
        // With a drag distance of 10, a move of 6 right and 3 down (9) is still a click, while 6
        // and 4 (10) starts the drag.
        if ((g - pressGlobal_).manhattanLength() < QApplication::startDragDistance())
            return;
        beginMove();
        if (!manualMove_)
            return;
    }
    WindowRecord* rec = pmcore::find(frame());
    if (!rec || !rec->widget)
        return;
    // Measured from the start of the drag, not from the last event, so no error builds up: a frame
    // at (100,50) with the pointer gone from (300,60) to (320,75) lands at (120,65).
    pmcore::noteUserGeometry(*rec, QRect(frameStart_ + (g - pressGlobal_), rec->widget->size()));
}

void TitleBar::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        pressed_ = false;
        manualMove_ = false;
    }
    QWidget::mouseReleaseEvent(e);
}

void TitleBar::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(e);
    // The button is still down here; without this, a slight movement before the release could
    // begin a drag.
    pressed_ = false;
    HWND f = frame();
    WindowRecord* rec = pmcore::find(f);
    FrameState* st = pmframe::state(f);
    // Without a maximize button in the frame's flags, a double click does nothing.
    if (!rec || !st || !(st->flags & FCF_MAXBUTTON))
        return;
    pmframe::sysCommand(f, rec->maximized ? SC_RESTORE : SC_MAXIMIZE);
}
