/*
 * Creates the main window's frame and client and handles the work that does not depend on how
 * notes are listed. The object's pointer is stored in the client window, where noteListFrameProc
 * finds it for each message. Closing records the window's placement and then saves the notes; a
 * failed save asks the user, who can retry, go on working or quit. Exit takes the same path by
 * sending WM_CLOSE to the client, so a procedure subclassed onto the client sees it first.
 */
#include "notelist/notelistframe.h"
#include "app/globals.h"
#include "app/profile.h"
#include "app/settings.h"
#include "app/windowhelpers.h"
#include "platform/pm.h"
#include "resources/ids.h"
#include "store/notestore.h"

#include <cstdio>

namespace {

bool classRegistered = false;
constexpr PCSZ kListClass = "kmkm.wc.velko.nld";

// Saving at close failed: the user decides rather than the program ending
// silently with the notes unsaved.
enum class CloseChoice { retry, keepWorking, quit };

CloseChoice askAfterFailedSave(NoteListFrame* self)
{
    char text[401];
    std::snprintf(text, sizeof(text),
                  "The notes could not be saved to \"%s\": %s.\n\nIf Velko ends now, the changes since the last "
                  "save are lost.",
                  self->store->fileName, self->store->lastSaveError.c_str());
    MB2INFO info{};
    info.cButtons = 3;
    info.flStyle = MB_ERROR | MB_MOVEABLE;
    info.mb2d[0] = MB2D{"~Try again", 1, 0};
    info.mb2d[1] = MB2D{"~Keep working", 2, 0};
    info.mb2d[2] = MB2D{"~Quit without saving", 3, 0};
    ULONG answer = WinMessageBox2(HWND_DESKTOP, self->frame, text, "FILE ERROR", 0, &info);
    // Any reply other than buttons 1 and 3 counts as keep working, so a box that fails or is
    // dismissed does not lose the notes.
    return answer == 1 ? CloseChoice::retry : answer == 3 ? CloseChoice::quit : CloseChoice::keepWorking;
}

MRESULT onSaveAndClose(NoteListFrame* self, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    WindowData block{};
    captureWindowData(self->frame, &block);
    g_profile->setData(SET_NOTELIST_WD, &block, sizeof(block));
    // Closing repeats the save until it succeeds or the user decides. WM_SAVEAPPLICATION takes the
    // other branch, which asks nothing here.
    if (msg == WM_CLOSE || msg == WM_QUIT) {
        while (!self->store->save(nullptr)) {
            CloseChoice choice = askAfterFailedSave(self);
            if (choice == CloseChoice::keepWorking)
                return nullptr;
            if (choice == CloseChoice::quit)
                break;
        }
    } else {
        self->store->saveAll();
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

NoteListFrame::NoteListFrame(NoteStore* store, ULONG createFlags)
    : store(store)
{
    if (!classRegistered) {
        WinRegisterClass(g_hab, kListClass, noteListFrameProc, CS_SIZEREDRAW, 4);
        classRegistered = true;
    }
    createFlags |= FCF_TASKLIST;
    frame = WinCreateStdWindow(HWND_DESKTOP, 0, &createFlags, kListClass, "Velko", 0, NULLHANDLE, ID_ICON, &client);
    // Stores the pointer as a NoteListFrame, and readers must cast it back to that type first.
    // Messages sent while the window is being created arrive before this line, which is why
    // noteListFrameProc accepts a null pointer.
    WinSetWindowPtr(client, QWL_USER, this);
}

void NoteListFrame::hide() { show(FALSE); }

void NoteListFrame::show(BOOL visible)
{
    // The frame is minimized rather than made invisible, so the user can still bring it back from
    // the task list.
    WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, visible ? SWP_RESTORE : SWP_MINIMIZE);
}

void NoteListFrame::disableUpdate() { WinEnableWindowUpdate(frame, FALSE); }

void NoteListFrame::enableUpdate(BOOL enable) { WinEnableWindowUpdate(frame, enable); }

MRESULT noteListFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    auto* self = static_cast<NoteListFrame*>(WinQueryWindowPtr(hwnd, QWL_USER));
    if (!self)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case CMD_NEWNOTE:
            self->store->newNote();
            break;
        case CMD_EXIT:
            WinSendMsg(self->client, WM_CLOSE, nullptr, nullptr);
            break;
        default:
            break;
        }
        return nullptr;
    case WM_CLOSE:
    case WM_QUIT:
    case WM_SAVEAPPLICATION:
        return onSaveAndClose(self, hwnd, msg, mp1, mp2);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}
