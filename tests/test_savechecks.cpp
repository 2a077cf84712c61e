// The checks of the safe save, each made to matter by a real failure: a
// final rename the kernel refuses (a bind-mounted notes file), the flush to
// the disk before that rename (seen by strace on the real program), and a
// file rewritten by another program within the same second.
#include "support/mountns.h"
#include "support/notesfile.h"
#include "support/velkoapp.h"
#include "support/xsession.h"

#include "note/note.h"
#include "notelist/notelistwindow.h"
#include "platform/automation/automation.h"
#include "platform/pm.h"
#include "resources/ids.h"
#include "store/notestore.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray oneNoteFile(const QByteArray& text)
{
    return NotesFileBuilder().signature().appearance(AppearanceFields{}).note(3, plainNote(5, 5, 90, 90), text).bytes();
}

class SaveCheckTest : public VelkoAppTest {
protected:
    void SetUp() override
    {
        VelkoAppTest::SetUp();
        // A failed save at close quits rather than asking again.
        pmauto::onMessageBox(
            [](const pmauto::MessageBoxSeen& box) -> ULONG { return box.buttons.size() == 3 ? 3 : 1; });
    }
    QStringList matching(const QString& prefix) const
    {
        return QDir(dir_.path()).entryList({prefix + "*"}, QDir::Files | QDir::Hidden | QDir::System);
    }
};

TEST_F(SaveCheckTest, ARenameTheSystemRefusesFailsTheSaveAndKeepsNothingHalfDone)
{
    std::string why;
    if (!mountns::enterPrivate(&why))
        GTEST_SKIP() << why;
    const QByteArray old = oneNoteFile("the old notes");
    writeFile("velko.not", old);
    writeFile("mounted.not", old);
    // A mount point cannot be renamed over: rename() fails with EBUSY.
    if (!mountns::bind(path("mounted.not"), path("velko.not"), &why))
        GTEST_SKIP() << why;
    start();
    ASSERT_EQ(store()->count, 1);
    Note* added = store()->newNote();
    ASSERT_NE(added, nullptr);
    typeInto(added, "new work");

    EXPECT_FALSE(store()->save(nullptr));
    EXPECT_EQ(store()->lastSaveError, std::strerror(EBUSY));
    // "Save all" tells the user so, naming the file and the reason.
    pmauto::clearMessageBoxes();
    WinSendMsg(list()->client, WM_COMMAND, MPFROMSHORT(CMD_SAVEALL), nullptr);
    ASSERT_EQ(pmauto::messageBoxes().size(), 1u);
    EXPECT_NE(pmauto::messageBoxes()[0].text.find("velko.not"), std::string::npos) << pmauto::messageBoxes()[0].text;
    EXPECT_NE(pmauto::messageBoxes()[0].text.find(std::strerror(EBUSY)), std::string::npos)
        << pmauto::messageBoxes()[0].text;
    // And the close asks, instead of ending as if all were saved.
    pmauto::clearMessageBoxes();
    exitApp();
    ASSERT_FALSE(pmauto::messageBoxes().empty());
    EXPECT_EQ(pmauto::messageBoxes()[0].buttons.size(), 3u);
    EXPECT_EQ(readFile("velko.not"), old);
    EXPECT_TRUE(matching(".velko-save-").isEmpty()) << matching(".velko-save-").join(" ").toStdString();
    mountns::unmount(path("velko.not"));
}

TEST_F(SaveCheckTest, ARewriteInPlaceOfTheSameSizeWithinTheSameSecondIsSeen)
{
    // Both versions carry the same second; only the nanoseconds differ.
    const QByteArray mine = oneNoteFile("mine, 1"), theirs = oneNoteFile("them, 2");
    ASSERT_EQ(mine.size(), theirs.size());
    const time_t second = std::time(nullptr) - 100;
    writeFile("velko.not", mine);
    struct timespec before[2] = {{second, 100000000}, {second, 100000000}};
    ASSERT_EQ(utimensat(AT_FDCWD, "velko.not", before, 0), 0);
    struct stat read {};
    ASSERT_EQ(stat("velko.not", &read), 0);
    start();

    // Another program writes its version into the same file (same inode).
    {
        QFile f(QString::fromStdString(path("velko.not")));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_EQ(f.write(theirs), theirs.size());
    }
    struct timespec after[2] = {{second, 600000000}, {second, 600000000}};
    ASSERT_EQ(utimensat(AT_FDCWD, "velko.not", after, 0), 0);
    struct stat now {};
    ASSERT_EQ(stat("velko.not", &now), 0);
    ASSERT_EQ(now.st_ino, read.st_ino);
    ASSERT_EQ(now.st_size, read.st_size);
    ASSERT_EQ(now.st_mtim.tv_sec, read.st_mtim.tv_sec);

    store()->newNote();
    ASSERT_TRUE(store()->save(nullptr)) << store()->lastSaveError;
    // Seen, and merged: their text and this copy's new note.
    EXPECT_TRUE(readFile("velko.not").contains("them, 2")) << "their version was not seen";
    EXPECT_EQ(store()->count, 2);
    EXPECT_TRUE(boxTitles().empty());
}

