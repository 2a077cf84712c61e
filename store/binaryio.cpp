/*
 * Moves little-endian numbers and runs of bytes between a stream and memory, building each number
 * byte by byte so that the host's byte order plays no part. Each reader starts where the last one
 * stopped, so calls must follow the order of the fields. A short read gives 0 or false.
 */
#include "store/binaryio.h"

#include <sys/stat.h>

namespace binaryio {

USHORT readU16(FILE* file)
{
    unsigned char b[2] = {0, 0};
    if (std::fread(b, 1, 2, file) != 2)
        return 0;
    return static_cast<USHORT>(b[0] | (b[1] << 8));
}

ULONG readU32(FILE* file)
{
    unsigned char b[4] = {0, 0, 0, 0};
    if (std::fread(b, 1, 4, file) != 4)
        return 0;
    // Each byte is widened before its shift, since a top byte of 0x80 or more shifted by 24 would
    // overflow an int. Bytes 78 56 34 12 give 0x12345678.
    return static_cast<ULONG>(b[0]) | (static_cast<ULONG>(b[1]) << 8) | (static_cast<ULONG>(b[2]) << 16)
        | (static_cast<ULONG>(b[3]) << 24);
}

void writeU16(FILE* file, USHORT value)
{
    unsigned char b[2] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8)};
    std::fwrite(b, 1, 2, file);
}

void writeU32(FILE* file, ULONG value)
{
    unsigned char b[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                          static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    std::fwrite(b, 1, 4, file);
}

bool readBytes(FILE* file, char* buffer, size_t keep, size_t n)
{
    if (keep > n)
        keep = n;
    if (keep && std::fread(buffer, 1, keep, file) != keep)
        return false;
    char scratch[512];
    // Skipping by reading, not seeking, notices a file that ends early; 1200 bytes go as 512, 512
    // and 176.
    for (size_t left = n - keep; left > 0;) {
        size_t chunk = left < sizeof(scratch) ? left : sizeof(scratch);
        if (std::fread(scratch, 1, chunk, file) != chunk)
            return false;
        left -= chunk;
    }
    return true;
}

unsigned long long remaining(FILE* file)
{
    long pos = std::ftell(file);
    if (pos < 0)
        return 0;
    // A regular file's size without a seek, which would throw away what
    // the stream has read ahead.
    struct stat st {};
    if (fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode))
        return st.st_size > pos ? static_cast<unsigned long long>(st.st_size - pos) : 0;
    if (std::fseek(file, 0, SEEK_END) != 0)
        return 0;
    long end = std::ftell(file);
    std::fseek(file, pos, SEEK_SET);
    return end > pos ? static_cast<unsigned long long>(end - pos) : 0;
}

}  // namespace binaryio
