// lumo-cli's bash completion and manual page against the command line's
// declarations: each names every command and option declared, and nothing
// that is not.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "cli/command_line.h"
#include "support/temp_folder.h"

namespace lumo::test {
namespace {

using Names = std::set<std::string>;

Names optionsOf(const CLI::App& app) {
    Names names;
    for (const CLI::Option* option : app.get_options()) {
        for (const std::string& name : option->get_lnames()) {
            names.insert("--" + name);
        }
    }
    return names;
}

Names joined(Names a, const Names& b) {
    a.insert(b.begin(), b.end());
    return a;
}

std::string readText(const char* path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What the completion offers for the last of `words`, as bash calls it.
Names completed(const std::string& words) {
    TempFolder folder;
    const auto script = folder.path() / "complete.sh";
    std::ofstream(script) << "source '" LUMO_COMPLETION "'\nCOMP_WORDS=(" << words
                          << ")\nCOMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n_lumo_cli\n"
                             "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
    FILE* bash = ::popen(("bash " + script.string()).c_str(), "r");
    Names offered;
    std::string line;
    for (int c = 0; bash != nullptr && (c = std::fgetc(bash)) != EOF;) {
        if (c != '\n') {
            line += static_cast<char>(c);
        } else if (!line.empty()) {
            offered.insert(line);
            line.clear();
        }
    }
    EXPECT_EQ(bash != nullptr ? ::pclose(bash) : -1, 0) << words;
    return offered;
}

// The options a text names: "--json", never the dashes of "rw-r--r--".
Names optionsNamed(const std::string& text) {
    static const std::regex kOption("(^|[^A-Za-z0-9-])(--[a-z][a-z-]*[a-z])");
    Names names;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kOption);
         it != std::sregex_iterator(); ++it) {
        names.insert((*it)[2]);
    }
    return names;
}

// The lines of the manual page from the first that begins with `begins` to
// the next that begins with one of `ends`.
std::string sectionOf(const std::string& page, const std::string& begins,
                      const std::vector<std::string>& ends) {
    std::istringstream lines(page);
    std::string section;
    bool in = false;
    for (std::string line; std::getline(lines, line);) {
        const bool ends_here = std::any_of(ends.begin(), ends.end(), [&](const std::string& end) {
            return line.starts_with(end) && !line.starts_with(begins);
        });
        if (in && ends_here) {
            break;
        }
        in = in || line.starts_with(begins);
        if (in) {
            section += line + '\n';
        }
    }
    return section;
}

TEST(CliDeclarations, TheCompletionOffersEveryCommandAndOptionDeclaredAndNoOther) {
    const cli::CommandLine line;
    const Names whole_line = optionsOf(line.declared());
    Names commands;
    for (const cli::Command& command : line.commands()) {
        commands.insert(command.app->get_name());
        // After a command, every option of the line but --version, asked alone.
        Names after = joined(optionsOf(*command.app), whole_line);
        after.erase("--version");
        EXPECT_EQ(completed("lumo-cli " + command.app->get_name() + " --"), after)
            << command.app->get_name();
    }
    EXPECT_EQ(completed("lumo-cli ''"), commands);
    EXPECT_EQ(completed("lumo-cli --"), whole_line);
}

TEST(CliDeclarations, TheManualPageNamesEveryCommandWithItsOptionsAndNoOther) {
    const cli::CommandLine line;
    const std::string page = readText(LUMO_MANUAL);
    ASSERT_FALSE(page.empty()) << LUMO_MANUAL;
    std::vector<std::string> headings = {"# "};
    for (const cli::Command& command : line.commands()) {
        headings.push_back("*" + command.app->get_name() + "*");
    }
    Names declared = optionsOf(line.declared());
    EXPECT_EQ(optionsNamed(sectionOf(page, "# SYNOPSIS", {"# "})), declared);
    for (const cli::Command& command : line.commands()) {
        const std::string name = command.app->get_name();
        const std::string section = sectionOf(page, "*" + name + "*", headings);
        EXPECT_FALSE(section.empty()) << name << " has no entry under COMMANDS";
        Names own = optionsOf(*command.app);
        own.erase("--help");
        for (const std::string& option : own) {
            EXPECT_TRUE(optionsNamed(section).contains(option)) << name << " " << option;
        }
        declared = joined(declared, own);
    }
    // Every option the page names, and all of them in its OPTIONS.
    EXPECT_EQ(optionsNamed(page), declared);
    EXPECT_EQ(optionsNamed(sectionOf(page, "# OPTIONS", {"# "})), declared);
}

}  // namespace
}  // namespace lumo::test
