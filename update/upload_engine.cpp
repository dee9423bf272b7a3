#include "update/upload_engine.h"

#include <algorithm>
#include <cstdio>

#include "update/hex_record.h"
#include "update/upload_check.h"

namespace lumo {
namespace {

// Bits 16-23 of an address in the EEPROM.
constexpr std::uint8_t kEepromRegion = kEepromStart >> 16;
constexpr std::uint32_t kAfterRestartMs = 50;
constexpr std::uint32_t kBeforeReconnectMs = 500;
// Program addresses are 16 bits; a packet reaches at most 245 bytes past the
// last, and the word checksum one byte further.
constexpr std::size_t kFlashImageSize = 0x10000 + 256;

std::string counted(unsigned count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// A packet's address in the upload's findings: all six digits of the
// controller's address space, "0xF00010".
std::string packetAddressText(std::uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", static_cast<unsigned>(address));
    return text;
}

std::string refusedText(const UploadReport::Tally& tally) {
    return "Error: the controller refused " + counted(tally.count, "packet", "packets") +
           ", the first at " + packetAddressText(tally.first);
}

std::string mismatchText(const UploadReport::Tally& tally) {
    return "Error: " + counted(tally.count, "block is", "blocks are") +
           " not matching, the first at " + packetAddressText(tally.first);
}

}  // namespace

void UploadReport::Tally::add(std::uint32_t address) {
    if (count++ == 0) {
        first = address;
    }
}

std::vector<std::string> describeReport(const UploadReport& report) {
    std::vector<std::string> lines;
    if (report.refused.count > 0) {
        lines.push_back(refusedText(report.refused));
    }
    if (report.mismatched.count > 0) {
        lines.push_back(mismatchText(report.mismatched));
    }
    if (report.final_check == UploadReport::Final::NotMatching) {
        lines.emplace_back("Error: the final checksum is not matching");
    } else if (report.final_check == UploadReport::Final::NoReply) {
        lines.emplace_back("Error: the final checksum did not come");
    }
    if (report.missing_replies > 0) {
        lines.push_back(counted(report.missing_replies, "reply", "replies") +
                        " of the controller did not come");
    }
    return lines;
}

UploadEngine::UploadEngine(Diagnostics& diagnostics)
    : m_diagnostics(diagnostics), m_flash(kFlashImageSize, 0xFF) {}

CommandData UploadEngine::checksumStart() {
    return CommandData::make(command_code::kChecksum, 0, false, kErasedStart);
}

FlashPacket UploadEngine::restartPacket() {
    FlashPacket restart{};
    const CommandData header = CommandData::make(command_code::kRestart, 0, false, 0);
    std::copy(header.bytes.begin(), header.bytes.end(), restart.frame.begin());
    restart.length = static_cast<std::uint8_t>(CommandData::kSize);
    return restart;
}

UploadEngine::EraseOutcome UploadEngine::erase(SerialPort& port, const SerialPort::PollPlan& wait) {
    m_line_failure.clear();
    port.discardInput();  // a late reply of an earlier exchange is no acknowledgement
    if (!port.WriteSerialPort(CommandData::EraseFlash.data(), CommandData::kSize)) {
        m_line_failure = port.lineFailureText();
        return EraseOutcome::NotSent;
    }
    // Once the command went out, only its acknowledgement tells that the
    // erase is whole; without one the controller may be erased.
    const std::uint8_t* reply = port.readAnswer(CommandData::EraseFlash, AckReply::kSize, wait);
    const bool done = reply != nullptr && acknowledges(reply, CommandData::EraseFlash);
    if (!done) {
        m_line_failure = port.lineFailureText();
    }
    return done ? EraseOutcome::Done : EraseOutcome::Unconfirmed;
}

void UploadEngine::start() {
    m_checksum_frame = checksumStart();
    m_packet = FlashPacket{};
    m_failure.clear();
    m_line_failure.clear();
    m_severity = UploadSeverity::None;
    m_report = UploadReport{};
    m_missing_in_row = 0;
    m_last_program_refused = false;
    m_flash.assign(kFlashImageSize, 0xFF);
}

void UploadEngine::fail(const std::string& text, UploadSeverity severity, UploadObserver& observer,
                        const std::string& line_failure) {
    if (severity > m_severity) {
        m_severity = severity;
        m_failure = text;
        m_line_failure = line_failure;
    }
    observer.showStatus(text);
}

void UploadEngine::unexpectedData(int line_counter, UploadObserver& observer) {
    fail(upload_text::kUnexpectedData, UploadSeverity::UnexpectedData, observer);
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
    if (frame[8] == 0 && placeOf(packetAddress(), count) == DataPlace::Vectors) {
        // The reset and interrupt vectors: the bootloader keeps its own.
        m_report.vectors.add(packetAddress());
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

std::uint32_t UploadEngine::packetAddress() const {
    const auto& frame = m_packet.frame;
    return static_cast<std::uint32_t>(frame[6] | frame[7] << 8 | frame[8] << 16 | frame[9] << 24);
}

// The block's sum as the controller adds it: the packet's sum, and for an
// odd count the byte that follows the block as the last word's high byte.
std::uint16_t UploadEngine::expectedSum(std::uint16_t count, std::uint16_t address) const {
    if (count % 2 == 0) {
        return m_packet.sum;
    }
    return static_cast<std::uint16_t>(m_packet.sum + (m_flash[address + count] << 8));
}

void UploadEngine::noteReply(bool arrived) {
    if (arrived) {
        m_missing_in_row = 0;
        return;
    }
    ++m_report.missing_replies;
    ++m_missing_in_row;
}

void UploadEngine::checkAcknowledgement(const std::uint8_t* reply) {
    noteReply(reply != nullptr);
    const bool program = m_packet.frame[8] == 0;
    if (program) {
        m_last_program_refused = false;
    }
    if (reply == nullptr) {
        return;  // the packet's fate is unknown; its block checksum may tell
    }
    if (!acknowledges(reply, m_packet.header())) {
        m_report.refused.add(packetAddress());
        m_last_program_refused = program;
        return;
    }
    if (program) {
        const auto start = static_cast<std::size_t>(m_packet.frame[6] | m_packet.frame[7] << 8);
        for (std::size_t i = 0; i < m_packet.count; ++i) {
            m_flash[start + i] &= m_packet.frame[CommandData::kSize + i];
        }
    }
}

void UploadEngine::checkBlock(const std::uint8_t* reply) {
    noteReply(reply != nullptr);
    if (reply == nullptr || m_last_program_refused) {
        return;  // a refused packet is counted once, as refused
    }
    const std::uint16_t address = static_cast<std::uint16_t>(packetAddress());
    const std::uint16_t got = static_cast<std::uint16_t>(reply[10] | reply[11] << 8);
    if (got != expectedSum(m_packet.count, address)) {
        m_report.mismatched.add(address);
    }
}

bool UploadEngine::sendPacket(SerialPort& port, UploadObserver& observer) {
    port.discardInput();  // a reply that came too late belongs to no question of ours
    if (!port.WriteSerialPort(m_packet.frame.data(), m_packet.length)) {
        fail(upload_text::kSendFailed, UploadSeverity::SendFailed, observer,
             port.lineFailureText());
        return false;
    }
    checkAcknowledgement(port.readAnswer(m_packet.header(), AckReply::kSize));
    if (m_packet.frame[8] == 0 && m_missing_in_row <= kMissingRepliesTolerated) {
        m_checksum_frame.bytes[2] = static_cast<std::uint8_t>(m_packet.count & 0xFF);
        m_checksum_frame.bytes[3] = static_cast<std::uint8_t>(m_packet.count >> 8);
        m_checksum_frame.bytes[6] = m_packet.frame[6];
        m_checksum_frame.bytes[7] = m_packet.frame[7];
        port.WriteSerialPort(m_checksum_frame.data(), CommandData::kSize);
        checkBlock(port.readAnswer(m_checksum_frame, kChecksumReplySize));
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
        const std::vector<std::uint8_t> record = decodeRecordLine(line);
        lines.pop_front();
        ++line_counter;
        observer.lineConsumed(line_counter);

        const RecordKind kind = recordKind(record);
        if (kind == RecordKind::Data) {
            if (fillPacket(record)) {
                sent = true;
                error = !sendPacket(port, observer) || error;
                if (m_missing_in_row > kMissingRepliesTolerated) {
                    // A line that failed in the last exchange tells why.
                    fail(upload_text::kControllerSilent, UploadSeverity::Silent, observer,
                         port.lineFailureText());
                    concludeReport(observer);
                    return TickOutcome::ErrorStop;  // lines left or not: nobody listens
                }
            }
        } else if (kind == RecordKind::LinearAddress) {
            m_packet.frame[8] = record[5];
            m_packet.frame[9] = record[4];
        } else if (kind == RecordKind::Unexpected) {
            // Other types, and records too short for their type or too long for a packet.
            error = true;
            unexpectedData(line_counter, observer);
        }
    }
    if (!lines.empty()) {
        concludeReport(observer);  // an error stop: what was found so far
        return TickOutcome::ErrorStop;
    }
    return TickOutcome::QueueEmpty;
}

bool UploadEngine::finalCheck(SerialPort& port, UploadObserver& observer) {
    port.discardInput();
    port.WriteSerialPort(m_checksum_frame.data(), CommandData::kSize);
    const std::optional<std::uint16_t> sum = port.readChecksumReply(m_checksum_frame);
    const auto count =
        static_cast<std::uint16_t>(m_checksum_frame.bytes[2] | m_checksum_frame.bytes[3] << 8);
    const auto address =
        static_cast<std::uint16_t>(m_checksum_frame.bytes[6] | m_checksum_frame.bytes[7] << 8);
    using Final = UploadReport::Final;
    m_report.final_check = !sum                                  ? Final::NoReply
                           : m_last_program_refused              ? Final::Skipped
                           : *sum != expectedSum(count, address) ? Final::NotMatching
                                                                 : Final::Matching;
    concludeReport(observer, sum ? std::string() : port.lineFailureText());
    return m_report.final_check == Final::Matching || m_report.final_check == Final::Skipped;
}

void UploadEngine::concludeReport(UploadObserver& observer, const std::string& line_failure) {
    if (m_report.refused.count > 0) {
        fail(refusedText(m_report.refused), UploadSeverity::Refused, observer);
    }
    if (m_report.mismatched.count > 0) {
        fail(mismatchText(m_report.mismatched), UploadSeverity::NotMatching, observer);
    }
    using Final = UploadReport::Final;
    if (m_report.final_check == Final::NotMatching || m_report.final_check == Final::NoReply) {
        // A final reply that never came proves nothing: it is no match either.
        fail(upload_text::kChecksumMismatch, UploadSeverity::NotMatching, observer, line_failure);
    }
    for (const std::string& line : describeReport(m_report)) {
        m_diagnostics.debug("Upload: " + line + "\n");
    }
    if (m_report.vectors.count > 0) {
        m_diagnostics.debug("Upload: " + counted(m_report.vectors.count, "record", "records") +
                            " of the reset and interrupt vectors not sent: the bootloader keeps "
                            "its own\n");
    }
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
