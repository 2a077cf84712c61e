// Three-way merges of notes files: each part of a note changed on one side
// or on both, notes new or deleted on either side, numbers that clash, the
// template; and that the result does not depend on which side merges.
#include "support/notesfile.h"

#include "store/notemerge.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// Builds small notes files in memory, parses them into images, merges a base with two descendants
// and compares the outcome with a table or with the merge done from the other side. The helpers at
// the top vary position, colour and text one by one, so a case can say which part changed where.
// Merging with the two sides exchanged is the recurring check: two programs that merge the same
// versions have to arrive at the same file, or they would go on changing it in turn.
AppearanceFields look(int x = 100, int y = 100)
{
    AppearanceFields a = plainNote(x, y, 200, 150);
    return a;
}

// A file of notes given by number, with their appearance and text.
struct Note {
    uint16_t number;
    AppearanceFields a;
    QByteArray text;
};

// Goes through real file bytes and the parser, not through a hand-made image, so the appearance
// has the form a merge gets from disk. A failed parse is reported here and the test goes on with
// what was parsed.
NotesImage image(const std::vector<Note>& notes, const AppearanceFields& templ = AppearanceFields{})
{
    NotesFileBuilder b;
    b.signature().appearance(templ);
    for (const Note& n : notes)
        b.note(n.number, n.a, n.text);
    NotesImage out;
    std::string problem;
    EXPECT_TRUE(notesimage::parse(b.bytes().constData(), size_t(b.bytes().size()), &out, &problem)) << problem;
    return out;
}

// number -> text, rectangle (x) and background colour of every merged note.
struct Seen {
    std::string text;
    int x;
    uint32_t background;
    bool operator==(const Seen&) const = default;
};
// A multimap because two notes may carry the same number. Equal keys keep their insertion order
// and the comparison respects it, so the order of such notes in the merged file is checked too.
std::multimap<int, Seen> seen(const NotesImage& m)
{
    std::multimap<int, Seen> out;
    for (const NoteImage& n : m.notes) {
        // Puts a value together from its lowest byte up. The top byte is widened before the shift,
        // as shifting it as an int could reach the sign bit. Offset 0 holds x, offset 56 the
        // background colour.
        auto u32 = [&](size_t at) {
            const auto* p = reinterpret_cast<const unsigned char*>(n.appearance.data() + at);
            return uint32_t(p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24));
        };
        out.insert({n.number, Seen{n.text, int(u32(0)), u32(56)}});
    }
    return out;
}

// expected is the result whichever side merges. keptTwice counts the notes of which both versions
// stay, deleted those that the merge takes away from our side.
struct Case {
    const char* name;
    std::vector<Note> base, ours, theirs;
    std::multimap<int, Seen> expected;
    size_t keptTwice = 0, deleted = 0;
};

AppearanceFields moved(int x) { return look(x, 100); }
AppearanceFields coloured(uint32_t bg)
{
    AppearanceFields a = look();
    a.backgroundColor = bg;
    return a;
}
AppearanceFields movedAndColoured(int x, uint32_t bg)
{
    AppearanceFields a = moved(x);
    a.backgroundColor = bg;
    return a;
}

// The background of a note from look(); it has to match what plainNote sets, or the cases that
// change no colour fail.
const uint32_t kBg = 0x00FFFFEE;

