// Notes and settings survive what a file system can do to them: links,
// devices and FIFOs in their place, folders without room or write access,
// another program writing the same file, a failing settings write.
#include "support/filesizelimit.h"
#include "support/notesfile.h"
#include "support/unprivileged.h"
#include "support/velkoapp.h"

#include "app/appprofile.h"
#include "app/globals.h"
#include "app/profile.h"
#include "app/settings.h"
#include "app/windowhelpers.h"
#include "note/note.h"
#include "note/notewindow.h"
#include "notelist/notelistwindow.h"
#include "platform/automation/automation.h"
#include "platform/pm.h"
#include "resources/ids.h"
#include "store/bytedigest.h"
#include "store/notestore.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Puts links, devices, FIFOs, read-only folders, foreign writes and small file size limits in the
// way of a started application, then looks at what is left on disk and which message boxes came
// up. The fixture keeps the files in one temporary folder, which is also the working directory, so
// relative names and dir_ mean the same place. A typical test prepares the folder, calls start(),
// changes something through the store, the profile or window messages, and ends the run before
// reading the files back. Message boxes pile up over a test until cleared, so loops clear them at
// the start of a round.
class NeverLostTest : public VelkoAppTest {
protected:
    // Answers message boxes without a user: a box with three buttons gets 3, another box gets 1.
    void SetUp() override
    {
        VelkoAppTest::SetUp();
        // A failed save at close quits rather than trying again for ever.
        pmauto::onMessageBox(
            [](const pmauto::MessageBoxSeen& box) -> ULONG { return box.buttons.size() == 3 ? 3 : 1; });
    }
    // Hidden is needed to find names that begin with a dot, such as ".velko-save-", and System to
    // list FIFOs, devices and dangling links. The star may also match nothing, so a prefix equal
    // to a whole file name finds that file too.
    QStringList matching(const QString& prefix) const
    {
        return QDir(dir_.path()).entryList({prefix + "*"}, QDir::Files | QDir::Hidden | QDir::System);
    }
    // Joins title and text of the boxes since the last clear, so that a test can search for one
    // phrase without knowing which box holds it, and print the lot when it fails.
    std::string boxesSeen() const
    {
        std::string all;
        for (auto& b : pmauto::messageBoxes())
            all += b.title + ": " + b.text + "\n";
        return all;
    }
    // Uses lstat so that a link is reported as S_IFLNK and not as the type of its target. A name
    // that cannot be examined gives 0, which equals none of the S_IF types compared here.
    static mode_t typeOf(const char* name)
    {
        struct stat st {};
        return lstat(name, &st) == 0 ? (st.st_mode & S_IFMT) : 0;
    }
    // Makes a note whose 20000 bytes cannot fit under the 4096 byte limit the tests set. The
    // transfer buffer has to be set before MLM_IMPORT reads from it; both messages are sent and
    // not posted, so the local string outlives their use.
    Note* bigNote()
    {
        Note* big = store()->newNote();
        std::string text(20000, 'b');
        IPT ipt = 0;
        WinSendMsg(big->window->edit, MLM_SETIMPORTEXPORT, MPFROMP(text.data()), MPFROMLONG(ULONG(text.size())));
        WinSendMsg(big->window->edit, MLM_IMPORT, MPFROMP(&ipt), MPFROMLONG(ULONG(text.size())));
        return big;
    }
    // The smallest useful file: signature, template and one note with number 3. Files built from
    // different texts thus hold the same note, which is what lets a merge match them.
    static QByteArray oneNoteFile(const QByteArray& text)
    {
        return NotesFileBuilder()
            .signature()
            .appearance(AppearanceFields{})
            .note(3, plainNote(5, 5, 90, 90), text)
            .bytes();
    }
};

// ---- the notes file ---------------------------------------------------------

