// A plain top-level window that owns the controls, menus or dialogs under
// test and records every message it gets.
#pragma once

#include "support/messagelog.h"

#include "platform/pmtypes.h"

class OwnerWindow {
public:
    OwnerWindow() = default;
    OwnerWindow(const OwnerWindow&) = delete;
    OwnerWindow& operator=(const OwnerWindow&) = delete;
    ~OwnerWindow() { destroy(); }

    // A visible window of its own class on the desktop; the log starts empty.
    HWND create(LONG x, LONG y, LONG cx, LONG cy, USHORT id = 1);
    void destroy();
    HWND hwnd() const { return hwnd_; }
    // What the window got (one log: a window procedure is a plain function).
    static MessageLog& log();

private:
    HWND hwnd_ = 0;
};
