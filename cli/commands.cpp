/*
 * Runs one lumo-cli command line from a table that gives a command's name its usage, options, help
 * and function. runCli hands the words to runLine, which answers the version and the help itself
 * and leaves the rest to runCommand. That checks the options and the port, puts a real port in
 * place of "auto" and calls the table's function, whose answer is the exit status. The words are
 * checked before a connection is made, so a usage error leaves the controller untouched. The
 * CliContext is shared throughout: the streams, the messages told and json_written, from which
 * endedWithJson decides whether an error object is still due. judgeOutput comes last, as lost
 * output can be judged only once the work is done.
 */
#include "cli/commands.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <map>

#include <nlohmann/json.hpp>

#include "cli/backup_commands.h"
#include "cli/cli_support.h"
#include "cli/history_command.h"
#include "cli/port_probe.h"
#include "cli/printable_text.h"
#include "cli/upload_command.h"
#include "cli/verify_command.h"
#include "device/connect.h"
#include "platform/nearest_word.h"
#include "settings/selection.h"
#include "settings/settings_difference.h"
#include "settings/settings_edits.h"
#include "update/settings_report.h"
#include "update/update_course.h"
#include "words/identity_words.h"
#include "words/port_words.h"
#include "words/settings_words.h"

namespace lumo::cli {
namespace {

// One entry of the command table, filled by position, so a field added or moved here shifts the
// entries in commands(). An entry that stops after the function gets the defaults: it reads
// without changing the controller, and it needs a port.
struct Command {
    std::string usage;                 // after "lumo-cli "
    // unknownOption refuses a word that is not listed here before the function runs, so an option
    // a command learns to take must be added here as well as in its function.
    std::vector<std::string> options;  // those the usage names, which the command takes
    std::string help;
    // Gets the words after the command's name with the options still among them, and answers the
    // exit status.
    std::function<int(const std::vector<std::string>&, CliContext&)> run;
    // Changes the controller: stops on a signal where the controller is left
    // whole, and its status tells whether its work was done.
    bool changes_controller = false;
    // When set, runCommand refuses a line with no words after the command and resolves "auto";
    // ports and history clear it, since they can run with no words at all.
    bool needs_port = true;
};

// One port's line of 'ports --probe': what answered there, or why nothing did.
nlohmann::ordered_json findingJson(const PortFinding& f) {
    nlohmann::ordered_json controller;  // null where none answered
    if (f.found()) {
        controller = {{"bootloader", f.bootloader},
                      {"device_id", f.device_id},
                      {"software_version",
                       f.software ? nlohmann::ordered_json(*f.software) : nlohmann::ordered_json()},
                      {"identity", f.identity}};
    }
    // One of "controller" and "problem" is null and the other is not, so a reader can test either.
    // An answering controller whose software version is unknown has "software_version" null inside
    // its object.
    return {{"name", f.port.name},
            {"description", f.port.description},
            {"controller", controller},
            {"problem", f.found() ? nlohmann::ordered_json() : nlohmann::ordered_json(f.problem)}};
}

int ports(const std::vector<std::string>& given, CliContext& c) {
    // The flags are taken out of a copy, as the given words are const; what is left after them
    // must be ports.
    auto args = given;
    const bool json = takeFlag(args, "--json");
    const bool probe = takeFlag(args, "--probe");
    // Without --probe a leftover word has no meaning and is refused; with it, the leftover words
    // are the ports to ask besides the listed ones.
    if (!probe && !args.empty()) {
        return usageError(c, "ports takes no arguments but --json, or --probe and ports");
    }
    // The named ports follow the listed ones in the order typed, with "named" as their
    // description. Without --probe no words are left by now, so the loop adds nothing.
    std::vector<PortEntry> entries = listedPorts(c);
    for (const std::string& named : args) {
        entries.push_back({named, "named"});
    }
    // Made as an array from the start, so that no ports at all gives [] and not null.
    auto list = nlohmann::ordered_json::array();
    if (!probe) {
        for (const auto& entry : entries) {
            if (json) {
                list.push_back({{"name", entry.name}, {"description", entry.description}});
            } else {
                // Columns are parted by a tab. The texts go through printable one by one, which
                // leaves the tab and the line end as the line's own.
                c.out << printable(entry.name) << '\t' << printable(entry.description) << '\n';
            }
        }
    } else {
        for (const PortFinding& finding : probePorts(entries, c)) {
            if (json) {
                list.push_back(findingJson(finding));
            } else {
                // The third column holds the identity or the problem, so a line has three columns
                // whether or not a controller answered.
                c.out << printable(finding.port.name) << '\t' << printable(finding.port.description)
                      << '\t' << printable(finding.found() ? finding.identity : finding.problem)
                      << '\n';
            }
        }
    }
    // Written once after the loop, with the whole list in it, so the output stays a single object
    // however many ports there are.
    if (json) {
        writeJson(c, {{"ports", list}});
    }
    // A probe that finds no controller still ends with kOk: what did not answer is told in the
    // list and is not a failure of the command.
    return exit_code::kOk;
}

// Uses connect and not connectWithSettings, so a controller whose settings were not read can still
// be shown.
int info(const std::vector<std::string>& given, CliContext& c) {
    auto args = given;
    const bool json = takeFlag(args, "--json");
    if (args.size() != 1) {
        return usageError(c, "info takes one port");
    }
    auto port = connect(args[0], c);
    if (!port) {
        return exit_code::kNoController;
    }
    if (json) {
        const Backup identity = backupOf(*port);
        // The software version comes from the settings block, so it is null when that block was
        // not read; the other fields do not depend on it. An ordered_json keeps the keys in the
        // order written here.
        nlohmann::ordered_json out{
            {"port", args[0]},
            {"bootloader", identity.bootloader},
            {"device_id", identity.device_id},
            {"software_version", port->settingsRead()
                                     ? nlohmann::ordered_json(identity.block.version)
                                     : nlohmann::ordered_json()},
            {"largest_packet", port->identity().largest_packet},
            {"erase_row", port->identity().erase_row},
            {"write_block", port->identity().write_block},
            {"identity", identityText(*port)}};
        writeJson(c, out);
    } else {
        c.out << identityText(*port) << '\n';
    }
    return exit_code::kOk;
}

// Shared by get and set, so the settings read and the settings just stored are printed in the same
// form.
void report(const SettingsBlock& block, bool json, CliContext& c) {
    if (json) {
        writeJson(c, settingsJson(block));
    } else {
        c.out << settingsText(block);
    }
}

// Goes through connectWithSettings, since without the settings there would be nothing to print; a
// connection that does not give them ends as kNoController.
int get(const std::vector<std::string>& given, CliContext& c) {
    auto args = given;
    const bool json = takeFlag(args, "--json");
    if (args.size() != 1) {
        return usageError(c, "get takes one port");
    }
    auto port = connectWithSettings(args[0], c);
    if (!port) {
        return exit_code::kNoController;
    }
    report(port->settings().block, json, c);
    return exit_code::kOk;
}

// Applies the edits twice: first to an empty block, to find a bad word before the port is opened,
// then to the settings the controller holds. The status is kOk only when storeSettings answers
// Stored.
int set(const std::vector<std::string>& given, CliContext& c) {
    auto args = given;
    const bool json = takeFlag(args, "--json");
    if (args.empty()) {
        return usageError(c, "set needs a port");
    }
    // A zeroed block to try the edits on. What they make of it is dropped; only the success and
    // the error text count.
    SettingsBlock check{};
    std::string error;
    // The first word is the port and the rest are edits; begin() + 1 is valid because an empty
    // line was refused above.
    const std::vector<std::string> edits(args.begin() + 1, args.end());
    if (!applyEdits(edits, check, error)) {
        return usageError(c, error);  // before any connection: nothing is written
    }
    auto port = connectWithSettings(args[0], c);
    if (!port) {
        return exit_code::kNoController;
    }
    // The last look at a stop signal before the write: a stop here leaves the settings as they
    // were. After this the write and its outcome are seen through.
    if (const int stopped = stopBefore("the settings were written", c); stopped != 0) {
        return stopped;
    }
    // Starts from a copy of what the controller holds, so that the edits are laid over its present
    // values: with fob1=2 alone, the other settings are written back from what was read. The
    // second applyEdits is not checked, as the same edits passed on the empty block.
    SettingsFrame frame = port->settings();
    applyEdits(edits, frame.block, error);
    // Set aside before storeSettings gets the frame, because the HoldsOther case compares what was
    // asked for with what the frame's block holds afterwards.
    const SettingsBlock written = frame.block;
    // Failed and HoldsOther both end with kRefused but tell different things: the first that the
    // settings were not taken, with the line's failure added, the second how the held values
    // differ from those written. Stored alone goes on below the switch.
    switch (storeSettings(*port, frame)) {
        case SettingsWrite::Failed:
            errorMessage(c) << withLineFailure(
                "the controller did not take the new settings: try again", lineFailureText(*port));
            return exit_code::kRefused;
        case SettingsWrite::HoldsOther:
            errorMessage(c) << heldOtherwiseText(written, frame.block);
            return exit_code::kRefused;
        case SettingsWrite::Stored:
            break;
    }
    // Reached only after Stored, so a write that failed or came back different leaves the kept
    // choices in place.
    forgetKeptChoices(c.kept_choices, *port);  // the customer's own choice now
    report(frame.block, json, c);
    // Left out with --json, where a line of plain text after the object would break the output for
    // a parser.
    if (const std::string note = speedRoundingNote(edits); !note.empty() && !json) {
        c.out << note << '\n';
    }
    return exit_code::kOk;
}

// Command lookup, the help and the option check all read this one table. As a std::map it is
// sorted by name, so the help lists backup first and verify last, whatever the order of the
// entries here.
const std::map<std::string, Command>& commands() {
    // Built on the first call and kept for the life of the program, so references and iterators
    // into it stay valid. The values after the function are changes_controller, then needs_port:
    // set, restore and upload give true for the first, while ports and history give false for
    // both.
    static const std::map<std::string, Command> kCommands = {
        {"ports",
         {"ports [--json]\n       lumo-cli ports --probe [PORT...] [--json]",
          {"--json", "--probe"},
          "Lists the serial ports with the name of the device behind each; --json\n"
          "prints them as one JSON object. --probe asks each listed port, and each\n"
          "one named after it, whether a controller answers (with the queries of\n"
          "Connect, which change nothing) and adds its identity, or why none\n"
          "answered. A port held by another program is never opened.",
          ports,
          false,
          false}},
        {"info",
         {"info PORT [--json]",
          {"--json"},
          "Shows the controller's bootloader, device id and software version; --json\n"
          "adds what its bootloader takes: the largest packet (its 10-byte header\n"
          "counted), the erase row and the write block, in bytes.",
          info}},
        {"get",
         {"get PORT [--json]",
          {"--json"},
          "Shows the controller's settings; --json prints them as one JSON object.",
          get}},
        {"set",
         {"set PORT [--json] fob1=1.." + std::to_string(kFobModes) + " fob2=1.." +
              std::to_string(kFobModes) + " open=disable|2|3 close=disable|2|3 speed=N[mph|kmh]",
          {"--json"},
          "Writes the given settings to the controller, reads them back and shows them.\n"
          "Fob modes: 1 One Touch - Normal, 2 Disable One Touch (OEM limits),\n"
          "3 One Touch - Reverse, 4 Valet Mode - disable roof operation.\n"
          "Speed: " +
              speedRange() + " (km/h with the kmh suffix).",
          set,
          true}},
        {"backup",
         {"backup PORT FILE.json [--json]",
          {"--json"},
          "Saves the controller's identity and settings to a new JSON file: the\n"
          "fields by name, the speed limit in mph and km/h, and the raw 12 bytes.",
          backup}},
        {"restore",
         {"restore PORT FILE.json [--force] [--json]",
          {"--force", "--json"},
          "Writes the fobs, remote clicks and speed limit of a backup back and reads\n"
          "the settings back; the software version and the reserved bytes stay the\n"
          "controller's. Values as the controller held them go back whatever they\n"
          "are; a value changed in the file keeps the rules of 'set'. A backup of a\n"
          "controller with another device id is refused unless --force is given.\n"
          "--json prints the settings read back as one JSON object.",
          restore,
          true}},
        {"upload",
         {"upload PORT FILE.hex [--keep-settings[=FILE.json]] [--file-settings] "
          "[--record-by-record] [--json]\n"
          "       lumo-cli upload PORT,PORT...|all FILE.hex [--keep-settings] [--file-settings] "
          "[--record-by-record] [--json]\n"
          "       lumo-cli upload --dry-run [PORT] FILE.hex [--record-by-record] [--json]",
          {"--keep-settings", "--file-settings", "--record-by-record", "--dry-run", "--json"},
          "Checks the whole file before the erase (every record's checksum, every\n"
          "record type, program data only in 0x1000-0x7FFF and the vectors at\n"
          "0x0000-0x001F, EEPROM data within its 256 bytes), erases the controller,\n"
          "writes the update file, checks every acknowledgement and block checksum,\n"
          "restarts the controller and connects to it again. Stops when the\n"
          "controller stops answering, or between two packets on Ctrl-C.\n"
          "The customer's fobs, remote clicks and speed limit are kept: read before the\n"
          "erase, kept until they are back, and written back after the update, as\n"
          "restore does; the version and reserved bytes are the new file's. An upload\n"
          "that did not finish leaves them kept: the same upload run again writes them\n"
          "back. --file-settings takes the update file's settings instead.\n"
          "--keep-settings also saves a copy to a new file first:\n"
          "lumo-settings-DEVICEID-PORT-TIME.json in the current folder (-2, -3 ... added\n"
          "where that name is taken); --keep-settings=FILE.json names it. --dry-run tells\n"
          "what an upload would do without touching the controller. Program records\n"
          "that share a write block go in one packet, never more than one block;\n"
          "--record-by-record sends one record a packet, as the window does with a\n"
          "controller that tells no packet size.\n"
          "Every upload that reached the controller, and every file refused, is\n"
          "recorded in the history ('lumo-cli history'), unless --no-history is given\n"
          "or LUMO_NO_HISTORY=1 is set.\n"
          "Several ports, or all (every port where a controller answers), update their\n"
          "controllers at the same time, each with a lumo-cli of its own: the file is\n"
          "checked once before any is touched, one controller's failure never stops\n"
          "the others, and a table ends it (port, device, software before and after,\n"
          "outcome, the next step for each that failed); --json gives one object a\n"
          "port. Exit status 0 only when every one succeeded, 5 otherwise.",
          upload,
          true}},
        {"verify",
         {"verify PORT FILE.hex [--json]\n       lumo-cli verify PORT,PORT...|all FILE.hex "
          "[--json]",
          {"--json"},
          "Tells whether the controller holds the update file, without erasing or\n"
          "writing anything: every program and EEPROM byte an upload writes is read\n"
          "back and compared with the file's. Only the customer's choices in the\n"
          "settings block are left out; the firmware's bytes of it (version, reserved\n"
          "bytes, the remote byte's bits 6-7) are compared, and the settings are shown.\n"
          "A controller that does not give its program back (no ReadFlash reply, or\n"
          "zeros where the file has other bytes) has its blocks compared by their\n"
          "checksums, and the Compared: line says so: words swapped inside a block\n"
          "pass a checksum. Exit status 0 when the controller holds the file, 5 with\n"
          "the count of blocks that differ and the first differing byte's address\n"
          "otherwise. Several ports, or all, are checked at the same time, and a table\n"
          "tells what each holds.",
          verify}},
        {"history",
         {"history [--json] [--device ID]",
          {"--json", "--device"},
          "Shows the uploads recorded in the history, oldest first: when (UTC), the\n"
          "tool, the port, the controller's device id, its software version before\n"
          "and after, the file and how the upload ended. --json prints every field as\n"
          "one JSON object, the file's size and SHA-256 and the settings block before\n"
          "and after among them; --device ID shows one controller's uploads. The\n"
          "history is $XDG_STATE_HOME/lumo-config/history.jsonl\n"
          "(~/.local/state/lumo-config/history.jsonl without it), one JSON object a\n"
          "line. It holds the customers' settings: it is readable by its owner alone.",
          history,
          false,
          false}},
    };
    return kCommands;
}

// A command line that asked for JSON and failed before its command wrote
// one still gives one: the messages it told and its exit status.
int endedWithJson(int status, CliContext& c) {
    // A command that wrote its object and failed afterwards is left alone, since a second object
    // would make the output unreadable as one JSON text.
    if (!c.json_written) {
        std::string error;
        // The separator goes in only once there is text before it: the messages "a" and "b" become
        // "a", a line break, "b", with none at either end.
        for (const std::string& message : c.messages) {
            error += (error.empty() ? "" : "\n") + message;
        }
        writeJson(c, {{"error", error}, {"exit_status", status}});
    }
    // The status passes through unchanged, so the shell sees the same number as "exit_status"
    // unless judgeOutput replaces it for lost output.
    return status;
}

// The caller chooses the stream: standard help goes to the output, help for an empty line to the
// errors.
void printHelp(std::ostream& out) {
    out << "Usage: lumo-cli [--verbose] [--no-history] [--port=PORT...] COMMAND ...\n"
           "       lumo-cli --version\n"
           "Configures a Lumo Controller on a serial port.\n\nCommands:\n";
    // The prefix is put before the first usage line only; a usage with several forms, such as that
    // of upload, carries "lumo-cli" in its own further lines.
    for (const auto& [name, command] : commands()) {
        out << "  lumo-cli " << command.usage << '\n';
    }
    out << "\nPORT is a name from 'lumo-cli ports' (ttyUSB0, pts/3) or a device path, or auto:\n"
           "the one listed port where a controller answers (none or several: exit status 3).\n"
           "--port=PORT lists a port the system does not (a simulated controller) with them.\n"
           "Uploads are recorded in the history ('lumo-cli history'); --no-history, or\n"
           "LUMO_NO_HISTORY=1, keeps this run's out of it.\n"
           "'lumo-cli COMMAND --help' tells more. Exit status: 0 done, 2 usage error,\n"
           "3 no controller found, 4 settings refused, 5 upload failed, 6 output lost\n"
           "(a full disk; a closed pipe where the controller was changed), 129, 130 or\n"
           "143 stopped by SIGHUP, Ctrl-C or SIGTERM.\n";
}

// The first word that stands as an option the command does not take, and
// after it the option it most likely meant; empty when every word is known.
// An option's value (--device ID) is no option.
std::string unknownOption(const std::vector<std::string>& args, const Command& command) {
    const std::vector<std::string>& options = command.options;
    const auto takes = [&options](const std::string& word) {
        return std::find(options.begin(), options.end(), word) != options.end();
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        // The name is compared without its value: "--keep-settings=a.json" is looked up as
        // "--keep-settings". With no "=" in it, find gives npos and substr keeps the whole word.
        const std::string word = args[i].substr(0, args[i].find('='));
        // A lone "-" is passed over as a plain word, while a bare "--" is long enough to be tested
        // as an option. The test of i keeps args[i - 1] within the vector for the first word.
        if (word.size() < 2 || word[0] != '-' || (i > 0 && args[i - 1] == "--device")) {
            continue;
        }
        if (!takes(word)) {
            std::string text = "'" + args[i] + "'";
            // The search uses the name without its value, while the message quotes the word as it
            // was typed. When nothing comes near, the message ends after the quoted word.
            if (const std::string meant = nearestWord(word, options); !meant.empty()) {
                text += "; did you mean '" + meant + "'?";
            }
            return text;
        }
    }
    return {};
}

// Replaces the port "auto" with the one port where a controller answers;
// false, after saying what was found, when none or more than one does.
bool resolveAutoPort(std::vector<std::string>& args, const Command& command, CliContext& c) {
    // The first word without a leading "--" is taken as the port, so options may stand before it,
    // as in "upload --dry-run auto FILE.hex".
    const auto port = std::find_if(args.begin(), args.end(),
                                   [](const std::string& arg) { return !arg.starts_with("--"); });
    // True here means there is nothing to replace: the command needs no port, no port was given,
    // or it is named otherwise. A missing port is left for the command to report.
    if (!command.needs_port || port == args.end() || *port != kAutoPort) {
        return true;
    }
    *port = autoPort(c);
    // The iterator points into the caller's vector, so the command sees the port that was found;
    // an empty name means that none was settled on.
    return !port->empty();
}

// The command named first, run with the rest of the line.
int runCommand(const std::vector<std::string>& args, CliContext& c) {
    // args[0] exists, because runLine answers an empty line with the help and does not come here.
    const auto command = commands().find(args[0]);
    if (command == commands().end()) {
        return usageError(c, "unknown command '" + args[0] + "'");
    }
    std::vector<std::string> rest(args.begin() + 1, args.end());
    // Tested before the port, so that "info --jsn" is told about the option and not about a port
    // count.
    if (const std::string unknown = unknownOption(rest, command->second); !unknown.empty()) {
        return usageError(c, args[0] + " takes no option " + unknown);
    }
    // Catches only a line with nothing after the command; "info --json" passes and is refused by
    // the command's own count of words.
    if (command->second.needs_port && rest.empty()) {
        return usageError(c, args[0] + " needs a port");
    }
    // Comes after the checks of the words, so a mistyped line is refused without looking for a
    // controller.
    if (!resolveAutoPort(rest, command->second, c)) {
        return exit_code::kNoController;  // nothing was written
    }
    const int status = command->second.run(rest, c);
    // A command that only reads ends as the signal asked once it is done.
    const int signal = c.stopSignal();
    // A command that changes the controller keeps its own status even after a signal, since that
    // tells whether the work was done. For the others Ctrl-C, signal 2, gives the 130 named in the
    // help.
    return signal != 0 && !command->second.changes_controller ? exit_code::kSignalBase + signal
                                                              : status;
}

// Runs the command line; answers its exit status before output is judged.
int runLine(const std::vector<std::string>& args, CliContext& context) {
    // Taken only when it stands alone; with more words after it, "--version" is looked up as a
    // command and refused as unknown.
    if (args.size() == 1 && args[0] == "--version") {
        context.out << "lumo-cli " << context.version << '\n';
        return exit_code::kOk;
    }
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        // Help that was asked for is a result: it goes to the output with kOk. An empty line is a
        // usage error, so the same text goes to the errors and a script reading the output gets
        // nothing.
        printHelp(args.empty() ? context.err : context.out);
        return args.empty() ? exit_code::kUsage : exit_code::kOk;
    }
    const auto command = commands().find(args[0]);
    // Help counts anywhere after the command's name and is looked for before the options are
    // checked, so "set ttyUSB0 fob1=2 --help" prints the help and writes nothing.
    const bool help = std::any_of(args.begin() + 1, args.end(), [](const std::string& arg) {
        return arg == "--help" || arg == "-h";
    });
    // An unknown command with --help falls through to runCommand, which names it as unknown.
    if (command != commands().end() && help) {
        context.out << "Usage: lumo-cli " << command->second.usage << "\n"
                    << command->second.help << '\n';
        return exit_code::kOk;
    }
    // Looked for in the whole line before the command is known, so that even an unknown command or
    // a mistyped option ends with a JSON object.
    if (std::find(args.begin(), args.end(), "--json") == args.end()) {
        return runCommand(args, context);
    }
    // Set before the command runs, since it has to hold from the first thing the command prints.
    context.out_is_terminal = false;  // one JSON object, no progress drawn
    return endedWithJson(runCommand(args, context), context);
}

// Whether the command line only reads: a command that changes nothing on
// the controller, a dry run, the help or the version.
bool onlyReads(const std::vector<std::string>& args) {
    const auto command = args.empty() ? commands().end() : commands().find(args[0]);
    // Only upload lists --dry-run. Beside another command the word is refused by unknownOption
    // before anything runs, so counting that line as one that only reads holds there too.
    return command == commands().end() || !command->second.changes_controller ||
           std::find(args.begin(), args.end(), "--dry-run") != args.end();
}

// Output that could not be written whole (a closed pipe, a full disk) never
// stops the work with the controller; once it is done, the exit status tells
// that its result was lost, unless the status tells a failure already. A
// command line that only reads ends quietly when its reader has gone
// (| head): the reader took what it wanted, and nothing else was lost.
int judgeOutput(int status, const std::vector<std::string>& args, CliContext& c) {
    // Both hooks may be unset, so they are tested before they are called; with no lost_output, the
    // output counts as whole.
    const std::string lost = c.lost_output ? c.lost_output() : std::string();
    if (lost.empty() || (onlyReads(args) && c.reader_gone && c.reader_gone())) {
        return status;
    }
    errorMessage(c) << "the output is incomplete: " << lost;
    // A finished set whose output met a full disk ends with kOutputLost, while an upload that
    // failed keeps its own status, as the failure matters more than the lost text.
    return status == exit_code::kOk ? exit_code::kOutputLost : status;
}

}  // namespace

// runLine is called as an argument, so the command has ended and written its output before
// judgeOutput asks what was lost.
int runCli(const std::vector<std::string>& args, CliContext& context) {
    return judgeOutput(runLine(args, context), args, context);
}

}  // namespace lumo::cli
