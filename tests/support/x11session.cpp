// Xvfb, openbox and the program for the end-to-end tests, and the user's input to them.
#include "support/x11session.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <cstdlib>
#include <cstring>

#ifdef VELKO_TEST_XCB
#include <xcb/xcb.h>
#endif

namespace {

constexpr int iconCx = 76, iconCy = 60;   // the size of a minimized frame's icon

}  // namespace

void X11Test::SetUp()
{
    TempDirTest::SetUp();
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "wmctrl", "xprop"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            GTEST_SKIP() << tool << " is not installed: no real X server and window manager to test with";
    // A display of our own: Xvfb takes the first free number and tells it
    // once it is ready, so that tests running elsewhere never share one.
    display_.clear();
    auto x = std::make_unique<QProcess>();
    x->start("Xvfb", {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    if (x->waitForStarted(5000)) {
        QByteArray number;
        QDeadlineTimer deadline(10000);
        while (!number.contains('\n') && x->state() == QProcess::Running && !deadline.hasExpired())
            if (x->waitForReadyRead(200))
                number += x->readAllStandardOutput();
        bool ok = false;
        int n = number.trimmed().toInt(&ok);
        if (ok && x->state() == QProcess::Running) {
            display_ = QString(":%1").arg(n);
            xvfb_ = std::move(x);
        } else if (x->state() != QProcess::NotRunning) {
            x->kill();
            x->waitForFinished(3000);
        }
    }
    if (display_.isEmpty())
        GTEST_SKIP() << "Xvfb could not start an X server";
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert("DISPLAY", display_);
    env_.remove("QT_QPA_PLATFORM");
    wm_ = std::make_unique<QProcess>();
    wm_->setProcessEnvironment(env_);
    wm_->start("openbox", {});
    bool managed = wm_->waitForStarted(5000)
        && waitFor([&] { return run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id"); }, 5000);
    if (!managed)
        GTEST_SKIP() << "openbox could not start on " << display_.toStdString();
}

void X11Test::TearDown()
{
    if (velko_ && velko_->state() != QProcess::NotRunning) {
        velko_->kill();
        velko_->waitForFinished(5000);
    }
    for (auto* p : {wm_.get(), xvfb_.get()})
        if (p && p->state() != QProcess::NotRunning) {
            p->terminate();
            if (!p->waitForFinished(5000))
                p->kill();
            p->waitForFinished(3000);
        }
    TempDirTest::TearDown();
}

void X11Test::startVelko(const QStringList& frames)
{
    velko_ = std::make_unique<QProcess>();
    velko_->setProcessEnvironment(env_);
    velko_->setWorkingDirectory(dir_.path());
    velko_->start(VELKO_PATH, {});
    ASSERT_TRUE(velko_->waitForStarted(10000));
    auto managed = [&](const QString& window) { return !window.isEmpty() && stacking().contains(window); };
    ASSERT_TRUE(waitFor([&] { return managed(frame("^Velko$")); }))
        << "no main window: " << velko_->readAllStandardError().toStdString();
    for (const QString& f : frames)
        ASSERT_TRUE(waitFor([&] { return managed(frame(f)) || managed(icon(f)); })) << f.toStdString();
    // The window manager has placed and stacked what it was given.
    run("xdotool", {"sleep", "0.3"});
}

void X11Test::stopVelko()
{
    ::kill(pid_t(velko_->processId()), SIGTERM);
    ASSERT_TRUE(velko_->waitForFinished(15000));
    // Everything was written, and the quick end did not crash on the way.
    EXPECT_EQ(velko_->exitStatus(), QProcess::NormalExit) << velko_->readAllStandardError().toStdString();
    EXPECT_EQ(velko_->exitCode(), 0);
}

QString X11Test::run(const QString& program, const QStringList& args) const
{
    QProcess p;
    p.setProcessEnvironment(env_);
    p.start(program, args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

bool X11Test::waitFor(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (done())
            return true;
        QThread::msleep(50);
    }
    return done();
}

QStringList X11Test::visibleWindows(const QString& name) const
{
    QString out = run("xdotool", {"search", "--onlyvisible", "--name", name});
    return out.isEmpty() ? QStringList() : out.split('\n');
}

QString X11Test::frame(const QString& name) const
{
    for (const QString& w : visibleWindows(name))
        if (QRect g = geometry(w); g.isValid() && g.size() != QSize(iconCx, iconCy))
            return w;
    return {};
}

QString X11Test::icon(const QString& name) const
{
    for (const QString& w : visibleWindows(name))
        if (geometry(w).size() == QSize(iconCx, iconCy))
            return w;
    return {};
}

QRect X11Test::geometry(const QString& window) const
{
    QString out = run("xdotool", {"getwindowgeometry", "--shell", window});
    int x = 0, y = 0, w = -1, h = -1;
    for (const QString& line : out.split('\n')) {
        QStringList kv = line.split('=');
        if (kv.size() != 2)
            continue;
        int v = kv[1].toInt();
        if (kv[0] == "X")
            x = v;
        else if (kv[0] == "Y")
            y = v;
        else if (kv[0] == "WIDTH")
            w = v;
        else if (kv[0] == "HEIGHT")
            h = v;
    }
    return w < 0 ? QRect() : QRect(x, y, w, h);
}

QString X11Test::activeWindow() const { return run("xdotool", {"getactivewindow"}); }

QStringList X11Test::stacking() const
{
    QString out = run("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    QStringList ids;
    QRegularExpression hex("0x[0-9a-fA-F]+");
    for (auto it = hex.globalMatch(out); it.hasNext();)
        ids << QString::number(it.next().captured().toULongLong(nullptr, 16));
    return ids;
}

QString X11Test::netWmState(const QString& window) const { return run("xprop", {"-id", window, "_NET_WM_STATE"}); }

void X11Test::key(const QString& combo) const
{
    run("xdotool", {"key", "--delay", "30", combo});
    // A key left down auto-repeats in Xvfb and answers later boxes.
    QStringList all = combo.split('+');
    run("xdotool", QStringList{"keyup"} + all);
}

void X11Test::type(const QString& text) const { run("xdotool", {"type", "--delay", "30", text}); }

void X11Test::click(const QString& window, int x, int y, int button, int repeat) const
{
    run("xdotool", {"mousemove", "--window", window, QString::number(x), QString::number(y), "click", "--repeat",
                    QString::number(repeat), "--delay", "80", QString::number(button)});
}

void X11Test::drag(const QString& window, int x, int y, int dx, int dy, int button) const
{
    QString b = QString::number(button);
    run("xdotool", {"mousemove", "--window", window, QString::number(x), QString::number(y), "mousedown", b});
    // The first step starts the drag; the rest follow once it runs.
    run("xdotool", {"sleep", "0.1", "mousemove_relative", "--", QString::number(dx / 4), QString::number(dy / 4),
                    "sleep", "0.4"});
    for (int i = 2; i <= 4; ++i)
        run("xdotool", {"mousemove_relative", "--", QString::number(dx / 4), QString::number(dy / 4), "sleep", "0.1"});
    run("xdotool", {"sleep", "0.2", "mouseup", b});
}

void X11Test::activate(const QString& window) const { run("xdotool", {"windowactivate", "--sync", window}); }

long X11Test::pixel(const QString& window, int x, int y) const
{
#ifdef VELKO_TEST_XCB
    xcb_connection_t* c = xcb_connect(display_.toLatin1().constData(), nullptr);
    long colour = -1;
    if (c && !xcb_connection_has_error(c)) {
        xcb_get_image_cookie_t cookie = xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window.toUInt(), int16_t(x),
                                                      int16_t(y), 1, 1, ~0u);
        if (xcb_get_image_reply_t* reply = xcb_get_image_reply(c, cookie, nullptr)) {
            if (xcb_get_image_data_length(reply) >= 4) {
                uint32_t v = 0;
                std::memcpy(&v, xcb_get_image_data(reply), 4);
                colour = long(v & 0xFFFFFF);
            }
            std::free(reply);
        }
    }
    if (c)
        xcb_disconnect(c);
    return colour;
#else
    (void)window;
    (void)x;
    (void)y;
    return -1;
#endif
}
