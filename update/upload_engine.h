// The upload engine: sends the steps made of an update file's records
// (record_packing.h) to the controller's bootloader, one data packet at a
// time, and checks the last program block's checksum at the end. The window
// drives it from its 10 ms timer; it keeps the packet and the Checksum frame
// between ticks. What it meets it reports as values, which the window and
// lumo-cli each put into words of their own.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/bootloader.h"
#include "device/connect.h"
#include "device/frames.h"
#include "device/serial_port.h"
#include "platform/diagnostics.h"
#include "update/upload_report.h"
#include "update/upload_step.h"
#include "update/write_ledger.h"

namespace lumo {

// How serious a failure of an upload is: the end shows the most serious one.
enum class UploadSeverity {
    None,
    UnexpectedData,  // a record the upload cannot send
    NotMatching,     // the final checksum differs from what was written, or never came
    Incomplete,      // writes not confirmed even when written again: firmware incomplete
    Refused,         // the controller did not take a packet
    SendFailed,      // a packet could not be written to the port
    Silent,          // the controller stopped answering
};

// One failure of an upload, with what it takes to name it.
struct UploadFailure {
    UploadSeverity severity = UploadSeverity::None;
    int line = 0;                 // UnexpectedData: the queue line, counted from 1
    UploadReport::Tally packets;  // Refused: the packets; Incomplete: the writes
    // Incomplete: of the writes, those the controller lost the same way each
    // time they were sent: its own doing, which writing again cannot mend.
    UploadReport::Tally lost_alike;
    // Incomplete: of the writes, those not sent again, the controller silent.
    UploadReport::Tally not_written_again;
    bool final_checksum = false;  // NotMatching: the final checksum, differing or missing
    LineFailure line_failure;     // how the port's line failed in it, if it did
    std::string port_name;        // the port whose line failed, as its name is shown

    bool failed() const { return severity != UploadSeverity::None; }
    bool operator==(const UploadFailure&) const = default;
};

// The steps of an upload that send no packet of the file but take their
// time: told as they begin, so that a person sees what the controller does.
enum class UploadPhase {
    Erasing,       // the application area erased
    Confirming,    // the writes not confirmed asked again, and written again
    FinalCheck,    // the last block's checksum
    Restarting,    // Restart, and the port released for the controller's start
    Reconnecting,  // the same port connected again
    WritingBack,   // the customer's settings written back and read back
};

// What the engine tells the one who shows the upload.
class UploadObserver {
public:
    virtual ~UploadObserver() = default;
    // A phase begins.
    virtual void phaseBegun(UploadPhase /*phase*/) {}
    // Queue lines were consumed; the count is the progress position.
    virtual void lineConsumed(int line_counter) = 0;
    // A failure met on the way, in the order met.
    virtual void failureMet(const UploadFailure& failure) = 0;
    // The controller's replies have all been judged: the upload's findings,
    // once, when it stops or its final check has run.
    virtual void reportConcluded(const UploadReport& /*report*/) {}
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

    // Erases the application area (eraseApplication, awaited as long as
    // `wait`: the window's usual wait or kSlowEraseWait); an erase that is
    // not done keeps how the line failed in it, if it did (its line_failure).
    EraseOutcome erase(SerialPort& port, const SerialPort::PollPlan& wait = kEraseWait);

    // Makes ready for a new upload: the Checksum frame at its start value, a
    // zeroed packet, no failure.
    void start();

    // One step: takes steps from the front of the queue (packRecords: packed,
    // or one a record line), each counting the lines it stands for, until a
    // packet has been sent or the queue is empty.
    TickOutcome uploadTick(SerialPort& port, std::deque<UploadStep>& steps, int& line_counter,
                           UploadObserver& observer);

    // Makes sure that the controller holds every write of the upload: asks
    // again for each write not confirmed on the way (its block's checksum, or
    // its EEPROM bytes read back), then writes again what it does not hold:
    // the rows of such blocks erased and every write in them sent anew, an
    // EEPROM write sent anew, and each confirmed. What is still not
    // confirmed is the upload's failure (Incomplete).
    void confirmWrites(SerialPort& port);

