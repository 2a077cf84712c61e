// Frame windows through their real paths: WinCreateStdWindow, the layout of
// the frame controls, WinCalcFrameRect, minimize/maximize/restore, system
// commands and the mouse and keyboard on the frame's own widgets.
#include "support/messagelog.h"

#include "platform/automation/automation.h"
#include "platform/frame/frame.h"
#include "platform/pm.h"
#include "platform/frame/sysmenubutton.h"
#include "platform/kernel/wincore.h"
#include "platform/kernel/geometry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>

#include <array>
#include <memory>
#include <tuple>
#include <vector>

namespace {

// Shared by all tests, because the window procedure is a plain function and cannot reach the
// fixture. SetUp clears it, so a count refers to the current test, and some tests clear it again
// before the step they measure.
MessageLog g_seen;

// Records the message before acting on it, so the log also holds messages that get no default
// handling. Returning early for WM_CLOSE keeps the window alive, which is why the close tests can
// still expect WinIsWindow to succeed afterwards.
MRESULT clientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    g_seen.record(hwnd, msg, mp1, mp2);
    if (msg == WM_CLOSE)
        return nullptr;   // the client decides; it keeps its window
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The size border makes the frame 4 units thick on each side, and the two button flags share one
// FID_MINMAX control that is two buttons wide. The numbers 8 and 292 (300 - 8) in the tests come
// from this border.
constexpr ULONG noteFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON
    | FCF_NOBYTEALIGN | FCF_ICON | FCF_AUTOICON;

using Rect = std::tuple<LONG, LONG, LONG, LONG>;   // x, y, cx, cy

// The values are in PM coordinates: relative to the parent, with y growing upwards from the bottom
// edge. A control's rectangle is therefore measured inside its frame, and a frame's on the
// desktop.
Rect rectOf(HWND hwnd)
{
    SWP swp;
    WinQueryWindowPos(hwnd, &swp);
    return {swp.x, swp.y, swp.cx, swp.cy};
}

// Reduces the flags to the two state bits, so 0 stands for a normal frame whatever other flags the
// query returns.
ULONG stateOf(HWND hwnd)
{
    SWP swp;
    WinQueryWindowPos(hwnd, &swp);
    return swp.fl & (SWP_MINIMIZE | SWP_MAXIMIZE);
}

// The words are read as unsigned 16-bit values. The cast to SHORT brings back the sign, so a
// stored 65531 compares as -5 and a frame partly off the desktop is still described correctly.
Rect restoreWords(HWND frame)
{
    return {SHORT(WinQueryWindowUShort(frame, QWS_XRESTORE)), SHORT(WinQueryWindowUShort(frame, QWS_YRESTORE)),
            SHORT(WinQueryWindowUShort(frame, QWS_CXRESTORE)), SHORT(WinQueryWindowUShort(frame, QWS_CYRESTORE))};
}

// Delivers the event synchronously, so its effects can be checked on the next line. The global
// position comes from where the widget is now, and buttons is the state after the event, so a
// release passes Qt::NoButton.
void sendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Plays a press, two moves and a release. From (50, 10) to (90, 40) the midpoint is (70, 25), so
// the global positions run +20, +15 and then +40, +30 from the press point.
void drag(QWidget* w, QPoint from, QPoint to)
{
    sendMouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    QPoint mid = from + (to - from) / 2;
    // Global positions are taken at press time: the widget moves under the pointer.
    QPoint g0 = w->mapToGlobal(from);
    // The local positions stay relative to where the widget was at the press. Once the widget
    // follows the pointer they no longer match its real place, while the global positions still
    // do.
    for (QPoint p : {mid, to}) {
        QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(g0 + (p - from)), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(to), QPointF(g0 + (to - from)), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &up);
}

// Sends the press straight to the widget, so the test does not depend on which widget has the
// keyboard focus. No release follows.
void key(QWidget* w, int k)
{
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// GoogleTest builds a new fixture for each test, so both maps start empty. Frames must come from
// makeFrame before clients is read, and rememberControls must run before setTitleBarHidden,
// because operator[] on a missing key quietly yields zero handles.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WinInitialize(0);
        // Must come before the first makeFrame, which names this class for the client window.
        WinRegisterClass(1, "test.client", clientProc, 0, 4);
        g_seen.clear();
        // The metrics are read from the system values rather than written as literals, so the
        // expected layouts follow whatever title bar height and screen size the platform reports.
        T = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
        deskCx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
        deskCy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    }

    // Takes the flags by value because WinCreateStdWindow wants a pointer to them. With the
    // default style of 0 the frame stays hidden until it is shown. The 1 passed before the client
    // pointer is the frame's window id.
    HWND makeFrame(ULONG flags, ULONG style = 0, PCSZ title = "Test")
    {
        HWND client = 0;
        HWND frame = WinCreateStdWindow(HWND_DESKTOP, style, &flags, "test.client", title, 0, 0, 1, &client);
        clients[frame] = client;
        return frame;
    }

    // A frame of the note's kind at (100, 50), 300 x 200, shown.
    HWND shownNote()
    {
        HWND f = makeFrame(noteFlags);
        WinSetWindowPos(f, HWND_TOP, 100, 50, 300, 200, SWP_SIZE | SWP_MOVE | SWP_SHOW);
        return f;
    }

