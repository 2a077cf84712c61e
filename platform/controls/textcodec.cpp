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

// Text that Qt's own UTF-8 encoder turns into the same bytes: no line end
// and no surrogate (so neither an escape nor a lone half).
bool plainText(QStringView text)
{
    // Without branches, so that the compiler can test many units at once.
    unsigned special = 0;
    for (QChar c : text) {
        const unsigned u = c.unicode();
        special |= unsigned(u - 0xD800u < 0x800u) | unsigned(u == 0x2028) | unsigned(u == 0x2029)
            | unsigned(u == '\n');
    }
    return special == 0;
}

}  // namespace

void encode(QStringView text, std::string& out, LineEnds ends)
{
    if (plainText(text)) {
        const QByteArray utf8 = text.toUtf8();
        out.append(utf8.constData(), static_cast<size_t>(utf8.size()));
        return;
    }
    // Written through a pointer into room for the longest result: a UTF-16
    // unit never takes more than three bytes (a surrogate pair four, a line
    // end two).
    const qsizetype n = text.size();
    const size_t base = out.size();
    out.resize(base + 3 * static_cast<size_t>(n));
    char* p = out.data() + base;
    for (qsizetype i = 0; i < n; ++i) {
        char32_t cp = text[i].unicode();
        if (cp < 0x80 && cp != '\n') {   // most of any text
            *p++ = static_cast<char>(cp);
            continue;
        }
        if (isLineEnd(static_cast<char16_t>(cp))) {
            if (ends == LineEnds::CrLf)
                *p++ = '\r';
            *p++ = '\n';
            continue;
        }
        if (QChar::isHighSurrogate(cp) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(static_cast<char16_t>(cp), text[++i].unicode());
            if (cp >= escapeBase) {
                *p++ = static_cast<char>(cp - escapeBase);
                continue;
            }
        }
        if (cp < 0x80) {
            *p++ = static_cast<char>(cp);
        } else if (cp < 0x800) {
            *p++ = static_cast<char>(0xC0 | (cp >> 6));
            *p++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *p++ = static_cast<char>(0xE0 | (cp >> 12));
            *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *p++ = static_cast<char>(0xF0 | (cp >> 18));
            *p++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    out.resize(static_cast<size_t>(p - out.data()));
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
