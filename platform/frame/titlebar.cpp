// The title bar control (FID_TITLEBAR) of a frame.
#include "frame/titlebar.h"
#include "x11/x11window.h"
#include "frame/frame.h"
#include "kernel/wincore.h"

#include <QApplication>
#include <QStyleHints>
#include <QMouseEvent>
#include <QPainter>
#include <QGuiApplication>
#include <QWindow>

namespace {

// Draws the frame's title and turns presses on it into activation, moves and maximizing. The
// highlight lives in the control's record, set and queried by messages and read at each paint. A
// left press first activates the frame, then is tested as the second of a double click, and only
// then starts a move. The window manager is asked for the move first; if it refuses, the press is
// remembered and mouseMoveEvent drags the frame itself. The release ends either kind of move.
struct TitleBarState : ControlState {
    bool hilite = false;
};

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
            // Repaints only when the highlight really changes.
            if (st->hilite != on) {
                st->hilite = on;
                if (QWidget* w = pmcore::widgetOf(hwnd))
                    w->update();
            }
            // TRUE means that the control has its state, not that the highlight changed.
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
                                [](WindowRecord& rec, QWidget* parent) { return new TitleBar(rec.hwnd, parent); }, true);
}

HWND TitleBar::frame() const
{
    WindowRecord* rec = pmcore::find(hwnd_);
    if (!rec)
        return 0;
    // The owner comes first; the parent serves only when no owner is set.
    return rec->owner ? rec->owner : rec->parent;
}

void TitleBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    TitleBarState* st = titleBarState(hwnd_);
    bool hilite = st && st->hilite;
    const QPalette& pal = palette();
    // The Active colour group is named outright, so the highlight follows the control's state and
    // not whether Qt holds the window to be active.
    QColor back = hilite ? pal.color(QPalette::Active, QPalette::Highlight) : pal.color(QPalette::Mid);
    QColor fore = hilite ? pal.color(QPalette::Active, QPalette::HighlightedText) : pal.color(QPalette::WindowText);
    p.fillRect(rect(), back);
    p.fillRect(QRect(0, 0, width(), 1), back.lighter(130));
    p.fillRect(QRect(0, height() - 1, width(), 1), back.darker(130));

    WindowRecord* rec = pmcore::find(hwnd_);
    QString text = rec ? QString::fromUtf8(rec->text.c_str()) : QString();
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    p.setPen(fore);
    QRect textRect = rect().adjusted(4, 0, -4, 0);
    // Measured with the bold font, since the widget's own font would give the wrong width for the
    // shortened text.
    p.drawText(textRect, Qt::AlignCenter, QFontMetrics(f).elidedText(text, Qt::ElideRight, textRect.width()));
}

void TitleBar::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(e);
    QPoint g = e->globalPosition().toPoint();
    // A click on the title bar activates its frame, as on PM.
    WindowRecord* rec = pmcore::find(frame());
    if (!rec || !pmcore::isFrame(*rec))
        return;
    pmcore::setActiveFrame(rec->hwnd, false);
    // Looked up again, because the record pointer from before the activation may no longer hold.
    if (!(rec = pmcore::find(frame())))
        return;

    // Once the window manager moves the window it has the pointer and the
    // release never comes here, so a second click is told by its timing.
    doubleClickSeen_ = false;
    // With an interval of 400 ms and a drag distance of 10, a press at (103, 102) that comes 250
    // ms after one at (100, 100) is 5 away and counts as the second.
    bool second = lastPress_.isValid() && !lastPress_.hasExpired(QGuiApplication::styleHints()->mouseDoubleClickInterval())
        && (g - lastPressPos_).manhattanLength() <= QApplication::startDragDistance();
    if (second) {
        // Forgetting the press makes a third quick click the first of a new pair.
        lastPress_.invalidate();
        doubleClickSeen_ = true;
        toggleMaximized();
        return;
    }
    // Noted before the tests for a move, so that a double click also works on a maximized frame,
    // which cannot be dragged.
    lastPress_.start();
    lastPressPos_ = g;

    QWidget* fw = rec->widget.data();
    if (!fw || !fw->isWindow() || rec->maximized || rec->minimized)
        return;
    // The window manager's move starts at the press, where the pointer holds
    // the window; its moves come back as geometry changes of the frame.
    if (QWindow* win = fw->windowHandle(); win && win->startSystemMove()) {
        pmcore::followSystemMove(*rec);
        // Lets the release, should it arrive here, call the move off.
        systemMoveAsked_ = true;
        return;
    }
    // No system move could be started: the frame is dragged from here, beginning once the pointer
    // has gone the drag distance.
    pressed_ = true;
    manualMove_ = false;
    pressGlobal_ = g;
    frameStart_ = fw->geometry().topLeft();
}

void TitleBar::mouseMoveEvent(QMouseEvent* e)
{
    if (!pressed_ || !(e->buttons() & Qt::LeftButton))
        return QWidget::mouseMoveEvent(e);
    QPoint g = e->globalPosition().toPoint();
    // The distance counts only for the start; once dragging, the frame also follows the pointer
    // back near the press.
    if (!manualMove_ && (g - pressGlobal_).manhattanLength() < QApplication::startDragDistance())
        return;
    manualMove_ = true;
    WindowRecord* rec = pmcore::find(frame());
    if (!rec || !rec->widget)
        return;
    // Reckoned from the press and not from the last move, so no error adds up: pressed at (500,
    // 300) with the frame at (200, 100), a pointer at (530, 290) puts it at (230, 90).
    pmcore::userMovedTo(*rec, QRect(frameStart_ + (g - pressGlobal_), rec->widget->size()));
}

void TitleBar::mouseReleaseEvent(QMouseEvent* e)
{
    // The release reached us: the window manager had not taken the pointer
    // for the move asked at the press, and must not wait for it.
    if (e->button() == Qt::LeftButton && systemMoveAsked_)
        pmx11::cancelSystemMove(window());
    systemMoveAsked_ = false;
    if (e->button() == Qt::LeftButton) {
        pressed_ = false;
        manualMove_ = false;
    }
    QWidget::mouseReleaseEvent(e);
}

void TitleBar::toggleMaximized()
{
    HWND f = frame();
    WindowRecord* rec = pmcore::find(f);
    FrameState* st = pmframe::state(f);
    // A frame without a maximize button ignores the double click.
    if (!rec || !st || !(st->flags & FCF_MAXBUTTON))
        return;
    pmframe::sysCommand(f, rec->maximized ? SC_RESTORE : SC_MAXIMIZE);
}

void TitleBar::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(e);
    // Ends a drag begun by the press, so that later pointer moves do not shift the frame.
    pressed_ = false;
    lastPress_.invalidate();
    // When the press handler has already toggled the frame, toggling here as well would undo it.
    if (doubleClickSeen_) {
        doubleClickSeen_ = false;   // the second press did it already
        return;
    }
    toggleMaximized();
}
