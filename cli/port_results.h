// The result of an upload and of a check on one controller: what lumo-cli
// gives in JSON, and what a lumo-cli run for one port of several tells the
// one that ran it, which reads it back into the same value. Each is written
// and read by one list of its keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace nlohmann {

// A value that may be missing is null in JSON.
template <typename T>
struct adl_serializer<std::optional<T>> {
    template <typename Json>
    static void to_json(Json& json, const std::optional<T>& value) {
        json = value ? Json(*value) : Json();
    }
    template <typename Json>
    static void from_json(const Json& json, std::optional<T>& value) {
        value = json.is_null() ? std::nullopt : std::optional<T>(json.template get<T>());
    }
};

}  // namespace nlohmann

namespace lumo::cli {

// How many addresses a finding of the upload met, and the first of them.
struct AddressCount {
    unsigned count = 0;
    std::optional<std::string> first;  // "0x1040"; none where the count is 0
};

struct UploadResult {
    std::string port;
    std::optional<std::string> device_id;  // none where no controller answered
    std::optional<int> software_before;
    std::optional<int> software_after;
    std::string outcome;
    std::string file;
    std::string caption;
    std::size_t lines = 0;
    std::optional<int> stopped_at_record;  // where a stop or a signal ended it
    std::optional<int> signal;
    std::string checksum;
    AddressCount refused;
    AddressCount mismatched_blocks;
    AddressCount written_again;
    AddressCount unconfirmed;
    AddressCount lost_alike;
    unsigned vectors_not_sent = 0;
    unsigned missing_replies = 0;
    std::optional<std::string> failure;
    std::optional<std::string> line_failure;
    std::vector<std::string> findings;
    bool reconnected = false;
    std::optional<std::string> identity;  // after the reconnection
    std::optional<std::string> settings_file;
    std::optional<bool> settings_kept;
    std::string state;  // what the controller holds now and what to do
    // The commands that repair the controller, in order; none where it holds the file.
    std::vector<std::string> next_commands;
    int exit_status = 0;
};

struct CheckResult {
    std::string port;
    std::string identity;
    std::string bootloader;
    std::string device_id;
    int software_version = 0;
    std::string file;
    std::string caption;
    bool answered = false;
    std::size_t blocks = 0;
    std::size_t differing = 0;
    std::optional<std::string> first_difference;
    bool holds_file = false;
    bool read_back = false;  // every program block read back, none by its checksum only
    std::size_t sums_only = 0;
    std::optional<std::string> sums_only_cause;  // why some were compared by checksum only
    std::optional<std::string> compared;         // the "Compared: " line's text
    nlohmann::ordered_json settings;
    int exit_status = 0;
};

// From the erase on, what the controller may hold and the commands that
// repair it, should the upload end before it tells its result.
struct EndedAtOnce {
    std::string state;
    std::vector<std::string> next_commands;
};

// Written in the order of their keys; read leniently: a key missing, or of
// another type, leaves its field as it was, so that a lumo-cli that told
// less (or something else) never ends the one that reads it.
void to_json(nlohmann::ordered_json& json, const AddressCount& value);
void from_json(const nlohmann::ordered_json& json, AddressCount& value);
void to_json(nlohmann::ordered_json& json, const UploadResult& value);
void from_json(const nlohmann::ordered_json& json, UploadResult& value);
void to_json(nlohmann::ordered_json& json, const CheckResult& value);
void from_json(const nlohmann::ordered_json& json, CheckResult& value);
void to_json(nlohmann::ordered_json& json, const EndedAtOnce& value);
void from_json(const nlohmann::ordered_json& json, EndedAtOnce& value);

}  // namespace lumo::cli
