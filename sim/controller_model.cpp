#include "sim/controller_model.h"

#include <algorithm>

namespace lumo::sim {
namespace {

std::vector<std::uint8_t> echo(const Frame& frame) {
    return std::vector<std::uint8_t>(frame.header.begin(), frame.header.end());
}

Response withStatus(const Frame& frame, std::uint8_t status) {
    auto reply = echo(frame);
    reply.push_back(status);
    return {reply, 0};
}

}  // namespace

ControllerModel::ControllerModel(const ControllerOptions& options)
    : m_options(options), m_flash(options.flash_size, kErased) {
    m_eeprom.fill(kErased);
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
        if (restarting(now_ms)) {
            continue;  // the bootloader is starting again: input is lost
        }
        if (auto frame = m_reader.take(bytes[i])) {
            Response response = execute(*frame, now_ms);
            exchanges.push_back({std::move(*frame), std::move(response)});
        }
    }
    return exchanges;
}

Response ControllerModel::execute(const Frame& frame, std::uint64_t now_ms) {
    const Faults& faults = m_options.faults;
    if (faults.silent ||
        (faults.silent_after_packets && m_packets >= *faults.silent_after_packets)) {
        return {};
    }
    if (frame.carriesData()) {
        ++m_packets;
    }
    switch (frame.code()) {
        case command::kReadInfo:
            return readInfo(frame);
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
            m_restart_until = now_ms + m_options.restart_ms;
            m_reader.reset();
            ++m_restarts;
            return {};
        default:
            return withStatus(frame, kStatusUnknownCommand);
    }
}

Response ControllerModel::readInfo(const Frame& frame) const {
    auto reply = echo(frame);
    if (m_options.faults.wrong_info_header) {
        reply[2] ^= 0x01;
    }
    reply.resize(26, 0x00);
    reply[10] = m_options.bootloader[0];
    reply[11] = m_options.bootloader[1];
    reply[12] = static_cast<std::uint8_t>(m_options.flash_size >> 10);  // memory size in KiB
    reply[16] = m_options.device_id[0];
    reply[17] = m_options.device_id[1];
    return {reply, 0};
}

bool ControllerModel::inFlash(std::uint32_t address, std::uint32_t count) const {
    return address <= m_flash.size() && count <= m_flash.size() - address;
}

bool ControllerModel::inEeprom(std::uint32_t address, std::uint32_t count) {
    return address >= kEepromBase && address - kEepromBase <= kEepromSize &&
           count <= kEepromSize - (address - kEepromBase);
}

Response ControllerModel::writeFlash(const Frame& frame) {
    if (!frame.unlocked() || frame.data.size() != frame.count() ||
        !inFlash(frame.address(), frame.count())) {
        return withStatus(frame, kStatusRefused);
    }
    std::copy(frame.data.begin(), frame.data.end(), m_flash.begin() + frame.address());
    Response response = withStatus(frame, kStatusDone);
    response.delay_ms = m_options.write_ms;
    return response;
}

Response ControllerModel::eraseFlash(const Frame& frame) {
    // The count is in erase blocks of 64 bytes; the part beyond the memory is ignored.
    const std::uint32_t start = frame.address();
    if (!frame.unlocked() || start >= m_flash.size()) {
        return withStatus(frame, kStatusRefused);
    }
    const std::uint32_t length = std::min<std::uint32_t>(
        frame.count() * kEraseBlockSize, static_cast<std::uint32_t>(m_flash.size()) - start);
    std::fill_n(m_flash.begin() + start, length, kErased);
    return withStatus(frame, kStatusDone);
}

Response ControllerModel::readEeprom(const Frame& frame) const {
    const Faults& faults = m_options.faults;
    if (faults.no_eeprom_reply) {
        return {};
    }
    if (!inEeprom(frame.address(), frame.count())) {
        return withStatus(frame, kStatusRefused);
    }
    auto reply = echo(frame);
    if (faults.wrong_eeprom_header) {
        reply[6] ^= 0x01;
    }
    const auto from = m_eeprom.begin() + (frame.address() - kEepromBase);
    reply.insert(reply.end(), from, from + frame.count());
    return {reply, 0};
}

Response ControllerModel::writeEeprom(const Frame& frame) {
    if (!frame.unlocked() || frame.data.size() != frame.count() ||
        !inEeprom(frame.address(), frame.count()) || m_options.faults.refuse_eeprom_writes) {
        return withStatus(frame, kStatusRefused);
    }
    std::copy(frame.data.begin(), frame.data.end(),
              m_eeprom.begin() + (frame.address() - kEepromBase));
    return withStatus(frame, kStatusDone);
}

Response ControllerModel::checksum(const Frame& frame) const {
    if (!inFlash(frame.address(), frame.count())) {
        return withStatus(frame, kStatusRefused);
    }
    // Program memory read as little-endian 16-bit words; a last odd byte is a low byte.
    std::uint16_t sum = 0;
    for (std::uint32_t i = 0; i < frame.count(); ++i) {
        const std::uint8_t byte = m_flash[frame.address() + i];
        sum = static_cast<std::uint16_t>(sum + (i % 2 == 0 ? byte : byte << 8));
    }
    if (m_options.faults.wrong_checksum) {
        sum = static_cast<std::uint16_t>(sum + 1);
    }
    auto reply = echo(frame);
    reply.push_back(static_cast<std::uint8_t>(sum & 0xFF));
    reply.push_back(static_cast<std::uint8_t>(sum >> 8));
    return {reply, 0};
}

}  // namespace lumo::sim
