// The real program under its own X server (Xvfb) and window manager
// (openbox, or each manager of a table for X11ManagerTest), driven as a user would with xdotool and wmctrl. Tests skip,
// with the reason, where the server or the window manager cannot start.
#pragma once

#include "support/notesfile.h"
#include "support/tempdir.h"
#include "support/xsession.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class X11Test : public TempDirTest {
protected:
    void SetUp() override;
    // The server and manager SetUp starts: openbox on 1024x768 unless a
    // fixture asks otherwise.
    virtual XSession::Options sessionOptions() const { return {}; }
    void TearDown() override;

    // Starts the program in the test's directory and waits for its windows:
    // the main window and, when given, the frames named.
    void startVelko(const QStringList& frames = {});
    // Writes velko.not with these notes, numbered from 1 with their texts,
    // and starts the program with their frames (or icons) up.
    void startWithNotes(const std::vector<std::pair<AppearanceFields, QByteArray>>& notes);
    // SIGTERM, as a logout or kill sends it; the program saves on its way out.
    void stopVelko();
    // What the notes file holds once the program has saved it on its way out.
    QByteArray savedNotes()
    {
        stopVelko();
        return readFile("velko.not");
    }

    // Output of a program run on the test's display.
    QString run(const QString& program, const QStringList& args) const;
    // Polls until done() holds or the time is up; the X server and the
    // window manager work at their own pace.
    static bool waitFor(const std::function<bool()>& done, int ms = 10000) { return waitUntil(done, ms); }
    // Whether ok() holds on every poll for ms: for a state that must stay
    // (the focus not handed back, nothing written).
    static bool holdsFor(const std::function<bool()>& ok, int ms);
    // Waits until look() gives the same bytes across polls for quietMs.
    static bool waitForStill(const std::function<QByteArray()>& look, int quietMs = 300, int ms = 10000);

    // Waits until what the window manager shows holds still: the stacking,
    // the active window and every managed window's geometry the same
    // across polls for quietMs. Before checking that a state stays, and
    // before input that needs the windows where the manager puts them.
    bool waitForSettled(int quietMs = 300, int ms = 10000) const;
    // The server's windows (and the program's threads, where gdb is
    // installed), for the message of a start that failed.
    QString whatTheServerHas() const;

    // Mapped top-level windows whose title matches the regular expression.
    QStringList visibleWindows(const QString& name) const;
    // The last mapped window titled name, once there is one, or "".
    QString waitForWindow(const QString& name) const;
    bool waitForNoWindow(const QString& name) const
    {
        return waitFor([&] { return visibleWindows(name).isEmpty(); });
    }
    // The mapped frame titled name (not its minimized icon), or "".
    QString frame(const QString& name) const;
    // The mapped minimized icon titled name, or "".
    QString icon(const QString& name) const;
    QRect geometry(const QString& window) const;    // X geometry, top-left origin
    QString activeWindow() const;
    // Waits until the program shows count pop-up menus (a menu and its
    // submenus; 0: none), so that the next key goes where it should.
    bool waitForMenus(int count = 1) const;
    bool isActive(const QString& window) const { return !window.isEmpty() && activeWindow() == window; }
    // The stacking order of the managed windows, bottom first.
    QStringList stacking() const;
    QString netWmState(const QString& window) const;
    // The colour (0xRRGGBB) of a window's pixel at (x, y) from its top left,
    // or -1 where it cannot be read.
    long pixel(const QString& window, int x, int y) const;
    // The whole image of a window as the server holds it (empty where it
    // cannot be read), for comparing what the user sees at two moments.
    QByteArray image(const QString& window) const;
    // An X property of a window as xprop prints it.
    QString property(const QString& window, const QString& name) const
    {
        return run("xprop", {"-id", window, name});
    }

    // Input. Every key pressed is released again, modifiers included.
    void key(const QString& combo) const;
    void type(const QString& text) const;
    void click(const QString& window, int x, int y, int button = 1, int repeat = 1) const;
    // Presses button at (x, y) of window, moves by (dx, dy) and releases.
    void drag(const QString& window, int x, int y, int dx, int dy, int button) const;
    void activate(const QString& window) const;     // as the window manager does (Alt+Tab, a pager)

    XSession x_;
    QProcessEnvironment env_;   // the session's, with what a test adds for the program
    std::unique_ptr<QProcess> velko_;
};

// A test that runs under every window manager of XSession::windowManagers(),
// for behaviour that a manager's policy could change (focus after a dialog,
// icons, new windows). Use TEST_P, then VELKO_X11_MANAGERS(Fixture) once.
// A manager that cannot start skips its run, saying why.
class X11ManagerTest : public X11Test, public ::testing::WithParamInterface<QString> {
protected:
    XSession::Options sessionOptions() const override
    {
        XSession::Options o;
        o.manager = GetParam();
        return o;
    }
    const QString& manager() const { return GetParam(); }
};

#define VELKO_X11_MANAGERS(fixture)                                                              \
    INSTANTIATE_TEST_SUITE_P(Managers, fixture, ::testing::ValuesIn(XSession::windowManagers()), \
                             [](const ::testing::TestParamInfo<QString>& info) { return info.param.toStdString(); })
