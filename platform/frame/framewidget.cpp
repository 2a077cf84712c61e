// The frameless top-level window of a frame: its border, sizing and moves.
#include "frame/framewidget.h"
#include "frame/bevel.h"
#include "frame/frame.h"
#include "frame/sysmenubutton.h"
#include "kernel/wincore.h"
#include "x11/x11window.h"

#include <QAction>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWindow>

namespace {

// How far along each edge from a corner the border sizes diagonally.
constexpr int cornerReach = 16;
// The arrow keys move or size by this many pixels while tracking.
constexpr int keyStep = 8;

}  // namespace

// The widget keeps its handle and looks up the record and state at each use; once they are gone,
// border() gives 0 and sizable() false instead of reading freed memory.
FrameWidget::FrameWidget(HWND hwnd)
    : PmWidget(nullptr)
    , hwnd_(hwnd)
{
    // PM shows windows without activating them; SWP_ACTIVATE and the user do that.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Without tracking, Qt reports moves only while a button is held, and the size cursor would
    // not appear on hovering over the border.
    setMouseTracking(true);

    // As an action with window scope, the shortcut works whichever child of the frame has the
    // focus; the widget owns the action and deletes it.
    auto* close = new QAction(this);
    close->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    close->setShortcutContext(Qt::WindowShortcut);
    connect(close, &QAction::triggered, this, [this] { pmframe::sysCommand(hwnd_, SC_CLOSE); });
    addAction(close);

    auto* menu = new QAction(this);
    menu->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Space));
    menu->setShortcutContext(Qt::WindowShortcut);
    connect(menu, &QAction::triggered, this, [this] {
        LONG b = border();
        // The menu opens at the lower left of the title bar: with a border of 4 and a title bar of
        // 20 that is the point (4, 24) in the widget.
        SysMenuButton::showMenu(hwnd_, mapToGlobal(QPoint(b, b + WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR))),
                                this);
    });
    addAction(menu);
}

LONG FrameWidget::border() const
{
    FrameState* st = pmframe::state(hwnd_);
    return st ? st->border : 0;
}

bool FrameWidget::sizable() const
{
    WindowRecord* rec = pmcore::find(hwnd_);
    FrameState* st = pmframe::state(hwnd_);
    return rec && st && (st->flags & FCF_SIZEBORDER) && !rec->minimized && !rec->maximized;
}

// With a border of 4 in a window 200 wide, the point (10, 2) is on the top edge and within 16 of
// the corner, so it gives top and left; (100, 2) gives top alone. A point inside the border gives
// no edges.
Qt::Edges FrameWidget::edgesAt(const QPoint& pos) const
{
    LONG b = border();
    if (b <= 0 || !rect().contains(pos))
        return {};
    bool left = pos.x() < b, right = pos.x() >= width() - b;
    bool top = pos.y() < b, bottom = pos.y() >= height() - b;
    if (!left && !right && !top && !bottom)
        return {};
    // Near a corner the border sizes both ways, a little along each edge.
    int reach = std::max<int>(b, cornerReach);
    // A point on a horizontal edge is tested for nearness to the sides first; the second step then
    // does the same for a point on a side.
    if (top || bottom) {
        left = left || pos.x() < reach;
        right = right || (!left && pos.x() >= width() - reach);
    }
    if (left || right) {
        top = top || pos.y() < reach;
        bottom = bottom || (!top && pos.y() >= height() - reach);
    }
    Qt::Edges edges;
    if (left)
        edges |= Qt::LeftEdge;
    if (right)
        edges |= Qt::RightEdge;
    if (top)
        edges |= Qt::TopEdge;
    if (bottom)
        edges |= Qt::BottomEdge;
    return edges;
}

void FrameWidget::showSizeCursor(Qt::Edges edges)
{
    if (!edges || !sizable()) {
        unsetCursor();
        return;
    }
    bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        // Falling means the diagonal from top left to bottom right: left with top, or right with
        // bottom. The top right corner fails the test and gets the other cursor.
        bool falling = (edges & Qt::LeftEdge) ? (edges & Qt::TopEdge) : (edges & Qt::BottomEdge);
        setCursor(falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
    } else {
        setCursor(horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    }
}

void FrameWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    FrameState* st = pmframe::state(hwnd_);
    LONG b = border();
    // Qt fills a top-level window with its Window colour before this.
    if (!isWindow() && !autoFillBackground())
        p.fillRect(rect(), pal.color(QPalette::Window));
    if (b <= 0)
        return;
    QColor fill = st && st->hilite ? pal.color(QPalette::Active, QPalette::Highlight) : pal.color(QPalette::Mid);
    p.fillRect(QRect(0, 0, width(), b), fill);
    p.fillRect(QRect(0, height() - b, width(), b), fill);
    p.fillRect(QRect(0, 0, b, height()), fill);
    p.fillRect(QRect(width() - b, 0, b, height()), fill);
    pmframe::drawBevel(p, rect(), fill.lighter(140), fill.darker(150));
}

