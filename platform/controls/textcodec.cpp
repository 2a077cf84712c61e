// Lossless bytes-to-document text codec for the edit control.
#include "controls/textcodec.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace textcodec {

namespace {

// Characters Qt's document would not give back as they came, and the escape
// range itself. Tab and LF are the only control characters kept as they are.
bool storedAsEscape(char32_t c)
{
    if (c < 0x20)
        return c != '\t' && c != '\n';
    if (c == 0x2028 || c == 0x2029 || c == 0xFFFC)
        return true;
    if (c >= 0xFDD0 && c <= 0xFDEF)
        return true;
    if ((c & 0xFFFE) == 0xFFFE)   // the noncharacters U+nFFFE and U+nFFFF
        return true;
    return c >= escapeBase;
}

// The length of the well-formed UTF-8 sequence at p (overlong forms,
// surrogates and values above U+10FFFF are not), or 0.
int wellFormed(const unsigned char* p, size_t avail, char32_t& cp)
{
    const unsigned char b0 = p[0];
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    size_t len;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07;
    } else {
        return 0;
    }
    if (avail < len)
        return 0;
    for (size_t k = 1; k < len; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[k] & 0x3F);
    }
    if (len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)))
        return 0;
    if (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))
        return 0;
    return static_cast<int>(len);
}

void append(QString& out, char32_t cp)
{
    if (QChar::requiresSurrogates(cp)) {
        out += QChar(QChar::highSurrogate(cp));
        out += QChar(QChar::lowSurrogate(cp));
    } else {
        out += QChar(static_cast<char16_t>(cp));
    }
}

// Whether the byte is printable ASCII, a tab or an LF: kept as it is.
bool plainByte(unsigned char b) { return (b >= 0x20 && b < 0x80) || b == '\n' || b == '\t'; }

// The end of the run of plain bytes from i: eight at a time while none of
// them is below 0x20 or above 0x7F, which is most of any text.
size_t plainRunEnd(const unsigned char* p, size_t i, size_t n)
{
    constexpr uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
    while (true) {
        for (; i + 8 <= n; i += 8) {
            uint64_t w;
            std::memcpy(&w, p + i, 8);
            if (((w - 0x20 * ones) | w) & highs)
                break;
        }
        // Byte by byte through a word that holds a control or a non-ASCII
        // byte, or through the tail.
        const size_t stop = std::min(i + 8, n);
        while (i < stop && plainByte(p[i]))
            ++i;
        if (i < stop || i == n)
            return i;
    }
}

bool isLineEnd(char16_t u) { return u == '\n' || u == 0x2028 || u == 0x2029; }

}  // namespace

QString decode(const char* bytes, size_t n, LineEnds ends)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    QString out;
    out.reserve(static_cast<qsizetype>(n));
    for (size_t i = 0; i < n;) {
        // Most of any text: printable ASCII, tabs and LFs, widened in runs.
        const size_t run = plainRunEnd(p, i, n);
        if (run > i) {
            out.append(QLatin1StringView(bytes + i, static_cast<qsizetype>(run - i)));
            i = run;
            continue;
        }
        if (ends == LineEnds::CrLf && p[i] == '\r' && i + 1 < n && p[i + 1] == '\n') {
            out += QChar('\n');
            i += 2;
            continue;
        }
        char32_t cp = 0;
        const int len = wellFormed(p + i, n - i, cp);
        if (len && !storedAsEscape(cp)) {
            append(out, cp);
            i += len;
            continue;
        }
        // An ill-formed start byte alone, or every byte of a character the
        // document cannot keep.
        for (int k = 0, count = len ? len : 1; k < count; ++k, ++i)
            append(out, escapeBase + p[i]);
    }
    return out;
}

QString fromOutside(QStringView text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t cp = QChar::surrogateToUcs4(c, text[i + 1]);
            if (cp >= escapeBase) {
                // Four bytes, F4 8F followed by two continuation bytes.
                const unsigned char bytes[] = {static_cast<unsigned char>(0xF0 | (cp >> 18)),
                                               static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F)),
                                               static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F)),
                                               static_cast<unsigned char>(0x80 | (cp & 0x3F))};
                for (unsigned char b : bytes)
                    append(out, escapeBase + b);
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

size_t encodedSize(QStringView text, qsizetype i, qsizetype& step, LineEnds ends)
{
    const char16_t u = text[i].unicode();
    step = 1;
    if (isLineEnd(u))
        return lineEndSize(ends);
    if (u < 0x80)
        return 1;
    if (u < 0x800)
        return 2;
    if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        step = 2;
        return QChar::surrogateToUcs4(u, text[i + 1].unicode()) >= escapeBase ? 1 : 4;
    }
    return 3;   // the rest of the BMP; a lone surrogate takes its 3-byte form
}

