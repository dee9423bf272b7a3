// The update file list and the upload, driven through the main window.
#include <gtest/gtest.h>

#include "fakes/memory_kept_choices.h"
#include "support/program_text.h"
#include "support/temp_folder.h"
#include "support/upload_queue.h"
#include "support/window_fixture.h"
#include "support/window_peer.h"

namespace lumo::test {
namespace {

using namespace main_ids;

// Two records before the end record: four bytes at 0x1000 and the single byte 07, which the window
// shows as the version. The progress range for this file is therefore 2.
constexpr const char* kV7 = ":0410000001020304E2\n:0100000007F8\n:00000001FF\n";
// A whole settings block: software version 5, fob 1 in mode 2.
constexpr const char* kWholeBlock =
    ":0410000011121314A2\n:0200000400F00A\n:0C0010000502032119112200000000333A\n:00000001FF\n";
// Four records before the end record: upper address 0, four bytes at 0x1000, upper address 0x00F0,
// and the byte 09 at 0x0010, which together make 0xF00010, the version byte of the settings block.
// Queue sizes and progress ranges of 4 below come from this count.
constexpr const char* kV9 =
    ":020000040000FA\n:0410000011121314A2\n:0200000400F00A\n:0100100009E6\n:00000001FF\n";

// A test writes update files into its folder, builds a window rig on them, connects and clicks
// Load. The click itself checks the file and sends the erase; the records go out afterwards, while
// runUpload runs the window. Faults are therefore set before the click to hit the erase, or
// between click and runUpload to hit the first packet. Results are read from the dialog, from the
// model's memory and from the frames written to the port.
class FirmwareUpdate : public ::testing::Test {
protected:
    // A reference to the window's own queue, so a test can also replace what is in it. Take a copy
    // to compare it with a later state.
    static std::deque<UploadStep>& queue(WindowRig& rig) {
        return WindowPeer::queuedRecords(rig.window);
    }

    // b.hex (version 7) is found before a.hex (version 9).
    std::vector<FoundFile> files() {
        // The found order gives b.hex index 0 and a.hex index 1. The sorted list shows them the
        // other way round, so position and index cannot be mixed up unnoticed.
        return {{"b.hex", folder.write("b.hex", kV7)}, {"a.hex", folder.write("a.hex", kV9)}};
    }

