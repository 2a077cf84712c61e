#include "note/note.h"
#include "note/notewindow.h"
#include "platform/pm.h"
#include "store/binaryio.h"

#include <cstdlib>

Note::Note(NoteStore* store, const NoteAppearance* appearance)
    : store(store)
{
    window = new NoteWindow(this, appearance);
    loadedOk = 1;
}

Note::Note(NoteStore* store, FILE* file, char* buffer, ULONG bufferSize)
    : store(store)
{
    unsigned char raw[2];
    size_t got = std::fread(raw, 1, 2, file);
    if (got == 0 && std::feof(file)) {
        atEndOfFile = 1;
        return;
    }
    if (got != 2)
        return;
    number = static_cast<USHORT>(raw[0] | (raw[1] << 8));

    NoteWindow* w = new NoteWindow(this, file);
    window = w;
    if (std::feof(file))
        return;

    ULONG length = binaryio::readU32(file);
    if (std::feof(file))
        return;
    // A length beyond the end of the file is a record that ends early;
    // nothing is allocated for it.
    if (length > binaryio::remaining(file))
        return;

    char* allocated = nullptr;
    if (!buffer || bufferSize < static_cast<unsigned long long>(length) + 1) {
        allocated = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
        if (!allocated)
            return;
        buffer = allocated;
    }
    if (std::fread(buffer, 1, length, file) != length) {
        std::free(allocated);
        return;
    }
    buffer[length] = 0;

    // Every byte read goes in, zero bytes too: the text is its length, not
    // a string, or whatever follows a zero byte would be lost at the next save.
    WinSendMsg(w->edit, MLM_DISABLEREFRESH, nullptr, nullptr);
    IPT ipt = 0;
    WinSendMsg(w->edit, MLM_SETIMPORTEXPORT, MPFROMP(buffer), MPFROMLONG(length));
    WinSendMsg(w->edit, MLM_IMPORT, MPFROMP(&ipt), MPFROMLONG(length));
    WinSendMsg(w->edit, MLM_ENABLEREFRESH, nullptr, nullptr);

    char title[32];
    std::snprintf(title, sizeof(title), "Note #%d", number);
    WinSetWindowText(w->frame, title);

    std::free(allocated);
    loadedOk = 1;
}

Note::~Note()
{
    if (window) {
        if (WinIsWindow(0, window->frame))
            WinDestroyWindow(window->frame);
        delete window;
    }
}

BOOL Note::write(FILE* file)
{
    ULONG length = 0;
    char* text = window->queryText(&length);
    if (!text)
        return FALSE;
    binaryio::writeU16(file, number);
    window->writeState(file);
    binaryio::writeU32(file, length);
    std::fwrite(text, 1, length, file);
    std::free(text);
    return TRUE;
}
