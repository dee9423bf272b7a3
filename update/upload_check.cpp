/*
 * Turns an update file's lines into a plan of what an upload would send, and that plan into the
 * reasons to refuse it. Each line is decoded once, in file order, and its data is sorted by where
 * it lands, which decides whether it counts as a packet, is skipped or is noted as a problem. A
 * problem does not end the reading, so one pass gathers them from the whole file. The refusals are
 * then built from the finished plan alone, and nothing here touches the controller.
 */
#include "update/upload_check.h"

#include <algorithm>

#include "device/frames.h"
#include "update/hex_record.h"

namespace lumo {
namespace {

// CrossesErase leaves the switch for the last return, which gives the function a value on every
// path. With no default case, a compiler can warn when a new kind is left out.
UploadRefusal::Kind refusalKind(LineProblem::Kind problem) {
    using Kind = UploadRefusal::Kind;
    switch (problem) {
        case LineProblem::Kind::BadChecksum:
            return Kind::Damaged;
        case LineProblem::Kind::BlanksAfter:
            return Kind::BlanksAfter;
        case LineProblem::Kind::UnsentType:
            return Kind::UnsentType;
        case LineProblem::Kind::TooLong:
            return Kind::TooLong;
        case LineProblem::Kind::TooShort:
            return Kind::TooShort;
        case LineProblem::Kind::SegmentAddress:
            return Kind::SegmentAddress;
        case LineProblem::Kind::CrossesErase:
            break;
    }
    return Kind::CrossesErase;
}

// Which line gave each byte that the upload writes: the application's
// program memory and the EEPROM.
class WrittenBytes {
public:
    // Notes the record's bytes; tells the plan the first byte that a line
    // gave before.
    void add(std::uint32_t start, std::uint8_t count, DataPlace place, std::size_t line,
             WrittenTwice& twice) {
        for (std::uint32_t address = start; address < start + count; ++address) {
            std::size_t& owner = ownerOf(address, place);
            // An owner of 0 means that no line gave the byte yet, which works because lines count
            // from 1.
            if (owner != 0 && owner != line) {
                if (twice.lines++ == 0) {
                    twice = {1, line, owner, address};
                }
                return;
            }
            owner = line;
        }
    }

private:
    // Each area's owners are made when its first byte comes.
    std::size_t& ownerOf(std::uint32_t address, DataPlace place) {
        // Resizing to the size it already has changes nothing, so earlier owners survive and new
        // entries start at 0. The index stays in range because planData() passes on only records
        // that placeOf() found wholly inside one of these two areas.
        if (place == DataPlace::Eeprom) {
            m_eeprom.resize(kEepromEnd - kEepromStart);
            return m_eeprom[address - kEepromStart];
        }
        m_program.resize(kErasedEnd - kErasedStart);
        return m_program[address - kErasedStart];
    }