// The real program, run under strace: every safe save flushes its
// temporary file to the disk before the rename puts it in place.
TEST_F(SaveCheckTest, EverySaveIsOnTheDiskBeforeItsRename)
{
    const QString strace = QStandardPaths::findExecutable("strace");
    if (strace.isEmpty())
        GTEST_SKIP() << "strace is not installed";
    writeFile("velko.not", oneNoteFile("to be saved"));
    QProcess traced;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    traced.setProcessEnvironment(env);
    traced.setWorkingDirectory(dir_.path());
    traced.setProcessChannelMode(QProcess::ForwardedChannels);
    const QString log = QString::fromStdString(path("trace.log"));
    traced.start(strace, {"-f", "-y", "-qq", "-e", "trace=fsync,fdatasync,rename,renameat,renameat2", "-o", log,
                          VELKO_PATH});
    ASSERT_TRUE(traced.waitForStarted(10000));
    // The program is strace's child.
    qint64 velko = 0;
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired() && traced.state() == QProcess::Running) {
        QFile children(QString("/proc/%1/task/%1/children").arg(traced.processId()));
        if (children.open(QIODevice::ReadOnly))
            velko = children.readAll().trimmed().split(' ').value(0).toLongLong();
        if (velko > 0 && catchesSigterm(velko))
            break;
        traced.waitForFinished(20);
    }
    ASSERT_GT(velko, 0);
    if (!catchesSigterm(velko)) {
        traced.kill();
        traced.waitForFinished(5000);
        GTEST_SKIP() << "the program does not run under strace here: " << readFile("trace.log").left(300).toStdString();
    }
    ::kill(pid_t(velko), SIGTERM);
    ASSERT_TRUE(traced.waitForFinished(30000));
    EXPECT_EQ(traced.exitCode(), 0);

    // Each line: "<pid> call(args) = result". A temporary's name is
    // .velko-save- and six characters, in the rename's path and in the
    // fsync's file descriptor (<path>).
    const QString trace = QString::fromLocal8Bit(readFile("trace.log"));
    ASSERT_FALSE(trace.contains("ptrace") && trace.contains("Operation not permitted")) << trace.toStdString();
    const QRegularExpression temporary(R"(\.velko-save-[A-Za-z0-9]{6})");
    // A call that another thread's call interrupted comes in two lines,
    // "<pid> call(args <unfinished ...>" and "<pid> <... call resumed>) = r":
    // joined again here.
    QStringList lines;
    std::map<QString, QString> unfinished;
    for (const QString& raw : trace.split('\n')) {
        const QString pid = raw.section(' ', 0, 0);
        if (raw.endsWith("<unfinished ...>")) {
            unfinished[pid] = raw.chopped(int(strlen("<unfinished ...>")));
            continue;
        }
        const qsizetype resumed = raw.indexOf(" resumed>");
        if (resumed >= 0 && unfinished.count(pid)) {
            lines << unfinished[pid] + raw.mid(resumed + int(strlen(" resumed>")));
            unfinished.erase(pid);
            continue;
        }
        lines << raw;
    }
    QStringList flushed, renamedInto;
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = temporary.match(line);
        if (!m.hasMatch() || !line.contains(" = 0"))
            continue;
        if (line.contains("fsync(") || line.contains("fdatasync(")) {
            flushed << m.captured(0);
        } else if (line.contains("rename")) {
            EXPECT_TRUE(flushed.contains(m.captured(0))) << "renamed before it was on the disk: " << line.toStdString();
            renamedInto << line.section('"', -2, -2);
        }
    }
    // Both files were saved at the end, each through its temporary.
    EXPECT_TRUE(renamedInto.filter(QRegularExpression("velko\\.not$")).size() >= 1) << trace.toStdString();
    EXPECT_TRUE(renamedInto.filter(QRegularExpression("velko\\.ini$")).size() >= 1) << trace.toStdString();
    EXPECT_TRUE(readFile("velko.not").contains("to be saved"));
}

}  // namespace
