// Arbitrary files uploaded, when the catalogue accepts them, to the
// simulated controller behind a scripted line: record by record, and packed.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fakes/model_line.h"
#include "fuzz/fuzz_rig.h"
#include "update/record_packing.h"
#include "update/update_catalogue.h"
#include "update/upload_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> lines;
    if (!lumo::splitRecordLines(std::string_view(reinterpret_cast<const char*>(data), size),
                                lines)) {
        return 0;
    }
    const auto file = lumo::acceptUpdateLines(std::move(lines));
    if (!file) {
        return 0;
    }
    // As the window sends it, then packed as lumo-cli sends it to a controller
    // that tells 64-byte write blocks and packets of up to 256 bytes.
    for (const bool packed : {false, true}) {
        lumo::fuzz::FuzzRig rig;
        lumo::sim::ControllerModel model{lumo::sim::ControllerOptions{}};
        rig.script->responder = lumo::test::answerFromModel(model, *rig.script, rig.clock);
        auto port = rig.openPort();
        if (packed) {
            lumo::fuzz::uploadSteps(*port,
                                    lumo::packRecords(lumo::planUpload(*file).records, {64, 256}),
                                    rig.diagnostics);
        } else {
            lumo::fuzz::uploadFile(*port, *file, rig.diagnostics);
        }
    }
    return 0;
}
