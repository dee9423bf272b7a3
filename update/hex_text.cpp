#include "update/hex_text.h"

#include <cctype>

#include "words/numbers/number_words.h"

namespace lumo {
namespace {

int digitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    // Negative, so that no digit's value is mistaken for it; pieceValue stops there.
    return -1;
}

std::uint8_t pieceValue(std::string_view piece) {
    std::size_t i = 0;
    while (i < piece.size() && std::isspace(static_cast<unsigned char>(piece[i])) != 0) {
        ++i;
    }
    bool negative = false;
    if (i < piece.size() && (piece[i] == '+' || piece[i] == '-')) {
        negative = piece[i] == '-';
        ++i;
    }
    int value = 0;
    // "1G" gives 1 and "G1" gives 0. Pieces hold at most two characters, so the value cannot
    // overflow.
    for (; i < piece.size() && digitValue(piece[i]) >= 0; ++i) {
        value = value * 16 + digitValue(piece[i]);
    }
    return static_cast<std::uint8_t>((negative ? -value : value) & 0xFF);
}

}  // namespace

std::vector<std::uint8_t> hexToBytes(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 2 + 1);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        // substr stops at the end of the text: "ABC" gives 0xAB, 0x0C.
        bytes.push_back(pieceValue(text.substr(i, 2)));
    }
    return bytes;
}

std::string hexBytes(const std::uint8_t* bytes, std::size_t count) {
    std::string hex;
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0) {
            hex += ' ';
        }
        hex += hexByte(bytes[i]);
    }
    return hex;
}

}  // namespace lumo
