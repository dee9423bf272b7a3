#include "words/identity_words.h"

#include <cstdio>

#include "device/connect.h"

namespace lumo {

std::string identityText(const InfoReply& info) {
    const auto version = info.bootloaderVersion();
    const auto device_id = info.deviceId();
    return "Bootloader: " + hexPair(version[0], version[1]) +
           ", Device ID: " + hexPair(device_id[0], device_id[1]);
}

std::string softwareVersionText(std::uint8_t version) {
    char text[32];
    std::snprintf(text, sizeof text, " Soft: %02d", version);
    return text;
}

std::string identityText(const SerialPort& port) {
    if (!port.identified()) {
        return {};
    }
    std::string text = identityText(port.info());
    if (port.settingsRead()) {
        text += softwareVersionText(port.settings().block.version);
    }
    return text;
}

}  // namespace lumo