    int count(HWND hwnd, ULONG msg) const { return g_seen.count(hwnd, msg); }
    const SeenMessage* last(HWND hwnd, ULONG msg) const { return g_seen.last(hwnd, msg); }

    // The title-bar switch as the note window does it, call for call.
    void setTitleBarHidden(HWND frame, bool hide)
    {
        // The handles come from the map because WinWindowFromID no longer finds a control once it
        // is detached from the frame.
        HWND sysMenu = ctl[frame][0], titleBar = ctl[frame][1], minMax = ctl[frame][2];
        // Taken before updates are switched off, so that the last step shows the frame only if it
        // was visible at the start. A frame that was hidden stays hidden through the switch.
        BOOL wasVisible = WinIsWindowVisible(frame);
        SWP swp;
        WinQueryWindowPos(frame, &swp);
        bool maximized = swp.fl & SWP_MAXIMIZE;
        WinEnableWindowUpdate(frame, FALSE);
        RECTL r{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
        // Turns the frame rectangle into its client rectangle while the old set of controls is
        // still in place. The reverse call further down works with the new set, so the two results
        // differ by one title row. For a frame at (100, 50), 300 x 200, the client here spans
        // (104, 54) to (396, 246 - T).
        WinCalcFrameRect(frame, &r, TRUE);
        LONG d;
        if (hide) {
            d = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
            // HWND_OBJECT as parent takes the controls out of the frame's layout without
            // destroying them, so the same windows can be attached again later.
            for (HWND c : {sysMenu, titleBar, minMax})
                WinSetParent(c, HWND_OBJECT, FALSE);
        } else {
            d = -WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
            for (HWND c : {sysMenu, titleBar, minMax})
                WinSetParent(c, frame, TRUE);
            // An active frame gets its highlight set again on the returned title bar. The lookup
            // by id works here only because the loop above has already reattached the control.
            if (WinQueryActiveWindow(WinQueryWindow(frame, QW_PARENT)) == frame)
                WinSendMsg(WinWindowFromID(frame, FID_TITLEBAR), TBM_SETHILITE, MPFROMSHORT(TRUE), nullptr);
        }
        // Sent after the controls have changed parent and before the reverse calculation, so that
        // the frame takes stock of the row as it now is.
        WinSendMsg(frame, WM_UPDATEFRAME, MPFROMLONG(FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON), nullptr);
        WinCalcFrameRect(frame, &r, FALSE);
        LONG w = r.xRight - r.xLeft, h = r.yTop - r.yBottom;
        // Adding d cancels the missing or extra title row and so keeps the outer size. Hiding
        // turns a height of 200 into 200 - T, and d = T makes it 200 again; showing gives 200 + T,
        // and d = -T does the same.
        WinSetWindowPos(frame, NULLHANDLE, r.xLeft, r.yBottom, w, h + d, SWP_SIZE | SWP_MOVE);
        // Puts the frame back into the maximized state after the plain move and size. The height
        // goes in without d, which does no harm: a frame maximized again with a rectangle still
        // fills the desktop.
        if (maximized)
            WinSetWindowPos(frame, NULLHANDLE, r.xLeft, r.yBottom, w, h, SWP_MAXIMIZE | SWP_SIZE | SWP_MOVE);
        WinEnableWindowUpdate(frame, TRUE);
        if (wasVisible)
            WinShowWindow(frame, TRUE);
    }

    // Call this while all three controls are attached, since a detached one would be stored as 0.
    // setTitleBarHidden relies on the order system menu, title bar, min/max buttons.
    void rememberControls(HWND frame)
    {
        ctl[frame] = {WinWindowFromID(frame, FID_SYSMENU), WinWindowFromID(frame, FID_TITLEBAR),
                      WinWindowFromID(frame, FID_MINMAX)};
    }

    // T is the height of the title row and also the width of the system menu and of each min/max
    // button.
    LONG T = 0, deskCx = 0, deskCy = 0;
    // Maps each frame to its client window, filled by makeFrame.
    std::map<HWND, HWND> clients;
    // Holds the title row's controls for each frame. It keeps its handles after the frame is
    // destroyed, which lets a test ask whether the controls went too.
    std::map<HWND, std::array<HWND, 3>> ctl;
};

// The controls' widgets wait until they show in a shown frame: a frame never
// shown, or shown with its title row detached, has none; once made, each
// widget shows what its record already holds.
TEST_F(FrameTest, FrameControlsHaveWidgetsOnlyOnceTheyShowInAShownFrame)
{
    // Both routes must end in the same picture: in one the controls gain widgets when the frame
    // shows, in the other when they are reattached to a frame already on the screen.
    for (bool detachFirst : {false, true}) {
        SCOPED_TRACE(detachFirst ? "title row detached before the frame shows" : "frame shown with its title row");
        HWND frame = makeFrame(noteFlags, 0, "Lazy");
        rememberControls(frame);
        const std::array<HWND, 3> controls = ctl[frame];
        const ULONG red = 0xFF0000;
        // The colour is set while the title bar has no widget yet. The palette check below proves
        // that a widget made later picks up what was stored earlier.
        WinSetPresParam(controls[1], PP_FOREGROUNDCOLOR, sizeof(red), const_cast<ULONG*>(&red));
        // Gives the frame a size but does not show it, so the check that follows proves that
        // layout alone makes no widgets.
        WinSetWindowPos(frame, NULLHANDLE, 100, 50, 300, 200, SWP_SIZE | SWP_MOVE);
        for (HWND c : controls)
            EXPECT_EQ(pmcore::widgetOf(c), nullptr);

        if (detachFirst) {
            setTitleBarHidden(frame, true);
            WinShowWindow(frame, TRUE);
            ASSERT_TRUE(pmcore::widgetOf(frame)->isVisible());
            for (HWND c : controls)
                EXPECT_EQ(pmcore::widgetOf(c), nullptr);
            setTitleBarHidden(frame, false);
        } else {
            WinShowWindow(frame, TRUE);
        }

        for (HWND c : controls) {
            QWidget* w = pmcore::widgetOf(c);
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(w->parentWidget(), pmcore::widgetOf(frame));
            // Compares the widget with the rectangle in the window's own record, converted to Qt
            // coordinates, so a widget made late must still land where the layout put the control.
            EXPECT_EQ(w->geometry(), pmcore::qtRectOf(*pmcore::find(c)));
            EXPECT_GT(w->width(), 0);
        }
        EXPECT_EQ(pmcore::widgetOf(controls[1])->palette().color(QPalette::WindowText), QColor(0xFF, 0, 0));
        // Each button is where the frame's hit testing finds it.
        QWidget* fw = pmcore::widgetOf(frame);
        // childAt returns the child on top at that point, so this also fails if the client or
        // another control covers the button.
        for (HWND c : controls) {
            QWidget* w = pmcore::widgetOf(c);
            EXPECT_EQ(fw->childAt(w->geometry().center()), w);
        }
        WinDestroyWindow(frame);
    }
}

// In a frame already on the screen, a control gets its widget as it is
// attached shown, or as it is shown attached.
TEST_F(FrameTest, AControlAttachedOrShownInAShownFrameGetsItsWidgetAtOnce)
{
    HWND frame = makeFrame(noteFlags, 0, "Lazy");
    rememberControls(frame);
    HWND sysMenu = ctl[frame][0], titleBar = ctl[frame][1];
    WinSetWindowPos(frame, NULLHANDLE, 100, 50, 300, 200, SWP_SIZE | SWP_MOVE);
    // Detached before the frame shows, so the frame appears without widgets for these controls and
    // each later step can be seen to make one.
    for (HWND c : ctl[frame])
        WinSetParent(c, HWND_OBJECT, FALSE);
    WinShowWindow(frame, TRUE);
    ASSERT_EQ(pmcore::widgetOf(sysMenu), nullptr);

    WinSetParent(sysMenu, frame, TRUE);
    ASSERT_NE(pmcore::widgetOf(sysMenu), nullptr);
    EXPECT_TRUE(pmcore::widgetOf(sysMenu)->isVisible());

    // Hidden while still detached, so attaching it is not enough to give it a widget. The widget
    // has to wait for the WinShowWindow that follows.
    WinShowWindow(titleBar, FALSE);
    WinSetParent(titleBar, frame, TRUE);
    EXPECT_EQ(pmcore::widgetOf(titleBar), nullptr);
    WinShowWindow(titleBar, TRUE);
    ASSERT_NE(pmcore::widgetOf(titleBar), nullptr);
    EXPECT_TRUE(pmcore::widgetOf(titleBar)->isVisible());
    WinDestroyWindow(frame);
}

// Creation makes the controls, the owner links and the title text, but positions nothing. Layout
// comes with the first size, so the title bar still has height 0 and the frame is an empty
// rectangle.
TEST_F(FrameTest, AFreshFrameHasItsControlsButNoLayoutYet)
{
    HWND frame = makeFrame(noteFlags, 0, "Fresh");
    ASSERT_NE(frame, 0u);
    HWND client = clients[frame];
    HWND titleBar = WinWindowFromID(frame, FID_TITLEBAR);
    ASSERT_NE(titleBar, 0u);
    ASSERT_NE(WinWindowFromID(frame, FID_SYSMENU), 0u);
    ASSERT_NE(WinWindowFromID(frame, FID_MINMAX), 0u);
    EXPECT_EQ(WinWindowFromID(frame, FID_CLIENT), client);
    EXPECT_EQ(WinQueryWindow(client, QW_OWNER), frame);
    EXPECT_EQ(WinQueryWindow(titleBar, QW_OWNER), frame);
    EXPECT_EQ(WinQueryWindowUShort(frame, QWS_ID), 1);
    EXPECT_EQ(count(client, WM_CREATE), 1);

    EXPECT_EQ(std::get<3>(rectOf(titleBar)), 0);
    EXPECT_EQ(rectOf(frame), Rect(0, 0, 0, 0));
    char text[32];
    WinQueryWindowText(titleBar, sizeof(text), text);
    EXPECT_STREQ(text, "Fresh");
    EXPECT_FALSE(WinIsWindowVisible(frame));
    EXPECT_FALSE(pmcore::widgetOf(frame)->isVisible());

    // With WS_VISIBLE in the style, creation itself shows the frame, without a WinShowWindow call.
    HWND shown = makeFrame(FCF_TITLEBAR, WS_VISIBLE);
    EXPECT_TRUE(WinIsWindowVisible(shown));
    EXPECT_TRUE(pmcore::widgetOf(shown)->isVisible());

    // A frame that asks the shell for its place gets one on the desktop.
    HWND placed = makeFrame(FCF_TITLEBAR | FCF_SHELLPOSITION);
    // The exact place is left open; the test asks only for a non-empty rectangle that lies wholly
    // on the desktop. This frame has no border flag, so its client is lower than the frame by just
    // the title row.
    auto [x, y, cx, cy] = rectOf(placed);
    EXPECT_GT(cx, 0);
    EXPECT_GT(cy, 0);
    EXPECT_TRUE(x >= 0 && y >= 0 && x + cx <= deskCx && y + cy <= deskCy);
    EXPECT_EQ(std::get<3>(rectOf(clients[placed])), cy - T);
}

// Derives the expected rectangles from the border width and the controls each flag set should
// give, then checks that WinCalcFrameRect agrees with the real layout and that its two directions
// undo each other.
TEST_F(FrameTest, LayoutAndCalcFrameRectFollowTheCreationFlags)
{
    // The border width, the controls and the number of min/max buttons expected for a set of
    // creation flags.
    struct Row {
        ULONG flags;
        LONG border;
        bool sysMenu, titleBar;
        int buttons;
    };
    const Row rows[] = {
        {noteFlags, 4, true, true, 2},
        {FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER, 3, true, true, 0},
        {FCF_TITLEBAR | FCF_MAXBUTTON | FCF_BORDER, 1, false, true, 1},
        {FCF_MINBUTTON | FCF_SIZEBORDER, 4, false, false, 1},
        {FCF_SIZEBORDER, 4, false, false, 0},
        {0, 0, false, false, 0},
    };
    const LONG x = 100, y = 50, cx = 300, cy = 200;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.flags);
        HWND frame = makeFrame(row.flags);
        // The frame is never shown here, so the layout has to follow the size even while it is
        // hidden.
        WinSetWindowPos(frame, HWND_TOP, x, y, cx, cy, SWP_SIZE | SWP_MOVE);
        LONG b = row.border;
        // One control is enough to claim the whole row: a frame with just a minimize button loses
        // T of client height as well.
        bool titleRow = row.sysMenu || row.titleBar || row.buttons;
        LONG t = titleRow ? T : 0;
        // With y growing upwards, the row's lower edge is the frame height less the top border and
        // the row itself. If T were 24, the first row of the table would give 200 - 4 - 24 = 172.
        LONG rowY = cy - b - T;
        LONG mmWidth = row.buttons * T;
        LONG left = b + (row.sysMenu ? T : 0);

