// The product name of the USB adapter behind a tty, found in sysfs as udev
// finds it: the "product" attribute of the nearest USB device above the
// tty's device.
#pragma once

#include <filesystem>
#include <string>

namespace lumo {

// The product name of the nearest USB device above the device of a tty
// entry (/sys/class/tty/<name>), trimmed and cut to kMaxProductLength
// characters, the last an ellipsis. Empty for a port that is no USB
// adapter's, for an adapter that names no product, and when the name cannot
// be read or is not printable UTF-8: control characters, invisible
// formatting or malformed bytes.
std::string usbProductOf(const std::filesystem::path& tty);

}  // namespace lumo
