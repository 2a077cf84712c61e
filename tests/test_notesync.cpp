// Versions of the notes file that another program brings (a sync engine
// renaming its copy over, its conflict files, a version that arrives while
// this copy saves), merged into the running notes through the real store:
// checked on the notes and on the file the next save writes.
#include "support/notesfile.h"
#include "support/velkoapp.h"

#include "note/note.h"
#include "platform/automation/automation.h"
#include "platform/pmfile.h"
#include "platform/pmstate.h"
#include "store/notesimage.h"
#include "store/notestore.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <cstdio>
#include <functional>
#include <unistd.h>
#include <map>

namespace {

struct N {
    uint16_t number;
    std::string text;
    int x = 10;
    uint32_t background = 0x00FFFFDD;
    int scrollBar = 0;
    bool operator==(const N&) const = default;
};

std::ostream& operator<<(std::ostream& os, const N& n)
{
    return os << "#" << n.number << " \"" << n.text << "\" x=" << n.x << " bg=" << std::hex << n.background
              << std::dec << " scroll bar=" << n.scrollBar;
}

QByteArray notesFile(const std::vector<N>& notes, uint32_t templateBackground = 0x00FFFFDD)
{
    AppearanceFields templ;
    templ.backgroundColor = templateBackground;
    NotesFileBuilder b;
    b.signature().appearance(templ);
    for (const N& n : notes) {
        AppearanceFields a = plainNote(n.x, 40, 200, 150);
        a.xRestore = int16_t(n.x);
        a.backgroundColor = n.background;
        a.verticalScrollBar = n.scrollBar;
        b.note(n.number, a, QByteArray::fromStdString(n.text));
    }
    return b.bytes();
}

uint32_t u32At(const std::string& s, size_t at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data() + at);
    return uint32_t(p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24));
}

// The notes of a file, in number order, and its template's background.
std::vector<N> notesOf(const QByteArray& bytes, uint32_t* templateBackground = nullptr)
{
    NotesImage image;
    std::string problem;
    EXPECT_TRUE(notesimage::parse(bytes.constData(), size_t(bytes.size()), &image, &problem)) << problem;
    std::vector<N> out;
    for (const NoteImage& n : image.notes)
        out.push_back(N{n.number, n.text, int(u32At(n.appearance, 0)), u32At(n.appearance, 56),
                        int(u32At(n.appearance, 32))});
    std::sort(out.begin(), out.end(), [](const N& a, const N& b) { return a.number < b.number; });
    if (templateBackground)
        *templateBackground = u32At(image.defaultAppearance, 56);
    return out;
}

const std::vector<N> kBase = {{1, "one"}, {2, "two", 20}, {3, "three", 30}};

// The base with some notes replaced, added (a number not in it) or removed
// (an entry with an empty text).
std::vector<N> changed(const std::vector<N>& with)
{
    std::map<uint16_t, N> notes;
    for (const N& n : kBase)
        notes[n.number] = n;
    for (const N& n : with) {
        if (n.text.empty())
            notes.erase(n.number);
        else
            notes[n.number] = n;
    }
    std::vector<N> out;
    for (auto& [k, n] : notes)
        out.push_back(n);
    return out;
}

