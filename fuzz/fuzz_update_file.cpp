// Arbitrary text as an update file: the line reader, the catalogue's
// acceptance, the record reader on every line, the upload plan and packing.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "update/hex_record.h"
#include "update/record_packing.h"
#include "update/update_catalogue.h"
#include "update/upload_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    if (!lumo::splitRecordLines(text, lines)) {
        return 0;
    }
    const lumo::UploadPlan plan = lumo::planUpload(lumo::UpdateFile{0, lines});
    for (const lumo::HexRecord& record : plan.records) {
        (void)record.data();
    }
    lumo::packRecords(plan.records, {64, 256});
    lumo::acceptUpdateLines(std::move(lines));
    return 0;
}
