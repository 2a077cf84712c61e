// Full case folding through ICU, with a fast path for runs of ASCII.
#include "controls/casefold.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace casefold {

namespace {

size_t putUtf8(char32_t cp, char* out)
{
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

size_t utf8Length(char32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

char asciiFold(unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); }

// Folds the ASCII bytes from p on, as many as come before the first other
// byte (or n); returns how many. Sixteen at a time where the processor can.
size_t foldAsciiRun(const char* p, size_t n, char* out)
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i beforeA = _mm_set1_epi8('A' - 1);
    const __m128i afterZ = _mm_set1_epi8('Z' + 1);
    const __m128i bit = _mm_set1_epi8(0x20);
    for (; i + 16 <= n; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        if (_mm_movemask_epi8(v))
            break;   // a byte of 0x80 or more: bytes below it are signed-positive
        const __m128i upper = _mm_and_si128(_mm_cmpgt_epi8(v, beforeA), _mm_cmplt_epi8(v, afterZ));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(v, _mm_and_si128(upper, bit)));
    }
#endif
    for (; i < n && static_cast<unsigned char>(p[i]) < 0x80; ++i)
        out[i] = asciiFold(static_cast<unsigned char>(p[i]));
    return i;
}

}  // namespace

namespace {

size_t foldWithIcu(char32_t cp, char* out)
{
    UChar src[2];
    int32_t srcLength = 0;
    U16_APPEND_UNSAFE(src, srcLength, static_cast<UChar32>(cp));
    UChar folded[4];
    UErrorCode error = U_ZERO_ERROR;
    const int32_t n = u_strFoldCase(folded, 4, src, srcLength, U_FOLD_CASE_DEFAULT, &error);
    if (U_FAILURE(error) || n <= 0 || n > 4)
        return putUtf8(cp, out);
    char buffer[16];
    size_t bytes = 0;
    for (int32_t i = 0; i < n;) {
        UChar32 c;
        U16_NEXT_UNSAFE(folded, i, c);
        bytes += putUtf8(static_cast<char32_t>(c), buffer + bytes);
    }
    // Beyond the growth the buffers are sized for (no Unicode version has
    // such a folding) the character stands for itself.
    if (bytes > kGrowth * utf8Length(cp))
        return putUtf8(cp, out);
    std::memcpy(out, buffer, bytes);
    return bytes;
}

// The foldings of the two-byte characters (Latin, Greek, Cyrillic, ...),
// made once: asking ICU for each character of a long text costs a hundred
// times what reading it does.
struct TwoByteFoldings {
    struct Entry {
        unsigned char length;
        char bytes[kGrowth * 2];
    };
    Entry entries[0x800 - 0x80];

    TwoByteFoldings()
    {
        for (char32_t cp = 0x80; cp < 0x800; ++cp) {
            Entry& e = entries[cp - 0x80];
            e.length = static_cast<unsigned char>(foldWithIcu(cp, e.bytes));
        }
    }
};

const TwoByteFoldings& twoByteFoldings()
{
    static const TwoByteFoldings table;
    return table;
}

}  // namespace

size_t foldCharacter(char32_t cp, char* out)
{
    if (cp < 0x80) {
        out[0] = asciiFold(static_cast<unsigned char>(cp));
        return 1;
    }
    if (cp < 0x800) {
        const TwoByteFoldings::Entry& e = twoByteFoldings().entries[cp - 0x80];
        std::memcpy(out, e.bytes, e.length);
        return e.length;
    }
    // Most other characters (CJK, symbols) have no case at all.
    if (!u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_CHANGES_WHEN_CASEFOLDED))
        return putUtf8(cp, out);
    return foldWithIcu(cp, out);
}

size_t foldedSize(const textcodec::CharSpan& c)
{
    if (c.escaped || c.lineEnd || c.cp < 0x80)
        return c.bytes;
    char buffer[kGrowth * 4];
    return foldCharacter(c.cp, buffer);
}

size_t foldInto(const char* p, size_t n, textcodec::LineEnds ends, char* out)
{
    // ASCII folds to itself but for A..Z, CR LF and control bytes included.
    size_t i = 0, o = 0;
    while (i < n) {
        const size_t run = foldAsciiRun(p + i, n - i, out + o);
        i += run;
        o += run;
        if (i >= n)
            break;
        // A well-formed two-byte character, the commonest after ASCII, is
        // never escaped: straight to its folding. The whole entry is copied;
        // out has room, as the two bytes may grow to kGrowth * 2.
        const auto lead = static_cast<unsigned char>(p[i]);
        if (lead >= 0xC2 && lead <= 0xDF && i + 1 < n && (static_cast<unsigned char>(p[i + 1]) & 0xC0) == 0x80) {
            const char32_t cp = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(p[i + 1]) & 0x3Fu);
            const TwoByteFoldings::Entry& e = twoByteFoldings().entries[cp - 0x80];
            std::memcpy(out + o, e.bytes, sizeof(e.bytes));
            o += e.length;
            i += 2;
            continue;
        }
        const textcodec::CharSpan c = textcodec::charAt(p + i, n - i, ends);
        if (c.escaped) {
            out[o++] = p[i];
        } else {
            o += foldCharacter(c.cp, out + o);
        }
        i += c.bytes;
    }
    return o;
}

void foldText(std::string_view bytes, textcodec::LineEnds ends, std::string& out)
{
    const size_t base = out.size();
    out.resize(base + kGrowth * bytes.size());
    out.resize(base + foldInto(bytes.data(), bytes.size(), ends, out.data() + base));
}

}  // namespace casefold