        EXPECT_EQ(WinWindowFromID(frame, FID_SYSMENU) != 0, row.sysMenu);
        EXPECT_EQ(WinWindowFromID(frame, FID_TITLEBAR) != 0, row.titleBar);
        EXPECT_EQ(WinWindowFromID(frame, FID_MINMAX) != 0, row.buttons > 0);
        if (row.sysMenu) {
            EXPECT_EQ(rectOf(WinWindowFromID(frame, FID_SYSMENU)), Rect(b, rowY, T, T));
        }
        if (row.titleBar) {
            // The title bar takes what the other controls leave. With T at 24 and the first set of
            // flags it starts at 28 and is 300 - 4 - 48 - 28 = 220 wide, ending at 248 where the
            // buttons begin.
            EXPECT_EQ(rectOf(WinWindowFromID(frame, FID_TITLEBAR)), Rect(left, rowY, cx - b - mmWidth - left, T));
        }
        if (row.buttons) {
            EXPECT_EQ(rectOf(WinWindowFromID(frame, FID_MINMAX)), Rect(cx - b - mmWidth, rowY, mmWidth, T));
        }
        HWND client = clients[frame];
        EXPECT_EQ(rectOf(client), Rect(b, b, cx - 2 * b, cy - 2 * b - t));
        const SeenMessage* size = last(client, WM_SIZE);
        ASSERT_NE(size, nullptr);
        // The second parameter of WM_SIZE packs the new width into the low word and the height
        // into the high word. With a border of 4 and T at 24 that is 292 and 168.
        EXPECT_EQ(LONGFROMMP(size->mp2), ULONG((cx - 2 * b) | ((cy - 2 * b - t) << 16)));

