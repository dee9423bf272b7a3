#include "cli/command_line.h"

#include <algorithm>
#include <map>
#include <memory>

#include "cli/commands/backup_command.h"
#include "cli/commands/restore_command.h"
#include "cli/commands/get_command.h"
#include "cli/commands/history_command.h"
#include "cli/commands/info_command.h"
#include "cli/commands/ports_command.h"
#include "cli/commands/set_command.h"
#include "cli/commands/upload_command.h"
#include "cli/commands/verify_command.h"
#include "cli/help_text.h"
#include "platform/nearest_word.h"
#include "update/upload_history.h"

namespace lumo::cli {
namespace {

// What the whole line's options that take a value say when given none.
const std::map<std::string, std::string> kLineNeedsValue = {
    {"--port", "--port needs a port: a name from 'lumo-cli ports' or a device path"}};

// What `option` says when given without its value: the command's words,
// or the whole line's; empty for an option that takes none.
std::string valueNeeded(const Command* command, const std::string& option) {
    if (command != nullptr && command->needs_value.contains(option)) {
        return command->needs_value.at(option);
    }
    return kLineNeedsValue.contains(option) ? kLineNeedsValue.at(option) : std::string();
}

bool isOption(const std::string& word) {
    return word.size() >= 2 && word[0] == '-' && word != "--";
}

// The long names of the options, help aside: what a mistyped one may have meant.
void addOptionNames(const CLI::App& app, std::vector<std::string>& names) {
    for (const CLI::Option* option : app.get_options()) {
        for (const std::string& name : option->get_lnames()) {
            if (name != "help" && name != "version") {
                names.push_back("--" + name);
            }
        }
    }
}

}  // namespace

CommandLine::CommandLine() : m_line("Configures a Lumo Controller on a serial port.", "lumo-cli") {
    // Every command is declared with these: its help in our words, and any
    // word it does not know left for the runner to name.
    m_line.formatter(std::make_shared<HelpText>(m_commands));
    m_line.set_help_flag("-h,--help");
    m_line.allow_extras();
    addFlag(m_line, "--verbose", m_verbose);
    addFlag(m_line, kNoHistoryOption, m_no_history);
    m_line.add_option("--port", m_ports)
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->allow_extra_args(false);
    addFlag(m_line, "--version", m_version);
    for (const auto declare : {portsCommand, infoCommand, getCommand, setCommand, backupCommand,
                               restoreCommand, uploadCommand, verifyCommand, historyCommand}) {
        m_commands.push_back(declare(m_line));
    }
}

void CommandLine::parse(const std::vector<std::string>& args) {
    // After "--" every word is the command's own. CLI11 2.1 would hand them
    // to the whole line once the command has a word, so they go to it here.
    const auto end = std::find(args.begin(), args.end(), "--");
    m_args.assign(args.begin(), end);
    m_after_end.assign(end == args.end() ? end : end + 1, args.end());
    std::vector<std::string> backwards(m_args.rbegin(), m_args.rend());  // as CLI11 takes them
    try {
        m_line.parse(backwards);
    } catch (const CLI::CallForHelp&) {
        m_help = true;
    } catch (const CLI::ArgumentMismatch& e) {
        // "--device: 1 required TEXT missing": the option's own words.
        const std::string what = e.what();
        const std::string needed = valueNeeded(parsedCommand(), what.substr(0, what.find(':')));
        const std::string flag = flagGivenValue(what);
        m_parse_error = !needed.empty() ? needed : !flag.empty() ? flag : what;
    } catch (const CLI::ParseError& e) {
        m_parse_error = e.what();
    }
}

const Command* CommandLine::parsedCommand() const {
    const auto parsed = std::find_if(m_commands.begin(), m_commands.end(),
                                     [](const Command& c) { return c.app->parsed(); });
    return parsed == m_commands.end() ? nullptr : &*parsed;
}

// The first word that stands as an option nobody declared, and after it the
// option it most likely meant; empty when every word is known.
std::string CommandLine::unknownOption(const Command* command) const {
    std::vector<std::string> unknown = m_line.remaining();
    std::vector<std::string> names;
    addOptionNames(m_line, names);
    if (command != nullptr) {
        const std::vector<std::string> more = command->app->remaining();
        unknown.insert(unknown.end(), more.begin(), more.end());
        addOptionNames(*command->app, names);
    }
    for (const std::string& word : m_args) {
        if (isOption(word) && std::find(unknown.begin(), unknown.end(), word) != unknown.end()) {
            std::string text = "'" + word + "'";
            const std::string meant = nearestWord(word.substr(0, word.find('=')), names);
            if (command != nullptr && meant == word.substr(0, word.find('='))) {
                // A command's own option, given before the command.
                text += " before its name: give it after '" + command->app->get_name() + "'";
            } else if (!meant.empty()) {
                text += "; did you mean '" + meant + "'?";
            }
            return text;
        }
    }
    return {};
}

// What an option given with "=" and nothing after it says; empty when none was.
std::string CommandLine::emptyValue(const Command* command) const {
    for (const std::string& word : m_args) {
        if (word.starts_with("--") && word.ends_with("=")) {
            if (std::string needed = valueNeeded(command, word.substr(0, word.size() - 1));
                !needed.empty()) {
                return needed;
            }
        }
    }
    return {};
}

}  // namespace lumo::cli
