/*
 * Plays the device end of a serial bootloader in memory. Bytes given to receive pass through the
 * frame reader; each whole frame is first checked against the configured line losses, then execute
 * picks the handler for its command, and the reply may still be dropped, preceded by noise or held
 * back. Handlers share the flash and EEPROM arrays and the counters, which also decide when some
 * faults strike. Time comes from the caller, and a command's duration is reported in the Response,
 * not waited for.
 */
#include "sim/controller_model.h"

#include <algorithm>
#include <cstdio>

namespace lumo::sim {
namespace {

// Replies start with the command's own header; handlers append a status byte or data to it.
std::vector<std::uint8_t> echo(const Frame& frame) {
    return std::vector<std::uint8_t>(frame.header.begin(), frame.header.end());
}

// The delay is 0, so refusals go out at once; a handler that did work sets delay_ms afterwards.
Response withStatus(const Frame& frame, std::uint8_t status) {
    auto reply = echo(frame);
    reply.push_back(status);
    return {reply, 0};
}

const char* commandName(std::uint8_t code) {
    switch (code) {
        case command::kWriteFlash:
            return "WriteFlash";
        case command::kWriteEeprom:
            return "WriteEEData";
        default:
            return "a command";
    }
}

}  // namespace

std::string describe(const Overrun& overrun) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "%s of %u data bytes at 0x%06X (frame %u, data packet %u) ran past the "
                  "%zu-byte receive buffer",
                  commandName(overrun.command), static_cast<unsigned>(overrun.length),
                  static_cast<unsigned>(overrun.address), overrun.frame, overrun.packet,
                  overrun.buffer_size);
    return text;
}

// A version given in the options wins over the one that belongs to the build.
std::array<std::uint8_t, 2> ControllerOptions::bootloaderVersion() const {
    constexpr std::array<std::uint8_t, 2> kNewer{0x01, 0x02};
    constexpr std::array<std::uint8_t, 2> k2018{0x19, 0x00};
    return bootloader.value_or(build == BootloaderBuild::CodeGenerator2018 ? k2018 : kNewer);
}

// The flag can add this behaviour to the newer build but cannot take it from the 2018 one;
// writesAnywhere works the same way.
bool ControllerOptions::answersReset() const {
    return answers_reset || build == BootloaderBuild::CodeGenerator2018;
}

bool ControllerOptions::writesAnywhere() const {
    return write_anywhere || build == BootloaderBuild::CodeGenerator2018;
}

// With a 64-byte write block this is 10 - 1 + 64 = 73 bytes.
std::size_t ControllerOptions::receiveBuffer() const {
    return build == BootloaderBuild::CodeGenerator2018 ? kHeaderSize - 1 + write_block : 0;
}

bool ControllerOptions::readsEndBelow256() const {
    return build == BootloaderBuild::CodeGenerator2018;
}

std::uint32_t flashSizeFor(const std::array<std::uint8_t, 2>& device_id) {
    // The 64 KiB part of the family; every other Lumo Controller has 32 KiB.
    constexpr std::array<std::uint8_t, 2> kLargePart{0x0A, 0x56};
    return device_id == kLargePart ? 0x10000 : 0x8000;
}

ControllerModel::ControllerModel(const ControllerOptions& options)
    : m_options(options), m_flash(options.flashSize(), kErased) {
    m_eeprom.fill(kErased);
    // The twelve settings bytes fill cells 0x10 to 0x1B; the rest of the EEPROM stays erased.
    std::copy(options.settings.begin(), options.settings.end(), m_eeprom.begin() + kSettingsOffset);
}

std::array<std::uint8_t, 12> ControllerModel::settings() const {
    std::array<std::uint8_t, 12> block{};
    std::copy_n(m_eeprom.begin() + kSettingsOffset, block.size(), block.begin());
    return block;
}