TEST_F(NeverLostTest, ADamagedFileBehindALinkIsKeptAsItsOwnBytes)
{
    // Twice the limit below, so a copy breaks off half way.
    const QByteArray damaged(8192, 'x');
    writeFile("real.not", damaged);
    ASSERT_EQ(symlink("real.not", "velko.not"), 0);
    {
        // Too little room for a copy: the bytes are kept by a second link.
        FileSizeLimit limit(4096);
        start();
    }
    const QStringList copies = matching("velko.not.damaged-");
    ASSERT_EQ(copies.size(), 1) << boxesSeen();
    const std::string copy = copies[0].toStdString();
    // A kept "copy" that was itself a link to real.not would show the new contents after the next
    // save.
    EXPECT_EQ(typeOf(copy.c_str()), mode_t(S_IFREG));
    EXPECT_NE(boxesSeen().find("kept as \"velko.not.damaged-"), std::string::npos) << boxesSeen();

    // The limit ended with its block, so this save has room.
    ASSERT_TRUE(store()->save(nullptr)) << store()->lastSaveError;
    // The copy and real.not were two names of one file. The old bytes survive here because the
    // save gives real.not a new file and does not write into the shared one.
    EXPECT_EQ(readFile(copy), damaged);
    EXPECT_EQ(typeOf("velko.not"), mode_t(S_IFLNK));
    EXPECT_TRUE(readFile("real.not").startsWith("Velko notes file\r\n\x1A"));
}

TEST_F(NeverLostTest, ADamagedFileThatCannotBeKeptIsNotSavedOver)
{
    // The file lies on another file system: no second link can be made.
    QTemporaryDir elsewhere("/dev/shm/velko-test-XXXXXX");
    struct stat here {}, there {};
    // With equal device numbers a second link would work and the case under test could not arise,
    // so the test is skipped.
    if (!elsewhere.isValid() || stat(".", &here) != 0 || stat(elsewhere.path().toLocal8Bit(), &there) != 0
        || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second writable file system (/dev/shm)";
    const QByteArray damaged(8192, 'x');
    const std::string target = (elsewhere.path() + "/real.not").toStdString();
    {
        // The block closes the file, which flushes it, before the application reads it.
        QFile f(QString::fromStdString(target));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged);
    }
    ASSERT_EQ(symlink(target.c_str(), "velko.not"), 0);
    {
        // The limit rules out a copy by bytes, and the other file system rules out a hard link.
        FileSizeLimit limit(4096);
        start();
    }
    EXPECT_TRUE(matching("velko.not.damaged-").isEmpty());
    EXPECT_NE(boxesSeen().find("No copy of it could be made"), std::string::npos) << boxesSeen();
    // There is room again by now, so the refusal comes from the damaged file not having been kept,
    // not from a failing write.
    EXPECT_FALSE(store()->save(nullptr));
    QFile f(QString::fromStdString(target));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), damaged);
}

