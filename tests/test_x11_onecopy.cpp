// One copy of the program per notes directory, on the real binary under a
// real X server: a second start hands its request to the running copy (its
// main window comes to the front, or a new note is made, active, under
// managers that prevent focus stealing) and ends with status 0 touching no
// file; a copy killed with SIGKILL leaves no lock behind; "--new-note" where
// no copy runs starts one with the new note active.
#include "support/notesfile.h"
#include "support/x11session.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <map>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// What a file is on the disk: its inode and its time of change, to the
// nanosecond.
std::string fileState(const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return "missing";
    return std::to_string(st.st_ino) + "/" + std::to_string(st.st_size) + "/" + std::to_string(st.st_mtim.tv_sec) +
           "." + std::to_string(st.st_mtim.tv_nsec) + "/" + std::to_string(st.st_ctim.tv_nsec);
}

class X11OneCopy : public X11ManagerTest {
protected:
    void writeNotes()
    {
        writeFile("velko.not", NotesFileBuilder()
                                   .signature()
                                   .appearance(AppearanceFields{})
                                   .note(1, plainNote(500, 300, 250, 150), "first note")
                                   .bytes());
        writeFile("velko.ini", "");
    }

    // Another program's window, which the user clicks and types into: its
    // time of use (a Qt program keeps _NET_WM_USER_TIME up to date) is
    // newer than anything the running copy saw.
    QString workInOtherProgram()
    {
        other_ = std::make_unique<QProcess>();
        other_->setProcessEnvironment(env_);
        other_->start(COLOUR_DRAGGER_PATH, {});
        if (!other_->waitForStarted(5000))
            return {};
        QString w = waitForWindow("^Colour source$");
        if (w.isEmpty())
            return {};
        waitForSettled();
        click(w, 20, 10);
        if (!waitFor([&] { return isActive(w); }) || !waitForSettled())
            return {};
        key("a");
        key("b");
        return holdsFor([&] { return isActive(w); }, 300) ? w : QString();
    }

    // A later start in the test's directory: its exit status, or -1.
    int startAgain(const QStringList& args)
    {
        QProcess second;
        second.setProcessEnvironment(env_);
        second.setWorkingDirectory(dir_.path());
        second.start(VELKO_PATH, args);
        if (!second.waitForFinished(15000)) {
            second.kill();
            second.waitForFinished();
            return -1;
        }
        secondErr_ = second.readAllStandardError();
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
    }

