// "~Find..." in the real program under a real X server and window manager
// (Xvfb and openbox), driven by the keyboard as a user does: the found note
// comes back from its icon and becomes the active window. Skipped where
// they cannot run.
#include "support/notesfile.h"
#include "support/tempdir.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <functional>
#include <memory>

namespace {

class X11FindTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        for (const char* tool : {"Xvfb", "openbox", "xdotool", "xwininfo"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
        for (int n = 210; n < 240 && display_.isEmpty(); ++n) {
            QString d = QString(":%1").arg(n);
            if (QFile::exists(QString("/tmp/.X%1-lock").arg(n)))
                continue;
            auto x = std::make_unique<QProcess>();
            x->start("Xvfb", {d, "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
            if (!x->waitForStarted(5000))
                continue;
            if (!waitFor([&] { return QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n)); }) ||
                x->state() != QProcess::Running)
                continue;
            display_ = d;
            xvfb_ = std::move(x);
        }
        if (display_.isEmpty())
            GTEST_SKIP() << "no X server could be started";
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("DISPLAY", display_);
        env_.remove("QT_QPA_PLATFORM");
        wm_ = std::make_unique<QProcess>();
        wm_->setProcessEnvironment(env_);
        wm_->start("openbox", {});
        ASSERT_TRUE(wm_->waitForStarted(5000));
        ASSERT_TRUE(waitFor([&] { return run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id"); }));
    }

    void TearDown() override
    {
        if (velko_ && velko_->state() != QProcess::NotRunning) {
            velko_->kill();
            velko_->waitForFinished(5000);
        }
        for (auto* p : {wm_.get(), xvfb_.get()})
            if (p) {
                p->terminate();
                p->waitForFinished(5000);
            }
        TempDirTest::TearDown();
    }

    // The X server and the window manager work at their own pace.
    static bool waitFor(const std::function<bool()>& done, int ms = 10000)
    {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            if (done())
                return true;
            QThread::msleep(50);
        }
        return done();
    }

    QString run(const QString& program, const QStringList& args)
    {
        QProcess p;
        p.setProcessEnvironment(env_);
        p.start(program, args);
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    QString windowNamed(const QString& name) { return run("xdotool", {"search", "--name", name}).split('\n').last(); }
    QString activeName() { return run("xdotool", {"getactivewindow", "getwindowname"}); }
    // Whether a window of that name as wide as the note's frame is on the
    // screen; a minimized note shows only as its small icon of that name.
    bool frameShown(const QString& name, int width)
    {
        for (const QString& id : run("xdotool", {"search", "--name", name}).split('\n', Qt::SkipEmptyParts)) {
            const QString info = run("xwininfo", {"-id", id});
            if (info.contains("IsViewable") && info.contains(QString("Width: %1\n").arg(width)))
                return true;
        }
        return false;
    }

    QString display_;
    QProcessEnvironment env_;
    std::unique_ptr<QProcess> xvfb_, wm_, velko_;
};

TEST_F(X11FindTest, DoFirstRestoresAndActivatesTheHiddenNoteWithTheMatch)
{
    AppearanceFields hidden = plainNote(300, 300, 200, 150);
    hidden.minimized = 1;
    AppearanceFields shown = plainNote(600, 300, 200, 150);
    writeFile("velko.not", NotesFileBuilder()
                               .signature()
                               .appearance(AppearanceFields{})
                               .note(1, hidden, "the Windows note")
                               .note(2, shown, "another note")
                               .bytes());
    velko_ = std::make_unique<QProcess>();
    velko_->setProcessEnvironment(env_);
    velko_->setWorkingDirectory(dir_.path());
    velko_->start(VELKO_PATH, {});
    ASSERT_TRUE(velko_->waitForStarted(10000));
    ASSERT_TRUE(waitFor([&] { return !run("xdotool", {"search", "--name", "^Velko$"}).isEmpty(); }));
    ASSERT_TRUE(waitFor([&] { return !run("xdotool", {"search", "--name", "^Note #1$"}).isEmpty(); }));
    EXPECT_FALSE(frameShown("^Note #1$", 200)) << "the note starts as its icon";

    // The main window's menu from the keyboard: "~For selected", "~Find...".
    run("xdotool", {"windowactivate", "--sync", windowNamed("^Velko$")});
    ASSERT_TRUE(waitFor([&] { return activeName() == "Velko"; })) << activeName().toStdString();
    run("xdotool", {"key", "--clearmodifiers", "shift+F10"});
    QThread::msleep(300);
    run("xdotool", {"key", "f"});
    QThread::msleep(300);
    run("xdotool", {"key", "f"});
    ASSERT_TRUE(waitFor([&] { return activeName() == "Find"; })) << activeName().toStdString();

    // Enter is "Do first": the default search text "Windows" is in note 1.
    run("xdotool", {"key", "Return"});
    EXPECT_TRUE(waitFor([&] { return frameShown("^Note #1$", 200); }));
    EXPECT_TRUE(waitFor([&] { return activeName() == "Note #1"; })) << activeName().toStdString();
    run("xdotool", {"keyup", "shift", "Return", "f"});

    ::kill(pid_t(velko_->processId()), SIGTERM);
    EXPECT_TRUE(velko_->waitForFinished(15000));
}

}  // namespace
