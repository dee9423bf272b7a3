/*
 * Renders a settings block either as lines to read or as a JSON object, through shared helpers, so
 * that both name fob modes and remote options alike. A fob value without a caption reads "none
 * (value 0)" in the text and has a null mode beside its number in the JSON. settingsJson also
 * makes the fields of a backup and the words they are checked against, so a changed key or caption
 * affects which existing backups can be read.
 */
#include "update/settings_report.h"

#include <vector>

#include "settings/selection.h"
#include "settings/settings_text.h"
#include "settings/speed_units.h"
#include "update/hex_text.h"
#include "words/numbers/number_words.h"

namespace lumo {
namespace {

// A fob mode's caption; null for a value the window shows no button for.
const char* fobCaption(std::uint8_t value) {
    // Values count from 1 and captions from 0: value 1 takes the first caption, and 0 has none.
    return value >= 1 && value <= kFobModeCaptions.size() ? kFobModeCaptions[value - 1u] : nullptr;
}

std::string fobText(std::uint8_t value) {
    const char* caption = fobCaption(value);
    return caption != nullptr ? caption : "none (value " + std::to_string(value) + ")";
}

// The options of one remote group (its bits from `first` on) that are set.
std::vector<std::string> remoteOptions(std::uint8_t remote, int first) {
    std::vector<std::string> options;
    for (int i = 0; i < kRemoteGroupOptions; ++i) {
        // Lists every set bit and judges no combination: remote 1 with first 0 gives the first
        // caption alone.
        if (((remote >> (first + i)) & 1) != 0) {
            options.emplace_back(kRemoteOptionCaptions[static_cast<std::size_t>(i)]);
        }
    }
    return options;
}

std::string joined(const std::vector<std::string>& items, const char* separator) {
    std::string text;
    for (const auto& item : items) {
        text += (text.empty() ? "" : separator) + item;
    }
    return text;
}

}  // namespace

std::string settingsText(const SettingsBlock& b) {
    const auto open = remoteOptions(b.remote, 0);
    // The close group's bits follow right after those of the open group.
    const auto close = remoteOptions(b.remote, kRemoteGroupOptions);
    return "Software version: " + twoDigits(b.version) + "\n" + kFob1Group + ": " +
           fobText(b.fob1) + "\n" + kFob2Group + ": " + fobText(b.fob2) + "\n" + kRemoteOpenGroup +
           ": " + (open.empty() ? "none" : joined(open, ", ")) + "\n" + kRemoteCloseGroup + ": " +
           (close.empty() ? "none" : joined(close, ", ")) + "\n" +
           "Speed limit: " + std::to_string(b.speed_limit) + " mph (" +
           std::to_string(mphToKmh(b.speed_limit)) + " km/h)\n" +
           "Reserved: " + hexBytes(b.reserved.data(), b.reserved.size()) + "\n";
}

nlohmann::ordered_json settingsJson(const SettingsBlock& b) {
    using Json = nlohmann::ordered_json;
    auto fob = [](std::uint8_t value) {
        const char* caption = fobCaption(value);
        // The caption is wrapped in Json so that both branches have one type; an empty Json is
        // null.
        return Json{{"value", value}, {"mode", caption != nullptr ? Json(caption) : Json()}};
    };
    // A braced list of pairs that each begin with a string becomes an object, and ordered_json
    // keeps the keys in the order written here.
    return Json{{"version", b.version},
                {"fob1", fob(b.fob1)},
                {"fob2", fob(b.fob2)},
                {"remote",
                 {{"value", b.remote},
                  {"open", remoteOptions(b.remote, 0)},
                  {"close", remoteOptions(b.remote, kRemoteGroupOptions)}}},
                {"speed_limit", {{"mph", b.speed_limit}, {"kmh", mphToKmh(b.speed_limit)}}},
                {"reserved", b.reserved}};
}

}  // namespace lumo
