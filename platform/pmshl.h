// Profile (settings file) services.
#pragma once

#include "pmtypes.h"

// Opens the profile file, creating an empty one when it is missing.
// Returns 0 when the file cannot be created, read or parsed.
HINI PrfOpenProfile(HAB hab, PCSZ fileName);
BOOL PrfCloseProfile(HINI hini);
BOOL PrfQueryProfileSize(HINI hini, PCSZ app, PCSZ key, PULONG size);
BOOL PrfQueryProfileData(HINI hini, PCSZ app, PCSZ key, PVOID buffer, PULONG size);
ULONG PrfQueryProfileString(HINI hini, PCSZ app, PCSZ key, PCSZ defaultText, PVOID buffer, ULONG cbBuffer);
LONG PrfQueryProfileInt(HINI hini, PCSZ app, PCSZ key, LONG defaultValue);
BOOL PrfWriteProfileData(HINI hini, PCSZ app, PCSZ key, const void* data, ULONG size);
BOOL PrfWriteProfileString(HINI hini, PCSZ app, PCSZ key, PCSZ text);
