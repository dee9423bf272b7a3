#include "platform/port_id.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace lumo {

namespace {

int comNumberOf(const std::string& text) {
    if (text.size() <= 3) {
        return 0;
    }
    const long long n = std::strtoll(text.c_str() + 3, nullptr, 10);
    return static_cast<int>(n < INT_MIN ? INT_MIN : n > INT_MAX ? INT_MAX : n);
}

constexpr const char* kDev = "/dev/";

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

}  // namespace

PortId PortId::comNumber(int n) {
    // The device name is formatted into a 128-character buffer, as the port
    // has always been opened.
    char device[128];
    std::snprintf(device, sizeof device, "\\\\.\\COM%d", n);
    return PortId(device, "COM" + std::to_string(n));
}

PortId PortId::deviceName(std::string name) {
    return PortId(kDev + name, name);
}

PortId PortId::named(std::string device_path, std::string display_name) {
    return PortId(std::move(device_path), std::move(display_name));
}

PortNaming PortNaming::comNumbers() {
    return PortNaming(true);
}

PortNaming PortNaming::deviceNames() {
    return PortNaming(false);
}

void PortNaming::addNamedPort(const std::string& name, const std::string& device_path) {
    m_named[name] = device_path;
}

void PortNaming::addLinkedPort(const std::string& link_path) {
    m_linked.insert(link_path);
}

namespace {

// The device a link reaches now, by its name under /dev where it has one; a
// link that reaches nothing (its adapter is unplugged) stays the link, whose
// opening then says so.
PortId reachedThrough(const std::string& link_path) {
    std::error_code error;
    const std::string device = std::filesystem::canonical(link_path, error).string();
    if (error) {
        return PortId::named(link_path, link_path);
    }
    const std::string name = nameUnderDev(device);
    return name.empty() ? PortId::named(device, device) : PortId::deviceName(name);
}

}  // namespace

PortId PortNaming::portFor(const std::string& list_text) const {
    if (m_linked.count(list_text) != 0) {
        return reachedThrough(list_text);
    }
    if (auto it = m_named.find(list_text); it != m_named.end()) {
        return PortId::named(it->second, it->first);
    }
    if (m_com_numbers) {
        return PortId::comNumber(comNumberOf(list_text));
    }
    if (startsWith(list_text, "/")) {
        return PortId::named(list_text, list_text);
    }
    return PortId::deviceName(list_text);
}

PortId PortNaming::portForCommandLine(const std::string& text) const {
    if (m_com_numbers) {
        return portFor(text);
    }
    if (const std::string name = nameUnderDev(text); !name.empty()) {
        return PortId::deviceName(name);
    }
    // "./sim1", "../sim1": a path from the working folder, as a shell means it.
    if (startsWith(text, "./") || startsWith(text, "../")) {
        return PortId::named(text, text);
    }
    return portFor(text);
}

std::string nameUnderDev(const std::string& path) {
    return startsWith(path, kDev) ? path.substr(std::char_traits<char>::length(kDev)) : "";
}

}  // namespace lumo