std::vector<ControllerModel::Exchange> ControllerModel::receive(const std::uint8_t* bytes,
                                                                std::size_t count,
                                                                std::uint64_t now_ms) {
    std::vector<Exchange> exchanges;
    for (std::size_t i = 0; i < count; ++i) {
        // Tested for each byte, because a Restart completed earlier in this same buffer makes the
        // bytes behind it fall into the restart time.
        if (restarting(now_ms)) {
            continue;  // the bootloader is starting again: input is lost
        }
        if (auto frame = m_reader.take(bytes[i])) {
            // Comes before the loss test so that lost frames are counted on the line too; m_frames
            // below counts just those that arrive.
            const LineLoss* loss = lossFor(*frame);
            if (frameLost(loss)) {
                continue;  // lost whole: the controller never saw it
            }
            ++m_frames;
            Response response = execute(*frame, now_ms);
            const std::size_t overruns = m_overruns.size();
            // Runs after execute, which counts the data packet, so that the record can carry this
            // frame's own packet number.
            noteOverrun(*frame);
            if (loss != nullptr && loss->kind == LineLoss::Kind::ReplyLost) {
                response.reply.clear();
            } else if (loss != nullptr && !response.reply.empty()) {
                response.reply.insert(response.reply.begin(), kLineNoise.begin(), kLineNoise.end());
            }
            // Last of the changes to the reply: a reply held back keeps its own noise, and one
            // released now goes in front of this frame's noise.
            delayReply(*frame, response);
            exchanges.push_back(
                {std::move(*frame), std::move(response), m_overruns.size() > overruns});
        }
    }
    return exchanges;
}

// The sync byte is not kept; the header and the data bytes are.
void ControllerModel::noteOverrun(const Frame& frame) {
    const std::size_t buffer = m_options.receiveBuffer();
    // With a 73-byte buffer, 64 data bytes just fit (9 + 64) and 65 are recorded. The record is
    // the sole effect; the model's memory is not disturbed.
    if (buffer == 0 || kHeaderSize - 1 + frame.data.size() <= buffer) {
        return;
    }
    m_overruns.push_back(
        {m_frames, m_packets, frame.code(), frame.address(), frame.count(), buffer});
}

// Each command code has its own count, and the first matching entry of the list wins. The pointer
// leads into the fault list, so it must not be kept once that list may change.
const LineLoss* ControllerModel::lossFor(const Frame& frame) {
    const unsigned nth = ++m_on_line[frame.code()];
    for (const LineLoss& loss : m_options.faults.line_losses) {
        if (loss.command == frame.code() && loss.nth == nth) {
            return &loss;
        }
    }
    return nullptr;
}

bool ControllerModel::frameLost(const LineLoss* loss) {
    if (loss != nullptr && loss->kind == LineLoss::Kind::FrameLost) {
        // With `after` = 2 this frame and the next two are lost, whatever their commands. A new
        // FrameLost replaces what was left of an earlier count.
        m_frames_to_lose = loss->after;
        return true;
    }
    if (m_frames_to_lose > 0) {
        --m_frames_to_lose;
        return true;
    }
    return false;
}

void ControllerModel::delayReply(const Frame& frame, Response& response) {
    // Releases the held reply before a new one may be held. It goes out with the next frame that
    // arrives, even when that frame has no reply of its own.
    if (!m_held_reply.empty()) {
        response.reply.insert(response.reply.begin(), m_held_reply.begin(), m_held_reply.end());
        m_held_reply.clear();
    }
    const auto& late = m_options.faults.late_reply_to_packet;
    // carriesData matters here: a command without data leaves m_packets unchanged, and its reply
    // would otherwise be held back as well.
    if (late && frame.carriesData() && m_packets == *late) {
        m_held_reply = std::move(response.reply);
        response.reply.clear();
    }
}

// Can be called directly, which skips the frame reader, line losses, late replies, overrun records
// and the restart check.
Response ControllerModel::execute(const Frame& frame, std::uint64_t now_ms) {
    const Faults& faults = m_options.faults;
    // Tested before the packet is counted: with silent_after_packets = 3 the third packet is still
    // handled and whatever follows it is not. Nothing clears m_stuck_in_read, and a Restart
    // command is swallowed here as well.
    if (faults.silent || m_stuck_in_read ||
        (faults.silent_after_packets && m_packets >= *faults.silent_after_packets)) {
        return {};
    }
    if (frame.carriesData()) {
        // Counts refused packets too, as the handler has not yet judged the frame.
        ++m_packets;
    }
    switch (frame.code()) {
        case command::kReadInfo:
            return readInfo(frame);
        case command::kReadFlash:
            return readFlash(frame);
        case command::kWriteFlash:
            return writeFlash(frame);
        case command::kEraseFlash:
            return eraseFlash(frame);
        case command::kReadEeprom:
            return readEeprom(frame);
        case command::kWriteEeprom:
            return writeEeprom(frame);
        case command::kChecksum:
            return checksum(frame);
        case command::kRestart:
            // With restart_ms = 150, a Restart at 1000 ms loses input up to 1149 ms, and a byte at
            // 1150 ms is heard. Flash and EEPROM keep their contents.
            m_restart_until = now_ms + m_options.restart_ms;
            m_reader.reset();
            ++m_restarts;
            return m_options.answersReset() ? Response{echo(frame), 0} : Response{};
        default:
            return withStatus(frame, kStatusUnknownCommand);
    }
}

