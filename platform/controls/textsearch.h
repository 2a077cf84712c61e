// Finding a text in the edit control's bytes: a byte search over the text
// as it exports, accepted only where it covers whole characters, so that a
// match is counted in the control's positions.
#pragma once

#include "controls/textcodec.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace textsearch {

// A place in the text: a byte offset on a character boundary and the
// position (insertion point) it is.
struct Place {
    size_t byte = 0;
    int position = 0;
};

struct Match {
    int position = -1;      // -1: none
    int length = 0;         // in positions
};

// The first occurrence of needle in text that starts at or after from and
// begins and ends on characters; needle is in the text's own encoding.
Match findExact(std::string_view text, Place from, std::string_view needle, textcodec::LineEnds ends);

// The needle as the text would hold it: a bare LF is a CR LF in CR LF text.
std::string canonicalNeedle(const char* bytes, size_t n, textcodec::LineEnds ends);

// As findExact, comparing the full case foldings of both texts. The text
// is folded a stretch at a time as the search goes, into a buffer that stays
// in the processor's cache: nothing is kept, nothing large is allocated.
Match findFolded(std::string_view text, Place from, std::string_view needle, textcodec::LineEnds ends);

}  // namespace textsearch
