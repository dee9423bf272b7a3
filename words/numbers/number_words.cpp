/*
 * Formats numbers with zero padding; each width is a minimum, so a larger value is written in
 * full, never cut.
 */
#include "words/numbers/number_words.h"

#include <fmt/format.h>

#include <array>

namespace lumo {
namespace {

std::string hexPair(const std::array<std::uint8_t, 2>& bytes) {
    // The bytes keep their array order: 0x0A, 0x55 gives "0A55".
    return fmt::format("{:02X}{:02X}", bytes[0], bytes[1]);
}

}  // namespace

std::string twoDigits(long long value) {
    return fmt::format("{:02}", value);
}

std::string hexByte(std::uint8_t value) {
    return fmt::format("{:02X}", value);
}

std::string hexAddress(std::uint32_t address) {
    // 0x12345 comes out as "0x12345", five digits.
    return fmt::format("0x{:04X}", address);
}

std::string fullAddress(std::uint32_t address) {
    return fmt::format("0x{:06X}", address);
}

IdentityCodes identityCodes(const ControllerIdentity& identity) {
    return {hexPair(identity.bootloader_version), hexPair(identity.device_id)};
}

}  // namespace lumo