        RECTL r{x, y, x + cx, y + cy};
        ASSERT_TRUE(WinCalcFrameRect(frame, &r, TRUE));
        EXPECT_EQ(std::tie(r.xLeft, r.yBottom, r.xRight, r.yTop),
                  std::make_tuple(x + b, y + b, x + cx - b, y + cy - b - t));
        // Works on the rectangle the first call left in r, so any difference between the two
        // directions shows up as a changed frame.
        ASSERT_TRUE(WinCalcFrameRect(frame, &r, FALSE));
        EXPECT_EQ(std::tie(r.xLeft, r.yBottom, r.xRight, r.yTop), std::make_tuple(x, y, x + cx, y + cy));
    }
}

// The client gains or loses the title row while the outer rectangle and the maximized state stay
// put. The same control windows must come back, not new ones.
TEST_F(FrameTest, HidingAndShowingTheTitleBarKeepsTheFrameRectangle)
{
    for (bool maximized : {false, true}) {
        SCOPED_TRACE(maximized ? "maximized" : "normal");
        HWND frame = shownNote();
        HWND client = clients[frame];
        rememberControls(frame);
        HWND titleBar = ctl[frame][1];
        if (maximized)
            WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, SWP_MAXIMIZE);
        Rect frameRect = rectOf(frame);
        LONG clientCy = std::get<3>(rectOf(client));
        // The 8 is the border of 4 at the top and at the bottom.
        EXPECT_EQ(clientCy, std::get<3>(frameRect) - 8 - T);

        setTitleBarHidden(frame, true);
        EXPECT_EQ(rectOf(frame), frameRect);
        EXPECT_EQ(stateOf(frame), maximized ? SWP_MAXIMIZE : 0u);
        EXPECT_EQ(rectOf(client), Rect(4, 4, std::get<2>(frameRect) - 8, clientCy + T));
        EXPECT_EQ(WinWindowFromID(frame, FID_TITLEBAR), 0u);
        EXPECT_TRUE(WinIsWindow(1, titleBar));
        EXPECT_EQ(WinQueryWindow(titleBar, QW_PARENT), HWND_OBJECT);
        EXPECT_FALSE(pmcore::widgetOf(titleBar)->isVisible());

        // The frame's text reaches its title bar also while it is detached.
        WinSetWindowText(frame, "Renamed");
        char text[32];
        WinQueryWindowText(titleBar, sizeof(text), text);
        EXPECT_STREQ(text, "Renamed");

        setTitleBarHidden(frame, false);
        EXPECT_EQ(rectOf(frame), frameRect);
        EXPECT_EQ(stateOf(frame), maximized ? SWP_MAXIMIZE : 0u);
        EXPECT_EQ(std::get<3>(rectOf(client)), clientCy);
        EXPECT_EQ(WinWindowFromID(frame, FID_TITLEBAR), titleBar);
        EXPECT_EQ(std::get<3>(rectOf(titleBar)), T);
        EXPECT_TRUE(pmcore::widgetOf(titleBar)->isVisible());

        // Detached controls go with their frame.
        setTitleBarHidden(frame, true);
        // The controls are children of HWND_OBJECT at this moment, so destroying just the frame's
        // children would leave them behind.
        WinDestroyWindow(frame);
        for (HWND c : ctl[frame])
            EXPECT_FALSE(WinIsWindow(1, c));
    }
}

