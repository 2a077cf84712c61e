// Accelerator tables from resources, bound as window shortcuts of frames.
#include "frame/acceltable.h"
#include "frame/frame.h"
#include "kernel/wincore.h"
#include "pmres.h"

#include <QAction>
#include <QKeySequence>

#include <vector>

namespace {

// Loaded tables; a handle is an index + 1.
std::vector<std::vector<ACCEL>>& tables()
{
    // Tables are only ever appended, so a handle keeps naming the same table.
    static std::vector<std::vector<ACCEL>> t;
    return t;
}

// Only character entries with a key from 1 to 0x7F give a sequence; for others the result is empty
// and WinSetAccelTable skips the entry.
QKeySequence sequenceOf(const ACCEL& a)
{
    if (!(a.fs & AF_CHAR) || a.key == 0 || a.key > 0x7F)
        return {};
    // Qt's letter keys have the upper-case codes: 'a' (0x61) becomes 0x41, and with AF_CONTROL the
    // result is Ctrl+A. Shift comes from AF_SHIFT alone, not from the letter's case.
    int key = QChar(a.key).toUpper().unicode();
    if (a.fs & AF_SHIFT)
        key |= Qt::SHIFT;
    if (a.fs & AF_CONTROL)
        key |= Qt::CTRL;
    if (a.fs & AF_ALT)
        key |= Qt::ALT;
    return QKeySequence(key);
}

}  // namespace

namespace pmaccel {

void attachFromResource(HWND frame, ULONG id)
{
    // With no table of this id the load gives NULLHANDLE, which just clears the frame's
    // accelerators.
    WinSetAccelTable(0, WinLoadAccelTable(0, NULLHANDLE, id), frame);
}

}  // namespace pmaccel

HACCEL WinLoadAccelTable(HAB, HMODULE, ULONG id)
{
    for (size_t i = 0; i < g_pmResources.accelTableCount; ++i) {
        const ACCELTEMPLATE* t = g_pmResources.accelTables[i];
        if (t && t->id == id) {
            // Copies the template's entries, so loading one id twice gives two handles; the first
            // table loaded gets handle 1.
            tables().emplace_back(t->items, t->items + t->count);
            return static_cast<HACCEL>(tables().size());
        }
    }
    return NULLHANDLE;
}

BOOL WinSetAccelTable(HAB, HACCEL accel, HWND frame)
{
    WindowRecord* rec = pmcore::find(frame);
    QWidget* w = rec ? rec->widget.data() : nullptr;
    if (!w || !rec || !pmcore::isFrame(*rec))
        return FALSE;
    FrameState* st = pmframe::state(frame);
    if (!st)
        return FALSE;
    for (QAction* a : st->accelActions)
        if (a) {
            w->removeAction(a);
            delete a;
        }
    st->accelActions.clear();
    if (accel == NULLHANDLE)
        return TRUE;
    if (accel > tables().size())
        return FALSE;
    for (const ACCEL& entry : tables()[accel - 1]) {
        QKeySequence keys = sequenceOf(entry);
        if (keys.isEmpty())
            continue;
        auto* action = new QAction(w);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        USHORT cmd = entry.cmd;
        // The client is looked up at each key press, so one created later is found too; without a
        // client the frame gets the command. cmd is a copy because the action outlives this loop's
        // entry.
        QObject::connect(action, &QAction::triggered, w, [frame, cmd] {
            HWND target = WinWindowFromID(frame, FID_CLIENT);
            WinPostMsg(target ? target : frame, WM_COMMAND, MPFROMSHORT(cmd), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
        });
        w->addAction(action);
        st->accelActions.push_back(action);
    }
    return TRUE;
}
