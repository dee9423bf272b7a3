#include "cli/command_line.h"

#include <algorithm>
#include <map>
#include <memory>

#include "cli/cli_support.h"
#include "cli/commands/backup_commands.h"
#include "cli/commands/get_command.h"
#include "cli/commands/history_command.h"
#include "cli/commands/info_command.h"
#include "cli/commands/ports_command.h"
#include "cli/commands/set_command.h"
#include "cli/commands/upload_command.h"
#include "cli/commands/verify_command.h"
#include "cli/help_text.h"
#include "cli/nearest_word.h"
#include "cli/port_probe.h"
#include "update/upload_history.h"

namespace lumo::cli {
namespace {

// What the whole line's options that take a value say when given none.
const std::map<std::string, std::string> kLineNeedsValue = {
    {"--port", "--port needs a port: a name from 'lumo-cli ports' or a device path"}};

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

// A command line that asked for JSON and failed before its command wrote
// one still gives one: the messages it told and its exit status.
int endedWithJson(int status, CliContext& c) {
    if (!c.json_written) {
        std::string error;
        for (const std::string& message : c.messages) {
            error += (error.empty() ? "" : "\n") + message;
        }
        writeJson(c, {{"error", error}, {"exit_status", status}});
    }
    return status;
}

}  // namespace

CommandLine::CommandLine() : m_line("Configures a Lumo Controller on a serial port.", "lumo-cli") {
    // Every command is declared with these: its help in our words, and any
    // word it does not know left for the runner to name.
    m_line.formatter(std::make_shared<HelpText>(m_commands));
    m_line.set_help_flag("-h,--help");
    m_line.allow_extras();
    m_line.add_flag("--verbose", m_verbose);
    m_line.add_flag(kNoHistoryOption, m_no_history);
    m_line.add_option("--port", m_ports)
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->allow_extra_args(false);
    m_line.add_flag("--version", m_version);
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
        const std::string option = what.substr(0, what.find(':'));
        const Command* command = parsedCommand();
        if (command != nullptr && command->needs_value.contains(option)) {
            m_parse_error = command->needs_value.at(option);
        } else {
            m_parse_error = kLineNeedsValue.contains(option) ? kLineNeedsValue.at(option) : what;
        }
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
            if (const std::string meant = nearestWord(word.substr(0, word.find('=')), names);
                !meant.empty()) {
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
        if (!word.starts_with("--") || !word.ends_with("=")) {
            continue;
        }
        const std::string option = word.substr(0, word.size() - 1);
        if (command != nullptr && command->needs_value.contains(option)) {
            return command->needs_value.at(option);
        }
        if (kLineNeedsValue.contains(option)) {
            return kLineNeedsValue.at(option);
        }
    }
    return {};
}

int CommandLine::run(CliContext& c) {
    c.keep_history = c.keep_history && !m_no_history;
    const int status = runLine(c);
    // Output that could not be written whole (a closed pipe, a full disk)
    // never stops the work with the controller; once it is done, the exit
    // status tells that its result was lost, unless the status tells a
    // failure already. A command line that only reads ends quietly when its
    // reader has gone (| head): the reader took what it wanted.
    const std::string lost = c.lost_output ? c.lost_output() : std::string();
    if (lost.empty() || (onlyReads() && c.reader_gone && c.reader_gone())) {
        return status;
    }
    errorMessage(c) << "the output is incomplete: " << lost;
    return status == exit_code::kOk ? exit_code::kOutputLost : status;
}

// Whether the command line only reads: a command that changes nothing on
// the controller, a dry run, the help or the version.
bool CommandLine::onlyReads() const {
    const Command* command = parsedCommand();
    return command == nullptr || !command->changes_controller || !command->changes_controller();
}

// The help, the version, or the command with its checks; a line that asked
// for JSON gets one object whatever happens.
int CommandLine::runLine(CliContext& c) {
    const Command* command = parsedCommand();
    std::vector<std::string> stray = m_line.remaining();
    if (command != nullptr) {
        command->given->words.insert(command->given->words.end(), m_after_end.begin(),
                                     m_after_end.end());
    } else {
        stray.insert(stray.end(), m_after_end.begin(), m_after_end.end());
    }
    const auto word = std::find_if(stray.begin(), stray.end(),
                                   [](const std::string& w) { return !w.starts_with("-"); });
    if (m_help && word == stray.end()) {
        const bool its_own = command != nullptr && command->app->get_help_ptr()->count() > 0;
        c.out << (its_own ? command->app->help() : m_line.help());
        return exit_code::kOk;
    }
    if (m_version && command == nullptr && stray.empty()) {
        c.out << "lumo-cli " << c.version << '\n';
        return exit_code::kOk;
    }
    if (command == nullptr && stray.empty() && !m_parse_error) {
        c.err << m_line.help();
        return exit_code::kUsage;
    }
    const bool json = command != nullptr
                          ? command->given->json
                          : std::find(stray.begin(), stray.end(), "--json") != stray.end();
    if (json) {
        c.out_is_terminal = false;  // one JSON object, no progress drawn
    }
    const auto checked = [&]() -> int {
        if (m_parse_error) {
            return usageError(c, *m_parse_error);
        }
        if (word != stray.end() && command == nullptr) {
            return usageError(c, "unknown command '" + *word + "'");
        }
        const std::string name = command != nullptr ? command->app->get_name() : "lumo-cli";
        if (const std::string unknown = unknownOption(command); !unknown.empty()) {
            return usageError(c, name + " takes no option " + unknown);
        }
        if (const std::string empty = emptyValue(command); !empty.empty()) {
            return usageError(c, empty);
        }
        if (command == nullptr) {  // the whole line's options alone
            c.err << m_line.help();
            return exit_code::kUsage;
        }
        return runCommand(*command, c);
    };
    return json ? endedWithJson(checked(), c) : checked();
}

int CommandLine::runCommand(const Command& command, CliContext& c) {
    std::vector<std::string>& words = command.given->words;
    std::size_t options_given = 0;
    for (const CLI::Option* option : command.app->get_options()) {
        options_given += option->count();
    }
    if (command.needs_port && words.empty() && options_given == 0) {
        return usageError(c, command.app->get_name() + " needs a port");
    }
    // "auto": the one listed port where a controller answers.
    if (command.needs_port && !words.empty() && words[0] == kAutoPort) {
        words[0] = autoPort(c);
        if (words[0].empty()) {
            return exit_code::kNoController;  // nothing was written
        }
    }
    const int status = command.run(c);
    // A command that only reads ends as the signal asked once it is done.
    const int signal = c.stopSignal();
    return signal != 0 && !command.changes_controller ? exit_code::kSignalBase + signal : status;
}

int runCli(const std::vector<std::string>& args, CliContext& context) {
    CommandLine line;
    line.parse(args);
    return line.run(context);
}

}  // namespace lumo::cli