// Two frames are needed to show that icons take separate slots. The icon pointer is fetched once
// and used to the end, so the test also depends on the icon widget outliving a restore.
TEST_F(FrameTest, MinimizeShowsTheIconAndRestoreBringsBackTheRectangle)
{
    HWND first = shownNote();
    HWND second = shownNote();
    QWidget* widget = pmcore::widgetOf(first);

    // The zeros carry no meaning, since neither SWP_MOVE nor SWP_SIZE is given.
    WinSetWindowPos(first, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
    EXPECT_EQ(stateOf(first), SWP_MINIMIZE);
    EXPECT_TRUE(WinQueryWindowULong(first, QWL_STYLE) & WS_MINIMIZED);
    EXPECT_EQ(restoreWords(first), Rect(100, 50, 300, 200));
    EXPECT_EQ(rectOf(first), Rect(0, 0, 76, 60));
    EXPECT_FALSE(widget->isVisible());
    QWidget* icon = pmframe::minimizedIcon(first);
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->isVisible());
    // The icon's bottom edge is at PM y 0, so its top in Qt coordinates, which run downwards, is
    // its height of 60 above the bottom of the desktop.
    EXPECT_EQ(icon->geometry(), QRect(0, deskCy - 60, 76, 60));

    // Minimizing again changes nothing; the next icon takes the next slot.
    WinSetWindowPos(first, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
    EXPECT_EQ(rectOf(first), Rect(0, 0, 76, 60));
    WinSetWindowPos(second, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
    EXPECT_EQ(rectOf(second), Rect(76, 0, 76, 60));

    WinSetWindowPos(first, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE);
    EXPECT_EQ(stateOf(first), 0u);
    EXPECT_EQ(rectOf(first), Rect(100, 50, 300, 200));
    EXPECT_TRUE(widget->isVisible());
    // The PM top edge is 50 + 200 = 250, so the widget starts at deskCy - 250 in Qt coordinates.
    EXPECT_EQ(widget->geometry(), QRect(100, deskCy - 250, 300, 200));
    EXPECT_FALSE(icon->isVisible());
    EXPECT_EQ(rectOf(clients[first]), Rect(4, 4, 292, 200 - 8 - T));

    // A minimize position in the frame words places the icon there.
    WinSetWindowUShort(first, QWS_XMINIMIZE, 300);
    WinSetWindowUShort(first, QWS_YMINIMIZE, 120);
    WinSetWindowPos(first, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
    EXPECT_EQ(rectOf(first), Rect(300, 120, 76, 60));
    EXPECT_EQ(icon->geometry(), QRect(300, deskCy - 180, 76, 60));

    // Hiding a minimized frame hides its icon.
    WinShowWindow(first, FALSE);
    EXPECT_FALSE(icon->isVisible());
    WinShowWindow(first, TRUE);
    EXPECT_TRUE(icon->isVisible());
}

// Sizing, showing and minimizing arrive in one call on a frame that never had a normal place on
// the screen. The given rectangle must go to the restore words, and later changes to those words
// decide where the frame reappears.
TEST_F(FrameTest, AFreshFramePlacedMinimizedRestoresToTheRestoreWordsSetAfterwards)
{
    HWND frame = makeFrame(noteFlags);
    WinSetWindowPos(frame, HWND_TOP, 10, 20, 250, 180, SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_MINIMIZE);
    EXPECT_EQ(stateOf(frame), SWP_MINIMIZE);
    // A minimized frame counts as visible although its own widget is hidden, because its icon
    // stands in for it.
    EXPECT_TRUE(WinIsWindowVisible(frame));
    EXPECT_FALSE(pmcore::widgetOf(frame)->isVisible());
    ASSERT_NE(pmframe::minimizedIcon(frame), nullptr);
    EXPECT_TRUE(pmframe::minimizedIcon(frame)->isVisible());
    EXPECT_EQ(restoreWords(frame), Rect(10, 20, 250, 180));

    // Stored as 65531 in a 16-bit word. The restore has to read it as signed, or the frame would
    // land far to the right instead of at x = -5.
    WinSetWindowUShort(frame, QWS_XRESTORE, USHORT(-5));
    WinSetWindowUShort(frame, QWS_YRESTORE, 40);
    WinSetWindowUShort(frame, QWS_CXRESTORE, 260);
    WinSetWindowUShort(frame, QWS_CYRESTORE, 190 + T);
    WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE | SWP_ACTIVATE | SWP_SHOW);
    EXPECT_EQ(stateOf(frame), 0u);
    EXPECT_EQ(rectOf(frame), Rect(-5, 40, 260, 190 + T));
    EXPECT_EQ(rectOf(clients[frame]), Rect(4, 4, 252, 190 + T - 8 - T));
    EXPECT_TRUE(pmcore::widgetOf(frame)->isVisible());
    EXPECT_FALSE(pmframe::minimizedIcon(frame)->isVisible());
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
}

// The restore rectangle is saved on the change from normal to maximized and must survive a second
// maximize, or the normal place would be lost.
TEST_F(FrameTest, MaximizeFillsTheDesktopAndRestoreComesBack)
{
    HWND frame = shownNote();
    WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, SWP_MAXIMIZE);
    EXPECT_EQ(stateOf(frame), SWP_MAXIMIZE);
    EXPECT_EQ(rectOf(frame), Rect(0, 0, deskCx, deskCy));
    EXPECT_EQ(rectOf(clients[frame]), Rect(4, 4, deskCx - 8, deskCy - 8 - T));
    EXPECT_EQ(restoreWords(frame), Rect(100, 50, 300, 200));

    // Maximized again with a rectangle, it stays on the desktop and keeps
    // the rectangle it will restore to.
    WinSetWindowPos(frame, NULLHANDLE, 120, 60, 310, 210, SWP_MAXIMIZE | SWP_SIZE | SWP_MOVE);
    EXPECT_EQ(stateOf(frame), SWP_MAXIMIZE);
    EXPECT_EQ(rectOf(frame), Rect(0, 0, deskCx, deskCy));
    EXPECT_EQ(restoreWords(frame), Rect(100, 50, 300, 200));

    WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE);
    EXPECT_EQ(stateOf(frame), 0u);
    EXPECT_EQ(rectOf(frame), Rect(100, 50, 300, 200));
    EXPECT_EQ(rectOf(clients[frame]), Rect(4, 4, 292, 200 - 8 - T));

    // Restoring a normal frame leaves it where it is.
    WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE);
    EXPECT_EQ(rectOf(frame), Rect(100, 50, 300, 200));
}

