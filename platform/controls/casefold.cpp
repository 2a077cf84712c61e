// Full case folding through ICU, with a word-at-a-time path for ASCII.
#include "controls/casefold.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <cstdint>
#include <cstring>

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

char asciiFold(unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); }

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHigh = 0x8080808080808080ull;

// Lower-cases eight ASCII bytes at once: a byte gets 0x20 added exactly
// when it lies in 'A'..'Z'.
uint64_t foldAsciiWord(uint64_t w)
{
    const uint64_t geA = w + kOnes * (0x80 - 'A');
    const uint64_t gtZ = w + kOnes * (0x7F - 'Z');
    return w | (((geA & ~gtZ) & kHigh) >> 2);
}

}  // namespace

size_t foldCharacter(char32_t cp, char* out)
{
    if (cp < 0x80) {
        out[0] = asciiFold(static_cast<unsigned char>(cp));
        return 1;
    }
    UChar src[2];
    int32_t srcLength = 0;
    U16_APPEND_UNSAFE(src, srcLength, static_cast<UChar32>(cp));
    UChar folded[4];
    UErrorCode error = U_ZERO_ERROR;
    const int32_t n = u_strFoldCase(folded, 4, src, srcLength, U_FOLD_CASE_DEFAULT, &error);
    if (U_FAILURE(error) || n <= 0 || n > 4)
        return putUtf8(cp, out);
    size_t bytes = 0;
    for (int32_t i = 0; i < n;) {
        UChar32 c;
        U16_NEXT_UNSAFE(folded, i, c);
        bytes += putUtf8(static_cast<char32_t>(c), out + bytes);
    }
    return bytes;
}

size_t foldedSize(const textcodec::CharSpan& c)
{
    if (c.escaped || c.lineEnd || c.cp < 0x80)
        return c.bytes;
    char buffer[kMaxFolded];
    return foldCharacter(c.cp, buffer);
}

void foldText(std::string_view bytes, textcodec::LineEnds ends, std::string& out)
{
    const char* p = bytes.data();
    const size_t n = bytes.size();
    const size_t base = out.size();
    out.resize(base + n);       // most texts fold to their own size
    size_t o = base;
    size_t i = 0;
    auto room = [&](size_t k) {
        if (o + k > out.size())
            out.resize(std::max(out.size() * 2, o + k + (n - i)));
    };
    while (i < n) {
        // ASCII, eight bytes at a time: it folds to itself but for A..Z.
        while (i + 8 <= n) {
            uint64_t w;
            std::memcpy(&w, p + i, 8);
            if (w & kHigh)
                break;
            room(8);
            w = foldAsciiWord(w);
            std::memcpy(out.data() + o, &w, 8);
            i += 8;
            o += 8;
        }
        if (i >= n)
            break;
        const auto b = static_cast<unsigned char>(p[i]);
        if (b < 0x80) {   // CR LF folds to itself, as every control byte does
            room(1);
            out[o++] = asciiFold(b);
            ++i;
            continue;
        }
        const textcodec::CharSpan c = textcodec::charAt(p + i, n - i, ends);
        room(kMaxFolded);
        if (c.escaped) {
            std::memcpy(out.data() + o, p + i, c.bytes);
            o += c.bytes;
        } else {
            o += foldCharacter(c.cp, out.data() + o);
        }
        i += c.bytes;
    }
    out.resize(o);
}

}  // namespace casefold
