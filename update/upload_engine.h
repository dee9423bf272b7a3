// The upload engine: sends the record lines of an update file to the
// controller's bootloader, one data packet at a time, and checks the last
// program block's checksum at the end. The window drives it from its 10 ms
// timer; it keeps the packet and the Checksum frame between ticks.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "device/connect.h"
#include "device/frames.h"
#include "device/serial_port.h"
#include "platform/diagnostics.h"

namespace lumo {

// Status line texts of an upload.
namespace upload_text {
inline constexpr const char* kSendFailed = "Error: Failed to send data record";
inline constexpr const char* kUnexpectedData = "Unexpected data";
inline constexpr const char* kChecksumMismatch = "Error: Checksum is not matching!";
inline constexpr const char* kFinished = "Upload finished, device was restarted and reconnected";
inline constexpr const char* kNotReconnected =
    "Upload finished, device was restarted but could not be reconnected";
inline constexpr const char* kEraseFailed = "Failed to send Erase command";
inline constexpr const char* kControllerSilent = "Upload stopped: the controller stopped answering";
inline constexpr const char* kNotStarted =
    "Error: the upload could not start after the erase; the firmware is incomplete: "
    "Disconnect, Connect and Load again";
// What the controller holds after a failure, and what to do.
inline constexpr const char* kEraseUnconfirmed =
    "The erase was not confirmed: the controller may be erased; Load the file again";
inline constexpr const char* kIncompleteInWindow =
    "the firmware is incomplete: Disconnect, Connect and Load again";
inline constexpr const char* kDamagedInWindow = "the firmware may be damaged: Load again";
}  // namespace upload_text

// How serious a failure of an upload is: the end shows the most serious one.
enum class UploadSeverity {
    None,
    UnexpectedData,  // a record the upload cannot send
    NotMatching,     // a block's checksum differs from what was written
    Refused,         // the controller did not take a packet
    SendFailed,      // a packet could not be written to the port
    Silent,          // the controller stopped answering
};

// What the controller's replies said about an upload.
struct UploadReport {
    struct Tally {
        unsigned count = 0;
        std::uint32_t first = 0;  // the device address of the first
        void add(std::uint32_t address);
    };
    enum class Final { NotAsked, Matching, NotMatching, NoReply, Skipped };

    Tally refused;                 // packets not acknowledged with status 0x01
    Tally vectors;                 // vector records not sent: the bootloader keeps its own
    Tally mismatched;              // blocks whose checksum differs from what was written
    unsigned missing_replies = 0;  // acknowledgements and checksum replies that never came
    Final final_check = Final::NotAsked;
};

// One line for each finding of the report; none when everything was written.
std::vector<std::string> describeReport(const UploadReport& report);

// What the engine tells the one who shows the upload.
class UploadObserver {
public:
    virtual ~UploadObserver() = default;
    // A queue line was consumed; the count is the progress position.
    virtual void lineConsumed(int line_counter) = 0;
    virtual void showStatus(std::string_view text) = 0;
};

class UploadEngine {
public:
    enum class TickOutcome {
        Continue,    // a packet went out; the next tick goes on
        ErrorStop,   // a failure was met and lines are left
        QueueEmpty,  // every line is consumed: finish the upload
    };

    // The period of the window's upload timer: at most one packet a tick.
    static constexpr unsigned kTickPeriodMs = 10;

    explicit UploadEngine(Diagnostics& diagnostics);

    enum class EraseOutcome {
        Done,        // acknowledged: the application area is erased
        NotSent,     // the command could not be written: nothing changed
        Unconfirmed  // no acknowledgement, or a refusal: the controller may be erased
    };

    // How long an erase acknowledgement is awaited: the window's usual
    // wait (about 1.5 s), or as long as a whole erase of a slow part can
    // take: 448 rows at up to 20 ms each, 10 ms and 597 polls of 15 ms.
    static constexpr SerialPort::PollPlan kEraseWait = SerialPort::kAwaitedReplyPolls;
    static constexpr SerialPort::PollPlan kSlowEraseWait{597, 15};