Response ControllerModel::readInfo(const Frame& frame) const {
    auto reply = echo(frame);
    if (m_options.faults.wrong_info_header) {
        reply[2] ^= 0x01;
    }
    // Bytes 14-15 and 18-19 are unused.
    reply.resize(kInfoReplySize, 0x00);
    const auto version = m_options.bootloaderVersion();
    reply[10] = version[0];
    reply[11] = version[1];
    // Low byte first: 256 goes out as 00 01.
    reply[12] = static_cast<std::uint8_t>(m_options.max_packet & 0xFF);
    reply[13] = static_cast<std::uint8_t>(m_options.max_packet >> 8);
    reply[16] = m_options.device_id[0];
    reply[17] = m_options.device_id[1];
    reply[20] = static_cast<std::uint8_t>(kEraseBlockSize);
    reply[21] = m_options.write_block;
    std::copy(m_options.user_id.begin(), m_options.user_id.end(), reply.begin() + 22);
    return {reply, 0};
}

// For commands carried out. Refusals use withStatus directly and so return the unlock bytes as
// sent.
Response ControllerModel::done(const Frame& frame) const {
    Response response = withStatus(frame, kStatusDone);
    const bool wiped = m_options.unlock_reply == UnlockReply::ClearedAfterWrites ||
                       (m_options.unlock_reply == UnlockReply::ClearedAfterErase &&
                        frame.code() == command::kEraseFlash);
    if (wiped) {
        response.reply[4] = 0x00;
        response.reply[5] = 0x00;
    }
    return response;
}

// A packet no longer than the bootloader told in ReadInfo, whole.
bool ControllerModel::takesPacket(const Frame& frame) const {
    // The header counts towards the limit: with max_packet = 256, 246 data bytes fit and 247 do
    // not.
    const bool fits =
        m_options.max_packet == 0 || kHeaderSize + frame.count() <= m_options.max_packet;
    // The flash write loops index the data by the header's count, so the two lengths must agree
    // before they run.
    return fits && frame.data.size() == frame.count();
}

// Subtracts instead of adding address and count, so a huge address cannot wrap round and pass. In
// 32 KiB, 64 bytes at 0x7FC0 fit and 65 do not.
bool ControllerModel::inFlash(std::uint32_t address, std::uint32_t count) const {
    return address <= m_flash.size() && count <= m_flash.size() - address;
}

std::uint8_t ControllerModel::flashByte(std::uint32_t address) const {
    // Reads past the end of flash give what an unprogrammed cell holds.
    return address < m_flash.size() ? m_flash[address] : kErased;
}

// The EEPROM answers at 0xF00000-0xF0FFFF: an address past its 256 bytes
// wraps inside it.
bool ControllerModel::inEeprom(std::uint32_t address) {
    return address >> 16 == kEepromBase >> 16;
}

// The bootloader keeps its own area (but the 2018 build) and writes nothing
// past the end of flash.
bool ControllerModel::writable(std::uint32_t address, std::uint32_t count) const {
    // Testing the start is enough for the lower bound, since the range runs upwards and inFlash
    // rules out a wrap.
    return inFlash(address, count) && (m_options.writesAnywhere() || address >= kBootloaderEnd);
}

Response ControllerModel::writeFlash(const Frame& frame) {
    const auto& refused_at = m_options.faults.refuse_flash_at;
    // The first comparison keeps the unsigned subtraction from wrapping. With the fault at 0x1040,
    // 64 bytes at 0x1000 pass (0x40 is not below 64) but 128 are refused.
    const bool refused_here = refused_at && *refused_at >= frame.address() &&
                              *refused_at - frame.address() < frame.count();
    // Goes before the address test, so a locked packet for a forbidden address gets status 0x00,
    // not 0xFE.
    if (!frame.unlocked() || !takesPacket(frame) || refused_here) {
        return withStatus(frame, kStatusRefused);
    }
    const bool to_2018 = m_options.build == BootloaderBuild::CodeGenerator2018;
    const bool begins_in_flash = frame.address() < m_flash.size();
    // A packet for the 2018 build that begins inside flash goes on even if it ends outside; one
    // that begins outside is refused here.
    if (!writable(frame.address(), frame.count()) && !(to_2018 && begins_in_flash)) {
        return withStatus(frame, kStatusAddressRefused);
    }
    // The 2018 build only finds out it ran past the end of flash once it
    // wrote what came before.
    const bool whole = program(frame);
    Response response = whole ? done(frame) : withStatus(frame, kStatusAddressRefused);
    // Also covers the late address refusal, because part of the packet may have been written by
    // then.
    response.delay_ms = m_options.write_ms;
    return response;
}