TEST(NoteMerge, EachPartTakesTheSideThatChangedItAndBothVersionsSurviveARealConflict)
{
    const std::vector<Note> one{{1, look(), "text"}};
    // When both sides change one part, the second version gets the lowest number free on both
    // sides: with 1 to 3 in use, "b" becomes 4. Parts changed on one side go into both versions.
    // In "both moved", x is 10 here and 20 there while the text was edited here alone, so the
    // notes at 10 and at 20 both read "edited".
    const Case cases[] = {
        {"nothing changed", one, one, one, {{1, {"text", 100, kBg}}}},
        {"text changed here", one, {{1, look(), "mine"}}, one, {{1, {"mine", 100, kBg}}}},
        {"text changed there", one, one, {{1, look(), "theirs"}}, {{1, {"theirs", 100, kBg}}}},
        {"moved here, edited there", one, {{1, moved(300), "text"}}, {{1, look(), "edited"}},
         {{1, {"edited", 300, kBg}}}},
        {"coloured there, moved and edited here", one, {{1, moved(5), "new"}}, {{1, coloured(0xFF0000), "text"}},
         {{1, {"new", 5, 0xFF0000}}}},
        {"the same edit on both sides", one, {{1, look(), "same"}}, {{1, look(), "same"}}, {{1, {"same", 100, kBg}}}},
        {"both edited the text: both kept", one, {{1, look(), "aaa mine"}}, {{1, look(), "zzz theirs"}},
         {{1, {"aaa mine", 100, kBg}}, {2, {"zzz theirs", 100, kBg}}}, 1},
        {"both moved: both kept, each with the other's text change", one, {{1, moved(10), "edited"}},
         {{1, moved(20), "text"}}, {{1, {"edited", 10, kBg}}, {2, {"edited", 20, kBg}}}, 1},
        {"new on each side under one number: both survive", {}, {{1, look(), "a here"}}, {{1, look(), "b there"}},
         {{1, {"a here", 100, kBg}}, {2, {"b there", 100, kBg}}}, 1},
        {"new there", one, one, {{1, look(), "text"}, {2, look(), "other"}},
         {{1, {"text", 100, kBg}}, {2, {"other", 100, kBg}}}},
        {"deleted there, unchanged here: deleted", one, one, {}, {}, 0, 1},
        {"deleted here, unchanged there: stays deleted", one, {}, one, {}},
        {"deleted there, changed here: stays", one, {{1, look(), "kept"}}, {}, {{1, {"kept", 100, kBg}}}},
        {"deleted here, changed there: comes back", one, {}, {{1, look(), "back"}}, {{1, {"back", 100, kBg}}}},
        {"the new number is free in both versions",
         {{1, look(), "x"}},
         {{1, look(), "a"}, {2, look(), "mine two"}},
         {{1, look(), "b"}, {3, look(), "their three"}},
         {{1, {"a", 100, kBg}}, {2, {"mine two", 100, kBg}}, {3, {"their three", 100, kBg}}, {4, {"b", 100, kBg}}},
         1},
        {"two notes of one number are matched in order",
         {{7, look(), "first"}, {7, look(), "second"}},
         {{7, look(), "first"}, {7, look(), "second edited"}},
         {{7, movedAndColoured(1, 0x123456), "first"}, {7, look(), "second"}},
         {{7, {"first", 1, 0x123456}}, {7, {"second edited", 100, kBg}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected notes stay the same when the sides are exchanged, so which version keeps
        // its number cannot depend on who merges.
        for (bool swapped : {false, true}) {
            SCOPED_TRACE(swapped ? "merged on the other side" : "merged on this side");
            // The last argument is the largest number of notes the merged file may hold, far above
            // what these cases need.
            const MergeOutcome m = notemerge::merge(image(c.base), image(swapped ? c.theirs : c.ours),
                                                    image(swapped ? c.ours : c.theirs), 512);
            EXPECT_EQ(seen(m.merged), c.expected);
            EXPECT_EQ(m.keptTwice.size(), c.keptTwice);
            // The list of deleted notes depends on the side: a note deleted there has to go here,
            // while one deleted here is already gone. The table gives the count for the unswapped
            // order.
            if (!swapped) {
                EXPECT_EQ(m.deleted.size(), c.deleted);
            }
        }
    }
}

// Whichever side merges, the file comes out byte for byte the same, so that
// the next sync changes nothing.
TEST(NoteMerge, BothSidesWriteTheSameBytes)
{
    // Note 1 is edited on both sides and 3 is new on both, so these two are kept twice. Note 2 was
    // moved here and edited there and becomes one note. The sides also list their notes in
    // different orders, which must not show in the bytes.
    const NotesImage base = image({{1, look(), "one"}, {2, look(), "two"}, {5, look(), "five"}});
    const NotesImage ours = image({{2, moved(9), "two"}, {1, look(), "one, mine"}, {3, look(), "new here"}});
    const NotesImage theirs =
        image({{1, look(), "one, theirs"}, {5, look(), "five"}, {2, look(), "two edited"}, {3, look(), "new there"}});
    const MergeOutcome here = notemerge::merge(base, ours, theirs, 512);
    const MergeOutcome there = notemerge::merge(base, theirs, ours, 512);
    EXPECT_EQ(here.merged.fileBytes(), there.merged.fileBytes());
    EXPECT_EQ(here.keptTwice.size(), 2u);
    // Merging the result once more on either side changes nothing.
    EXPECT_TRUE(notemerge::merge(here.merged, here.merged, there.merged, 512).oursUnchanged);
    EXPECT_EQ(seen(here.merged).count(5), 0u) << "five was deleted here and unchanged there";
}

TEST(NoteMerge, TheTemplateMergesPartByPart)
{
    AppearanceFields base, ours, theirs;
    ours.x = 333;                      // moved here
    theirs.backgroundColor = 0xABCDEF; // coloured there
    const MergeOutcome m = notemerge::merge(image({}, base), image({}, ours), image({}, theirs), 512);
    AppearanceFields both = base;
    both.x = 333;
    both.backgroundColor = 0xABCDEF;
    // Compared as parsed bytes, so a change to another part of the template would show as well.
    EXPECT_EQ(m.merged.defaultAppearance, image({}, both).defaultAppearance);
    // Both changed the same part: every side picks the same value.
    AppearanceFields a = base, b = base;
    a.x = 1;
    b.x = 2;
    // There is one template, so a conflict cannot be solved by keeping both versions. Either value
    // would do, as long as both sides choose the same.
    EXPECT_EQ(notemerge::merge(image({}, base), image({}, a), image({}, b), 512).merged.defaultAppearance,
              notemerge::merge(image({}, base), image({}, b), image({}, a), 512).merged.defaultAppearance);
}

TEST(NoteMerge, WhatPassesTheStoreIsKeptApartTheSameOnEverySide)
{
    std::vector<Note> mine, theirs;
    // Odd numbers go to one side and even ones to the other: six new notes without a clash, for a
    // store with room for four.
    for (int i = 1; i <= 6; ++i)
        (i % 2 ? mine : theirs).push_back({uint16_t(i), look(), QByteArray("note ") + QByteArray::number(i)});
    const MergeOutcome here = notemerge::merge(image({}), image(mine), image(theirs), 4);
    const MergeOutcome there = notemerge::merge(image({}), image(theirs), image(mine), 4);
    EXPECT_EQ(here.merged.notes.size(), 4u);
    EXPECT_EQ(here.overflow.size(), 2u);
    // Both sides have to leave out the same two notes, or their files would differ.
    EXPECT_EQ(here.merged.fileBytes(), there.merged.fileBytes());
}

TEST(NoteMerge, DamagedFilesAreNotParsed)
{
    const QByteArray whole = NotesFileBuilder().signature().appearance({}).note(1, look(), "hello").bytes();
    NotesImage out;
    std::string problem;
    // Ends inside the signature, right after its 19 bytes, in the template, in the note's number,
    // in its appearance and one byte before the end of the text. A cut at 85 is left out because
    // signature and template alone form a valid file without notes.
    for (int cut : {0, 10, 19, 40, 86, 90, int(whole.size()) - 1}) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(notesimage::parse(whole.constData(), size_t(cut), &out, &problem));
        EXPECT_FALSE(problem.empty());
    }
    // A text length far beyond the file allocates nothing.
    QByteArray huge = NotesFileBuilder().signature().appearance({}).u16(1).appearance(look()).u32(0xFFFFFFF0u).bytes();
    // The length is also one that wraps in 32 bits: the text would start at 157, and 157 +
    // 0xFFFFFFF0 gives 141, which looks as if it lay within the file.
    EXPECT_FALSE(notesimage::parse(huge.constData(), size_t(huge.size()), &out, &problem));
    ASSERT_TRUE(notesimage::parse(whole.constData(), size_t(whole.size()), &out, &problem));
    // The image was used for the failed attempts before, so equal bytes also show that nothing of
    // them is left in it.
    EXPECT_EQ(QByteArray::fromStdString(out.fileBytes()), whole);
}

}  // namespace
