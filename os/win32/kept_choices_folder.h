// The customer's choices kept while an update runs, a file a controller in
// the user's local application data, in the folder that is the user's
// alone: %LOCALAPPDATA%\Lumo Config\kept-settings\KEY.json. Each file is
// written whole and flushed under a temporary name, then put in its place.
#pragma once

#include <string>

#include "platform/kept_choices_store.h"

namespace lumo {

class Win32KeptChoicesFolder final : public KeptChoicesStore {
public:
    explicit Win32KeptChoicesFolder(std::wstring folder) : m_folder(std::move(folder)) {}
    // The folder of the user this program runs as, beside the history.
    static Win32KeptChoicesFolder ofUser();

    std::optional<std::string> find(const std::string& key) override;
    bool keep(const std::string& key, const std::string& text, std::string& error) override;
    void drop(const std::string& key) override;
    std::string place(const std::string& key) const override;

private:
    std::wstring pathOf(const std::string& key) const;

    std::wstring m_folder;
};

}  // namespace lumo
