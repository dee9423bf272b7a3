/*
 * Keeps the writes of one upload in sending order and works out from them what the controller's
 * memory must hold at the end. Adding or refusing a write only marks the two memory images as
 * outdated; the first question about expected bytes or sums replays the whole list. Writes not
 * confirmed are then turned into rows to erase, and those rows back into the writes that must
 * follow. Confirmations are set from outside on the writes themselves, so they must be up to date
 * before the rows are asked for.
 */
#include "update/write_ledger.h"

#include <algorithm>
#include <set>

#include "device/frames.h"

namespace lumo {
namespace {

constexpr std::size_t kEepromSize = 256;

std::uint32_t rowOf(std::uint32_t address) {
    return address / kEraseRowSize;
}

// The rows a program write touches: from its first byte's to its last's.
std::pair<std::uint32_t, std::uint32_t> rowsOf(const UploadWrite& write) {
    // An empty write counts as one byte, or the last address would fall before the first. With
    // 64-byte rows, 4 bytes at 0x103E end at 0x1041 and touch rows 64 and 65.
    const auto count = static_cast<std::uint32_t>(std::max<std::size_t>(write.data.size(), 1));
    return {rowOf(write.address), rowOf(write.address + count - 1)};
}

}  // namespace

void UploadWrite::heldOtherwise(std::vector<std::uint8_t> held) {
    // Compared before `held` is moved from. `acknowledged` must already tell about the latest
    // sending when this is called.
    lost_alike = sent_again && m_acknowledged_before_again && acknowledged &&
                 !m_held_before_again.empty() && held == m_held_before_again;
    held_otherwise = std::move(held);
}

void UploadWrite::sendingAgain() {
    // The old answer and acknowledgement are saved before they are reset; the other order would
    // leave nothing to compare the second attempt with.
    m_held_before_again = std::move(held_otherwise);
    m_acknowledged_before_again = acknowledged;
    held_otherwise.clear();
    acknowledged = false;
    sent_again = true;
    lost_alike = false;
}

WriteLedger::WriteLedger() {
    clear();
}

void WriteLedger::clear() {
    m_writes.clear();
    m_settled = false;
}

std::size_t WriteLedger::add(std::uint32_t address, const std::uint8_t* data, std::size_t count,
                             bool eeprom) {
    UploadWrite write;
    write.address = address;
    write.data.assign(data, data + count);
    write.eeprom = eeprom;
    // The index stays good until clear(), but growth of the vector can invalidate references and
    // pointers to earlier writes.
    m_writes.push_back(std::move(write));
    m_settled = false;
    return m_writes.size() - 1;
}

void WriteLedger::refuse(std::size_t index) {
    m_writes[index].refused = true;
    // The images may already contain this write, so they are rebuilt without it. Setting `refused`
    // directly on a write would skip this.
    m_settled = false;
}

const UploadWrite* WriteLedger::lastProgramWrite() const {
    for (auto write = m_writes.rbegin(); write != m_writes.rend(); ++write) {
        if (!write->eeprom) {
            return &*write;
        }
    }
    return nullptr;
}

void WriteLedger::settle() const {
    if (m_settled) {
        return;
    }
    // Replay starts from erased memory, all 0xFF, so bytes no write reaches keep that value.
    m_flash.assign(kFlashImageSize, 0xFF);
    m_eeprom.fill(0xFF);
    for (const UploadWrite& write : m_writes) {
        for (std::size_t i = 0; i < write.data.size() && !write.refused; ++i) {
            const std::size_t at = write.address + i;
            if (write.eeprom) {
                m_eeprom[at % kEepromSize] = write.data[i];  // an address past the end wraps
            } else if (at < m_flash.size()) {
                // Overlapping program writes combine: 0xF0 and then 0x0F on one byte leave 0x00,
                // whereas in the EEPROM the later byte replaces the earlier.
                m_flash[at] &= write.data[i];  // programming only clears bits
            }
        }
    }
    m_settled = true;
}

std::uint16_t WriteLedger::expectedSum(const UploadWrite& write) const {
    settle();
    auto byteAt = [this](std::size_t at) -> std::uint8_t {
        return at < m_flash.size() ? m_flash[at] : 0xFF;
    };
    std::vector<std::uint8_t> held(write.data.size());
    for (std::size_t i = 0; i < held.size(); ++i) {
        held[i] = byteAt(write.address + i);
    }
    // The byte after the block goes along whatever the count: for three bytes at 0x1000 it is the
    // one at 0x1003. Past the image it reads as erased.
    return wordChecksum(held.data(), held.size(), byteAt(write.address + held.size()));
}

bool WriteLedger::eepromHolds(const UploadWrite& write, const std::uint8_t* read_back) const {
    // Compared with the final memory, not with the write's own data, since a later write may have
    // changed the same bytes. `read_back` must hold at least as many bytes as the write.
    const std::vector<std::uint8_t> expected = expectedBytes(write);
    return std::equal(expected.begin(), expected.end(), read_back);
}

std::vector<std::uint8_t> WriteLedger::expectedBytes(const UploadWrite& write) const {
    settle();
    std::vector<std::uint8_t> bytes(write.data.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::size_t at = write.address + i;
        if (write.eeprom) {
            bytes[i] = m_eeprom[at % kEepromSize];
        } else {
            bytes[i] = at < m_flash.size() ? m_flash[at] : 0xFF;
        }
    }
    return bytes;
}

std::vector<WriteLedger::RowRun> WriteLedger::rowsToWriteAgain() const {
    // The set drops rows shared by several writes and sorts them, which the joining below relies
    // on.
    std::set<std::uint32_t> rows;
    for (const UploadWrite& write : m_writes) {
        if (write.eeprom || write.refused || write.confirmed) {
            continue;
        }
        const auto [first, last] = rowsOf(write);
        for (std::uint32_t row = first; row <= last; ++row) {
            // The bootloader's own area is never erased.
            if (row * kEraseRowSize >= kErasedStart) {
                rows.insert(row);
            }
        }
    }
    std::vector<RowRun> runs;
    for (const std::uint32_t row : rows) {
        // Rows 64, 65 and 67 give two runs: two rows from 0x1000 and one from 0x10C0.
        if (!runs.empty() && rowOf(runs.back().address) + runs.back().rows == row) {
            ++runs.back().rows;
        } else {
            runs.push_back({row * kEraseRowSize, 1});
        }
    }
    return runs;
}

std::vector<std::size_t> WriteLedger::writesIn(const std::vector<RowRun>& runs) const {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < m_writes.size(); ++i) {
        const UploadWrite& write = m_writes[i];
        // Confirmed writes are taken too, because erasing the row wipes them along with the failed
        // one.
        if (write.eeprom || write.refused) {
            continue;
        }
        const auto [first, last] = rowsOf(write);
        for (const RowRun& run : runs) {
            const std::uint32_t run_first = rowOf(run.address);
            // Any overlap counts. The break keeps a write that touches two runs from being listed
            // twice, and the indexes stay in sending order.
            if (first < run_first + run.rows && last >= run_first) {
                found.push_back(i);
                break;
            }
        }
    }
    return found;
}

}  // namespace lumo
