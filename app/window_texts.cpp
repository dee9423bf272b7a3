/*
 * Builds the texts of the window's status line, connection status and lists as pairs of a shown
 * form and a whole form. Most functions compose both strings and pass them to shortened, which
 * empties the whole form when the two agree, so that an empty whole means the shown text is
 * complete. The with... functions then take a finished pair and lengthen only its whole form,
 * starting from full() so that the sentence is there even when whole was empty. They can therefore
 * be chained, and their notes appear in the order of the calls. Nothing here keeps state or
 * touches a control; the wording of failures and refusals comes from the words headers.
 */
#include "app/window_texts.h"

#include <algorithm>
#include <cstdio>

#include "platform/port_list.h"
#include "settings/settings_difference.h"
#include "update/upload_check.h"
#include "words/identity_words.h"
#include "words/numbers/number_words.h"
#include "words/port_words.h"
#include "words/refusal_words.h"
#include "words/settings_words.h"
#include "words/upload_words.h"

namespace lumo {

using namespace window_text;

namespace {

// True for a byte inside a multi-byte UTF-8 character, whose top two bits are 10: 0xA9 masks to
// 0x80 and continues one, while 0xC3 masks to 0xC0 and starts one.
bool continuesCharacter(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The window's texts of an upload's course: the whole text, and the short
// form the status line shows where that is longer.
struct StatusText {
    UploadStatus status;
    const char* whole;
    // nullptr where the whole text is itself shown; uploadStatusText then leaves the pair's whole
    // form empty.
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

}  // namespace

// Both strings are taken by value, so they can be compared first and moved into the result
// afterwards.
ShownText shortened(std::string shown, std::string whole) {
    if (shown == whole) {
        whole.clear();
    }
    return {std::move(shown), std::move(whole)};
}

// A name with its middle left out where it is longer than `length`: the
// start names the kind of port or file, the end tells names of a kind apart.
std::string middleLeftOut(const std::string& name, std::size_t length) {
    if (name.size() <= length) {
        return name;
    }
    // One place of the length is set aside for the ellipsis, and the end gets the larger share of
    // an even length: with 12, head is 5 and the tail keeps 12 - 5 - 1 = 6 bytes. The length must
    // be at least 2, because head is unsigned and would wrap below zero.
    std::size_t head = length / 2 - 1;
    // name[head] is the first byte left out. If it continues a character, the cut lies inside that
    // character, so head moves back to its first byte and the whole character is dropped.
    while (head > 0 && continuesCharacter(name[head])) {
        --head;
    }
    std::size_t tail = name.size() - (length - head - 1);
    // The tail moves the other way, past the rest of a character cut in two. Both corrections only
    // shorten the result, so it stays within the budget.
    while (tail < name.size() && continuesCharacter(name[tail])) {
        ++tail;
    }
    return name.substr(0, head) + kEllipsis + name.substr(tail);
}

std::string shownPortName(const std::string& name) {
    return middleLeftOut(name, kShownPortNameLength);
}

std::string shownFileName(const std::string& path) {
    // Either kind of slash ends the folder part, so "a/b\c.hex" gives "c.hex"; a path without one
    // is taken whole.
    const std::size_t folder_end = path.find_last_of("/\\");
    return middleLeftOut(folder_end == std::string::npos ? path : path.substr(folder_end + 1),
                         kShownFileNameLength);
}

ShownText portItemText(const std::string& name, const std::string& product) {
    if (product.empty()) {
        return {name, {}};
    }
    return {name, name + " (" + product + ")"};
}

// The two forms differ only in the port's name, so a name short enough to stay uncut leaves no
// whole text.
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
    std::string whole = kHoldsOtherSettings;
    // The constant begins in mid-sentence, and withKeptChoices uses it unchanged after a colon.
    // Only the first character is overwritten here, so a reworded constant must still begin with
    // that letter.
    whole.front() = 'T';  // the start of the window's sentence
    return shortened("The controller kept other settings",
                     whole + " (" + differences + "): the window shows what it holds");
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
    // There is no default, so a kind without a case would leave the shown text empty, with the
    // reason only in the whole text.
    switch (refusal.kind) {
        case Kind::Damaged:
            shown = line + " is damaged";
            break;
        case Kind::BlanksAfter:
            shown = line + " ends in blanks";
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
    // std::max compares the enumerators by value, so UploadSeverity must be declared from least to
    // most serious. A mild failure after a grave one keeps the grave name in the short form, while
    // the whole text describes the failure passed in.
    return shortened(failureName(std::max(failure.severity, most_serious)), failureText(failure));
}

ShownText uploadStoppedText(const UploadFailure& failure) {
    return withLineFailure(
        shortened(std::string(failureName(failure.severity)) + "; firmware incomplete",
                  failureText(failure) +
                      "; the firmware is incomplete: Disconnect, Connect and Load again"),
        lineFailureText(failure));
}

ShownText uploadDamagedText(const UploadFailure& failure, bool in_bootloader) {
    const UploadAftermath after = aftermathOf(failure, in_bootloader);
    // Being left in the bootloader counts as incomplete whatever the failure's own severity; this
    // flag then picks the advice and the short form.
    const bool incomplete = in_bootloader || failure.severity == UploadSeverity::Incomplete;
    const std::string state =
        in_bootloader ? leftInBootloaderText()
        : incomplete  ? std::string("the controller was restarted with its firmware incomplete")
                      : std::string("the firmware may be damaged");
    // Load stays disabled after an upload: Connect enables it again.
    const std::string next = !after.again_helps ? "; sending the same file again cannot mend it"
                             : incomplete ? ": Disconnect, Connect and Load the file again to "
                                            "repair it"
                                          : ": Disconnect, Connect and Load again";
    // Writes lost alike point to the controller itself, so they replace the severity's name.
    const std::string name = failure.lost_alike.count > 0 ? "Error: the controller loses writes"
                                                          : failureName(failure.severity);
    // The short form has room for either the failure's name or the way out. It gives the steps
    // only when the firmware is incomplete and loading again helps; otherwise it names the failure
    // and the firmware's state, and the advice is left to the whole text.
    const std::string shown =
        !after.again_helps || !incomplete
            ? name + (incomplete ? "; firmware incomplete" : "; firmware may be damaged")
            : "Error: firmware incomplete; Disconnect, Connect, Load";
    return withLineFailure(shortened(shown, failureText(failure) + "; " + state + next),
                           lineFailureText(failure));
}

ShownText withWrittenAgain(ShownText text, const UploadReport& report) {
    if (report.written_again.count > 0) {
        text.whole = text.full() + "; " + writtenAgainText(report);
    }
    return text;
}

ShownText uploadStatusText(UploadStatus status) {
    // A status missing from the table falls through to an empty pair, so a new status needs its
    // row.
    for (const StatusText& text : kStatusTexts) {
        if (text.status == status) {
            return text.shown == nullptr ? ShownText{text.whole, {}}
                                         : ShownText{text.shown, text.whole};
        }
    }
    return {};
}

ShownText withKeptChoices(ShownText text, const ChoicesAcross& choices) {
    using State = ChoicesAcross::State;
    using Why = ChoicesAcross::Why;
    const std::string settings = "the customer's settings (fobs, remote clicks, speed limit)";
    if (choices.state == State::FilesSettings) {
        return text;
    }
    if (choices.state == State::Kept) {
        text.whole = text.full() + "; " + settings + " were kept";
        return text;
    }
    std::string why;
    // None and NotReached leave why empty, which drops the "were not written back" part from the
    // sentence below.
    switch (choices.why) {
        case Why::Unread:
            why = ": the restarted controller did not send its settings";
            break;
        case Why::NotTaken:
            // A plain string as first argument selects the overload that joins strings, not the
            // one for ShownText defined below.
            why = withLineFailure(": the controller did not take them",
                                  lineFailureText(choices.port_name, choices.line_failure));
            break;
        case Why::HoldsOther:
            why = ": " + std::string(kHoldsOtherSettings) + " (" +
                  settingsDifferences(choices.intended, choices.held) + ")";
            break;
        case Why::None:
        case Why::NotReached:
            break;
    }
    if (choices.place.empty() && choices.keep_error.empty() && why.empty()) {
        return text;  // nowhere to keep them beyond this Load: nothing more to say
    }
    // A place where the choices are stored outweighs an error in keeping them. The last wording is
    // reached only with a reason in why, since the return above took the case where all three are
    // empty.
    const std::string kept =
        !choices.place.empty()
            ? " are kept in " + choices.place +
                  " and go back with the next Load of this controller that finishes"
        : !choices.keep_error.empty()
            ? " could not be kept between uploads (" + choices.keep_error + ")"
            : " were kept for this Load alone";
    // With a reason the sentence has two halves: "... were not written back: the restarted
    // controller did not send its settings; they are kept in PLACE ...". Without one, the settings
    // are the subject of the second half directly: "... are kept in PLACE ...".
    text.whole = text.full() + "; " + settings +
                 (why.empty() ? "" : " were not written back" + why + ";") +
                 (why.empty() ? "" : " they") + kept;
    return text;
}

ShownText withLineFailure(ShownText text, const std::string& line_failure) {
    if (!line_failure.empty()) {
        // full() is a string, so this calls the string overload and does not recurse.
        text.whole = withLineFailure(text.full(), line_failure);
    }
    return text;
}

ShownText withHistoryNote(ShownText text, const std::string& error) {
    if (!error.empty()) {
        // The string overload serves here only to join the note to the text; no line need have
        // failed.
        text.whole = withLineFailure(text.full(), "The history was not kept: " + error);
    }
    return text;
}

}  // namespace lumo
