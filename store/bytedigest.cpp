// Two independent multiply-rotate lanes over 64-bit words, each finished
// with a full avalanche: not a defence against forgery, but two different
// files of notes agree on all 128 bits only by a chance nobody meets.
#include "bytedigest.h"

#include <cstring>

namespace {

uint64_t rotl(uint64_t v, int s) { return (v << s) | (v >> (64 - s)); }

uint64_t avalanche(uint64_t h)
{
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDu;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53u;
    h ^= h >> 33;
    return h;
}

// The digest lives only in memory, so the machine's own byte order will do.
uint64_t load64(const unsigned char* p)
{
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

}  // namespace

void ByteDigest::mix(uint64_t word)
{
    a_ = rotl(a_ ^ (word * 0x87C37B91114253D5u), 31) * 0x9E3779B97F4A7C15u;
    b_ = rotl(b_ + (word * 0x4CF5AD432745937Fu), 27) * 0xC2B2AE3D27D4EB4Fu + 0x52DCE729u;
}

void ByteDigest::add(const char* data, size_t size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    total_ += size;
    while (pendingSize_ > 0 && pendingSize_ < 8 && size > 0) {
        pending_[pendingSize_++] = *p++;
        --size;
    }
    if (pendingSize_ == 8) {
        mix(load64(pending_));
        pendingSize_ = 0;
    }
    for (; size >= 8; p += 8, size -= 8)
        mix(load64(p));
    std::memcpy(pending_, p, size);
    pendingSize_ += size;
}

ByteDigest::Value ByteDigest::value() const
{
    ByteDigest last = *this;
    // The tail, padded with its length so that "a" and "a\0" differ.
    unsigned char tail[8] = {};
    std::memcpy(tail, pending_, pendingSize_);
    last.mix(load64(tail));
    last.mix(total_);
    return {avalanche(last.a_ ^ rotl(last.b_, 17)), avalanche(last.b_ + last.a_)};
}
