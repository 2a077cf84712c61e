// Guarding the files a program keeps: whether writing a name the user gave
// would reach one of them, whatever path or link leads there.
#pragma once

#include <string>
#include <vector>

namespace pmfile {

// What a write to a name would reach.
enum class Reach {
    nothing,
    keptFile,       // one of the kept files itself (any link or path to it)
    keptCopy,       // a copy kept beside it: "<name>.<what>-..." (keepCopy)
    temporary,      // a temporary file its safe saves write first
    syncCopy,       // a sync program's copy of it or its temporary file
    folder,         // a file in one of the guarded folders
};

struct Reached {
    Reach how = Reach::nothing;
    std::string of;     // the kept file's or the folder's name, as given
};

// Whether opening name for writing would write over one of the files, or
// a file held for them (their kept copies, the temporaries of their saves,
// the copies sync programs make of them, in the folder each is named in or
// really lives in), or any file in or below one of the folders. Files are
// compared by device and inode and by their canonical paths, never by the
// text of the name; a name that does not exist yet is reached when it would
// be created as one of them.
Reached reachedByWriting(const std::string& name, const std::vector<std::string>& files,
                         const std::vector<std::string>& folders);

}  // namespace pmfile
