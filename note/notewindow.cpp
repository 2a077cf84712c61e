// Building a note window, its edit control, and reading its text.
#include "note/notewindow.h"
#include "app/globals.h"
#include "app/windowhelpers.h"
#include "note/note.h"
#include "note/noteappearance.h"
#include "platform/pm.h"
#include "resources/ids.h"

#include <cstdlib>
#include <cstring>

namespace {

BOOL noteClassRegistered = 0;
HWND noteMenu = 0;

constexpr PCSZ kNoteClass = "kmkm.wc.velkonote";

}  // namespace

HWND noteMenuHandle() { return noteMenu; }

// Runs first in both constructors and leaves edit at 0, so nothing may be sent to the edit control
// until rebuildEditControl has made one. The frame has no size and is not shown yet; place gives
// it both.
void NoteWindow::initFrame(Note* owner)
{
    note = owner;
    taskListEntry = wordWrap = horizontalScrollBar = verticalScrollBar = titleBarHidden = autoHide = 0;
    reservedFlag = 0;
    edit = 0;
    if (!noteClassRegistered) {
        // One registration serves all note windows. The 4 extra bytes hold the pointer to the
        // NoteWindow that is stored at QWL_USER below.
        WinRegisterClass(g_hab, kNoteClass, noteWindowProc, CS_SIZEREDRAW, 4);
        noteClassRegistered = 1;
    }
    if (!noteMenu)
        noteMenu = WinLoadMenu(HWND_DESKTOP, NULLHANDLE, ID_NOTEMENU);

    // FCF_TASKLIST is left out on purpose of the frame flags: a note enters the task list through
    // addSwitchEntry, under control of taskListEntry.
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON | FCF_NOBYTEALIGN
        | FCF_ICON | FCF_AUTOICON | FCF_ACCELTABLE;
    frame = WinCreateStdWindow(HWND_DESKTOP, FS_MOUSEALIGN, &flags, kNoteClass, nullptr, 0, NULLHANDLE, ID_ICON,
                               &client);
    WinSetWindowPtr(client, QWL_USER, this);
    sysMenu = WinWindowFromID(frame, FID_SYSMENU);
    titleBar = WinWindowFromID(frame, FID_TITLEBAR);
    minMax = WinWindowFromID(frame, FID_MINMAX);
    makeConditionalCascade(noteMenu, CMD_PRINT, CMD_PRINTQUICK);
}

LONG NoteWindow::titleBarHeight()
{
    SWP swp{};
    WinQueryWindowPos(titleBar, &swp);
    return swp.cy;
}

NoteWindow::NoteWindow(Note* owner, const NoteAppearance* appearance)
{
    // The order matters. The title bar is measured before it can be hidden, and the edit control
    // must exist before setAppearance, because colours and font live in that control.
    initFrame(owner);
    LONG t = titleBarHeight();
    rebuildEditControl();
    setAppearance(appearance->backgroundColor, appearance->foregroundColor, appearance->fontNameSize);
    if (appearance->titleBarHidden)
        setTitleBarHidden(TRUE);
    if (appearance->wordWrap) {
        wordWrap = 1;
        WinSendMsg(edit, MLM_SETWRAP, MPFROMSHORT(TRUE), nullptr);
    }
    place(appearance->swp.x, appearance->swp.y, appearance->swp.cx, appearance->swp.cy, appearance->minimized,
          appearance->titleBarHidden, appearance->xRestore, appearance->yRestore, appearance->cxRestore,
          appearance->cyRestore, t);
    // A new note is made to be typed in: it becomes the active window, and
    // the keys go to it. One that starts as its icon waits for the user.
    if (!appearance->minimized)
        WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_ACTIVATE);
}

NoteWindow::NoteWindow(Note* owner, FILE* file)
{
    initFrame(owner);
    // initFrame made no edit control, so readState has to create it before the next line uses it.
    // Clearing the changed flag keeps the text just loaded from counting as the user's edit.
    readState(file);
    WinSendMsg(edit, MLM_SETCHANGED, MPFROMSHORT(FALSE), nullptr);
}

