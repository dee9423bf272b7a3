#include "update/upload_check.h"

#include <algorithm>
#include <cstdio>

#include "update/hex_record.h"

namespace lumo {
namespace {

constexpr std::uint8_t kEepromRegion = 0xF0;

std::string badLine(std::size_t number) {
    return "Bad checksum on line " + std::to_string(number) +
           ": the update file is damaged, nothing was erased";
}

std::string beyondErase(const AddressTally& beyond) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "Not started: program data at 0x%04X-0x%04X lies beyond the erased memory "
                  "(0x%04X-0x%04X), nothing was erased",
                  static_cast<unsigned>(beyond.first), static_cast<unsigned>(beyond.last),
                  static_cast<unsigned>(kErasedStart), static_cast<unsigned>(kErasedEnd - 1));
    return text;
}

// One data record, placed with the address bits 16-31 that the upload keeps.
void planData(const std::vector<std::uint8_t>& record, std::uint8_t bits16, std::uint8_t bits24,
              UploadPlan& plan) {
    const std::uint8_t count = record[0];
    const auto offset = static_cast<std::uint32_t>(record[1] << 8 | record[2]);
    if (bits24 != 0 || (bits16 != 0 && bits16 != kEepromRegion)) {
        ++plan.skipped_records;
        plan.data_bytes.back() = 0;
        return;
    }
    const std::uint32_t start = static_cast<std::uint32_t>(bits16) << 16 | offset;
    const std::uint32_t end = start + count;  // one past the last byte
    if (bits16 == kEepromRegion) {
        ++plan.eeprom_packets;
        plan.eeprom_bytes += count;
        plan.writes_settings = plan.writes_settings || (start < kSettingsEnd && end > kSettingsStart);
        return;
    }
    ++plan.flash_packets;
    plan.flash_bytes += count;
    if (start < kErasedStart) {
        plan.bootloader_area.add(start, std::max(start, end - 1));
    }
    if (end > kErasedEnd) {
        plan.beyond_erase.add(std::max(start, kErasedEnd), end - 1);
    }
}

}  // namespace

void AddressTally::add(std::uint32_t from, std::uint32_t to) {
    first = count == 0 ? from : std::min(first, from);
    last = count == 0 ? to : std::max(last, to);
    ++count;
}

UploadPlan planUpload(const UpdateFile& file) {
    UploadPlan plan;
    plan.lines = file.lines.size();
    std::uint8_t bits16 = 0;
    std::uint8_t bits24 = 0;
    for (std::size_t i = 0; i < file.lines.size(); ++i) {
        const std::string& line = file.lines[i];
        plan.data_bytes.push_back(0);
        if (!recordIsIntact(line)) {
            plan.bad_lines.push_back(i + 1);
        }
        const std::vector<std::uint8_t> record = decodeRecordLine(line);
        switch (recordKind(record)) {
            case RecordKind::Data:
                plan.data_bytes.back() = record[0];
                planData(record, bits16, bits24, plan);
                break;
            case RecordKind::LinearAddress:
                bits16 = record[5];
                bits24 = record[4];
                break;
            case RecordKind::Ignored:
                break;
            case RecordKind::Unexpected:
                plan.stopping_lines.push_back(i + 1);
                break;
        }
    }
    return plan;
}

std::string uploadRefusal(const UploadPlan& plan) {
    if (!plan.bad_lines.empty()) {
        return badLine(plan.bad_lines.front());
    }
    if (plan.beyond_erase.count > 0) {
        return beyondErase(plan.beyond_erase);
    }
    return {};
}

std::string uploadRefusal(const UpdateFile& file) {
    return uploadRefusal(planUpload(file));
}

}  // namespace lumo
