// A screen reader's way to the frame's controls: the real program under Xvfb
// and a window manager, with its own session bus and AT-SPI bus, driven over
// AT-SPI as Orca drives it (tests/atspi_press.py); the result is read back
// from the X server. Skips, with the reason, where the buses or pyatspi are
// missing.
#include "support/notesfile.h"
#include "support/x11session.h"

#include <QFileInfo>

#include <csignal>

namespace {

const QString python = "/usr/bin/python3";
const QString busLauncher = "/usr/libexec/at-spi-bus-launcher";

class X11Accessibility : public X11Test {
protected:
    void SetUp() override
    {
        X11Test::SetUp();
        if (IsSkipped())
            return;
        for (const QString& tool : {python, busLauncher})
            if (!QFileInfo(tool).isExecutable())
                GTEST_SKIP() << tool.toStdString() << " is missing: no AT-SPI bus to test with";
        if (runTool(python, {"-c", "import pyatspi; print('yes')"}) != "yes")
            GTEST_SKIP() << "pyatspi cannot be imported by " << python.toStdString();
        // A session bus of the test's own, where the AT-SPI bus is found.
        bus_ = std::make_unique<QProcess>();
        bus_->start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        bool started = bus_->waitForStarted(5000);
        for (int i = 0; started && i < 50 && !bus_->canReadLine(); ++i)
            bus_->waitForReadyRead(100);
        if (!started || !bus_->canReadLine())
            GTEST_SKIP() << "no session bus: dbus-daemon does not start";
        QString address = QString::fromUtf8(bus_->readLine()).trimmed();
        env_.insert("DBUS_SESSION_BUS_ADDRESS", address);
        env_.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        // Started before the program, so that its bridge finds the bus at once.
        launcher_ = std::make_unique<QProcess>();
        launcher_->setProcessEnvironment(env_);
        launcher_->start(busLauncher, {"--launch-immediately"});
        if (!launcher_->waitForStarted(5000))
            GTEST_SKIP() << "the AT-SPI bus launcher does not start";
        const QStringList getAddress{"--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                                     "org.a11y.Bus.GetAddress"};
        if (!waitFor([&] { return !run("dbus-send", getAddress).isEmpty(); }))
            GTEST_SKIP() << "the AT-SPI bus does not answer";
    }

    void TearDown() override
    {
        X11Test::TearDown();
        // The launcher takes its bus (and the registry on it) along.
        for (auto* p : {&launcher_, &bus_})
            if (*p && (*p)->state() != QProcess::NotRunning) {
                (*p)->terminate();
                if (!(*p)->waitForFinished(5000)) {
                    (*p)->kill();
                    (*p)->waitForFinished(2000);
                }
            }
    }

    // Two notes at the left, the first with its title bar, the second without.
    void startNotes()
    {
        AppearanceFields shown = plainNote(300, 300, 300, 200);
        AppearanceFields hidden = plainNote(650, 300, 300, 200);
        hidden.titleBarHidden = 1;
        startWithNotes({{shown, "alpha"}, {hidden, "bravo"}});
    }

    // Runs the driver for the object of that role and name in the window;
    // its exit status (see tests/atspi_press.py), with what it printed on failure.
    int atspi(const QString& window, const QString& role, const QString& name, const QStringList& more)
    {
        QProcess p;
        p.setProcessEnvironment(env_);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(python, QStringList{VELKO_TESTS_DIR "/atspi_press.py", "--pid", QString::number(velko_->processId()),
                                    "--window", window, "--role", role, "--name", name}
                            + more);
        if (!p.waitForFinished(40000)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "the AT-SPI driver hangs";
            return -1;
        }
        output_ = QString::fromUtf8(p.readAll());
        return p.exitCode();
    }

    std::unique_ptr<QProcess> bus_, launcher_;
    QString output_;
};

TEST_F(X11Accessibility, TheMinimizeButtonIsFoundByRoleAndNameAndItsPressMinimizesTheNote)
{
    startNotes();
    int rc = atspi("^Note #1$", "push_button", "Minimize", {"--action", "Press"});
    if (rc == 77)
        GTEST_SKIP() << "AT-SPI: " << output_.toStdString();
    ASSERT_EQ(rc, 0) << output_.toStdString();
    EXPECT_TRUE(waitFor([&] { return !icon("^Note #1$").isEmpty(); })) << "no icon";
    // The icon bears the note's title too: the frame is told apart by its size.
    EXPECT_TRUE(waitFor([&] { return frame("^Note #1$").isEmpty(); })) << "the frame is still mapped";
    // The other note is left as it was.
    EXPECT_FALSE(frame("^Note #2$").isEmpty());
    // The program ends as usual with the screen reader's objects in place.
    stopVelko();
}

TEST_F(X11Accessibility, TheProgramEndsCleanlyAfterAScreenReaderWalkedItsFrames)
{
    startNotes();
    int rc = atspi("^Velko$", "push_button", "System menu", {});
    if (rc == 77)
        GTEST_SKIP() << "AT-SPI: " << output_.toStdString();
    ASSERT_EQ(rc, 0) << output_.toStdString();
    ASSERT_EQ(atspi("^Note #1$", "push_button", "Maximize", {}), 0) << output_.toStdString();
    stopVelko();
}

TEST_F(X11Accessibility, MaximizeSaysRestoreOnceItHasMaximized)
{
    startNotes();
    QRect before = geometry(frame("^Note #1$"));
    // The screen reader hears the new name without asking for it.
    int rc = atspi("^Note #1$", "push_button", "Maximize", {"--action", "Press", "--expect-name-event", "Restore"});
    if (rc == 77)
        GTEST_SKIP() << "AT-SPI: " << output_.toStdString();
    ASSERT_EQ(rc, 0) << output_.toStdString();
    ASSERT_TRUE(waitFor([&] { return geometry(frame("^Note #1$")).size() == QSize(1024, 768); }))
        << "not maximized";
    ASSERT_EQ(atspi("^Note #1$", "push_button", "Restore", {"--action", "Press"}), 0) << output_.toStdString();
    EXPECT_TRUE(waitFor([&] { return geometry(frame("^Note #1$")).size() == before.size(); })) << "not restored";
    EXPECT_EQ(atspi("^Note #1$", "push_button", "Maximize", {}), 0) << output_.toStdString();
}

// The system menu opens as after a click, and the screen reader's request
// has its answer at once, not only once the menu closes.
TEST_F(X11Accessibility, TheSystemMenuButtonsPressOpensTheSystemMenu)
{
    startNotes();
    int rc = atspi("^Note #1$", "push_button", "System menu", {"--action", "Press", "--call-timeout", "5"});
    if (rc == 77)
        GTEST_SKIP() << "AT-SPI: " << output_.toStdString();
    ASSERT_EQ(rc, 0) << output_.toStdString();
    ASSERT_TRUE(waitForMenus(1));
    key("Escape");
    EXPECT_TRUE(waitForMenus(0));
}

// The note without a title bar shows no controls, and a screen reader finds none.
TEST_F(X11Accessibility, ANoteWithoutItsTitleBarExposesNoControls)
{
    startNotes();
    // First proof that the tree is there at all, through the other note.
    int rc = atspi("^Note #1$", "push_button", "Minimize", {});
    if (rc == 77)
        GTEST_SKIP() << "AT-SPI: " << output_.toStdString();
    ASSERT_EQ(rc, 0) << output_.toStdString();
    for (const char* name : {"Minimize", "Maximize", "System menu"})
        EXPECT_EQ(atspi("^Note #2$", "push_button", name, {"--absent"}), 0) << name << ": " << output_.toStdString();
}

}  // namespace
