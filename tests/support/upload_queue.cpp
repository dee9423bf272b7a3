/*
 * Passes lines through planUpload and then packRecords, so that tests get their records and steps
 * from the same code that plans an upload.
 */
#include "support/upload_queue.h"

#include "update/record_packing.h"
#include "update/upload_check.h"

namespace lumo::test {

std::vector<HexRecord> decodedRecords(const std::vector<std::string>& lines) {
    return planUpload(UpdateFile{0, lines}).records;
}

std::deque<UploadStep> recordByRecord(const std::vector<std::string>& lines) {
    const std::vector<UploadStep> steps = packRecords(decodedRecords(lines), WriteGeometry{});
    return {steps.begin(), steps.end()};
}

}  // namespace lumo::test