// Moves and sizes done by this widget go through the window record rather than straight to
// setGeometry, so the kernel takes part in them.
void FrameWidget::applyGeometry(const QRect& qtRect)
{
    if (WindowRecord* rec = pmcore::find(hwnd_))
        pmcore::userMovedTo(*rec, qtRect);
}

void FrameWidget::mousePressEvent(QMouseEvent* e)
{
    // The mouse is grabbed while the keys track, so a press of any button anywhere accepts the
    // present place and does nothing else.
    if (mode_ == Mode::KeyMove || mode_ == Mode::KeySize) {
        endTracking(true);
        return;
    }
    if (e->button() != Qt::LeftButton)
        return PmWidget::mousePressEvent(e);
    // Activation comes before the edge test, so that a press on a border that cannot size still
    // makes the frame active.
    pmcore::setActiveFrame(hwnd_, false);
    Qt::Edges edges = edgesAt(e->position().toPoint());
    if (!edges || !sizable())
        return;
    // The window manager sizes the window if it can, and mode_ then stays None because the drag is
    // no longer this widget's. A false result falls through to following the pointer here.
    if (QWindow* win = windowHandle(); win && win->startSystemResize(edges)) {
        if (WindowRecord* rec = pmcore::find(hwnd_))
            pmcore::followSystemMove(*rec);
        return;
    }
    mode_ = Mode::PointerSize;
    edges_ = edges;
    pressGlobal_ = e->globalPosition().toPoint();
    startGeometry_ = geometry();
}

// The delta is the whole way since tracking began, not the last step. Working from the start
// geometry each time lets an edge held at its minimum pick up the pointer again without drift.
void FrameWidget::trackTo(const QPoint& delta)
{
    QRect r = startGeometry_;
    if (mode_ == Mode::KeyMove) {
        r.translate(delta);
        applyGeometry(r);
        return;
    }
    LONG b = border();
    LONG t = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    // The least size is three title-bar heights wide and one high, plus the borders: border 4 and
    // title bar 20 give 68 by 28.
    int minW = 2 * b + 3 * t, minH = 2 * b + t;
    // Qt's right is left + width - 1, hence the ones. With right at 299 and a minimum width of 68,
    // left stops at 232, which leaves exactly 68 columns; the opposite edge stays put.
    if (edges_ & Qt::LeftEdge)
        r.setLeft(std::min(r.left() + delta.x(), r.right() + 1 - minW));
    if (edges_ & Qt::RightEdge)
        r.setRight(std::max(r.right() + delta.x(), r.left() + minW - 1));
    if (edges_ & Qt::TopEdge)
        r.setTop(std::min(r.top() + delta.y(), r.bottom() + 1 - minH));
    if (edges_ & Qt::BottomEdge)
        r.setBottom(std::max(r.bottom() + delta.y(), r.top() + minH - 1));
    applyGeometry(r);
}

void FrameWidget::mouseMoveEvent(QMouseEvent* e)
{
    QPoint g = e->globalPosition().toPoint();
    switch (mode_) {
    case Mode::PointerSize:
        // If the release went unseen, a move without the left button leaves the size alone.
        if (e->buttons() & Qt::LeftButton)
            trackTo(g - pressGlobal_);
        return;
    case Mode::KeyMove:
    case Mode::KeySize:
        trackTo(keyOffset_ + g - pressGlobal_);
        return;
    case Mode::None:
        if (!(e->buttons() & Qt::LeftButton))
            showSizeCursor(edgesAt(e->position().toPoint()));
        PmWidget::mouseMoveEvent(e);
        return;
    }
}

void FrameWidget::mouseReleaseEvent(QMouseEvent* e)
{
    // The last move has already applied the size, so the release has only to end the mode.
    if (mode_ == Mode::PointerSize && e->button() == Qt::LeftButton) {
        mode_ = Mode::None;
        return;
    }
    PmWidget::mouseReleaseEvent(e);
}

void FrameWidget::leaveEvent(QEvent* e)
{
    // While tracking, the cursor belongs to the drag and must survive the pointer leaving the
    // widget.
    if (mode_ == Mode::None)
        unsetCursor();
    PmWidget::leaveEvent(e);
}

