// Velko's state directory ($XDG_STATE_HOME/velko): what the program keeps
// about a notes directory outside it, so that a synced notes folder carries
// none of it.
#pragma once

#include <string>

namespace pmstate {

// $XDG_STATE_HOME/velko, or ~/.local/state/velko where that is unset, empty
// or not an absolute path.
std::string directory();

// The state file of one kind ("deleted", ...) for a notes directory:
// "<directory()>/<last part of its canonical path>-<16 hex digits of a hash
// of that path>.<kind>". The readable part helps a person; the hash keeps two
// directories of the same name apart. Every kind of one directory shares
// the stem.
std::string fileFor(const std::string& notesDirectory, const char* kind);

// Creates the folder that will hold path (and its parents), readable by the
// user alone. False with the reason in *error.
bool makeFolderFor(const std::string& path, std::string* error);

}  // namespace pmstate
