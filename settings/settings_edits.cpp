/*
 * Turns field=value texts into changes to a settings block, in two passes. applyEdits first looks
 * up each name in the table behind fields(), whose parser checks the value and packs the change
 * into a closure; once all the texts have passed, the closures run on the block in the order
 * given. speedRoundingNote parses the same texts again on its own and changes nothing, so it can
 * be called before or after applyEdits.
 */
#include "settings/settings_edits.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "settings/selection.h"
#include "settings/settings_text.h"
#include "settings/speed_units.h"

namespace lumo {
namespace {

using Edit = std::function<void(SettingsBlock&)>;

// Takes digits alone, so "-1", "+5" and " 5" fail while "007" gives 7. The three-character cap
// keeps the number at 999 or less, which means std::stoi can neither throw nor overflow. On
// failure `value` keeps what it held.
bool wholeNumber(const std::string& text, int& value) {
    if (text.empty() || text.size() > 3 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    value = std::stoi(text);
    return true;
}

bool fobEdit(Fob fob, const std::string& value, Edit& edit) {
    int mode = 0;
    if (!wholeNumber(value, mode) || mode < 1 || mode > kFobModes) {
        return false;
    }
    // Captures by value: the closure outlives this call and runs from the list in applyEdits.
    edit = [fob, mode](SettingsBlock& b) { selectFobMode(b, fob, static_cast<FobMode>(mode)); };
    return true;
}

bool remoteEdit(bool open, const std::string& value, Edit& edit) {
    const auto choice = std::find(kRemoteChoiceNames.begin(), kRemoteChoiceNames.end(), value);
    if (choice == kRemoteChoiceNames.end()) {
        return false;
    }
    const auto index = static_cast<int>(choice - kRemoteChoiceNames.begin());
    // The options of both groups share one numbering, the open group first. With three options a
    // group, open=2 is option 1 and close=2 is option 1 + 3 = 4.
    const RemoteOption option = remoteOptionAt(index + (open ? 0 : kRemoteGroupOptions));
    // Reads b.remote when the edit runs, not when it is parsed, so a close= edit builds on what an
    // open= edit before it left there.
    edit = [option](SettingsBlock& b) { b.remote = selectRemote(b.remote, option); };
    return true;
}

// A speed= value: a whole number within the limit, in mph or (with "kmh")
// km/h.
bool parseSpeed(const std::string& value, int& speed, SpeedUnit& unit) {
    std::string number = value;
    bool kmh = false;
    for (const char* name : {"mph", "kmh"}) {
        const std::string suffix(name);
        // The text must be longer than its unit: a bare "kmh" keeps its letters and then fails as
        // a number.
        if (number.size() > suffix.size() &&
            number.compare(number.size() - suffix.size(), suffix.size(), suffix) == 0) {
            number.resize(number.size() - suffix.size());
            kmh = suffix == "kmh";
        }
    }
    unit = kmh ? SpeedUnit::Kmh : SpeedUnit::Mph;
    return wholeNumber(number, speed) && speed <= speedLimitMax(unit);
}

bool speedEdit(const std::string& value, Edit& edit) {
    int speed = 0;
    SpeedUnit unit = SpeedUnit::Mph;
    if (!parseSpeed(value, speed, unit)) {
        return false;
    }
    // Converted while parsing, so the closure holds just the byte: "40kmh" gives trunc(40 *
    // 0.621371 + 0.5) = 25.
    const std::uint8_t stored = storedSpeed(speed, unit);
    edit = [stored](SettingsBlock& b) { b.speed_limit = stored; };
    return true;
}

}  // namespace

// Appended to a string made first: GCC 12 at -O3 takes a literal put in
// front of a temporary for an overlapping copy (a false -Wrestrict).
std::string fobModeRange() {
    std::string range = "from 1 to ";
    range += std::to_string(kFobModes);
    return range;
}

std::string speedRange() {
    std::string range = "0 to ";
    range += std::to_string(kMaxSpeedMph);
    range += " mph or 0 to ";
    range += std::to_string(kMaxSpeedKmh);
    range += " km/h";
    return range;
}

namespace {

// A setting's parser, which returns false on a bad value, and the hint that applyEdits then adds
// to its error.
struct Field {
    std::function<bool(const std::string&, Edit&)> parse;
    std::string hint;
};

const std::map<std::string, Field>& fields() {
    static const std::map<std::string, Field> kFields = {
        {"fob1",
         {[](const std::string& v, Edit& e) { return fobEdit(Fob::First, v, e); },
          "fob1 takes a mode " + fobModeRange()}},
        {"fob2",
         {[](const std::string& v, Edit& e) { return fobEdit(Fob::Second, v, e); },
          "fob2 takes a mode " + fobModeRange()}},
        {"open",
         {[](const std::string& v, Edit& e) { return remoteEdit(true, v, e); },
          "open takes disable, 2 or 3"}},
        {"close",
         {[](const std::string& v, Edit& e) { return remoteEdit(false, v, e); },
          "close takes disable, 2 or 3"}},
        {"speed", {speedEdit, "speed takes " + speedRange() + ", e.g. speed=25 or speed=40kmh"}},
    };
    return kFields;
}

// The JSON of get, set and a backup names the speed limit "speed_limit": set
// takes that name too, for the same field.
std::string fieldName(const std::string& name) {
    return name == "speed_limit" ? "speed" : name;
}

}  // namespace

bool applyEdits(const std::vector<std::string>& edits, SettingsBlock& block, std::string& error) {
    std::vector<Edit> parsed;
    std::set<std::string> seen;
    for (const auto& text : edits) {
        const auto equals = text.find('=');
        // Maps the name before the lookup and the duplicate check, so speed=25 with speed_limit=30
        // counts as one field given twice.
        const std::string name = fieldName(text.substr(0, equals));
        const auto field = fields().find(name);
        // Without "=", substr gives the whole text and a bare "fob1" would be found in the table,
        // so the missing sign needs its own test.
        if (equals == std::string::npos || field == fields().end()) {
            error = "unknown setting '" + text + "': use fob1=, fob2=, open=, close= or speed=";
            return false;
        }
        if (!seen.insert(name).second) {
            error = name + " is given twice";
            return false;
        }
        Edit edit;
        if (!field->second.parse(text.substr(equals + 1), edit)) {
            error = "bad value in '" + text + "': " + field->second.hint;
            return false;
        }
        parsed.push_back(std::move(edit));
    }
    // True just for an empty list of edits, as each text either adds a closure or returns above.
    if (parsed.empty()) {
        error = "nothing to set: give fob1=, fob2=, open=, close= or speed=";
        return false;
    }
    for (const auto& edit : parsed) {
        edit(block);
    }
    return true;
}

std::string speedRoundingNote(const std::vector<std::string>& edits) {
    for (const auto& text : edits) {
        int speed = 0;
        SpeedUnit unit = SpeedUnit::Mph;
        const std::size_t equals = text.find('=');
        if (equals == std::string::npos || fieldName(text.substr(0, equals)) != "speed" ||
            !parseSpeed(text.substr(equals + 1), speed, unit)) {
            continue;
        }
        const std::uint8_t stored = storedSpeed(speed, unit);
        // Converts the stored byte back to see whether the speed survives: 30 km/h becomes 19 mph,
        // which shows as 31 km/h and gets a note, while 48 km/h becomes 30 mph and shows as 48
        // again.
        if (unit == SpeedUnit::Kmh && mphToKmh(stored) != speed) {
            return "Note: " + std::to_string(speed) + " km/h is stored as " +
                   std::to_string(stored) + " mph, shown as " + std::to_string(mphToKmh(stored)) +
                   " km/h: the controller keeps the speed limit in whole mph";
        }
    }
    return "";
}

}  // namespace lumo