class NoteSyncTest : public VelkoAppTest {
protected:
    void TearDown() override
    {
        pmfile::beforeReplace = nullptr;
        VelkoAppTest::TearDown();
    }
    // As a sync engine delivers a file: written elsewhere, renamed over.
    void arrive(const std::string& name, const QByteArray& bytes)
    {
        writeFile(".syncing.tmp", bytes);
        ASSERT_EQ(std::rename(".syncing.tmp", name.c_str()), 0);
    }
    static bool pumpUntil(const std::function<bool()>& done, int ms = 4000)
    {
        QDeadlineTimer deadline(ms);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            pump();
            QThread::msleep(10);
        }
        return true;
    }
    // The running notes: number and text of each, in number order.
    std::vector<std::pair<int, std::string>> running() const
    {
        std::vector<std::pair<int, std::string>> out;
        for (Note* n : store()->slots)
            if (n)
                out.emplace_back(n->number, text(n));
        std::sort(out.begin(), out.end());
        return out;
    }
    static std::vector<std::pair<int, std::string>> textsOf(const std::vector<N>& notes)
    {
        std::vector<std::pair<int, std::string>> out;
        for (const N& n : notes)
            out.emplace_back(n.number, n.text);
        return out;
    }
    Note* noteNumber(int number) const
    {
        for (Note* n : store()->slots)
            if (n && n->number == number)
                return n;
        return nullptr;
    }
    QStringList matching(const QString& pattern) const
    {
        return QDir(dir_.path()).entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System);
    }
    // A previous run that read the base, then this run on ours.
    void startOn(const std::vector<N>& ours)
    {
        // No bases of an earlier case.
        QDir(stateDir_.path()).removeRecursively();
        QDir().mkpath(stateDir_.path());
        writeFile("velko.not", notesFile(kBase));
        start();
        shutdown();
        writeFile("velko.not", notesFile(ours));
        pmauto::clearMessageBoxes();
        start();
    }
    // From no bases at all, a start on the base, a note added and saved:
    // the note's number, or -1. before runs just before the start.
    int startAndSaveANoteAddedHere(const std::function<void()>& before = {})
    {
        QDir(stateDir_.path()).removeRecursively();
        QDir().mkpath(stateDir_.path());
        writeFile("velko.not", notesFile(kBase));
        if (before)
            before();
        start();
        Note* added = store()->newNote();
        if (!added)
            return -1;
        typeInto(added, "added here");
        return store()->save(nullptr) ? added->number : -1;
    }
};

struct Case {
    const char* what;
    std::vector<N> ours, theirs, merged;
    bool keptTwice = false;        // the user is told of both versions kept
    bool savedAtOnce = true;       // the merge differs from theirs
    // Both sides changed the same part: an engine that saw it keeps the
    // other version as a conflict file (delivered so); a version renamed
    // over this copy's own save is taken as made from it.
    bool asConflictFile = false;
};

