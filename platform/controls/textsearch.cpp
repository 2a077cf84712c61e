// Byte searches over the edit control's text, counted in its positions.
#include "controls/textsearch.h"
#include "controls/casefold.h"

#include <algorithm>
#include <cstring>
#include <memory>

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

// The end of the stretch from byte: kStretch bytes on, moved on to the end
// of the character it cuts, if any (at most 3 bytes further). Every byte
// that is no continuation byte starts a character (but the LF of a CR LF
// pair); a continuation byte belongs to the character of the lead byte
// before it when that character reaches it, and is one of its own else.
size_t stretchEnd(std::string_view text, size_t byte, textcodec::LineEnds ends)
{
    size_t end = std::min(byte + kStretch, text.size());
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
    // The buffer holds the folding of one stretch, after the last
    // key.size() - 1 folded bytes of the stretch before it, so that a match
    // across the seam is found too. Folded offsets count from `from`.
    const size_t carryMax = key.size() - 1;
    // Not cleared: only what was written is read.
    std::unique_ptr<char[]> buffer(new char[carryMax + casefold::kGrowth * (kStretch + 8)]);
    size_t filled = 0;          // bytes in the buffer
    size_t bufferStart = 0;     // folded offset of buffer[0]
    Walker w{text, ends, from.byte, from.position, 0};
    for (size_t byte = from.byte; byte < text.size();) {
        const size_t end = stretchEnd(text, byte, ends);
        const size_t carry = std::min(filled, carryMax);
        std::memmove(buffer.get(), buffer.get() + filled - carry, carry);
        bufferStart += filled - carry;
        filled = carry + casefold::foldInto(text.data() + byte, end - byte, ends, buffer.get() + carry);
        const std::string_view folded(buffer.get(), filled);
        for (size_t at = 0;;) {
            const char* hit = searchBytes(folded, at, key);
            if (!hit)
                break;
            const size_t c = bufferStart + static_cast<size_t>(hit - buffer.get());
            w.advanceFoldedTo(c);
            if (w.folded == c) {
                Walker endOfMatch = w;
                endOfMatch.advanceFoldedTo(c + key.size());
                if (endOfMatch.folded == c + key.size())
                    return {w.position, endOfMatch.position - w.position};
            }
            at = static_cast<size_t>(hit - buffer.get()) + 1;
        }
        byte = end;
    }
    return {};
}

}  // namespace textsearch
