// A binary setting; the item owns a heap copy of its block.
#pragma once

#include "app/profileitem.h"

class DataItem : public ProfileItem {
public:
    DataItem(SHORT id, PCSZ application, PCSZ key, const void* defaultValue, ULONG defaultSize);

    void reset() override;
    void load(HINI profileHandle) override;
    void save(HINI profileHandle) override;
    void set(const void* data, ULONG n);

    void* value = nullptr;
    const void* defaultValue;
    ULONG size = 0;
    ULONG defaultSize;
};
