// Byte searches over the edit control's text, counted in its positions.
#include "controls/textsearch.h"
#include "controls/casefold.h"

#include <algorithm>
#include <cstring>

namespace textsearch {

namespace {

// Checkpoints of the folding lie this far apart, at character boundaries.
constexpr size_t kCheckpointEvery = 4096;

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

FoldedText::FoldedText(std::string_view text, textcodec::LineEnds ends)
    : ends_(ends)
{
    folded_.reserve(text.size());
    // Folded a stretch at a time, each ending on a character boundary.
    size_t byte = 0;
    while (byte < text.size()) {
        checkpoints_.push_back({byte, folded_.size()});
        size_t end = std::min(byte + kCheckpointEvery, text.size());
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
        // A CR LF line end stays in one stretch.
        if (ends == textcodec::LineEnds::CrLf && end < text.size() && text[end] == '\n' && text[end - 1] == '\r')
            ++end;
        casefold::foldText(text.substr(byte, end - byte), ends, folded_);
        byte = end;
    }
}

size_t FoldedText::foldedOffset(std::string_view text, size_t byte) const
{
    auto it = std::upper_bound(checkpoints_.begin(), checkpoints_.end(), byte,
                               [](size_t b, const Checkpoint& c) { return b < c.byte; });
    if (it == checkpoints_.begin())
        return 0;
    --it;
    Walker w{text, ends_, it->byte, 0, it->folded};
    while (w.byte < byte) {
        w.skipAscii(byte);
        if (w.byte >= byte)
            break;
        const textcodec::CharSpan c = textcodec::charAt(text.data() + w.byte, text.size() - w.byte, ends_);
        w.folded += casefold::foldedSize(c);
        w.byte += c.bytes;
    }
    return w.folded;
}

Match FoldedText::find(std::string_view text, Place from, std::string_view needle) const
{
    std::string key;
    casefold::foldText(needle, ends_, key);
    if (key.empty())
        return {};
    Walker w{text, ends_, from.byte, from.position, foldedOffset(text, from.byte)};
    for (size_t at = w.folded;;) {
        const char* hit = searchBytes(folded_, at, key);
        if (!hit)
            return {};
        const size_t c = static_cast<size_t>(hit - folded_.data());
        w.advanceFoldedTo(c);
        if (w.folded == c) {
            Walker end = w;
            end.advanceFoldedTo(c + key.size());
            if (end.folded == c + key.size())
                return {w.position, end.position - w.position};
        }
        at = c + 1;
    }
}

}  // namespace textsearch
