// Control-program services: the beep, and the system's streams with its
// device names.
#pragma once

#include "pmtypes.h"

#include <cstdio>

using APIRET = ULONG;

constexpr APIRET NO_ERROR = 0;
constexpr APIRET ERROR_INVALID_FREQUENCY = 395;

// Sounds a tone of frequency hertz (37 to 32767) for duration
// milliseconds; returns at once, the tone sounding on.
APIRET DosBeep(ULONG frequency, ULONG duration);

namespace pmdos {

// Opens a C library stream as this system does. A name that is a device
// ("PRN", "LPT1" to "LPT3" or "NUL", in any case, with no directory) opens
// the device: PRN is a job for the default printer, fed to the standard
// input of the system's `lp` command, whose exit status the closing
// checks; LPTn is /dev/lp(n-1); NUL discards what it is given. A stream opened for writing in text mode
// (no "b" in the mode) turns every LF into CR LF. On failure, null with
// errno set; an error while writing or closing makes fclose return EOF
// with errno telling the first error.
FILE* fopen(const char* name, const char* mode);

// After fclose of a PRN stream failed because `lp` refused the job: the
// first line lp wrote to its standard error, or, when it wrote nothing, the
// status it ended with. "" after any other close (errno tells why then).
const char* printerError();

}  // namespace pmdos
