// Unicode full case folding of UTF-8 text, as the edit control's search
// without case sensitivity compares it.
#pragma once

#include "controls/textcodec.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace casefold {

// The UTF-8 bytes of cp's full case folding ("ß" gives "ss", "É" gives "é")
// written to out, which holds kMaxFolded bytes; returns their count.
constexpr size_t kMaxFolded = 16;
size_t foldCharacter(char32_t cp, char* out);

// The length of a character's folding.
size_t foldedSize(const textcodec::CharSpan& c);

// Folds bytes character by character as the codec reads them, appending to
// out: letters by their full folding, escaped bytes and line ends as they
// are, so that invalid UTF-8 compares exactly.
void foldText(std::string_view bytes, textcodec::LineEnds ends, std::string& out);

}  // namespace casefold
