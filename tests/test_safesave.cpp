// Saving never loses the previous notes file, and a failed save is told.
#include "support/filesizelimit.h"
#include "support/notesfile.h"
#include "support/unprivileged.h"
#include "support/velkoapp.h"

#include "note/note.h"
#include "note/notewindow.h"
#include "notelist/notelistwindow.h"
#include "platform/automation/automation.h"
#include "platform/pm.h"
#include "resources/ids.h"
#include "platform/pmfile.h"
#include "store/notestore.h"

#include <QDir>
#include <QTemporaryDir>

#include <atomic>
#include <mutex>
#include <set>
#include <sys/wait.h>
#include <thread>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>
#include <ctime>

namespace {

// The folders whose flush the saves asked for, as the flushing thread
// reports them.
std::mutex g_syncedLock;
std::set<std::string> g_synced;

// A flush that fails is recorded under another name, for instance ./real (failed), so the
// comparison with the expected set fails too.
void recordSync(const std::string& dir, int result)
{
    std::lock_guard<std::mutex> hold(g_syncedLock);
    g_synced.insert(dir + (result == 0 ? "" : " (failed)"));
}

// Each test starts with a small file on the disk and, in memory only, a second note of 20000
// characters. A save under a limit of 4096 therefore has to fail, and a file larger than 20000
// bytes proves that a save went through.
class SafeSaveTest : public VelkoAppTest {
protected:
    void SetUp() override
    {
        VelkoAppTest::SetUp();
        AppearanceFields a = plainNote(10, 10, 120, 90);
        original_ = NotesFileBuilder().signature().appearance(AppearanceFields{}).note(0, a, "the old note").bytes();
        writeFile("velko.not", original_);
        start();
        ASSERT_EQ(store()->count, 1);
        // A note too big for the limit below.
        Note* big = store()->newNote();
        std::string text(20000, 'b');
        char* t = text.data();
        IPT ipt = 0;
        // The buffer is named first and the import then copies from it at position 0. Both
        // messages are sent, not posted, so the local string outlives their use.
        WinSendMsg(big->window->edit, MLM_SETIMPORTEXPORT, MPFROMP(t), MPFROMLONG(ULONG(text.size())));
        WinSendMsg(big->window->edit, MLM_IMPORT, MPFROMP(&ipt), MPFROMLONG(ULONG(text.size())));
    }
    QStringList leftovers() const
    {
        // Once the work a save leaves to the file thread is done (the
        // version it replaced is removed there).
        pmfile::finishDirectorySyncs();
        QStringList files = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        files.removeAll("velko.ini");
        return files;
    }
    void command(USHORT id) { WinSendMsg(list()->client, WM_COMMAND, MPFROMSHORT(id), nullptr); }

