#include "cli/commands.h"

#include <deque>
#include <functional>
#include <map>

#include "cli/settings_edits.h"
#include "cli/settings_report.h"
#include "device/connect.h"
#include "device/port_advice.h"
#include "update/update_catalogue.h"
#include "update/upload_check.h"
#include "update/upload_engine.h"

namespace lumo::cli {
namespace {

constexpr std::uint32_t kTickMs = 10;  // the window's upload timer period

struct Command {
    const char* usage;  // after "lumo-cli "
    const char* help;
    std::function<int(const std::vector<std::string>&, CliContext&)> run;
};

int usageError(CliContext& c, const std::string& message) {
    c.err << "lumo-cli: " << message << " (see 'lumo-cli --help')\n";
    return exit_code::kUsage;
}

std::unique_ptr<SerialPort> connect(const std::string& port, CliContext& c) {
    OpenFailure failure = OpenFailure::None;
    auto connected = connectDevice(c.naming.portForCommandLine(port), c.device, &failure);
    if (const std::string advice = portAdvice(port, failure); !advice.empty()) {
        c.err << "lumo-cli: " << advice << '\n';
    } else if (!connected) {
        c.err << "lumo-cli: no controller found on " << port
              << ": check the cable and that no other program holds the port\n";
    }
    return connected;
}

int ports(const std::vector<std::string>&, CliContext& c) {
    std::vector<PortEntry> entries;
    c.ports.read(entries);
    for (const auto& entry : entries) {
        if (!entry.name.empty()) {
            c.out << entry.name << '\t' << entry.description << '\n';
        }
    }
    return exit_code::kOk;
}

int info(const std::vector<std::string>& args, CliContext& c) {
    auto port = connect(args[0], c);
    if (!port) {
        return exit_code::kNoController;
    }
    c.out << port->m_identity << '\n';
    return exit_code::kOk;
}

bool wantsJson(std::vector<std::string>& args) {
    const auto json = std::find(args.begin(), args.end(), "--json");
    if (json == args.end()) {
        return false;
    }
    args.erase(json);
    return true;
}

// The port's settings, when the probe could read them.
std::unique_ptr<SerialPort> connectWithSettings(const std::string& name, CliContext& c) {
    auto port = connect(name, c);
    if (port && !port->m_settings_read) {
        c.err << "lumo-cli: the controller on " << name
              << " did not send its settings: try again, or restart the controller\n";
        port.reset();
    }
    return port;
}

void report(const SettingsBlock& block, bool json, CliContext& c) {
    c.out << (json ? settingsJson(block) : settingsText(block));
}

int get(const std::vector<std::string>& given, CliContext& c) {
    auto args = given;
    const bool json = wantsJson(args);
    if (args.size() != 1) {
        return usageError(c, "get takes one port");
    }
    auto port = connectWithSettings(args[0], c);
    if (!port) {
        return exit_code::kNoController;
    }
    report(port->m_settings.block, json, c);
    return exit_code::kOk;
}

int set(const std::vector<std::string>& given, CliContext& c) {
    auto args = given;
    const bool json = wantsJson(args);
    if (args.empty()) {
        return usageError(c, "set needs a port");
    }
    SettingsBlock check{};
    std::string error;
    const std::vector<std::string> edits(args.begin() + 1, args.end());
    if (!applyEdits(edits, check, error)) {
        return usageError(c, error);  // before any connection: nothing is written
    }
    auto port = connectWithSettings(args[0], c);
    if (!port) {
        return exit_code::kNoController;
    }
    SettingsFrame frame = port->m_settings;
    applyEdits(edits, frame.block, error);
    if (!port->writeSettings(frame)) {
        c.err << "lumo-cli: the controller did not take the new settings: try again\n";
        return exit_code::kRefused;
    }
    report(frame.block, json, c);
    return exit_code::kOk;
}

// Progress as a bar on a terminal, as a line every tenth otherwise.
class Progress final : public UploadObserver {
public:
    Progress(CliContext& c, int lines) : m_c(c), m_lines(lines) {}

    void lineConsumed(int line_counter) override {
        const int percent = m_lines == 0 ? 100 : line_counter * 100 / m_lines;
        if (m_c.out_is_terminal) {
            const int filled = percent * 40 / 100;
            m_c.out << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
                    << std::string(static_cast<std::size_t>(40 - filled), '.') << "] " << percent
                    << "% " << line_counter << "/" << m_lines << std::flush;
            m_bar_open = true;
        } else if (percent / 10 > m_last_tenth) {
            m_last_tenth = percent / 10;
            m_c.out << "Progress: " << percent << "% (" << line_counter << "/" << m_lines
                    << " lines)\n";
        }
    }

    void showStatus(std::string_view text) override {
        endBar();
        m_c.out << text << '\n';
    }

