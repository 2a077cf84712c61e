/*
 * Holds a note window's look and moves it between memory, a file and a live window. Fixed fields
 * come first, one by one, and the font name follows with its length in front of it. read and write
 * have to keep the same order and widths, or blocks already stored would be read out of step. The
 * constructors for a file and for a window start from the built-in defaults and then overwrite
 * them, the latter through the window's captureState.
 */
#include "note/noteappearance.h"
#include "note/notewindow.h"
#include "store/binaryio.h"

#include <cstring>

using namespace binaryio;

NoteAppearance::NoteAppearance()
{
    swp.cy = 100;
    swp.cx = 100;
    swp.y = 0;
    swp.x = 0;
}

NoteAppearance::NoteAppearance(FILE* file)
    : NoteAppearance()
{
    read(file);
}

NoteAppearance::NoteAppearance(NoteWindow* window)
    : NoteAppearance()
{
    window->captureState(this);
}

BOOL NoteAppearance::read(FILE* file)
{
    swp.x = readS32(file);
    swp.y = readS32(file);
    swp.cx = readS32(file);
    swp.cy = readS32(file);
    minimized = readS32(file);
    xRestore = readS16(file);
    yRestore = readS16(file);
    cxRestore = readS16(file);
    cyRestore = readS16(file);
    titleBarHidden = readS32(file);
    verticalScrollBar = readS32(file);
    horizontalScrollBar = readS32(file);
    wordWrap = readS32(file);
    autoHide = readS32(file);
    reservedFlag = readS32(file);
    taskListEntry = readS32(file);
    backgroundColor = readU32(file);
    foregroundColor = readU32(file);
    // The length comes from the file and can exceed the array, so it goes to readBytes together
    // with the room there is.
    USHORT n = readU16(file);
    // Only 63 bytes fit with the terminator; the rest of a longer name is
    // skipped so that what follows is read from its own place.
    std::memset(fontNameSize, 0, sizeof(fontNameSize));
    readBytes(file, fontNameSize, sizeof(fontNameSize) - 1, n);
    // TRUE does not vouch for a complete block: the Note constructor that loads records asks feof
    // once its window is built.
    return TRUE;
}

BOOL NoteAppearance::write(FILE* file) const
{
    writeU32(file, static_cast<ULONG>(swp.x));
    writeU32(file, static_cast<ULONG>(swp.y));
    writeU32(file, static_cast<ULONG>(swp.cx));
    writeU32(file, static_cast<ULONG>(swp.cy));
    writeU32(file, static_cast<ULONG>(minimized));
    writeU16(file, static_cast<USHORT>(xRestore));
    writeU16(file, static_cast<USHORT>(yRestore));
    writeU16(file, static_cast<USHORT>(cxRestore));
    writeU16(file, static_cast<USHORT>(cyRestore));
    writeU32(file, static_cast<ULONG>(titleBarHidden));
    writeU32(file, static_cast<ULONG>(verticalScrollBar));
    writeU32(file, static_cast<ULONG>(horizontalScrollBar));
    writeU32(file, static_cast<ULONG>(wordWrap));
    writeU32(file, static_cast<ULONG>(autoHide));
    writeU32(file, static_cast<ULONG>(reservedFlag));
    writeU32(file, static_cast<ULONG>(taskListEntry));
    writeU32(file, backgroundColor);
    writeU32(file, foregroundColor);
    // The name goes out without its terminator, after its length: "10.Courier" is stored as 10 and
    // ten bytes, an empty name as 0 and nothing more.
    size_t n = strnlen(fontNameSize, sizeof(fontNameSize) - 1);
    writeU16(file, static_cast<USHORT>(n));
    std::fwrite(fontNameSize, 1, n, file);
    return TRUE;
}
