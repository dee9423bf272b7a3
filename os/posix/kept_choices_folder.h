// The customer's choices kept while an update runs, a file a controller in
// the user's state folder: $XDG_STATE_HOME/lumo-config/kept-settings/KEY.json
// (~/.local/state/... where XDG_STATE_HOME is not set), private (0700, 0600)
// as the history is, for they are the customer's settings. Each file is
// written whole and synced before it takes its name.
#pragma once

#include <string>

#include "platform/kept_choices_store.h"

namespace lumo {

class PosixKeptChoicesFolder final : public KeptChoicesStore {
public:
    explicit PosixKeptChoicesFolder(std::string folder) : m_folder(std::move(folder)) {}
    // The folder of the user this program runs as, beside the history.
    static PosixKeptChoicesFolder ofUser();

    std::optional<std::string> find(const std::string& key) override;
    bool keep(const std::string& key, const std::string& text, std::string& error) override;
    void drop(const std::string& key) override;
    std::string place(const std::string& key) const override;

private:
    std::string m_folder;
};

}  // namespace lumo
