// The notes file as bytes in memory, record by record, for comparing and
// merging versions of it without building windows.
#pragma once

#include "platform/pmtypes.h"

#include <cstddef>
#include <string>
#include <vector>

// One note as its record holds it: the number, the appearance block's bytes
// as they stand, and the text.
struct NoteImage {
    USHORT number = 0;
    std::string appearance;
    std::string text;

    // The record's bytes as the file holds them.
    std::string recordBytes() const;
    bool operator==(const NoteImage&) const = default;
};

struct NotesImage {
    std::string defaultAppearance;
    std::vector<NoteImage> notes;

    // The whole file: signature, default appearance, records.
    std::string fileBytes() const;
    bool operator==(const NotesImage&) const = default;
};

namespace notesimage {

// The parts of an appearance block that change independently: where the
// window is (position, size and restore rectangle), its switches (minimized
// and the decoration switches) and its look (colours and font).
enum class Part { rectangle, switches, look };
constexpr Part kParts[] = {Part::rectangle, Part::switches, Part::look};

// The bytes of one part of an appearance block.
std::string part(const std::string& appearance, Part which);
// The block with one part replaced by the same part of another block.
std::string withPart(const std::string& appearance, Part which, const std::string& from);

// Reads a whole notes file. False, with the reason, for bytes that are not a
// notes file or that stop inside a record; nothing is allocated beyond what
// the bytes hold.
bool parse(const char* bytes, size_t n, NotesImage* out, std::string* problem);

}  // namespace notesimage
