// DosBeep: the X bell at the asked pitch, Qt's beep where there is no X
// server, and every beep recorded for the automation seam.
#include "pmdos.h"
#include "automation/automationstate.h"
#include "x11/x11bell.h"

#include <QApplication>

APIRET DosBeep(ULONG frequency, ULONG duration)
{
    if (frequency < 37 || frequency > 32767)
        return ERROR_INVALID_FREQUENCY;
    pmauto::state().beeps.push_back({frequency, duration});
    if (!pmx11::ringBell(frequency, duration))
        QApplication::beep();
    return NO_ERROR;
}
