// Switch entries, kept in the order they were added.
#include "shell/tasklist.h"
#include "automation/automation.h"
#include "kernel/wincore.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <unistd.h>

namespace {

struct SwitchEntry {
    HSWITCH handle;
    SWCNTRL data;
};

// Function-local static, so the list is built on first use, whichever call gets here first.
std::vector<SwitchEntry>& entries()
{
    static std::vector<SwitchEntry> list;
    return list;
}

// Counts up from 1 and is not wound back on removal, so a handle kept past its entry's removal
// finds nothing instead of a newer entry.
HSWITCH nextHandle = 1;

// PM's error code for a handle that names no entry.
constexpr ULONG ERROR_INVALID_SWITCH_HANDLE = 0x1201;

// The result points into the vector: use it before anything adds or removes an entry, since either
// can move the elements.
SwitchEntry* findEntry(HSWITCH handle)
{
    auto& list = entries();
    auto it = std::find_if(list.begin(), list.end(), [&](const SwitchEntry& e) { return e.handle == handle; });
    return it == list.end() ? nullptr : &*it;
}

// Titles are bytes; a title that fills the field is cut so that it still ends.
SWCNTRL terminated(const SWCNTRL& in)
{
    SWCNTRL out = in;
    out.szSwtitle[sizeof(out.szSwtitle) - 1] = 0;
    return out;
}

// Called after the list has changed, so a hook that reads the list back sees the new state. Window
// 0, a window already gone and an unset hook are passed over.
void tellFrame(HWND hwnd)
{
    if (hwnd && pmcore::find(hwnd) && pmcore::frameHooks().switchEntryChanged)
        pmcore::frameHooks().switchEntryChanged(hwnd);
}

}  // namespace

namespace pmtasklist {

// When several entries name the window, the one added first wins.
std::optional<std::string> titleOf(HWND hwnd)
{
    for (const SwitchEntry& e : entries())
        if (e.data.hwnd == hwnd)
            return std::string(e.data.szSwtitle);
    return std::nullopt;
}

// Unlike WinRemoveSwitchEntry this tells no frame, as the window is on its way out.
void removeEntriesOf(HWND hwnd)
{
    auto& list = entries();
    list.erase(std::remove_if(list.begin(), list.end(), [&](const SwitchEntry& e) { return e.data.hwnd == hwnd; }),
               list.end());
}

}  // namespace pmtasklist

HSWITCH WinAddSwitchEntry(const SWCNTRL* entry)
{
    if (!entry)
        return NULLHANDLE;
    HSWITCH handle = nextHandle++;
    entries().push_back({handle, terminated(*entry)});
    tellFrame(entry->hwnd);
    return handle;
}

ULONG WinChangeSwitchEntry(HSWITCH handle, const SWCNTRL* entry)
{
    SwitchEntry* e = findEntry(handle);
    if (!e || !entry)
        return ERROR_INVALID_SWITCH_HANDLE;
    // Both values are taken before the overwrite below: the window to notify it of its loss, the
    // process to restore it if the caller passed 0.
    HWND oldHwnd = e->data.hwnd;
    PID pid = e->data.idProcess;
    e->data = terminated(*entry);
    if (!e->data.idProcess)
        e->data.idProcess = pid;    // callers that change a title pass no process
    // An entry moved from window A to window B notifies A, then B; a mere title change notifies
    // its window once.
    if (oldHwnd != entry->hwnd)
        tellFrame(oldHwnd);
    tellFrame(entry->hwnd);
    return 0;
}

ULONG WinRemoveSwitchEntry(HSWITCH handle)
{
    auto& list = entries();
    auto it = std::find_if(list.begin(), list.end(), [&](const SwitchEntry& e) { return e.handle == handle; });
    if (it == list.end())
        return ERROR_INVALID_SWITCH_HANDLE;
    // Copied out first, because the erase invalidates the iterator.
    HWND hwnd = it->data.hwnd;
    list.erase(it);
    tellFrame(hwnd);
    return 0;
}

HSWITCH WinQuerySwitchHandle(HWND hwnd, PID pid)
{
    // A nonzero hwnd decides alone and pid is ignored; only with hwnd 0 is the first entry of the
    // process taken.
    for (const SwitchEntry& e : entries())
        if (hwnd ? e.data.hwnd == hwnd : e.data.idProcess == pid)
            return e.handle;
    return NULLHANDLE;
}

ULONG WinQuerySwitchEntry(HSWITCH handle, SWCNTRL* entry)
{
    SwitchEntry* e = findEntry(handle);
    if (!e || !entry)
        return ERROR_INVALID_SWITCH_HANDLE;
    *entry = e->data;
    return 0;
}

BOOL WinQueryWindowProcess(HWND hwnd, PID* pid, TID* tid)
{
    if (!hwnd || !pmcore::find(hwnd))
        return FALSE;
    // Either output pointer may be null when the caller wants just the other value.
    if (pid)
        *pid = static_cast<PID>(getpid());
    if (tid)
        *tid = 1;   // every window belongs to the one PM thread
    return TRUE;
}

namespace pmauto {

// Returns copies, so the result stays valid while the list changes.
std::vector<SwitchEntrySeen> switchEntries()
{
    std::vector<SwitchEntrySeen> seen;
    for (const SwitchEntry& e : entries())
        seen.push_back({e.handle, e.data.hwnd, e.data.szSwtitle, e.data.uchVisibility});
    return seen;
}

}  // namespace pmauto
