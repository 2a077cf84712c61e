// A save reads again from the X server only the places of windows the
// server may have changed since their last read: a window that another
// client moves or resizes through the server (not through Qt, which has not
// yet heard of it) is still queried where it is, and an untouched window is
// not asked for at all. Runs in this program, on its own X server without a
// window manager, so that the windows are the root's own children.
#include "platform/pm.h"
#include "platform/x11/nativeposition.h"
#include "kernel/wincore.h"
#include "support/xsession.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr const char* childMarker = "VELKO_PLACE_READ_CHILD";

MRESULT clientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

SWP placeOf(HWND frame)
{
    SWP swp{};
    WinQueryWindowPos(frame, &swp);
    return swp;
}

TEST(PlaceReadOnX11Child, AWindowChangedByAnotherClientIsReadAgain)
{
    if (!qEnvironmentVariableIsSet(childMarker))
        GTEST_SKIP() << "runs only inside PlaceReadOnX11's X server";
    WinInitialize(0);
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    WinRegisterClass(1, "test.client", clientProc, 0, 0);

    // The other client: a program of its own on the same server.
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> other(xcb_connect(nullptr, nullptr), &xcb_disconnect);
    ASSERT_FALSE(xcb_connection_has_error(other.get()));

    struct Case {
        const char* name;
        int dx, dy, dcx, dcy;
    };
    for (const Case& c : {Case{"moved", 37, 23, 0, 0}, Case{"resized", 0, 0, 41, 19}}) {
        SCOPED_TRACE(c.name);
        ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER;
        HWND client = 0;
        HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "test.client", "Test", 0, 0, 1, &client);
        ASSERT_NE(frame, 0u);
        WinSetWindowPos(frame, HWND_TOP, 100, 150, 300, 200, SWP_SIZE | SWP_MOVE | SWP_SHOW);
        QWidget* w = pmcore::widgetOf(frame);
        ASSERT_NE(w, nullptr);
        // Once its place has been read after the last change the server
        // told of, the window is known to be unmoved: nothing is asked again.
        // (And once a manager's placement would be over: a change then is
        // the user's, which the window keeps.)
        ASSERT_TRUE(waitUntil([&] {
            QCoreApplication::processEvents();
            placeOf(frame);
            const WindowRecord* rec = pmcore::find(frame);
            return rec && rec->placing.hasExpired() && w->isVisible() && !pmnative::mayHaveMoved({w})[0];
        }));
        const SWP before = placeOf(frame);
        // Back to the event loop, so that the next question is a fresh one.
        QCoreApplication::processEvents();

        const auto win = static_cast<xcb_window_t>(w->winId());
        auto at = std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)>(
            xcb_get_geometry_reply(other.get(), xcb_get_geometry(other.get(), win), nullptr), &std::free);
        ASSERT_TRUE(at);
        const uint32_t values[] = {uint32_t(at->x + c.dx), uint32_t(at->y + c.dy), uint32_t(at->width + c.dcx),
                                   uint32_t(at->height + c.dcy)};
        xcb_configure_window(other.get(), win,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
                                 | XCB_CONFIG_WINDOW_HEIGHT,
                             values);
        // The server has done it before this answer comes.
        std::free(xcb_get_input_focus_reply(other.get(), xcb_get_input_focus(other.get()), nullptr));

        // Asked without a return to the event loop, where Qt would hear of
        // the change itself: the place is the server's.
        const SWP after = placeOf(frame);
        EXPECT_EQ(after.x, before.x + c.dx);
        EXPECT_EQ(after.y + after.cy, before.y + before.cy - c.dy);   // the top, counted from the bottom
        EXPECT_EQ(after.cx, before.cx + c.dcx);
        EXPECT_EQ(after.cy, before.cy + c.dcy);
        WinDestroyWindow(frame);
    }
}

TEST(PlaceReadOnX11, AWindowChangedByAnotherClientIsReadAgain)
{
    // No window manager: the windows are the root's children, whose places
    // the server tells of.
    expectChildPassesOnX({"1024x768x24", false}, "PlaceReadOnX11Child.*", childMarker, 60000);
}

}  // namespace
