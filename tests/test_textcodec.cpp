// The encoder of document text against the character-by-character rule:
// long ASCII runs (taken eight units at a time) with line ends, separators,
// escapes and surrogates at every offset within a run, in both line-end
// formats, and where each paragraph's bytes begin.
#include "controls/textcodec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using textcodec::LineEnds;

// The rule, one character at a time.
std::string reference(const std::u16string& text, LineEnds ends, std::vector<size_t>* starts = nullptr)
{
    std::string out;
    // The first paragraph begins at byte 0 even in an empty text, so there is one start more than
    // there are U+2029 separators.
    if (starts)
        starts->push_back(0);
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        // Each of the three characters becomes the same line end, but U+2029 alone opens a
        // paragraph, whose start is taken after the line end is written. With CrLf, "a", U+2029,
        // "b" gives "a\r\nb" and the starts 0 and 3.
        if (cp == '\n' || cp == 0x2028 || cp == 0x2029) {
            out += ends == LineEnds::CrLf ? "\r\n" : "\n";
            if (starts && cp == 0x2029)
                starts->push_back(out.size());
            continue;
        }
        // A high half counts as a pair only when a low half follows; ++i then consumes that low
        // half. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A lone half keeps its value
        // and is written as three bytes below.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
        // Tested before the UTF-8 ranges: an escape stands for one raw byte and must not reach the
        // four-byte branch.
        if (cp >= textcodec::escapeBase) {
            out += static_cast<char>(cp - textcodec::escapeBase);
        } else if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            // A lone half such as D800 also ends here and becomes ED A0 80.
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

TEST(TextCodecTest, EncodesEveryCharacterAtEveryPlaceInALongRun)
{
    // An escaped zero byte, a pair, a lone half of each kind.
    const std::u16string specials[] = {
        u"\n", u"\u2028", u"\u2029", u"\u00E9", u"\u20AC", std::u16string{0xDBFF, 0xDF00}, u"\U0001F600",
        std::u16string(1, char16_t(0xD800)), std::u16string(1, char16_t(0xDC00)), u"\u007F",
    };
    for (const std::u16string& special : specials)
        for (size_t at = 0; at <= 20; ++at)
            for (LineEnds ends : {LineEnds::Lf, LineEnds::CrLf}) {
                std::u16string text(24, u'a');
                // The 24 letters, a to x, all differ, so a dropped, doubled or moved unit shows in
                // the comparison.
                for (size_t i = 0; i < text.size(); ++i)
                    text[i] = static_cast<char16_t>(u'a' + i % 26);
                text.insert(at, special);
                SCOPED_TRACE(testing::Message() << "U+" << std::hex << int(special[0]) << " at " << std::dec << at
                                                << (ends == LineEnds::CrLf ? " CR LF" : " LF"));
                const QStringView view(text.data(), static_cast<qsizetype>(text.size()));
                // The output starts non-empty because encode has to append to what the string
                // holds, not replace it.
                std::string bytes = "kept";
                textcodec::encode(view, bytes, ends);
                EXPECT_EQ(bytes, "kept" + reference(text, ends));

                std::vector<size_t> starts, expected;
                std::string paragraphs;
                textcodec::encodeParagraphs(view, paragraphs, starts, ends);
                EXPECT_EQ(paragraphs, reference(text, ends, &expected));
                EXPECT_EQ(starts, expected);
            }
}

}  // namespace
