// Running a parsed lumo-cli command line: the help, the version, or the
// command after the checks of its words, and what its output became.
#include "cli/command_line.h"

#include <algorithm>

#include "cli/cli_support.h"
#include "cli/port_probe.h"

namespace lumo::cli {
namespace {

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
    // A line CLI11 stopped reading at a word amiss may have --json after it.
    const std::vector<std::string>& read = m_parse_error ? m_args : stray;
    const bool json = (command != nullptr && command->given->json) ||
                      std::find(read.begin(), read.end(), "--json") != read.end();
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
