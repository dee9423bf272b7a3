// The texts the main window shows in its connection status (1001), its
// status line (1017) and its two lists. The status line holds one line of
// about sixty characters: where the whole explanation is longer, it shows a
// short form and gives the whole text as its tooltip and to the debug output.
#pragma once

#include <string>

#include "platform/serial_line.h"
#include "update/update_course.h"
#include "update/upload_check.h"
#include "update/upload_engine.h"

namespace lumo {

namespace window_text {
// The template's first texts of the connection status and the status line,
// and the captions that the Connect and unit buttons change between (the
// template starts them with Connect and Mph).
inline constexpr const char* kNotConnectedAtStart = "Not connected";
inline constexpr const char* kStatusAtStart = "Static";
inline constexpr const char* kConnectCaption = "Connect";
inline constexpr const char* kDisconnectCaption = "Disconnect";
inline constexpr const char* kMph = "Mph";
inline constexpr const char* kKmh = "Kmh";
inline constexpr const char* kNotConnected = "Not Connected";
inline constexpr const char* kNoPorts = "None";
// The simulated controller's entry in the port list of the desktop demo.
inline constexpr const char* kDemoPort = "Demo";
inline constexpr const char* kNoUpdateFiles = "Not found";
inline constexpr const char* kCloseRefused = "Wait until finished uploading";
inline constexpr const char* kSettingsUnread =
    "The controller's settings could not be read: Disconnect and Connect again to retry";
inline constexpr const char* kSettingsNotWritten =
    "The settings could not be written: Disconnect and Connect again to retry";
// Port names longer than this are shown with their middle left out.
inline constexpr std::size_t kShownPortNameLength = 12;
}  // namespace window_text

// A text for a one-line control: what it shows, and the whole text where
// that is longer (empty when the shown text is whole).
struct ShownText {
    std::string shown;
    std::string whole;

    const std::string& full() const { return whole.empty() ? shown : whole; }
};

// A port's name as the connection status and the status line show it.
std::string shownPortName(const std::string& name);

// A port as the port list shows it: the item names the port and the
// adapter's product where it tells one, "ttyUSB0 (FT232R USB UART)", else
// the port alone; the closed list shows the port's name (`shown`), the
// opened list and the list's tooltip the whole item (`full()`).
ShownText portItemText(const std::string& name, const std::string& product);

ShownText connectedText(const std::string& port_name, const std::string& identity);
ShownText portProblemText(const std::string& port_name, const LineFailure& failure);
ShownText settingsUnreadText();
// A settings write whose line failed; `line_failure` tells how.
ShownText settingsNotWrittenText(const std::string& line_failure);
// The controller read back other settings than were written (a worn cell).
ShownText settingsHeldOtherwiseText(const std::string& differences);
// The chosen update file changed on disk since the window read it: read
// again, it now carries `caption`; Load sends it.
ShownText updateFileChangedText(const std::string& file_name, const std::string& caption);
// The chosen update file can no longer be read as one.
ShownText updateFileUnreadableText(const std::string& file_name);
// A file refused before the erase, by its first reason: short, what and
// where; whole, the reason in full.
ShownText refusalText(const UploadRefusal& refusal);
// No update file in the working folder (`folder`, its whole path; empty
// when it is not known).
ShownText noUpdateFilesText(const std::string& folder);

// How an upload went, where no failure of the engine's says it.
enum class UploadStatus {
    Finished,          // restarted and reconnected
    NotReconnected,    // restarted, but no controller answered again
    NotStarted,        // erased, but the upload's timer would not start
    EraseUnconfirmed,  // the erase went out and was not confirmed
};
ShownText uploadStatusText(UploadStatus status);
// A failure met during an upload: named short by the most serious kind met
// so far, in full by itself.
ShownText uploadFailureText(const UploadFailure& failure,
                            UploadSeverity most_serious = UploadSeverity::None);
// The upload stopped on a failure, lines left: the firmware is incomplete.
ShownText uploadStoppedText(const UploadFailure& failure);
// The upload ran to its end with a failure on the way; `in_bootloader`: the
// controller, its firmware known incomplete, was left in its bootloader.
ShownText uploadDamagedText(const UploadFailure& failure, bool in_bootloader);
// The end of an upload with the writes sent again named at the end of its
// whole text, where there were any.
ShownText withWrittenAgain(ShownText text, const UploadReport& report);

// The end of an upload, its whole text ending with what became of the
// customer's settings (fobs, remote clicks, speed limit): kept, or kept
// until the next Load that finishes, and why; the shown text stays.
ShownText withKeptChoices(ShownText text, const ChoicesAcross& choices);

// A text whose whole form ends by saying that the history of uploads was
// not kept, and why (`error`); the shown form stays as it is. The text as it
// is where `error` is empty.
ShownText withHistoryNote(ShownText text, const std::string& error);

// A text whose whole form ends with how the port's line failed ("ttyUSB0:
// write failed: Input/output error"); the shown form stays as it is.
ShownText withLineFailure(ShownText text, const std::string& line_failure);

}  // namespace lumo
