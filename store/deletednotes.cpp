// Reading and writing the file of deleted notes.
#include "store/deletednotes.h"
#include "platform/pmfile.h"
#include "platform/pmstate.h"
#include "store/binaryio.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <sys/stat.h>

namespace {

// An array without a closing zero, so that sizeof is exactly the 22 bytes that are written and
// compared.
constexpr char kSignature[22] = {'V', 'e', 'l', 'k', 'o', ' ', 'd', 'e', 'l', 'e', 't',
                                 'e', 'd', ' ', 'n', 'o', 't', 'e', 's', '\r', '\n', 0x1A};

// A note record: number (2), appearance block (64 fixed bytes, the font
// name's length (2), the font name), text length (4), text.
constexpr size_t kFontLengthAt = 2 + 64;
// 72 bytes: the size of a record whose font name and text are both empty, and so the smallest that
// can be whole.
constexpr size_t kRecordFixed = 2 + 66 + 4;

// The caller must have checked that four bytes lie at the offset. Going through unsigned char
// keeps bytes of 0x80 and above from being sign-extended into the higher ones.
uint32_t u32At(const std::string& s, size_t at)
{
    auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(s[at + i])); };
    return b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24);
}

void putU16(std::string* out, uint16_t v)
{
    out->push_back(char(v & 0xFF));
    out->push_back(char(v >> 8));
}

void putU32(std::string* out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out->push_back(char((v >> (8 * i)) & 0xFF));
}

}  // namespace

// Each length is read only once the size check before it has shown that its bytes are there. A
// font name of 5 bytes and a text of 10 need a record of exactly 72 + 5 + 10 = 87 bytes; a surplus
// byte fails as a missing one does.
bool isWholeNoteRecord(const std::string& record)
{
    if (record.size() < kRecordFixed)
        return false;
    size_t font = static_cast<unsigned char>(record[kFontLengthAt])
        | (size_t(static_cast<unsigned char>(record[kFontLengthAt + 1])) << 8);
    if (record.size() < kRecordFixed + font)
        return false;
    // Held in 64 bits so that a text length near 4 GB cannot wrap the sum round to a small size
    // that matches.
    uint64_t text = u32At(record, kFontLengthAt + 2 + font);
    return record.size() == kRecordFixed + font + text;
}

// A deletion is built in a local and moved to the output only after its last note has passed, so a
// damaged entry leaves no part of itself behind.
std::string readDeletedNotes(FILE* file, std::vector<DeletedNotes::Deletion>* out)
{
    char signature[sizeof(kSignature)];
    if (std::fread(signature, 1, sizeof(signature), file) != sizeof(signature)
        || std::memcmp(signature, kSignature, sizeof(kSignature)) != 0)
        return "is not a file of deleted notes or is damaged at its start";
    for (;;) {
        unsigned char first;
        // One byte is tried and put back, because a file may end only between entries: an end here
        // is a whole file, while an end in any later field is a broken entry.
        if (std::fread(&first, 1, 1, file) != 1)
            return std::feof(file) ? "" : "cannot be read to its end";
        std::ungetc(first, file);
        DeletedNotes::Deletion d;
        uint64_t low = binaryio::readU32(file);
        uint64_t high = binaryio::readU32(file);
        d.time = static_cast<int64_t>(low | (high << 32));
        size_t k = binaryio::readU16(file);
        if (std::feof(file))
            return "ends inside a deletion; the deletions before it were read";
        if (k == 0 || k > DeletedNotes::kMaxNotesPerDeletion)
            return "is damaged; the deletions before the damage were read";
        for (size_t i = 0; i < k; ++i) {
            DeletedNotes::KeptNote kept;
            kept.slot = binaryio::readU16(file);
            uint32_t size = binaryio::readU32(file);
            if (std::feof(file))
                return "ends inside a deletion; the deletions before it were read";
            // A length beyond the end of the file is damage; nothing is
            // allocated for it.
            if (size > binaryio::remaining(file))
                return "ends inside a deletion; the deletions before it were read";
            if (kept.slot >= DeletedNotes::kMaxNotesPerDeletion && kept.slot != DeletedNotes::kNoSlot)
                return "is damaged; the deletions before the damage were read";
            try {
                kept.record.resize(size);
            } catch (const std::bad_alloc&) {
                return "is too large to be read; the deletions before it were read";
            }
            if (std::fread(kept.record.data(), 1, size, file) != size)
                return "ends inside a deletion; the deletions before it were read";
            if (!isWholeNoteRecord(kept.record))
                return "is damaged; the deletions before the damage were read";
            d.notes.push_back(std::move(kept));
        }
        // Marks it as already stored, which lets it expire by age at a later write.
        d.inFile = true;
        out->push_back(std::move(d));
    }
}

