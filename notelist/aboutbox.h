// The product information box (dialog 3), modal to the window that opens it.
#pragma once

#include "platform/pmtypes.h"

void showAboutBox(HWND owner);
MRESULT aboutBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