TEST_F(NoteSyncTest, AVersionRenamedOverIsMergedNoteByNoteAndPartByPart)
{
    const Case cases[] = {
        {"text here, place there", changed({{1, "one mine"}}), changed({{2, "two", 200}}),
         changed({{1, "one mine"}, {2, "two", 200}})},
        {"text there, place here", changed({{1, "one", 111}}), changed({{1, "one theirs"}}),
         changed({{1, "one theirs", 111}})},
        {"switches here, look there", changed({{2, "two", 20, 0x00FFFFDD, 1}}),
         changed({{2, "two", 20, 0x00AACCEE}}), changed({{2, "two", 20, 0x00AACCEE, 1}})},
        {"text on both sides", changed({{1, "mine"}}), changed({{1, "theirs"}}),
         changed({{1, "mine"}, {4, "theirs"}}), true, true, true},
        {"place on both sides", changed({{3, "three", 300}}), changed({{3, "three", 333}}),
         changed({{3, "three", 300}, {4, "three", 333}}), true, true, true},
        {"the same change on both sides", changed({{1, "same"}}), changed({{1, "same"}}), changed({{1, "same"}}),
         false, false},
        {"a new note there", kBase, changed({{4, "new there"}}), changed({{4, "new there"}}), false, false},
        {"new notes under one number", changed({{4, "new here"}}), changed({{4, "new there"}}),
         changed({{4, "new here"}, {5, "new there"}}), true, true, true},
        {"deleted there, unchanged here", kBase, changed({{3, ""}}), changed({{3, ""}}), false, false},
        {"deleted there, changed here", changed({{3, "three mine"}}), changed({{3, ""}}),
         changed({{3, "three mine"}}), false, true, true},
        {"deleted here, changed there", changed({{2, ""}}), changed({{2, "two theirs"}}),
         changed({{2, "two theirs"}}), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startOn(c.ours);
        const QByteArray theirs = notesFile(c.theirs);
        const char* conflictFile = "velko.sync-conflict-20261220-101500-ABCDEFG.not";
        arrive(c.asConflictFile ? conflictFile : "velko.not", theirs);
        // Where ours is the outcome already: long enough for the watch to report.
        pumpUntil([] { return false; }, 700);
        ASSERT_TRUE(pumpUntil([&] { return running() == textsOf(c.merged); }))
            << "running: " << ::testing::PrintToString(running());
        if (c.asConflictFile) {
            ASSERT_TRUE(pumpUntil([&] { return !exists(conflictFile); })) << "not removed";
            EXPECT_EQ(notesOf(readFile("velko.not")), c.merged);
        } else if (c.savedAtOnce) {
            ASSERT_TRUE(pumpUntil([&] { return readFile("velko.not") != theirs; })) << "not saved at once";
            EXPECT_EQ(notesOf(readFile("velko.not")), c.merged);
        } else {
            // Nothing to send back: no write, and no autosave either.
            store()->autosave();
            EXPECT_EQ(readFile("velko.not"), theirs);
        }
        EXPECT_EQ(boxTitles(), c.keptTwice ? std::vector<std::string>{"NOTES MERGED"} : std::vector<std::string>{});
        ASSERT_TRUE(store()->save(nullptr)) << store()->lastSaveError;
        EXPECT_EQ(notesOf(readFile("velko.not")), c.merged);
        EXPECT_TRUE(matching("velko.not.conflict-*").isEmpty());
        shutdown();
        emptyDir();
    }
}

TEST_F(NoteSyncTest, ANoteTheOtherSideDeletedGoesToTheDeletedNotes)
{
    startOn(kBase);
    arrive("velko.not", notesFile(changed({{2, ""}})));
    ASSERT_TRUE(pumpUntil([&] { return store()->count == 2; }));
    ASSERT_EQ(store()->deleted.deletions.size(), 1u);
    ASSERT_EQ(store()->deleted.deletions[0].notes.size(), 1u);
    EXPECT_NE(store()->deleted.deletions[0].notes[0].record.find("two"), std::string::npos);
    // And comes back as a deletion here would.
    ASSERT_TRUE(store()->undoDeletion());
    EXPECT_EQ(running(), textsOf(kBase));
}

// Which saved version an arriving one descends from cannot always be told:
// a note added and saved here, missing from a version that also changed
// another note, may have been deleted there or never seen. It stays (the
// change there is taken): nothing is lost.
TEST_F(NoteSyncTest, WhereTheCommonVersionIsInDoubtNothingIsLost)
{
    writeFile("velko.not", notesFile(kBase));
    start();
    Note* added = store()->newNote();
    ASSERT_NE(added, nullptr);
    typeInto(added, "added here");
    ASSERT_TRUE(store()->save(nullptr));
    const int number = added->number;
    std::vector<N> theirs = changed({{2, "two theirs", 20}});
    arrive("velko.not", notesFile(theirs));
    ASSERT_TRUE(pumpUntil([&] { return noteNumber(2) && text(noteNumber(2)) == "two theirs"; }));
    ASSERT_NE(noteNumber(number), nullptr) << "a note only this copy had was lost";
    EXPECT_EQ(text(noteNumber(number)), "added here");
    ASSERT_TRUE(pumpUntil([&] { return readFile("velko.not").contains("added here"); }));
    EXPECT_TRUE(readFile("velko.not").contains("two theirs"));
}

// The bases are a cache written after the save returns, never flushed: a
// crash may leave one cut short, empty or gone. A merge after a restart on
// such bases still loses no note.
TEST_F(NoteSyncTest, ABaseCutShortOrGoneLosesNoNoteAtTheNextMerge)
{
    struct Damage {
        const char* what;
        std::function<void(const std::string& base)> apply;
        bool commonKept = false;   // the version the other side descends from is still known
    };
    const auto cutTo = [](const std::string& path, long size) { ASSERT_EQ(truncate(path.c_str(), size), 0); };
    const Damage damages[] = {
        {"intact", [](const std::string&) {}, true},
        {"cut inside a note", [&](const std::string& b) { cutTo(b, long(notesFile(kBase).size()) - 3); }},
        {"cut after the first note", [&](const std::string& b) { cutTo(b, long(notesFile({kBase[0]}).size())); }},
        {"a stranger's", [&](const std::string& b) {
             QFile f(QString::fromStdString(b));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(notesFile({{9, "nine"}}));
         }},
        {"empty", [&](const std::string& b) { cutTo(b, 0); }},
        {"gone", [](const std::string& b) { ASSERT_EQ(unlink(b.c_str()), 0); }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        const int number = startAndSaveANoteAddedHere();
        ASSERT_GE(number, 0);
        shutdown();
        // The base before the last save: what the other side descends from.
        const std::string older = pmstate::fileFor(dir_.path().toStdString(), "base-1");
        ASSERT_TRUE(QFile::exists(QString::fromStdString(older)));
        d.apply(older);
        pmauto::clearMessageBoxes();
        start();
        arrive("velko.not", notesFile(changed({{2, "two theirs", 20}})));
        ASSERT_TRUE(pumpUntil([&] { return noteNumber(2) && text(noteNumber(2)) == "two theirs"; }));
        ASSERT_TRUE(pumpUntil([&] { return readFile("velko.not").contains("two theirs"); }));
        // The note only this copy had is still a note; where the version
        // the other side descends from is gone, the latest base stands in
        // for it and the note may be taken for one the other side deleted:
        // then it is among the deleted notes, to be brought back.
        const bool running = noteNumber(number) && text(noteNumber(number)) == "added here";
        bool kept = false;
        for (const DeletedNotes::Deletion& deletion : store()->deleted.deletions)
            for (const DeletedNotes::KeptNote& n : deletion.notes)
                kept = kept || n.record.find("added here") != std::string::npos;
        EXPECT_TRUE(running || kept) << "a note only this copy had was lost";
        if (d.commonKept) {
            EXPECT_TRUE(running) << "the note this copy added was taken for one the other side deleted";
        }
        shutdown();
    }
}

// A start on the version saved last finds it already the base: the older
// bases stay, so that a version made from one of them still merges.
TEST_F(NoteSyncTest, AStartOnTheLastSavedVersionKeepsTheOlderBases)
{
    ASSERT_GE(startAndSaveANoteAddedHere(), 0);
    shutdown();
    const auto bytesOf = [&](const char* kind) {
        QFile f(QString::fromStdString(pmstate::fileFor(dir_.path().toStdString(), kind)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray newest = bytesOf("base"), older = bytesOf("base-1");
    ASSERT_FALSE(older.isEmpty());
    ASSERT_NE(newest, older);
    for (int run = 0; run < 2; ++run) {
        pmauto::clearMessageBoxes();
        start();
        shutdown();
    }
    EXPECT_EQ(bytesOf("base"), newest);
    EXPECT_EQ(bytesOf("base-1"), older) << "a start pushed the older bases out";
}

// The bases are written after the save returns: a restart at once still
// reads every one of them.
TEST_F(NoteSyncTest, ARestartRightAfterASaveReadsTheBasesItWrote)
{
    // The thread that writes them is busy for a while.
    const int number = startAndSaveANoteAddedHere([] { pmfile::later([] { usleep(400 * 1000); }); });
    ASSERT_GE(number, 0);
    shutdown();
    start();
    arrive("velko.not", notesFile(changed({{2, "two theirs", 20}})));
    ASSERT_TRUE(pumpUntil([&] { return noteNumber(2) && text(noteNumber(2)) == "two theirs"; }));
    ASSERT_NE(noteNumber(number), nullptr) << "the merge did not know the version the other side descends from";
    EXPECT_EQ(text(noteNumber(number)), "added here");
}

TEST_F(NoteSyncTest, TheTemplateMergesLikeANote)
{
    startOn(kBase);
    arrive("velko.not", notesFile(kBase, 0x00123456));
    uint32_t templ = 0;
    ASSERT_TRUE(pumpUntil([&] {
        return store()->save(nullptr) && (notesOf(readFile("velko.not"), &templ), templ == 0x00123456);
    }));
    // New notes take it.
    Note* fresh = store()->newNote();
    ASSERT_NE(fresh, nullptr);
    ASSERT_TRUE(store()->save(nullptr));
    std::vector<N> now = notesOf(readFile("velko.not"));
    auto it = std::find_if(now.begin(), now.end(), [&](const N& n) { return n.number == fresh->number; });
    ASSERT_NE(it, now.end());
    EXPECT_EQ(it->background, 0x00123456u);
}

TEST_F(NoteSyncTest, UnchangedNotesKeepTheirWindowsAndUnsavedTyping)
{
    writeFile("velko.not", notesFile(kBase));
    start();
    Note* first = noteNumber(1);
    ASSERT_NE(first, nullptr);
    typeInto(first, "typed ");
    arrive("velko.not", notesFile(changed({{2, "two theirs"}})));
    ASSERT_TRUE(pumpUntil([&] { return noteNumber(2) && text(noteNumber(2)) == "two theirs"; }));
    EXPECT_EQ(noteNumber(1), first) << "an untouched note was rebuilt";
    EXPECT_EQ(text(first), "typed one");
    ASSERT_TRUE(pumpUntil([&] { return readFile("velko.not").contains("typed one"); }));
    EXPECT_TRUE(readFile("velko.not").contains("two theirs"));
    EXPECT_TRUE(boxTitles().empty());
}

TEST_F(NoteSyncTest, ADamagedVersionIsNotMergedButKeptAtTheNextSave)
{
    writeFile("velko.not", notesFile(kBase));
    start();
    const QByteArray damaged = notesFile(changed({{1, "damaged"}})).chopped(2);
    arrive("velko.not", damaged);
    pumpUntil([] { return false; }, 800);
    EXPECT_EQ(running(), textsOf(kBase));
    store()->newNote();
    ASSERT_TRUE(store()->save(nullptr));
    const QStringList copies = matching("velko.not.conflict-*");
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(readFile(copies[0].toStdString()), damaged);
    EXPECT_EQ(boxTitles(), std::vector<std::string>{"NOTES FILE CONFLICT"});
}

// A sync engine's conflict file, found at start-up or arriving later, is
// merged and then removed; the notes file holds every note of it.
TEST_F(NoteSyncTest, ConflictFilesOfSyncEnginesAreMergedAndRemoved)
{
    const char* names[] = {"velko.sync-conflict-20261220-101500-ABCDEFG.not",
                           "velko (conflicted copy 2026-12-20 101500).not"};
    for (const char* name : names)
        for (const bool atStart : {true, false}) {
            SCOPED_TRACE(std::string(name) + (atStart ? " at start-up" : " while running"));
            startOn(changed({{1, "one mine"}}));
            const QByteArray other = notesFile(changed({{1, "one theirs"}, {4, "theirs only"}}));
            if (atStart) {
                shutdown();
                writeFile(name, other);
                start();
            } else {
                arrive(name, other);
            }
            const std::vector<N> merged = changed({{1, "one mine"}, {4, "theirs only"}, {5, "one theirs"}});
            ASSERT_TRUE(pumpUntil([&] { return !exists(name); })) << "not removed";
            EXPECT_EQ(running(), textsOf(merged));
            EXPECT_EQ(notesOf(readFile("velko.not")), merged);
            EXPECT_EQ(boxTitles(), std::vector<std::string>{"NOTES MERGED"});
            shutdown();
            emptyDir();
        }
}

TEST_F(NoteSyncTest, AFileNamedAlmostLikeAConflictFileIsLeftAlone)
{
    writeFile("velko.not", notesFile(kBase));
    const QByteArray other = notesFile(changed({{4, "elsewhere"}}));
    for (const char* name : {"velko.sync-conflict-20261220-101500-ABCDEFG.txt", "other.sync-conflict-1-2-A.not"})
        writeFile(name, other);
    start();
    EXPECT_EQ(running(), textsOf(kBase));
    EXPECT_TRUE(exists("other.sync-conflict-1-2-A.not"));
}

// A version that arrives after the check before a save and before its
// replace is swapped out by the replace: it is merged, never lost.
TEST_F(NoteSyncTest, AVersionArrivingDuringASaveIsMergedNotLost)
{
    writeFile("velko.not", notesFile(kBase));
    start();
    static QByteArray arriving;
    arriving = notesFile(changed({{2, "arrived mid-save"}}));
    pmfile::beforeReplace = [](const std::string& target) {
        pmfile::beforeReplace = nullptr;
        QFile f(QString::fromStdString(target + ".arriving"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(arriving);
        f.close();
        ASSERT_EQ(std::rename((target + ".arriving").c_str(), target.c_str()), 0);
    };
    Note* fresh = store()->newNote();
    ASSERT_NE(fresh, nullptr);
    typeInto(fresh, "mine");
    ASSERT_TRUE(store()->save(nullptr)) << store()->lastSaveError;
    EXPECT_EQ(pmfile::beforeReplace, nullptr) << "the hook did not run";
    const QByteArray now = readFile("velko.not");
    EXPECT_TRUE(now.contains("arrived mid-save"));
    EXPECT_TRUE(now.contains("mine"));
    EXPECT_EQ(text(noteNumber(2)), "arrived mid-save");
    EXPECT_TRUE(matching("velko.not.conflict-*").isEmpty()) << "kept only until merged";
    pmfile::finishDirectorySyncs();   // the replaced version is removed on the file thread
    EXPECT_TRUE(matching(".velko-save-*").isEmpty());
    EXPECT_TRUE(boxTitles().empty());
}

}  // namespace
