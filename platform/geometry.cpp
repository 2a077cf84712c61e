// The one place where PM coordinates (origin lower left, y up) meet Qt's
// (origin upper left, y down).
#include "wincore.h"

namespace {
// Counts the syncGeometry calls in progress. While it is above zero, noteUserGeometry drops what
// Qt reports, so a rectangle pushed from a record is not taken for the user's. It is a count
// because syncGeometry recurses: a child's guard ending must not clear the state for its parent.
int syncDepth = 0;

struct SyncGuard {
    SyncGuard() { ++syncDepth; }
    ~SyncGuard() { --syncDepth; }
};
}  // namespace

namespace pmcore {

bool syncing() { return syncDepth > 0; }

QRect qtRectOf(const WindowRecord& rec)
{
    LONG parentCy = 0;
    if (isDesktopLike(rec.parent))
        parentCy = desktop().cy;
    else if (WindowRecord* p = find(rec.parent))
        parentCy = p->cy;
    // Qt's top edge is the parent's height less the window's upper PM edge: in a parent 400 high,
    // y 50 and cy 100 give top 250.
    return QRect(rec.x, parentCy - (rec.y + rec.cy), std::max<LONG>(rec.cx, 0), std::max<LONG>(rec.cy, 0));
}

void syncGeometry(WindowRecord& rec)
{
    SyncGuard guard;
    QWidget* w = rec.widget.data();
    // A minimized frame's widget keeps its own geometry; the children below are still synced.
    if (w && !(rec.minimized && isFrame(rec))) {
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
    // A hook that returns true has dealt with the window itself.
    if (frameHooks().syncVisibility && frameHooks().syncVisibility(rec))
        return;
    QWidget* w = rec.widget.data();
    if (!w)
        return;
    bool show = (rec.style & WS_VISIBLE) && rec.parent != HWND_OBJECT;
    // isVisibleTo tells whether a child would show along with its parent, so a child of a hidden
    // parent is not set again on each call.
    if (w->isVisibleTo(w->parentWidget()) != show || (w->isWindow() && w->isVisible() != show))
        w->setVisible(show);
}

void noteUserGeometry(WindowRecord& rec, const QRect& r)
{
    if (syncing() || rec.minimized)
        return;
    LONG cy = r.height();
    // With a desktop 768 high, a window at Qt top 100 and 200 high gets y 468.
    LONG y = desktop().cy - (r.y() + cy);
    if (!isDesktopLike(rec.parent))
        return;     // only top-level windows are moved by the window manager
    if (r.x() == rec.x && y == rec.y && r.width() == rec.cx && cy == rec.cy)
        return;
    applyRect(rec, r.x(), y, r.width(), cy, SWP_MOVE | SWP_SIZE);
}

void applyRect(WindowRecord& rec, LONG x, LONG y, LONG cx, LONG cy, ULONG fl)
{
    LONG oldCx = rec.cx, oldCy = rec.cy;
    bool moved = false, sized = false;
    if ((fl & SWP_MOVE) && (x != rec.x || y != rec.y)) {
        rec.x = x;
        rec.y = y;
        moved = true;
    }
    if ((fl & SWP_SIZE) && (cx != rec.cx || cy != rec.cy)) {
        rec.cx = std::max<LONG>(cx, 0);
        rec.cy = std::max<LONG>(cy, 0);
        sized = true;
    }
    if (!moved && !sized)
        return;
    // A normal frame's restore words follow its rectangle, so that they
    // always hold where it will come back to.
    if (isFrame(rec) && !rec.minimized && !rec.maximized) {
        // The words are unsigned 16-bit, so x -10 is stored as 65526.
        rec.frameWords[QWS_XRESTORE] = static_cast<USHORT>(rec.x);
        rec.frameWords[QWS_YRESTORE] = static_cast<USHORT>(rec.y);
        rec.frameWords[QWS_CXRESTORE] = static_cast<USHORT>(rec.cx);
        rec.frameWords[QWS_CYRESTORE] = static_cast<USHORT>(rec.cy);
    }
    // The handle is copied because the WM_SIZE handler may destroy the window and leave rec
    // dangling; WM_MOVE goes out only if the handle is still found. Both messages follow
    // syncGeometry, so handlers see the new rectangle in record and widget.
    HWND hwnd = rec.hwnd;
    syncGeometry(rec);
    if (sized)
        WinSendMsg(hwnd, WM_SIZE, MPFROM2SHORT(static_cast<USHORT>(oldCx), static_cast<USHORT>(oldCy)),
                   MPFROM2SHORT(static_cast<USHORT>(rec.cx), static_cast<USHORT>(rec.cy)));
    if (moved && find(hwnd))
        WinSendMsg(hwnd, WM_MOVE, nullptr, nullptr);
}

}  // namespace pmcore
