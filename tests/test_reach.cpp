// The rule that keeps windows within reach, with the screens given to it:
// a monitor unplugged, two side by side, work areas with panels.
#include "platform/kernel/reach.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct ReachCase {
    const char* what;
    std::vector<QRect> areas;
    // Wider than int, so that a position and a size of INT_MAX each can be added without overflow.
    long long x, y, cx, cy;     // asked for, Qt screen coordinates
    bool keepSize;
    QRect shown;
};

const QRect laptop(0, 0, 1366, 768);
// Begins where the laptop's screen ends, and is taller, so the two have different lower edges.
const QRect monitor(1366, 0, 1920, 1080);
const QRect underPanel(0, 0, 1024, 740);    // a 28-pixel panel at the bottom

// GoogleTest finds this by the type's namespace and prints the description instead of the raw
// bytes of the struct.
void PrintTo(const ReachCase& c, std::ostream* os) { *os << c.what; }

class Reach : public ::testing::TestWithParam<ReachCase> {};

TEST_P(Reach, ShowsTheWindowWhereTheUserCanReachIt)
{
    const ReachCase& c = GetParam();
    EXPECT_EQ(pmreach::shownRect(c.x, c.y, c.cx, c.cy, c.areas, c.keepSize), c.shown);
}

// A window stays if at least 48 pixels show: at x -152 a width of 200 leaves 48, at -153 only 47,
// and it moves to 0. At y 721 of 768 there are 47 left, so it moves up to 768 - 100 = 668. Moves
// are the shortest that bring it in whole: x 2000 without the monitor becomes 1366 - 300 = 1066.
// Sizes are held between 48 and the work area, except that the icon keeps its 76 by 60.
INSTANTIATE_TEST_SUITE_P(
    Rectangles, Reach,
    ::testing::Values(
        ReachCase{"on the monitor, both plugged in", {laptop, monitor}, 2000, 300, 300, 200, false,
                  QRect(2000, 300, 300, 200)},
        ReachCase{"on the monitor once unplugged", {laptop}, 2000, 300, 300, 200, false, QRect(1066, 300, 300, 200)},
        ReachCase{"straddling both, enough on each", {laptop, monitor}, 1300, 100, 200, 100, false,
                  QRect(1300, 100, 200, 100)},
        ReachCase{"below the monitor, nearest to it", {laptop, monitor}, 2500, 1500, 200, 100, false,
                  QRect(2500, 980, 200, 100)},
        ReachCase{"exactly 48 shown stays", {laptop}, -152, 10, 200, 100, false, QRect(-152, 10, 200, 100)},
        ReachCase{"47 shown moves in", {laptop}, -153, 10, 200, 100, false, QRect(0, 10, 200, 100)},
        ReachCase{"47 shown downwards moves in", {laptop}, 10, 721, 200, 100, false, QRect(10, 668, 200, 100)},
        ReachCase{"under a panel", {underPanel}, 100, 700, 200, 100, false, QRect(100, 640, 200, 100)},
        ReachCase{"tiny, in reach", {laptop}, 100, 100, 10, 0, false, QRect(100, 100, 48, 48)},
        ReachCase{"negative size", {laptop}, 100, 100, -500, -500, false, QRect(100, 100, 48, 48)},
        ReachCase{"huge", {laptop}, 100, 100, INT_MAX, INT_MAX, false, laptop},
        ReachCase{"huge at the far corner", {laptop}, INT_MAX, INT_MIN, INT_MAX, INT_MAX, false, laptop},
        ReachCase{"wider than the screen only", {laptop}, 0, 100, 5000, 200, false, QRect(0, 100, 1366, 200)},
        ReachCase{"an icon keeps its size", {laptop}, 5000, 5000, 76, 60, true, QRect(1290, 708, 76, 60)},
        ReachCase{"no screens: only the size rule", {}, 50000, 50000, 0, 0, false, QRect(50000, 50000, 48, 48)}),
    [](const ::testing::TestParamInfo<ReachCase>& info) {
        // Test names may hold only letters, digits and underscores, so "tiny, in reach" becomes
        // "tiny__in_reach". Descriptions must still differ after that, as names have to be unique.
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

}  // namespace