// When no copy can be made, protect makes every later write refuse, so the only bytes there are of
// the damaged file stay as they are.
void DeletedNotes::keepDamagedCopy(const char* what)
{
    problem = what;
    damagedCopy = pmfile::keepCopy(path, "damaged", &copyIsLink_);
    if (damagedCopy.empty())
        protect = true;
}

void DeletedNotes::load(const std::string& name)
{
    path = name;
    std::string target = pmfile::resolve(path);
    pmfile::removeStaleTemporaries(pmfile::directoryOf(target));
    struct stat st;
    // No such file, no folder for it yet, or a folder out of reach: no
    // deletions to read; a write that fails there is told when it happens.
    if (stat(target.c_str(), &st) != 0)
        return;
    // Checked before the open, since opening a FIFO for reading would wait until something writes
    // to it.
    if (!S_ISREG(st.st_mode)) {
        problem = "is not a regular file";
        notRegular = protect = true;
        return;
    }
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        keepDamagedCopy("cannot be read");
        return;
    }
    std::string what = readDeletedNotes(file, &deletions);
    std::fclose(file);
    if (!what.empty())
        keepDamagedCopy(what.c_str());
}

bool DeletedNotes::expired(const Deletion& d, int64_t now) const
{
    // Only what the file already held: a deletion is written at least once,
    // whatever the clock says.
    return d.inFile && d.time < now - kKeepSeconds;
}

// Keeps the order of the list, and leaves the list itself alone; write drops the skipped entries
// from memory once the file is saved.
std::string DeletedNotes::fileBytes(int64_t now, bool dropRestored) const
{
    std::string out(kSignature, sizeof(kSignature));
    for (const Deletion& d : deletions) {
        if (expired(d, now) || (dropRestored && d.restored))
            continue;
        // The low half goes first, as readDeletedNotes joins them. Through the unsigned type a
        // time before the epoch survives: -1 becomes two halves of 0xFFFFFFFF and reads back as
        // -1.
        putU32(&out, static_cast<uint32_t>(static_cast<uint64_t>(d.time)));
        putU32(&out, static_cast<uint32_t>(static_cast<uint64_t>(d.time) >> 32));
        putU16(&out, static_cast<uint16_t>(d.notes.size()));
        for (const KeptNote& n : d.notes) {
            putU16(&out, n.slot);
            putU32(&out, static_cast<uint32_t>(n.record.size()));
            out += n.record;
        }
    }
    return out;
}

// The list and its flags change only after the save has succeeded, so a failed write loses nothing
// and can be tried again with the same deletions.
bool DeletedNotes::write(int64_t now, bool dropRestored)
{
    lastError.clear();
    if (protect) {
        lastError = notRegular ? "it is not a regular file" : "it is damaged and no copy of it could be made";
        return false;
    }
    std::string bytes;
    try {
        bytes = fileBytes(now, dropRestored);
    } catch (const std::bad_alloc&) {
        lastError = std::strerror(ENOMEM);
        return false;
    }
    if (!pmstate::makeFolderFor(pmfile::resolve(path), &lastError))
        return false;
    // A hard link kept as the damaged copy shares the file's bytes: only a
    // rename may replace them.
    if (!pmfile::writeWhole(path, bytes.data(), bytes.size(), &lastError, nullptr, !copyIsLink_))
        return false;
    // The same test with the same now as in fileBytes, so that memory ends up holding just what
    // was written. The entries move to a new vector, which makes any pointer obtained from latest
    // invalid.
    std::vector<Deletion> kept;
    for (Deletion& d : deletions)
        if (!expired(d, now) && !(dropRestored && d.restored)) {
            d.inFile = true;
            kept.push_back(std::move(d));
        }
    deletions = std::move(kept);
    return true;
}

bool DeletedNotes::anyNotInFile() const
{
    for (const Deletion& d : deletions)
        if (!d.inFile)
            return true;
    return false;
}

bool DeletedNotes::anyRestored() const
{
    for (const Deletion& d : deletions)
        if (d.restored)
            return true;
    return false;
}

// Searches from the newest back, passing over restored deletions that are still waiting to leave
// the file: of A, B and C with C restored, it gives B. The pointer is into the list and holds only
// until the list changes.
DeletedNotes::Deletion* DeletedNotes::latest()
{
    for (auto it = deletions.rbegin(); it != deletions.rend(); ++it)
        if (!it->restored)
            return &*it;
    return nullptr;
}
