/*
 * Checks how texts too long for the main window are shortened without losing the whole text. Port
 * names are cut in the middle by a plain function. Status texts travel as a ShownText, whose short
 * form goes to the status line, while the whole text is found in the tooltip and the debug lines.
 * The port names and the table of texts need no window; the status line test drives a rig whose
 * port refuses to open.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/window_texts.h"
#include "support/window_fixture.h"

namespace lumo::test {
namespace {

using namespace main_ids;

TEST(WindowTexts, LongPortNamesKeepTheirStartAndEnd) {
    EXPECT_EQ(shownPortName("ttyUSB0"), "ttyUSB0");
    EXPECT_EQ(shownPortName("rfcomm10"), "rfcomm10");
    const std::string stable = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
    // What is kept is 5 bytes at the start and 6 at the end, around the ellipsis.
    EXPECT_EQ(shownPortName(stable), "/dev/\u2026-port0");
    // A name in letters of several bytes is never cut inside a letter.
    EXPECT_EQ(shownPortName("\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"),
              "\u00e9\u00e9\u2026\u00e9\u00e9\u00e9");
    // Three letters and the x would take 7 bytes at the end, so two letters stay there; p and two
    // letters fill the 5 at the start.
    const std::string cut = shownPortName("p\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9x");
    EXPECT_EQ(cut, "p\u00e9\u00e9\u2026\u00e9\u00e9x");
}

TEST(WindowTexts, TheStatusLineShowsTheShortFormAndTheWholeTextStaysReachable) {
    WindowRig rig;
    // The failure has to be scripted before connect, which makes the attempt to open the port.
    rig.device.script->fail_open = true;
    rig.device.script->fail_open_reason = OpenFailure::Busy;
    rig.connect("ttyUSB0");
    const std::string whole =
        "ttyUSB0: held by another program. Close that program, then Connect again.";
    EXPECT_EQ(rig.dialog.text(kStatusLine), "ttyUSB0: held by another program");
    EXPECT_EQ(rig.dialog.toolTip(kStatusLine), whole);
    const auto& lines = rig.device.diagnostics.debug_lines;
    EXPECT_NE(std::find(lines.begin(), lines.end(), whole + "\n"), lines.end());
}

TEST(WindowTexts, EveryShortFormIsShorterThanItsWholeText) {
    UploadFailure silent;
    silent.severity = UploadSeverity::Silent;
    struct Case {
        ShownText text;
        const char* whole;
    };
    const Case cases[] = {
        {settingsUnreadText(),
         "The controller's settings could not be read: Disconnect and Connect again to retry"},
        {uploadStatusText(UploadStatus::NotStarted),
         "Error: the upload could not start after the erase; the firmware is incomplete: "
         "Disconnect, Connect and Load again"},
        {uploadStatusText(UploadStatus::NotReconnected),
         "Upload finished, device was restarted but could not be reconnected"},
        {uploadStatusText(UploadStatus::EraseUnconfirmed),
         "The erase was not confirmed: the controller may be erased; Load the file again"},
        {uploadStoppedText(silent),
         "Upload stopped: the controller stopped answering; the firmware is incomplete: "
         "Disconnect, Connect and Load again"},
        {noUpdateFilesText("/home/workshop/Lumo Config"),
         "No update file (*.hex) was found in the folder the tool started in, /home/workshop/Lumo "
         "Config: put one there and start the tool again"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text.full(), c.whole);
        // This also fails on an empty whole text, so the table can hold just texts that have a
        // short form.
        EXPECT_LT(c.text.shown.size(), c.text.whole.size()) << c.whole;
    }
    EXPECT_EQ(uploadStatusText(UploadStatus::Finished).shown,
              "Upload finished, device was restarted and reconnected")
        << "short already: shown whole";
    // An empty whole text marks a text that was not shortened.
    EXPECT_EQ(uploadStatusText(UploadStatus::Finished).whole, "");
}

}  // namespace
}  // namespace lumo::test
