/*
 * Collects pairs of a control and a text it may have to show, for tests that measure each text
 * against its control. Most texts come from the application's own wording functions, called with
 * long but realistic names, numbers and paths, so a changed wording is measured without a change
 * here. The sample ports and the identity are built first, because several groups of texts reuse
 * them. Names and wordings listed by hand have to be extended by hand when the window gains new
 * ones.
 */
#include "support/every_window_text.h"

#include "app/control_ids.h"
#include "app/settings_backup_dialogs.h"
#include "app/window_texts.h"
#include "device/connect.h"
#include "update/update_catalogue.h"
#include "words/file_words.h"
#include "words/identity_words.h"

namespace lumo::test {

using namespace window_text;

std::vector<WindowText> everyWindowText() {
    using namespace main_ids;
    std::vector<WindowText> texts;
    // Fills in only the control and the text; an entry whose whole text differs from what is shown
    // has to be pushed directly, as the adapters' items are.
    auto add = [&texts](int control, const std::string& text) { texts.push_back({control, text}); };

    // Port names as the lists of Windows and Linux give them, the longest
    // realistic of each kind, and one given by its stable path.
    const std::vector<std::string> ports = {"COM256",  "ttyUSB10", "ttyACM10", "rfcomm10",
                                            "pts/255", "ttyS31",   kDemoPort};
    // Kept out of ports, so it is measured in the connection status and in the port problems but
    // not as an item of the port list.
    const std::string stable_path =
        "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
    for (const std::string& port : ports) {
        add(kPortList, port);
    }
    add(kPortList, kNoPorts);
    // USB adapters with the product names they give, the longest realistic
    // among them.
    for (const auto& [port, product] : std::vector<std::pair<std::string, std::string>>{
             {"ttyUSB10", "FT232R USB UART"},
             {"ttyUSB10", "CP2102N USB to UART Bridge Controller"},
             {"ttyUSB10", "USB-Serial Controller D"},
             {"ttyACM10", "Lumo USB Serial"}}) {
        const ShownText item = portItemText(port, product);
        // Both forms are kept because the closed list shows the short one, while the opened list
        // has to have room for the whole.
        texts.push_back({kPortList, item.shown, item.whole});
    }

    InfoReply widest;
    // Filling the payload with the highest byte value makes the numbers read from it as large as
    // they get. The version 255 likewise takes three digits, the most a byte can need.
    widest.payload.fill(0xFF);
    const std::string identity = identityText(identityOf(widest)) + softwareVersionText(255);
    add(kConnectionStatus, kNotConnectedAtStart);
    add(kConnectionStatus, kNotConnected);
    add(kConnectionStatus, kNoDeviceText);
    // Each port name is joined with the widest identity, so the two long parts are measured
    // together in one line.
    for (const std::string& port : ports) {
        add(kConnectionStatus, connectedText(port, identity).shown);
    }
    add(kConnectionStatus, connectedText(stable_path, identity).shown);

    add(kUpdateList, kNoUpdateFiles);
    add(kUpdateList, "lumo_v255.hex");

    add(kStatusLine, kStatusAtStart);
    add(kStatusLine, kCloseRefused);
    add(kStatusLine, updateFileCaption(255));
    add(kStatusLine, settingsUnreadText().shown);
    add(kStatusLine, settingsNotWrittenText("").shown);
    add(kStatusLine, settingsHeldOtherwiseText("speed: 30 mph written, 29 mph held").shown);
    // Each kind of failure is worded for the long path and for a short name, ten texts in all.
    for (OpenFailure kind : {OpenFailure::PermissionDenied, OpenFailure::Busy, OpenFailure::Missing,
                             OpenFailure::NotSerial, OpenFailure::Other}) {
        const LineFailure failure{LineCall::Open, kind, {}};
        add(kStatusLine, portProblemText(stable_path, failure).shown);
        add(kStatusLine, portProblemText("ttyUSB10", failure).shown);
    }
    // Refusals with the longest line numbers and addresses a file may give.
    for (int kind = 0; kind <= static_cast<int>(UploadRefusal::Kind::BeyondEeprom); ++kind) {
        const UploadRefusal refusal{static_cast<UploadRefusal::Kind>(kind), 1048576, 0x1FFFF0, {}};
        add(kStatusLine, refusalText(refusal).shown);
    }
    add(kStatusLine, refusalText({UploadRefusal::Kind::BeyondEeprom, 0, 0xF0FFFF, {}}).shown);
    add(kStatusLine, noUpdateFilesText("").shown);
    add(kStatusLine, updateFileChangedText("lumo_v255.hex", updateFileCaption(255)).shown);
    add(kStatusLine, updateFileUnreadableText("lumo_v255.hex").shown);
    // These severities are named one by one, so a new one has to be added here. Each gives five
    // texts, thirty together.
    for (UploadSeverity severity :
         {UploadSeverity::UnexpectedData, UploadSeverity::NotMatching, UploadSeverity::Incomplete,
          UploadSeverity::Refused, UploadSeverity::SendFailed, UploadSeverity::Silent}) {
        UploadFailure failure;
        failure.severity = severity;
        add(kStatusLine, uploadFailureText(failure).shown);
        add(kStatusLine, uploadStoppedText(failure).shown);
        add(kStatusLine, uploadDamagedText(failure, false).shown);
        add(kStatusLine, uploadDamagedText(failure, true).shown);
        // Set only after the first four texts, so the damaged text for a controller left in its
        // bootloader is taken both without and with this value. The failure is made anew each
        // turn, so the value does not carry over to the next severity.
        failure.lost_alike = {1, 0x1FFFC0};
        add(kStatusLine, uploadDamagedText(failure, true).shown);
    }
    // The settings files, with a long file name of a backup and the
    // longest realistic problems.
    const std::string backup = "/home/workshop/customers/lumo-settings-0A55-before-update.json";
    add(kStatusLine, settingsSavedText(backup, identity).shown);
    add(kStatusLine, settingsNotReadForSavingText("").shown);
    add(kStatusLine, settingsNotSavedText("").shown);
    // The limit is set for every kind, so one loop body serves them all, whether or not a kind's
    // wording uses it.
    for (InputProblem::Kind kind :
         {InputProblem::Kind::NotFound, InputProblem::Kind::NotRegular,
          InputProblem::Kind::TooLarge, InputProblem::Kind::CannotBeRead}) {
        InputProblem problem;
        problem.kind = kind;
        problem.limit = kMaxBackupFileBytes;
        add(kStatusLine, backupUnreadableText(backup, problem).shown);
    }
    add(kStatusLine, backupRefusedText(backup, "", true).shown);
    add(kStatusLine, backupRefusedText(backup, "", false).shown);
    add(kStatusLine, otherDeviceRefusedText(backup, "FFFF", "0A55").shown);
    add(kStatusLine, settingsRestoredText(backup).shown);
    add(kStatusLine, settingsNotRestoredText(backup, "").shown);
    for (UploadStatus status : {UploadStatus::Finished, UploadStatus::NotReconnected,
                                UploadStatus::NotStarted, UploadStatus::EraseUnconfirmed}) {
        add(kStatusLine, uploadStatusText(status).shown);
    }
    // The texts stay in the order added and repeats are not removed; a caller that wants one
    // control's texts picks them out by the control's number.
    return texts;
}

}  // namespace lumo::test
