// The task-bar hint as a real window manager sees it: an X server (Xvfb) with
// openbox, and this test program run again inside it on the xcb platform.
// Skipped, with the reason, where the server or the window manager cannot run.
#include "platform/pm.h"
#include "platform/automation/automation.h"
#include "platform/frame/frame.h"
#include "platform/kernel/wincore.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <cstring>
#include <functional>

namespace {

constexpr const char* childMarker = "PM_TASKBAR_X11_CHILD";

// Waits for the X server or the window manager, which work at their own pace.
bool waitFor(const std::function<bool()>& done, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        pmauto::pump();
        if (done())
            return true;
        QThread::msleep(20);
    }
    return done();
}

QString run(const QString& program, const QStringList& args, const QProcessEnvironment& env = {})
{
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(5000);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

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

class TaskBarOnX11 : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (QProcess* p : {&wm_, &server_}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(3000))
                    p->kill();
                p->waitForFinished(3000);
            }
        }
    }

    QProcess server_;
    QProcess wm_;
};

TEST_F(TaskBarOnX11, FramesShowInTheTaskBarOnlyWithAnEntry)
{
    if (qEnvironmentVariableIsSet(childMarker))
        GTEST_SKIP() << "this is the child";
    for (const char* tool : {"Xvfb", "openbox", "xprop"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            GTEST_SKIP() << tool << " is not installed: no real X server and window manager to test with";

    // A display of our own: Xvfb takes the first free number and tells it
    // once it is ready, so that tests running elsewhere never share one.
    QString display;
    server_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    if (server_.waitForStarted(5000)) {
        QByteArray number;
        QDeadlineTimer deadline(10000);
        while (!number.contains('\n') && server_.state() == QProcess::Running && !deadline.hasExpired())
            if (server_.waitForReadyRead(200))
                number += server_.readAllStandardOutput();
        bool ok = false;
        int n = number.trimmed().toInt(&ok);
        if (ok && server_.state() == QProcess::Running)
            display = QString(":%1").arg(n);
    }
    if (display.isEmpty())
        GTEST_SKIP() << "Xvfb could not start an X server";

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    wm_.setProcessEnvironment(env);
    wm_.start("openbox", {});
    bool managed = wm_.waitForStarted(5000) && waitFor([&] {
        return run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}, env).contains("window id");
    }, 5000);
    if (!managed)
        GTEST_SKIP() << "openbox could not start on " << display.toStdString();

    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert(childMarker, "1");
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=TaskBarOnX11Child.*"});
    ASSERT_TRUE(child.waitForFinished(90000));
    QString out = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();

    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}

}  // namespace
