#include "update/record_packing.h"

#include <algorithm>
#include <bit>

#include "update/hex_record.h"
#include "update/upload_check.h"

namespace lumo {
namespace {

// Contiguous program data waiting to be cut into packets.
class DataRun {
public:
    DataRun(const WriteGeometry& geometry, std::vector<std::string>& out)
        : m_geometry(geometry), m_out(out) {}

    bool continues(std::uint32_t address) const {
        return !m_bytes.empty() && address == m_start + m_bytes.size();
    }

    void add(std::uint32_t address, const std::uint8_t* data, std::size_t count) {
        if (!continues(address)) {
            flush();
            m_start = address;
        }
        m_bytes.insert(m_bytes.end(), data, data + count);
    }

    void flush() {
        std::uint32_t at = m_start;
        const std::uint32_t end = m_start + static_cast<std::uint32_t>(m_bytes.size());
        while (at < end) {
            const std::uint32_t block_start = at - at % m_geometry.block;
            std::uint32_t cut = std::min(end, block_start + m_geometry.packetLimit());
            if (at < kErasedStart) {
                cut = std::min(cut, kErasedStart);
            }
            const auto from = m_bytes.begin() + (at - m_start);
            m_out.push_back(dataRecordLine(static_cast<std::uint16_t>(at),
                                           std::vector<std::uint8_t>(from, from + (cut - at))));
            at = cut;
        }
        m_bytes.clear();
    }

private:
    const WriteGeometry& m_geometry;
    std::vector<std::string>& m_out;
    std::uint32_t m_start = 0;
    std::vector<std::uint8_t> m_bytes;
};

}  // namespace

unsigned WriteGeometry::packetLimit() const {
    constexpr unsigned kHeader = CommandData::kSize;
    constexpr unsigned kLargestBlock = 256;
    const bool block_usable = std::has_single_bit(block) && block <= kLargestBlock;
    if (!block_usable || largest_packet <= kHeader + block) {
        return 0;
    }
    const unsigned most = std::min<unsigned>(largest_packet - kHeader, FlashPacket::kMaxData);
    return most / block * block;
}

WriteGeometry writeGeometry(const InfoReply& info) {
    return {info.writeBlock(), info.largestPacket()};
}

std::vector<std::string> packRecords(const std::vector<std::string>& lines,
                                     const WriteGeometry& geometry) {
    if (!geometry.allowsPacking()) {
        return lines;
    }
    std::vector<std::string> packed;
    DataRun run(geometry, packed);
    bool program_memory = true;  // address bits 16-31 zero
    for (const std::string& line : lines) {
        const std::vector<std::uint8_t> record = decodeRecordLine(line);
        const RecordKind kind = recordKind(record);
        if (kind == RecordKind::Data && program_memory) {
            run.add(static_cast<std::uint32_t>(record[1] << 8 | record[2]),
                    record.data() + kRecordHeader, record[0]);
            continue;
        }
        run.flush();
        if (kind == RecordKind::LinearAddress) {
            program_memory = record[4] == 0 && record[5] == 0;
        }
        packed.push_back(line);
    }
    run.flush();
    return packed;
}

}  // namespace lumo