// Places the frame from stored values. A hidden title bar is added back to
// the stored height, since the stored height is the client's share of it.
void NoteWindow::place(LONG x, LONG y, LONG cx, LONG cy, LONG minimized, LONG hiddenTitleBar, SHORT xRestore,
                       SHORT yRestore, SHORT cxRestore, SHORT cyRestore, LONG t)
{
    if (minimized) {
        // Only the restore height gets the title bar back here, as cx and cy belong to the
        // minimized window. With cyRestore 180, t 20 and a hidden title bar, QWS_CYRESTORE becomes
        // 200.
        LONG restoreHeight = cyRestore + (hiddenTitleBar ? t : 0);
        WinSetWindowPos(frame, HWND_TOP, x, y, cx, cy, SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_MINIMIZE);
        // The restore words are written after the minimizing call, since that call fills them from
        // the window's own rectangle and would overwrite anything set earlier.
        WinSetWindowUShort(frame, QWS_XRESTORE, static_cast<USHORT>(xRestore));
        WinSetWindowUShort(frame, QWS_YRESTORE, static_cast<USHORT>(yRestore));
        WinSetWindowUShort(frame, QWS_CXRESTORE, static_cast<USHORT>(cxRestore));
        WinSetWindowUShort(frame, QWS_CYRESTORE, static_cast<USHORT>(restoreHeight));
    } else {
        LONG height = cy + (hiddenTitleBar ? t : 0);
        WinSetWindowPos(frame, HWND_TOP, x, y, cx, height, SWP_SIZE | SWP_MOVE | SWP_SHOW);
    }
}

// Scroll bars are creation styles of the edit control, so changing one means building a new
// control. Text, colours, font and changed flag are taken from the old control before it is
// destroyed and put into the new one. With no old control, the defaults below apply and there is
// no text to carry over.
void NoteWindow::rebuildEditControl()
{
    ULONG background = 0xFFFFEE, foreground = 0;
    char font[64] = "";
    BOOL changed = FALSE;
    char* text = nullptr;
    ULONG length = 0;
    if (edit) {
        text = queryText(&length);
        if (!text) {
            // Without a copy of the text the old control stays, with its
            // scroll bars: the note's text is never given up for a new one.
            ULONG style = WinQueryWindowULong(edit, QWL_STYLE);
            verticalScrollBar = (style & MLS_VSCROLL) ? 1 : 0;
            horizontalScrollBar = (style & MLS_HSCROLL) ? 1 : 0;
            return;
        }
        changed = LONGFROMMR(WinSendMsg(edit, MLM_QUERYCHANGED, nullptr, nullptr)) ? TRUE : FALSE;
        queryAppearance(&background, &foreground, font);
        WinDestroyWindow(edit);
    }
    ULONG style = WS_VISIBLE;
    if (verticalScrollBar)
        style |= MLS_VSCROLL;
    if (horizontalScrollBar)
        style |= MLS_HSCROLL;
    SWP swp{};
    WinQueryWindowPos(client, &swp);
    edit = WinCreateWindow(client, WC_MLE, nullptr, style, 0, 0, swp.cx, swp.cy, client, HWND_TOP, ID_NOTEEDIT,
                           nullptr, nullptr);
    oldEditProc = WinSubclassWindow(edit, editProc);
    setAppearance(background, foreground, font);
    if (wordWrap) {
        wordWrap = 1;
        WinSendMsg(edit, MLM_SETWRAP, MPFROMSHORT(TRUE), nullptr);
    }
    // Refresh is off during the import so that the text does not flicker in. The buffer came from
    // queryText and is owned here, hence the free once the control has its own copy.
    if (text) {
        IPT ipt = 0;
        WinSendMsg(edit, MLM_DISABLEREFRESH, nullptr, nullptr);
        WinSendMsg(edit, MLM_SETIMPORTEXPORT, MPFROMP(text), MPFROMLONG(length));
        WinSendMsg(edit, MLM_IMPORT, MPFROMP(&ipt), MPFROMLONG(length));
        WinSendMsg(edit, MLM_ENABLEREFRESH, nullptr, nullptr);
        std::free(text);
    }
    WinSendMsg(edit, MLM_FORMAT, MPFROMLONG(MLFIE_NOTRANS), nullptr);
    // Set last, because the import itself marks the control as changed. A note with no unsaved
    // edits stays that way across a rebuild.
    WinSendMsg(edit, MLM_SETCHANGED, MPFROMSHORT(changed), nullptr);
}