    // Sends EraseFlash and awaits its acknowledgement; an erase that is not
    // done keeps how the line failed in it, if it did (lineFailureText()).
    EraseOutcome erase(SerialPort& port, const SerialPort::PollPlan& wait = kEraseWait);

    // Makes ready for a new upload: the Checksum frame at its start value, a
    // zeroed packet, no failure.
    void start();

    // One step: consumes lines from the front of the queue until a packet
    // has been sent or the queue is empty.
    TickOutcome uploadTick(SerialPort& port, std::deque<std::string>& lines, int& line_counter,
                           UploadObserver& observer);

    // Fills the packet from a decoded data record; false when the record lies
    // outside program memory and the EEPROM and is not sent. The record must
    // hold its 4 header bytes and all its data bytes.
    bool fillPacket(const std::vector<std::uint8_t>& record);

    // The end of an upload: asks for the checksum of the last program block,
    // compares it with the packet's sum, then sends Restart.
    bool finalCheck(SerialPort& port, UploadObserver& observer);
    void sendRestart(SerialPort& port);

    // Shows each finding of the report (the most serious stays the failure)
    // and writes them to the debug output; runs once the upload has stopped
    // or its final check has run. `line_failure` tells how the line failed
    // when the final checksum did not come.
    void concludeReport(UploadObserver& observer, const std::string& line_failure = {});

    // The whole end of an upload: the final check, Restart, then after 50 ms
    // the port is released and, 500 ms later, the same port connected again.
    // `port` holds the reconnected port afterwards, or null. True when the
    // checksums matched.
    bool finishUpload(std::unique_ptr<SerialPort>& port, const DeviceContext& context,
                      UploadObserver& observer);

    // The packet and the Checksum frame as the last tick left them; only
    // tests look at them.
    const FlashPacket& packet() const { return m_packet; }
    const CommandData& checksumFrame() const { return m_checksum_frame; }
    // The most serious failure met since start() (the first of equal ones),
    // empty when none.
    const std::string& failure() const { return m_failure; }
    // How the port's line failed with that failure, or in an erase that was
    // not done: "ttyUSB0: write failed: Input/output error"; empty when the
    // line did not fail.
    const std::string& lineFailureText() const { return m_line_failure; }
    UploadSeverity severity() const { return m_severity; }
    const UploadReport& report() const { return m_report; }

    static CommandData checksumStart();
    static FlashPacket restartPacket();

    // Replies in a row that may go missing before the upload stops.
    static constexpr unsigned kMissingRepliesTolerated = 2;

private:
    void fail(const std::string& text, UploadSeverity severity, UploadObserver& observer,
              const std::string& line_failure = {});
    void unexpectedData(int line_counter, UploadObserver& observer);
    bool sendPacket(SerialPort& port, UploadObserver& observer);
    void checkAcknowledgement(const std::uint8_t* reply);
    void checkBlock(const std::uint8_t* reply);
    void noteReply(bool arrived);
    std::uint32_t packetAddress() const;
    std::uint16_t expectedSum(std::uint16_t count, std::uint16_t address) const;

    Diagnostics& m_diagnostics;
    FlashPacket m_packet{};
    CommandData m_checksum_frame = checksumStart();
    std::string m_failure;
    std::string m_line_failure;
    UploadSeverity m_severity = UploadSeverity::None;
    UploadReport m_report;
    unsigned m_missing_in_row = 0;
    bool m_last_program_refused = false;
    // Program memory as this upload left it: erased, then each acknowledged
    // write ANDed in, as flash takes it. Gives the byte that follows an odd
    // block, which the controller's word checksum takes in.
    std::vector<std::uint8_t> m_flash;
};

}  // namespace lumo
