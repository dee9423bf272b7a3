#include "cli/backup_file.h"

#include <initializer_list>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "cli/settings_report.h"
#include "settings/speed_units.h"

namespace lumo::cli {
namespace {

using Json = nlohmann::ordered_json;

constexpr int kFormat = 1;
constexpr const char* kFormatKey = "lumo_settings_backup";

// Views the struct's memory as bytes, so the text follows the order of its members; reordering
// them would change the meaning of raw in files already saved.
std::string rawBytes(const SettingsBlock& block) {
    return hexBytes(reinterpret_cast<const std::uint8_t*>(&block), sizeof block);
}

// Throws the message when the object holds a key not in `known`.
void onlyKnown(const Json& object, const char* where, std::initializer_list<const char*> known) {
    // Asked first, so that a list or a number in an object's place gets a message of its own
    // rather than one about its fields.
    if (!object.is_object()) {
        throw std::runtime_error(std::string(where) + " must be an object");
    }
    const std::set<std::string> names(known.begin(), known.end());
    for (const auto& item : object.items()) {
        if (names.count(item.key()) == 0) {
            throw std::runtime_error("unknown field '" + item.key() + "' in " + where);
        }
    }
}

// The reference returned points into `object`, which must outlive it. `where` only serves the
// message, as in 'settings.fob1'.
const Json& field(const Json& object, const char* key, const std::string& where) {
    if (!object.contains(key)) {
        throw std::runtime_error("the field '" + where + "." + key + "' is missing");
    }
    return object.at(key);
}

std::uint8_t byteField(const Json& object, const char* key, const char* where) {
    const Json& value = field(object, key, where);
    if (!value.is_number_unsigned() || value.get<unsigned>() > 0xFF) {
        throw std::runtime_error(std::string(where) + "." + key +
                                 " must be a number from 0 to 255");
    }
    return static_cast<std::uint8_t>(value.get<unsigned>());
}

std::string hexField(const Json& object, const char* key) {
    const Json& value = field(object, key, "backup");
    const std::string text = value.is_string() ? value.get<std::string>() : "";
    if (text.size() != 4 || text.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) {
        throw std::runtime_error(std::string(key) + " must be 4 hex digits");
    }
    return text;
}

SettingsBlock readSettings(const Json& settings) {
    onlyKnown(settings, "settings",
              {"version", "fob1", "fob2", "remote", "speed_limit", "reserved"});
    SettingsBlock block;
    block.version = byteField(settings, "version", "settings");
    for (auto [key, target] : {std::pair{"fob1", &block.fob1}, std::pair{"fob2", &block.fob2}}) {
        const Json& fob = field(settings, key, "settings");
        onlyKnown(fob, key, {"value", "mode"});
        *target = byteField(fob, "value", key);
    }
    const Json& remote = field(settings, "remote", "settings");
    onlyKnown(remote, "remote", {"value", "open", "close"});
    block.remote = byteField(remote, "value", "remote");
    const Json& speed = field(settings, "speed_limit", "settings");
    onlyKnown(speed, "speed_limit", {"mph", "kmh"});
    block.speed_limit = byteField(speed, "mph", "speed_limit");
    if (speed.contains("kmh") && speed.at("kmh") != mphToKmh(block.speed_limit)) {
        throw std::runtime_error("speed_limit.kmh does not match speed_limit.mph");
    }
    const Json& reserved = field(settings, "reserved", "settings");
    if (!reserved.is_array() || reserved.size() != block.reserved.size()) {
        throw std::runtime_error("settings.reserved must hold 7 numbers");
    }
    for (std::size_t i = 0; i < block.reserved.size(); ++i) {
        if (!reserved[i].is_number_unsigned() || reserved[i].get<unsigned>() > 0xFF) {
            throw std::runtime_error("settings.reserved must hold numbers from 0 to 255");
        }
        block.reserved[i] = static_cast<std::uint8_t>(reserved[i].get<unsigned>());
    }
    return block;
}

// The choice of one remote group ("disable", "2" or "3"), empty for none.
std::string remoteChoice(std::uint8_t remote, int first) {
    static const char* const kChoices[] = {"disable", "2", "3"};
    std::string choice;
    for (int i = 0; i < 3; ++i) {
        // The group's three bits start at `first`: 0 for open, 3 for close. With remote 0x11, bit
        // 0 gives "disable" for open and bit 4 gives "2" for close.
        if (((remote >> (first + i)) & 1) != 0) {
            // A second set bit turns the choice into "several", which is none of the three
            // choices: remote 0x03 gives it for open.
            choice = choice.empty() ? kChoices[i] : "several";
        }
    }
    return choice;
}

}  // namespace

std::string backupJson(const Backup& backup) {
    Json json;
    json[kFormatKey] = kFormat;
    json["bootloader"] = backup.bootloader;
    json["device_id"] = backup.device_id;
    json["identity"] = backup.identity;
    json["settings"] = Json::parse(settingsJson(backup.block));
    json["raw"] = rawBytes(backup.block);
    return json.dump(2) + "\n";
}

bool readBackup(const std::string& text, Backup& backup, std::string& error) {
    const Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        error = "not JSON, or cut short";
        return false;
    }
    try {
        if (!json.is_object() || !json.contains(kFormatKey)) {
            throw std::runtime_error("not a settings backup of lumo-cli");
        }
        if (json.at(kFormatKey) != kFormat) {
            throw std::runtime_error("a backup format this lumo-cli does not know");
        }
        onlyKnown(json, "the backup",
                  {kFormatKey, "bootloader", "device_id", "identity", "settings", "raw"});
        Backup read;
        read.bootloader = hexField(json, "bootloader");
        read.device_id = hexField(json, "device_id");
        read.identity = json.value("identity", "");
        read.block = readSettings(field(json, "settings", "backup"));
        // The raw bytes are there to be read; the fields by name are what is restored.
        if (json.contains("raw") && !json.at("raw").is_string()) {
            throw std::runtime_error("raw must be a string of hex bytes");
        }
        backup = read;
        return true;
    } catch (const std::exception& e) {  // a missing field or one of the wrong kind
        error = e.what();
        return false;
    }
}

std::vector<std::string> restoreEdits(const SettingsBlock& block) {
    std::vector<std::string> edits = {"fob1=" + std::to_string(block.fob1),
                                      "fob2=" + std::to_string(block.fob2)};
    for (auto [name, first] : {std::pair{"open", 0}, std::pair{"close", 3}}) {
        if (const std::string choice = remoteChoice(block.remote, first); !choice.empty()) {
            edits.push_back(std::string(name) + "=" + choice);
        }
    }
    edits.push_back("speed=" + std::to_string(block.speed_limit));
    return edits;
}

}  // namespace lumo::cli
