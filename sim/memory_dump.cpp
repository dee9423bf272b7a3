/*
 * Copies a controller model's flash and EEPROM into two ordered address maps, and turns such maps
 * into text and back. imageOf collects the bytes, writeDump prints each map as runs of hex, and
 * readDump parses those runs into the same maps. Erased bytes are left out when collecting, so an
 * address missing from a collected map stands for an erased byte.
 */
#include "sim/memory_dump.h"

#include <cstdio>
#include <exception>
#include <istream>
#include <ostream>
#include <sstream>

namespace lumo::sim {
namespace {

constexpr std::size_t kBytesPerLine = 16;

template <typename Memory>
void collect(const Memory& memory, std::uint32_t base,
             std::map<std::uint32_t, std::uint8_t>& into) {
    for (std::size_t i = 0; i < memory.size(); ++i) {
        if (memory[i] != kErased) {
            into[base + static_cast<std::uint32_t>(i)] = memory[i];
        }
    }
}

void writeRegion(std::ostream& out, const char* name,
                 const std::map<std::uint32_t, std::uint8_t>& bytes) {
    std::uint32_t line_start = 0;
    std::size_t on_line = 0;
    std::uint32_t next = 0;
    for (const auto& [address, value] : bytes) {
        if (on_line == kBytesPerLine || (on_line > 0 && address != next)) {
            out << '\n';
            on_line = 0;
        }
        if (on_line == 0) {
            line_start = address;
            char head[32];
            std::snprintf(head, sizeof head, "%s %06x ", name, line_start);
            out << head;
        }
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", value);
        out << hex;
        ++on_line;
        next = address + 1;
    }
    if (on_line > 0) {
        out << '\n';
    }
}

bool readLines(std::istream& in, MemoryImage& image) {
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        std::string region, address_text, hex;
        if (!(fields >> region >> address_text >> hex) || hex.size() % 2 != 0 ||
            (region != "flash" && region != "eeprom")) {
            return false;
        }
        auto& into = region == "flash" ? image.flash : image.eeprom;
        // stoul throws on text that holds no number or one out of range; readDump turns that into
        // false.
        auto address = static_cast<std::uint32_t>(std::stoul(address_text, nullptr, 16));
        for (std::size_t i = 0; i < hex.size(); i += 2) {
            into[address++] = static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16));
        }
    }
    return true;
}

}  // namespace

MemoryImage imageOf(const ControllerModel& model) {
    MemoryImage image;
    collect(model.flash(), 0, image.flash);
    collect(model.eeprom(), kEepromBase, image.eeprom);
    return image;
}

void writeDump(std::ostream& out, const MemoryImage& image) {
    out << "# lumo-sim memory: region, hex address, non-erased bytes\n";
    writeRegion(out, "flash", image.flash);
    writeRegion(out, "eeprom", image.eeprom);
}

// Adds to the image without clearing it, and on false the lines before the bad one have already
// been stored.
bool readDump(std::istream& in, MemoryImage& image) {
    try {
        return readLines(in, image);
    } catch (const std::exception&) {
        return false;  // a number that does not parse
    }
}

}  // namespace lumo::sim
