#include "app/appprofile.h"
#include "app/windowhelpers.h"

AppProfile::AppProfile(ProfileItem** items, PCSZ fileName, ULONG version)
    : Profile(items, DeferOpen{})
{
    open(fileName, version);
}

ULONG AppProfile::onOpenFailed()
{
    errorBox("INI-FILE OPENING ERROR", "The INI-file (\"%s\") could not be opened! Defaults will be used.", fileName);
    return 0;
}

ULONG AppProfile::onVersionMismatch()
{
    errorBox("INI-FILE VERSION ERROR",
             "The INI-file's (\"%s\") version does not match the current version of Velko. Defaults will be used.",
             fileName);
    return 0;
}
