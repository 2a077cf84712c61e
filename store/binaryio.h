// Little-endian fields of the notes file, read and written one by one.
// A field the file no longer supplies reads as 0; the stream's end-of-file
// indicator then tells the caller that the record ended early.
#pragma once

#include "platform/pmtypes.h"

#include <cstdio>

namespace binaryio {

USHORT readU16(FILE* file);
ULONG readU32(FILE* file);
inline SHORT readS16(FILE* file) { return static_cast<SHORT>(readU16(file)); }
inline LONG readS32(FILE* file) { return static_cast<LONG>(readU32(file)); }

void writeU16(FILE* file, USHORT value);
void writeU32(FILE* file, ULONG value);

// Reads n bytes, keeping the first keep of them in buffer; the rest are
// skipped. Returns false when the file ends first.
bool readBytes(FILE* file, char* buffer, size_t keep, size_t n);

// Bytes from the current position to the end of the file.
unsigned long long remaining(FILE* file);

}  // namespace binaryio
