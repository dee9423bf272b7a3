#include "update/record_packing.h"

#include <algorithm>
#include <bit>

#include "update/upload_check.h"

namespace lumo {
namespace {

// The write block a controller tells nothing usable about.
constexpr unsigned kUsualBlock = 64;

// Data bytes that go out together, cut into packets within write blocks.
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
                m_record_ends.push_back(end());
            }
            return;
        }
        if (m_bytes.empty() || record.address != end()) {
            flush();
            m_start = record.address;
        }
        m_bytes.insert(m_bytes.end(), record.data.begin(), record.data.end());
        m_record_ends.push_back(end());
    }

    void flush() {
        auto next_end = m_record_ends.begin();
        for (std::uint32_t at = m_start; at < end();) {
            const std::uint32_t block_end = at - at % m_block + m_block;
            const std::uint32_t cut = std::min({end(), block_end, at + m_limit});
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
    std::uint32_t end() const { return m_start + static_cast<std::uint32_t>(m_bytes.size()); }

    unsigned m_block;
    unsigned m_limit;
    std::vector<UploadStep>& m_out;
    std::uint32_t m_start = 0;
    std::vector<std::uint8_t> m_bytes;
    std::vector<std::uint32_t> m_record_ends;  // where each record's bytes end
};

}  // namespace

unsigned WriteGeometry::writeBlock() const {
    constexpr unsigned kLargestBlock = 256;
    return std::has_single_bit(block) && block <= kLargestBlock ? block : kUsualBlock;
}

unsigned WriteGeometry::packetLimit() const {
    constexpr auto kMaxData = static_cast<unsigned>(FlashPacket::kMaxData);
    constexpr auto kHeader = static_cast<unsigned>(CommandData::kSize);
    unsigned limit = std::min(writeBlock(), kMaxData);
    if (allowsPacking()) {
        limit = std::min(limit, largest_packet - kHeader);
    }
    return limit;
}

bool WriteGeometry::allowsPacking() const {
    return largest_packet > CommandData::kSize;
}

WriteGeometry writeGeometry(const ControllerIdentity& identity) {
    return {identity.write_block, identity.largest_packet};
}

std::vector<UploadStep> packRecords(const std::vector<HexRecord>& records,
                                    const WriteGeometry& geometry) {
    std::vector<UploadStep> steps;
    steps.reserve(records.size());
    DataRun run(geometry.writeBlock(), geometry.packetLimit(), steps);
    for (const HexRecord& record : records) {
        UploadStep step = stepOf(record);
        const std::uint32_t region = step.address >> 16;
        const bool program = step.kind == UploadStep::Kind::Packet && region == 0;
        const bool eeprom = step.kind == UploadStep::Kind::Packet && region == kEepromStart >> 16;
        const bool shares = program && geometry.allowsPacking();
        // Alone, an empty record still goes out as the packet it is.
        if (!shares) {
            run.flush();
        }
        if (shares || ((program || eeprom) && !step.data.empty())) {
            run.add(step);
        } else {
            steps.push_back(std::move(step));
        }
        if (!shares) {
            run.flush();
        }
    }
    run.flush();
    return steps;
}

PacketCount countPackets(const std::vector<UploadStep>& steps) {
    PacketCount count;
    for (const UploadStep& step : steps) {
        if (step.kind != UploadStep::Kind::Packet) {
            continue;
        }
        const WriteTarget target = writeTargetOf(step.address, step.data.size());
        count.flash += target == WriteTarget::Flash ? 1 : 0;
        count.eeprom += target == WriteTarget::Eeprom ? 1 : 0;
    }
    return count;
}

}  // namespace lumo
