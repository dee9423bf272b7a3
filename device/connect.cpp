#include "device/connect.h"

#include <cstdio>
#include <system_error>

#include "device/bootloader.h"

namespace lumo {

std::string hexPair(std::uint8_t high, std::uint8_t low) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X", high, low);
    return text;
}

ProbeResult probeDevice(SerialPort& port) {
    ProbeResult result;
    port.m_device_present = false;

    InfoReply info;
    result.present = readInfo(port, info) == FixedReply::Answer;
    port.m_device_present = result.present;
    if (!result.present) {
        return result;
    }
    result.identified = true;
    result.info = info;

    const FixedReply settings = readSettingsBlock(port, result.settings);
    if (settings == FixedReply::None) {
        return result;  // identified, settings unknown: still a controller
    }
    result.settings_read = settings == FixedReply::Answer;
    result.present = result.settings_read;
    port.m_device_present = result.present;
    return result;
}

std::unique_ptr<SerialPort> connectDevice(const PortId& port_id, const DeviceContext& context,
                                          LineFailure* open_failure) {
    auto port = std::make_unique<SerialPort>(port_id, context);
    if (open_failure != nullptr) {
        *open_failure = port->ready() ? LineFailure{} : port->lineFailure();
    }
    if (!port->ready()) {
        return nullptr;
    }
    ProbeResult probe;
    std::thread worker;
    try {
        worker = context.clock.startThread(
            [probed = port.get(), &probe] { probe = probeDevice(*probed); });
    } catch (const std::system_error&) {
        return nullptr;  // no thread, no probe: no controller found
    }
    context.clock.sleepMs(kProbeDecisionMs);
    const bool present = port->devicePresent();
    // The worker finishes before the port is released or what the probe
    // learnt is taken, so a port never dies under its probe.
    context.clock.joinThread(worker);
    if (!present) {
        return nullptr;
    }
    port->keepProbe(std::move(probe));
    return port;
}

}  // namespace lumo
