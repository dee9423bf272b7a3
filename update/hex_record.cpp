#include "update/hex_record.h"

#include <cctype>

#include "device/frames.h"
#include "update/hex_text.h"

namespace lumo {

std::vector<std::uint8_t> decodeRecordLine(std::string_view line) {
    return hexToBytes(line.substr(line.empty() ? 0 : 1));
}

RecordKind recordKind(const std::vector<std::uint8_t>& record) {
    if (record.size() < kRecordHeader) {
        return RecordKind::Unexpected;
    }
    switch (record[3]) {
        case record_type::kData:
            return record[0] <= FlashPacket::kMaxData && record.size() >= kRecordHeader + record[0]
                       ? RecordKind::Data
                       : RecordKind::Unexpected;
        case record_type::kLinearAddress:
            return record.size() >= kRecordHeader + 2 ? RecordKind::LinearAddress
                                                      : RecordKind::Unexpected;
        case record_type::kEndOfFile:
        case record_type::kSegmentAddress:
            return RecordKind::Ignored;
        default:
            return RecordKind::Unexpected;
    }
}

std::string dataRecordLine(std::uint16_t address, const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> bytes = {
        static_cast<std::uint8_t>(data.size()), static_cast<std::uint8_t>(address >> 8),
        static_cast<std::uint8_t>(address & 0xFF), record_type::kData};
    bytes.insert(bytes.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (const std::uint8_t byte : bytes) {
        sum += byte;
    }
    bytes.push_back(static_cast<std::uint8_t>(0x100 - sum % 0x100));
    static const char kDigits[] = "0123456789ABCDEF";
    std::string line = ":";
    for (const std::uint8_t byte : bytes) {
        line += kDigits[byte >> 4];
        line += kDigits[byte & 0x0F];
    }
    return line;
}

bool recordIsIntact(std::string_view line) {
    if (line.size() < 3 || line[0] != ':' || line.size() % 2 == 0) {
        return false;
    }
    for (const char c : line.substr(1)) {
        if (std::isxdigit(static_cast<unsigned char>(c)) == 0) {
            return false;
        }
    }
    const std::vector<std::uint8_t> bytes = decodeRecordLine(line);
    if (bytes.size() != kRecordHeader + bytes[0] + 1u) {
        return false;
    }
    unsigned sum = 0;
    for (const std::uint8_t byte : bytes) {
        sum += byte;
    }
    return sum % 256 == 0;
}

}  // namespace lumo
