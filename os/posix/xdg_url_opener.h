// Opens URLs with the desktop's xdg-open, started directly (no shell) with
// the URL as its one argument. There is no HTML-browser registry on POSIX
// systems: the shell's answer is final.
#pragma once

#include "platform/url_opener.h"

namespace lumo {

class XdgUrlOpener final : public UrlOpener {
public:
    // How long to wait for xdg-open's verdict; one that is still running
    // then (some browsers keep it) counts as opened and is reaped later.
    static constexpr unsigned kVerdictWaitMs = 3000;

    std::intptr_t shellOpen(std::string_view url) override;
    std::optional<std::string> classesRootValue(std::string_view) override { return std::nullopt; }
    std::intptr_t runCommandLine(std::string_view) override { return kOpenNoAssociation; }
};

}  // namespace lumo
