// Tracking rectangles: WinTrackRect.
#include "frame/trackrect.h"
#include "automation/automationstate.h"
#include "kernel/input.h"
#include "kernel/wincore.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

QPointer<TrackRectWidget> g_current;

LONG snap(LONG v, LONG origin, LONG grid)
{
    if (grid <= 1)
        return v;
    LONG d = v - origin;
    LONG cells = (d >= 0 ? d + grid / 2 : d - grid / 2) / grid;
    return origin + cells * grid;
}

RECTL offset(RECTL r, LONG dx, LONG dy) { return {r.xLeft + dx, r.yBottom + dy, r.xRight + dx, r.yTop + dy}; }

}  // namespace

TrackRectWidget::TrackRectWidget(const TRACKINFO& info)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint)
    , info_(info)
    , raw_(info.rclTrack)
    , rect_(info.rclTrack)
{
    setFocusPolicy(Qt::StrongFocus);
    // Tracking a note does not deactivate it.
    passive = true;
    setCursor((info.fs & TF_MOVE) == TF_MOVE ? Qt::SizeAllCursor : Qt::CrossCursor);
    setMouseTracking(true);
}

TrackRectWidget::~TrackRectWidget()
{
    if (g_current == this)
        g_current = nullptr;
}

TrackRectWidget* TrackRectWidget::current() { return g_current.data(); }

RECTL TrackRectWidget::fitted(RECTL r, bool grid) const
{
    const ULONG fs = grid ? info_.fs : info_.fs & ~TF_GRID;
    const RECTL& b = info_.rclBoundary;
    const bool moving = (fs & TF_MOVE) == TF_MOVE;
    if (fs & TF_GRID) {
        if (moving) {
            r = offset(r, snap(r.xLeft, b.xLeft, info_.cxGrid) - r.xLeft, snap(r.yBottom, b.yBottom, info_.cyGrid) - r.yBottom);
        } else {
            if (fs & TF_LEFT)
                r.xLeft = snap(r.xLeft, b.xLeft, info_.cxGrid);
            if (fs & TF_RIGHT)
                r.xRight = snap(r.xRight, b.xLeft, info_.cxGrid);
            if (fs & TF_BOTTOM)
                r.yBottom = snap(r.yBottom, b.yBottom, info_.cyGrid);
            if (fs & TF_TOP)
                r.yTop = snap(r.yTop, b.yBottom, info_.cyGrid);
        }
    }
    if (!moving) {
        // A sized edge keeps the rectangle within its minimum and maximum size.
        LONG minCx = info_.ptlMinTrackSize.x, minCy = info_.ptlMinTrackSize.y;
        LONG maxCx = info_.ptlMaxTrackSize.x > 0 ? info_.ptlMaxTrackSize.x : LONG(1) << 30;
        LONG maxCy = info_.ptlMaxTrackSize.y > 0 ? info_.ptlMaxTrackSize.y : LONG(1) << 30;
        LONG cx = std::clamp(r.xRight - r.xLeft, minCx, std::max(minCx, maxCx));
        LONG cy = std::clamp(r.yTop - r.yBottom, minCy, std::max(minCy, maxCy));
        if (fs & TF_LEFT)
            r.xLeft = r.xRight - cx;
        else
            r.xRight = r.xLeft + cx;
        if (fs & TF_BOTTOM)
            r.yBottom = r.yTop - cy;
        else
            r.yTop = r.yBottom + cy;
    }
    if (fs & TF_ALLINBOUNDARY) {
        if (moving) {
            LONG dx = 0, dy = 0;
            if (r.xRight > b.xRight)
                dx = b.xRight - r.xRight;
            if (r.xLeft + dx < b.xLeft)
                dx = b.xLeft - r.xLeft;
            if (r.yTop > b.yTop)
                dy = b.yTop - r.yTop;
            if (r.yBottom + dy < b.yBottom)
                dy = b.yBottom - r.yBottom;
            r = offset(r, dx, dy);
        } else {
            r.xLeft = std::max(r.xLeft, b.xLeft);
            r.yBottom = std::max(r.yBottom, b.yBottom);
            r.xRight = std::min(r.xRight, b.xRight);
            r.yTop = std::min(r.yTop, b.yTop);
        }
    }
    return r;
}

void TrackRectWidget::moveBy(LONG dx, LONG dy)
{
    if (info_.fs & TF_LEFT)
        raw_.xLeft += dx;
    if (info_.fs & TF_RIGHT)
        raw_.xRight += dx;
    if (info_.fs & TF_BOTTOM)
        raw_.yBottom += dy;
    if (info_.fs & TF_TOP)
        raw_.yTop += dy;
    // The boundary holds the unsnapped rectangle too, so that moving back
    // from an edge starts at once.
    raw_ = fitted(raw_, false);
    rect_ = fitted(raw_, true);
    place();
}

void TrackRectWidget::place()
{
    setGeometry(pmcore::qtScreenRect(rect_));
}