    void endBar() {
        if (m_bar_open) {
            m_c.out << '\n';
            m_bar_open = false;
        }
    }

private:
    CliContext& m_c;
    int m_lines;
    int m_last_tenth = 0;
    bool m_bar_open = false;
};

int upload(const std::vector<std::string>& args, CliContext& c) {
    if (args.size() != 2) {
        return usageError(c, "upload takes a port and an update file");
    }
    const auto file = loadUpdateFile(args[1]);
    if (!file) {
        return usageError(c, args[1] +
                                 " is not an update file: it must hold Intel HEX record "
                                 "lines and end with :00000001FF");
    }
    if (const std::string refusal = uploadRefusal(*file); !refusal.empty()) {
        c.err << "lumo-cli: " << args[1] << ": " << refusal << '\n';
        return exit_code::kUsage;
    }
    auto port = connect(args[0], c);
    if (!port) {
        return exit_code::kNoController;
    }
    UploadEngine engine(c.device.diagnostics);
    if (!engine.erase(*port)) {
        c.err << "lumo-cli: " << upload_text::kEraseFailed << ": nothing was changed\n";
        return exit_code::kUploadFailed;
    }
    c.out << file->caption << '\n';
    std::deque<std::string> queue(file->lines.begin(), file->lines.end());
    int counter = 0;
    Progress progress(c, static_cast<int>(queue.size()));
    engine.start();
    auto outcome = UploadEngine::TickOutcome::Continue;
    while ((outcome = engine.uploadTick(*port, queue, counter, progress)) ==
           UploadEngine::TickOutcome::Continue) {
        c.device.clock.sleepMs(kTickMs);
    }
    progress.endBar();
    if (outcome == UploadEngine::TickOutcome::ErrorStop) {
        c.err << "lumo-cli: upload stopped at line " << counter << ": " << engine.failure()
              << "; the controller was not restarted\n";
        return exit_code::kUploadFailed;
    }
    const bool matched = engine.finishUpload(port, c.device, progress);
    c.out << (matched ? "Checksum: matching" : "Checksum: not matching") << '\n';
    c.out << (port ? "Reconnected: " + port->m_identity
                   : std::string("Could not find COM port connection with device"))
          << '\n';
    if (engine.severity() > UploadSeverity::Warning) {
        c.err << "lumo-cli: upload failed: " << engine.failure() << '\n';
        return exit_code::kUploadFailed;
    }
    if (!port) {
        c.err << "lumo-cli: the controller was restarted but did not answer again\n";
        return exit_code::kNoController;
    }
    if (engine.severity() == UploadSeverity::Warning) {
        c.err << "lumo-cli: upload finished; " << engine.failure() << '\n';
        return exit_code::kUploadWarnings;
    }
    c.out << upload_text::kFinished << '\n';
    return exit_code::kOk;
}

const std::map<std::string, Command>& commands() {
    static const std::map<std::string, Command> kCommands = {
        {"ports",
         {"ports", "Lists the serial ports with the name of the device behind each.", ports}},
        {"info",
         {"info PORT", "Shows the controller's bootloader, device id and software version.", info}},
        {"get",
         {"get PORT [--json]",
          "Shows the controller's settings; --json prints them as one JSON object.", get}},
        {"set",
         {"set PORT [--json] fob1=1..4 fob2=1..4 open=disable|2|3 close=disable|2|3 "
          "speed=N[mph|kmh]",
          "Writes the given settings to the controller, reads them back and shows them.\n"
          "Fob modes: 1 One Touch - Normal, 2 Disable One Touch (OEM limits),\n"
          "3 One Touch - Reverse, 4 Valet Mode - disable roof operation.\n"
          "Speed: 0 to 30 mph, or 0 to 48 km/h with the kmh suffix.",
          set}},
        {"upload",
         {"upload PORT FILE.hex",
          "Checks the file (every record's checksum, no program data beyond the\n"
          "erased 0x1000-0x7FFF), erases the controller, writes the update file,\n"
          "checks every acknowledgement and block checksum, restarts the controller\n"
          "and connects to it again. Stops when the controller stops answering.",
          upload}},
    };
    return kCommands;
}

void printHelp(std::ostream& out) {
    out << "Usage: lumo-cli [--verbose] COMMAND ...\n"
           "Configures a Lumo Controller on a serial port.\n\nCommands:\n";
    for (const auto& [name, command] : commands()) {
        out << "  lumo-cli " << command.usage << '\n';
    }
    out << "\nPORT is a name from 'lumo-cli ports' (ttyUSB0, pts/3) or a device path.\n"
           "'lumo-cli COMMAND --help' tells more. Exit status: 0 done, 2 usage error,\n"
           "3 no controller found, 4 settings refused, 5 upload failed, 6 upload\n"
           "finished with a warning (data below 0x1000 that the bootloader keeps).\n";
}

}  // namespace

int runCli(const std::vector<std::string>& args, CliContext& context) {
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        printHelp(args.empty() ? context.err : context.out);
        return args.empty() ? exit_code::kUsage : exit_code::kOk;
    }
    const auto command = commands().find(args[0]);
    if (command == commands().end()) {
        return usageError(context, "unknown command '" + args[0] + "'");
    }
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (std::find(rest.begin(), rest.end(), "--help") != rest.end()) {
        context.out << "Usage: lumo-cli " << command->second.usage << "\n"
                    << command->second.help << '\n';
        return exit_code::kOk;
    }
    const bool takes_port = args[0] != "ports";
    if (takes_port && rest.empty()) {
        return usageError(context, args[0] + " needs a port");
    }
    if (!takes_port && !rest.empty()) {
        return usageError(context, "ports takes no arguments");
    }
    if (args[0] == "info" && rest.size() != 1) {
        return usageError(context, "info takes one port");
    }
    return command->second.run(rest, context);
}

}  // namespace lumo::cli
