// The one place where PM coordinates (origin lower left, y up) meet Qt's
// (origin upper left, y down).
#include "kernel/wincore.h"

#include <algorithm>

namespace {
int syncDepth = 0;

struct SyncGuard {
    SyncGuard() { ++syncDepth; }
    ~SyncGuard() { --syncDepth; }
};
}  // namespace

namespace pmcore {

bool syncing() { return syncDepth > 0; }

QPoint qtScreenPoint(LONG x, LONG y) { return QPoint(x, desktop().cy - y); }

POINTL pmScreenPoint(QPoint global) { return POINTL{global.x(), desktop().cy - global.y()}; }

QRect qtScreenRect(const RECTL& r)
{
    return QRect(r.xLeft, desktop().cy - r.yTop, std::max<LONG>(r.xRight - r.xLeft, 1),
                 std::max<LONG>(r.yTop - r.yBottom, 1));
}

POINTL pmDelta(QPoint qtDelta) { return POINTL{qtDelta.x(), -qtDelta.y()}; }

QRect qtRectOf(const WindowRecord& rec)
{
    LONG parentCy = 0;
    if (isDesktopLike(rec.parent))
        parentCy = desktop().cy;
    else if (WindowRecord* p = find(rec.parent))
        parentCy = p->cy;
    return QRect(rec.x, parentCy - (rec.y + rec.cy), std::max<LONG>(rec.cx, 0), std::max<LONG>(rec.cy, 0));
}

QPoint screenPoint(const WindowRecord& rec, LONG x, LONG y)
{
    QPoint p(x, rec.cy - y);
    for (const WindowRecord* r = &rec; r && !isDesktopLike(r->hwnd); r = find(r->parent))
        p += qtRectOf(*r).topLeft();
    return p;
}

POINTL pmScreenOrigin(const WindowRecord& rec) { return pmScreenPoint(screenPoint(rec, 0, 0)); }

POINTL pmPixelOf(const WindowRecord& rec, QPoint local) { return POINTL{local.x(), rec.cy - 1 - local.y()}; }

void syncGeometry(WindowRecord& rec)
{
    SyncGuard guard;
    QWidget* w = rec.widget.data();
    if (w && !(rec.minimized && isFrame(rec)) && !followingReport(rec.hwnd)) {
        QRect r = qtRectOf(rec);
        if (w->geometry() != r)
            w->setGeometry(r);
    }
    for (HWND c : rec.children)
        if (WindowRecord* child = find(c))
            syncGeometry(*child);
}

void syncVisibility(WindowRecord& rec)
{
    if (frameHooks().syncVisibility && frameHooks().syncVisibility(rec))
        return;
    QWidget* w = rec.widget.data();
    bool show = (rec.style & WS_VISIBLE) && rec.parent != HWND_OBJECT;
    if (!w) {
        // A lazy child shown in a parent that shows: its mirror now.
        if (show && rec.cls && rec.cls->lazyWidget)
            if (QWidget* pw = widgetOf(rec.parent); pw && pw->isVisible())
                ensureWidget(rec);
        return;
    }
    if (w->isVisibleTo(w->parentWidget()) != show || (w->isWindow() && w->isVisible() != show))
        w->setVisible(show);
}

void applyRect(WindowRecord& rec, LONG x, LONG y, LONG cx, LONG cy, ULONG fl)
{
    // Positions and sizes stay in the 16-bit range that WM_SIZE and the
    // frame words carry, whatever a file or a caller asks for.
    x = std::clamp<LONG>(x, -32768, 32767);
    y = std::clamp<LONG>(y, -32768, 32767);
    cx = std::clamp<LONG>(cx, 0, 32767);
    cy = std::clamp<LONG>(cy, 0, 32767);
    // A top-level window is drawn into a buffer of its size: one far beyond
    // the screen (from a damaged file, say) would take gigabytes.
    if (isDesktopLike(rec.parent)) {
        const WindowRecord& d = desktop();
        cx = std::min<LONG>(cx, std::max<LONG>(2 * d.cx, 640));
        cy = std::min<LONG>(cy, std::max<LONG>(2 * d.cy, 480));
    }
    LONG oldCx = rec.cx, oldCy = rec.cy;
    bool moved = false, sized = false;
    if ((fl & SWP_MOVE) && (x != rec.x || y != rec.y)) {
        rec.x = x;
        rec.y = y;
        moved = true;
    }
    if ((fl & SWP_SIZE) && (cx != rec.cx || cy != rec.cy)) {
        rec.cx = cx;
        rec.cy = cy;
        sized = true;
    }
    if (!moved && !sized)
        return;
    keepRestoreWords(rec);
    HWND hwnd = rec.hwnd;
    syncGeometry(rec);
    if (sized)
        WinSendMsg(hwnd, WM_SIZE, MPFROM2SHORT(static_cast<USHORT>(oldCx), static_cast<USHORT>(oldCy)),
                   MPFROM2SHORT(static_cast<USHORT>(rec.cx), static_cast<USHORT>(rec.cy)));
    if (moved && find(hwnd))
        WinSendMsg(hwnd, WM_MOVE, nullptr, nullptr);
}

}  // namespace pmcore
