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

// frame and icon tell an open window from a minimized one by this size alone, so a test must not
// give an open window exactly 76 x 60.
constexpr int iconCx = 76, iconCy = 60;   // the size of a minimized frame's icon

}  // namespace

void X11Test::SetUp()
{
    TempDirTest::SetUp();
    // A skip returns from SetUp and keeps the test body from running, but TearDown still follows,
    // with no program started.
    for (const char* tool : {"xdotool", "wmctrl", "xwininfo"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            GTEST_SKIP() << tool << " is not installed: no real X server and window manager to test with";
    if (QString why = x_.start(sessionOptions()); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    env_ = x_.env();
}

void X11Test::TearDown()
{
    // velko_ is null when SetUp skipped or the test started nothing. The program goes before its X
    // server does, and by kill, so it gets no chance to save.
    if (velko_ && velko_->state() != QProcess::NotRunning) {
        velko_->kill();
        velko_->waitForFinished(5000);
    }
    x_.stop();
    TempDirTest::TearDown();
}

void X11Test::startVelko(const QStringList& frames)
{
    velko_ = std::make_unique<QProcess>();
    velko_->setProcessEnvironment(env_);
    velko_->setWorkingDirectory(dir_.path());
    velko_->start(VELKO_PATH, {});
    ASSERT_TRUE(velko_->waitForStarted(10000));
    // xfwm4 writes no stacking list while it manages a single window.
    // Without a manager a mapped window is all there is.
    const bool manager = sessionOptions().windowManager;
    // xdotool gives ids in decimal and xprop in hexadecimal, so window 4194305 is looked for as
    // 400001 in the client list. An empty id means no window was found and does not count.
    auto managed = [&](const QString& window) {
        return !window.isEmpty()
            && (!manager || stacking().contains(window)
                || run("xprop", {"-root", "_NET_CLIENT_LIST"}).contains(QString::number(window.toULongLong(), 16)));
    };
    // Longer than a later start waits for an answer, so that a start that
    // handed over or gave up says so here.
    ASSERT_TRUE(waitFor([&] { return managed(frame("^Velko$")) || velko_->state() != QProcess::Running; }, 20000)
                && velko_->state() == QProcess::Running)
        << "no main window (" << (velko_->state() == QProcess::Running ? "running" : "ended") << ", status "
        << velko_->exitCode() << "): " << velko_->readAllStandardError().toStdString() << "\n"
        << whatTheServerHas().toStdString();
    // A note loaded minimized shows up as an icon and not as a frame, so either form will do.
    for (const QString& f : frames)
        ASSERT_TRUE(waitFor([&] { return managed(frame(f)) || managed(icon(f)); })) << f.toStdString();
    // The window manager has placed and stacked what it was given.
    ASSERT_TRUE(waitForSettled()) << "the windows never held still";
}

QString X11Test::whatTheServerHas() const
{
    // startVelko streams this into its assertion, which evaluates it only on failure; gdb, which
    // halts the program while it reads the stacks, therefore does not disturb a start that works.
    QString seen = run("xprop", {"-root", "_NET_CLIENT_LIST", "_NET_ACTIVE_WINDOW"}) + "\n"
        + run("xwininfo", {"-root", "-tree"}) + "\n";
    if (velko_ && velko_->state() == QProcess::Running && !QStandardPaths::findExecutable("gdb").isEmpty())
        seen += run("gdb", {"-p", QString::number(velko_->processId()), "-batch", "-ex", "thread apply all bt"});
    return seen;
}

bool X11Test::waitForSettled(int quietMs, int ms) const
{
    // The look is one text: the active window, then a line such as "4194305 10,60 200x150" for
    // each window in stacking order. A change of focus, place, size or order thus alters it and
    // starts the quiet time again.
    return waitForStill([&] {
        QString seen = activeWindow();
        for (const QString& w : stacking()) {
            QRect g = geometry(w);
            seen += QString("\n%1 %2,%3 %4x%5").arg(w).arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
        }
        return seen.toUtf8();
    }, quietMs, ms);
}

bool X11Test::waitForStill(const std::function<QByteArray()>& look, int quietMs, int ms)
{
    // The first look is only the baseline. Each look that differs from the one before restarts the
    // quiet time: with quietMs at 500, a change seen after 300 ms puts the earliest success at 800
    // ms. A change undone between two looks goes unnoticed.
    QByteArray last = look();
    QDeadlineTimer quiet(quietMs);
    return waitUntil([&] {
        QByteArray now = look();
        if (now != last) {
            last = now;
            quiet.setRemainingTime(quietMs);
        }
        return quiet.hasExpired();
    }, ms, 50);
}

bool X11Test::holdsFor(const std::function<bool()>& ok, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (!ok())
            return false;
        QThread::msleep(50);
    }
    // One more look after the deadline, so that ok is asked at least once even with ms at 0, and a
    // change during the last pause still counts.
    return ok();
}

void X11Test::startWithNotes(const std::vector<std::pair<AppearanceFields, QByteArray>>& notes)
{
    NotesFileBuilder file;
    file.signature().appearance(AppearanceFields{});
    QStringList frames;
    uint16_t number = 1;
    for (const auto& [appearance, text] : notes) {
        // The anchors keep note 1 from matching the title of note 10. The number is used here
        // before file.note advances it, so title and record agree.
        frames << QString("^Note #%1$").arg(number);
        file.note(number++, appearance, text);
    }
    writeFile("velko.not", file.bytes());
    startVelko(frames);
}

void X11Test::stopVelko()
{
    // Before its handler is in place, SIGTERM would end it unsaved.
    ASSERT_TRUE(waitFor([&] { return catchesSigterm(velko_->processId()); }));
    ::kill(pid_t(velko_->processId()), SIGTERM);
    ASSERT_TRUE(velko_->waitForFinished(15000));
    // Everything was written, and the quick end did not crash on the way.
    EXPECT_EQ(velko_->exitStatus(), QProcess::NormalExit) << velko_->readAllStandardError().toStdString();
    EXPECT_EQ(velko_->exitCode(), 0);
}

QString X11Test::run(const QString& program, const QStringList& args) const { return runTool(program, args, env_); }

QStringList X11Test::visibleWindows(const QString& name) const
{
    QString out = run("xdotool", {"search", "--onlyvisible", "--name", name});
    // Splitting an empty string would give a list with one empty id, which callers would take for
    // a window.
    return out.isEmpty() ? QStringList() : out.split('\n');
}

QString X11Test::waitForWindow(const QString& name) const
{
    QString id;
    waitFor([&] {
        QStringList ids = visibleWindows(name);
        // Where several windows match, the last one listed is taken. Each look sets id afresh, so
        // it is empty after a wait that found nothing.
        id = ids.isEmpty() ? QString() : ids.last();
        return !id.isEmpty();
    });
    return id;
}

QString X11Test::frame(const QString& name) const
{
    // A window may vanish between the search and the geometry query; its rectangle is then invalid
    // and it is passed over.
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
    // The tool prints lines such as WIDTH=200. A width still at -1 afterwards means that no answer
    // came, and gives the null rectangle that frame tests for.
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

bool X11Test::waitForMenus(int count) const
{
    auto menus = [&] {
        int n = 0;
        QString pid = QString::number(velko_->processId());
        // A menu is the program's one kind of window the manager does not manage.
        for (const QString& w : run("xdotool", {"search", "--onlyvisible", "--pid", pid}).split('\n', Qt::SkipEmptyParts))
            n += run("xwininfo", {"-id", w}).contains("Override Redirect State: yes");
        return n;
    };
    // The count must match exactly, so 0 waits until the menus are gone.
    return waitFor([&] { return menus() == count; });
}

QStringList X11Test::stacking() const
{
    QString out = run("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    QStringList ids;
    QRegularExpression hex("0x[0-9a-fA-F]+");
    // Ids are turned into the decimal form xdotool uses, 0x400001 becoming 4194305, so that
    // callers can compare them as strings. Without the property there is no match and the list
    // stays empty.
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
    // The combination is released part by part: ctrl+z sends a key-up for ctrl and one for z.
    run("xdotool", QStringList{"keyup"} + all);
}

// No window is named, so the text goes to the one that has the focus; activate comes first where
// that matters.
void X11Test::type(const QString& text) const { run("xdotool", {"type", "--delay", "30", text}); }

void X11Test::click(const QString& window, int x, int y, int button, int repeat) const
{
    run("xdotool", {"mousemove", "--window", window, QString::number(x), QString::number(y), "click", "--repeat",
                    QString::number(repeat), "--delay", "80", QString::number(button)});
}

// The way is split into four whole-number moves, so a distance divisible by four arrives exactly:
// 100 is four moves of 25. The button stays down in the server between the separate xdotool runs,
// and "--" keeps a negative step from being read as an option.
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

// With --sync the tool returns only once the window is active, so keys sent next do not go to the
// former one.
void X11Test::activate(const QString& window) const { run("xdotool", {"windowactivate", "--sync", window}); }

long X11Test::pixel(const QString& window, int x, int y) const
{
#ifdef VELKO_TEST_XCB
    xcb_connection_t* c = xcb_connect(x_.display().toLatin1().constData(), nullptr);
    // Stays -1, which no 24-bit colour can be, when the connection or the request fails; a build
    // without xcb returns the same.
    long colour = -1;
    if (c && !xcb_connection_has_error(c)) {
        xcb_get_image_cookie_t cookie = xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window.toUInt(), int16_t(x),
                                                      int16_t(y), 1, 1, ~0u);
        if (xcb_get_image_reply_t* reply = xcb_get_image_reply(c, cookie, nullptr)) {
            // Guards the four-byte copy below. The mask then drops the top byte, which is padding
            // or alpha: 0xFFFFFFDD becomes 0xFFFFDD.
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

QByteArray X11Test::image(const QString& window) const
{
    QByteArray bytes;
#ifdef VELKO_TEST_XCB
    xcb_connection_t* c = xcb_connect(x_.display().toLatin1().constData(), nullptr);
    if (c && !xcb_connection_has_error(c)) {
        xcb_window_t w = window.toUInt();
        // The size is asked for first because the server refuses an image request that reaches
        // outside the window. If either request fails, for instance because the window has gone,
        // the result stays empty.
        if (xcb_get_geometry_reply_t* geo = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr)) {
            xcb_get_image_cookie_t cookie =
                xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, geo->width, geo->height, ~0u);
            if (xcb_get_image_reply_t* reply = xcb_get_image_reply(c, cookie, nullptr)) {
                // A deep copy, since the data lies inside the reply that is freed next.
                bytes = QByteArray(reinterpret_cast<const char*>(xcb_get_image_data(reply)),
                                   xcb_get_image_data_length(reply));
                std::free(reply);
            }
            std::free(geo);
        }
    }
    // xcb_connect hands back an object even when connecting failed, and that too has to be
    // released here.
    if (c)
        xcb_disconnect(c);
#else
    (void)window;
#endif
    return bytes;
}
