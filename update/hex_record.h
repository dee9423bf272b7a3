// One Intel HEX record line, decoded: the record types the upload knows and
// the record's own checksum.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumo {

namespace record_type {
inline constexpr std::uint8_t kData = 0x00;
inline constexpr std::uint8_t kEndOfFile = 0x01;
inline constexpr std::uint8_t kSegmentAddress = 0x02;
inline constexpr std::uint8_t kLinearAddress = 0x04;
}  // namespace record_type

inline constexpr std::size_t kRecordHeader = 4;  // count, address high, address low, type

// What the upload does with a decoded record.
enum class RecordKind {
    Data,           // a data record whose bytes all stand in the line and fit one packet
    LinearAddress,  // sets address bits 16-31 for the data records that follow
    Ignored,        // end of file, extended segment address: nothing is done
    Unexpected,     // any other type, or a record too short or too long for its type
};

RecordKind recordKind(const std::vector<std::uint8_t>& record);

// The bytes after the line's leading ':', decoded as the upload decodes them.
std::vector<std::uint8_t> decodeRecordLine(std::string_view line);

// The record line of a data record: ':' and upper-case hex with its checksum.
std::string dataRecordLine(std::uint16_t address, const std::vector<std::uint8_t>& data);

// True when the line is a whole record: ':' then pairs of hex digits making
// the count, address, type, count data bytes and a checksum byte that brings
// the sum of all of them to 0 modulo 256.
bool recordIsIntact(std::string_view line);

}  // namespace lumo