void TrackRectWidget::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Only the outline is shown; what lies under the rectangle stays visible.
    int bx = std::max<LONG>(info_.cxBorder, 1), by = std::max<LONG>(info_.cyBorder, 1);
    QRegion outline(QWidget::rect());
    QRect inner = QWidget::rect().adjusted(bx, by, -bx, -by);
    if (inner.isValid())
        outline -= QRegion(inner);
    setMask(outline);
}

void TrackRectWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(QWidget::rect(), Qt::black);
    p.fillRect(QWidget::rect(), QBrush(Qt::white, Qt::Dense4Pattern));
}

void TrackRectWidget::keyPressEvent(QKeyEvent* e)
{
    LONG sx = std::max<LONG>(info_.cxKeyboard, 1), sy = std::max<LONG>(info_.cyKeyboard, 1);
    switch (e->key()) {
    case Qt::Key_Left:
        moveBy(-sx, 0);
        break;
    case Qt::Key_Right:
        moveBy(sx, 0);
        break;
    case Qt::Key_Up:
        moveBy(0, sy);
        break;
    case Qt::Key_Down:
        moveBy(0, -sy);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        finish(true);
        break;
    case Qt::Key_Escape:
        finish(false);
        break;
    default:
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
}

void TrackRectWidget::mouseMoveEvent(QMouseEvent* e) { pointerAt(e->globalPosition().toPoint()); }

void TrackRectWidget::pointerAt(const QPoint& now)
{
    QPoint d = now - lastPointer_;
    lastPointer_ = now;
    if (!d.isNull()) {
        POINTL pm = pmcore::pmDelta(d);
        moveBy(pm.x, pm.y);
    }
}

void TrackRectWidget::mouseReleaseEvent(QMouseEvent* e)
{
    // The release of the button that started the drag ends it, where the
    // button came up.
    pointerAt(e->globalPosition().toPoint());
    finish(true);
}

void TrackRectWidget::grabInput()
{
    if (!isVisible() || !loop_.isRunning())
        return;
    activateWindow();
    setFocus(Qt::OtherFocusReason);
    grabMouse();
    grabKeyboard();
}

void TrackRectWidget::finish(bool accepted)
{
    accepted_ = accepted;
    loop_.quit();
}

bool TrackRectWidget::run()
{
    g_current = this;
    pmauto::state().tracking = this;
    rect_ = fitted(raw_, true);
    raw_ = rect_;
    place();
    if (info_.fs & TF_SETPOINTERPOS)
        QCursor::setPos(pmcore::qtScreenPoint((rect_.xLeft + rect_.xRight) / 2, (rect_.yBottom + rect_.yTop) / 2));
    lastPointer_ = QCursor::pos();
    // Started by a drag, the rectangle follows the pointer from where the
    // button went down: the way before the drag was recognised counts too.
    QPoint pressed, recognised;
    if (!(info_.fs & TF_SETPOINTERPOS) && pminput::dragPoints(&pressed, &recognised)) {
        lastPointer_ = pressed;
        pointerAt(recognised);
    }
    show();
    raise();
    // The grabs need a mapped window: take them once the loop runs.
    QTimer::singleShot(0, this, [this] {
        grabInput();
        if (auto started = pmauto::state().trackStarted)
            started();
    });
    loop_.exec();
    releaseKeyboard();
    releaseMouse();
    hide();
    g_current = nullptr;
    pmauto::state().tracking = nullptr;
    // Tracking took the input focus from the active window; give it back, or
    // the window manager passes it to whatever window it picks.
    if (WindowRecord* active = pmcore::find(pmcore::activeFrame()); active && active->widget && active->widget->isVisible())
        pmcore::activateWidget(active->widget);
    return accepted_;
}

BOOL WinTrackRect(HWND hwnd, HPS, TRACKINFO* info)
{
    if (!info)
        return FALSE;
    // The rectangles are in hwnd's coordinates; the loop works on the desktop's.
    LONG ox = 0, oy = 0;
    if (WindowRecord* rec = pmcore::isDesktopLike(hwnd) || !hwnd ? nullptr : pmcore::find(hwnd)) {
        POINTL origin = pmcore::pmScreenOrigin(*rec);
        ox = origin.x;
        oy = origin.y;
    }
    TRACKINFO desk = *info;
    desk.rclTrack = offset(info->rclTrack, ox, oy);
    // A window's rectangle as queried is the one chosen for it; where it is
    // shown elsewhere, the outline starts where the user sees the window.
    RECTL& t = desk.rclTrack;
    PmRect shown = pmcore::shownForChosen(PmRect{t.xLeft, t.yBottom, t.xRight - t.xLeft, t.yTop - t.yBottom});
    t = RECTL{shown.x, shown.y, shown.x + shown.cx, shown.y + shown.cy};
    desk.rclBoundary = offset(info->rclBoundary, ox, oy);

    TrackRectWidget tracker(desk);
    if (!tracker.run())
        return FALSE;
    info->rclTrack = offset(tracker.rect(), -ox, -oy);
    return TRUE;
}
