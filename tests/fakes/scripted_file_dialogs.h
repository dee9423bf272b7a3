// The platform's file dialogs as a person answers them: each question is
// kept, with the dialog that owned it, and answered by the next scripted
// choice; none left, the person cancels.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_dialogs.h"

namespace lumo::test {

class ScriptedFileDialogs final : public FileDialogs {
public:
    struct Asked {
        bool to_save;
        FileQuestion question;
        DialogSurface* owner;
    };

    std::optional<ChosenFile> askFileToSave(DialogSurface& owner,
                                            const FileQuestion& question) override {
        asked.push_back({true, question, &owner});
        return next();
    }
    std::optional<std::string> askFileToOpen(DialogSurface& owner,
                                             const FileQuestion& question) override {
        asked.push_back({false, question, &owner});
        const std::optional<ChosenFile> chosen = next();
        return chosen ? std::optional<std::string>(chosen->path) : std::nullopt;
    }

    std::deque<std::optional<ChosenFile>> choices;  // nullopt: cancelled
    std::vector<Asked> asked;

private:
    std::optional<ChosenFile> next() {
        if (choices.empty()) {
            return std::nullopt;
        }
        std::optional<ChosenFile> chosen = choices.front();
        choices.pop_front();
        return chosen;
    }
};

}  // namespace lumo::test
