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
inline constexpr const char* kDisconnected = "Upload stopped: the controller was disconnected";
inline constexpr const char* kEraseFailed = "Failed to send Erase command";
}  // namespace upload_text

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

    explicit UploadEngine(Diagnostics& diagnostics);

    // Sends EraseFlash and awaits its reply; false when either fails.
    bool erase(SerialPort& port);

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

    // The whole end of an upload: the final check, Restart, then after 50 ms
    // the port is released and, 500 ms later, the same port connected again.
    // `port` holds the reconnected port afterwards, or null. True when the
    // checksums matched.
    bool finishUpload(std::unique_ptr<SerialPort>& port, const DeviceContext& context,
                      UploadObserver& observer);

    const FlashPacket& packet() const { return m_packet; }
    const CommandData& checksumFrame() const { return m_checksum_frame; }
    // The first failure met since start(), empty when none.
    const std::string& failure() const { return m_failure; }

    static CommandData checksumStart();
    static FlashPacket restartPacket();

private:
    void fail(const char* text, UploadObserver& observer);
    void unexpectedData(int line_counter, UploadObserver& observer);
    bool sendPacket(SerialPort& port, UploadObserver& observer);

    Diagnostics& m_diagnostics;
    FlashPacket m_packet{};
    CommandData m_checksum_frame = checksumStart();
    std::string m_failure;
};

}  // namespace lumo
