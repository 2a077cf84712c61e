// A text setting; the item owns a heap copy of its text.
#pragma once

#include "app/profileitem.h"

class StringItem : public ProfileItem {
public:
    StringItem(SHORT id, PCSZ application, PCSZ key, PCSZ defaultValue);

    void reset() override;
    void load(HINI profileHandle) override;
    void save(HINI profileHandle) override;
    void set(PCSZ text);

    char* value = nullptr;
    PCSZ defaultValue;
};
