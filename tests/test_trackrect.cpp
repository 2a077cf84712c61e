// Tracking rectangles driven by real key and mouse events.
#include "platform/automation/automation.h"
#include "platform/pm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <vector>

// Found by argument lookup, so in RECTL's own namespace.
static bool operator==(const RECTL& a, const RECTL& b)
{
    return a.xLeft == b.xLeft && a.yBottom == b.yBottom && a.xRight == b.xRight && a.yTop == b.yTop;
}

[[maybe_unused]] static std::ostream& operator<<(std::ostream& os, const RECTL& r)
{
    return os << "(" << r.xLeft << "," << r.yBottom << ")-(" << r.xRight << "," << r.yTop << ")";
}

namespace {

// Where Qt shows a rectangle of the desktop (origin lower left).
QRect qtRect(const RECTL& r)
{
    // Qt counts y downwards from the top, the desktop upwards from the bottom, so the top edge is
    // the screen height less yTop. On a screen 600 high, {100, 100, 300, 250} gives x 100, y 350,
    // width 200 and height 150.
    const LONG screenCy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    return QRect(r.xLeft, screenCy - r.yTop, r.xRight - r.xLeft, r.yTop - r.yBottom);
}

// A note frame's move, as the note window asks for it.
TRACKINFO moveInfo(RECTL start, ULONG extra = 0, LONG grid = 1)
{
    TRACKINFO t{};
    t.cxBorder = t.cyBorder = 1;
    t.cxGrid = t.cyGrid = grid;
    t.cxKeyboard = t.cyKeyboard = 8;
    t.rclTrack = start;
    t.rclBoundary = {0, 0, 800, 600};
    t.ptlMaxTrackSize = {800, 600};
    t.fs = TF_MOVE | TF_STANDARD | TF_ALLINBOUNDARY | extra;
    return t;
}

void key(QWidget* w, int k)
{
    // sendEvent returns once the widget has handled the event, so the next key starts from the
    // rectangle this one left.
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

class TrackRectTest : public ::testing::Test {
protected:
    void SetUp() override { WinInitialize(0); }
    // Drops the callback, whose captures may refer to locals of the finished test.
    void TearDown() override { pmauto::onTrackRect(nullptr); }
};

TEST_F(TrackRectTest, KeysMoveTheRectangleEnterAcceptsEscapeRestores)
{
    // moved is where the moves leave the rectangle before the last key. In the escape row it is
    // therefore what was shown, while the call has to give back start.
    struct Case {
        const char* name;
        RECTL start;
        ULONG extraFlags;
        LONG grid;
        std::vector<int> moves;
        int last;
        RECTL moved;
    };
    const RECTL start{100, 100, 300, 250};
    // Each arrow moves by the keyboard step of 8: two to the right and one up take 100,100 to
    // 116,108. At the top right corner only 10 remain to the boundary, so the second step is cut
    // to 2. With TF_GRID one key moves by the grid's 10 instead.
    const Case cases[] = {
        {"arrows by 8", start, 0, 1, {Qt::Key_Right, Qt::Key_Right, Qt::Key_Up}, Qt::Key_Return, {116, 108, 316, 258}},
        {"left and down", start, 0, 1, {Qt::Key_Left, Qt::Key_Down, Qt::Key_Down}, Qt::Key_Enter, {92, 84, 292, 234}},
        {"escape", start, 0, 1, {Qt::Key_Right, Qt::Key_Down}, Qt::Key_Escape, {108, 92, 308, 242}},
        {"top right corner", {700, 500, 790, 590}, 0, 1, {Qt::Key_Right, Qt::Key_Right, Qt::Key_Up, Qt::Key_Up},
         Qt::Key_Return, {710, 510, 800, 600}},
        {"bottom left corner", {4, 4, 104, 104}, 0, 1, {Qt::Key_Left, Qt::Key_Down}, Qt::Key_Return, {0, 0, 100, 100}},
        {"grid of 10", start, TF_GRID, 10, {Qt::Key_Right}, Qt::Key_Return, {110, 100, 310, 250}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRACKINFO info = moveInfo(c.start, c.extraFlags, c.grid);
        QRect shown;
        bool visible = false;
        // The callback runs while WinTrackRect is waiting, so it is set before the call and has to
        // end with a key that ends the tracking. Visibility and geometry are read before that key,
        // since the widget is gone afterwards.
        pmauto::onTrackRect([&] {
            QWidget* w = pmauto::trackingWidget();
            ASSERT_NE(w, nullptr);
            for (int k : c.moves)
                key(w, k);
            visible = w->isVisible();
            shown = w->geometry();
            key(w, c.last);
        });
        BOOL accepted = WinTrackRect(HWND_DESKTOP, 0, &info);
        bool accepts = c.last != Qt::Key_Escape;
        EXPECT_EQ(accepted, accepts ? TRUE : FALSE);
        EXPECT_EQ(info.rclTrack, accepts ? c.moved : c.start);
        EXPECT_TRUE(visible);
        EXPECT_EQ(shown, qtRect(c.moved));
        EXPECT_EQ(pmauto::trackingWidget(), nullptr);
    }
}

TEST_F(TrackRectTest, ThePointerMovesTheRectangleAndTheButtonReleaseAccepts)
{
    TRACKINFO info = moveInfo({100, 100, 300, 250});
    pmauto::onTrackRect([] {
        QWidget* w = pmauto::trackingWidget();
        ASSERT_NE(w, nullptr);
        // Qt's y grows downwards, so -10 raises the rectangle by 10: 100,100 becomes 120,110.
        QPoint global = QCursor::pos() + QPoint(20, -10);      // right and up
        QPoint local = w->mapFromGlobal(global);
        // A move names no button of its own and lists the right one as held; the release names it
        // and lists none.
        QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &release);
    });
    ASSERT_TRUE(WinTrackRect(HWND_DESKTOP, 0, &info));
    EXPECT_EQ(info.rclTrack, (RECTL{120, 110, 320, 260}));
}

}  // namespace
