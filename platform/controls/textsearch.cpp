// Byte searches over the edit control's text, counted in its positions.
#include "controls/textsearch.h"
#include "controls/casefold.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace textsearch {

namespace {

// The folded search folds this many bytes of the text at a time.
constexpr size_t kStretch = 8192;

// Steps over whole characters, counting positions (and, when asked, the
// length of their folding).
struct Walker {
    std::string_view text;
    textcodec::LineEnds ends;
    size_t byte = 0;
    int position = 0;
    size_t folded = 0;

    textcodec::CharSpan step()
    {
        const textcodec::CharSpan c = textcodec::charAt(text.data() + byte, text.size() - byte, ends);
        byte += c.bytes;
        position += static_cast<int>(c.positions);
        return c;
    }

    // Plain ASCII goes one position per byte; control bytes are escapes of
    // two positions, so they take the slow step.
    void skipAscii(size_t until)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(text.data());
        until = std::min(until, text.size());
        while (byte < until && p[byte] >= 0x20 && p[byte] < 0x80) {
            ++byte;
            ++position;
            ++folded;
        }
    }

    // Stops at the first boundary at or after offset.
    void advanceTo(size_t offset)
    {
        while (byte < offset) {
            skipAscii(offset);
            if (byte < offset)
                step();
        }
    }

    // Stops at the first boundary whose folded offset is at or after target.
    void advanceFoldedTo(size_t target)
    {
        while (folded < target && byte < text.size()) {
            skipAscii(byte + (target - folded));
            if (folded >= target)
                break;
            const textcodec::CharSpan c = textcodec::charAt(text.data() + byte, text.size() - byte, ends);
            folded += casefold::foldedSize(c);
            byte += c.bytes;
            position += static_cast<int>(c.positions);
        }
    }
};

const char* searchBytes(std::string_view haystack, size_t from, std::string_view needle)
{
    if (from > haystack.size() || needle.size() > haystack.size() - from)
        return nullptr;
    return static_cast<const char*>(
        memmem(haystack.data() + from, haystack.size() - from, needle.data(), needle.size()));
}

// The end of the stretch of about length bytes from byte, moved on to the
// end of the character it cuts, if any (at most 3 bytes further). Every byte
// that is no continuation byte starts a character (but the LF of a CR LF
// pair); a continuation byte belongs to the character of the lead byte
// before it when that character reaches it, and is one of its own else.
size_t stretchEnd(std::string_view text, size_t byte, textcodec::LineEnds ends, size_t length = kStretch)
{
    size_t end = std::min(byte + length, text.size());
    if (end == text.size())
        return end;
    auto continuation = [&](size_t i) { return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; };
    size_t lead = end;
    while (lead > byte && end - lead < 3 && continuation(lead))
        --lead;
    if (lead < end && !continuation(lead)) {
        const textcodec::CharSpan c = textcodec::charAt(text.data() + lead, text.size() - lead, ends);
        end = std::max(end, lead + c.bytes);
    }
    if (ends == textcodec::LineEnds::CrLf && end < text.size() && text[end] == '\n' && text[end - 1] == '\r')
        ++end;
    return end;
}

bool isAscii(const char* p, size_t n)
{
    size_t i = 0;
#if defined(__SSE2__)
    __m128i any = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16)
        any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
    if (_mm_movemask_epi8(any))
        return false;
#endif
    for (; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80)
            return false;
    return true;
}

unsigned char lowerAscii(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

// The bits that fold away when a text byte is compared with a folded key
// byte: the case bit for letters, nothing for the other bytes.
unsigned char foldMask(unsigned char k) { return k >= 'a' && k <= 'z' ? 0x20 : 0; }

// Raw bytes a match of key.size() folded bytes may span: no character's
// folding is less than a third of its bytes (the Kelvin sign, three bytes,
// folds to "k").
size_t spanFor(size_t keySize) { return 3 * keySize + 4; }

// Whether key is the start of the folding of the text from byte on.
bool foldedStartsWith(std::string_view text, size_t byte, std::string_view key, textcodec::LineEnds ends)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data() + byte);
    const size_t left = text.size() - byte;
    // Plain ASCII folds byte by byte.
    size_t i = 0;
    for (; i < key.size() && i < left && p[i] < 0x80; ++i)
        if (lowerAscii(p[i]) != static_cast<unsigned char>(key[i]))
            return false;
    if (i == key.size())
        return true;
    if (i == left)
        return false;
    const size_t end = stretchEnd(text, byte + i, ends, spanFor(key.size() - i));
    std::unique_ptr<char[]> folded(new char[casefold::kGrowth * (end - byte - i) + 8]);
    const size_t n = casefold::foldInto(text.data() + byte + i, end - byte - i, ends, folded.get());
    return n >= key.size() - i && std::memcmp(folded.get(), key.data() + i, key.size() - i) == 0;
}

