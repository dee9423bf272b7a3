// An upload's findings and failures in the words both lumo-cli and the
// window give: one line a finding of the controller's replies, the whole
// text of each failure, and the sentences both say alike.
#pragma once

#include <string>
#include <vector>

#include "platform/diagnostics.h"
#include "update/update_course.h"
#include "update/upload_engine.h"
#include "update/upload_report.h"

namespace lumo {

inline constexpr const char* kUploadFinished =
    "Upload finished, device was restarted and reconnected";
inline constexpr const char* kEraseNotSent = "Failed to send Erase command";
inline constexpr const char* kNoAnswerAfterRestart =
    "the controller did not answer after its restart";
inline constexpr const char* kEraseUnconfirmed = "the controller did not confirm the erase";

// One line for each finding of the report; none when everything was
// written.
std::vector<std::string> describeReport(const UploadReport& report);
// The findings' lines, and the note on the vector records not sent, on the
// debug output, each after "Upload: ".
void traceReport(const UploadReport& report, Diagnostics& diagnostics);
// The findings of refused packets, of blocks not matching, of writes never
// confirmed and of writes sent again, worded as the report's lines are.
std::string refusedText(const UploadReport::Tally& packets);
std::string mismatchText(const UploadReport::Tally& blocks);
std::string incompleteText(const UploadReport::Tally& writes);
// The writes the controller lost the same way each time they were sent: its
// own doing, which neither the cable nor writing again mends.
std::string lostAlikeText(const UploadReport::Tally& writes);
// The writes sent again; the line is blamed only where some of them were
// confirmed once written again (the report's `recovered`).
std::string writtenAgainText(const UploadReport& report);

// What the controller is left as by an upload that met this failure, and
// what mends it, the end of lumo-cli's closing line and of the window's
// whole text alike: whether it was left in its bootloader (not restarted)
// and whether running the same upload again can help.
struct UploadAftermath {
    bool in_bootloader = false;  // not restarted: firmware known incomplete
    bool again_helps = true;     // false: the controller's own doing
};
UploadAftermath aftermathOf(const UploadFailure& failure, bool left_in_bootloader);
// "the controller was left in its bootloader with its firmware incomplete":
// the state, without the next step.
std::string leftInBootloaderText();

// What the controller is doing in a phase, as a person is told it:
// "Erasing the controller".
const char* phaseText(UploadPhase phase);

// The name of a kind of failure, as the window's status line shows it.
const char* failureName(UploadSeverity severity);
// A failure of an upload, whole, in a line.
std::string failureText(const UploadFailure& failure);
// How the port's line failed in it: "ttyUSB0: write failed: Input/output
// error"; empty when it did not.
std::string lineFailureText(const UploadFailure& failure);
// The failure, whole, and how the line failed in it: the reason the history
// gives, whichever tool met it.
std::string failureReason(const UploadFailure& failure);
// What went wrong in an update that ran to its end or stopped on the way,
// as the history gives it (its endCause() in words); empty when it finished
// whole.
std::string endReason(const UpdateCourse& course);

}  // namespace lumo
