// Opens URLs on Windows: ShellExecuteW first; the HTML browser's command
// line from HKEY_CLASSES_ROOT; WinExec to run it.
#pragma once

#include "platform/url_opener.h"

namespace lumo {

class ShellUrlOpener final : public UrlOpener {
public:
    std::intptr_t shellOpen(std::string_view url) override;
    std::optional<std::string> classesRootValue(std::string_view key) override;
    std::intptr_t runCommandLine(std::string_view command_line) override;
};

}  // namespace lumo
