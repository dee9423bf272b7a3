/*
 * Joins a controller's hex codes and, for a port whose settings were read, its software version
 * into one line.
 */
#include "words/identity_words.h"

#include "words/numbers/number_words.h"

namespace lumo {

std::string identityText(const ControllerIdentity& identity) {
    const IdentityCodes codes = identityCodes(identity);
    return "Bootloader: " + codes.bootloader + ", Device ID: " + codes.device_id;
}

std::string softwareVersionText(std::uint8_t version) {
    return " Soft: " + twoDigits(version);
}

std::string identityText(const SerialPort& port) {
    // Checked before the identity is asked for; without one, the version is not shown either.
    if (!port.identified()) {
        return {};
    }
    std::string text = identityText(port.identity());
    if (port.settingsRead()) {
        text += softwareVersionText(port.settings().block.version);
    }
    return text;
}

}  // namespace lumo