    // Belongs to the fixture, so the files are still there while a rig made in the test body reads
    // them again at Load.
    TempFolder folder;
};

TEST_F(FirmwareUpdate, ListSortsByNameAndItemDataLeadsToTheEntry) {
    WindowRig rig({}, files());
    EXPECT_EQ(rig.dialog.listTexts(kUpdateList), (std::vector<std::string>{"a.hex", "b.hex"}));
    // The first line shown is a.hex, found second, so its item data is 1. Taking the list position
    // as the index would load the other file.
    EXPECT_EQ(rig.dialog.listItemData(kUpdateList, 0), 1);
    EXPECT_EQ(rig.dialog.listItemData(kUpdateList, 1), 0);
    EXPECT_EQ(rig.dialog.text(kUpdateList), "a.hex");
    EXPECT_EQ(rig.dialog.text(kStatusLine), "Update file Software version: 09");
    // The bar counts records, address records included and the end record left out: 4 for a.hex,
    // and 2 for b.hex below.
    EXPECT_EQ(rig.dialog.state(kProgress).progress_high, 4);
    rig.connect();
    EXPECT_TRUE(rig.dialog.isEnabled(kLoad)) << "files to load";

    rig.dialog.choose(kUpdateList, 1);
    EXPECT_EQ(rig.dialog.text(kStatusLine), "Update file Software version: 07");
    EXPECT_EQ(rig.dialog.state(kProgress).progress_high, 2);
    EXPECT_EQ(rig.dialog.state(kProgress).progress_pos, 0);
}

TEST_F(FirmwareUpdate, NamesWithControlCharactersAreListedEscapedOnOneLine) {
    // The name listed and the name on disk are given apart, so the folder needs no file with a
    // newline or an escape in its name.
    WindowRig rig({}, {{"two\nlines.hex", folder.write("two.hex", kV7)},
                       {"esc\x1B[2J.hex", folder.write("esc.hex", kV9)},
                       {"caf\xE9.hex", folder.write("cafe.hex", kV9)}});
    // A byte outside printable ASCII becomes a backslash, x and two upper-case hex digits: the
    // newline is \x0A, the byte E9 is \xE9. Unescaped, the newline would break one entry into two
    // lines.
    EXPECT_EQ(rig.dialog.listTexts(kUpdateList),
              (std::vector<std::string>{"caf\\xE9.hex", "esc\\x1B[2J.hex", "two\\x0Alines.hex"}));
}

TEST_F(FirmwareUpdate, WithoutFilesLoadStaysDisabledEvenConnected) {
    // A file without a single readable record is left out of the list, unlike one with a damaged
    // line, which stays listed and is refused at Load.
    WindowRig rig({}, {{"bad.hex", folder.write("bad.hex", "garbage\n")}});
    EXPECT_EQ(rig.dialog.listTexts(kUpdateList), std::vector<std::string>{"Not found"});
    EXPECT_EQ(rig.dialog.listSelection(kUpdateList), 0);
    // Where to put one, instead of the template's placeholder.
    EXPECT_EQ(rig.dialog.text(kStatusLine), "No update file (*.hex) in the working folder");
    EXPECT_TRUE(queue(rig).empty());
    EXPECT_EQ(rig.dialog.state(kProgress).progress_high, 100) << "range not set";
    rig.connect();
    // The speed box shows that the connection was made, so Load stays disabled for want of a file
    // and not for want of a port.
    EXPECT_TRUE(rig.dialog.isEnabled(kSpeedEdit));
    EXPECT_FALSE(rig.dialog.isEnabled(kLoad));
}

TEST_F(FirmwareUpdate, UploadWritesTheFileRestartsAndReconnects) {
    WindowRig rig({}, files());
    rig.connect();
    ASSERT_TRUE(rig.dialog.isEnabled(kLoad));
    rig.dialog.click(kLoad);

    HeadlessDialog& d = rig.dialog;
    // The click has returned with the erase done and the records still to go. What follows is the
    // window in the middle of an upload: the progress bar takes the status line's place, and Load,
    // Close and the settings are locked.
    EXPECT_TRUE(rig.uploading());
    EXPECT_TRUE(d.isVisible(kProgress));
    EXPECT_FALSE(d.isVisible(kStatusLine));
    EXPECT_FALSE(d.isEnabled(kLoad));
    EXPECT_FALSE(d.isEnabled(kClose));
    EXPECT_FALSE(d.isEnabled(kSpeedEdit));
    EXPECT_TRUE(d.isEnabled(kPortList));
    EXPECT_EQ(d.text(kConnect), "Disconnect");

    rig.runUpload();
    EXPECT_EQ(d.text(kStatusLine), "Upload finished, device was restarted and reconnected");
    // a.hex wrote version 9 into the settings block.
    EXPECT_EQ(d.text(kConnectionStatus),
              "Connected: ttyUSB0, Bootloader: 0102, Device ID: 0A55 Soft: 09");
    EXPECT_TRUE(d.isVisible(kStatusLine));
    EXPECT_FALSE(d.isVisible(kProgress));
    EXPECT_TRUE(d.isEnabled(kClose));
    // Load stays disabled after a finished upload although the port is open again; it takes a new
    // connect to enable it.
    EXPECT_FALSE(d.isEnabled(kLoad));
    EXPECT_TRUE(d.isEnabled(kSpeedEdit));
    EXPECT_EQ(d.state(kProgress).progress_pos, 4);
    EXPECT_EQ(rig.model.restarts(), 1u);
    // The first and the last of the four program bytes, 11 12 13 14.
    EXPECT_EQ(rig.model.flash()[0x1000], 0x11);
    EXPECT_EQ(rig.model.flash()[0x1003], 0x14);
    // The EEPROM is indexed from its own start, so the file's 0xF00010 is index 0x10 here.
    EXPECT_EQ(rig.model.eeprom()[0x10], 0x09);
    EXPECT_EQ(WindowPeer::settingsFrame(rig.window).block.version, 9)
        << "taken from the reconnected port";
    EXPECT_TRUE(queue(rig).empty());

    // The next connect enables Load again, and Load sends the whole file again.
    d.click(kConnect);
    d.click(kConnect);
    EXPECT_TRUE(d.isEnabled(kLoad));
}

TEST_F(FirmwareUpdate, FailuresStayInViewWhenTheUploadEnds) {
    struct Case {
        const char* what;
        // Sets the fault once the window is connected; set earlier, a silent controller would
        // already fail the connect.
        std::function<void(WindowRig&)> arrange;
        const char* status;
        const char* shown;  // the status line's short form
        // The line keeps Soft: 05 in the three cases that stay connected: the file's version 09
        // either never reached the settings block or was not read again after a restart.
        const char* connection;
        bool connected;  // at the end
    };
    // A failure found by the end says what the controller holds and what
    // to do. A program known incomplete is not restarted: the controller
    // stays in its bootloader, on the port still open. The EEPROM's data
    // leaves the program whole.
    const Case cases[] = {
        // Every block's checksum wrong the same way: written again, still
        // not confirmed, and no cable to blame.
        {"wrong checksum", [](WindowRig& r) { r.model.faults().wrong_checksum = true; },
         "Error: firmware incomplete: 1 write not confirmed even when written again, the first "
         "at 0x001000; the controller held 1 write otherwise in the same way each time it was "
         "sent, the first at 0x001000: the controller loses them itself, not the line, and "
         "writing again cannot mend it; the controller was left in its bootloader with its "
         "firmware incomplete; sending the same file again cannot mend it",
         "Error: the controller loses writes; firmware incomplete",
         "Connected: ttyUSB0, Bootloader: 0102, Device ID: 0A55 Soft: 05", true},
        {"settings block refused",
         [](WindowRig& r) { r.model.faults().refuse_eeprom_writes = true; },
         "Error: the controller refused 1 packet, the first at 0xF00010; the firmware may be "
         "damaged; sending the same file again cannot mend it; the customer's settings (fobs, "
         "remote clicks, speed limit) were kept",
         "Error: a packet was refused; firmware may be damaged",
         "Connected: ttyUSB0, Bootloader: 0102, Device ID: 0A55 Soft: 05", true},
        // Its block's checksum never comes, nor ReadInfo: the upload stops
        // there, the controller not restarted.
        {"silent after the first packet",
         [](WindowRig& r) { r.model.faults().silent_after_packets = 1; },
         "Upload stopped: the controller stopped answering; the firmware is incomplete: "
         "Disconnect, Connect and Load again",
         "Error: no answer from the controller; firmware incomplete",
         "Connected: ttyUSB0, Bootloader: 0102, Device ID: 0A55 Soft: 05", true},
        {"no controller after the restart",
         [](WindowRig& r) { r.device.script->present_paths = {"/dev/ttyUSB0-gone"}; },
         "Upload finished, device was restarted but could not be reconnected",
         "Upload finished, device restarted, not reconnected",
         "Could not find COM port connection with device", false},
    };
    for (const auto& c : cases) {
        WindowRig rig({}, files());
        rig.connect();
        c.arrange(rig);
        rig.dialog.click(kLoad);
        rig.runUpload();
        // The tooltip carries the whole text and the line itself the short form, so both are
        // compared.
        EXPECT_EQ(rig.dialog.toolTip(kStatusLine), c.status) << c.what;
        EXPECT_EQ(rig.dialog.text(kStatusLine), c.shown) << c.what;
        EXPECT_EQ(rig.dialog.text(kConnectionStatus), c.connection) << c.what;
        EXPECT_TRUE(rig.dialog.isEnabled(kClose)) << c.what;
        EXPECT_FALSE(rig.dialog.isEnabled(kLoad)) << c.what;
        EXPECT_EQ(rig.dialog.text(kConnect), c.connected ? "Disconnect" : "Connect") << c.what;
        // Only a window that lost its port is checked for the locked speed box; the cases still
        // connected differ in this and leave it open.
        if (!c.connected) {
            EXPECT_FALSE(rig.dialog.isEnabled(kSpeedEdit)) << c.what;
        }
    }
}

// An erase has three outcomes here: sent but not answered, never sent, and never sent after an
// earlier one that was not answered. The window must warn in the first, leave the status line
// alone in the second, and keep the earlier warning in the third.
TEST_F(FirmwareUpdate, AnEraseNotConfirmedSaysTheControllerMayBeErasedAndLoadRepairsIt) {
    WindowRig rig({}, files());
    rig.connect();
    rig.dialog.choose(kUpdateList, 1);
    // b.hex's last line left, as an upload that stopped on an error leaves it.
    queue(rig) = recordByRecord({":0100000007F8"});
    rig.model.faults().silent = true;
    rig.dialog.click(kLoad);
    // The command went out: the controller may be erased, and the window says
    // so, not that the command could not be sent.
    EXPECT_EQ(rig.dialog.message_boxes,
              std::vector<std::string>{"The erase was not confirmed: the controller may be "
                                       "erased; Load the file again"});
    EXPECT_FALSE(rig.uploading());
    // Unlike an upload that broke off later, a failed erase leaves Load enabled, so the repair the
    // message asks for is one click away.
    EXPECT_TRUE(rig.dialog.isEnabled(kLoad));
    EXPECT_TRUE(rig.dialog.isVisible(kStatusLine));
    // Still the one record put there above. The whole of b.hex would be two, so the queue is not
    // filled again before the erase is confirmed.
    EXPECT_EQ(queue(rig).size(), 1u);
    EXPECT_EQ(rig.dialog.text(kStatusLine), "Erase not confirmed: the controller may be erased");
    EXPECT_EQ(rig.dialog.toolTip(kStatusLine),
              "The erase was not confirmed: the controller may be erased; Load the file again");

    // Load again, with a controller that answers: the whole file goes out.
    rig.model.faults().silent = false;
    rig.dialog.click(kLoad);
    rig.runUpload();
    EXPECT_EQ(rig.dialog.text(kStatusLine),
              "Upload finished, device was restarted and reconnected");

    // An erase that could not even be sent changed nothing, and claims nothing.
    WindowRig unsent({}, files());
    unsent.connect();
    // The write to the port itself fails, so no byte of the erase leaves. Hence another message
    // than for a missing reply, and an unchanged status line.
    unsent.device.script->fail_write = true;
    unsent.dialog.click(kLoad);
    EXPECT_EQ(unsent.dialog.message_boxes,
              std::vector<std::string>{"Failed to send Erase command"});
    EXPECT_EQ(unsent.dialog.text(kStatusLine), "Update file Software version: 09");

    // One whose history could not be written either: the status line keeps
    // what it said, its whole text too, and ends that by saying so.
    WindowRig unkept({}, files());
    // Each attempt to write the history now fails with this text, which has to appear beside the
    // upload's own message without replacing it.
    unkept.history.error = "cannot write history.jsonl: Read-only file system";
    unkept.connect();
    unkept.model.faults().silent = true;
    unkept.dialog.click(kLoad);
    ASSERT_EQ(unkept.dialog.text(kStatusLine), "Erase not confirmed: the controller may be erased");
    // From here the erase cannot be sent at all. The controller may still be erased from the first
    // attempt, so the warning has to outlive these clicks.
    unkept.device.script->fail_write = true;
    // Two more failed Loads, because the note about the history is appended to the text already
    // there: appending it blindly would repeat it on the second.
    for (int load = 0; load < 2; ++load) {
        unkept.dialog.click(kLoad);
        EXPECT_EQ(unkept.dialog.text(kStatusLine),
                  "Erase not confirmed: the controller may be erased");
        EXPECT_EQ(unkept.dialog.toolTip(kStatusLine),
                  "The erase was not confirmed: the controller may be erased; Load the file "
                  "again. The history was not kept: cannot write history.jsonl: Read-only file "
                  "system")
            << "once, however often it was not";
    }
}

TEST_F(FirmwareUpdate, LoadSendsTheFileAsItIsOnDiskNowAndNeverAnOlderRead) {
    WindowRig rig({}, files());
    rig.connect();
    // Counted after the connect, so that one frame more than this can only come from Load.
    const std::size_t frames = rig.device.script->written().size();
    // a.hex, version 9, is replaced by a newer build while the window is open.
    folder.write("a.hex",
                 ":020000040000FA\n:041000002122232462\n:0200000400F00A\n:010010000AE5\n"
                 ":00000001FF\n");
    // The first click reads the file again, finds it other than what the window had read, takes
    // over the new contents and stops before the erase. The person sees the new version before
    // anything is sent.
    rig.dialog.click(kLoad);
    EXPECT_EQ(rig.device.script->written().size(), frames) << "nothing erased";
    // The version byte is 0A in the file and is shown in decimal, as 10.
    EXPECT_EQ(rig.dialog.text(kStatusLine),
              "File changed: Update file Software version: 10; "
              "Load again");
    EXPECT_EQ(rig.dialog.toolTip(kStatusLine),
              "a.hex changed since it was read: it is now Update file Software version: 10. "
              "Nothing was erased; click Load again to send it");
    EXPECT_EQ(rig.dialog.listTexts(kUpdateList), (std::vector<std::string>{"a.hex", "b.hex"}));

    // The file on disk now equals what was last read, so this click goes through to the erase and
    // the upload.
    rig.dialog.click(kLoad);
    rig.runUpload();
    EXPECT_EQ(rig.model.flash()[0x1000], 0x21) << "the file as it is now";
    EXPECT_EQ(rig.dialog.text(kStatusLine),
              "Upload finished, device was restarted and reconnected");

    // A file gone from the folder is not sent either.
    rig.dialog.click(kConnect);
    // The first click disconnected, this one connects again, which is what makes Load available
    // after a finished upload.
    rig.dialog.click(kConnect);
    rig.dialog.choose(kUpdateList, 1);
    // Removed after it was chosen, so the window still holds its records from the earlier read;
    // Load must refuse to send those.
    std::filesystem::remove(folder.path() / "b.hex");
    const std::size_t before = rig.device.script->written().size();
    rig.dialog.click(kLoad);
    EXPECT_EQ(rig.device.script->written().size(), before);
    EXPECT_EQ(rig.dialog.toolTip(kStatusLine),
              "Not started: b.hex can no longer be read as an update file; nothing was erased");
}

TEST_F(FirmwareUpdate, LoadSendsTheWholeSelectedFileAfterAnEarlierUpload) {
    // Without a packet size told, the window sends record by record, so the queue counts below are
    // counts of the file's records.
    WindowRig rig(tellingNoPacketSize(), files());
    rig.connect();
    rig.dialog.click(kLoad);
    rig.runUpload();
    ASSERT_TRUE(queue(rig).empty()) << "the earlier upload sent every record";
    rig.dialog.click(kConnect);
    rig.dialog.click(kConnect);
    rig.dialog.click(kLoad);
    // The click has filled the queue with the four records again and sent the erase, but no record
    // yet. An upload from the emptied queue would erase the controller and write nothing.
    EXPECT_EQ(queue(rig).size(), 4u);
    rig.runUpload();
    EXPECT_EQ(rig.model.restarts(), 2u);
    EXPECT_EQ(rig.model.flash()[0x1000], 0x11) << "written again after the erase";
}

TEST_F(FirmwareUpdate, WhereTheControllerTellsAPacketSizeTheWindowPacksItsUpload) {
    // 32 records of 16 bytes from 0x1000: 512 bytes, three packets of whole
    // One 64-byte block a packet: 8 packets instead of 32.
    const std::string text = programText(32) + ":0200000400F00A\n:0100100009E6\n:00000001FF\n";
    // The same file both ways: what is written and the bar's range must not depend on the packing,
    // only the number of packets does.
    for (const bool tells : {true, false}) {
        WindowRig rig(tells ? sim::ControllerOptions{} : tellingNoPacketSize(),
                      {{"f.hex", folder.write("f.hex", text)}});
        rig.connect();
        rig.dialog.click(kLoad);
        std::vector<int> positions;
        // The window runs in short turns and the bar is noted after each, so that the first step
        // it makes can be told from the last.
        while (rig.uploading()) {
            rig.dialog.runFor(10);
            positions.push_back(rig.dialog.state(kProgress).progress_pos);
        }
        EXPECT_EQ(rig.dialog.text(kStatusLine),
                  "Upload finished, device was restarted and reconnected");
        // 32 program records, the address record and the version record make 34, whether or not
        // they are packed.
        EXPECT_EQ(rig.dialog.state(kProgress).progress_high, 34) << "the file's records";
        // The last record starts at 0x1000 + 16 * 31 = 0x11F0; its first byte shows that the end
        // of the program arrived too.
        EXPECT_EQ(rig.model.flash()[0x1000 + 16 * 31], 31);
        unsigned writes = 0;
        for (const Bytes& frame : rig.device.script->written()) {
            // The second byte of a frame is its command. The version byte goes out with the EEPROM
            // command and is not counted.
            writes += frame[1] == command_code::kWriteFlash ? 1 : 0;
        }
        // 512 bytes make 8 packets of 64 bytes, or 32 records of 16.
        EXPECT_EQ(writes, tells ? 8u : 32u);
        if (tells) {
            // Each packet moves the bar by the records it holds.
            EXPECT_EQ(positions.front(), 4);
            // The address and version records count as well, so the bar ends at the full 34 and
            // not at 32.
            EXPECT_EQ(positions.back(), 34);
        }
    }
}

TEST_F(FirmwareUpdate, ErrorStopLeavesTheRemainingLinesAndThePort) {
    // Four records to send: three single program bytes and the version byte.
    const std::string file =
        ":0110000001EE\n:0110010002EC\n:0110020003EA\n:0100000007F8\n:00000001FF\n";
    WindowRig rig(tellingNoPacketSize(), {{"f.hex", folder.write("f.hex", file)}});
    rig.connect();
    rig.dialog.click(kLoad);
    rig.device.script->fail_write = true;  // the erase went out; the first packet does not
    rig.runUpload();
    HeadlessDialog& d = rig.dialog;
    EXPECT_EQ(d.toolTip(kStatusLine),
              "Error: Failed to send data record; the firmware is incomplete: Disconnect, "
              "Connect and Load again");
    // Three of four: the record whose write failed has already left the queue. What remains is not
    // the whole file, which is why the advice is to load again from the start.
    EXPECT_EQ(queue(rig).size(), 3u);
    EXPECT_EQ(d.text(kConnect), "Disconnect") << "the port stays open";
    EXPECT_EQ(rig.model.restarts(), 0u);
    EXPECT_TRUE(d.isVisible(kStatusLine));
    EXPECT_FALSE(d.isVisible(kProgress));
    EXPECT_TRUE(d.isEnabled(kClose));
    // The port is open, yet Load waits for a new connect, as the advice in the tooltip says:
    // Disconnect and Connect come first.
    EXPECT_FALSE(d.isEnabled(kLoad));
    EXPECT_FALSE(d.isEnabled(kSpeedEdit));
}

// Each of these files would leave the controller erased with a program that is damaged, partial or
// out of place. The refusal must therefore come before the erase, and the count of frames written
// proves that it does.
TEST_F(FirmwareUpdate, FilesThatCannotBeWrittenWholeAreNeverStartedAndTheStatusLineSaysWhy) {
    struct Case {
        // The records without the end record, which is added when the file is written below.
        const char* content;
        const char* shown;  // the reason, short, in the status line
        const char* whole;  // the reason in full, in its tooltip
    };
    // The ranges follow from address and length. 16 bytes from 0x7FF8 reach 0x8007, so the part
    // beyond the memory starts at 0x8000, and the next record carries it on to 0x9001. 16 bytes
    // from 0x0FF8 reach 0x1007 and so cross 0x1000. The second case is a line one byte short: its
    // last data byte is taken for the checksum, so it is reported as a bad checksum too.
    const Case cases[] = {
        {":0410000001020304E2\n:0410040001020304E0\n:0100100009E6\n",
         "Not started: line 2 is damaged",
         "Bad checksum on line 2: the update file is damaged, nothing was erased"},
        {":0410000001020304E2\n:04100400010203\n:0100100009E6\n", "Not started: line 2 is damaged",
         "Bad checksum on line 2: the update file is damaged, nothing was erased"},
        {":107FF800000102030405060708090A0B0C0D0E0F01\n:0290000001026B\n:0100100009E6\n",
         "Not started: data at 0x8000 lies beyond the memory",
         "Not started: program data at 0x8000-0x9001 lies beyond the erased memory "
         "(0x1000-0x7FFF), nothing was erased"},
        {":0110000001EE\n:0400000500001000E7\n:0100100009E6\n",
         "Not started: line 2 is a record type not sent",
         "Not started: line 2 is a record of type 05, which the upload cannot send; nothing was "
         "erased"},
        {":020000021000EC\n:0100100009E6\n", "Not started: line 1 sets a segment address",
         "Not started: line 1 sets the segment address 0x1000, which the upload does not apply; "
         "nothing was erased"},
        {":100FF800000102030405060708090A0B0C0D0E0F71\n:0100100009E6\n",
         "Not started: line 1 runs across 0x1000",
         "Not started: line 1 runs from 0x0FF8 across 0x1000 into the application; nothing was "
         "erased"},
        {":0110000001EE\n:00000001FF\n:0110000001EE\n:0100100009E6\n",
         "Not started: data written twice at 0x1000",
         "Not started: line 3 gives data at 0x1000 that line 1 gave already (two files "
         "joined?); nothing was erased"},
        {":020100000102FA\n:0100100009E6\n", "Not started: data at 0x0100 in the bootloader's area",
         "Not started: program data at 0x0100-0x0101 lies in the bootloader's area below 0x1000: "
         "the file is not built for the bootloader, nothing was erased"},
    };
    for (const Case& c : cases) {
        WindowRig rig({},
                      {{"f.hex", folder.write("f.hex", std::string(c.content) + ":00000001FF\n")}});
        // The file stays in the list so that the person can choose it and be told the reason;
        // leaving it out would only hide it.
        EXPECT_EQ(rig.dialog.listTexts(kUpdateList), std::vector<std::string>{"f.hex"})
            << "still listed";
        rig.connect();
        const std::size_t frames = rig.device.script->written().size();
        rig.dialog.click(kLoad);
        EXPECT_EQ(rig.dialog.text(kStatusLine), c.shown);
        EXPECT_EQ(rig.dialog.toolTip(kStatusLine), c.whole);
        EXPECT_EQ(rig.device.script->written().size(), frames) << "nothing erased: " << c.whole;
        EXPECT_FALSE(rig.uploading());
        // Nothing was started, so Load stays available without a new connect, for a corrected file
        // or another one.
        EXPECT_TRUE(rig.dialog.isEnabled(kLoad));
    }
}

TEST_F(FirmwareUpdate, AControllerThatStopsAnsweringEndsTheUploadWithThePortOpen) {
    // Five records: four single program bytes and the version byte.
    const std::string file =
        ":0110000001EE\n:0110010002EC\n:0110020003EA\n:0110030004E8\n:0100100009E6\n"
        ":00000001FF\n";
    // Silent from the first packet, or after it: the first reply missed, and
    // ReadInfo unanswered, stop the upload at the first packet.
    for (const bool after_first : {false, true}) {
        WindowRig rig(tellingNoPacketSize(), {{"f.hex", folder.write("f.hex", file)}});
        rig.connect();
        if (after_first) {
            // Set before the click: it counts packets, so the erase is still answered and the
            // silence starts behind the first packet.
            rig.model.faults().silent_after_packets = 1;
        }
        rig.dialog.click(kLoad);
        // Set after the click, because the click sends the erase and needs its reply. Silent
        // earlier, this would be the case of an erase not confirmed.
        rig.model.faults().silent = !after_first;  // the erase was answered
        rig.runUpload();
        HeadlessDialog& d = rig.dialog;
        EXPECT_EQ(d.toolTip(kStatusLine),
                  "Upload stopped: the controller stopped answering; the firmware is incomplete: "
                  "Disconnect, Connect and Load again");
        EXPECT_EQ(d.text(kConnect), "Disconnect") << "the port stays open";
        // Four of the five records remain, so the upload gave up at the first one instead of
        // sending the rest to a controller that does not answer.
        EXPECT_EQ(queue(rig).size(), 4u);
        EXPECT_EQ(rig.model.restarts(), 0u);
        EXPECT_TRUE(d.isEnabled(kClose));
        // After a stopped upload the window closes at once, though the port is still open; only a
        // running upload holds it back.
        d.requestClose();
        EXPECT_TRUE(d.ended());
    }
}

TEST_F(FirmwareUpdate, VectorsAreTheBootloadersAndASoundUploadEndsWithoutAWarning) {
    // The first record holds two bytes at 0x0000. They are left out and the upload goes on, while
    // data at 0x0100, also below 0x1000, has the whole file refused.
    const std::string file =
        ":02000000EF0807\n:0410000001020304E2\n:0200000400F00A\n:0100100009E6\n:00000001FF\n";
    WindowRig rig({}, {{"f.hex", folder.write("f.hex", file)}});
    rig.connect();
    rig.dialog.click(kLoad);
    rig.runUpload();
    EXPECT_EQ(rig.dialog.text(kStatusLine),
              "Upload finished, device was restarted and reconnected");
    // The complete list is compared, so a warning added to a sound upload would fail here. The
    // skipped record is told in this output and not in the status line.
    EXPECT_EQ(rig.device.diagnostics.debug_lines,
              (std::vector<std::string>{"Upload: 1 record of the reset and interrupt vectors not "
                                        "sent: the bootloader keeps its own\n",
                                        "Upload finished, device was restarted and reconnected; "
                                        "the customer's settings (fobs, remote clicks, speed "
                                        "limit) were kept\n"}));
    EXPECT_EQ(rig.model.flash()[0x1000], 0x01);
    EXPECT_EQ(rig.dialog.text(kConnect), "Disconnect") << "restarted and reconnected";
}

TEST_F(FirmwareUpdate, DuringAnUploadTheFileChoiceCannotChangeTheQueue) {
    WindowRig rig({}, files());
    rig.connect();
    rig.dialog.click(kLoad);
    // One short turn, so that the choice below falls in the middle of the upload and not before
    // its first record.
    rig.dialog.runFor(10);
    // A copy on purpose: a reference would follow the window's queue and compare it with itself.
    const auto queued = queue(rig);
    rig.dialog.choose(kUpdateList, 1);
    EXPECT_EQ(queue(rig), queued);
    // The list goes back to the file being sent, so it does not name b.hex while a.hex is being
    // written.
    EXPECT_EQ(rig.dialog.text(kUpdateList), "a.hex");
    rig.runUpload();
    EXPECT_EQ(rig.model.flash()[0x1000], 0x11) << "a.hex alone was written";
}

// Closing the port under a running upload would leave the controller erased and half written, so
// the Connect button, though it stays enabled and reads Disconnect, only shows a message.
TEST_F(FirmwareUpdate, DisconnectDuringAnUploadIsRefusedAsACloseIs) {
    WindowRig rig({}, files());
    rig.connect();
    rig.dialog.click(kLoad);
    rig.dialog.click(kConnect);
    // The upload goes on with its port; the refusal shows where the progress
    // bar stands, for a moment.
    EXPECT_TRUE(rig.uploading());
    EXPECT_FALSE(rig.dialog.isEnabled(kClose));
    EXPECT_EQ(rig.dialog.text(kConnect), "Disconnect");
    EXPECT_TRUE(rig.dialog.isVisible(kStatusLine));
    EXPECT_EQ(rig.dialog.text(kStatusLine), "Wait until finished uploading");
    rig.runUpload();
    EXPECT_EQ(rig.dialog.text(kStatusLine),
              "Upload finished, device was restarted and reconnected");
    // With the upload over, the same button disconnects again and the window can be closed.
    rig.dialog.click(kConnect);
    EXPECT_EQ(rig.dialog.text(kConnectionStatus), "Not Connected");
    rig.dialog.requestClose();
    EXPECT_EQ(rig.dialog.result(), kIdCancel);
}

TEST_F(FirmwareUpdate, LoadWithoutAPortDoesNothing) {
    WindowRig rig({}, files());
    // The window keeps Load disabled without a port. It is enabled by force so that the click
    // reaches the handler, which has to check for the port itself.
    rig.dialog.setEnabled(kLoad, true);
    rig.dialog.click(kLoad);
    EXPECT_FALSE(rig.uploading());
    EXPECT_TRUE(rig.device.script->written().empty());
}

TEST_F(FirmwareUpdate, WhatTheLineLostIsWrittenAgainAndNamedAtTheEnd) {
    // The packet and its checksum query never reach the controller, packed
    // or record by record.
    for (const bool packed : {true, false}) {
        WindowRig rig(packed ? sim::ControllerOptions{} : tellingNoPacketSize(), files());
        rig.connect();
        // Set between connect and Load, so that the loss meets the upload's own frames.
        rig.model.faults().line_losses = {{sim::LineLoss::Kind::FrameLost, 0x02, 1, 1}};
        rig.dialog.click(kLoad);
        rig.runUpload();
        EXPECT_EQ(rig.dialog.text(kStatusLine),
                  "Upload finished, device was restarted and reconnected");
        // The short line reads as for a clean run, since the program was confirmed in the end. The
        // retry and the advice about the cable are in the tooltip alone.
        EXPECT_EQ(rig.dialog.toolTip(kStatusLine),
                  "Upload finished, device was restarted and reconnected; 1 write was not "
                  "confirmed at first and written again, the first at 0x001000: the line lost "
                  "data, check the cable; the customer's settings (fobs, remote clicks, speed "
                  "limit) were kept");
        EXPECT_EQ(rig.model.flash()[0x1000], 0x11);
        EXPECT_EQ(rig.model.flash()[0x1003], 0x14);
        // Writing again happens inside the same upload, before the restart, so there is one
        // restart and not two.
        EXPECT_EQ(rig.model.restarts(), 1u);
    }
}

TEST_F(FirmwareUpdate, AProgramLeftIncompleteStaysInTheBootloaderAndTheAdviceGivenMendsIt) {
    // The one program packet is lost, and lost again when written again.
    WindowRig rig({}, files());
    rig.connect();
    using Kind = sim::LineLoss::Kind;
    // The first entry takes the packet, the second the same packet written again. With its second
    // try lost as well, the upload ends with the write unconfirmed.
    rig.model.faults().line_losses = {{Kind::FrameLost, 0x02, 1}, {Kind::FrameLost, 0x02, 2}};
    rig.dialog.click(kLoad);
    rig.runUpload();
    EXPECT_EQ(rig.dialog.text(kStatusLine),
              "Error: firmware incomplete; Disconnect, Connect, Load");
    EXPECT_EQ(rig.dialog.toolTip(kStatusLine),
              "Error: firmware incomplete: 1 write not confirmed even when written again, the "
              "first at 0x001000; the controller was left in its bootloader with its firmware "
              "incomplete: Disconnect, Connect and Load the file again to repair it");
    EXPECT_EQ(rig.model.restarts(), 0u) << "not restarted over a program known incomplete";
    EXPECT_TRUE(rig.dialog.isEnabled(kClose));
    // As the advice says: Disconnect, Connect and Load.
    rig.dialog.click(kConnect);
    rig.dialog.click(kConnect);
    // Asserted first, because with Load disabled the click below would do nothing and the later
    // failures would hide the reason.
    ASSERT_TRUE(rig.dialog.isEnabled(kLoad));
    rig.dialog.click(kLoad);
    rig.runUpload();
    // The faults were not reset: both losses were used up by the first upload, so this one finds a
    // working line, as after a loose cable.
    EXPECT_EQ(rig.dialog.text(kStatusLine),
              "Upload finished, device was restarted and reconnected");
    EXPECT_EQ(rig.model.flash()[0x1000], 0x11);
    EXPECT_EQ(rig.model.flash()[0x1003], 0x14);
    EXPECT_EQ(rig.model.restarts(), 1u);
}

// The file's settings block replaces the controller's, customer bytes included. So the window
// keeps the customer's bytes before the upload and writes them back after the restart. Byte 1, fob
// 1, shows which side won: 1 is the choice made in the window, 2 is the file's.
TEST_F(FirmwareUpdate, LoadKeepsTheCustomersChoicesAndSaysSo) {
    // Declared before the rig, which is given its address, so that it is still there when the
    // window is destroyed. The tests after this one keep the same order.
    MemoryKeptChoices kept;
    WindowRig rig({}, {{"f.hex", folder.write("f.hex", kWholeBlock)}}, PortNaming::deviceNames(),
                  &kept);
    rig.connect();
    rig.dialog.click(kFob1First);  // the customer's choice, made in the window
    // Makes sure that the choice reached the controller and differs from the file's 2; otherwise
    // the check after the upload would prove nothing.
    ASSERT_EQ(rig.controllerSettings()[1], 1);
    rig.dialog.click(kLoad);
    rig.runUpload();
    EXPECT_EQ(rig.dialog.text(kStatusLine),
              "Upload finished, device was restarted and reconnected");
    EXPECT_EQ(rig.dialog.toolTip(kStatusLine),
              "Upload finished, device was restarted and reconnected; the customer's settings "
              "(fobs, remote clicks, speed limit) were kept");
    EXPECT_EQ(rig.controllerSettings()[1], 1) << "the file's block carries fob 1 in mode 2";
    // Byte 0 is not the customer's: it is taken from the file while the bytes behind it are put
    // back.
    EXPECT_EQ(rig.controllerSettings()[0], 5) << "the software version is the new file's";
    EXPECT_TRUE(rig.dialog.isChecked(kFob1First)) << "the panel shows what the controller holds";
    EXPECT_TRUE(kept.kept.empty()) << "dropped once they are back";
    // The history's last line says it too, so it can be found after the window is closed.
    EXPECT_NE(rig.history.lines.back().find("were kept"), std::string::npos);

    // The system menu's choice takes the update file's settings instead.
    ASSERT_TRUE(rig.dialog.chooseSystemMenuItem(IDM_USE_FILE_SETTINGS));
    // Disconnect and connect again, since Load is not available after a finished upload. The
    // menu's choice has to outlast this.
    rig.dialog.click(kConnect);
    rig.dialog.click(kConnect);
    rig.dialog.click(kLoad);
    rig.runUpload();
    EXPECT_EQ(rig.dialog.toolTip(kStatusLine),
              "Upload finished, device was restarted and reconnected");
    // Nothing was put back this time, so the file's value stands, and there was nothing to keep
    // either.
    EXPECT_EQ(rig.controllerSettings()[1], 2) << "the file's fob 1";
    EXPECT_TRUE(kept.kept.empty());
}

// Writing the choices back is not enough to drop the kept copy: the window reads them again and
// compares. If the controller holds another value, the copy is the last record of what the
// customer had and must stay.
TEST_F(FirmwareUpdate, ChoicesTheControllerHoldsOtherwiseOnceWrittenBackStayKept) {
    // Their read-back as it comes, or lost and read again.
    for (const bool read_back_lost : {false, true}) {
        MemoryKeptChoices kept;
        WindowRig rig({}, {{"f.hex", folder.write("f.hex", kWholeBlock)}},
                      PortNaming::deviceNames(), &kept);
        // Restarted, the controller keeps a written speed limit one higher (a
        // worn cell); the reply to the reading after the write-back may be lost.
        const auto answer = rig.device.script->responder;
        // The fault applies from the restart on, so the upload stores the file's block as sent and
        // only the write-back of the customer's settings is altered.
        bool restarted = false;
        unsigned readings = 0;
        // Wraps the responder in place before: it sets the faults according to the frame just seen
        // and then hands the frame on, so the model answers with the faults already in force.
        rig.device.script->responder = [&, answer, read_back_lost](const Bytes& frame) {
            restarted = restarted || frame[1] == command_code::kRestart;
            rig.model.faults().stores_other_speed = restarted;
            // The first settings write after the restart is the write-back. The loss is aimed at
            // the next reading, number readings + 1, which is the one that should confirm it.
            if (restarted && read_back_lost && frame[1] == command_code::kWriteEPROM) {
                rig.model.faults().line_losses = {
                    {sim::LineLoss::Kind::ReplyLost, command_code::kReadEPROM, readings + 1}};
            }
            // Counted after the test above, so that readings is the number already made when the
            // write-back goes out. It starts before the connect, whose own readings count as well.
            readings += frame[1] == command_code::kReadEPROM ? 1 : 0;
            return answer(frame);
        };
        rig.connect();
        rig.dialog.click(kFob1First);
        rig.dialog.click(kLoad);
        rig.runUpload();
        // 25 was written back and 26 is held. Without this difference the kept copy would rightly
        // be gone and the next check would test nothing.
        ASSERT_EQ(rig.controllerSettings()[4], 26) << read_back_lost << ": held otherwise";
        EXPECT_EQ(kept.kept.size(), 1u) << read_back_lost << ": kept until they are back";
    }
}

// Follows the kept choices through a stopped Load, a Load that never began, and a finished one:
// they are kept, still kept, then written back and dropped. The last part shows that a choice made
// in the window ends the keeping as well.
TEST_F(FirmwareUpdate, AStoppedLoadKeepsTheCustomersChoicesAndTheAdviceGivenBringsThemBack) {
    MemoryKeptChoices kept;
    WindowRig rig({}, {{"f.hex", folder.write("f.hex", kWholeBlock)}}, PortNaming::deviceNames(),
                  &kept);
    rig.connect();
    rig.dialog.click(kFob1First);
    // The program packet goes out, the file's settings block never does.
    rig.model.faults().silent_after_packets = rig.model.packetsReceived() + 1;
    rig.dialog.click(kLoad);
    rig.runUpload();
    EXPECT_EQ(rig.dialog.toolTip(kStatusLine),
              "Upload stopped: the controller stopped answering; the firmware is incomplete: "
              "Disconnect, Connect and Load again; the customer's settings (fobs, remote clicks, "
              "speed limit) are kept in /home/user/.local/state/lumo-config/kept-settings/"
              "lumo-settings-0A55-ttyUSB0.json and go back with the next Load of this controller "
              "that finishes");
    // The settings were put in the store before the upload could fail, so the stop finds them
    // there.
    ASSERT_EQ(kept.kept.size(), 1u);
    // A Load whose erase cannot be sent changes nothing: they stay kept.
    rig.model.faults() = sim::Faults{};
    rig.dialog.click(kConnect);
    rig.dialog.click(kConnect);
    // Set after connecting, so that the erase is the first frame that cannot go out.
    rig.device.script->fail_write = true;
    rig.dialog.click(kLoad);
    rig.runUpload();
    // The line has to work again before the next connect, which writes to the port itself.
    rig.device.script->fail_write = false;
    EXPECT_EQ(kept.kept.size(), 1u);
    // The settings a stop leaves as they are, or as the file made them, the
    // next Load writes the customer's back: Disconnect, Connect and Load.
    rig.dialog.click(kConnect);
    rig.dialog.click(kConnect);
    rig.dialog.click(kLoad);
    rig.runUpload();
    EXPECT_EQ(rig.dialog.text(kStatusLine),
              "Upload finished, device was restarted and reconnected");
    // The window was connected anew twice since the choice was made, so the value comes from the
    // store and not from the file, whose fob 1 is 2.
    EXPECT_EQ(rig.controllerSettings()[1], 1) << "the choice kept by the stopped Load";
    EXPECT_TRUE(kept.kept.empty());

    // A choice the person makes after a stop is the customer's from then on:
    // what the stopped Load kept never overwrites it.
    rig.dialog.click(kConnect);
    rig.dialog.click(kConnect);
    // The model's packet count runs on over the earlier uploads, so the limit is taken from where
    // it stands now. One more lets the program packet through and stops before the settings block.
    rig.model.faults().silent_after_packets = rig.model.packetsReceived() + 1;
    rig.dialog.click(kLoad);
    rig.runUpload();
    // The stop must have left something to drop, or the empty store at the end would show nothing.
    ASSERT_EQ(kept.kept.size(), 1u);
    rig.model.faults() = sim::Faults{};
    rig.dialog.click(kConnect);
    rig.dialog.click(kConnect);
    // Another choice for fob 1 than the one kept. Left in the store, the old one would be written
    // over it by the next finished Load.
    rig.dialog.click(kFob1First + 1);
    // Dropped by the choice itself, without waiting for another Load.
    EXPECT_TRUE(kept.kept.empty());
}

}  // namespace
}  // namespace lumo::test