// Minimized from the maximized state, a frame comes back maximized; the
// next restore brings back its normal rectangle, whichever way it went.
TEST_F(FrameTest, AMaximizedFrameMinimizedComesBackMaximizedThenNormal)
{
    // A way of reaching a state. The lambdas below capture nothing, so they convert to this plain
    // function pointer.
    struct Way {
        const char* name;
        void (*to)(HWND, ULONG);
    };
    const Way ways[] = {
        {"positions", [](HWND f, ULONG state) { WinSetWindowPos(f, NULLHANDLE, 0, 0, 0, 0, state); }},
        {"system commands", [](HWND f, ULONG state) {
             // Translates the target state into a system command; a state that is neither minimize
             // nor maximize becomes SC_RESTORE.
             USHORT cmd = state == SWP_MINIMIZE ? SC_MINIMIZE : state == SWP_MAXIMIZE ? SC_MAXIMIZE : SC_RESTORE;
             WinSendMsg(f, WM_SYSCOMMAND, MPFROMSHORT(cmd), nullptr);
         }},
    };
    const Rect normal(100, 50, 300, 200), desk(0, 0, deskCx, deskCy);
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        HWND frame = shownNote();
        struct Step {
            ULONG to;
            ULONG state;
            Rect rect;
        };
        // The steps build on each other, so their order matters. The first restore must return to
        // maximized because the frame was minimized from there, and the second must then give the
        // normal rectangle.
        const Step steps[] = {
            {SWP_MAXIMIZE, SWP_MAXIMIZE, desk},
            {SWP_MINIMIZE, SWP_MINIMIZE, Rect(0, 0, 76, 60)},
            {SWP_RESTORE, SWP_MAXIMIZE, desk},
            {SWP_RESTORE, 0, normal},
            // Minimized from the normal state it comes back normal.
            {SWP_MINIMIZE, SWP_MINIMIZE, Rect(0, 0, 76, 60)},
            {SWP_RESTORE, 0, normal},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.to);
            way.to(frame, s.to);
            EXPECT_EQ(stateOf(frame), s.state);
            EXPECT_EQ(rectOf(frame), s.rect);
        }
        WinDestroyWindow(frame);
    }
    // A restore that names the rectangle makes the frame normal there.
    HWND frame = shownNote();
    WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, SWP_MAXIMIZE);
    WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
    // Naming a rectangle overrides the remembered maximized state, so one restore is enough here,
    // unlike in the steps above.
    WinSetWindowPos(frame, NULLHANDLE, 30, 40, 200, 150, SWP_RESTORE | SWP_MOVE | SWP_SIZE);
    EXPECT_EQ(stateOf(frame), 0u);
    EXPECT_EQ(rectOf(frame), Rect(30, 40, 200, 150));
}

