// The program's settings registry: tells the user when the profile file
// cannot be used, so that defaults never replace settings silently.
#pragma once

#include "app/profile.h"

class AppProfile : public Profile {
public:
    AppProfile(ProfileItem** items, PCSZ fileName, ULONG version);
    // Closes the file and tells the user when the settings could not be
    // written to it.
    ~AppProfile() override;

    ULONG onOpenFailed() override;
    ULONG onVersionMismatch() override;

    // FALSE once the settings could not be written at close: the exit status
    // says so.
    static BOOL settingsWritten;
};
