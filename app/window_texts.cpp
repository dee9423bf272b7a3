#include "app/window_texts.h"

#include <algorithm>
#include <cstdio>

#include "app/control_ids.h"
#include "device/connect.h"
#include "platform/port_list.h"
#include "update/update_catalogue.h"
#include "update/upload_check.h"
#include "words/identity_words.h"
#include "words/port_words.h"
#include "words/refusal_words.h"
#include "words/upload_words.h"

namespace lumo {

using namespace window_text;

namespace {

bool continuesCharacter(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The window's texts of an upload's course: the whole text, and the short
// form the status line shows where that is longer.
struct StatusText {
    UploadStatus status;
    const char* whole;
    const char* shown;
};
constexpr StatusText kStatusTexts[] = {
    {UploadStatus::Finished, kUploadFinished, nullptr},
    {UploadStatus::NotReconnected,
     "Upload finished, device was restarted but could not be reconnected",
     "Upload finished, device restarted, not reconnected"},
    {UploadStatus::NotStarted,
     "Error: the upload could not start after the erase; the firmware is incomplete: "
     "Disconnect, Connect and Load again",
     "Upload not started after the erase; firmware incomplete"},
    {UploadStatus::EraseUnconfirmed,
     "The erase was not confirmed: the controller may be erased; Load the file again",
     "Erase not confirmed: the controller may be erased"},
};

// The failures of an upload, by kind: the name the status line shows.
const char* failureName(UploadSeverity severity) {
    switch (severity) {
        case UploadSeverity::UnexpectedData:
            return "Unexpected data";
        case UploadSeverity::NotMatching:
            return "Error: Checksum is not matching!";
        case UploadSeverity::Incomplete:
            return "Error: firmware incomplete";
        case UploadSeverity::Refused:
            return "Error: a packet was refused";
        case UploadSeverity::SendFailed:
            return "Error: Failed to send data record";
        case UploadSeverity::Silent:
            return "Error: no answer from the controller";
        case UploadSeverity::None:
            break;
    }
    return "";
}

ShownText shortened(std::string shown, std::string whole) {
    if (shown == whole) {
        whole.clear();
    }
    return {std::move(shown), std::move(whole)};
}

}  // namespace

std::string shownPortName(const std::string& name) {
    if (name.size() <= kShownPortNameLength) {
        return name;
    }
    // The start names the kind of port, the end tells ports of a kind apart.
    std::size_t head = kShownPortNameLength / 2 - 1;
    while (head > 0 && continuesCharacter(name[head])) {
        --head;
    }
    std::size_t tail = name.size() - (kShownPortNameLength - head - 1);
    while (tail < name.size() && continuesCharacter(name[tail])) {
        ++tail;
    }
    return name.substr(0, head) + kEllipsis + name.substr(tail);
}

ShownText portItemText(const std::string& name, const std::string& product) {
    if (product.empty()) {
        return {name, {}};
    }
    return {name, name + " (" + product + ")"};
}

ShownText connectedText(const std::string& port_name, const std::string& identity) {
    return shortened("Connected: " + shownPortName(port_name) + ", " + identity,
                     "Connected: " + port_name + ", " + identity);
}

ShownText portProblemText(const std::string& port_name, const LineFailure& failure) {
    return shortened(portProblem(shownPortName(port_name), failure),
                     portAdvice(port_name, failure));
}

ShownText settingsUnreadText() {
    return {"The controller's settings could not be read", kSettingsUnread};
}

ShownText settingsNotWrittenText(const std::string& line_failure) {
    return withLineFailure(ShownText{"The settings could not be written", kSettingsNotWritten},
                           line_failure);
}

ShownText settingsHeldOtherwiseText(const std::string& differences) {
    return shortened("The controller kept other settings",
                     "The controller holds other settings than were written (" + differences +
                         "): the window shows what it holds");
}

ShownText updateFileChangedText(const std::string& file_name, const std::string& caption) {
    return shortened("File changed: " + caption + "; Load again",
                     file_name + " changed since it was read: it is now " + caption +
                         ". Nothing was erased; click Load again to send it");
}

ShownText updateFileUnreadableText(const std::string& file_name) {
    return shortened("Not started: the file cannot be read again",
                     "Not started: " + file_name +
                         " can no longer be read as an update file; nothing was erased");
}

ShownText refusalText(const UploadRefusal& refusal) {
    using Kind = UploadRefusal::Kind;
    const std::string line = "Not started: line " + std::to_string(refusal.line);
    const std::string at = " at " + hexAddress(refusal.address);
    std::string shown;
    switch (refusal.kind) {
        case Kind::Damaged:
            shown = line + " is damaged";
            break;
        case Kind::UnsentType:
            shown = line + " is a record type not sent";
            break;
        case Kind::TooLong:
            shown = line + " is longer than a packet";
            break;
        case Kind::TooShort:
            shown = line + " is too short";
            break;
        case Kind::SegmentAddress:
            shown = line + " sets a segment address";
            break;
        case Kind::CrossesErase:
            shown = line + " runs across 0x1000";
            break;
        case Kind::WrittenTwice:
            shown = "Not started: data written twice" + at;
            break;
        case Kind::BootloaderArea:
            shown = "Not started: data" + at + " in the bootloader's area";
            break;
        case Kind::BeyondErase:
            shown = "Not started: data" + at + " lies beyond the memory";
            break;
        case Kind::BeyondEeprom:
            shown = "Not started: EEPROM data" + at + " lies beyond its end";
            break;
    }
    return shortened(shown, refusalReason(refusal));
}

ShownText noUpdateFilesText(const std::string& folder) {
    return shortened("No update file (*.hex) in the working folder",
                     "No update file (*.hex) was found in the folder the tool started in" +
                         (folder.empty() ? std::string() : ", " + folder) +
                         ": put one there and start the tool again");
}

ShownText uploadFailureText(const UploadFailure& failure, UploadSeverity most_serious) {
    return shortened(failureName(std::max(failure.severity, most_serious)), failureText(failure));
}

ShownText uploadStoppedText(const UploadFailure& failure) {
    return withLineFailure(
        shortened(std::string(failureName(failure.severity)) + "; firmware incomplete",
                  failureText(failure) +
                      "; the firmware is incomplete: Disconnect, Connect and Load again"),
        lineFailureText(failure));
}

ShownText uploadDamagedText(const UploadFailure& failure) {
    if (failure.severity == UploadSeverity::Incomplete) {
        return withLineFailure(
            shortened("Error: firmware incomplete; Load again",
                      failureText(failure) + "; the controller was restarted with its firmware "
                                             "incomplete: Load the file again to repair it"),
            lineFailureText(failure));
    }
    return withLineFailure(
        shortened(std::string(failureName(failure.severity)) + "; firmware may be damaged",
                  failureText(failure) + "; the firmware may be damaged: Load again"),
        lineFailureText(failure));
}

ShownText withWrittenAgain(ShownText text, const UploadReport::Tally& written_again) {
    if (written_again.count > 0) {
        text.whole = text.full() + "; " + writtenAgainText(written_again);
    }
    return text;
}

ShownText uploadStatusText(UploadStatus status) {
    for (const StatusText& text : kStatusTexts) {
        if (text.status == status) {
            return text.shown == nullptr ? ShownText{text.whole, {}}
                                         : ShownText{text.shown, text.whole};
        }
    }
    return {};
}

ShownText withLineFailure(ShownText text, const std::string& line_failure) {
    if (!line_failure.empty()) {
        text.whole = withLineFailure(text.full(), line_failure);
    }
    return text;
}

ShownText withHistoryNote(ShownText text, const std::string& error) {
    if (!error.empty()) {
        text.whole = withLineFailure(text.full(), "The history was not kept: " + error);
    }
    return text;
}

std::vector<WindowText> everyWindowText() {
    using namespace main_ids;
    std::vector<WindowText> texts;
    auto add = [&texts](int control, const std::string& text) { texts.push_back({control, text}); };

    // Port names as the lists of Windows and Linux give them, the longest
    // realistic of each kind, and one given by its stable path.
    const std::vector<std::string> ports = {"COM256",  "ttyUSB10", "ttyACM10", "rfcomm10",
                                            "pts/255", "ttyS31",   kDemoPort};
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
        texts.push_back({kPortList, item.shown, item.whole});
    }

    InfoReply widest;
    widest.payload.fill(0xFF);
    const std::string identity = identityText(widest) + softwareVersionText(255);
    add(kConnectionStatus, kNotConnectedAtStart);
    add(kConnectionStatus, kNotConnected);
    add(kConnectionStatus, kNoDeviceText);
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
    for (UploadSeverity severity :
         {UploadSeverity::UnexpectedData, UploadSeverity::NotMatching, UploadSeverity::Incomplete,
          UploadSeverity::Refused, UploadSeverity::SendFailed, UploadSeverity::Silent}) {
        UploadFailure failure;
        failure.severity = severity;
        add(kStatusLine, uploadFailureText(failure).shown);
        add(kStatusLine, uploadStoppedText(failure).shown);
        add(kStatusLine, uploadDamagedText(failure).shown);
    }
    for (const StatusText& status : kStatusTexts) {
        add(kStatusLine, uploadStatusText(status.status).shown);
    }
    return texts;
}

}  // namespace lumo
