// The settings registry over the profile file: resets every setting, loads
// them when the file's version matches, writes them back when destroyed.
#pragma once

#include "app/profileitem.h"

class Profile {
public:
    Profile(ProfileItem** items, PCSZ fileName, ULONG version);
    virtual ~Profile();
    virtual ULONG onOpenFailed();
    virtual ULONG onVersionMismatch();

    // Writes the version and every setting and closes the file; TRUE when
    // they reached it. The destructor does this when it was not done.
    BOOL close();

    ProfileItem* findItem(SHORT id) const;
    void resetAll();

    LONG getFlag(SHORT id) const;
    void setFlag(SHORT id, LONG value);
    LONG getNumber(SHORT id) const;
    void setNumber(SHORT id, LONG value);
    const char* getString(SHORT id) const;
    void setString(SHORT id, const char* text);
    const void* getData(SHORT id, ULONG* size) const;
    void setData(SHORT id, const void* data, ULONG n);

    PCSZ fileName = nullptr;
    ProfileItem** items = nullptr;
    HINI profileHandle = 0;
    ULONG version = 0;

protected:
    struct DeferOpen {};
    // Resets the settings only; the derived class then calls open().
    Profile(ProfileItem** items, DeferOpen);
    // Opens and loads the file. Run by the most derived constructor, so that
    // its hooks are the ones called.
    void open(PCSZ fileName, ULONG version);

private:
    ProfileItem* itemOfKind(SHORT id, SHORT kind) const;
};
