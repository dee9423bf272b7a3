#include "settings/settings_difference.h"

namespace lumo {
namespace {

void addDifference(std::string& text, const std::string& field, int written, int held,
                   const char* unit = "") {
    if (written == held) {
        return;
    }
    text += (text.empty() ? "" : "; ") + field + ": " + std::to_string(written) + unit +
            " written, " + std::to_string(held) + unit + " held";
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
        addDifference(text, "reserved byte " + std::to_string(i + 1), written.reserved[i],
                      held.reserved[i]);
    }
    return text;
}

}  // namespace lumo
