#include "update/upload_check.h"

#include <algorithm>
#include <cstdio>

#include "update/hex_record.h"

namespace lumo {
namespace {

std::string badLine(std::size_t number) {
    return "Bad checksum on line " + std::to_string(number) +
           ": the update file is damaged, nothing was erased";
}

std::string beyondErase(std::uint32_t first, std::uint32_t last) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "Not started: program data at 0x%04X-0x%04X lies beyond the erased memory "
                  "(0x%04X-0x%04X), nothing was erased",
                  static_cast<unsigned>(first), static_cast<unsigned>(last),
                  static_cast<unsigned>(kErasedStart), static_cast<unsigned>(kErasedEnd - 1));
    return text;
}

}  // namespace

std::string uploadRefusal(const UpdateFile& file) {
    std::uint32_t upper = 0;  // address bits 16-31, as the upload keeps them
    std::uint32_t first_beyond = UINT32_MAX;
    std::uint32_t last_beyond = 0;
    for (std::size_t i = 0; i < file.lines.size(); ++i) {
        const std::string& line = file.lines[i];
        if (!recordIsIntact(line)) {
            return badLine(i + 1);
        }
        const std::vector<std::uint8_t> record = decodeRecordLine(line);
        const std::uint8_t count = record[0];
        if (record[3] == record_type::kLinearAddress && count >= 2) {
            upper = static_cast<std::uint32_t>(record[4] << 8 | record[5]);
        } else if (record[3] == record_type::kData && upper == 0 && count > 0) {
            const std::uint32_t start = static_cast<std::uint32_t>(record[1] << 8 | record[2]);
            const std::uint32_t end = start + count;  // one past the last byte
            if (end > kErasedEnd) {
                first_beyond = std::min(first_beyond, std::max(start, kErasedEnd));
                last_beyond = std::max(last_beyond, end - 1);
            }
        }
    }
    return first_beyond <= last_beyond ? beyondErase(first_beyond, last_beyond) : std::string();
}

}  // namespace lumo
