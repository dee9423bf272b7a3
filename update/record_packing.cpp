#include "update/record_packing.h"

#include <algorithm>
#include <bit>

#include "update/upload_check.h"

namespace lumo {
namespace {

// Contiguous program data waiting to be cut into packets.
class DataRun {
public:
    DataRun(unsigned block, unsigned limit, std::vector<UploadStep>& out)
        : m_block(block), m_limit(limit), m_out(out) {}

    void add(const UploadStep& record) {
        if (record.data.empty()) {
            // No byte to pack: its line is counted where the run stands, or
            // on its own.
            if (m_bytes.empty()) {
                m_out.push_back({UploadStep::Kind::Nothing, 0, {}, 1});
            } else {
                m_record_ends.push_back(m_start + static_cast<std::uint32_t>(m_bytes.size()));
            }
            return;
        }
        if (m_bytes.empty() || record.address != m_start + m_bytes.size()) {
            flush();
            m_start = record.address;
        }
        m_bytes.insert(m_bytes.end(), record.data.begin(), record.data.end());
        m_record_ends.push_back(m_start + static_cast<std::uint32_t>(m_bytes.size()));
    }

    void flush() {
        std::uint32_t at = m_start;
        const std::uint32_t end = m_start + static_cast<std::uint32_t>(m_bytes.size());
        auto next_end = m_record_ends.begin();
        while (at < end) {
            const std::uint32_t block_start = at - at % m_block;
            std::uint32_t cut = std::min(end, block_start + m_limit);
            if (at < kErasedStart) {
                cut = std::min(cut, kErasedStart);
            }
            const auto from = m_bytes.begin() + static_cast<std::ptrdiff_t>(at - m_start);
            UploadStep packet{UploadStep::Kind::Packet,
                              at,
                              {from, from + static_cast<std::ptrdiff_t>(cut - at)},
                              0};
            for (; next_end != m_record_ends.end() && *next_end <= cut; ++next_end) {
                ++packet.lines;
            }
            m_out.push_back(std::move(packet));
            at = cut;
        }
        m_bytes.clear();
        m_record_ends.clear();
    }

private:
    unsigned m_block;
    unsigned m_limit;
    std::vector<UploadStep>& m_out;
    std::uint32_t m_start = 0;
    std::vector<std::uint8_t> m_bytes;
    std::vector<std::uint32_t> m_record_ends;  // where each record's bytes end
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

std::vector<UploadStep> packRecords(const std::vector<HexRecord>& records,
                                    const WriteGeometry& geometry) {
    std::vector<UploadStep> steps;
    steps.reserve(records.size());
    DataRun run(geometry.block, geometry.packetLimit(), steps);
    for (const HexRecord& record : records) {
        UploadStep step = stepOf(record);
        const bool program = step.kind == UploadStep::Kind::Packet && step.address >> 16 == 0;
        if (program && geometry.allowsPacking()) {
            run.add(step);
            continue;
        }
        run.flush();
        steps.push_back(std::move(step));
    }
    run.flush();
    return steps;
}

}  // namespace lumo
