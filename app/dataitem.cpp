#include "app/dataitem.h"

#include <cstdlib>
#include <cstring>

DataItem::DataItem(SHORT id, PCSZ application, PCSZ key, const void* defaultValue, ULONG defaultSize)
    : ProfileItem(id, application, key, KIND_DATA)
    , defaultValue(defaultValue)
    , defaultSize(defaultSize)
{
    DataItem::reset();
}

void DataItem::set(const void* data, ULONG n)
{
    std::free(value);
    value = std::malloc(n ? n : 1);
    if (n)
        std::memcpy(value, data, n);
    size = n;
}

void DataItem::reset() { set(defaultValue, defaultSize); }

void DataItem::load(HINI profileHandle)
{
    ULONG n = 0;
    if (!PrfQueryProfileSize(profileHandle, application, key, &n))
        return;
    // The blocks' users read defaultSize bytes; a block of another size
    // would be read past its end or misread, so it gives the default.
    if (n != defaultSize) {
        reset();
        return;
    }
    void* block = std::malloc(n ? n : 1);
    if (PrfQueryProfileData(profileHandle, application, key, block, &n) && n == defaultSize) {
        std::free(value);
        value = block;
        size = n;
    } else {
        std::free(block);
        reset();
    }
}

void DataItem::save(HINI profileHandle)
{
    PrfWriteProfileData(profileHandle, application, key, value, size);
}