// Measures the text, allocates one byte more for the terminator, then exports into the buffer. The
// caller owns the result and releases it with std::free. On a failed allocation *textLength is
// left untouched.
char* NoteWindow::queryText(ULONG* textLength)
{
    BOOL wrapped = wordWrap != 0;
    // The length is taken with wrapping off. The flag and the control are switched together and
    // both are put back before the allocation, so the early return on failure leaves wrapping as
    // it was.
    if (wrapped) {
        wordWrap = 0;
        WinSendMsg(edit, MLM_SETWRAP, MPFROMSHORT(FALSE), nullptr);
    }
    ULONG length = LONGFROMMR(WinSendMsg(edit, MLM_QUERYFORMATTEXTLENGTH, MPFROMLONG(0), MPFROMLONG(0xFFFFFFFF)));
    if (wrapped) {
        wordWrap = 1;
        WinSendMsg(edit, MLM_SETWRAP, MPFROMSHORT(TRUE), nullptr);
    }
    char* buffer = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
    if (!buffer)
        return nullptr;
    WinSendMsg(edit, MLM_SETIMPORTEXPORT, MPFROMP(buffer), MPFROMLONG(length));
    IPT ipt = 0;
    ULONG count = length;
    ULONG copied = LONGFROMMR(WinSendMsg(edit, MLM_EXPORT, MPFROMP(&ipt), MPFROMP(&count)));
    // Keeps the terminator inside the buffer: its last valid index is length.
    if (copied > length)
        copied = length;
    buffer[copied] = 0;
    if (textLength)
        *textLength = copied;
    return buffer;
}

// Returns a pointer into buffer, past any leading line breaks, so it lives only as long as the
// buffer does. size must be at least 1. Text that is empty or holds only line breaks in the
// exported part gives an empty string.
char* NoteWindow::firstLine(char* buffer, ULONG size)
{
    std::memset(buffer, 0, size);
    WinSendMsg(edit, MLM_SETIMPORTEXPORT, MPFROMP(buffer), MPFROMLONG(size));
    IPT ipt = 0;
    ULONG count = size;
    WinSendMsg(edit, MLM_EXPORT, MPFROMP(&ipt), MPFROMP(&count));
    buffer[size - 1] = 0;
    char* line = buffer;
    while (*line == '\r' || *line == '\n')
        ++line;
    char* end = line;
    while (*end && *end != '\r' && *end != '\n')
        ++end;
    *end = 0;
    // A cut that falls inside a multi-byte character drops its first bytes
    // rather than showing a broken character.
    if (static_cast<size_t>(end - buffer) == size - 1) {
        char* p = end;
        int continuation = 0;
        // Steps back over at most three UTF-8 continuation bytes to reach the lead byte. If the
        // cut leaves E2 82 of a three-byte character, continuation is 1 but E2 needs 2, so the
        // string ends before E2. With E2 82 AC complete, 2 is enough and the character stays.
        while (p > line && (static_cast<unsigned char>(p[-1]) & 0xC0) == 0x80 && continuation < 3) {
            --p;
            ++continuation;
        }
        if (p > line) {
            unsigned char lead = static_cast<unsigned char>(p[-1]);
            int need = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
            if (need > continuation)
                p[-1] = 0;
        }
    }
    return line;
}
