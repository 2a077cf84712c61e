// Finding a text in the edit control's bytes: a byte search over the text
// as it exports, accepted only where it covers whole characters, so that a
// match is counted in the control's positions.
#pragma once

#include "controls/textcodec.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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

// The text folded for searching without case, with checkpoints that map
// byte offsets of the text to offsets of the folding. Built once per text
// and kept until the text changes.
class FoldedText {
public:
    FoldedText(std::string_view text, textcodec::LineEnds ends);

    // As findExact, comparing the full case foldings of both texts; text
    // must be the text this was built from.
    Match find(std::string_view text, Place from, std::string_view needle) const;

private:
    struct Checkpoint {
        size_t byte;
        size_t folded;
    };
    size_t foldedOffset(std::string_view text, size_t byte) const;

    textcodec::LineEnds ends_;
    std::string folded_;
    std::vector<Checkpoint> checkpoints_;
};

}  // namespace textsearch