    std::vector<std::size_t> m_program;
    std::vector<std::size_t> m_eeprom;
};

// A data record: its bytes counted and placed.
void planData(const HexRecord& record, std::size_t line, WrittenBytes& written, UploadPlan& plan) {
    const std::uint8_t count = record.count();
    const std::uint32_t start = record.address();
    // An empty record has no last byte; without the special case, start - 1 would name an address
    // before it.
    const std::uint32_t last = count == 0 ? start : start + count - 1u;
    // Needs the entry that planUpload() appended for this line. The places that send nothing set
    // it back to 0 below.
    plan.data_bytes.back() = count;
    const DataPlace place = placeOf(start, count);
    if (place == DataPlace::Application || place == DataPlace::Eeprom) {
        written.add(start, count, place, line, plan.written_twice);
    }
    // Cases that return make no packet. Those that break are counted below even when their place
    // gets the file refused.
    switch (place) {
        case DataPlace::Vectors:
            plan.vectors.add(start, last);
            plan.data_bytes.back() = 0;
            return;
        case DataPlace::BootloaderArea:
            plan.bootloader_area.add(start, last);
            break;
        case DataPlace::CrossesErase:
            plan.line_problems.push_back({line, LineProblem::Kind::CrossesErase, start});
            break;
        case DataPlace::BeyondErase:
            // Only the part past the erase is tallied: 16 bytes at 0x7FF8 give 0x8000-0x8007.
            plan.beyond_erase.add(std::max(start, kErasedEnd), last);
            break;
        case DataPlace::BeyondEeprom:
            plan.beyond_eeprom.add(std::max(start, kEepromEnd), last);
            break;
        case DataPlace::Elsewhere:
            ++plan.skipped_records;
            plan.data_bytes.back() = 0;
            return;
        case DataPlace::Application:
        case DataPlace::Eeprom:
            break;
    }
    // Records from elsewhere have returned by now, so an address this high can only be EEPROM
    // data.
    if (start >= kEepromStart) {
        ++plan.eeprom_packets;
        plan.eeprom_bytes += count;
        // True on any overlap, even of one byte; `last` is inclusive while kSettingsEnd is one
        // past the block. An empty record inside the block writes nothing and does not count.
        plan.writes_settings =
            plan.writes_settings || (start < kSettingsEnd && last >= kSettingsAddress && count > 0);
        return;
    }
    ++plan.flash_packets;
    plan.flash_bytes += count;
}

// Why a record the engine would stop at stops it.
LineProblem unsentRecord(const HexRecord& record, std::size_t line) {
    if (record.bytes().size() < kRecordHeader) {
        return {line, LineProblem::Kind::TooShort};
    }
    if (record.type() == record_type::kData && record.count() > FlashPacket::kMaxData) {
        return {line, LineProblem::Kind::TooLong, record.count()};
    }
    // A data record that reaches this test has a count that fits a packet, so what is left to
    // blame is missing bytes.
    if (record.type() == record_type::kData || record.type() == record_type::kLinearAddress) {
        return {line, LineProblem::Kind::TooShort};
    }
    return {line, LineProblem::Kind::UnsentType, record.type()};
}

}  // namespace

// Judges by address bits 16-31 first, so 0x010000 is Elsewhere here although placeOf() calls it
// BeyondErase. In region 0, 16 bytes at 0x0008 end at 0x0018 and are Vectors; 32 bytes there end
// at 0x0028, past the vector area, and are Flash.
WriteTarget writeTargetOf(std::uint32_t address, std::size_t count) {
    const std::uint32_t region = address >> 16;
    if (region == kEepromStart >> 16) {
        return WriteTarget::Eeprom;
    }
    if (region != 0) {
        return WriteTarget::Elsewhere;
    }
    return placeOf(address, static_cast<std::uint32_t>(count)) == DataPlace::Vectors
               ? WriteTarget::Vectors
               : WriteTarget::Flash;
}

DataPlace placeOf(std::uint32_t start, std::uint32_t count) {
    const std::uint32_t end = start + count;  // one past the last byte
    // Ending exactly on a border still counts as inside: 16 bytes at 0x0FF0 stay in
    // BootloaderArea, while 16 at 0x0FF8 end at 0x1008 and cross. A record that runs over 0x0020
    // is BootloaderArea, not Vectors.
    if (start < kErasedStart) {
        return end <= kVectorAreaEnd ? DataPlace::Vectors
               : end > kErasedStart  ? DataPlace::CrossesErase
                                     : DataPlace::BootloaderArea;
    }
    if (start < kProgramSpaceEnd) {
        return end > kErasedEnd ? DataPlace::BeyondErase : DataPlace::Application;
    }
    // Takes the whole 64 KiB region, so data far past the 256 bytes is BeyondEeprom and gets
    // refused, not skipped as Elsewhere.
    if (start >= kEepromStart && start < kEepromStart + 0x10000) {
        return end > kEepromEnd ? DataPlace::BeyondEeprom : DataPlace::Eeprom;
    }
    return DataPlace::Elsewhere;
}

void AddressTally::add(std::uint32_t from, std::uint32_t to) {
    // The first call sets both ends, since the initial 0 would otherwise win every minimum. The
    // span may hold gaps: 0x8000-0x800F and 0x9000-0x900F give 0x8000-0x900F with a count of 2.
    first = count == 0 ? from : std::min(first, from);
    last = count == 0 ? to : std::max(last, to);
    ++count;
}

UploadPlan planUpload(const UpdateFile& file) {
    UploadPlan plan;
    plan.lines = file.lines.size();
    plan.records.reserve(file.lines.size());
    // Carries the extended linear address from line to line, so every line must pass through it
    // once and in order.
    RecordCursor cursor;
    WrittenBytes written;
    for (std::size_t i = 0; i < file.lines.size(); ++i) {
        const std::size_t number = i + 1;
        // One entry for each line, whatever its kind, keeps data_bytes and records in step with
        // the file's lines.
        plan.data_bytes.push_back(0);
        const HexRecord& record = plan.records.emplace_back(cursor.read(file.lines[i]));
        if (!record.intact()) {
            plan.line_problems.push_back({number, blanksAfterRecord(file.lines[i])
                                                      ? LineProblem::Kind::BlanksAfter
                                                      : LineProblem::Kind::BadChecksum});
        }
        switch (record.kind()) {
            case RecordKind::Data:
                planData(record, number, written, plan);
                break;
            case RecordKind::LinearAddress:
                break;  // the cursor places the data that follows
            case RecordKind::Ignored:
                // The length is tested before the two-byte value is read. A segment of 0 shifts no
                // address and passes.
                if (record.type() == record_type::kSegmentAddress &&
                    record.bytes().size() >= kRecordHeader + 2 && record.addressValue() != 0) {
                    plan.line_problems.push_back(
                        {number, LineProblem::Kind::SegmentAddress, record.addressValue()});
                }
                break;
            case RecordKind::Unexpected:
                // A damaged record was already reported above, so it is not reported again here
                // unless it is too short even for a header.
                if (record.intact() || record.bytes().size() < kRecordHeader) {
                    plan.line_problems.push_back(unsentRecord(record, number));
                }
                break;
        }
    }
    return plan;
}

// An empty result is what lets UpdateCourse::prepare() go on towards the erase. Skipped records
// and the vector tally add no refusal.
std::vector<UploadRefusal> refusalsOf(const UploadPlan& plan) {
    using Kind = UploadRefusal::Kind;
    std::vector<UploadRefusal> refusals;
    const auto add_line = [&](const LineProblem& problem) {
        UploadRefusal refusal;
        refusal.kind = refusalKind(problem.kind);
        refusal.line = problem.line;
        // For this kind the problem's value is an address, so it goes into the address field.
        if (refusal.kind == Kind::CrossesErase) {
            refusal.address = problem.value;
        } else {
            refusal.value = problem.value;
        }
        refusals.push_back(refusal);
    };
    // A damaged file first: nothing else it says can be trusted.
    const auto damaged = [](const LineProblem& problem) {
        return problem.kind == LineProblem::Kind::BadChecksum ||
               problem.kind == LineProblem::Kind::BlanksAfter;
    };
    for (const LineProblem& problem : plan.line_problems) {
        if (damaged(problem)) {
            add_line(problem);
        }
    }
    for (const LineProblem& problem : plan.line_problems) {
        if (!damaged(problem)) {
            add_line(problem);
        }
    }
    const WrittenTwice& twice = plan.written_twice;
    if (twice.lines > 0) {
        UploadRefusal refusal;
        refusal.kind = Kind::WrittenTwice;
        refusal.line = twice.first_line;
        refusal.address = twice.address;
        refusal.earlier_line = twice.earlier_line;
        refusal.more_lines = twice.lines - 1;
        refusals.push_back(refusal);
    }
    // Gives one refusal for an area, however many records fell in it; its line stays 0 because
    // only the address span is known.
    const auto add_range = [&](Kind kind, const AddressTally& tally) {
        if (tally.count > 0) {
            UploadRefusal refusal;
            refusal.kind = kind;
            refusal.address = tally.first;
            refusal.last = tally.last;
            refusals.push_back(refusal);
        }
    };
    add_range(Kind::BootloaderArea, plan.bootloader_area);
    add_range(Kind::BeyondErase, plan.beyond_erase);
    add_range(Kind::BeyondEeprom, plan.beyond_eeprom);
    return refusals;
}

}  // namespace lumo
