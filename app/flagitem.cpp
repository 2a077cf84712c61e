#include "app/flagitem.h"

FlagItem::FlagItem(SHORT id, PCSZ application, PCSZ key, LONG defaultValue)
    : FlagItem(id, application, key, KIND_FLAG, defaultValue)
{
}

FlagItem::FlagItem(SHORT id, PCSZ application, PCSZ key, SHORT kind, LONG defaultValue)
    : ProfileItem(id, application, key, kind)
    , defaultValue(defaultValue)
{
    FlagItem::reset();
}

void FlagItem::reset() { value = defaultValue; }

void FlagItem::load(HINI profileHandle)
{
    // A stored value of another size is not one of ours: reading 4 bytes of
    // a shorter block would take bytes that were never written.
    ULONG stored = 0;
    if (PrfQueryProfileSize(profileHandle, application, key, &stored) && stored != sizeof(LONG)) {
        reset();
        return;
    }
    LONG buffer = 0;
    ULONG size = sizeof(buffer);
    if (PrfQueryProfileData(profileHandle, application, key, &buffer, &size) && size == sizeof(buffer))
        value = buffer;
    else
        reset();
}

void FlagItem::save(HINI profileHandle)
{
    LONG copy = value;
    PrfWriteProfileData(profileHandle, application, key, &copy, sizeof(copy));
}