void FrameWidget::changeEvent(QEvent* e)
{
    // The window manager's minimize (a task bar, a key binding) is the
    // system menu's Minimize: the frame becomes its icon on the desktop.
    if (e->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
        PmWidget::changeEvent(e);
        HWND hwnd = hwnd_;
        // The command waits until Qt has finished this state change. By then the frame may be gone
        // or already minimized by its own command, so the record is looked up again and a second
        // minimize is not sent.
        QTimer::singleShot(0, this, [hwnd] {
            WindowRecord* rec = pmcore::find(hwnd);
            if (rec && !rec->minimized)
                pmframe::sysCommand(hwnd, SC_MINIMIZE);
        });
        return;
    }
    // The window manager's move and size, and task switchers, grab the
    // keyboard, and Qt reports that as a loss of activation. The frame stays
    // active while it keeps the input focus: an auto-hiding window must not
    // hide while it is being moved.
    if (e->type() == QEvent::ActivationChange && !isActiveWindow() && pmx11::holdsInputFocus(this)) {
        // This goes past PmWidget's handler straight to QWidget's; watchGrab decides later whether
        // the activation is really lost.
        QWidget::changeEvent(e);
        watchGrab();
        return;
    }
    PmWidget::changeEvent(e);
}

void FrameWidget::watchGrab()
{
    // Each shot arms the next only while the window holds the input focus without being active.
    // The timer is tied to this widget, so the chain ends with it.
    QTimer::singleShot(100, this, [this] {
        if (isActiveWindow())
            return;   // the grab ended with the window active again
        if (pmx11::holdsInputFocus(this)) {
            watchGrab();
            return;
        }
        HWND hwnd = pmcore::hwndOfWidget(this);
        if (pmcore::pendingActivation() == this)
            return;   // the platform is giving this window the activation back
        // Another frame may have become active during the wait; clearing the active frame then
        // would take the activation from that one.
        if (hwnd && pmcore::activeFrame() == hwnd)
            pmcore::setActiveFrame(0, true);
    });
}

void FrameWidget::trackMove()
{
    WindowRecord* rec = pmcore::find(hwnd_);
    if (!rec || rec->minimized || rec->maximized || !isVisible())
        return;
    // As with sizing, the window manager is asked first, and the keyboard mode is the fallback
    // when it declines.
    if (QWindow* win = windowHandle(); win && win->startSystemMove()) {
        pmcore::followSystemMove(*rec);
        return;
    }
    beginKeyTracking(Mode::KeyMove);
}

void FrameWidget::trackSize()
{
    if (!sizable() || !isVisible())
        return;
    // The right and bottom edges are the ones that move, so the top left corner stays where it is;
    // beginKeyTracking chooses the same pair.
    if (QWindow* win = windowHandle(); win && win->startSystemResize(Qt::RightEdge | Qt::BottomEdge)) {
        if (WindowRecord* rec = pmcore::find(hwnd_))
            pmcore::followSystemMove(*rec);
        return;
    }
    beginKeyTracking(Mode::KeySize);
}

void FrameWidget::beginKeyTracking(Mode mode)
{
    mode_ = mode;
    // The edges count only for sizing; trackTo returns before it looks at them in a move.
    edges_ = Qt::RightEdge | Qt::BottomEdge;
    startGeometry_ = geometry();
    // The pointer's present place is the zero point, so that the frame does not jump at the first
    // mouse move.
    pressGlobal_ = QCursor::pos();
    keyOffset_ = QPoint();
    setFocus(Qt::OtherFocusReason);
    // The grabs bring the arrow keys and the pointer here even from other widgets; endTracking
    // must release both, or the rest of the program gets no input.
    grabKeyboard();
    grabMouse(mode == Mode::KeyMove ? Qt::SizeAllCursor : Qt::SizeFDiagCursor);
}

void FrameWidget::endTracking(bool accept)
{
    // Tracking applies each step at once, so accepting needs no further work, while cancelling has
    // to put the start geometry back.
    if (!accept)
        applyGeometry(startGeometry_);   // back to where the frame started
    mode_ = Mode::None;
    releaseKeyboard();
    releaseMouse();
}

void FrameWidget::keyPressEvent(QKeyEvent* e)
{
    if (mode_ != Mode::KeyMove && mode_ != Mode::KeySize)
        return PmWidget::keyPressEvent(e);
    // Two presses of Right with the pointer moved 5 pixels to the right give 8 + 8 + 5 = 21 pixels
    // from the start.
    switch (e->key()) {
    case Qt::Key_Left:
        keyOffset_.rx() -= keyStep;
        break;
    case Qt::Key_Right:
        keyOffset_.rx() += keyStep;
        break;
    case Qt::Key_Up:
        keyOffset_.ry() -= keyStep;
        break;
    case Qt::Key_Down:
        keyOffset_.ry() += keyStep;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        endTracking(true);
        return;
    case Qt::Key_Escape:
        endTracking(false);
        return;
    // Other keys are swallowed while tracking, so they neither end it nor reach the frame's usual
    // key handling.
    default:
        return;
    }
    // Keys and pointer add up: the pointer's way since tracking began plus the keys' steps.
    trackTo(keyOffset_ + QCursor::pos() - pressGlobal_);
}
