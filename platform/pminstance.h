// One running copy of the program per working directory: a later start hands
// its request to the copy already running there and ends.
#pragma once

#include "pmtypes.h"

// What a later start asks of the running copy: to bring its main window to
// the front, or a command for its main window.
constexpr USHORT DIRREQ_SHOW = 0;

constexpr ULONG DIRCLAIM_OWN = 0;        // no other copy runs here: this one does now
constexpr ULONG DIRCLAIM_HANDED = 1;     // the running copy took the request: end with status 0
constexpr ULONG DIRCLAIM_NO_ANSWER = 2;  // a copy runs here but took no request

// Claims the current directory (by its device and inode) for this process
// with a lock in the user's runtime directory that the system releases when
// the process ends, however it ends. Where another process holds it, hands
// request (DIRREQ_SHOW or a command id) to it, with the start-up
// notification id or the moment of the start, so that the window it brings
// forward may take the focus; touches no file of the directory. A runtime
// directory that cannot be used leaves the claim unchecked: DIRCLAIM_OWN.
ULONG WinClaimDirectory(USHORT request);

// Serves the requests of later starts once the message loop runs:
// DIRREQ_SHOW shows, restores and activates frame; a command is sent to
// client as WM_COMMAND, and a frame the command creates is activated. Both
// may take the focus from another program, as the user's own start does.
// firstRequest is this start's own request, served the same way
// (DIRREQ_SHOW: nothing to do). frame NULLHANDLE stops serving: later
// starts then wait while this process ends (it keeps the claim until it is
// gone) and run in its place.
// Only DIRREQ_SHOW and the commands of the list (count of them) are taken
// from later starts; any other request is refused unanswered.
BOOL WinServeDirectory(HWND frame, HWND client, USHORT firstRequest, const USHORT* commands = nullptr,
                       ULONG count = 0);
