// The real program under a real X server and window manager (Xvfb and
// openbox): what only a window manager shows. Skipped where they cannot run.
#include "support/notesfile.h"
#include "support/tempdir.h"

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <memory>

namespace {

class X11Test : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("openbox").isEmpty())
            GTEST_SKIP() << "Xvfb or openbox is not installed";
        for (int n = 91; n < 120 && display_.isEmpty(); ++n) {
            QString d = QString(":%1").arg(n);
            auto x = std::make_unique<QProcess>();
            x->start("Xvfb", {d, "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
            if (!x->waitForStarted(5000))
                continue;
            QThread::msleep(500);
            if (x->state() != QProcess::Running)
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
        QThread::msleep(500);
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

    void startVelko()
    {
        velko_ = std::make_unique<QProcess>();
        velko_->setProcessEnvironment(env_);
        velko_->setWorkingDirectory(dir_.path());
        velko_->start(VELKO_PATH, {});
        ASSERT_TRUE(velko_->waitForStarted(10000));
        QThread::msleep(2500);
        // A loaded machine may take longer: it has started once it is idle.
        waitUntilIdle(pid_t(velko_->processId()));
    }

    // Until the process has used no CPU for 300 ms (at most 20 s).
    static void waitUntilIdle(pid_t pid)
    {
        QString last;
        for (int quiet = 0, round = 0; quiet < 6 && round < 400; ++round) {
            QFile stat(QString("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly))
                return;
            const QByteArray s = stat.readAll();
            const QList<QByteArray> f = s.mid(s.lastIndexOf(')') + 2).split(' ');
            const QString now = f.size() > 12 ? QString(f[11] + " " + f[12]) : QString();
            quiet = now == last ? quiet + 1 : 0;
            last = now;
            QThread::msleep(50);
        }
    }

    // SIGTERM, as a logout or kill sends it.
    void stopVelko()
    {
        ::kill(pid_t(velko_->processId()), SIGTERM);
        ASSERT_TRUE(velko_->waitForFinished(15000));
        EXPECT_EQ(velko_->exitStatus(), QProcess::NormalExit) << velko_->readAllStandardError().toStdString();
        EXPECT_EQ(velko_->exitCode(), 0);
    }

    QString run(const QString& program, const QStringList& args)
    {
        QProcess p;
        p.setProcessEnvironment(env_);
        p.start(program, args);
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    QString display_;
    QProcessEnvironment env_;
    std::unique_ptr<QProcess> xvfb_, wm_, velko_;
};

TEST_F(X11Test, TheMainWindowComesBackWhereItWasAndSignalsSave)
{
    startVelko();
    QString ids = run("xdotool", {"search", "--name", "^Velko$"});
    ASSERT_FALSE(ids.isEmpty());
    // PM's (1, 1) from the lower left: a 100 x 200 window at y = 768 - 201.
    QString geometry = run("xdotool", {"getwindowgeometry", ids.split('\n').last()});
    EXPECT_TRUE(geometry.contains("Position: 1,567")) << geometry.toStdString();
    stopVelko();
    EXPECT_EQ(readFile("velko.not").size(), 85);
    QSettings ini(QString::fromStdString(path("velko.ini")), QSettings::IniFormat);
    QByteArray wd = ini.value("Notelist/WD").toByteArray();
    ASSERT_EQ(wd.size(), 88);
    EXPECT_EQ(wd.mid(12, 8), QByteArray("\x01\0\0\0\x01\0\0\0", 8)) << "y and x of the main window";
}

TEST_F(X11Test, OnlyFramesWithATaskListEntryShowInTheTaskBar)
{
    AppearanceFields a = plainNote(300, 300, 200, 150);
    AppearanceFields b = plainNote(600, 300, 200, 150);
    b.taskListEntry = 1;
    writeFile("velko.not", NotesFileBuilder().signature().appearance(AppearanceFields{}).note(1, a, "hidden from the bar").note(2, b, "in the bar").bytes());
    startVelko();
    auto skips = [&](const QString& name) {
        QString id = run("xdotool", {"search", "--name", name}).split('\n').last();
        return run("xprop", {"-id", id, "_NET_WM_STATE"}).contains("_NET_WM_STATE_SKIP_TASKBAR");
    };
    EXPECT_FALSE(skips("^Velko$"));
    EXPECT_TRUE(skips("^Note #1$"));
    EXPECT_FALSE(skips("^Note #2$"));
    stopVelko();
}

}  // namespace
