// The task-bar hint as a real window manager sees it: an X server (Xvfb) with
// openbox, and this test program run again inside it on the xcb platform.
// Skipped, with the reason, where the server or the window manager cannot run.
#include "platform/pm.h"
#include "platform/automation/automation.h"
#include "platform/frame/frame.h"
#include "platform/kernel/wincore.h"
#include "support/xsession.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cstring>

namespace {

constexpr const char* childMarker = "PM_TASKBAR_X11_CHILD";

// Waits for the X server or the window manager, which work at their own
// pace, while this program's own events are handled.
bool waitFor(const std::function<bool()>& done)
{
    return waitUntil([&] {
        pmauto::pump();
        return done();
    }, 10000, 20);
}

QString run(const QString& program, const QStringList& args) { return runTool(program, args); }

QString netWmState(QWidget* w) { return run("xprop", {"-id", QString::number(w->winId()), "_NET_WM_STATE"}); }
bool skipped(QWidget* w) { return netWmState(w).contains("_NET_WM_STATE_SKIP_TASKBAR"); }

MRESULT clientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) { return WinDefWindowProc(hwnd, msg, mp1, mp2); }

// Runs inside the X server that TaskBarOnX11 starts.
TEST(TaskBarOnX11Child, FramesShowInTheTaskBarOnlyWithAnEntry)
{
    if (!qEnvironmentVariableIsSet(childMarker))
        GTEST_SKIP() << "runs only inside TaskBarOnX11's X server";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    WinInitialize(0);
    WinRegisterClass(1, "test.client", clientProc, 0, 4);
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON | FCF_TASKLIST;
    HWND client;
    HWND listed = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "test.client", "Listed", 0, 0, 1, &client);
    flags &= ~FCF_TASKLIST;
    HWND unlisted = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "test.client", "Unlisted", 0, 0, 1, &client);
    WinSetWindowPos(listed, HWND_TOP, 100, 100, 300, 200, SWP_SIZE | SWP_MOVE | SWP_SHOW);
    WinSetWindowPos(unlisted, HWND_TOP, 500, 100, 300, 200, SWP_SIZE | SWP_MOVE | SWP_SHOW);
    QWidget* a = pmcore::widgetOf(listed);
    QWidget* b = pmcore::widgetOf(unlisted);
    ASSERT_TRUE(waitFor([&] { return netWmState(b).contains("_NET_WM_STATE_SKIP_PAGER"); })) << netWmState(b).toStdString();
    EXPECT_FALSE(skipped(a)) << netWmState(a).toStdString();

    // The hint follows the entries of mapped windows at once, through the window manager.
    WinRemoveSwitchEntry(WinQuerySwitchHandle(listed, 0));
    SWCNTRL e;
    std::memset(&e, 0, sizeof(e));
    e.hwnd = unlisted;
    e.uchVisibility = SWL_VISIBLE;
    std::strcpy(e.szSwtitle, "Now listed");
    WinAddSwitchEntry(&e);
    EXPECT_TRUE(waitFor([&] { return skipped(a) && !skipped(b); }))
        << netWmState(a).toStdString() << netWmState(b).toStdString();
    EXPECT_TRUE(waitFor([&] {
        return run("xprop", {"-id", QString::number(b->winId()), "_NET_WM_NAME"}).contains("\"Now listed\"");
    }));

    // Shown again after hiding, the frame carries the hint again.
    WinShowWindow(listed, FALSE);
    WinShowWindow(listed, TRUE);
    EXPECT_TRUE(waitFor([&] { return a->isVisible() && skipped(a); })) << netWmState(a).toStdString();
}

TEST(TaskBarOnX11, FramesShowInTheTaskBarOnlyWithAnEntry)
{
    expectChildPassesOnX({"1280x1024x24", true}, "TaskBarOnX11Child.*", childMarker, 90000);
}

}  // namespace
