#include "update/upload_engine.h"

#include <algorithm>
#include <cstdio>

#include "update/hex_text.h"

namespace lumo {
namespace {

namespace record_type {
constexpr std::uint8_t kData = 0x00;
constexpr std::uint8_t kEndOfFile = 0x01;
constexpr std::uint8_t kSegmentAddress = 0x02;
constexpr std::uint8_t kLinearAddress = 0x04;
}  // namespace record_type

constexpr std::size_t kRecordHeader = 4;  // count, address high, address low, type
constexpr std::size_t kAckSize = 11;
constexpr std::size_t kChecksumReplySize = 12;
constexpr std::uint8_t kEepromRegion = 0xF0;
constexpr std::uint32_t kAfterRestartMs = 50;
constexpr std::uint32_t kBeforeReconnectMs = 500;

// A data record whose data bytes all stand in the line and fit one packet.
bool dataRecordFits(const std::vector<std::uint8_t>& record) {
    return record.size() >= kRecordHeader && record[0] <= FlashPacket::kMaxData &&
           record.size() >= kRecordHeader + record[0];
}

}  // namespace

UploadEngine::UploadEngine(Diagnostics& diagnostics) : m_diagnostics(diagnostics) {}

CommandData UploadEngine::checksumStart() {
    return CommandData::make(command_code::kChecksum, 0, false, 0x00001000);
}

FlashPacket UploadEngine::restartPacket() {
    FlashPacket restart{};
    const CommandData header = CommandData::make(command_code::kRestart, 0, false, 0);
    std::copy(header.bytes.begin(), header.bytes.end(), restart.frame.begin());
    restart.length = static_cast<std::uint8_t>(CommandData::kSize);
    return restart;
}

bool UploadEngine::erase(SerialPort& port) {
    return port.WriteSerialPort(CommandData::EraseFlash.data(), CommandData::kSize) &&
           port.readData(kAckSize) != nullptr;
}

void UploadEngine::start() {
    m_checksum_frame = checksumStart();
    m_packet = FlashPacket{};
    m_failure.clear();
}

void UploadEngine::fail(const char* text, UploadObserver& observer) {
    if (m_failure.empty()) {
        m_failure = text;
    }
    observer.showStatus(text);
}

void UploadEngine::unexpectedData(int line_counter, UploadObserver& observer) {
    fail(upload_text::kUnexpectedData, observer);
    char line[80];
    std::snprintf(line, sizeof line, "Error 7: Unexpected line header reading line %d\n",
                  line_counter);
    m_diagnostics.debug(line);
}

bool UploadEngine::fillPacket(const std::vector<std::uint8_t>& record) {
    auto& frame = m_packet.frame;
    const std::uint8_t count = record[0];
    frame[0] = 0x55;
    frame[2] = count;
    frame[3] = 0;
    frame[4] = 0x55;
    frame[5] = 0xAA;
    frame[6] = record[2];
    frame[7] = record[1];
    // Only program memory (address bits 16-31 zero) and the EEPROM region are written.
    if (frame[9] != 0 || (frame[8] != 0 && frame[8] != kEepromRegion)) {
        return false;
    }
    frame[1] = frame[8] == kEepromRegion ? command_code::kWriteEPROM : command_code::kWriteFlash;
    std::copy_n(record.begin() + kRecordHeader, count, frame.begin() + CommandData::kSize);
    m_packet.length = static_cast<std::uint8_t>(count + CommandData::kSize);
    if (frame[8] == 0) {
        // Little-endian 16-bit words; a last odd byte counts as a low byte.
        std::uint16_t sum = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t byte = record[kRecordHeader + i];
            sum = static_cast<std::uint16_t>(sum + (i % 2 == 0 ? byte : byte << 8));
        }
        m_packet.count = count;
        m_packet.sum = sum;
    }
    return true;
}

bool UploadEngine::sendPacket(SerialPort& port, UploadObserver& observer) {
    if (!port.WriteSerialPort(m_packet.frame.data(), m_packet.length)) {
        fail(upload_text::kSendFailed, observer);
        return false;
    }
    port.readData(kAckSize);  // awaited, never examined
    if (m_packet.frame[8] == 0) {
        m_checksum_frame.bytes[2] = static_cast<std::uint8_t>(m_packet.count & 0xFF);
        m_checksum_frame.bytes[3] = static_cast<std::uint8_t>(m_packet.count >> 8);
        m_checksum_frame.bytes[6] = m_packet.frame[6];
        m_checksum_frame.bytes[7] = m_packet.frame[7];
        port.WriteSerialPort(m_checksum_frame.data(), CommandData::kSize);
        port.readData(kChecksumReplySize);
    }
    return true;
}

UploadEngine::TickOutcome UploadEngine::uploadTick(SerialPort& port, std::deque<std::string>& lines,
                                                   int& line_counter, UploadObserver& observer) {
    bool sent = false;
    bool error = false;
    while (!lines.empty()) {
        if (sent) {
            if (!error) {
                return TickOutcome::Continue;
            }
            break;
        }
        const std::string& line = lines.front();
        const std::vector<std::uint8_t> record =
            hexToBytes(std::string_view(line).substr(line.empty() ? 0 : 1));
        lines.pop_front();
        ++line_counter;
        observer.lineConsumed(line_counter);

        const int type = record.size() >= kRecordHeader ? record[3] : -1;
        if (type == record_type::kData && dataRecordFits(record)) {
            if (fillPacket(record)) {
                sent = true;
                error = !sendPacket(port, observer) || error;
            }
        } else if (type == record_type::kLinearAddress && record.size() >= kRecordHeader + 2) {
            m_packet.frame[8] = record[5];
            m_packet.frame[9] = record[4];
        } else if (type != record_type::kEndOfFile && type != record_type::kSegmentAddress) {
            // Other types, and records too short for their type or too long for a packet.
            error = true;
            unexpectedData(line_counter, observer);
        }
    }
    return lines.empty() ? TickOutcome::QueueEmpty : TickOutcome::ErrorStop;
}

bool UploadEngine::finalCheck(SerialPort& port, UploadObserver& observer) {
    port.WriteSerialPort(m_checksum_frame.data(), CommandData::kSize);
    if (port.readChecksum() != m_packet.sum) {
        fail(upload_text::kChecksumMismatch, observer);
        return false;
    }
    return true;
}

void UploadEngine::sendRestart(SerialPort& port) {
    const FlashPacket restart = restartPacket();
    port.WriteSerialPort(restart.frame.data(), restart.length);
}

bool UploadEngine::finishUpload(std::unique_ptr<SerialPort>& port, const DeviceContext& context,
                                UploadObserver& observer) {
    const bool matched = finalCheck(*port, observer);
    sendRestart(*port);
    context.clock.sleepMs(kAfterRestartMs);
    const PortId id = port->m_port_number;
    port.reset();
    context.clock.sleepMs(kBeforeReconnectMs);
    port = connectDevice(id, context);
    return matched;
}

}  // namespace lumo
