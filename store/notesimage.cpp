// Splitting a notes file into its records and putting it together again.
#include "store/notesimage.h"

#include <cstring>

namespace {

// Cuts the bytes of a notes file into a default appearance block and note records, and joins them
// again in the same layout. parse walks the buffer once, measuring each block with blockLength
// before copying it; recordBytes and fileBytes write the same fields in the same order, so an
// image parsed whole gives back its exact bytes. part and withPart cut a single block at the
// offsets below and must use the same ranges.
constexpr char kSignature[19] = {'V', 'e', 'l', 'k', 'o', ' ', 'n', 'o', 't', 'e', 's', ' ',
                                 'f', 'i', 'l', 'e', '\r', '\n', 0x1A};
// The fixed fields of an appearance block, before the font text.
constexpr size_t kFixed = 66;
// Byte ranges of the parts: the position and size (0-15) with the restore
// rectangle (20-27); minimized (16-19) with the switches (28-55); colours
// (56-63) with the font (64 to the end).
constexpr size_t kMinimizedAt = 16, kRestoreAt = 20, kSwitchesAt = 28, kLookAt = 56;

// Low byte first, whatever the machine's own order, to match readU16: 0x1234 goes out as 34 12.
void putU16(std::string& out, unsigned v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void putU32(std::string& out, unsigned long v)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

unsigned readU16(const unsigned char* p) { return p[0] | (p[1] << 8); }
unsigned long readU32(const unsigned char* p)
{
    // The upper bytes are widened before the shift: in a plain int, a top byte of 0x80 or more
    // would reach the sign bit and spoil the length.
    return p[0] | (p[1] << 8) | (static_cast<unsigned long>(p[2]) << 16) | (static_cast<unsigned long>(p[3]) << 24);
}

// The length of the appearance block at p, or 0 when the bytes stop inside it.
size_t blockLength(const unsigned char* p, size_t left)
{
    if (left < kFixed)
        return 0;
    // The font text's length sits in the last two fixed bytes. A length of 10 makes a block of 76
    // bytes; with only 70 left the result is 0, which no whole block can have.
    const size_t n = kFixed + readU16(p + 64);
    return n <= left ? n : 0;
}

}  // namespace

std::string NoteImage::recordBytes() const
{
    std::string out;
    out.reserve(2 + appearance.size() + 4 + text.size());
    putU16(out, number);
    out += appearance;
    putU32(out, text.size());
    out += text;
    return out;
}

std::string NotesImage::fileBytes() const
{
    std::string out(kSignature, sizeof kSignature);
    out += defaultAppearance;
    for (const NoteImage& n : notes)
        out += n.recordBytes();
    return out;
}

namespace notesimage {

std::string part(const std::string& a, Part which)
{
    // A block too short to cut counts whole as each of its parts, as substr throws when it starts
    // past the end.
    if (a.size() < kFixed)
        return a;
    switch (which) {
    case Part::rectangle:
        return a.substr(0, kMinimizedAt) + a.substr(kRestoreAt, kSwitchesAt - kRestoreAt);
    case Part::switches:
        return a.substr(kMinimizedAt, kRestoreAt - kMinimizedAt) + a.substr(kSwitchesAt, kLookAt - kSwitchesAt);
    case Part::look:
        return a.substr(kLookAt);
    }
    return a;
}

std::string withPart(const std::string& a, Part which, const std::string& from)
{
    if (a.size() < kFixed || from.size() < kFixed)
        return a;
    std::string out = a;
    switch (which) {
    case Part::rectangle:
        out.replace(0, kMinimizedAt, from, 0, kMinimizedAt);
        out.replace(kRestoreAt, kSwitchesAt - kRestoreAt, from, kRestoreAt, kSwitchesAt - kRestoreAt);
        break;
    case Part::switches:
        out.replace(kMinimizedAt, kRestoreAt - kMinimizedAt, from, kMinimizedAt, kRestoreAt - kMinimizedAt);
        out.replace(kSwitchesAt, kLookAt - kSwitchesAt, from, kSwitchesAt, kLookAt - kSwitchesAt);
        break;
    case Part::look:
        // The one part whose size can differ. The font length at 64 moves with the font text, so
        // the block still measures correctly.
        out.replace(kLookAt, std::string::npos, from, kLookAt, std::string::npos);
        break;
    }
    return out;
}

bool parse(const char* bytes, size_t n, NotesImage* out, std::string* problem)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    *out = {};
    if (n < sizeof kSignature || std::memcmp(bytes, kSignature, sizeof kSignature) != 0) {
        *problem = "is not a notes file or is damaged at its start";
        return false;
    }
    size_t at = sizeof kSignature;
    size_t block = blockLength(p + at, n - at);
    if (!block) {
        *problem = "ends inside its default appearance";
        return false;
    }
    out->defaultAppearance.assign(bytes + at, block);
    at += block;
    while (at < n) {
        NoteImage note;
        // The order matters: each check keeps the next subtraction from wrapping below zero. The
        // last 4 bytes are for the text length.
        if (n - at < 2 || !(block = blockLength(p + at + 2, n - at - 2)) || n - at - 2 - block < 4) {
            *problem = "ends inside a note";
            // Records read before the damage stay in *out.
            return false;
        }
        note.number = static_cast<USHORT>(readU16(p + at));
        note.appearance.assign(bytes + at + 2, block);
        at += 2 + block;
        const unsigned long t = readU32(p + at);
        at += 4;
        // Compared with what is left, as at + t could overflow where size_t is 32 bits.
        if (t > n - at) {
            *problem = "ends inside a note";
            return false;
        }
        note.text.assign(bytes + at, t);
        at += t;
        out->notes.push_back(std::move(note));
    }
    return true;
}

}  // namespace notesimage
