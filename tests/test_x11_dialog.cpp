// Dialogs of the real program under a real X server and window manager:
// the keys the user presses reach the dialog that opened. Skipped where no
// X server and window manager can run.
#include "support/notesfile.h"
#include "support/tempdir.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <memory>

namespace {

class X11DialogTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        for (const char* tool : {"Xvfb", "openbox", "xdotool"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
        // The server picks a free display itself and tells us its number.
        xvfb_ = std::make_unique<QProcess>();
        xvfb_->start("Xvfb", {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
        if (!xvfb_->waitForStarted(5000))
            GTEST_SKIP() << "Xvfb could not be started";
        QDeadlineTimer deadline(15000);
        QByteArray number;
        while (!number.contains('\n') && !deadline.hasExpired() && xvfb_->state() == QProcess::Running) {
            xvfb_->waitForReadyRead(200);
            number += xvfb_->readAllStandardOutput();
        }
        if (!number.contains('\n'))
            GTEST_SKIP() << "no X server could be started";
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("DISPLAY", ":" + QString::fromUtf8(number.trimmed()));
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
            if (p && p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000))
                    p->kill();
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
        ASSERT_FALSE(waitForWindow("^Velko$").isEmpty());
    }

    void stopVelko()
    {
        ::kill(pid_t(velko_->processId()), SIGTERM);
        ASSERT_TRUE(velko_->waitForFinished(15000));
    }

    QString run(const QString& program, const QStringList& args)
    {
        QProcess p;
        p.setProcessEnvironment(env_);
        p.start(program, args);
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    // The id of the visible window with this name, once it is there.
    QString waitForWindow(const QString& name)
    {
        QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired()) {
            QString ids = run("xdotool", {"search", "--onlyvisible", "--name", name});
            if (!ids.isEmpty())
                return ids.split('\n').last();
            QThread::msleep(100);
        }
        return {};
    }

    bool waitForNoWindow(const QString& name)
    {
        QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired()) {
            if (run("xdotool", {"search", "--onlyvisible", "--name", name}).isEmpty())
                return true;
            QThread::msleep(100);
        }
        return false;
    }

    // Presses and releases the keys, into whatever window has the focus.
    void keys(const QStringList& names) { run("xdotool", QStringList{"key", "--delay", "100"} + names); }

    QProcessEnvironment env_;
    std::unique_ptr<QProcess> xvfb_, wm_, velko_;
};

TEST_F(X11DialogTest, ProductInformationAnswersTheKeyboard)
{
    startVelko();
    QString main = waitForWindow("^Velko$");
    for (const char* key : {"Return", "Escape"}) {
        SCOPED_TRACE(key);
        run("xdotool", {"windowactivate", "--sync", main});
        // The list's menu from the keyboard, then "Product information".
        keys({"shift+F10"});
        QThread::msleep(300);
        keys({"i"});
        QString about = waitForWindow("^About \"Velko\"$");
        ASSERT_FALSE(about.isEmpty());
        EXPECT_EQ(run("xdotool", {"getactivewindow"}), about);
        keys({key});
        EXPECT_TRUE(waitForNoWindow("^About \"Velko\"$"));
    }
    stopVelko();
}

TEST_F(X11DialogTest, TheOutputDialogTakesTypedNamesTabAndEnter)
{
    writeFile("velko.not", NotesFileBuilder().signature().appearance(AppearanceFields{})
                               .note(1, plainNote(300, 300, 200, 150), "typed out").bytes());
    startVelko();
    QString main = waitForWindow("^Velko$");
    run("xdotool", {"windowactivate", "--sync", main});
    // From the list's menu: "Select", "All"; then "For selected", "Print...".
    keys({"shift+F10"});
    QThread::msleep(300);
    keys({"s", "a"});
    QThread::msleep(300);
    keys({"shift+F10"});
    QThread::msleep(300);
    keys({"f", "p"});
    QString dialog = waitForWindow("^Print/output note\\(s\\)$");
    ASSERT_FALSE(dialog.isEmpty());
    // The name field comes first after "File"; its text is all selected, so
    // typing replaces it. Enter presses "Output".
    keys({"Tab", "o", "u", "t", "period", "t", "x", "t", "Return"});
    EXPECT_TRUE(waitForNoWindow("^Print/output note\\(s\\)$"));
    QDeadlineTimer deadline(10000);
    while (readFile("out.txt").isEmpty() && !deadline.hasExpired())
        QThread::msleep(100);
    EXPECT_EQ(readFile("out.txt"), QByteArray("--- Note #1 ---\r\ntyped out\r\n\r\n"));
    stopVelko();
}

}  // namespace