// Offsets in [from, to) of an ASCII stretch where the key may start: the
// first two bytes match it, case folded; calls found(offset) for each in
// order until it returns true.
template <class Found>
bool scanAscii(std::string_view text, size_t from, size_t to, std::string_view key, Found found)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto k0 = static_cast<unsigned char>(key[0]);
    const unsigned char m0 = foldMask(k0);
    const bool two = key.size() > 1;
    const auto k1 = two ? static_cast<unsigned char>(key[1]) : 0;
    const unsigned char m1 = two ? foldMask(k1) : 0;
    size_t i = from;
#if defined(__SSE2__)
    const __m128i v0 = _mm_set1_epi8(static_cast<char>(k0)), mask0 = _mm_set1_epi8(static_cast<char>(m0));
    const __m128i v1 = _mm_set1_epi8(static_cast<char>(k1)), mask1 = _mm_set1_epi8(static_cast<char>(m1));
    for (; i + 17 <= text.size() && i + 16 <= to; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        int hits = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(a, mask0), v0));
        if (two && hits) {
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
            hits &= _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(b, mask1), v1));
        }
        while (hits) {
            const int bit = __builtin_ctz(static_cast<unsigned>(hits));
            if (found(i + static_cast<size_t>(bit)))
                return true;
            hits &= hits - 1;
        }
    }
#endif
    for (; i < to; ++i)
        if ((p[i] | m0) == k0 && (!two || (i + 1 < text.size() && (p[i + 1] | m1) == k1)) && found(i))
            return true;
    return false;
}

}  // namespace

Match findExact(std::string_view text, Place from, std::string_view needle, textcodec::LineEnds ends)
{
    if (needle.empty())
        return {};
    Walker w{text, ends, from.byte, from.position};
    for (size_t at = from.byte;;) {
        const char* hit = searchBytes(text, at, needle);
        if (!hit)
            return {};
        const size_t c = static_cast<size_t>(hit - text.data());
        w.advanceTo(c);
        if (w.byte == c) {
            Walker end = w;
            end.advanceTo(c + needle.size());
            if (end.byte == c + needle.size())
                return {w.position, end.position - w.position};
        }
        at = c + 1;
    }
}

std::string canonicalNeedle(const char* bytes, size_t n, textcodec::LineEnds ends)
{
    if (ends == textcodec::LineEnds::Lf)
        return std::string(bytes, n);   // the codec gives LF text back as it is
    std::string out;
    textcodec::encode(textcodec::decode(bytes, n, ends), out, ends);
    return out;
}

Match findFolded(std::string_view text, Place from, std::string_view needle, textcodec::LineEnds ends)
{
    std::string key;
    casefold::foldText(needle, ends, key);
    if (key.empty() || from.byte >= text.size())
        return {};
    const bool asciiKey = isAscii(key.data(), key.size());
    // Each stretch looks for the matches that start in it, reading on past
    // its end as far as a match may reach. Folded offsets count from `from`.
    const size_t reach = spanFor(key.size());
    std::unique_ptr<char[]> buffer;
    size_t foldedStart = 0;     // folded offset of the stretch's first byte
    Walker w{text, ends, from.byte, from.position, 0};
    Match match;
    // A byte match at folded offset c counts where it covers whole characters.
    auto accept = [&](size_t c) {
        w.advanceFoldedTo(c);
        if (w.folded != c)
            return false;
        Walker endOfMatch = w;
        endOfMatch.advanceFoldedTo(c + key.size());
        if (endOfMatch.folded != c + key.size())
            return false;
        match = {w.position, endOfMatch.position - w.position};
        return true;
    };
    for (size_t byte = from.byte; byte < text.size();) {
        const size_t end = stretchEnd(text, byte, ends);
        if (asciiKey && isAscii(text.data() + byte, end - byte)) {
            // ASCII folds byte by byte: no folded copy, only the places where
            // the key's first bytes are.
            if (scanAscii(text, byte, end, key, [&](size_t at) {
                    return foldedStartsWith(text, at, key, ends) && accept(foldedStart + (at - byte));
                }))
                return match;
            foldedStart += end - byte;
        } else {
            const size_t beyond = stretchEnd(text, end, ends, reach);
            if (!buffer)
                buffer.reset(new char[casefold::kGrowth * (kStretch + reach + 8) + 8]);
            const size_t own = casefold::foldInto(text.data() + byte, end - byte, ends, buffer.get());
            const size_t filled = own + casefold::foldInto(text.data() + end, beyond - end, ends, buffer.get() + own);
            const std::string_view folded(buffer.get(), filled);
            for (size_t at = 0;;) {
                const char* hit = searchBytes(folded, at, key);
                const size_t h = hit ? static_cast<size_t>(hit - buffer.get()) : own;
                if (h >= own)
                    break;
                if (accept(foldedStart + h))
                    return match;
                at = h + 1;
            }
            foldedStart += own;
        }
        byte = end;
    }
    return {};
}

}  // namespace textsearch
