// The lossless mapping between the edit control's bytes and the text of its
// Qt document.
//
// Bytes are UTF-8 with LF line ends. Every byte sequence must come back out
// unchanged, yet Qt's document cannot hold everything UTF-8 can say: it turns
// CR, U+2029 and its frame markers U+FDD0/U+FDD1 into block breaks, draws
// U+FFFC as an object, and no QString holds invalid UTF-8. Such bytes are kept
// as escapes: byte b becomes the private-use character U+10FF00 + b. A real
// character of that range in the input is itself kept as escaped bytes, so
// the document never holds an escape that does not stand for a byte.
#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <string>
#include <vector>

namespace textcodec {

constexpr char32_t escapeBase = 0x10FF00;

// Line ends of the exchanged bytes: LF, or CR LF (the CR LF pair is one line
// end on the way in, every line end is CR LF on the way out).
enum class LineEnds { Lf, CrLf };

// Bytes to document text; each line end becomes '\n'.
QString decode(const char* bytes, size_t n, LineEnds ends = LineEnds::Lf);

// Document text to bytes, appended to out. '\n' and the line and paragraph
// separators give a line end.
void encode(QStringView text, std::string& out, LineEnds ends = LineEnds::Lf);
// The same for the raw text of a whole document, whose paragraphs U+2029
// parts: the offset in out at which each paragraph's bytes begin is added
// to starts, the first one's included.
void encodeParagraphs(QStringView text, std::string& out, std::vector<size_t>& starts,
                      LineEnds ends = LineEnds::Lf);

// Text from outside the program (typed, or committed by an input method)
// with every character of the escape range replaced by the escapes of its
// own UTF-8 bytes, as decode() keeps it: an escape in the document always
// stands for a byte the program gave, so typing the mark that shows a zero
// byte or a CR never makes one.
QString fromOutside(QStringView text);

// The bytes of the one character at text[i]; step is set to the UTF-16 units
// it takes (1 or 2).
size_t encodedSize(QStringView text, qsizetype i, qsizetype& step, LineEnds ends = LineEnds::Lf);

// The bytes of a whole text.
size_t encodedLength(QStringView text, LineEnds ends = LineEnds::Lf);

inline size_t lineEndSize(LineEnds ends) { return ends == LineEnds::CrLf ? 2 : 1; }

// One document character as decode() reads it from bytes: how many bytes it
// takes, how many positions (UTF-16 units) it becomes, and what it is.
struct CharSpan {
    unsigned bytes;
    unsigned positions;
    bool escaped;       // a byte kept as an escape: compared as that byte
    bool lineEnd;
    char32_t cp;        // the character, unless escaped
};
// The character at p, avail > 0 bytes being left. Read from a character
// boundary on, the spans are exactly the characters decode() makes.
CharSpan charAt(const char* p, size_t avail, LineEnds ends = LineEnds::Lf);

}  // namespace textcodec
