/*
 * Turns the result structs into JSON and back, with one list of keys per type serving both
 * directions. Each fieldsOf hands its keys and fields to a visitor: the one from write stores them
 * in an object, the one from read looks each key up and takes the value where it fits. A field
 * left out of its fieldsOf is lost both ways without an error.
 */
#include "cli/port_results.h"

namespace lumo::cli {
namespace {

using Json = nlohmann::ordered_json;

// Each value's keys, once, in the order they are written.
template <typename Value, typename Visit>
void fieldsOf(Value& v,
              Visit&& visit) requires std::is_same_v<std::remove_const_t<Value>, AddressCount> {
    visit("count", v.count);
    visit("first", v.first);
}

// Value is const when write calls and not when read does; remove_const_t lets one list serve both.
// The requires clauses alone tell these overloads apart. ordered_json keeps the order of
// insertion, so moving a line here moves the key in the output.
template <typename Value, typename Visit>
void fieldsOf(Value& v,
              Visit&& visit) requires std::is_same_v<std::remove_const_t<Value>, UploadResult> {
    visit("port", v.port);
    visit("device_id", v.device_id);
    visit("software_before", v.software_before);
    visit("software_after", v.software_after);
    visit("outcome", v.outcome);
    visit("file", v.file);
    visit("caption", v.caption);
    visit("lines", v.lines);
    visit("stopped_at_record", v.stopped_at_record);
    visit("signal", v.signal);
    visit("checksum", v.checksum);
    visit("refused", v.refused);
    visit("mismatched_blocks", v.mismatched_blocks);
    visit("written_again", v.written_again);
    visit("unconfirmed", v.unconfirmed);
    visit("lost_alike", v.lost_alike);
    visit("vectors_not_sent", v.vectors_not_sent);
    visit("missing_replies", v.missing_replies);
    visit("failure", v.failure);
    visit("line_failure", v.line_failure);
    visit("findings", v.findings);
    visit("reconnected", v.reconnected);
    visit("identity", v.identity);
    visit("settings_file", v.settings_file);
    visit("settings_kept", v.settings_kept);
    visit("state", v.state);
    visit("next_commands", v.next_commands);
    visit("exit_status", v.exit_status);
}

// settings is JSON already and goes under its key as it is, while the other fields are converted
// by their types.
template <typename Value, typename Visit>
void fieldsOf(Value& v,
              Visit&& visit) requires std::is_same_v<std::remove_const_t<Value>, CheckResult> {
    visit("port", v.port);
    visit("identity", v.identity);
    visit("bootloader", v.bootloader);
    visit("device_id", v.device_id);
    visit("software_version", v.software_version);
    visit("file", v.file);
    visit("caption", v.caption);
    visit("answered", v.answered);
    visit("blocks", v.blocks);
    visit("differing", v.differing);
    visit("first_difference", v.first_difference);
    visit("holds_file", v.holds_file);
    visit("read_back", v.read_back);
    visit("sums_only", v.sums_only);
    visit("sums_only_cause", v.sums_only_cause);
    visit("compared", v.compared);
    visit("settings", v.settings);
    visit("exit_status", v.exit_status);
}

template <typename Value, typename Visit>
void fieldsOf(Value& v,
              Visit&& visit) requires std::is_same_v<std::remove_const_t<Value>, EndedAtOnce> {
    visit("state", v.state);
    visit("next_commands", v.next_commands);
}

template <typename Value>
void write(Json& json, const Value& value) {
    // Whatever the target held is dropped first. Empty optionals still get their key: an
    // AddressCount with nothing in it becomes {"count":0,"first":null}.
    json = Json::object();
    fieldsOf(value, [&json](const char* key, const auto& field) { json[key] = field; });
}

// Each key stands alone: {"count":"3","first":"0x1040"} leaves count as it was, since a string is
// no number, and still sets first.
template <typename Value>
void read(const Json& json, Value& value) {
    if (!json.is_object()) {
        return;
    }
    fieldsOf(value, [&json](const char* key, auto& field) {
        const auto found = json.find(key);
        if (found == json.end()) {
            return;
        }
        try {
            // Converted in a copy, so that a conversion that throws midway cannot leave the field
            // half changed. The copy starts from the field's present value, which a nested
            // AddressCount needs: its own read leaves missing keys untouched.
            auto taken = field;
            found->get_to(taken);
            field = std::move(taken);
        } catch (const Json::exception&) {
            // of another type: left as it was
        }
    });
}

}  // namespace

// These functions stand in the namespace of the types because the library finds them there by
// argument-dependent lookup; the AddressCount fields within an UploadResult are converted through
// this pair.
void to_json(Json& json, const AddressCount& value) {
    write(json, value);
}
void from_json(const Json& json, AddressCount& value) {
    read(json, value);
}
void to_json(Json& json, const UploadResult& value) {
    write(json, value);
}
void from_json(const Json& json, UploadResult& value) {
    read(json, value);
}
void to_json(Json& json, const CheckResult& value) {
    write(json, value);
}
void from_json(const Json& json, CheckResult& value) {
    read(json, value);
}
void to_json(Json& json, const EndedAtOnce& value) {
    write(json, value);
}
// Given JSON that is not an object, the value comes back unchanged, so a new EndedAtOnce stays
// without state and commands.
void from_json(const Json& json, EndedAtOnce& value) {
    read(json, value);
}

}  // namespace lumo::cli
