#include "os/linux/usb_product.h"

#include <fstream>
#include <optional>
#include <string_view>

#include "platform/port_list.h"

namespace lumo {
namespace fs = std::filesystem;

namespace {

// A sysfs attribute holds at most a page; a product string is far shorter.
constexpr std::streamsize kProductFileLimit = 4096;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The code point that starts at `at`, moving `at` past it; none for bytes
// that are not UTF-8 (a stray continuation byte, a short or over-long
// sequence, a surrogate, a value past U+10FFFF).
std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80) {
        return lead;
    }
    int more = 0;
    char32_t value = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        more = 1;
        value = lead & 0x1Fu;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2;
        value = lead & 0x0Fu;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3;
        value = lead & 0x07u;
        least = 0x10000;
    } else {
        return std::nullopt;
    }
    for (; more > 0; --more) {
        if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) {
            return std::nullopt;
        }
        value = (value << 6) | (static_cast<unsigned char>(text[at++]) & 0x3Fu);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return std::nullopt;
    }
    return value;
}

// Characters that draw nothing of their own or change how the rest of the
// line is drawn: controls, line breaks and the invisible format characters
// (zero widths, direction marks and overrides, the byte order mark).
bool isShownCharacter(char32_t c) {
    const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    const bool format = (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
                        (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF;
    return !control && !format;
}

// The file's first bytes; none when it cannot be read.
std::optional<std::string> readHead(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string text(static_cast<std::size_t>(kProductFileLimit), '\0');
    in.read(text.data(), kProductFileLimit);
    if (in.bad()) {
        return std::nullopt;
    }
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

// A product attribute's text as the port list may show it.
std::string productName(std::string_view raw) {
    const std::string_view text = trimmed(raw);
    std::size_t characters = 0;
    std::size_t cut = 0;  // where the text is cut when it is too long
    for (std::size_t at = 0; at < text.size();) {
        const std::optional<char32_t> c = nextCodePoint(text, at);
        if (!c || !isShownCharacter(*c)) {
            return {};
        }
        if (++characters == kMaxProductLength - 1) {
            cut = at;
        }
    }
    if (characters <= kMaxProductLength) {
        return std::string(text);
    }
    return std::string(trimmed(text.substr(0, cut))) + kEllipsis;
}

// A USB device, as udev tells it from its interfaces and from the ports
// below them: its uevent says DEVTYPE=usb_device.
bool isUsbDevice(const fs::path& dir) {
    std::ifstream uevent(dir / "uevent");
    std::string line;
    while (std::getline(uevent, line)) {
        if (line == "DEVTYPE=usb_device") {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string usbProductOf(const fs::path& tty) {
    std::error_code error;
    fs::path device = fs::canonical(tty / "device", error);
    if (error) {
        return {};
    }
    // A USB serial port's tty hangs below its interface, which hangs below
    // the USB device. The walk ends there: the hubs above a device without
    // a product name have names of their own ("xHCI Host Controller").
    for (;;) {
        if (isUsbDevice(device)) {
            const std::optional<std::string> raw = readHead(device / "product");
            return raw ? productName(*raw) : std::string();
        }
        if (!device.has_relative_path()) {
            return {};
        }
        device = device.parent_path();
    }
}

}  // namespace lumo
