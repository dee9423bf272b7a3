#include "update/hex_record.h"

#include <algorithm>
#include <cctype>

#include "device/frames.h"
#include "update/hex_text.h"

namespace lumo {
namespace {

bool allHexDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

bool checksumRight(const std::vector<std::uint8_t>& bytes) {
    unsigned sum = 0;
    for (const std::uint8_t byte : bytes) {
        sum += byte;
    }
    return sum % 256 == 0;
}

}  // namespace

// The first character is dropped whatever it is; an empty line takes substr(0), as substr(1) would
// throw.
HexRecord::HexRecord(std::string_view line, std::uint32_t upper)
    : m_bytes(hexToBytes(line.substr(line.empty() ? 0 : 1))), m_upper(upper) {
    // hexToBytes also accepts blanks and signs, so the text itself is checked for digits.
    // ":00000001FF" passes: 11 characters, 5 bytes (header 4, data 0, checksum 1), sum 0x100.
    m_intact = line.size() >= 3 && line[0] == ':' && line.size() % 2 == 1 &&
               allHexDigits(line.substr(1)) && m_bytes.size() == kRecordHeader + count() + 1u &&
               checksumRight(m_bytes);
}

RecordKind HexRecord::kind() const {
    if (m_bytes.size() < kRecordHeader) {
        return RecordKind::Unexpected;
    }
    switch (type()) {
        case record_type::kData:
            return count() <= FlashPacket::kMaxData && m_bytes.size() >= kRecordHeader + count()
                       ? RecordKind::Data
                       : RecordKind::Unexpected;
        case record_type::kLinearAddress:
            return m_bytes.size() >= kRecordHeader + 2 ? RecordKind::LinearAddress
                                                       : RecordKind::Unexpected;
        case record_type::kEndOfFile:
        case record_type::kSegmentAddress:
            return RecordKind::Ignored;
        default:
            return RecordKind::Unexpected;
    }
}

std::uint32_t HexRecord::address() const {
    return m_upper << 16 | static_cast<std::uint32_t>(at(1) << 8 | at(2));
}

std::span<const std::uint8_t> HexRecord::data() const {
    if (kind() != RecordKind::Data) {
        return {};
    }
    // A view into this record's own bytes, valid only while the record lives.
    return std::span<const std::uint8_t>(m_bytes).subspan(kRecordHeader, count());
}

std::uint16_t HexRecord::addressValue() const {
    return static_cast<std::uint16_t>(at(4) << 8 | at(5));
}

bool blanksAfterRecord(std::string_view line) {
    const std::size_t last = line.find_last_not_of(" \t\r");
    return last != std::string_view::npos && last + 1 < line.size() &&
           HexRecord(line.substr(0, last + 1), 0).intact();
}

HexRecord RecordCursor::read(std::string_view line) {
    HexRecord record(line, m_upper);
    if (record.kind() == RecordKind::LinearAddress) {
        m_upper = record.addressValue();
    }
    return record;
}

}  // namespace lumo
