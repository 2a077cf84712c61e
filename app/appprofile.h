// The program's settings registry: tells the user when the profile file
// cannot be used, so that defaults never replace settings silently.
#pragma once

#include "app/profile.h"

class AppProfile : public Profile {
public:
    AppProfile(ProfileItem** items, PCSZ fileName, ULONG version);

    ULONG onOpenFailed() override;
    ULONG onVersionMismatch() override;
};
