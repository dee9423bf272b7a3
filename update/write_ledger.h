// Every write an upload sent, and whether the controller confirmed it: a
// program block by a checksum that equals the file's, an EEPROM write by
// bytes read back equal to those sent. From the writes it also knows what
// the controller's memory must hold once the whole file is in, so that a
// block can be asked again, and written again, at the end.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumo {

struct UploadWrite {
    std::uint32_t address = 0;
    std::vector<std::uint8_t> data;
    bool eeprom = false;
    bool refused = false;    // answered with a status other than done: not written again
    bool confirmed = false;  // the controller holds it as the file has it
    // What the controller held instead when last asked: the block's sum
    // (low byte first) or the EEPROM bytes read back; empty when it was
    // never found otherwise.
    std::vector<std::uint8_t> held_otherwise;
    bool acknowledged = false;  // the last sending was answered as done
    bool sent_again = false;
    // Acknowledged each time, and found otherwise after it was written again
    // exactly as before: the frames arrived whole and the controller loses
    // this write the same way each time. A frame the line lost, or a reply,
    // leaves no acknowledgement, so that the line is never taken for this.
    bool lost_alike = false;

    // The controller was found to hold `held` instead of the write.
    void heldOtherwise(std::vector<std::uint8_t> held);
    // The write goes out again: what it held before is kept to compare.
    void sendingAgain();

private:
    std::vector<std::uint8_t> m_held_before_again;
    bool m_acknowledged_before_again = false;
};

class WriteLedger {
public:
    WriteLedger();

    // Starts a new upload: no writes, memory as after the erase.
    void clear();
    // A write about to go out; answers its index.
    std::size_t add(std::uint32_t address, const std::uint8_t* data, std::size_t count,
                    bool eeprom);

    UploadWrite& at(std::size_t index) { return m_writes[index]; }
    // The controller refused the write: it is in no memory the file leaves.
    void refuse(std::size_t index);
    std::vector<UploadWrite>& writes() { return m_writes; }
    const std::vector<UploadWrite>& writes() const { return m_writes; }
    // The last program write, or null when none went out.
    const UploadWrite* lastProgramWrite() const;

    // The sum the controller's CalcChecksum gives for a program block once
    // every write that was not refused is in: its bytes as little-endian
    // words, and for an odd count the byte after it as the last word's high
    // byte.
    std::uint16_t expectedSum(const UploadWrite& write) const;
    // Whether bytes read back from the EEPROM are those the file leaves there.
    bool eepromHolds(const UploadWrite& write, const std::uint8_t* read_back) const;
    // The bytes the file leaves where the write lies, once every write that
    // was not refused is in: read back, the controller must give these.
    std::vector<std::uint8_t> expectedBytes(const UploadWrite& write) const;

    // The 64-byte rows that hold a program write not confirmed (refused
    // writes aside), as runs of consecutive rows: {first row's address, rows}.
    struct RowRun {
        std::uint32_t address;
        std::uint16_t rows;
    };
    std::vector<RowRun> rowsToWriteAgain() const;
    // The program writes (refused ones aside) that lie in any of the runs:
    // all of them go out again once those rows are erased.
    std::vector<std::size_t> writesIn(const std::vector<RowRun>& runs) const;

private:
    // Memory as the writes not refused leave it, made when first asked.
    void settle() const;

    std::vector<UploadWrite> m_writes;
    mutable bool m_settled = false;
    mutable std::vector<std::uint8_t> m_flash;         // program memory after the erase and writes
    mutable std::array<std::uint8_t, 256> m_eeprom{};  // the EEPROM after the writes
};

}  // namespace lumo
