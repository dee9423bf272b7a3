// SHA-256 (FIPS 180-4): names the exact bytes of an update file in the
// history of uploads, so that two files of one name are told apart, and the
// record lines of each file the update file list offers, so that Load sees
// one that changed since.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace lumo {

// The digest of bytes given in pieces, as of all of them one after the other:
// a file's lines are named without joining them first.
class Sha256 {
public:
    void add(std::string_view bytes);
    // The digest as 64 lower-case hex digits; nothing is added afterwards.
    std::string hex();

private:
    static constexpr std::size_t kBlockBytes = 64;

    // First the first 32 bits of the fractional parts of the square roots of
    // the first 8 primes.
    std::array<std::uint32_t, 8> m_state = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                            0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::array<unsigned char, kBlockBytes> m_block{};  // the bytes of a block not yet whole
    std::size_t m_pending = 0;                         // how many of them there are
    std::uint64_t m_length = 0;                        // bytes added, in all
};

// The digest of the bytes as 64 lower-case hex digits.
std::string sha256Hex(std::string_view bytes);

}  // namespace lumo
