/*
 * Keeps a null-terminated table of settings in step with a profile file. Construction resets the
 * items to their defaults, then opens the file and loads them unless its stored version differs.
 * Callers read and change values in memory by id, and nothing reaches the file until close()
 * writes the version and the items. The handle doubles as the state: while it is 0, close() writes
 * nothing.
 */
#include "app/profile.h"
#include "app/dataitem.h"
#include "app/flagitem.h"
#include "app/globals.h"
#include "app/stringitem.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

Profile::Profile(ProfileItem** items, PCSZ fileName, ULONG version)
    : Profile(items, DeferOpen{})
{
    open(fileName, version);
}

Profile::Profile(ProfileItem** items, DeferOpen)
{
    if (!items)
        return;
    this->items = items;
    resetAll();
}

void Profile::open(PCSZ fileName, ULONG version)
{
    if (!items || !fileName)
        return;
    // Only the pointer is kept, so the caller's string must outlive this object.
    this->fileName = fileName;
    char buffer[260];
    std::snprintf(buffer, sizeof(buffer), "%s", fileName);
    // A file this start creates has no version yet; that is no mismatch
    // worth telling the user about.
    // An empty file is one that a run which never ended left behind.
    std::error_code ec;
    bool existed = std::filesystem::exists(buffer, ec) && std::filesystem::file_size(buffer, ec) > 0;
    profileHandle = PrfOpenProfile(g_hab, buffer);
    if (profileHandle == 0) {
        onOpenFailed();
        return;
    }
    if (version != 0) {
        ULONG stored = static_cast<ULONG>(PrfQueryProfileInt(profileHandle, "Profile", "Version", 0));
        // Set before the comparison, so that after a mismatch close() stamps the new version
        // beside the defaults it writes.
        this->version = version;
        if (stored != version) {
            if (existed)
                onVersionMismatch();
            return;
        }
    }
    for (ProfileItem** p = items; *p; ++p)
        (*p)->load(profileHandle);
}

Profile::~Profile() { close(); }

BOOL Profile::close()
{
    BOOL written = FALSE;
    // A second call finds the handle 0 and returns FALSE, so the destructor writes nothing more
    // after an explicit close().
    if (profileHandle != 0 && items) {
        if (version != 0) {
            // Holds the largest 32-bit version, 4294967295: ten digits and the terminator.
            char buffer[12];
            std::snprintf(buffer, sizeof(buffer), "%lu", static_cast<unsigned long>(version));
            PrfWriteProfileString(profileHandle, "Profile", "Version", buffer);
        }
        for (ProfileItem** p = items; *p; ++p)
            (*p)->save(profileHandle);
        written = PrfCloseProfile(profileHandle);
        profileHandle = 0;
    }
    return written;
}

ULONG Profile::onOpenFailed() { return 0; }

ULONG Profile::onVersionMismatch() { return 0; }

// The first match wins if two items share an id; an unknown id gives null.
ProfileItem* Profile::findItem(SHORT id) const
{
    if (!items)
        return nullptr;
    for (ProfileItem** p = items; *p; ++p)
        if (static_cast<USHORT>((*p)->id) == static_cast<USHORT>(id))
            return *p;
    return nullptr;
}

void Profile::resetAll()
{
    if (!items)
        return;
    for (ProfileItem** p = items; *p; ++p)
        (*p)->reset();
}

// The kind check is what makes the callers' static_cast valid. With SET_PRINT_STYLE, a number,
// getFlag gets null here and returns 0, and setFlag changes nothing.
ProfileItem* Profile::itemOfKind(SHORT id, SHORT kind) const
{
    ProfileItem* item = findItem(id);
    return item && item->kind == kind ? item : nullptr;
}

LONG Profile::getFlag(SHORT id) const
{
    auto* item = static_cast<FlagItem*>(itemOfKind(id, KIND_FLAG));
    return item ? item->value : 0;
}

void Profile::setFlag(SHORT id, LONG value)
{
    if (auto* item = static_cast<FlagItem*>(itemOfKind(id, KIND_FLAG)))
        item->value = value;
}

LONG Profile::getNumber(SHORT id) const
{
    // FlagItem holds the value for numbers too; NumberItem adds no field.
    auto* item = static_cast<FlagItem*>(itemOfKind(id, KIND_NUMBER));
    return item ? item->value : 0;
}

void Profile::setNumber(SHORT id, LONG value)
{
    if (auto* item = static_cast<FlagItem*>(itemOfKind(id, KIND_NUMBER)))
        item->value = value;
}

// The result points at the item's own text, which the next set or reset frees.
const char* Profile::getString(SHORT id) const
{
    auto* item = static_cast<StringItem*>(itemOfKind(id, KIND_STRING));
    return item && item->value ? item->value : "";
}

void Profile::setString(SHORT id, const char* text)
{
    if (auto* item = static_cast<StringItem*>(itemOfKind(id, KIND_STRING)))
        item->set(text);
}

// Returns the item's own block, valid until it is next set or reset. An unknown id or another kind
// gives null and a size of 0.
const void* Profile::getData(SHORT id, ULONG* size) const
{
    auto* item = static_cast<DataItem*>(itemOfKind(id, KIND_DATA));
    if (size)
        *size = item && item->value ? item->size : 0;
    return item ? item->value : nullptr;
}

void Profile::setData(SHORT id, const void* data, ULONG n)
{
    if (auto* item = static_cast<DataItem*>(itemOfKind(id, KIND_DATA)))
        item->set(data, n);
}