// Builds a new menu on each call, so the enabled items reflect the frame's state at that moment.
// The menu has no parent, so the unique_ptr must free it.
std::vector<std::string> enabledItems(HWND frame)
{
    std::unique_ptr<QMenu> menu(SysMenuButton::buildMenu(frame, nullptr));
    std::vector<std::string> items;
    for (QAction* a : menu->actions())
        if (!a->isSeparator() && a->isEnabled() && a->data().isValid())   // system commands, not the palettes
            items.push_back(a->text().toStdString());
    return items;
}

// Restore is offered only while the frame is minimized or maximized, Move and Size only while it
// is normal, and the command for the current state is disabled. Each step starts from the state
// the previous one left.
TEST_F(FrameTest, SystemCommandsChangeTheStateAndTheMenuFollows)
{
    HWND frame = shownNote();
    using Items = std::vector<std::string>;
    EXPECT_EQ(enabledItems(frame), (Items{"&Move", "&Size", "Mi&nimize", "Ma&ximize", "&Close\tAlt+F4"}));
    struct Step {
        USHORT command;
        ULONG state;
        Items enabled;
    };
    const Step steps[] = {
        {SC_MINIMIZE, SWP_MINIMIZE, {"&Restore", "Ma&ximize", "&Close\tAlt+F4"}},
        {SC_RESTORE, 0, {"&Move", "&Size", "Mi&nimize", "Ma&ximize", "&Close\tAlt+F4"}},
        {SC_MAXIMIZE, SWP_MAXIMIZE, {"&Restore", "Mi&nimize", "&Close\tAlt+F4"}},
        {SC_RESTORE, 0, {"&Move", "&Size", "Mi&nimize", "Ma&ximize", "&Close\tAlt+F4"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.command);
        WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(s.command), nullptr);
        EXPECT_EQ(stateOf(frame), s.state);
        EXPECT_EQ(rectOf(frame), s.state == SWP_MINIMIZE ? Rect(0, 0, 76, 60)
                                 : s.state == SWP_MAXIMIZE ? Rect(0, 0, deskCx, deskCy)
                                                           : Rect(100, 50, 300, 200));
        EXPECT_EQ(enabledItems(frame), s.enabled);
    }

    // The menu's own items send the commands.
    std::unique_ptr<QMenu> menu(SysMenuButton::buildMenu(frame, nullptr));
    for (QAction* a : menu->actions())
        if (a->data().toUInt() == SC_MAXIMIZE)
            a->trigger();
    EXPECT_EQ(stateOf(frame), SWP_MAXIMIZE);

    // The desktop's save request goes on to the client.
    HWND client = clients[frame];
    WinSendMsg(frame, WM_SAVEAPPLICATION, nullptr, nullptr);
    EXPECT_EQ(count(client, WM_SAVEAPPLICATION), 1);

    // Close reaches the client once, from the queue.
    WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), nullptr);
    // Still zero after the send returns, because the close is queued rather than passed straight
    // on. The pump then delivers it.
    EXPECT_EQ(count(client, WM_CLOSE), 0);
    pmauto::pump();
    EXPECT_EQ(count(client, WM_CLOSE), 1);
    EXPECT_TRUE(WinIsWindow(1, frame));
}

// The widget refuses the close and returns false, leaving the decision to the client through a
// queued WM_CLOSE. As clientProc ignores that message, the frame stays open and visible.
TEST_F(FrameTest, TheDesktopsCloseRequestReachesTheClientAsWmClose)
{
    HWND frame = shownNote();
    QWidget* widget = pmcore::widgetOf(frame);
    EXPECT_FALSE(widget->close());
    pmauto::pump();
    EXPECT_EQ(count(clients[frame], WM_CLOSE), 1);
    EXPECT_TRUE(widget->isVisible());
    EXPECT_TRUE(WinIsWindow(1, frame));
}

