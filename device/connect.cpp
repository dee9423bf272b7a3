#include "device/connect.h"

#include <system_error>

#include "device/bootloader.h"

namespace lumo {

ProbeResult probeDevice(SerialPort& port, std::atomic<bool>* present) {
    ProbeResult result;
    auto flag = [&](bool value) {
        result.present = value;
        if (present != nullptr) {
            present->store(value);
        }
    };
    flag(false);

    const std::optional<ControllerIdentity> identity = readInfo(port);
    flag(identity.has_value());
    if (!identity) {
        return result;
    }
    result.identified = true;
    result.identity = *identity;

    const FixedReply settings = readSettingsBlock(port, result.settings);
    if (settings == FixedReply::None) {
        return result;  // identified, settings unknown: still a controller
    }
    result.settings_read = settings == FixedReply::Answer;
    flag(result.settings_read);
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
    std::atomic<bool> present_flag{false};  // written by the probe as it goes
    std::thread worker;
    try {
        worker = context.clock.startThread([probed = port.get(), &probe, &present_flag] {
            probe = probeDevice(*probed, &present_flag);
        });
    } catch (const std::system_error&) {
        return nullptr;  // no thread, no probe: no controller found
    }
    context.clock.sleepMs(kProbeDecisionMs);
    const bool present = present_flag.load();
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
