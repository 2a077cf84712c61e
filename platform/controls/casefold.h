// Unicode full case folding of UTF-8 text, as the edit control's search
// without case sensitivity compares it.
#pragma once

#include "controls/textcodec.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace casefold {

// No character folds to more than three times its own bytes ("ΐ", two
// bytes, folds to three characters of two); out buffers are sized by it.
constexpr size_t kGrowth = 3;

// The UTF-8 bytes of cp's full case folding ("ß" gives "ss", "É" gives "é")
// written to out, which holds kGrowth * 4 bytes; returns their count.
size_t foldCharacter(char32_t cp, char* out);

// The length of a character's folding.
size_t foldedSize(const textcodec::CharSpan& c);

// Folds n bytes character by character as the codec reads them, from a
// character boundary on: letters by their full folding, escaped bytes and
// line ends as they are, so that invalid UTF-8 compares exactly. out holds
// kGrowth * n bytes; returns the bytes written.
size_t foldInto(const char* bytes, size_t n, textcodec::LineEnds ends, char* out);

// The same, appended to a string.
void foldText(std::string_view bytes, textcodec::LineEnds ends, std::string& out);

}  // namespace casefold
