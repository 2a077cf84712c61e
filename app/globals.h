// The program-wide objects.
#pragma once

#include "platform/pmtypes.h"

// Forward declarations suffice here, since the objects below are only pointers or arrays of
// pointers.
class Profile;
class ProfileItem;
class NoteStore;

extern HAB g_hab;
extern Profile* g_profile;
extern NoteStore* g_noteStore;
extern ProfileItem* g_settingItems[];