    // The end of an upload: asks for the checksum of the last program block,
    // compares it with the packet's sum, then sends Restart.
    bool finalCheck(SerialPort& port, UploadObserver& observer);
    void sendRestart(SerialPort& port);

    // The whole end of an upload: every write confirmed, the final check, Restart, then after 50 ms
    // the port is released and, 500 ms later, the same port connected again.
    // `port` holds the reconnected port afterwards, or null. True when every
    // write was confirmed and the final checksum matched. A controller whose
    // firmware is known to be incomplete (firmwareIncomplete()) is not
    // restarted: it stays in its bootloader on the open port, where
    // the same upload can be sent again (leftInBootloader()).
    bool finishUpload(std::unique_ptr<SerialPort>& port, const DeviceContext& context,
                      UploadObserver& observer);
    // Program writes the controller refused or never confirmed: bytes of
    // the file's program are missing from its memory. (The EEPROM's data
    // leaves the program whole: a controller is restarted over it.)
    bool firmwareIncomplete() const;
    // The last finishUpload left the controller in its bootloader, unrestarted.
    bool leftInBootloader() const { return m_left_in_bootloader; }
    // The most serious failure met since start() (the first of equal ones).
    const UploadFailure& failure() const { return m_failure; }
    UploadSeverity severity() const { return m_failure.severity; }
    const UploadReport& report() const { return m_report; }

private:
    static CommandData checksumStart();
    // Fills the packet from a step's data; false when its address lies
    // outside program memory and the EEPROM, or on the bootloader's vectors,
    // and nothing is sent.
    bool fillPacket(const UploadStep& step);
    // Tells each finding of the report (the most serious stays the failure)
    // and hands the report over; runs once the upload has stopped or its
    // final check has run. `failed_line`: the port whose line failure tells
    // why the final checksum did not come.
    void concludeReport(UploadObserver& observer, const SerialPort* failed_line = nullptr);
    void fail(const UploadFailure& failure, UploadObserver& observer);
    void unexpectedData(int line_counter, UploadObserver& observer);
    bool sendPacket(SerialPort& port, UploadObserver& observer);
    void checkAcknowledgement(WriteAnswer answer, std::size_t index);
    void checkBlock(std::optional<std::uint16_t> sum, UploadWrite& write);
    // A reply that was awaited did not come: the controller is brought back
    // to the start of a frame; false, and the upload is silent, when it
    // cannot be.
    bool recoverFromMissingReply(SerialPort& port);
    // Reads back the EEPROM bytes of a write; compares them with those sent,
    // or (`as_file`) with what the whole file leaves there.
    void readBack(SerialPort& port, UploadWrite& write, bool as_file);
    // Asks again for the block's checksum, compared with the whole file's.
    void askChecksum(SerialPort& port, UploadWrite& write);
    // Sends a write again and awaits its acknowledgement.
    void sendAgain(SerialPort& port, UploadWrite& write);
    void eraseRun(SerialPort& port, const WriteLedger::RowRun& run);
    void writeAgain(SerialPort& port);
    bool programPacket() const;
    std::uint16_t expectedSum(std::uint16_t count, std::uint16_t address) const;

    Diagnostics& m_diagnostics;
    FlashPacket m_packet{};
    CommandData m_checksum_frame = checksumStart();
    UploadFailure m_failure;
    UploadReport m_report;
    bool m_silent = false;  // the controller could not be brought back after a missing reply
    bool m_last_program_refused = false;
    bool m_left_in_bootloader = false;
    WriteLedger m_ledger;
    // Program memory as this upload left it: erased, then each acknowledged
    // write ANDed in, as flash takes it. Gives the byte that follows an odd
    // block, which the controller's word checksum takes in.
    std::vector<std::uint8_t> m_flash;
};

}  // namespace lumo
