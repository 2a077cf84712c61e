// Xvfb and openbox for tests under a real X server.
#include "support/xsession.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <csignal>

#ifdef VELKO_TEST_XCB
#include <xcb/xcb.h>
#endif

XSession::~XSession() { stop(); }

QString XSession::start() { return start(Options{}); }

QStringList XSession::windowManagers() { return {"openbox", "xfwm4", "metacity", "icewm"}; }

namespace {

// How each manager starts alone, without a desktop session around it.
QStringList managerArguments(const QString& manager)
{
    if (manager == "xfwm4")
        return {"--compositor=off"};   // a compositor would only slow Xvfb down
    if (manager == "metacity")
        return {"--replace"};
    return {};
}

// Whether the manager manages a window mapped now: a probe window of its
// own shows in _NET_CLIENT_LIST within ms, and is gone again after. A
// manager can set its check window and still not take windows (seen with
// openbox: the program's windows stayed unmanaged for the whole test).
bool managesAWindow(const QString& display, int ms)
{
#ifdef VELKO_TEST_XCB
    xcb_connection_t* c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const char name[] = "_NET_CLIENT_LIST";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    const xcb_atom_t clientList = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(atom);
    // A window mapped while the manager is still starting may stay
    // unmanaged for good: each probe gets a second, then a fresh one is
    // mapped, until the manager takes one.
    bool managed = false;
    QDeadlineTimer deadline(ms);
    while (!managed && clientList != XCB_ATOM_NONE && !deadline.hasExpired()) {
        const xcb_window_t probe = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 16, 16, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(c, probe);
        xcb_flush(c);
        auto listed = [&] {
            xcb_get_property_reply_t* r = xcb_get_property_reply(
                c, xcb_get_property(c, 0, screen->root, clientList, XCB_ATOM_WINDOW, 0, 4096), nullptr);
            bool found = false;
            if (r) {
                const auto* w = static_cast<const xcb_window_t*>(xcb_get_property_value(r));
                for (int i = 0, n = xcb_get_property_value_length(r) / 4; i < n && !found; ++i)
                    found = w[i] == probe;
                free(r);
            }
            return found;
        };
        managed = waitUntil(listed, 1000);
        xcb_destroy_window(c, probe);
        xcb_flush(c);
        if (managed)
            waitUntil([&] { return !listed(); }, 2000);
    }
    xcb_disconnect(c);
    return managed;
#else
    (void)display;
    (void)ms;
    return true;
#endif
}

}  // namespace

// A session whose manager takes no window is made again once, server and
// all (a second manager on the same server fared no better).
QString XSession::start(const Options& options)
{
    QString why = startOnce(options);
    if (why.contains("manages no window")) {
        stop();
        why = startOnce(options);
    }
    return why;
}

QString XSession::startOnce(const Options& options)
{
    QStringList tools{"Xvfb"};
    if (options.windowManager)
        tools << options.manager << "xprop";
    for (const QString& tool : tools)
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return tool + " is not installed: no real X server and window manager to test with";
    // A display of our own: Xvfb takes the first free number and tells it
    // once it is ready, so that tests running elsewhere never share one.
    auto x = std::make_unique<QProcess>();
    x->start("Xvfb", {"-displayfd", "1", "-screen", "0", options.screen, "-nolisten", "tcp"});
    if (!x->waitForStarted(5000))
        return "Xvfb does not start";
    QByteArray number;
    QDeadlineTimer deadline(10000);
    while (!number.contains('\n') && x->state() == QProcess::Running && !deadline.hasExpired())
        if (x->waitForReadyRead(200))
            number += x->readAllStandardOutput();
    bool ok = false;
    int n = number.trimmed().toInt(&ok);
    xvfb_ = std::move(x);
    if (!ok || xvfb_->state() != QProcess::Running)
        return "Xvfb could not start an X server";
    display_ = QString(":%1").arg(n);
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert("DISPLAY", display_);
    env_.remove("QT_QPA_PLATFORM");
    env_.remove("WAYLAND_DISPLAY");
    // A runtime directory of the session's own, as a login gives: what
    // programs keep there (the one-copy lock and channel, the buses'
    // sockets) is then never shared with a test running beside this one.
    runtime_ = std::make_unique<QTemporaryDir>();
    if (runtime_->isValid())
        env_.insert("XDG_RUNTIME_DIR", runtime_->path());
    // A session bus of the session's own, as a desktop has (xfwm4 will not
    // start without one), that ends with it: left without one, libdbus would
    // start a bus for every program on the display that outlives the test.
    env_.insert("DBUS_SESSION_BUS_ADDRESS", startBus());
    if (!options.windowManager)
        return {};
    wm_ = std::make_unique<QProcess>();
    wm_->setProcessEnvironment(env_);
    wm_->start(options.manager, managerArguments(options.manager));
    // A loaded machine may take its time; an ended manager will not come.
    auto up = [&] { return run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id"); };
    bool started = wm_->waitForStarted(5000)
        && waitUntil([&] { return wm_->state() != QProcess::Running || up(); }) && up();
    if (!started)
        return options.manager + " could not start on " + display_ + ": " + QString::fromLocal8Bit(wm_->readAllStandardError());
    if (!managesAWindow(display_, 10000))
        return options.manager + " runs on " + display_ + " but manages no window: " +
               QString::fromLocal8Bit(wm_->readAllStandardError());
    return {};
}

QString XSession::startBus()
{
    const QString none = "unix:path=/nonexistent/velko-test-no-bus";
    if (QStandardPaths::findExecutable("dbus-daemon").isEmpty())
        return none;
    bus_ = std::make_unique<QProcess>();
    bus_->setProcessEnvironment(env_);
    bus_->start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address=1"});
    QByteArray address;
    QDeadlineTimer deadline(5000);
    while (!address.contains('\n') && bus_->waitForReadyRead(200) && !deadline.hasExpired())
        address += bus_->readAllStandardOutput();
    if (!address.contains('\n'))
        address += bus_->readAllStandardOutput();
    address = address.trimmed();
    return address.isEmpty() ? none : QString::fromUtf8(address);
}

void XSession::stop()
{
    for (auto* p : {wm_.get(), xvfb_.get(), bus_.get()})
        if (p && p->state() != QProcess::NotRunning) {
            p->terminate();
            if (!p->waitForFinished(5000))
                p->kill();
            p->waitForFinished(3000);
        }
}

QString XSession::run(const QString& program, const QStringList& args) const { return runTool(program, args, env_); }

void expectChildPassesOnX(const XSession::Options& options, const QString& filter, const char* marker, int ms)
{
    if (qEnvironmentVariableIsSet(marker))
        GTEST_SKIP() << "this is the child";
    XSession x;
    if (QString why = x.start(options); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    QProcessEnvironment env = x.env();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert(marker, "1");
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + filter});
    ASSERT_TRUE(child.waitForFinished(ms));
    QString out = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}

QString runTool(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

bool waitUntil(const std::function<bool()>& done, int ms, int stepMs)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (done())
            return true;
        QThread::msleep(stepMs);
    }
    return done();
}

bool catchesSigterm(qint64 pid)
{
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}
