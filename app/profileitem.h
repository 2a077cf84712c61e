// One persisted setting: a value of one kind, addressed in the profile file
// by application and key, with a built-in default.
#pragma once

#include "platform/pm.h"

enum ProfileItemKind : SHORT {
    KIND_FLAG = 0,
    KIND_NUMBER = 1,
    KIND_STRING = 2,
    KIND_DATA = 3,
};

class ProfileItem {
public:
    ProfileItem(SHORT id, PCSZ application, PCSZ key, SHORT kind);
    // Items of every kind are held and released through this base.
    virtual ~ProfileItem() = default;

    virtual void reset() = 0;
    virtual void load(HINI profileHandle) = 0;
    virtual void save(HINI profileHandle) = 0;

    SHORT id;
    PCSZ application;
    PCSZ key;
    SHORT kind;
};
