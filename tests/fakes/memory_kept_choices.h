// The customer's choices kept between uploads in memory, as a folder keeps
// them: what is kept under each key, and the places named.
#pragma once

#include <map>
#include <string>

#include "platform/kept_choices_store.h"

namespace lumo::test {

class MemoryKeptChoices final : public KeptChoicesStore {
public:
    std::optional<std::string> find(const std::string& key) override {
        const auto found = kept.find(key);
        return found == kept.end() ? std::nullopt : std::optional(found->second);
    }
    bool keep(const std::string& key, const std::string& text, std::string& error_text) override {
        if (!error.empty()) {
            error_text = error;
            return false;
        }
        kept[key] = text;
        return true;
    }
    void drop(const std::string& key) override { kept.erase(key); }
    std::string place(const std::string& key) const override {
        return "/home/user/.local/state/lumo-config/kept-settings/" + key + ".json";
    }

    std::map<std::string, std::string> kept;
    std::string error;  // set: every keep fails with it
};

}  // namespace lumo::test
