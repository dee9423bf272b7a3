#include "device/connect.h"

#include <cstdio>
#include <system_error>

namespace lumo {

std::string identityText(const InfoReply& info) {
    const auto version = info.bootloaderVersion();
    const auto device_id = info.deviceId();
    char text[64];
    std::snprintf(text, sizeof text, "Bootloader: %02X%02X, Device ID: %02X%02X", version[0],
                  version[1], device_id[0], device_id[1]);
    return text;
}

std::string softwareVersionText(std::uint8_t version) {
    char text[32];
    std::snprintf(text, sizeof text, " Soft: %02d", version);
    return text;
}

bool probeDevice(SerialPort& port) {
    port.m_device_present = false;

    InfoReply info;
    if (!port.WriteSerialPort(info.header.data(), CommandData::kSize) || !port.readData(info)) {
        return port.m_device_present;
    }
    const bool identified = matchReply(info.header) == 0;
    port.m_device_present = identified;
    if (!identified) {
        return false;
    }
    port.m_identity = identityText(info);
    port.m_info = info;

    // The port's settings frame was made with the ReadEPROM header: its first
    // ten bytes are the ReadEPROM command.
    if (!port.WriteSerialPort(port.m_settings.header.data(), CommandData::kSize) ||
        !port.readData(port.m_settings)) {
        return port.m_device_present;  // identified, settings unknown: still a controller
    }
    const bool settings_read = matchReply(port.m_settings.header) == 1;
    port.m_device_present = settings_read;
    if (settings_read) {
        port.m_identity += softwareVersionText(port.m_settings.block.version);
        port.m_settings_read = true;
    }
    return settings_read;
}

std::unique_ptr<SerialPort> connectDevice(const PortId& port_id, const DeviceContext& context,
                                          LineFailure* open_failure) {
    auto port = std::make_unique<SerialPort>(port_id, context);
    if (open_failure != nullptr) {
        *open_failure = port->m_ready ? LineFailure{} : port->lineFailure();
    }
    if (!port->m_ready) {
        return nullptr;
    }
    std::thread worker;
    try {
        worker = context.clock.startThread([probed = port.get()] { probeDevice(*probed); });
    } catch (const std::system_error&) {
        return nullptr;  // no thread, no probe: no controller found
    }
    context.clock.sleepMs(kProbeDecisionMs);
    const bool present = port->m_device_present.load();
    // The worker finishes before the port is released or its identity and
    // settings are read, so a port never dies under its probe.
    context.clock.joinThread(worker);
    if (!present) {
        return nullptr;
    }
    return port;
}

}  // namespace lumo
