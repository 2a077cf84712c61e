// Moving a note window's whole state to and from the notes file. The
// window part of a note record has the layout of an appearance block.
#include "note/note.h"
#include "note/noteappearance.h"
#include "note/notewindow.h"
#include "platform/pm.h"

#include <cstring>

BOOL NoteWindow::writeState(FILE* file)
{
    NoteAppearance state;
    captureState(&state);
    // captureState leaves the raw SWP_MINIMIZE bit here, and the record stores a plain 0 or 1. It
    // also reports no task-list entry, so the real switch is filled in next.
    state.minimized = state.minimized ? 1 : 0;
    state.taskListEntry = taskListEntry;
    return state.write(file);
}

BOOL NoteWindow::readState(FILE* file)
{
    // Taken before the title bar can be hidden below, and handed to place at the end.
    LONG t = titleBarHeight();
    NoteAppearance state(file);
    verticalScrollBar = state.verticalScrollBar;
    horizontalScrollBar = state.horizontalScrollBar;
    autoHide = state.autoHide;
    reservedFlag = state.reservedFlag;

    // The scroll bar switches must be set by now. Colours, font and word wrap come after the
    // rebuild because they are applied to the edit control itself.
    rebuildEditControl();
    setAppearance(state.backgroundColor, state.foregroundColor, state.fontNameSize);
    if (state.titleBarHidden)
        setTitleBarHidden(TRUE);
    if (state.wordWrap) {
        wordWrap = 1;
        WinSendMsg(edit, MLM_SETWRAP, MPFROMSHORT(TRUE), nullptr);
    }
    // The second test keeps a note that already has an entry from getting another.
    if (state.taskListEntry && taskListEntry != 1) {
        taskListEntry = 1;
        addSwitchEntry();
    }
    place(state.swp.x, state.swp.y, state.swp.cx, state.swp.cy, state.minimized, state.titleBarHidden,
          state.xRestore, state.yRestore, state.cxRestore, state.cyRestore, t);
    return TRUE;
}

// Shared by records and the template for new notes, so the task-list entry is reported as 0 and
// writeState adds the real value.
void NoteWindow::captureState(NoteAppearance* appearance)
{
    WinQueryWindowPos(frame, &appearance->swp);
    appearance->minimized = static_cast<LONG>(appearance->swp.fl & SWP_MINIMIZE);
    // These window words are unsigned; the cast brings back positions left of or below the origin,
    // so 65516 becomes -20.
    appearance->xRestore = static_cast<SHORT>(WinQueryWindowUShort(frame, QWS_XRESTORE));
    appearance->yRestore = static_cast<SHORT>(WinQueryWindowUShort(frame, QWS_YRESTORE));
    appearance->cxRestore = static_cast<SHORT>(WinQueryWindowUShort(frame, QWS_CXRESTORE));
    appearance->cyRestore = static_cast<SHORT>(WinQueryWindowUShort(frame, QWS_CYRESTORE));
    // Emptied first, so a window without a font of its own yields an empty name.
    appearance->fontNameSize[0] = 0;
    queryAppearance(&appearance->backgroundColor, &appearance->foregroundColor, appearance->fontNameSize);
    appearance->titleBarHidden = titleBarHidden;
    appearance->verticalScrollBar = verticalScrollBar;
    appearance->horizontalScrollBar = horizontalScrollBar;
    appearance->wordWrap = wordWrap;
    appearance->autoHide = autoHide;
    appearance->reservedFlag = reservedFlag;
    appearance->taskListEntry = 0;
}