bool ControllerModel::program(const Frame& frame) {
    if (m_options.build == BootloaderBuild::CodeGenerator2018) {
        programLatchedOneByteEarly(frame);
        return inFlash(frame.address(), frame.count());
    }
    for (std::uint32_t i = 0; i < frame.count(); ++i) {
        programCell(frame.address() + i, frame.data[i]);
    }
    return true;
}

// The 2018 build commits the latch as the last byte of a block goes in,
// before that byte is latched: each block the packet crosses is written
// without its last byte, which stays in the latch's last cell. The bytes
// held there AND together with every byte latched into that cell until the
// packet's final commit, which writes the cell at the last byte of the block
// where the packet ends, whether the packet reached that byte or not. A
// packet running past the end of flash never makes its final commit: the
// bytes before the end are written, the last one held back is not.
void ControllerModel::programLatchedOneByteEarly(const Frame& frame) {
    const std::uint32_t block = m_options.write_block;
    const std::uint32_t end = frame.address() + frame.count();
    std::uint8_t held = kErased;  // the latch's last cell
    bool holding = false;
    for (std::uint32_t at = frame.address(); at < end && at < m_flash.size(); ++at) {
        const std::uint8_t byte = frame.data[at - frame.address()];
        // Bytes that are not the last of their block go straight to their cells. The block size
        // divides here, so write_block must not be 0.
        if ((at + 1) % block != 0) {
            programCell(at, byte);
        } else if (at + 1 == end) {
            // The packet ends exactly on a block boundary, so this is its final commit. A single
            // aligned block is stored correctly, as held is still 0xFF; 128 bytes at 0x1000 leave
            // 0x103F unwritten and put byte 63 AND byte 127 into 0x107F.
            programCell(at, static_cast<std::uint8_t>(held & byte));
            holding = false;
        } else {
            held = static_cast<std::uint8_t>(held & byte);
            holding = true;
        }
    }
    // For 128 bytes at 0x1018 with 64-byte blocks, end is 0x1098 and this gives 0x10BF. Bytes 39
    // and 103, meant for 0x103F and 0x107F, are ANDed into that cell, though it lies beyond the
    // packet.
    const std::uint32_t last_of_block = (end - 1) / block * block + block - 1;
    // The last test matters when a flash_size from the options is no multiple of the block: the
    // cell could then lie outside the array.
    if (holding && end <= m_flash.size() && last_of_block < m_flash.size()) {
        programCell(last_of_block, held);
    }
}

// Programming only clears bits: unerased flash keeps the AND.
void ControllerModel::programCell(std::uint32_t address, std::uint8_t byte) {
    std::uint8_t& cell = m_flash[address];
    // A cell holding 0xF0 that is programmed with 0x3C becomes 0x30; an erased 0xFF takes the byte
    // unchanged.
    cell = m_options.overwrite_flash ? byte : static_cast<std::uint8_t>(cell & byte);
}

Response ControllerModel::eraseFlash(const Frame& frame) {
    // The count is in rows of 64 bytes, each erased to 0xFF.
    const std::uint32_t start = frame.address();
    // From here on the length is in bytes: a count of 2 covers 128.
    const std::uint32_t length = frame.count() * kEraseBlockSize;
    if (!frame.unlocked()) {
        return withStatus(frame, kStatusRefused);
    }
    if (!writable(start, length)) {
        return withStatus(frame, kStatusAddressRefused);
    }
    std::fill_n(m_flash.begin() + static_cast<std::ptrdiff_t>(start), length, kErased);
    ++m_erases;
    // Tested after the erase, so the rows are gone and counted although the tool hears nothing.
    if (m_options.faults.silent_erase) {
        return {};
    }
    Response response = done(frame);
    response.delay_ms = m_options.erase_row_ms * frame.count();
    return response;
}

// When it returns true, `response` holds the bare header and execute leaves later commands
// unanswered. Callers check the address first, so a refused read does not hang the model.
bool ControllerModel::readNeverEnds(const Frame& frame, Response& response) {
    if (!m_options.readsEndBelow256() || frame.count() < 256) {
        return false;
    }
    response = {echo(frame), 0};
    m_stuck_in_read = true;
    return true;
}

