// The name every safe save gives the temporary file it writes first.
#pragma once

namespace pmfile {

// Followed by six random characters (mkstemp).
constexpr char kSaveTemporaryPrefix[] = ".velko-save-";

}  // namespace pmfile