    QByteArray original_;
};

TEST_F(SafeSaveTest, AFailedSaveLeavesTheOldFileWholeAndNothingBehind)
{
    {
        FileSizeLimit limit(4096);
        EXPECT_FALSE(store()->save(nullptr));
    }
    EXPECT_EQ(readFile("velko.not"), original_);
    EXPECT_EQ(leftovers(), QStringList{"velko.not"});
    EXPECT_FALSE(store()->lastSaveError.empty());
    EXPECT_TRUE(store()->save(nullptr));
    EXPECT_GT(readFile("velko.not").size(), 20000);
    EXPECT_EQ(leftovers(), QStringList{"velko.not"});
}

TEST_F(SafeSaveTest, SaveAllThatFailsShowsTheFileAndTheReason)
{
    Note* note = store()->slots[0];
    {
        // Three ways to save under the limit: from the list, from a note and as the system's
        // request to save. Each has to show its own box, and none may end the program.
        FileSizeLimit limit(4096);
        command(CMD_SAVEALL);
        WinSendMsg(note->window->client, WM_COMMAND, MPFROMSHORT(CMD_SAVEALL), nullptr);
        WinSendMsg(list()->frame, WM_SAVEAPPLICATION, nullptr, nullptr);
    }
    ASSERT_EQ(boxTitles(), (std::vector<std::string>{"FILE ERROR", "FILE ERROR", "FILE ERROR"}));
    for (auto& box : pmauto::messageBoxes()) {
        EXPECT_NE(box.text.find("\"velko.not\""), std::string::npos) << box.text;
        EXPECT_NE(box.text.find("too large"), std::string::npos) << box.text;
    }
    EXPECT_EQ(readFile("velko.not"), original_);
    EXPECT_FALSE(pmauto::quitPosted());
}

TEST_F(SafeSaveTest, AFailedSaveAtCloseLetsTheUserRetryKeepWorkingOrQuit)
{
    std::vector<std::string> answers = {"Try again", "Keep working"};
    size_t asked = 0;
    pmauto::onMessageBox([&](const pmauto::MessageBoxSeen& box) -> ULONG {
        EXPECT_EQ(box.buttons, (std::vector<std::string>{"Try again", "Keep working", "Quit without saving"}));
        // Answers are used in order, and at() throws if more questions come than the test
        // foresees. The result is the button's place counted from 1. The lambda holds references,
        // so the later change of answers and asked needs no new handler.
        const std::string& want = answers.at(asked++);
        return want == "Try again" ? 1 : want == "Keep working" ? 2 : 3;
    });
    {
        FileSizeLimit limit(4096);
        command(CMD_EXIT);
        pump();
    }
    EXPECT_EQ(asked, 2u);
    EXPECT_FALSE(pmauto::quitPosted());
    EXPECT_EQ(readFile("velko.not"), original_);

    // Quitting without saving ends the program and keeps the old file.
    answers = {"Quit without saving"};
    asked = 0;
    {
        FileSizeLimit limit(4096);
        command(CMD_EXIT);
        pump();
    }
    EXPECT_EQ(asked, 1u);
    EXPECT_TRUE(pmauto::quitPosted());
    EXPECT_EQ(readFile("velko.not"), original_);
}

TEST_F(SafeSaveTest, TerminationSignalsSaveLikeExit)
{
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(sig);
        ASSERT_TRUE(WinCloseOnSignals(list()->client));
        // Without the old file, what is read below can only come from this round's save.
        std::remove("velko.not");
        raise(sig);
        for (int i = 0; i < 50 && !pmauto::quitPosted(); ++i)
            pump();
        EXPECT_TRUE(pmauto::quitPosted());
        EXPECT_GT(readFile("velko.not").size(), 20000);
        shutdown();
        start();
    }
}

TEST_F(SafeSaveTest, SignalsWhileTheCloseQuestionIsUpAreOneRequest)
{
    size_t asked = 0;
    pmauto::onMessageBox([&](const pmauto::MessageBoxSeen&) -> ULONG {
        // Only the first question raises more signals, and pumping inside it gives them the chance
        // to ask again. A second box would just be counted and answered, not nest further.
        if (++asked == 1) {
            raise(SIGTERM);
            raise(SIGINT);
            for (int i = 0; i < 10; ++i)
                pump();
        }
        return 2;   // keep working
    });
    ASSERT_TRUE(WinCloseOnSignals(list()->client));
    {
        FileSizeLimit limit(4096);
        raise(SIGTERM);
        for (int i = 0; i < 50 && asked == 0; ++i)
            pump();
        for (int i = 0; i < 10; ++i)
            pump();
    }
    EXPECT_EQ(asked, 1u);
    EXPECT_FALSE(pmauto::quitPosted());
    EXPECT_EQ(readFile("velko.not"), original_);
}