Response ControllerModel::readFlash(const Frame& frame) {
    if (m_options.faults.no_flash_read_reply) {
        return {};
    }
    if (!inFlash(frame.address(), frame.count())) {
        return withStatus(frame, kStatusAddressRefused);
    }
    Response response;
    if (readNeverEnds(frame, response)) {
        return response;
    }
    auto reply = echo(frame);
    for (std::uint32_t i = 0; i < frame.count(); ++i) {
        // Protection affects just what is sent; the array keeps its bytes.
        reply.push_back(m_options.read_protected ? 0x00 : m_flash[frame.address() + i]);
    }
    return {reply, 0};
}

Response ControllerModel::readEeprom(const Frame& frame) {
    const Faults& faults = m_options.faults;
    // m_restarts counts Restart commands carried out, so the second fault leaves reads working
    // until the first of them.
    if (faults.no_eeprom_reply || (faults.no_eeprom_reply_after_restart && m_restarts > 0)) {
        return {};
    }
    if (!inEeprom(frame.address())) {
        return withStatus(frame, kStatusAddressRefused);
    }
    Response response;
    if (readNeverEnds(frame, response)) {
        return response;
    }
    auto reply = echo(frame);
    if (faults.wrong_eeprom_header) {
        reply[6] ^= 0x01;
    }
    for (std::uint32_t i = 0; i < frame.count(); ++i) {
        // inEeprom tests the start address alone, and the index wraps: four bytes from 0xF000FE
        // come from cells 0xFE, 0xFF, 0x00 and 0x01.
        reply.push_back(m_eeprom[(frame.address() + i) % kEepromSize]);
    }
    return {reply, 0};
}

Response ControllerModel::writeEeprom(const Frame& frame) {
    if (!frame.unlocked() || !takesPacket(frame) || m_options.faults.refuse_eeprom_writes) {
        return withStatus(frame, kStatusRefused);
    }
    if (!inEeprom(frame.address())) {
        return withStatus(frame, kStatusAddressRefused);
    }
    constexpr std::uint32_t kSpeedLimitByte = kSettingsOffset + 4;
    for (std::uint32_t i = 0; i < frame.data.size(); ++i) {
        const std::uint32_t cell = (frame.address() + i) % kEepromSize;
        // Replaces the old value outright, unlike flash, so no erase is needed first.
        m_eeprom[cell] = frame.data[i];
        // Compares the cell after wrapping, so the fault strikes whichever address led there. A
        // written 25 is kept as 26, and the acknowledgement still says done.
        if (m_options.faults.stores_other_speed && cell == kSpeedLimitByte) {
            ++m_eeprom[cell];
        }
    }
    Response response = done(frame);
    // Twelve bytes at 4 ms each put the reply 48 ms after the frame.
    response.delay_ms = m_options.eeprom_byte_ms * frame.count();
    return response;
}

Response ControllerModel::checksum(const Frame& frame) const {
    if (!inFlash(frame.address(), frame.count())) {
        return withStatus(frame, kStatusRefused);
    }
    // Program memory added as little-endian 16-bit words: an odd count takes
    // in the byte that follows the block as the word's high byte.
    std::uint16_t sum = 0;
    // Rounds up so that an odd last byte gets a word: three bytes make two words.
    const std::uint32_t words = (frame.count() + 1) / 2;
    for (std::uint32_t w = 0; w < words; ++w) {
        const std::uint32_t at = frame.address() + 2 * w;
        const bool odd_end = 2 * w + 1 == frame.count();
        // An odd block ending on the last flash byte reads one past it here, which flashByte
        // answers with 0xFF.
        const std::uint8_t high =
            odd_end && m_options.odd_checksum_low_byte ? 0 : flashByte(at + 1);
        // The sum wraps at 16 bits. For bytes 01 02 03 followed by FF it is 0x0201 + 0xFF03 =
        // 0x0104; with odd_checksum_low_byte it is 0x0201 + 0x0003 = 0x0204.
        sum = static_cast<std::uint16_t>(sum + (flashByte(at) | high << 8));
    }
    if (m_options.faults.wrong_checksum) {
        sum = static_cast<std::uint16_t>(sum + 1);
    }
    if (m_options.faults.wrong_checksum_high) {
        // Leaves the low byte correct, so a tool that compares just that byte would miss the
        // fault.
        sum = static_cast<std::uint16_t>(sum + 0x100);
    }
    auto reply = echo(frame);
    // Low byte first and no status byte: a successful reply is the header and two bytes, while a
    // refusal is the header and one.
    reply.push_back(static_cast<std::uint8_t>(sum & 0xFF));
    reply.push_back(static_cast<std::uint8_t>(sum >> 8));
    return {reply, 0};
}

}  // namespace lumo::sim
