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
    void mix(uint64_t word);

    uint64_t a_ = 0x243F6A8885A308D3u;
    uint64_t b_ = 0x13198A2E03707344u;
    uint64_t total_ = 0;
    unsigned char pending_[8] = {};
    size_t pendingSize_ = 0;
};
