#include "app/appprofile.h"
#include "app/windowhelpers.h"
#include "platform/pm.h"
#include "platform/pmfile.h"

#include <string>

BOOL AppProfile::settingsWritten = TRUE;

AppProfile::AppProfile(ProfileItem** items, PCSZ fileName, ULONG version)
    : Profile(items, DeferOpen{})
{
    open(fileName, version);
    // Told now, before any work is done, rather than at exit.
    std::string why = profileHandle != 0 ? pmfile::whyNotWritable(fileName) : std::string();
    if (!why.empty())
        errorBox("INI-FILE WRITING ERROR", "The settings cannot be saved to the INI-file (\"%s\"): %s.", fileName,
                 why.c_str());
}

AppProfile::~AppProfile()
{
    // A file that could not be opened was told at start-up.
    bool opened = profileHandle != 0;
    settingsWritten = close() && fileName;
    if (opened && !settingsWritten)
        errorBox("INI-FILE WRITING ERROR",
                 "The settings could not be written to the INI-file (\"%s\"); it was left as it was.", fileName);
}

ULONG AppProfile::onOpenFailed()
{
    errorBox("INI-FILE OPENING ERROR", "The INI-file (\"%s\") could not be opened! Defaults will be used.", fileName);
    return 0;
}

ULONG AppProfile::onVersionMismatch()
{
    // The defaults will be written over the file at exit: its own bytes are
    // kept first, or else it is not written over at all.
    std::string copy = pmfile::keepCopy(fileName, "damaged", nullptr);
    if (!copy.empty()) {
        errorBox("INI-FILE VERSION ERROR",
                 "The INI-file's (\"%s\") version does not match the current version of Velko. Defaults will be used. "
                 "A copy of it was kept as \"%s\".",
                 fileName, copy.c_str());
        return 0;
    }
    errorBox("INI-FILE VERSION ERROR",
             "The INI-file's (\"%s\") version does not match the current version of Velko. Defaults will be used. "
             "No copy of it could be made, so Velko will not write over it.",
             fileName);
    // Closed before anything was changed: nothing is written to it.
    PrfCloseProfile(profileHandle);
    profileHandle = 0;
    return 0;
}
