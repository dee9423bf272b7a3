/*
 * Computes a SHA-256 digest from bytes that arrive in pieces of any size. add() sends whole blocks
 * through compress() and keeps the remainder in m_block, so m_pending stays below 64 between
 * calls. hex() pads that remainder and runs it through the same m_state, which ends the object's
 * use: a second hex() would give a different text.
 */
#include "update/sha256.h"

#include <algorithm>

namespace lumo {
namespace {

using Word = std::uint32_t;
using State = std::array<Word, 8>;

// The first 32 bits of the fractional parts of the cube roots of the first
// 64 primes.
constexpr std::array<Word, 64> kRounds = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must lie from 1 to 31, as a shift by all 32 bits is undefined.
constexpr Word rotr(Word x, int n) {
    return (x >> n) | (x << (32 - n));
}

// One 64-byte block into the state.
void compress(State& state, const unsigned char* block) {
    std::array<Word, 64> w{};
    for (std::size_t i = 0; i < 16; ++i) {
        // Big-endian on any machine. Each byte is widened to Word first, since a plain byte would
        // become a signed int, which 0x80 << 24 overflows.
        w[i] = Word{block[4 * i]} << 24 | Word{block[4 * i + 1]} << 16 |
               Word{block[4 * i + 2]} << 8 | Word{block[4 * i + 3]};
    }
    for (std::size_t i = 16; i < 64; ++i) {
        const Word s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const Word s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        // Sums wrap at 32 bits, as the algorithm requires; Word must stay unsigned and 32 bits
        // wide.
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    State v = state;  // a b c d e f g h
    for (std::size_t i = 0; i < 64; ++i) {
        const Word s1 = rotr(v[4], 6) ^ rotr(v[4], 11) ^ rotr(v[4], 25);
        const Word choice = (v[4] & v[5]) ^ (~v[4] & v[6]);
        const Word t1 = v[7] + s1 + choice + kRounds[i] + w[i];
        const Word s0 = rotr(v[0], 2) ^ rotr(v[0], 13) ^ rotr(v[0], 22);
        const Word majority = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
        const Word t2 = s0 + majority;
        // The right side is built whole from the old values before v is assigned.
        v = {t1 + t2, v[0], v[1], v[2], v[3] + t1, v[4], v[5], v[6]};
    }
    for (std::size_t i = 0; i < state.size(); ++i) {
        state[i] += v[i];
    }
}

}  // namespace

void Sha256::add(std::string_view bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t size = bytes.size();
    m_length += size;
    if (m_pending > 0) {
        // With 60 bytes pending and 10 new ones, 4 fill the block and 6 go on to the code below.
        const std::size_t taken = std::min(size, kBlockBytes - m_pending);
        std::copy(data, data + taken, m_block.begin() + static_cast<long>(m_pending));
        m_pending += taken;
        data += taken;
        size -= taken;
        // Still not full: going on would reach the last lines, which set m_pending to the 0 bytes
        // left and lose the block.
        if (m_pending < kBlockBytes) {
            return;
        }
        compress(m_state, m_block.data());
        m_pending = 0;
    }
    for (; size >= kBlockBytes; data += kBlockBytes, size -= kBlockBytes) {
        compress(m_state, data);
    }
    // Fewer than 64 bytes remain and none are pending, so they go to the block's start.
    std::copy(data, data + size, m_block.begin());
    m_pending = size;
}

std::string Sha256::hex() {
    // The rest, a one bit, zeros, and the length in bits as 64 big-endian
    // bits: one block, or two when the rest leaves no room for the length.
    std::array<unsigned char, 2 * kBlockBytes> tail{};
    std::copy(m_block.begin(), m_block.begin() + static_cast<long>(m_pending), tail.begin());
    tail[m_pending] = 0x80;
    // 55 pending bytes just fit one block (55 + 1 + 8 = 64); 56 need two.
    const std::size_t tail_size = m_pending + 1 + 8 <= kBlockBytes ? kBlockBytes : 2 * kBlockBytes;
    const std::uint64_t bits = m_length * 8;
    for (std::size_t i = 0; i < 8; ++i) {
        // The lowest byte goes last, which makes the length big-endian.
        tail[tail_size - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
    }
    for (std::size_t at = 0; at < tail_size; at += kBlockBytes) {
        compress(m_state, tail.data() + at);
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const Word word : m_state) {
        // From the top four bits down, so leading zeros stay and each word gives eight digits.
        for (int shift = 28; shift >= 0; shift -= 4) {
            hex += kDigits[(word >> shift) & 0xF];
        }
    }
    return hex;
}

std::string sha256Hex(std::string_view bytes) {
    Sha256 digest;
    digest.add(bytes);
    return digest.hex();
}

}  // namespace lumo
