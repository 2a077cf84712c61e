// The search without case against a plain reference: texts that mix ASCII
// with characters whose foldings grow or shrink, across the stretches the
// search works in, give the same first match.
#include "controls/casefold.h"
#include "controls/textcodec.h"
#include "controls/textsearch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// The first match the slow way: the text from `from` on folded character by
// character, each character's folded offset and position noted, the key
// compared at every character start and ending on one.
textsearch::Match reference(const std::string& text, size_t fromByte, const std::string& needle,
                            textcodec::LineEnds ends)
{
    std::string key;
    casefold::foldText(needle, ends, key);
    std::string folded;
    std::vector<size_t> starts;
    std::vector<int> positions;
    int p = 0;
    for (size_t b = 0; b < text.size();) {
        const textcodec::CharSpan c = textcodec::charAt(text.data() + b, text.size() - b, ends);
        if (b >= fromByte) {
            starts.push_back(folded.size());
            positions.push_back(p);
            casefold::foldText(std::string_view(text.data() + b, c.bytes), ends, folded);
        }
        b += c.bytes;
        p += int(c.positions);
    }
    starts.push_back(folded.size());
    positions.push_back(p);
    for (size_t i = 0; i + 1 < starts.size(); ++i) {
        if (folded.compare(starts[i], key.size(), key) != 0)
            continue;
        for (size_t j = i + 1; j < starts.size() && starts[j] <= starts[i] + key.size(); ++j)
            if (starts[j] == starts[i] + key.size())
                return {positions[i], positions[j] - positions[i]};
    }
    return {};
}

TEST(TextSearch, FoldedSearchFindsWhatTheReferenceFinds)
{
    const std::vector<std::string> units = {
        "a", "x", "W", "windows", "WINDOWS", "Win", "k", "K", "s", "S",
        "\xE2\x84\xAA",     // Kelvin sign: three bytes that fold to "k"
        "\xC5\xBF",         // long s: folds to "s"
        "\xC3\x9F",         // sharp s: folds to "ss"
        "\xE1\xBA\x9E",     // capital sharp s: three bytes to "ss"
        "\xC4\xB0",         // I with dot: folds to "i" and a combining dot
        "\xC3\xA9", "\xC3\x89", "\xFF", "\x80", "\x01", "\n", "\r\n", "\r", " "};
    const std::vector<std::string> needles = {"windows", "k", "ss", "sk", "i\xCC\x87", "\xC3\xA9", "\xFF",
                                              "kelvin", "w", "\n", "s\ns", "WIN", "\xC3\x9F" "k"};
    std::mt19937 random(7);
    for (int round = 0; round < 60; ++round) {
        // Long runs of one kind, so that whole stretches are ASCII or not.
        std::string text;
        const size_t size = 2000 + random() % 30000;
        while (text.size() < size) {
            const std::string& u = units[random() % units.size()];
            const int repeat = random() % 4 == 0 ? int(random() % 3000) : 1;
            for (int r = 0; r < repeat && text.size() < size; ++r)
                text += u;
        }
        for (textcodec::LineEnds ends : {textcodec::LineEnds::Lf, textcodec::LineEnds::CrLf}) {
            for (const std::string& needle : needles) {
                // From the start, and from a character boundary further on.
                size_t fromByte = 0;
                int fromPosition = 0;
                const size_t target = random() % text.size();
                for (size_t b = 0; b < target;) {
                    const textcodec::CharSpan c = textcodec::charAt(text.data() + b, text.size() - b, ends);
                    if (b + c.bytes > target)
                        break;
                    b += c.bytes;
                    fromByte = b;
                    fromPosition += int(c.positions);
                }
                for (auto [byte, position] : {std::pair<size_t, int>{0, 0}, {fromByte, fromPosition}}) {
                    const textsearch::Match want = reference(text, byte, needle, ends);
                    const textsearch::Match got = textsearch::findFolded(text, {byte, position}, needle, ends);
                    ASSERT_EQ(got.position, want.position)
                        << "round " << round << ", needle " << needle << ", from " << byte;
                    if (want.position >= 0) {
                        ASSERT_EQ(got.length, want.length);
                    }
                }
            }
        }
    }
}

// A match whose characters fold to fewer bytes than they hold (Kelvin signs:
// three bytes, one folded) is found across the end of every stretch.
TEST(TextSearch, AShrinkingMatchIsFoundAcrossAStretchEnd)
{
    const std::string kelvin = "\xE2\x84\xAA";
    for (size_t pad = 8170; pad <= 8200; ++pad) {
        SCOPED_TRACE(pad);
        std::string text;
        while (text.size() < pad)
            text += "\xC3\xA9";   // not ASCII: the stretch is folded
        const int at = int(text.size() / 2);
        for (int i = 0; i < 6; ++i)
            text += kelvin;
        const textsearch::Match m = textsearch::findFolded(text, {0, 0}, "kkkkkk", textcodec::LineEnds::Lf);
        EXPECT_EQ(m.position, at);
        EXPECT_EQ(m.length, 6);
    }
}

}  // namespace
