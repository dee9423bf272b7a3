// The one reader of Intel HEX record lines: each line is decoded once into a
// record that tells its fields, whether it is whole, what the upload makes
// of it and where its data lands; a cursor carries the extended addresses
// from one line to the lines that follow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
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

// What the upload does with a record.
enum class RecordKind {
    Data,           // a data record whose bytes all stand in the line and fit one packet
    LinearAddress,  // sets address bits 16-31 for the data records that follow
    Ignored,        // end of file, extended segment address: nothing is done
    Unexpected,     // any other type, or a record too short or too long for its type
};

class HexRecord {
public:
    // The line decoded after its leading ':' (hexToBytes), its data placed
    // above `upper`, the address bits 16-31 that earlier lines set.
    HexRecord(std::string_view line, std::uint32_t upper);

    // The decoded bytes: count, address, type, data and checksum, as many as
    // the line gave.
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }
    // Whole: ':' then pairs of hex digits making the count, address, type,
    // count data bytes and a checksum byte that brings their sum to 0
    // modulo 256.
    bool intact() const { return m_intact; }
    RecordKind kind() const;
    // The fields; 0 where the line is too short to hold one.
    std::uint8_t count() const { return at(0); }
    std::uint8_t type() const { return at(3); }
    // The data's address: bits 16-31 from the extended linear address that
    // came before, bits 0-15 from the record.
    std::uint32_t address() const;
    // A Data record's data bytes; empty for the other kinds.
    std::span<const std::uint8_t> data() const;
    // An address record's value (bytes 4-5): address bits 16-31 for an
    // extended linear address, the segment for an extended segment address.
    std::uint16_t addressValue() const;

private:
    std::uint8_t at(std::size_t index) const { return index < m_bytes.size() ? m_bytes[index] : 0; }

    std::vector<std::uint8_t> m_bytes;
    bool m_intact = false;
    std::uint32_t m_upper = 0;
};

// Whether the line is a whole record followed by blanks (spaces, tabs,
// carriage returns) that an editor left: the record is sound, what follows
// it is what is wrong.
bool blanksAfterRecord(std::string_view line);

// Reads the lines of a file in order, for its plan (planUpload), which keeps
// the records for the upload: each extended linear address record places
// the data records that follow it. An extended segment address is
// read but moves nothing, as the upload does not apply it (a file that sets
// one other than 0 is refused before it is sent).
class RecordCursor {
public:
    HexRecord read(std::string_view line);
    // Back to the start of a file: address bits 16-31 zero.
    void reset() { m_upper = 0; }

private:
    std::uint32_t m_upper = 0;
};

}  // namespace lumo
