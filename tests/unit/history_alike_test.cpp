// The window and lumo-cli record the same event of an upload alike: the
// same cause, and the same reason in words, the line's failure included.
#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "support/cli_rig.h"
#include "support/temp_folder.h"
#include "support/window_fixture.h"

namespace lumo::test {
namespace {

using namespace main_ids;
using Json = nlohmann::json;

// Intel HEX records: the bytes 01, 02 and 03 at 0x1000 to 0x1002, one byte 07 at 0x0000, then the
// end record.
constexpr const char* kFile =
    ":0110000001EE\n:0110010002EC\n:0110020003EA\n:0100000007F8\n:00000001FF\n";

// What happens to the controller and its line, the same for either tool.
struct Event {
    const char* what;
    std::function<void(sim::ControllerModel&, LineScript&)> arrange;
    const char* cause;
    const char* reason;
};

// An empty history gives a null value, since back() on an empty vector is undefined; the test then
// fails at its is_object check.
Json lastRecord(const RecordingHistory& history) {
    return history.lines.empty() ? Json() : Json::parse(history.lines.back());
}

Json windowRecord(const Event& event, const std::string& file) {
    WindowRig rig({}, {{"f.hex", file}});
    rig.connect();
    // Arranged after connecting, so that the fault strikes the upload and not the connection
    // before it.
    event.arrange(rig.model, *rig.device.script);
    rig.dialog.click(kLoad);
    rig.runUpload();
    return lastRecord(rig.history);
}

Json cliRecord(const Event& event, const std::string& file) {
    CliRig rig;
    rig.context.history = &rig.history;
    rig.context.keep_history = true;
    // The command runs the whole upload within one call, so the fault has to be in place before it
    // starts.
    event.arrange(rig.model, *rig.device.script);
    rig.run({"upload", "ttyUSB0", file});
    return lastRecord(rig.history);
}

TEST(HistoryAlike, TheWindowAndLumoCliRecordAnEventWithTheSameCauseAndReason) {
    TempFolder folder;
    const std::string file = folder.write("f.hex", kFile);
    const Event events[] = {
        {"the erase unconfirmed", [](auto& model, auto&) { model.faults().silent_erase = true; },
         "erase-unconfirmed", "the controller did not confirm the erase"},
        {"the controller silent after a packet",
         [](auto& model, auto&) { model.faults().silent_after_packets = 1; }, "controller-silent",
         "Upload stopped: the controller stopped answering"},
        {"the line failing in a packet",
         [](auto&, LineScript& line) {
             line.system_reason = "Input/output error";
             // The earlier responder is read before the assignment replaces it, so the line still
             // has its answers. Failing the writes from the erase on lets the upload get that far,
             // and the first data record is what fails.
             line.responder = afterCommand(
                 command_code::kEraseFlash, [&line] { line.fail_write = true; }, line.responder);
         },
         "send-failed",
         "Error: Failed to send data record. ttyUSB0: write failed: Input/output error"},
    };
    for (const Event& event : events) {
        // Each tool gets a rig of its own, so no fault or record passes from one to the other.
        const Json window = windowRecord(event, file);
        const Json cli = cliRecord(event, file);
        // Looking up a key in a null record would throw, so a missing record ends the test here
        // and names the event.
        ASSERT_TRUE(window.is_object() && cli.is_object()) << event.what;
        EXPECT_EQ(window["cause"], event.cause) << event.what;
        EXPECT_EQ(window["reason"], event.reason) << event.what;
        EXPECT_EQ(cli["cause"], event.cause) << event.what;
        EXPECT_EQ(cli["reason"], event.reason) << event.what;
    }
}

}  // namespace
}  // namespace lumo::test
