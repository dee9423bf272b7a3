#include "settings/settings_difference.h"

namespace lumo {
namespace {

// Appended piece by piece: the 32-bit Windows compiler at -O3 takes a text
// joined in front of a temporary for an overlapping copy.
void addDifference(std::string& text, const std::string& field, int written, int held,
                   const char* unit = "") {
    if (written == held) {
        return;
    }
    if (!text.empty()) {
        text += "; ";
    }
    text += field;
    text += ": ";
    text += std::to_string(written);
    text += unit;
    text += " written, ";
    text += std::to_string(held);
    text += unit;
    text += " held";
}

}  // namespace

std::string settingsDifferences(const SettingsBlock& written, const SettingsBlock& held) {
    std::string text;
    addDifference(text, "version", written.version, held.version);
    addDifference(text, "fob1", written.fob1, held.fob1);
    addDifference(text, "fob2", written.fob2, held.fob2);
    addDifference(text, "remote", written.remote, held.remote);
    addDifference(text, "speed", written.speed_limit, held.speed_limit, " mph");
    for (std::size_t i = 0; i < written.reserved.size(); ++i) {
        std::string field = "reserved byte ";
        field += std::to_string(i + 1);
        addDifference(text, field, written.reserved[i], held.reserved[i]);
    }
    return text;
}

}  // namespace lumo
