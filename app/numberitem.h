// A numeric setting (a choice index), stored like a flag.
#pragma once

#include "app/flagitem.h"

class NumberItem : public FlagItem {
public:
    NumberItem(SHORT id, PCSZ application, PCSZ key, LONG defaultValue);
};
