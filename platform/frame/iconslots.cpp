// Slots for minimized frames' icons inside the work area, and moving the icons
// along when the work area changes (a panel comes, goes or grows).
#include "frame/iconslots.h"
#include "frame/frame.h"
#include "frame/minimizedicon.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <algorithm>

namespace {

constexpr LONG slotCx = MinimizedIcon::windowCx;
constexpr LONG slotCy = MinimizedIcon::windowCy;
// Far more icons than fit on any screen: the search always ends.
constexpr LONG maxSlots = 10000;

// The work area in PM desktop coordinates. Qt reads it from _NET_WORKAREA
// and follows its changes; without a window manager it is the screen.
RECTL workArea()
{
    const WindowRecord& d = pmcore::desktop();
    QScreen* screen = QGuiApplication::primaryScreen();
    QRect a = screen ? screen->availableGeometry() : QRect();
    if (a.isEmpty())
        return {0, 0, d.cx, d.cy};
    POINTL lowerLeft = pmcore::pmScreenPoint(QPoint(a.left(), a.top() + a.height()));
    return {lowerLeft.x, lowerLeft.y, lowerLeft.x + a.width(), lowerLeft.y + a.height()};
}

LONG perRow(const RECTL& area) { return std::max<LONG>(1, (area.xRight - area.xLeft) / slotCx); }

POINTL slotPoint(LONG slot, const RECTL& area)
{
    LONG n = perRow(area);
    return {area.xLeft + (slot % n) * slotCx, area.yBottom + (slot / n) * slotCy};
}

bool overlaps(LONG x, LONG y, const WindowRecord& r)
{
    return x < r.x + r.cx && r.x < x + slotCx && y < r.y + r.cy && r.y < y + slotCy;
}

// Another icon lies on the slot, or (coveredCounts) a shown top-level frame
// covers some of it.
bool slotTaken(HWND self, POINTL p, bool coveredCounts)
{
    for (HWND h : pmcore::desktop().children) {
        WindowRecord* r = pmcore::find(h);
        if (!r || h == self || !pmcore::isFrame(*r) || !(r->style & WS_VISIBLE) || !overlaps(p.x, p.y, *r))
            continue;
        if (r->minimized || coveredCounts)
            return true;
    }
    return false;
}

LONG firstFreeSlot(HWND self, const RECTL& area)
{
    // Inside the work area a slot must be uncovered, so that the icon can
    // be clicked; when none is, the first slot without an icon will do.
    LONG inside = perRow(area) * std::max<LONG>(1, (area.yTop - area.yBottom) / slotCy);
    for (LONG slot = 0; slot < inside; ++slot)
        if (!slotTaken(self, slotPoint(slot, area), true))
            return slot;
    for (LONG slot = 0; slot < maxSlots; ++slot)
        if (!slotTaken(self, slotPoint(slot, area), false))
            return slot;
    return 0;
}

void writeMinimizeWords(HWND hwnd, POINTL p)
{
    WinSetWindowUShort(hwnd, QWS_XMINIMIZE, static_cast<USHORT>(p.x));
    WinSetWindowUShort(hwnd, QWS_YMINIMIZE, static_cast<USHORT>(p.y));
}

LONG signedWord(HWND hwnd, LONG index) { return static_cast<SHORT>(WinQueryWindowUShort(hwnd, index)); }

// Whether the frame's minimize words still hold the slot the platform chose:
// a program that set them itself keeps its place.
bool holdsItsSlot(WindowRecord& rec, const FrameState& st)
{
    return st.iconSlot >= 0 && signedWord(rec.hwnd, QWS_XMINIMIZE) == st.iconSlotAt.x
        && signedWord(rec.hwnd, QWS_YMINIMIZE) == st.iconSlotAt.y;
}

// Every icon in a slot keeps its slot in the new work area.
void followWorkArea()
{
    RECTL area = workArea();
    std::vector<HWND> frames = pmcore::desktop().children;
    for (HWND h : frames) {
        WindowRecord* rec = pmcore::find(h);
        FrameState* st = rec && pmcore::isFrame(*rec) ? pmframe::state(h) : nullptr;
        if (!st || !holdsItsSlot(*rec, *st))
            continue;
        POINTL p = slotPoint(st->iconSlot, area);
        writeMinimizeWords(h, p);
        st->iconSlotAt = p;
        if (rec->minimized && (rec->x != p.x || rec->y != p.y)) {
            pmcore::applyRect(*rec, p.x, p.y, slotCx, slotCy, SWP_MOVE);
            if ((rec = pmcore::find(h)))
                pmcore::syncVisibility(*rec);
        }
    }
}

void watchWorkArea()
{
    static QPointer<QScreen> watched;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || watched == screen)
        return;
    watched = screen;
    QObject::connect(screen, &QScreen::availableGeometryChanged, screen, [] { followWorkArea(); });
}

}  // namespace

namespace pmiconslots {

POINTL place(WindowRecord& rec)
{
    watchWorkArea();
    FrameState* st = pmframe::state(rec.hwnd);
    bool hasWords = rec.frameWords.count(QWS_XMINIMIZE) && rec.frameWords.count(QWS_YMINIMIZE);
    if (hasWords && !(st && holdsItsSlot(rec, *st)))
        return {signedWord(rec.hwnd, QWS_XMINIMIZE), signedWord(rec.hwnd, QWS_YMINIMIZE)};
    RECTL area = workArea();
    LONG slot = st ? st->iconSlot : -1;
    if (slot < 0 || slotTaken(rec.hwnd, slotPoint(slot, area), true))
        slot = firstFreeSlot(rec.hwnd, area);
    POINTL p = slotPoint(slot, area);
    writeMinimizeWords(rec.hwnd, p);
    if (st) {
        st->iconSlot = slot;
        st->iconSlotAt = p;
    }
    return p;
}

}  // namespace pmiconslots
