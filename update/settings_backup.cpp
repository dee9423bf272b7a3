/*
 * Turns a controller's settings into backup text and back, and settles which block a restore may
 * write. The reading helpers throw with the reason as message; readBackup catches it, hands it on
 * in `error` and fills its output only once every check has passed. A backup carries the settings
 * twice, as editable fields and as raw bytes, and the difference between the two shows what a
 * person changed. restoredBlock holds just those changed fields to the rules of an edit.
 * writeCustomersChoices then merges the wanted choices into the frame the controller holds before
 * it stores it.
 */
#include "update/settings_backup.h"

#include <initializer_list>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/utf8_text.h"
#include "settings/customer_choices.h"
#include "settings/settings_edits.h"
#include "settings/settings_text.h"
#include "settings/speed_units.h"
#include "update/hex_text.h"
#include "update/settings_report.h"
#include "words/numbers/number_words.h"

namespace lumo {
namespace {

using Json = nlohmann::ordered_json;

// readBackup takes this number alone, so raising it makes it refuse the backups written before.
constexpr int kFormat = 1;
constexpr const char* kFormatKey = "lumo_settings_backup";
constexpr const char* kHexDigits = "0123456789ABCDEFabcdef";
constexpr const char* kRawShape = "raw must hold 12 hex bytes";

// Dumps the block's memory as it lies, so the order and size of SettingsBlock's fields are part of
// the backup format: moving a field would change what the raw bytes of existing backups mean.
std::string rawBytes(const SettingsBlock& block) {
    return hexBytes(reinterpret_cast<const std::uint8_t*>(&block), sizeof block);
}

// "05 02 03 ...": the 12 bytes as backupJson writes them.
SettingsBlock readRaw(const Json& value) {
    // A value that is no string becomes an empty text, which the length check below refuses with
    // the same message.
    const std::string text = value.is_string() ? value.get<std::string>() : "";
    SettingsBlock block{};
    auto* bytes = reinterpret_cast<std::uint8_t*>(&block);
    // Two digits a byte and a space between bytes: 12 * 3 - 1 = 35 characters. Checked first, so
    // that every index in the loop stays inside the text.
    if (text.size() != sizeof block * 3 - 1) {
        throw std::runtime_error(kRawShape);
    }
    for (std::size_t i = 0; i < sizeof block; ++i) {
        const std::string pair = text.substr(i * 3, 2);
        // Digits are checked before std::stoul, which would also take a sign or a leading space,
        // such as "+5". The last pair has no space after it, hence the test on i + 1.
        if (pair.find_first_not_of(kHexDigits) != std::string::npos ||
            (i + 1 < sizeof block && text[i * 3 + 2] != ' ')) {
            throw std::runtime_error(kRawShape);
        }
        bytes[i] = static_cast<std::uint8_t>(std::stoul(pair, nullptr, 16));
    }
    return block;
}

// Parses JSON and notes the first key that stands twice in one object,
// which a plain parse would silently take the last of.
Json parseNoticingTwins(const std::string& text, std::string& twin) {
    // One set of keys for each object still open, innermost last: "value" in fob1 and again in
    // fob2 is no twin.
    std::vector<std::set<std::string>> objects;
    return Json::parse(
        text,
        [&](int, Json::parse_event_t event, Json& parsed) {
            if (event == Json::parse_event_t::object_start) {
                objects.emplace_back();
            } else if (event == Json::parse_event_t::object_end && !objects.empty()) {
                objects.pop_back();
            } else if (event == Json::parse_event_t::key && !objects.empty() &&
                       !objects.back().insert(parsed.get<std::string>()).second && twin.empty()) {
                // Only the first twin is kept, for the message; parsing goes on to the end.
                twin = parsed.get<std::string>();
            }
            // True keeps the parsed value; the callback only watches. The false after it turns
            // parse exceptions off, so broken text comes back as a discarded value, which
            // readBackup tests for.
            return true;
        },
        false);
}

// Throws the message when the object holds a key not in `known`.
void onlyKnown(const Json& object, const char* where, std::initializer_list<const char*> known) {
    // Tested first because items() would also walk an array, with its indexes as keys.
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

// A number from 0 to 255, read whole: 4294967300 is no byte, though 32 bits
// of it would make 4.
bool isByte(const Json& value) {
    // Negative numbers, fractions and strings fail the first test, and the 64-bit comparison comes
    // before any narrowing.
    return value.is_number_unsigned() && value.get<std::uint64_t>() <= 0xFF;
}

// Returns a reference into `object`, which must outlive it. The test for the key comes before
// at(), so that the message names the whole path, as in 'backup.device_id'.
const Json& field(const Json& object, const char* key, const std::string& where) {
    if (!object.contains(key)) {
        throw std::runtime_error("the field '" + where + "." + key + "' is missing");
    }
    return object.at(key);
}

std::uint8_t byteField(const Json& object, const char* key, const char* where) {
    const Json& value = field(object, key, where);
    if (!isByte(value)) {
        throw std::runtime_error(std::string(where) + "." + key +
                                 " must be a number from 0 to 255");
    }
    return static_cast<std::uint8_t>(value.get<unsigned>());
}

// Takes exactly four digits of either case and returns them as written, without changing the case.
std::string hexField(const Json& object, const char* key) {
    const Json& value = field(object, key, "backup");
    const std::string text = value.is_string() ? value.get<std::string>() : "";
    if (text.size() != 4 || text.find_first_not_of(kHexDigits) != std::string::npos) {
        throw std::runtime_error(std::string(key) + " must be 4 hex digits");
    }
    return text;
}

// The readable fields a person may edit (a fob's mode, the remote's clicks,
// the speed in km/h) stand beside numbers. Words that say what neither the
// number nor the raw byte the controller held says were edited alone: the
// number would be restored unseen, so the backup is refused. Words left as
// they were beside an edited number are the number's old words.
void wordsMatchNumbers(const Json& settings, const SettingsBlock& block,
                       const std::optional<SettingsBlock>& raw) {
    // What the numbers in the file say, and what the raw bytes say. Without raw bytes the two are
    // the same, so the words must then match the numbers. Both come from settingsJson, as the
    // words in the backup did.
    const Json told = settingsJson(block);
    const Json held = raw ? settingsJson(*raw) : told;
    const std::pair<const char*, std::vector<const char*>> readable[] = {
        {"fob1", {"mode"}},
        {"fob2", {"mode"}},
        {"remote", {"open", "close"}},
        {"speed_limit", {"kmh"}}};
    for (const auto& [key, words] : readable) {
        const char* number = std::string_view(key) == "speed_limit" ? "mph" : "value";
        const Json& given = settings.at(key);
        for (const char* word : words) {
            // A word left out passes. With raw and mph both 20, an edited kmh matches neither side
            // and is refused; with mph edited to 25 and kmh still that of 20, it matches `held`
            // and 25 is what counts.
            if (!given.contains(word) || given.at(word) == told.at(key).at(word) ||
                given.at(word) == held.at(key).at(word)) {
                continue;
            }
            throw std::runtime_error(std::string(key) + "." + word + " does not match " + key +
                                     "." + number + ": " + given.at(word).dump() + " where " +
                                     number + " " +
                                     std::to_string(told.at(key).at(number).get<int>()) + " is " +
                                     told.at(key).at(word).dump());
        }
    }
}

// Fills the block from the numbers alone. The words and kmh are allowed as keys but not looked at
// here; wordsMatchNumbers compares them afterwards and relies on the objects this function has
// found present.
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
    const Json& reserved = field(settings, "reserved", "settings");
    // The count must match before the loop: a longer list would run past the block's array, a
    // shorter one would be read past its end.
    if (!reserved.is_array() || reserved.size() != block.reserved.size()) {
        throw std::runtime_error("settings.reserved must hold 7 numbers");
    }
    for (std::size_t i = 0; i < block.reserved.size(); ++i) {
        if (!isByte(reserved[i])) {
            throw std::runtime_error("settings.reserved must hold numbers from 0 to 255");
        }
        block.reserved[i] = static_cast<std::uint8_t>(reserved[i].get<unsigned>());
    }
    return block;
}

// The choice of one remote group (one of kRemoteChoiceNames), empty for none.
std::string remoteChoice(std::uint8_t remote, int first) {
    // Bit first + i stands for name i: remote 8 with first 3 gives the first name. A second set
    // bit turns the choice into "several", since an edit names one choice for a group.
    std::string choice;
    for (int i = 0; i < kRemoteGroupOptions; ++i) {
        if (((remote >> (first + i)) & 1) != 0) {
            choice = choice.empty() ? kRemoteChoiceNames[static_cast<std::size_t>(i)] : "several";
        }
    }
    return choice;
}

}  // namespace

std::string backupJson(const Backup& backup) {
    Json json;
    json[kFormatKey] = kFormat;
    // Every string printable, so that the dump meets no byte that is not UTF-8.
    json["bootloader"] = printable(backup.bootloader);
    json["device_id"] = printable(backup.device_id);
    json["identity"] = printable(backup.identity);
    // The same block goes out twice, as fields to edit and as the bytes to compare them with.
    // backup.raw is not used, so writing out a backup that was read and edited makes its edits
    // count as held values.
    json["settings"] = settingsJson(backup.block);
    json["raw"] = rawBytes(backup.block);
    return json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

bool readBackup(const std::string& text, Backup& backup, std::string& error) {
    std::string twin;
    const Json json = parseNoticingTwins(text, twin);
    if (json.is_discarded()) {
        error = "not JSON, or cut short";
        return false;
    }
    // Refused before any field is read, because the parsed object has kept only one of the two
    // values.
    if (!twin.empty()) {
        error = "the key '" + twin + "' stands twice: which one is meant is unknown";
        return false;
    }
    try {
        if (!json.is_object() || !json.contains(kFormatKey)) {
            throw std::runtime_error("not a settings backup of lumo-cli");
        }
        // Tested before the unknown keys, so that a backup of another format is reported as such
        // and not by the first key it adds.
        if (json.at(kFormatKey) != kFormat) {
            throw std::runtime_error("a backup format this lumo-cli does not know");
        }
        onlyKnown(json, "the backup",
                  {kFormatKey, "bootloader", "device_id", "identity", "settings", "raw"});
        Backup read;
        read.bootloader = hexField(json, "bootloader");
        read.device_id = hexField(json, "device_id");
        // The identity may be missing and is then empty; one that is no string throws and lands in
        // the catch below.
        read.identity = json.value("identity", "");
        read.block = readSettings(field(json, "settings", "backup"));
        // The raw bytes tell which fields still hold what the controller held.
        if (json.contains("raw")) {
            read.raw = readRaw(json.at("raw"));
        }
        wordsMatchNumbers(json.at("settings"), read.block, read.raw);
        // The caller's backup changes only here, so a refused text leaves it as it was.
        backup = read;
        return true;
    } catch (const std::exception& e) {  // a missing field or one of the wrong kind
        error = e.what();
        return false;
    }
}

bool restoredBlock(const Backup& backup, SettingsBlock& block, std::string& error) {
    const SettingsBlock& fields = backup.block;
    // Without raw bytes nothing proves that the controller held a value, so each field asked about
    // counts as changed.
    const auto changed = [&](std::uint8_t SettingsBlock::*field) {
        return !backup.raw || fields.*field != (*backup.raw).*field;
    };
    // Each changed field as the edit of "set" that would make it.
    std::vector<std::string> edits;
    for (auto [name, field] :
         {std::pair{"fob1", &SettingsBlock::fob1}, std::pair{"fob2", &SettingsBlock::fob2}}) {
        if (changed(field)) {
            edits.push_back(std::string(name) + "=" + std::to_string(fields.*field));
        }
    }
    // Both groups share one byte, so a change to the open clicks has the choice of the close
    // clicks checked as well.
    if (changed(&SettingsBlock::remote)) {
        for (auto [name, first] : {std::pair{"open", 0}, std::pair{"close", 3}}) {
            if (const std::string choice = remoteChoice(fields.remote, first); !choice.empty()) {
                edits.push_back(std::string(name) + "=" + choice);
            }
        }
    }
    if (changed(&SettingsBlock::speed_limit)) {
        edits.push_back("speed=" + std::to_string(fields.speed_limit));
    }
    // A scratch block: applyEdits is called for its verdict and message, and what it makes of the
    // block is dropped. With no edits there is nothing to check, and the held values pass whatever
    // they are.
    SettingsBlock checked{};
    if (!edits.empty() && !applyEdits(edits, checked, error)) {
        return false;
    }
    block = fields;
    return true;
}

// The fields and the raw bytes are the same block here, so restoredBlock finds no field changed in
// a backup that was not edited.
Backup backupOf(const SerialPort& port, std::string identity) {
    IdentityCodes codes = identityCodes(port.identity());
    return {std::move(codes.bootloader), std::move(codes.device_id), std::move(identity),
            port.settings().block, port.settings().block};
}

SettingsWrite writeCustomersChoices(SerialPort& port, const SettingsFrame& held,
                                    const SettingsBlock& wanted, SettingsFrame& result,
                                    SettingsBlock& intended) {
    SettingsFrame frame = held;
    frame.block = withCustomersChoices(frame.block, wanted);
    // Taken before the store, because `frame` carries the read-back afterwards. The caller can
    // compare the two.
    intended = frame.block;
    const SettingsWrite stored = storeSettings(port, frame);
    // Handed over whatever the outcome, so that a caller also sees the frame of a write that
    // failed.
    result = frame;
    return stored;
}

}  // namespace lumo
