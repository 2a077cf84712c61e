// A 128-bit digest of a stream of bytes: tells whether a save would write
// what the last one wrote without keeping a copy of the file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class ByteDigest {
public:
    using Value = std::array<uint64_t, 2>;

    // Feeds bytes; the digest does not depend on how the stream is cut.
    void add(const char* data, size_t size);
    Value value() const;
    // How many bytes were fed.
    uint64_t size() const { return total_; }

private:
    // Four lanes, each fed every fourth word of the stream, so that the
    // multiplications of neighbouring words overlap.
    void mixBlock(const unsigned char* block);

    uint64_t lane_[4] = {0x243F6A8885A308D3u, 0x13198A2E03707344u, 0xA4093822299F31D0u, 0x082EFA98EC4E6C89u};
    uint64_t total_ = 0;
    unsigned char pending_[32] = {};
    size_t pendingSize_ = 0;
};