TEST_F(NeverLostTest, OnlyARegularFileIsReadCopiedOrReplaced)
{
    // make returns false where the object cannot be created, as mknod does without the needed
    // privilege; the round is then skipped and not failed.
    struct Case {
        const char* what;
        std::function<bool()> make;
    };
    const Case cases[] = {
        {"a link to /dev/zero", [] { return symlink("/dev/zero", "velko.not") == 0; }},
        {"a FIFO", [] { return mkfifo("velko.not", 0600) == 0; }},
        // As root: a device node itself, which a rename would replace.
        {"a device node", [] { return mknod("velko.not", S_IFCHR | 0600, makedev(1, 3)) == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pmauto::clearMessageBoxes();
        if (!c.make()) {
            std::printf("skipped: %s cannot be made here\n", c.what);
            continue;
        }
        // Taken before the start: S_IFLNK, S_IFIFO or S_IFCHR, depending on the case. The same
        // value afterwards shows that neither start nor save put a regular file in its place.
        const mode_t before = typeOf("velko.not");
        {
            // Bounds the damage if the device were ever copied.
            FileSizeLimit limit(1 << 20);
            start();   // returns at once: a FIFO is never opened
        }
        EXPECT_NE(boxesSeen().find("is not a regular file"), std::string::npos) << boxesSeen();
        EXPECT_EQ(store()->count, 0);
        // Refused without a size limit in force, so the type of the file alone is the reason.
        EXPECT_FALSE(store()->save(nullptr));
        EXPECT_NE(store()->lastSaveError.find("not a regular file"), std::string::npos);
        EXPECT_EQ(typeOf("velko.not"), before);
        // The trailing dot in the prefix leaves out velko.not itself and catches the names of kept
        // copies, "damaged-" and "conflict-" alike.
        EXPECT_TRUE(matching("velko.not.").isEmpty());
        EXPECT_TRUE(matching(".velko-save-").isEmpty());
        shutdown();
        // Removes the special file; otherwise the next symlink, mkfifo or mknod would fail because
        // the name exists.
        emptyDir();
    }
}

// The foreign version is cut by three bytes: its note still announces 23 bytes of text but 20
// follow, so it cannot be parsed and merged. It has to be set aside whole before the save puts
// this copy's notes in place.
TEST_F(NeverLostTest, AnotherProgramsVersionIsKeptBeforeASaveReplacesIt)
{
    struct Case {
        const char* what;
        bool byRename;
    };
    // A rename gives the name a new inode, while rewriting keeps the inode and changes size and
    // contents. Both ways have to be noticed.
    for (const Case c : {Case{"replaced by a rename", true}, Case{"rewritten in place", false}}) {
        SCOPED_TRACE(c.what);
        pmauto::clearMessageBoxes();
        writeFile("velko.not", oneNoteFile("mine"));
        start();
        // A version that cannot be read is kept as it is (one that can be
        // read is merged: test_notesync.cpp).
        const QByteArray theirs = oneNoteFile("written by another copy").chopped(3);
        if (c.byRename) {
            writeFile("theirs.tmp", theirs);
            ASSERT_EQ(std::rename("theirs.tmp", "velko.not"), 0);
        } else {
            writeFile("velko.not", theirs);
        }
        ASSERT_TRUE(store()->save(nullptr)) << store()->lastSaveError;
        const QStringList copies = matching("velko.not.conflict-");
        ASSERT_EQ(copies.size(), 1);
        EXPECT_EQ(readFile(copies[0].toStdString()), theirs);
        EXPECT_TRUE(readFile("velko.not").contains("mine"));
        // Asserted, not expected, because the next line takes the first box.
        ASSERT_EQ(boxTitles(), std::vector<std::string>{"NOTES FILE CONFLICT"});
        EXPECT_NE(pmauto::messageBoxes()[0].text.find(copies[0].toStdString()), std::string::npos);

        // Its own save is no conflict.
        ASSERT_TRUE(store()->save(nullptr));
        EXPECT_EQ(matching("velko.not.conflict-").size(), 1);
        EXPECT_EQ(boxTitles().size(), 1u);
        shutdown();
        emptyDir();
    }
}

// Three failures in a row give one box. A successful autosave ends that silence, so a later
// failure is told again.
TEST_F(NeverLostTest, AFailingAutosaveIsToldOnceUntilOneSucceeds)
{
    start();
    bigNote();
    // Counts over the whole test, as the boxes are not cleared in between: 1 after the first
    // limit, 2 after the second.
    auto failures = [&] {
        std::vector<std::string> titles = boxTitles();
        return std::count(titles.begin(), titles.end(), std::string("FILE ERROR"));
    };
    {
        FileSizeLimit limit(4096);
        store()->autosave();
        store()->autosave();
        store()->autosave();
    }
    EXPECT_EQ(failures(), 1) << boxesSeen();
    // Without the limit this one succeeds, which the file size below confirms.
    store()->autosave();
    EXPECT_GT(readFile("velko.not").size(), 20000);
    // Gives the next autosave something to write; without a change it would leave the file alone
    // and could not fail.
    store()->newNote();
    {
        FileSizeLimit limit(4096);
        store()->autosave();
    }
    EXPECT_EQ(failures(), 2) << boxesSeen();
}

TEST_F(NeverLostTest, AnAutosaveWithoutChangesLeavesAnotherCopysSaveAlone)
{
    // Nothing changed since this copy's own save, or since it read the file.
    for (const bool savedFirst : {true, false}) {
        SCOPED_TRACE(savedFirst ? "after its own save" : "just after start");
        pmauto::clearMessageBoxes();
        // No versions kept from the other case.
        QDir(stateDir_.path()).removeRecursively();
        // The folder was removed with its contents just above and has to exist again before the
        // next start.
        QDir().mkpath(stateDir_.path());
        writeFile("velko.not", oneNoteFile("mine"));
        start();
        if (savedFirst) {
            ASSERT_TRUE(store()->save(nullptr));
        }
        // A complete file this time, so the later save can merge it and has no need to keep a
        // conflict copy.
        const QByteArray theirs = oneNoteFile("saved by a second copy");
        writeFile("velko.not", theirs);
        store()->autosave();
        // Writing here would put "mine" back over the newer text.
        EXPECT_EQ(readFile("velko.not"), theirs);
        EXPECT_TRUE(matching("velko.not.conflict-").isEmpty());
        EXPECT_TRUE(boxTitles().empty()) << boxesSeen();

        // A change of this copy's is saved, merged with theirs.
        store()->newNote();
        store()->autosave();
        EXPECT_TRUE(matching("velko.not.conflict-").isEmpty());
        EXPECT_TRUE(readFile("velko.not").contains("saved by a second copy"));
        // One note read from the other copy's file plus the new one. "mine" was unchanged here, so
        // their text takes its place and does not add a third note.
        EXPECT_EQ(store()->count, 2);
        EXPECT_TRUE(boxTitles().empty()) << boxesSeen();
        shutdown();
        emptyDir();
    }
}

TEST_F(NeverLostTest, AnAutosaveSeesAChangeThatKeepsEveryLength)
{
    // The last save is remembered by a digest, not its bytes: one character
    // replaced anywhere, the size unchanged, is still a change to save.
    const std::string text = "first line\nsecond line, a little longer than eight bytes";
    // The first, a middle and the last character. Position 13 is the "c" of "second", since the
    // first line and its LF take 0 to 10; the text becomes "seQond line".
    for (const size_t at : {size_t(0), size_t(13), text.size() - 1}) {
        SCOPED_TRACE(at);
        writeFile("velko.not", oneNoteFile(QByteArray::fromStdString(text)));
        start();
        Note* note = store()->slots[0];
        ASSERT_NE(note, nullptr);
        // Selects one character so that typing replaces it and does not insert. The text is plain
        // ASCII, so a string index and an edit position agree.
        WinSendMsg(note->window->edit, MLM_SETSEL, MPFROMLONG(LONG(at)), MPFROMLONG(LONG(at + 1)));
        typeInto(note, "Q");
        store()->autosave();
        std::string expected = text;
        expected[at] = 'Q';
        EXPECT_TRUE(readFile("velko.not").contains(QByteArray::fromStdString(expected)));
        shutdown();
        emptyDir();
    }
}

TEST(ByteDigestTest, TheDigestFollowsTheBytesNotHowTheyAreCut)
{
    const std::string bytes = "Velko notes file\r\n\x1A and some text of a note, 0123456789, and more of it to go past "
                              "a few blocks of words";
    ByteDigest whole;
    whole.add(bytes.data(), bytes.size());
    // Sizes just below, at and above 8 and 32, besides others, so that pieces end before, on and
    // after such boundaries.
    for (size_t piece : {1u, 3u, 7u, 8u, 9u, 16u, 31u, 32u, 33u, 70u}) {
        ByteDigest cut;
        // The last piece may be short: the 104 bytes cut by 33 are added as 33, 33, 33 and 5.
        for (size_t at = 0; at < bytes.size(); at += piece)
            cut.add(bytes.data() + at, std::min(piece, bytes.size() - at));
        EXPECT_EQ(cut.value(), whole.value()) << "in pieces of " << piece;
    }
    // Streams that differ in one byte, in a trailing zero or in where their
    // tail ends never agree.
    const std::string others[] = {bytes.substr(0, bytes.size() - 1), bytes + std::string(1, '\0'), "x" + bytes.substr(1),
                                  bytes.substr(0, 30) + "Y" + bytes.substr(31), bytes.substr(0, 70) + "Y" + bytes.substr(71),
                                  std::string(), std::string(8, '\0'), std::string(32, '\0')};
    for (const std::string& other : others) {
        ByteDigest d;
        d.add(other.data(), other.size());
        EXPECT_NE(d.value(), whole.value()) << other;
    }
    // Zero bytes have to count as well: eight of them must not give the digest of an empty stream.
    ByteDigest empty, zeros;
    zeros.add("\0\0\0\0\0\0\0\0", 8);
    EXPECT_NE(empty.value(), zeros.value());
}

// A missing target is no damage: start makes the file at the far end of the link, without a
// message, and the link stays.
TEST_F(NeverLostTest, ADanglingLinksTargetIsCreated)
{
    ASSERT_EQ(symlink("made.not", "velko.not"), 0);
    start();
    EXPECT_TRUE(boxTitles().empty()) << boxesSeen();
    EXPECT_EQ(typeOf("velko.not"), mode_t(S_IFLNK));
    // The size of a file without notes: 19 bytes of signature, the rest the template.
    EXPECT_EQ(readFile("made.not").size(), 85);
    store()->newNote();
    EXPECT_TRUE(store()->save(nullptr));
    EXPECT_GT(readFile("made.not").size(), 85);
}

// A temporary lies in the folder of the real file, not in that of the link, so the clean-up has to
// follow the link to find it.
TEST_F(NeverLostTest, TemporariesBesideALinksTargetAreRemovedAtStart)
{
    ASSERT_TRUE(QDir(dir_.path()).mkdir("sub"));
    writeFile("sub/real.not", oneNoteFile("x"));
    ASSERT_EQ(symlink("sub/real.not", "velko.not"), 0);
    writeFile("sub/.velko-save-old123", "half a save");
    // Access and modification time, both an hour back, so that the file does not look like a save
    // still under way.
    struct timespec times[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, "sub/.velko-save-old123", times, 0), 0);
    start();
    EXPECT_FALSE(exists("sub/.velko-save-old123"));
    EXPECT_EQ(store()->count, 1);
}

// A read-only folder allows no temporary file and no rename, but the files in it can still be
// written. Notes and settings then go straight into the existing files.
TEST_F(NeverLostTest, AFolderWithoutWriteAccessIsSavedInPlace)
{
    RUN_UNPRIVILEGED();
    writeFile("velko.not", oneNoteFile("before"));
    // This first run creates velko.ini, which could not be made once the folder is read-only.
    start();
    exitApp();
    ASSERT_EQ(chmod(dir_.path().toLocal8Bit(), 0555), 0);
    start();
    EXPECT_TRUE(boxTitles().empty()) << boxesSeen();
    bigNote();
    g_profile->setString(SET_FIND_TEXT, "found in place");
    ASSERT_TRUE(store()->save(nullptr)) << store()->lastSaveError;
    const QByteArray saved = readFile("velko.not");
    EXPECT_GT(saved.size(), 20000);
    {
        // In place, the room for every byte is asked for first: a file
        // that does not fit leaves the old one whole.
        store()->newNote();
        FileSizeLimit limit(4096);
        EXPECT_FALSE(store()->save(nullptr));
    }
    // Had the write begun before the room was secured, the first part of the old file would be
    // lost.
    EXPECT_EQ(readFile("velko.not"), saved);
    exitApp();
    EXPECT_TRUE(boxTitles().empty()) << boxesSeen();
    EXPECT_TRUE(readFile("velko.ini").contains("found in place"));
    EXPECT_TRUE(AppProfile::settingsWritten);

    // What cannot be saved at all is told at start-up.
    ASSERT_EQ(chmod("velko.not", 0444), 0);
    // Both files are now read-only as well, so neither way of saving is left and start has to say
    // so for each.
    ASSERT_EQ(chmod("velko.ini", 0444), 0);
    pmauto::clearMessageBoxes();
    start();
    EXPECT_NE(boxesSeen().find("cannot be saved to \"velko.not\""), std::string::npos) << boxesSeen();
    EXPECT_NE(boxesSeen().find("cannot be saved to the INI-file (\"velko.ini\")"), std::string::npos) << boxesSeen();
    shutdown();
    // Gives the folder write access again so that its files can be removed after the test.
    chmod(dir_.path().toLocal8Bit(), 0755);
}

// ---- the settings file --------------------------------------------------------

TEST_F(NeverLostTest, ASettingsWriteThatRunsOutOfRoomLeavesTheFileWholeAndIsTold)
{
    // A complete run writes a whole settings file to compare with.
    start();
    exitApp();
    const QByteArray before = readFile("velko.ini");
    // Makes sure that the settings cannot fit under the limit of 100 bytes.
    ASSERT_GT(before.size(), 200);
    start();
    g_profile->setString(SET_FIND_TEXT, "lost to a full disk?");
    {
        FileSizeLimit limit(100);
        // Settings are written while the application closes, so the limit has to cover the
        // shutdown.
        shutdown();
    }
    EXPECT_EQ(readFile("velko.ini"), before) << readFile("velko.ini").constData() << "\n----\n" << before.constData();
    EXPECT_EQ(boxTitles(), std::vector<std::string>{"INI-FILE WRITING ERROR"});
    EXPECT_FALSE(AppProfile::settingsWritten);
}

TEST_F(NeverLostTest, AMismatchedSettingsFileIsKeptBeforeDefaultsReplaceIt)
{
    start();
    exitApp();
    const QByteArray whole = readFile("velko.ini");
    // Three ways to mismatch: another version number, no [Profile] section and so no version, and
    // a version line that belongs to no section.
    const QByteArray cases[] = {
        QByteArray("[Find]\nText=mine\n\n[Profile]\nVersion=2\n"),
        whole.left(whole.indexOf("[Profile]")),   // cut in the middle
        QByteArray("Version=1\n[Find]\nText=mine\n"),  // a line outside any section
    };
    for (const QByteArray& contents : cases) {
        SCOPED_TRACE(contents.constData());
        emptyDir();
        pmauto::clearMessageBoxes();
        writeFile("velko.ini", contents);
        start();
        const QStringList copies = matching("velko.ini.damaged-");
        ASSERT_EQ(copies.size(), 1) << boxesSeen();
        EXPECT_EQ(readFile(copies[0].toStdString()), contents);
        ASSERT_EQ(boxTitles(), std::vector<std::string>{"INI-FILE VERSION ERROR"});
        EXPECT_NE(pmauto::messageBoxes()[0].text.find(copies[0].toStdString()), std::string::npos);
        exitApp();
        // The defaults were written after the copy was made, and they carry the version that the
        // files above lacked.
        EXPECT_EQ(QSettings("velko.ini", QSettings::IniFormat).value("Profile/Version").toString(), "1");
    }
}

TEST_F(NeverLostTest, AMismatchedSettingsFileThatCannotBeKeptIsNotWrittenOver)
{
    RUN_UNPRIVILEGED();
    // No file can be made in the folder: neither a copy nor a second link.
    const QByteArray contents = "[Profile]\nVersion=2\n[Find]\nText=mine\n";
    writeFile("velko.ini", contents);
    // Present beforehand, as the notes file could not be created in the read-only folder either.
    writeFile("velko.not", oneNoteFile("x"));
    ASSERT_EQ(chmod(dir_.path().toLocal8Bit(), 0555), 0);
    start();
    EXPECT_NE(boxesSeen().find("No copy of it could be made"), std::string::npos) << boxesSeen();
    exitApp();
    chmod(dir_.path().toLocal8Bit(), 0755);
    // Settings are not written on exit either, since that would destroy the sole copy of the
    // user's file.
    EXPECT_EQ(readFile("velko.ini"), contents);
    EXPECT_FALSE(AppProfile::settingsWritten);
}

TEST_F(NeverLostTest, ASettingsFileThatBecameAFifoIsNotReplaced)
{
    const HINI hini = PrfOpenProfile(1, "velko.ini");
    ASSERT_NE(hini, 0u);
    EXPECT_TRUE(PrfWriteProfileString(hini, "Find", "Text", "x"));
    // Success here also shows that the file was already on disk while the profile was open.
    ASSERT_EQ(std::remove("velko.ini"), 0);
    ASSERT_EQ(mkfifo("velko.ini", 0600), 0);
    // Closing has to look at the type again, as the file changed after the open. Opening a FIFO
    // for writing could block for want of a reader.
    EXPECT_FALSE(PrfCloseProfile(hini));
    EXPECT_EQ(typeOf("velko.ini"), mode_t(S_IFIFO));
    EXPECT_EQ(PrfOpenProfile(1, "velko.ini"), 0u);
}

TEST_F(NeverLostTest, ASettingsFileWithAByteOrderMarkIsRead)
{
    // The mark stands directly before "[Find]"; taken as part of that line, it would hide the
    // section header and leave Text outside a section.
    writeFile("velko.ini", "\xEF\xBB\xBF[Find]\nText=with a mark\n\n[Profile]\nVersion=1\n");
    start();
    EXPECT_TRUE(boxTitles().empty()) << boxesSeen();
    EXPECT_STREQ(g_profile->getString(SET_FIND_TEXT), "with a mark");
}

TEST_F(NeverLostTest, AFolderWithoutWriteAccessTakesSettingsInPlace)
{
    RUN_UNPRIVILEGED();
    start();
    exitApp();
    // velko.ini exists from the first run, so it can be written in place although nothing new can
    // be created.
    ASSERT_EQ(chmod(dir_.path().toLocal8Bit(), 0555), 0);
    start();
    g_profile->setString(SET_FIND_TEXT, "kept in place");
    exitApp();
    chmod(dir_.path().toLocal8Bit(), 0755);
    EXPECT_TRUE(boxTitles().empty()) << boxesSeen();
    EXPECT_TRUE(AppProfile::settingsWritten);
    EXPECT_EQ(QSettings("velko.ini", QSettings::IniFormat).value("Find/Text").toString(), "kept in place");
}

// ---- what the files hold, byte for byte -------------------------------------

TEST_F(NeverLostTest, FlagAndNumberSettingsAreLittleEndianInTheFile)
{
    start();
    // Two different bytes make the order visible: 0x0203 is stored as 03 02 00 00. The lengths
    // given below are needed because the values contain zero bytes.
    g_profile->setNumber(SET_PRINT_DEVICE, 0x0203);
    g_profile->setFlag(SET_FIND_CASESENSITIVE, 1);
    exitApp();
    QSettings ini("velko.ini", QSettings::IniFormat);
    EXPECT_EQ(ini.value("Print/Device").toByteArray(), QByteArray("\x03\x02\0\0", 4));
    EXPECT_EQ(ini.value("Find/CaseSensitive").toByteArray(), QByteArray("\x01\0\0\0", 4));
    // Not set by this test: the default is written in the same four-byte form.
    EXPECT_EQ(ini.value("Print/Headline").toByteArray(), QByteArray("\x01\0\0\0", 4));
}

TEST_F(NeverLostTest, EveryByteOfTheSignatureCounts)
{
    QByteArray file = oneNoteFile("x");
    // The CR, the LF and the 0x1A that follow the 16 letters and spaces of the signature.
    for (int at : {16, 17, 18}) {
        SCOPED_TRACE(at);
        QByteArray bad = file;
        bad[at] = 'X';
        emptyDir();
        pmauto::clearMessageBoxes();
        writeFile("velko.not", bad);
        start();
        EXPECT_EQ(store()->count, 0);
        EXPECT_NE(boxesSeen().find("is not a notes file"), std::string::npos) << boxesSeen();
        shutdown();
    }
}

TEST_F(NeverLostTest, ATemplateTakenFromAMinimizedNoteIsStoredWithTheMinimizeBit)
{
    writeFile("velko.not", oneNoteFile("x"));
    start();
    Note* note = store()->slots[0];
    ASSERT_NE(note, nullptr);
    WinSetWindowPos(note->window->frame, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
    // Lets the minimizing take effect before the template is taken from the note.
    pump();
    WinSendMsg(note->window->client, WM_COMMAND, MPFROMSHORT(CMD_SAVEASDEFAULT), nullptr);
    ASSERT_TRUE(store()->save(nullptr));
    const QByteArray bytes = readFile("velko.not");
    ASSERT_GT(bytes.size(), 19 + 20);
    // Skips the signature of 19 bytes and the first 16 bytes of the template. The four bytes
    // there, 00 04 00 00, read as 0x400 with the lowest byte first.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + 19 + 16;
    EXPECT_EQ(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24, 0x400);
}

TEST_F(NeverLostTest, TheMainWindowsRestoreWordsAreStoredInTheirPlaces)
{
    start();
    HWND frame = list()->frame;
    // Four different values, so that two words swapped on the way would show.
    WinSetWindowUShort(frame, QWS_XRESTORE, 11);
    WinSetWindowUShort(frame, QWS_YRESTORE, 22);
    WinSetWindowUShort(frame, QWS_CXRESTORE, 333);
    WinSetWindowUShort(frame, QWS_CYRESTORE, 444);
    WindowData block{};
    ASSERT_TRUE(captureWindowData(frame, &block));
    EXPECT_EQ(block.xRestore, 11);
    EXPECT_EQ(block.yRestore, 22);
    EXPECT_EQ(block.cxRestore, 333);
    EXPECT_EQ(block.cyRestore, 444);
}

}  // namespace