    std::map<std::string, std::string> directoryState() const
    {
        std::map<std::string, std::string> state;
        for (const QString& name : QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
            state[name.toStdString()] = fileState(path(name.toStdString()));
        return state;
    }

    // The window with the keys, once it is none of those given.
    QString newActiveWindow(const QStringList& known) const
    {
        QString now;
        waitFor([&] {
            now = activeWindow();
            return !now.isEmpty() && !known.contains(now);
        });
        return known.contains(now) ? QString() : now;
    }

    void TearDown() override
    {
        if (other_) {
            other_->kill();
            other_->waitForFinished(3000);
        }
        X11ManagerTest::TearDown();
    }

    std::unique_ptr<QProcess> other_;
    QByteArray secondErr_;
};

TEST_P(X11OneCopy, ASecondStartBringsTheMainWindowForwardAndTouchesNoFile)
{
    writeNotes();
    startVelko({"^Note #1$"});
    QString main = frame("^Velko$");
    ASSERT_FALSE(workInOtherProgram().isEmpty()) << "no other program to work in";
    auto before = directoryState();

    EXPECT_EQ(startAgain({}), 0) << secondErr_.toStdString();
    EXPECT_TRUE(waitFor([&] { return isActive(main); })) << "active: " << activeWindow().toStdString();
    // Nothing a fight over the files would write comes for a while.
    EXPECT_TRUE(holdsFor([&] { return directoryState() == before; }, 1000));
    EXPECT_EQ(directoryState(), before);
    // Neither the lock nor the channel sits in the notes folder, where a
    // sync engine would carry them; nor any conflict copy.
    QStringList names;
    for (const auto& [name, state] : directoryState())
        names << QString::fromStdString(name);
    EXPECT_EQ(names, (QStringList{"velko.ini", "velko.not"}));
    EXPECT_EQ(velko_->state(), QProcess::Running);
    stopVelko();
}

TEST_P(X11OneCopy, NewNoteInTheRunningCopyIsActiveAndTakesTheKeys)
{
    writeNotes();
    startVelko({"^Note #1$"});
    QString main = frame("^Velko$"), note = frame("^Note #1$");
    QString other = workInOtherProgram();
    ASSERT_FALSE(other.isEmpty()) << "no other program to work in";

    EXPECT_EQ(startAgain({"--new-note"}), 0) << secondErr_.toStdString();
    QString fresh = newActiveWindow({main, note, other});
    ASSERT_FALSE(fresh.isEmpty()) << "active: " << activeWindow().toStdString();
    EXPECT_EQ(QString::number(velko_->processId()), run("xdotool", {"getwindowpid", fresh}));
    type("fresh words");
    EXPECT_TRUE(waitFor([&] { return readFile("velko.not").contains("fresh words"); }, 15000));   // the autosave
    stopVelko();
    QByteArray notes = readFile("velko.not");
    EXPECT_TRUE(notes.contains("first note")) << notes.toStdString();
    EXPECT_TRUE(notes.contains("fresh words")) << notes.toStdString();
}

TEST_P(X11OneCopy, NewNoteWhereNoCopyRunsStartsOneWithTheNoteActive)
{
    writeNotes();
    velko_ = std::make_unique<QProcess>();
    velko_->setProcessEnvironment(env_);
    velko_->setWorkingDirectory(dir_.path());
    velko_->start(VELKO_PATH, {"--new-note"});
    ASSERT_TRUE(velko_->waitForStarted(10000));
    QString main = waitForWindow("^Velko$");
    QString note = waitForWindow("^Note #1$");
    ASSERT_FALSE(main.isEmpty());
    ASSERT_FALSE(note.isEmpty());
    QString fresh = newActiveWindow({main, note});
    ASSERT_FALSE(fresh.isEmpty()) << "active: " << activeWindow().toStdString();
    ASSERT_TRUE(holdsFor([&] { return activeWindow() == fresh; }, 300)) << activeWindow().toStdString();
    type("fresh words");
    EXPECT_TRUE(waitFor([&] { return readFile("velko.not").contains("fresh words"); }, 15000));   // the autosave
    stopVelko();
    QByteArray notes = readFile("velko.not");
    EXPECT_TRUE(notes.contains("first note")) << notes.toStdString();
    EXPECT_TRUE(notes.contains("fresh words")) << notes.toStdString();
}

VELKO_X11_MANAGERS(X11OneCopy);

class X11OneCopyRestart : public X11Test {};

// The lock goes with the process: after SIGKILL a start runs as the only
// copy, and takes the requests of the starts after it.
TEST_F(X11OneCopyRestart, AStartAfterAKilledCopyRunsAndServes)
{
    startVelko();
    ::kill(pid_t(velko_->processId()), SIGKILL);
    ASSERT_TRUE(velko_->waitForFinished(10000));
    ASSERT_TRUE(waitForNoWindow("^Velko$"));

    startVelko();
    QProcess second;
    second.setProcessEnvironment(env_);
    second.setWorkingDirectory(dir_.path());
    second.start(VELKO_PATH, {});
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(visibleWindows("^Velko$").size(), 1);
    EXPECT_EQ(velko_->state(), QProcess::Running);
    stopVelko();
}

// A start from a launcher hands its start-up notification id over: the
// window brought forward carries it, for the manager to match the launch.
TEST_F(X11OneCopyRestart, TheStartUpIdGoesToTheWindowBroughtForward)
{
    startVelko();
    QString main = frame("^Velko$");
    QProcess second;
    QProcessEnvironment env = env_;
    env.insert("DESKTOP_STARTUP_ID", "launcher-42-host-velko_TIME12345");
    second.setProcessEnvironment(env);
    second.setWorkingDirectory(dir_.path());
    second.start(VELKO_PATH, {});
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(waitFor([&] {
        return run("xprop", {"-id", main, "_NET_STARTUP_ID"}).contains("\"launcher-42-host-velko_TIME12345\"");
    })) << run("xprop", {"-id", main, "_NET_STARTUP_ID"}).toStdString();
    stopVelko();
}

// The lock and the channel are in $XDG_RUNTIME_DIR; a start that goes away
// before the running copy answers it ends nothing there.
TEST_F(X11OneCopyRestart, ARequestWhoseSenderLeftEndsNothing)
{
    const QString runtime = dir_.path() + "/runtime";
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_EQ(::chmod(runtime.toLocal8Bit().constData(), 0700), 0);
    env_.insert("XDG_RUNTIME_DIR", runtime);
    writeFile("velko.not", NotesFileBuilder().signature().appearance(AppearanceFields{}).bytes());
    startVelko();
    struct stat here {};
    ASSERT_EQ(::stat(dir_.path().toLocal8Bit().constData(), &here), 0);
    const QString key = QString("velko-%1-%2").arg(qulonglong(here.st_dev), 0, 16).arg(qulonglong(here.st_ino), 0, 16);
    EXPECT_TRUE(QFileInfo::exists(runtime + "/" + key + ".lock"));
    const QByteArray socketPath = (runtime + "/" + key + ".socket").toLocal8Bit();
    for (int i = 0; i < 5; ++i) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.constData(), sizeof(address.sun_path) - 1);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0) << socketPath.constData();
        ASSERT_EQ(::write(fd, "0 \n", 3), 3);
        ::close(fd);
    }
    // A command the program does not offer later starts ("Exit", 2) is not
    // carried out, nor answered.
    {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.constData(), sizeof(address.sun_path) - 1);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ASSERT_EQ(::write(fd, "2 \n", 3), 3);
        char answer[8] = {};
        EXPECT_LE(::read(fd, answer, sizeof answer), 0) << answer;
        ::close(fd);
    }
    EXPECT_TRUE(holdsFor([&] { return velko_->state() == QProcess::Running; }, 1000));
    EXPECT_EQ(velko_->state(), QProcess::Running) << velko_->readAllStandardError().toStdString();
    stopVelko();
}

// Two directories are two copies.
TEST_F(X11OneCopyRestart, ACopyInAnotherDirectoryRunsBesideIt)
{
    startVelko();
    QTemporaryDir elsewhere;
    QProcess second;
    second.setProcessEnvironment(env_);
    second.setWorkingDirectory(elsewhere.path());
    second.start(VELKO_PATH, {});
    ASSERT_TRUE(second.waitForStarted(10000));
    EXPECT_TRUE(waitFor([&] { return visibleWindows("^Velko$").size() == 2; }));
    EXPECT_EQ(second.state(), QProcess::Running);
    second.kill();
    second.waitForFinished(5000);
    stopVelko();
}

// An argument the program does not know: one line saying so, a non-zero
// status, and no file made.
TEST_F(TempDirTest, AnUnknownArgumentIsRefusedInOneLine)
{
    QProcess p;
    p.setWorkingDirectory(dir_.path());
    p.start(VELKO_PATH, {"--frobnicate"});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_NE(p.exitCode(), 0);
    QByteArray err = p.readAllStandardError();
    EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
    EXPECT_TRUE(err.contains("--frobnicate")) << err.toStdString();
    EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::Files).isEmpty());
}

}  // namespace
