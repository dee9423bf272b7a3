// The system's reason for a failure of the port's line travels up to the
// window: the status line shows its short text as ever, and the whole text,
// in its tooltip and in the debug output, ends with the reason.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/temp_folder.h"
#include "support/window_fixture.h"

namespace lumo::test {
namespace {

using namespace main_ids;

// Three one-byte records at 0x1000 to 0x1002, the byte 07 at address 0 and the end record. The
// last test expects that 07 as the software version in the status line.
constexpr const char* kFile =
    ":0110000001EE\n:0110010002EC\n:0110020003EA\n:0100000007F8\n:00000001FF\n";

class LineFailureInTheWindow : public ::testing::Test {
protected:
    // Writes the file into the fixture's folder at each call. The folder belongs to the fixture,
    // so it outlives the rigs that the test bodies create.
    std::vector<FoundFile> files() { return {{"f.hex", folder.write("f.hex", kFile)}}; }

    TempFolder folder;
};

TEST_F(LineFailureInTheWindow, TheStatusLinesWholeTextEndsWithTheSystemsReason) {
    struct Case {
        const char* what;
        // Brings the failure about. Where in the sequence the script is broken decides which step
        // fails, so the order of the statements in these functions matters.
        std::function<void(WindowRig&)> act;
        const char* shown;
        const char* whole;
    };
    const Case cases[] = {
        {"a port that will not open",
         [](WindowRig& r) {
             // Set before connecting, because opening is the step to fail. The OpenFailure value
             // goes with the advice in the text, and system_reason supplies its end.
             r.device.script->fail_open = true;
             r.device.script->fail_open_reason = OpenFailure::PermissionDenied;
             r.device.script->system_reason = "Permission denied";
             r.connect();
         },
         "ttyUSB0: permission denied",
         "ttyUSB0: permission denied. Ask for access to serial ports (on Linux, the dialout "
         "group), then log in again. ttyUSB0: open failed: Permission denied"},
        {"a line that cannot be set up",
         [](WindowRig& r) {
             r.device.script->fail_set_settings = true;
             r.device.script->system_reason = "Invalid argument";
             r.connect();
         },
         "ttyUSB0: could not be opened",
         "ttyUSB0: could not be opened. ttyUSB0: setting the line failed: Invalid argument"},
        {"a settings write",
         [](WindowRig& r) {
             // The connection is made while the line still works; a write failing any earlier
             // would be met by the connecting itself.
             r.connect();
             r.device.script->system_reason = "Input/output error";
             r.device.script->fail_write = true;
             r.dialog.click(1007);
         },
         "The settings could not be written",
         "The settings could not be written: Disconnect and Connect again to retry. ttyUSB0: "
         "write failed: Input/output error"},
        {"a packet of the upload",
         [](WindowRig& r) {
             r.connect();
             // Load is clicked on a working line, so the erase goes through and the first write to
             // fail is a data record's. With fail_write set before the click, the Erase command
             // itself fails, as in the last test.
             r.dialog.click(kLoad);
             r.device.script->system_reason = "Input/output error";
             r.device.script->fail_write = true;
             r.runUpload();
         },
         "Error: Failed to send data record; firmware incomplete",
         "Error: Failed to send data record; the firmware is incomplete: Disconnect, Connect and "
         "Load again. ttyUSB0: write failed: Input/output error"},
        {"the erase's acknowledgement",
         [](WindowRig& r) {
             r.connect();
             r.device.script->system_reason = "Input/output error";
             LineScript& line = *r.device.script;
             // The line hangs up once the Erase command has gone out, not before. Sending succeeds
             // and the wait for the acknowledgement fails, which is why the text says that the
             // controller may be erased.
             line.responder = afterCommand(
                 command_code::kEraseFlash, [&line] { line.hung_up = true; }, line.responder);
             r.dialog.click(kLoad);
         },
         "Erase not confirmed: the controller may be erased",
         "The erase was not confirmed: the controller may be erased; Load the file again. "
         "ttyUSB0: asking the input queue failed: Input/output error"},
    };
    for (const auto& c : cases) {
        // A new rig for each case, since the script's failure flags stay set once they are raised.
        WindowRig rig({}, files());
        c.act(rig);
        EXPECT_EQ(rig.dialog.text(kStatusLine), c.shown) << c.what;
        EXPECT_EQ(rig.dialog.toolTip(kStatusLine), c.whole) << c.what;
        const auto& debug = rig.device.diagnostics.debug_lines;
        // The debug line is the tooltip's text plus a newline. It is searched for in the whole
        // output, so other lines may stand before or after it.
        EXPECT_NE(std::find(debug.begin(), debug.end(), std::string(c.whole) + "\n"), debug.end())
            << c.what;
    }
}

// Nothing was sent, so the controller's firmware is untouched: a message box tells of the failure,
// and the status line goes on showing the file's version.
TEST_F(LineFailureInTheWindow, AnEraseThatCouldNotBeSentTellsTheReasonToTheDebugOutputOnly) {
    WindowRig rig({}, files());
    rig.connect();
    rig.device.script->system_reason = "Input/output error";
    rig.device.script->fail_write = true;
    rig.dialog.click(kLoad);
    EXPECT_EQ(rig.dialog.message_boxes, std::vector<std::string>{"Failed to send Erase command"});
    EXPECT_EQ(rig.dialog.text(kStatusLine), "Update file Software version: 07");
    EXPECT_EQ(rig.device.diagnostics.debug_lines.back(),
              "Failed to send Erase command. ttyUSB0: write failed: Input/output error\n");
}

}  // namespace
}  // namespace lumo::test
