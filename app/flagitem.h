// An on/off setting, stored as 4 bytes.
#pragma once

#include "app/profileitem.h"

// Holds the setting in memory as a LONG; only load() and save() touch the file. The protected
// constructor lets a derived class store the same way under another kind.
class FlagItem : public ProfileItem {
public:
    FlagItem(SHORT id, PCSZ application, PCSZ key, LONG defaultValue);

    void reset() override;
    void load(HINI profileHandle) override;
    void save(HINI profileHandle) override;

    LONG value = 0;
    LONG defaultValue;

protected:
    FlagItem(SHORT id, PCSZ application, PCSZ key, SHORT kind, LONG defaultValue);
};
