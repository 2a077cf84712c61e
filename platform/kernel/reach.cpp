// The rule that keeps windows within reach of the screens' work areas.
#include "kernel/reach.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <limits>

namespace {

// A rectangle in 64-bit figures: stored sizes may be as large as 2^31 - 1.
struct Box {
    long long x, y, cx, cy;
};

// Length two spans share, 0 when they lie apart or only touch: 0 to 100 and 80 to 180 share 20.
long long overlap(long long a, long long aLen, long long b, long long bLen)
{
    return std::max(0LL, std::min(a + aLen, b + bLen) - std::max(a, b));
}

// How far a box is from an area: 0 when they overlap.
long long gap(const Box& r, const QRect& a)
{
    auto along = [](long long p, long long len, long long q, long long qLen) {
        if (p + len <= q)
            return q - (p + len);
        if (q + qLen <= p)
            return p - (q + qLen);
        return 0LL;
    };
    // The squared distance is enough, as gaps are only compared with each other.
    long long dx = along(r.x, r.cx, a.x(), a.width());
    long long dy = along(r.y, r.cy, a.y(), a.height());
    return dx * dx + dy * dy;
}

// Needs len <= qLen, or the clamp's bounds would cross; shownRect cuts the size first. A span of
// 400 at 1900 in an area 0 to 1920 moves to 1520.
long long into(long long p, long long len, long long q, long long qLen)
{
    return std::clamp(p, q, q + qLen - len);
}

}  // namespace

namespace pmreach {

QRect shownRect(long long x, long long y, long long cx, long long cy, const std::vector<QRect>& areas, bool keepSize)
{
    // A quarter of the int range, so that position plus size still fits an int when the QRect is
    // made.
    constexpr long long limit = std::numeric_limits<int>::max() / 4;
    Box r{std::clamp(x, -limit, limit), std::clamp(y, -limit, limit), std::clamp(cx, 0LL, limit),
          std::clamp(cy, 0LL, limit)};
    if (!keepSize) {
        r.cx = std::max<long long>(r.cx, minimumShown);
        r.cy = std::max<long long>(r.cy, minimumShown);
    }
    auto result = [](const Box& b) {
        return QRect(int(b.x), int(b.y), int(std::max(b.cx, 1LL)), int(std::max(b.cy, 1LL)));
    };
    if (areas.empty())
        return result(r);

    // The work area the window belongs to: the one it shows most in, else
    // the nearest.
    const QRect* home = nullptr;
    // Both searches compare strictly, so of equal areas the first in the list wins.
    long long best = -1, nearest = std::numeric_limits<long long>::max();
    for (const QRect& a : areas) {
        long long shown = overlap(r.x, r.cx, a.x(), a.width()) * overlap(r.y, r.cy, a.y(), a.height());
        if (shown > best && shown > 0) {
            best = shown;
            home = &a;
        }
    }
    if (!home)
        for (const QRect& a : areas)
            if (long long g = gap(r, a); g < nearest) {
                nearest = g;
                home = &a;
            }

    // Noted before the size is cut, since afterwards it always fits; a window that was too large
    // is moved even if enough of it shows.
    bool tooLarge = r.cx > home->width() || r.cy > home->height();
    r.cx = std::min<long long>(r.cx, home->width());
    r.cy = std::min<long long>(r.cy, home->height());
    // A window smaller than the minimum must show whole: an icon 32 wide needs 32, not 48.
    long long needX = std::min<long long>(minimumShown, r.cx), needY = std::min<long long>(minimumShown, r.cy);
    // Any one area will do, not just home, but it must show enough in both directions by itself.
    for (const QRect& a : areas)
        if (overlap(r.x, r.cx, a.x(), a.width()) >= needX && overlap(r.y, r.cy, a.y(), a.height()) >= needY
            && !tooLarge)
            return result(r);
    r.x = into(r.x, r.cx, home->x(), home->width());
    r.y = into(r.y, r.cy, home->y(), home->height());
    return result(r);
}

std::vector<QRect> workAreas()
{
    std::vector<QRect> areas;
    // With no valid area the list stays empty, and shownRect then leaves the position alone.
    for (QScreen* s : QGuiApplication::screens())
        if (QRect a = s->availableGeometry(); a.isValid())
            areas.push_back(a);
    return areas;
}

}  // namespace pmreach