// Follows activation between two frames, through positions first and then through the mouse on an
// icon, checking both the title bar highlight and what the clients are told.
TEST_F(FrameTest, ActivationHighlightsTheTitleBarAndReachesTheClient)
{
    HWND a = shownNote();
    HWND b = shownNote();
    HWND titleA = WinWindowFromID(a, FID_TITLEBAR);
    WinSetWindowPos(a, NULLHANDLE, 0, 0, 0, 0, SWP_ACTIVATE);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(titleA, TBM_QUERYHILITE, nullptr, nullptr)), TRUE);
    ASSERT_NE(last(clients[a], WM_ACTIVATE), nullptr);
    EXPECT_EQ(LONGFROMMP(last(clients[a], WM_ACTIVATE)->mp1), ULONG(TRUE));

    // The frame that loses the activation hears of it first, then the one that gains it.
    g_seen.clear();
    WinSetWindowPos(b, NULLHANDLE, 0, 0, 0, 0, SWP_ACTIVATE);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(titleA, TBM_QUERYHILITE, nullptr, nullptr)), FALSE);
    // The first value in each entry is mp1, FALSE for losing and TRUE for gaining the activation;
    // nullopt leaves the second parameter unchecked.
    EXPECT_TRUE(isSequence(g_seen.only({WM_ACTIVATE}),
                           {{WM_ACTIVATE, FALSE, std::nullopt, clients[a]}, {WM_ACTIVATE, TRUE, std::nullopt, clients[b]}}));

    // Clicking the icon of a minimized frame activates it; a double click restores it.
    WinSetWindowPos(a, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
    QWidget* icon = pmframe::minimizedIcon(a);
    ASSERT_NE(icon, nullptr);
    // Without this, last could find an activation message from before the click, and the check
    // would not prove that the click caused it.
    g_seen.clear();
    sendMouse(icon, QEvent::MouseButtonPress, QPoint(30, 30), Qt::LeftButton, Qt::LeftButton);
    sendMouse(icon, QEvent::MouseButtonRelease, QPoint(30, 30), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), a);
    ASSERT_NE(last(clients[a], WM_ACTIVATE), nullptr);
    EXPECT_EQ(LONGFROMMP(last(clients[a], WM_ACTIVATE)->mp1), ULONG(TRUE));
    // One click activates but must not restore; that is left to the double click.
    EXPECT_EQ(stateOf(a), SWP_MINIMIZE);
    sendMouse(icon, QEvent::MouseButtonDblClick, QPoint(30, 30), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(stateOf(a), 0u);
    EXPECT_EQ(rectOf(a), Rect(100, 50, 300, 200));
}

// Each drag starts from the rectangle the previous one left, so the numbers chain. Pointer
// movement is in Qt coordinates, where down is positive, while the expected rectangles use PM
// coordinates.
TEST_F(FrameTest, TheMouseMovesAndSizesTheFrameWhereTheWindowManagerCannot)
{
    HWND frame = shownNote();
    QWidget* titleBar = pmcore::widgetOf(WinWindowFromID(frame, FID_TITLEBAR));
    QWidget* widget = pmcore::widgetOf(frame);

    drag(titleBar, QPoint(50, 10), QPoint(90, 40));
    // Moving by 40 right and 30 down takes x from 100 to 140 and lowers the PM y from 50 to 20.
    EXPECT_EQ(rectOf(frame), Rect(140, 20, 300, 200));

    // The left border sizes from the left.
    drag(widget, QPoint(1, 100), QPoint(-19, 100));
    // The right edge stays at 440: x drops by 20 to 120 while the width grows from 300 to 320.
    EXPECT_EQ(rectOf(frame), Rect(120, 20, 320, 200));
    // The bottom right corner sizes both ways (down is a lower PM y).
    drag(widget, QPoint(319, 199), QPoint(329, 209));
    // The grab point is the last pixel of a 320 x 200 widget. Dragging 10 down adds 10 to the
    // height and takes 10 off y, so the top edge stays at 220.
    EXPECT_EQ(rectOf(frame), Rect(120, 10, 330, 210));
    EXPECT_EQ(rectOf(clients[frame]), Rect(4, 4, 322, 210 - 8 - T));

    // A double click on the title bar maximizes and restores.
    sendMouse(titleBar, QEvent::MouseButtonDblClick, QPoint(50, 10), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(stateOf(frame), SWP_MAXIMIZE);
    sendMouse(titleBar, QEvent::MouseButtonDblClick, QPoint(50, 10), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(stateOf(frame), 0u);
    EXPECT_EQ(rectOf(frame), Rect(120, 10, 330, 210));
}

// Each arrow key moves or sizes by 8 units. Return ends the tracking and keeps the result, while
// Escape goes back to the rectangle from before it began.
TEST_F(FrameTest, SystemMenuMoveAndSizeTrackWithTheKeyboard)
{
    HWND frame = shownNote();
    QWidget* widget = pmcore::widgetOf(frame);

    WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_MOVE), nullptr);
    key(widget, Qt::Key_Right);
    key(widget, Qt::Key_Right);
    key(widget, Qt::Key_Down);
    key(widget, Qt::Key_Return);
    // Two steps right make 100 + 16 = 116, and one step down lowers the PM y from 50 to 42.
    EXPECT_EQ(rectOf(frame), Rect(116, 42, 300, 200));
    key(widget, Qt::Key_Right);   // tracking has ended
    EXPECT_EQ(rectOf(frame), Rect(116, 42, 300, 200));

    WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_SIZE), nullptr);
    key(widget, Qt::Key_Right);
    // Sizing with the right arrow moves the right edge: the width becomes 308 and the origin
    // stays.
    EXPECT_EQ(rectOf(frame), Rect(116, 42, 308, 200));
    key(widget, Qt::Key_Escape);
    EXPECT_EQ(rectOf(frame), Rect(116, 42, 300, 200));
}

}  // namespace