TEST_F(SafeSaveTest, SavingKeepsTheFilePermissions)
{
    // A save puts a new file under the old name, so the mode has to be carried over. The mask
    // below drops the file type bits from st_mode.
    ASSERT_EQ(chmod("velko.not", 0640), 0);
    ASSERT_TRUE(store()->save(nullptr));
    struct stat st;
    ASSERT_EQ(stat("velko.not", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(SafeSaveTest, ALinkedNotesFileIsSavedThroughTheLink)
{
    ASSERT_EQ(std::rename("velko.not", "real.not"), 0);
    ASSERT_EQ(symlink("real.not", "velko.not"), 0);
    ASSERT_TRUE(store()->save(nullptr));
    struct stat st;
    // lstat() looks at the link itself. A rename straight onto velko.not would have left a plain
    // file there.
    ASSERT_EQ(lstat("velko.not", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_GT(readFile("real.not").size(), 20000);
}

TEST_F(SafeSaveTest, AReadOnlyNotesFileIsNotReplaced)
{
    // Renaming over a file needs write permission on its folder only, so the kernel would let a
    // save replace this one; the refusal has to come from the program. Root may write to a file of
    // mode 0444 regardless, which is why the test must not run as root.
    RUN_UNPRIVILEGED();
    ASSERT_EQ(chmod("velko.not", 0444), 0);
    EXPECT_FALSE(store()->save(nullptr));
    EXPECT_EQ(readFile("velko.not"), original_);
}

TEST_F(SafeSaveTest, TemporariesOfSavesCutShortAreRemovedAtTheNextStart)
{
    shutdown();
    writeFile(".velko-save-old123", "half a save");
    writeFile(".velko-save-new456", "a save in progress");
    // One file is dated an hour back, the other keeps the current time. The age tells a leftover
    // from a save that another copy may still be writing.
    struct timespec times[2] = {{0, 0}, {std::time(nullptr) - 3600, 0}};
    times[0] = times[1];
    ASSERT_EQ(utimensat(AT_FDCWD, ".velko-save-old123", times, 0), 0);
    start();
    EXPECT_FALSE(exists(".velko-save-old123"));
    EXPECT_TRUE(exists(".velko-save-new456"));
}

TEST_F(SafeSaveTest, SignalsTheStarterIgnoredStayIgnored)
{
    // Set before WinCloseOnSignals(), which has to find the signal ignored already, as under
    // nohup. SIGTERM afterwards shows that the other signals still work in the same run.
    std::signal(SIGHUP, SIG_IGN);
    ASSERT_TRUE(WinCloseOnSignals(list()->client));
    raise(SIGHUP);
    for (int i = 0; i < 5; ++i)
        pump();
    EXPECT_FALSE(pmauto::quitPosted());
    raise(SIGTERM);
    for (int i = 0; i < 50 && !pmauto::quitPosted(); ++i)
        pump();
    EXPECT_TRUE(pmauto::quitPosted());
}

}  // namespace

namespace {

TEST_F(SafeSaveTest, TheFolderThatHoldsTheNewNameIsFlushed)
{
    ASSERT_EQ(mkdir("real", 0700), 0);
    ASSERT_EQ(std::rename("velko.not", "real/velko.not"), 0);
    ASSERT_EQ(symlink("real/velko.not", "velko.not"), 0);
    // Flushes still due from earlier saves end before the set is cleared, so they cannot land in
    // it. The hook is likewise taken away only once the thread has nothing left to report.
    pmfile::finishDirectorySyncs();
    g_synced.clear();
    pmfile::directorySynced = recordSync;
    std::string error;
    ASSERT_TRUE(store()->save(nullptr));
    ASSERT_TRUE(pmfile::writeWhole("other.txt", "x", 1, &error)) << error;
    pmfile::finishDirectorySyncs();
    pmfile::directorySynced = nullptr;
    // Where the rename happened: the folder of the file the link leads to.
    EXPECT_EQ(g_synced, (std::set<std::string>{".", "./real"}));
}

// A save just before the end: the program ends only once its folder is
// flushed, also while the flushing thread is still busy with another.
TEST(DirectoryFlushTest, TheProgramEndsOnlyAfterTheFlushesItAskedFor)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string first = dir.path().toStdString() + "/first", second = dir.path().toStdString() + "/second";
    ASSERT_EQ(mkdir(first.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(second.c_str(), 0700), 0);
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    static int reportFd = -1;
    static std::atomic<bool> busy{false};
    reportFd = out[1];
    pid_t pid = fork();
    if (pid == 0) {
        close(out[0]);
        pmfile::directorySynced = [](const std::string& d, int) {
            const std::string line = d + "\n";
            [[maybe_unused]] ssize_t n = write(reportFd, line.data(), line.size());
            // exchange() returns the old value, so only the first report sleeps.
            if (!busy.exchange(true))
                usleep(300 * 1000);   // the thread is still at work when the program ends
        };
        std::string error;
        if (!pmfile::writeWhole(first + "/a", "a", 1, &error))
            _exit(2);
        // The second write is asked for only while the thread sleeps in its first report, so its
        // flush is still waiting when the program ends.
        while (!busy)
            usleep(1000);
        if (!pmfile::writeWhole(second + "/b", "b", 1, &error))
            _exit(3);
        // exit() runs the handlers and destructors of the program's end, which _exit() skips. The
        // codes 2 and 3 above tell which write failed.
        std::exit(0);
    }
    // While the parent kept its own write end open, read() would never report the end of the data.
    close(out[1]);
    std::string reported;
    char buffer[512];
    for (ssize_t r; (r = read(out[0], buffer, sizeof(buffer))) != 0;)
        if (r > 0)
            reported.append(buffer, size_t(r));
        else if (errno != EINTR)
            break;
    close(out[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(reported, first + "\n" + second + "\n");
}

}  // namespace