size_t encodedLength(QStringView text, LineEnds ends)
{
    size_t bytes = 0;
    for (qsizetype i = 0, step = 1; i < text.size(); i += step)
        bytes += encodedSize(text, i, step, ends);
    return bytes;
}

namespace {

// Whether eight UTF-16 units are all ASCII and none a LF: four units at a
// time in a 64-bit word, as the decoder scans its runs.
inline bool eightPlain(const char16_t* s)
{
    uint64_t a, b;
    std::memcpy(&a, s, sizeof a);
    std::memcpy(&b, s + 4, sizeof b);
    if ((a | b) & 0xFF80FF80FF80FF80ull)
        return false;
    // A unit that is LF is a zero lane once LF is taken away.
    constexpr uint64_t ones = 0x0001000100010001ull, tops = 0x8000800080008000ull, lf = ones * '\n';
    const auto zeroLane = [](uint64_t v) { return ((v - ones) & ~v & tops) != 0; };
    return !zeroLane(a ^ lf) && !zeroLane(b ^ lf);
}

// The encoder. Where starts is given, the offset in out at which each
// paragraph begins is added to it (one after every U+2029, the block break
// of Qt's raw text).
void encodeInto(QStringView text, std::string& out, LineEnds ends, std::vector<size_t>* starts)
{
    const auto* s = reinterpret_cast<const char16_t*>(text.utf16());
    const size_t n = static_cast<size_t>(text.size());
    size_t at = out.size();
    // Room for ASCII, the most of any text; grown where a character takes more.
    out.resize(at + n + 16);
    const auto room = [&](size_t k) {
        if (at + k > out.size())
            out.resize(std::max(out.size() * 2, at + k + 16));
    };
    for (size_t i = 0; i < n;) {
        if (i + 8 <= n && eightPlain(s + i)) {
            room(8);
            char* p = out.data() + at;
            for (int k = 0; k < 8; ++k)
                p[k] = static_cast<char>(s[i + static_cast<size_t>(k)]);
            at += 8;
            i += 8;
            continue;
        }
        room(4);
        char* p = out.data() + at;
        char32_t cp = s[i++];
        if (cp < 0x80 && cp != '\n') {
            *p++ = static_cast<char>(cp);
        } else if (isLineEnd(static_cast<char16_t>(cp))) {
            if (ends == LineEnds::CrLf)
                *p++ = '\r';
            *p++ = '\n';
            if (starts && cp == 0x2029)
                starts->push_back(static_cast<size_t>(p - out.data()));
        } else if (QChar::isHighSurrogate(cp) && i < n && QChar::isLowSurrogate(s[i])) {
            cp = QChar::surrogateToUcs4(static_cast<char16_t>(cp), s[i++]);
            if (cp >= escapeBase) {
                *p++ = static_cast<char>(cp - escapeBase);
            } else {
                *p++ = static_cast<char>(0xF0 | (cp >> 18));
                *p++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
                *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                *p++ = static_cast<char>(0x80 | (cp & 0x3F));
            }
        } else if (cp < 0x800) {
            *p++ = static_cast<char>(0xC0 | (cp >> 6));
            *p++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            // The rest of the BMP; a lone surrogate takes its 3-byte form.
            *p++ = static_cast<char>(0xE0 | (cp >> 12));
            *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
        at = static_cast<size_t>(p - out.data());
    }
    out.resize(at);
}

}  // namespace

void encode(QStringView text, std::string& out, LineEnds ends) { encodeInto(text, out, ends, nullptr); }

void encodeParagraphs(QStringView text, std::string& out, std::vector<size_t>& starts, LineEnds ends)
{
    starts.push_back(out.size());
    encodeInto(text, out, ends, &starts);
}

CharSpan charAt(const char* bytes, size_t avail, LineEnds ends)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    if (p[0] == '\n')
        return {1, 1, false, true, '\n'};
    if (ends == LineEnds::CrLf && p[0] == '\r' && avail > 1 && p[1] == '\n')
        return {2, 1, false, true, '\n'};
    char32_t cp = 0;
    const int len = wellFormed(p, avail, cp);
    if (len && !storedAsEscape(cp))
        return {static_cast<unsigned>(len), cp >= 0x10000 ? 2u : 1u, false, false, cp};
    // Each byte of what decode() escapes is a character of its own: a lone
    // continuation byte is never well-formed, so reading on byte by byte
    // gives the same escapes.
    return {1, 2, true, false, p[0]};
}

}  // namespace textcodec
