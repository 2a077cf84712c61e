// Four independent multiply-rotate lanes over 64-bit words, finished with
// a full avalanche: not a defence against forgery, but two different
// files of notes agree on all 128 bits only by a chance nobody meets.
#include "bytedigest.h"

#include <algorithm>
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

namespace {

constexpr uint64_t kPrime[4] = {0x87C37B91114253D5u, 0x4CF5AD432745937Fu, 0x9E3779B97F4A7C15u, 0xC2B2AE3D27D4EB4Fu};

uint64_t mixWord(uint64_t lane, uint64_t word, int k)
{
    return rotl(lane ^ (word * kPrime[k]), 31 - 2 * k) * kPrime[(k + 2) & 3] + 0x52DCE729u;
}

}  // namespace

void ByteDigest::mixBlock(const unsigned char* block)
{
    for (int k = 0; k < 4; ++k)
        lane_[k] = mixWord(lane_[k], load64(block + 8 * k), k);
}

void ByteDigest::add(const char* data, size_t size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    total_ += size;
    if (pendingSize_ > 0) {
        const size_t take = std::min(size, sizeof(pending_) - pendingSize_);
        std::memcpy(pending_ + pendingSize_, p, take);
        pendingSize_ += take;
        p += take;
        size -= take;
        if (pendingSize_ < sizeof(pending_))
            return;
        mixBlock(pending_);
        pendingSize_ = 0;
    }
    for (; size >= sizeof(pending_); p += sizeof(pending_), size -= sizeof(pending_))
        mixBlock(p);
    std::memcpy(pending_, p, size);
    pendingSize_ = size;
}

ByteDigest::Value ByteDigest::value() const
{
    ByteDigest last = *this;
    // The tail, padded with zeros and followed by the length, so that "a"
    // and "a\0" differ.
    unsigned char tail[32] = {};
    std::memcpy(tail, pending_, pendingSize_);
    last.mixBlock(tail);
    uint64_t a = last.lane_[0] ^ rotl(last.lane_[2], 23), b = last.lane_[1] + rotl(last.lane_[3], 41);
    a = avalanche(a ^ total_);
    b = avalanche(b + total_ * kPrime[2]);
    return {avalanche(a ^ rotl(b, 17)), avalanche(b + a)};
}
