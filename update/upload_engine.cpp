#include "update/upload_engine.h"

#include <algorithm>
#include <cstdio>

#include "device/bootloader.h"
#include "update/upload_check.h"

namespace lumo {
namespace {

constexpr std::uint32_t kAfterRestartMs = 50;
constexpr std::uint32_t kBeforeReconnectMs = 500;

// A block's sum as the controller held it, low byte first.
std::vector<std::uint8_t> sumBytes(std::uint16_t sum) {
    return {static_cast<std::uint8_t>(sum & 0xFF), static_cast<std::uint8_t>(sum >> 8)};
}

// How the port's line failed in the last exchange, if it did, kept with the
// failure.
void keepLineFailure(UploadFailure& failure, const SerialPort& port) {
    if (port.lineFailure().failed()) {
        failure.line_failure = port.lineFailure();
        failure.port_name = port.portNumber().displayName();
    }
}

}  // namespace

UploadEngine::UploadEngine(Diagnostics& diagnostics)
    : m_diagnostics(diagnostics), m_flash(kFlashImageSize, 0xFF) {}

CommandData UploadEngine::checksumStart() {
    return checksumQuery(0, static_cast<std::uint16_t>(kErasedStart));
}

UploadEngine::EraseOutcome UploadEngine::erase(SerialPort& port, const SerialPort::PollPlan& wait) {
    m_failure = {};
    const WriteAnswer answer = eraseApplication(port, wait);
    if (answer != WriteAnswer::Accepted) {
        keepLineFailure(m_failure, port);
    }
    // Once the command went out, only its acknowledgement tells that the
    // erase is whole; without one the controller may be erased.
    return answer == WriteAnswer::Accepted  ? EraseOutcome::Done
           : answer == WriteAnswer::NotSent ? EraseOutcome::NotSent
                                            : EraseOutcome::Unconfirmed;
}

void UploadEngine::start() {
    m_checksum_frame = checksumStart();
    m_packet = FlashPacket{};
    m_failure = {};
    m_report = UploadReport{};
    m_silent = false;
    m_last_program_refused = false;
    m_left_in_bootloader = false;
    m_flash.assign(kFlashImageSize, 0xFF);
    m_ledger.clear();
}

void UploadEngine::fail(const UploadFailure& failure, UploadObserver& observer) {
    if (failure.severity > m_failure.severity) {
        m_failure = failure;
    }
    observer.failureMet(failure);
}

void UploadEngine::unexpectedData(int line_counter, UploadObserver& observer) {
    UploadFailure failure;
    failure.severity = UploadSeverity::UnexpectedData;
    failure.line = line_counter;
    fail(failure, observer);
    char line[80];
    std::snprintf(line, sizeof line, "Error 7: Unexpected line header reading line %d\n",
                  line_counter);
    m_diagnostics.debug(line);
}

bool UploadEngine::fillPacket(const UploadStep& step) {
    const std::size_t count = std::min(step.data.size(), FlashPacket::kMaxData);
    const WriteTarget target = writeTargetOf(step.address, count);
    if (target == WriteTarget::Vectors) {
        m_report.vectors.add(step.address);  // the bootloader keeps its own
    }
    if (target != WriteTarget::Flash && target != WriteTarget::Eeprom) {
        return false;
    }
    const bool program = target == WriteTarget::Flash;
    m_packet.setFrame(writeDataCommand(step.address, static_cast<std::uint16_t>(count), !program),
                      step.data.data(), count);
    if (program) {
        // The packet's own words: the byte that follows an odd block is
        // added once the block is checked (expectedSum).
        m_packet.count = static_cast<std::uint16_t>(count);
        m_packet.sum = wordChecksum(step.data.data(), count, 0);
    }
    return true;
}

bool UploadEngine::programPacket() const {
    return m_packet.header.address() >> 16 == 0;
}

// The block's sum as the controller adds it: the packet's sum, and for an
// odd count the byte that follows the block as the last word's high byte.
std::uint16_t UploadEngine::expectedSum(std::uint16_t count, std::uint16_t address) const {
    return static_cast<std::uint16_t>(m_packet.sum +
                                      followingByteWord(count, m_flash[address + count]));
}

bool UploadEngine::recoverFromMissingReply(SerialPort& port) {
    ++m_report.missing_replies;
    if (!m_silent && !bringToFrameStart(port)) {
        m_silent = true;
    }
    return !m_silent;
}

void UploadEngine::checkAcknowledgement(WriteAnswer answer, std::size_t index) {
    const bool program = programPacket();
    if (program) {
        m_last_program_refused = false;
    }
    if (answer == WriteAnswer::NoReply) {
        return;  // the packet's fate is unknown; its checksum or read-back tells
    }
    m_ledger.at(index).acknowledged = answer == WriteAnswer::Accepted;
    const CommandData header = m_packet.header;
    if (answer == WriteAnswer::Refused) {
        m_report.refused.add(header.address());
        m_last_program_refused = program;
        m_ledger.refuse(index);
        return;
    }
    if (program) {
        const std::size_t start = header.address();
        for (std::size_t i = 0; i < m_packet.count; ++i) {
            m_flash[start + i] &= m_packet.dataBytes()[i];
        }
    }
}

void UploadEngine::checkBlock(std::optional<std::uint16_t> sum, UploadWrite& write) {
    if (!sum || write.refused) {
        return;  // a refused packet is counted once, as refused
    }
    const auto address = static_cast<std::uint16_t>(m_checksum_frame.address());
    if (*sum == expectedSum(m_checksum_frame.count(), address)) {
        write.confirmed = true;
    } else {
        m_report.mismatched.add(address);
        write.heldOtherwise(sumBytes(*sum));
    }
}

void UploadEngine::readBack(SerialPort& port, UploadWrite& write, bool as_file) {
    if (m_silent) {
        return;
    }
    const std::uint8_t* bytes =
        readEepromBytes(port, write.address, static_cast<std::uint16_t>(write.data.size()));
    if (bytes == nullptr) {
        recoverFromMissingReply(port);
        return;
    }
    write.confirmed = as_file ? m_ledger.eepromHolds(write, bytes)
                              : std::equal(write.data.begin(), write.data.end(), bytes);
    if (!write.confirmed) {
        write.heldOtherwise({bytes, bytes + write.data.size()});
    }
}

bool UploadEngine::sendPacket(SerialPort& port, UploadObserver& observer) {
    const bool program = programPacket();
    const std::size_t index = m_ledger.add(m_packet.header.address(), m_packet.dataBytes(),
                                           m_packet.length - CommandData::kSize, !program);
    const WriteAnswer answer = writePacket(port, m_packet);
    if (answer == WriteAnswer::NotSent) {
        UploadFailure failure;
        failure.severity = UploadSeverity::SendFailed;
        keepLineFailure(failure, port);
        fail(failure, observer);
        return false;
    }
    checkAcknowledgement(answer, index);
    if (answer == WriteAnswer::NoReply && !recoverFromMissingReply(port)) {
        return true;  // nobody listens: the tick stops the upload
    }
    if (!program) {
        if (!m_ledger.at(index).refused) {
            readBack(port, m_ledger.at(index), false);
        }
        return true;
    }
    const std::uint32_t address = m_packet.header.address();
    m_checksum_frame = checksumQuery(m_packet.count, static_cast<std::uint16_t>(address));
    const std::optional<std::uint16_t> sum =
        askBlockChecksum(port, address, m_packet.count, SerialPort::kAwaitedReplyPolls);
    checkBlock(sum, m_ledger.at(index));
    if (!sum) {
        recoverFromMissingReply(port);
    }
    return true;
}

UploadEngine::TickOutcome UploadEngine::uploadTick(SerialPort& port, std::deque<UploadStep>& steps,
                                                   int& line_counter, UploadObserver& observer) {
    bool sent = false;
    bool error = false;
    while (!steps.empty()) {
        if (sent) {
            if (!error) {
                return TickOutcome::Continue;
            }
            break;
        }
        const UploadStep step = std::move(steps.front());
        steps.pop_front();
        line_counter += step.lines;
        observer.lineConsumed(line_counter);
        if (step.kind == UploadStep::Kind::Packet) {
            if (fillPacket(step)) {
                sent = true;
                error = !sendPacket(port, observer) || error;
                if (m_silent) {
                    // A line that failed in the last exchange tells why.
                    UploadFailure silent;
                    silent.severity = UploadSeverity::Silent;
                    keepLineFailure(silent, port);
                    fail(silent, observer);
                    concludeReport(observer);
                    return TickOutcome::ErrorStop;  // lines left or not: nobody listens
                }
            }
        } else if (step.kind == UploadStep::Kind::Unexpected) {
            // Other types, and records too short for their type or too long for a packet.
            error = true;
            unexpectedData(line_counter, observer);
        }
    }
    if (!steps.empty()) {
        concludeReport(observer);  // an error stop: what was found so far
        return TickOutcome::ErrorStop;
    }
    return TickOutcome::QueueEmpty;
}

void UploadEngine::askChecksum(SerialPort& port, UploadWrite& write) {
    if (m_silent) {
        return;  // nobody answers: the write stays unconfirmed
    }
    const std::optional<std::uint16_t> sum =
        askBlockChecksum(port, write.address, static_cast<std::uint16_t>(write.data.size()));
    if (!sum) {
        recoverFromMissingReply(port);
        return;
    }
    write.confirmed = *sum == m_ledger.expectedSum(write);
    if (!write.confirmed) {
        write.heldOtherwise(sumBytes(*sum));
    }
}

void UploadEngine::sendAgain(SerialPort& port, UploadWrite& write) {
    FlashPacket packet{};
    packet.setFrame(writeDataCommand(write.address, static_cast<std::uint16_t>(write.data.size()),
                                     write.eeprom),
                    write.data.data(), write.data.size());
    write.confirmed = false;
    if (m_silent) {
        return;
    }
    write.sendingAgain();
    m_report.written_again.add(write.address);
    // A line that failed leaves the write unconfirmed, as does a refusal:
    // what the controller holds is asked afterwards.
    const WriteAnswer answer = writePacket(port, packet);
    write.acknowledged = answer == WriteAnswer::Accepted;
    if (answer == WriteAnswer::NoReply) {
        recoverFromMissingReply(port);
    }
}

void UploadEngine::eraseRun(SerialPort& port, const WriteLedger::RowRun& run) {
    if (m_silent) {
        return;
    }
    if (eraseRows(port, run.address, run.rows) == WriteAnswer::NoReply) {
        recoverFromMissingReply(port);
    }
    // Whether the rows were erased, the checksums of the writes in them tell.
}

void UploadEngine::writeAgain(SerialPort& port) {
    const std::vector<WriteLedger::RowRun> runs = m_ledger.rowsToWriteAgain();
    for (const WriteLedger::RowRun& run : runs) {
        eraseRun(port, run);
    }
    const std::vector<std::size_t> rewritten = m_ledger.writesIn(runs);
    for (const std::size_t index : rewritten) {
        sendAgain(port, m_ledger.at(index));
    }
    // Each block is asked once all are in: an odd block's sum takes in the
    // byte after it, which a later write may give.
    for (const std::size_t index : rewritten) {
        askChecksum(port, m_ledger.at(index));
    }
    for (UploadWrite& write : m_ledger.writes()) {
        if (write.eeprom && !write.refused && !write.confirmed) {
            sendAgain(port, write);
            readBack(port, write, true);
        }
    }
}

void UploadEngine::confirmWrites(SerialPort& port) {
    for (UploadWrite& write : m_ledger.writes()) {
        if (write.refused || write.confirmed) {
            continue;
        }
        if (write.eeprom) {
            readBack(port, write, true);
        } else {
            askChecksum(port, write);
        }
    }
    writeAgain(port);
    m_report.unconfirmed = {};
    m_report.lost_alike = {};
    m_report.recovered = {};
    m_report.not_written_again = {};
    for (const UploadWrite& write : m_ledger.writes()) {
        if (write.refused) {
            continue;
        }
        if (!write.confirmed) {
            m_report.unconfirmed.add(write.address);
        }
        if (!write.confirmed && !write.sent_again) {
            m_report.not_written_again.add(write.address);
        }
        if (!write.confirmed && write.lost_alike) {
            m_report.lost_alike.add(write.address);
        }
        if (write.confirmed && write.sent_again) {
            m_report.recovered.add(write.address);
        }
    }
}

bool UploadEngine::finalCheck(SerialPort& port, UploadObserver& observer) {
    const auto ask = [&] {
        return askBlockChecksum(port, m_checksum_frame.address(), m_checksum_frame.count());
    };
    std::optional<std::uint16_t> sum = ask();
    if (!sum && recoverFromMissingReply(port)) {
        sum = ask();  // a query or its reply lost alone: asked once more
    }
    // The block as the file leaves it, every write of the upload in; the
    // start query of an upload without program data sums nothing.
    const UploadWrite* last = m_ledger.lastProgramWrite();
    const std::uint16_t expected = last != nullptr ? m_ledger.expectedSum(*last) : m_packet.sum;
    using Final = UploadReport::Final;
    m_report.final_check = !sum                     ? Final::NoReply
                           : m_last_program_refused ? Final::Skipped
                           : *sum != expected       ? Final::NotMatching
                                                    : Final::Matching;
    concludeReport(observer, sum ? nullptr : &port);
    return m_report.final_check == Final::Matching || m_report.final_check == Final::Skipped;
}

void UploadEngine::concludeReport(UploadObserver& observer, const SerialPort* failed_line) {
    if (m_report.refused.count > 0) {
        UploadFailure refused;
        refused.severity = UploadSeverity::Refused;
        refused.packets = m_report.refused;
        fail(refused, observer);
    }
    if (m_report.unconfirmed.count > 0) {
        UploadFailure incomplete;
        incomplete.severity = UploadSeverity::Incomplete;
        incomplete.packets = m_report.unconfirmed;
        incomplete.lost_alike = m_report.lost_alike;
        incomplete.not_written_again = m_report.not_written_again;
        fail(incomplete, observer);
    }
    using Final = UploadReport::Final;
    if (m_report.final_check == Final::NotMatching || m_report.final_check == Final::NoReply) {
        // A final reply that never came proves nothing: it is no match either.
        UploadFailure final_sum;
        final_sum.severity = UploadSeverity::NotMatching;
        final_sum.final_checksum = true;
        if (failed_line != nullptr) {
            keepLineFailure(final_sum, *failed_line);
        }
        fail(final_sum, observer);
    }
    observer.reportConcluded(m_report);
}

void UploadEngine::sendRestart(SerialPort& port) {
    restartController(port);
}

bool UploadEngine::firmwareIncomplete() const {
    const auto& writes = m_ledger.writes();
    return std::any_of(writes.begin(), writes.end(), [](const UploadWrite& write) {
        return !write.eeprom && (write.refused || !write.confirmed);
    });
}

bool UploadEngine::finishUpload(std::unique_ptr<SerialPort>& port, const DeviceContext& context,
                                UploadObserver& observer) {
    observer.phaseBegun(UploadPhase::Confirming);
    confirmWrites(*port);
    observer.phaseBegun(UploadPhase::FinalCheck);
    const bool matched = finalCheck(*port, observer);
    m_left_in_bootloader = firmwareIncomplete();
    if (m_left_in_bootloader) {
        // Restarted, firmware known to be incomplete might never hand the
        // line back to the bootloader; left in it, the controller answers on
        // the open port and the same upload can repair it at once.
        return false;
    }
    observer.phaseBegun(UploadPhase::Restarting);
    sendRestart(*port);
    context.clock.sleepMs(kAfterRestartMs);
    const PortId id = port->portNumber();
    port.reset();
    context.clock.sleepMs(kBeforeReconnectMs);
    observer.phaseBegun(UploadPhase::Reconnecting);
    port = connectDevice(id, context);
    return matched && m_report.unconfirmed.count == 0;
}

}  // namespace lumo
