// The control-program services the application calls.
#pragma once

#include "pmtypes.h"

using APIRET = ULONG;

constexpr APIRET NO_ERROR = 0;
constexpr APIRET ERROR_INVALID_FREQUENCY = 395;

// Sounds a tone of frequency hertz (37 to 32767) for duration
// milliseconds; returns at once, the tone sounding on.
APIRET DosBeep(ULONG frequency, ULONG duration);
