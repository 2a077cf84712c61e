// The real program in a Wayland session of weston, nested in an Xvfb through
// weston's X11 back end (input into a headless weston upsets its XWayland):
// through XWayland the compositor places windows itself, which is shown but
// not saved; on the native Wayland platform no place is known, so the stored
// ones are kept and the user is told. Skipped, saying why, where weston
// cannot start.
#include "support/notesfile.h"
#include "support/x11session.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <cstring>

namespace {

class WestonSession : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        for (const char* tool : {"weston", "Xwayland", "xdotool", "xprop"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << tool << " is not installed: no weston session to test with";
        XSession::Options o;
        o.windowManager = false;
        if (QString why = x_.start(o); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(runtime_.isValid());
        QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        socket_ = QString("velko-test-%1").arg(QCoreApplication::applicationPid());
        QString log = runtime_.filePath("weston.log");
        QProcessEnvironment env = x_.env();
        env.insert("XDG_RUNTIME_DIR", runtime_.path());
        weston_.setProcessEnvironment(env);
        weston_.start("weston", {"--backend=x11-backend.so", "--xwayland", "--width=1024", "--height=768",
                                 "--socket=" + socket_, "--log=" + log, "--no-config"});
        if (!weston_.waitForStarted(5000))
            GTEST_SKIP() << "weston does not start";
        // XWayland's display is the one weston says it listens on.
        QString display;
        waitUntil([&] {
            QFile f(log);
            if (!f.open(QIODevice::ReadOnly))
                return false;
            QByteArray text = f.readAll();
            qsizetype at = text.lastIndexOf("listening on display :");
            if (at < 0)
                return false;
            display = QString::fromLatin1(text.mid(at + 21).split('\n').first().trimmed());
            return QFile::exists(runtime_.filePath(socket_));
        }, 10000);
        if (display.isEmpty() || weston_.state() != QProcess::Running)
            GTEST_SKIP() << "weston could not start a Wayland session with XWayland on Xvfb";
        env_ = env;
        env_.insert("WAYLAND_DISPLAY", socket_);
        env_.insert("DISPLAY", display);
        env_.remove("QT_QPA_PLATFORM");
        // Another X server may hold that number meanwhile: it must be weston's.
        QString check = runTool("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}, env_);
        QString wm = check.section("# ", 1).trimmed();
        if (wm.isEmpty() || !runTool("xprop", {"-id", wm, "_NET_WM_NAME"}, env_).contains("Weston WM"))
            GTEST_SKIP() << "weston's XWayland did not come up on " << display.toStdString();
    }

    void TearDown() override
    {
        if (velko_.state() != QProcess::NotRunning) {
            velko_.kill();
            velko_.waitForFinished(5000);
        }
        if (weston_.state() != QProcess::NotRunning) {
            weston_.terminate();
            if (!weston_.waitForFinished(5000)) {
                weston_.kill();
                weston_.waitForFinished(5000);
            }
        }
        x_.stop();
        TempDirTest::TearDown();
    }

    void startVelko(const QProcessEnvironment& env)
    {
        velko_.setProcessEnvironment(env);
        velko_.setWorkingDirectory(dir_.path());
        velko_.start(VELKO_PATH, {});
        ASSERT_TRUE(velko_.waitForStarted(10000));
    }

    void stopVelko()
    {
        ASSERT_TRUE(waitUntil([&] { return catchesSigterm(velko_.processId()); }));
        ::kill(pid_t(velko_.processId()), SIGTERM);
        ASSERT_TRUE(velko_.waitForFinished(15000)) << "still running after SIGTERM";
        EXPECT_EQ(velko_.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(velko_.exitCode(), 0) << velko_.readAllStandardError().toStdString();
    }

    QRect geometry(const QString& window) const
    {
        QString out = runTool("xdotool", {"getwindowgeometry", "--shell", window}, env_);
        int x = 0, y = 0, w = -1, h = -1;
        for (const QString& line : out.split('\n')) {
            QString k = line.section('=', 0, 0);
            int v = line.section('=', 1).toInt();
            if (k == "X")
                x = v;
            else if (k == "Y")
                y = v;
            else if (k == "WIDTH")
                w = v;
            else if (k == "HEIGHT")
                h = v;
        }
        return QRect(x, y, w, h);
    }

    XSession x_;
    QTemporaryDir runtime_;
    QString socket_;
    QProcess weston_, velko_;
    QProcessEnvironment env_;
};

int32_t savedLong(const QByteArray& wd, int at)
{
    int32_t v = 0;
    std::memcpy(&v, wd.constData() + at, 4);
    return v;
}

// Weston puts a new X window where it likes: the main window, stored at PM's
// (1, 1), is shown there, and its stored place is what is saved.
TEST_F(WestonSession, ThroughXWaylandTheCompositorsPlacementIsShownButNotSaved)
{
    startVelko(env_);
    QString main;
    ASSERT_TRUE(waitUntil([&] {
        QString ids = runTool("xdotool", {"search", "--onlyvisible", "--name", "^Velko$"}, env_);
        main = ids.section('\n', -1);
        return !main.isEmpty() && geometry(main).width() == 100;
    })) << velko_.readAllStandardError().toStdString();
    QRect stored(1, 768 - 201, 100, 200);
    // Where weston put it (it chooses its own place for a new window).
    ASSERT_TRUE(waitUntil([&] { return geometry(main) != stored; }, 5000))
        << "weston kept the asked place: nothing to test";
    stopVelko();
    QSettings ini(QString::fromStdString(path("velko.ini")), QSettings::IniFormat);
    QByteArray wd = ini.value("Notelist/WD").toByteArray();
    ASSERT_EQ(wd.size(), 88);
    EXPECT_EQ(savedLong(wd, 16), 1) << "x of the main window";
    EXPECT_EQ(savedLong(wd, 12), 1) << "y of the main window";
}

// Forced onto the native Wayland platform, the program cannot know where its
// windows are: the stored places are kept, and the user is told once.
TEST_F(WestonSession, OnTheNativeWaylandPlatformStoredPlacesAreKeptAndTheUserIsTold)
{
    writeFile("velko.not", NotesFileBuilder()
                               .signature()
                               .appearance(AppearanceFields{})
                               .note(1, plainNote(300, 300, 200, 150), "one")
                               .note(2, plainNote(600, 100, 250, 120), "two")
                               .bytes());
    QProcessEnvironment env = env_;
    env.insert("QT_QPA_PLATFORM", "wayland");
    startVelko(env);
    QByteArray err;
    ASSERT_TRUE(waitUntil([&] {
        velko_.waitForReadyRead(100);
        err += velko_.readAllStandardError();
        return err.contains("cannot keep the places of its windows");
    }, 15000)) << err.toStdString();
    EXPECT_EQ(err.count("cannot keep the places"), 1) << "said once";
    EXPECT_TRUE(err.contains("XWayland"));
    // Untouched, the notes file would not be written: the save must write
    // the stored places, not where the compositor showed the notes.
    QFile::remove(QString::fromStdString(path("velko.not")));
    stopVelko();
    std::vector<NoteRead> saved = readNotesFile(readFile("velko.not"));
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(QRect(saved[0].look.x, saved[0].look.y, saved[0].look.cx, saved[0].look.cy), QRect(300, 300, 200, 150));
    EXPECT_EQ(QRect(saved[1].look.x, saved[1].look.y, saved[1].look.cx, saved[1].look.cy), QRect(600, 100, 250, 120));
    QSettings ini(QString::fromStdString(path("velko.ini")), QSettings::IniFormat);
    QByteArray wd = ini.value("Notelist/WD").toByteArray();
    ASSERT_EQ(wd.size(), 88);
    EXPECT_EQ(savedLong(wd, 16), 1) << "x of the main window";
    EXPECT_EQ(savedLong(wd, 12), 1) << "y of the main window";
}

}  // namespace
