#include "cli/dry_run.h"

#include <nlohmann/json.hpp>

#include "cli/printable_text.h"
#include "update/record_packing.h"
#include "update/upload_check.h"
#include "words/file_words.h"
#include "words/numbers/number_words.h"
#include "words/refusal_words.h"

namespace lumo::cli {
namespace {

using Json = nlohmann::ordered_json;

// With a count of 0 both addresses become null, so a reader cannot take them for real ones; the
// keys are present either way.
Json tallyJson(const AddressTally& t) {
    return Json{{"count", t.count},
                {"first", t.count > 0 ? Json(hexAddress(t.first)) : Json()},
                {"last", t.count > 0 ? Json(hexAddress(t.last)) : Json()}};
}

}  // namespace

int dryRun(const std::string& path, const UpdateFile& file, const UploadPlan& plan,
           bool record_by_record, bool json, CliContext& c) {
    const std::vector<std::string> refusals = uploadRefusals(plan);
    const PacketCount packets = countPackets(
        packRecords(plan.records, record_by_record ? WriteGeometry{} : kLumoControllerGeometry));
    const std::string vectors = vectorsNote(plan.vectors);
    const bool would_start = refusals.empty();
    if (json) {
        Json out{{"file", path},
                 {"caption", updateFileCaption(file.version)},
                 {"lines", plan.lines},
                 {"flash_packets", packets.flash},
                 {"flash_bytes", plan.flash_bytes},
                 {"eeprom_packets", packets.eeprom},
                 {"eeprom_bytes", plan.eeprom_bytes},
                 {"skipped_records", plan.skipped_records},
                 {"vectors_not_sent", tallyJson(plan.vectors)},
                 {"replaces_settings", plan.writes_settings},
                 {"would_start", would_start},
                 {"refusals", refusals}};
        writeJson(c, out);
    } else {
        c.out << updateFileCaption(file.version) << '\n'
              << "Lines: " << plan.lines << '\n'
              << "Flash packets: " << packets.flash << " (" << plan.flash_bytes << " bytes)\n"
              << "EEPROM packets: " << packets.eeprom << " (" << plan.eeprom_bytes << " bytes)"
              << (plan.writes_settings ? ", over the settings block" : "") << '\n'
              << "Skipped records (outside program memory and the EEPROM): " << plan.skipped_records
              << '\n';
        if (!vectors.empty()) {
            c.out << "Note: " << vectors << '\n';
        }
        for (const auto& refusal : refusals) {
            c.out << refusal << '\n';
        }
        c.out << (would_start
                      ? "Dry run: the upload would start; nothing was sent to the controller\n"
                      : "Dry run: the upload would not start; nothing was sent to the "
                        "controller\n");
    }
    return would_start ? exit_code::kOk : exit_code::kUsage;
}

}  // namespace lumo::cli
