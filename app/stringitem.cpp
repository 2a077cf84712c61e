/*
 * Keeps one text setting as a heap copy that set() replaces; reset() and load() both go through
 * it.
 */
#include "app/stringitem.h"

#include <cstdlib>
#include <cstring>

StringItem::StringItem(SHORT id, PCSZ application, PCSZ key, PCSZ defaultValue)
    : ProfileItem(id, application, key, KIND_STRING)
    , defaultValue(defaultValue)
{
    StringItem::reset();
}

void StringItem::set(PCSZ text)
{
    std::free(value);
    // Null is stored as an empty text.
    value = strdup(text ? text : "");
}

void StringItem::reset() { set(defaultValue); }

void StringItem::load(HINI profileHandle)
{
    ULONG size = 0;
    if (!PrfQueryProfileSize(profileHandle, application, key, &size))
        return;
    // Keeps the buffer at one byte or more, so that size - 1 below cannot wrap.
    if (size == 0)
        size = 1;
    char* buffer = static_cast<char*>(std::calloc(size, 1));
    PrfQueryProfileString(profileHandle, application, key, defaultValue, buffer, size);
    // Ends the text even if the stored bytes have no terminator: with size 5, buffer[4] becomes 0.
    buffer[size - 1] = 0;
    set(buffer);
    std::free(buffer);
}

void StringItem::save(HINI profileHandle)
{
    PrfWriteProfileString(profileHandle, application, key, value ? value : "");
}
