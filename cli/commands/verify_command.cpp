#include "cli/commands/verify_command.h"

#include <nlohmann/json.hpp>

#include "cli/port_results.h"
#include "cli/printable_text.h"
#include "cli/several_ports.h"
#include "cli/upload_texts.h"
#include "device/connect.h"
#include "update/firmware_check.h"
#include "update/input_file.h"
#include "update/record_packing.h"
#include "update/settings_report.h"
#include "update/sha256.h"
#include "update/update_catalogue.h"
#include "update/upload_check.h"
#include "words/file_words.h"
#include "words/identity_words.h"
#include "words/numbers/number_words.h"
#include "words/refusal_words.h"

namespace lumo::cli {
namespace {

// The result: as one JSON object, or in lines; answers the exit status.
int tellCheck(const std::string& port_name, const std::string& path, const UpdateFile& file,
              const FirmwareCheck& check, const SerialPort& port, bool json, CliContext& c) {
    const int status = !check.answered     ? exit_code::kNoController
                       : check.holdsFile() ? exit_code::kOk
                                           : exit_code::kUploadFailed;
    const IdentityCodes codes = identityCodes(port.identity());
    CheckResult result;
    result.port = port_name;
    result.identity = identityText(port);
    result.bootloader = codes.bootloader;
    result.device_id = codes.device_id;
    result.software_version = port.settings().block.version;
    result.file = path;
    result.caption = updateFileCaption(file.version);
    result.answered = check.answered;
    result.blocks = check.blocks;
    result.differing = check.differing;
    if (check.differing > 0) {
        result.first_difference = hexAddress(check.first_difference);
    }
    result.holds_file = check.holdsFile();
    result.settings = settingsJson(port.settings().block);
    result.exit_status = status;
    writeResult(c, result);
    if (json) {
        writeJson(c, result);
        return status;
    }
    c.out << identityText(port) << '\n' << settingsText(port.settings().block);
    if (!check.answered) {
        errorMessage(c) << "the controller stopped answering after " << check.blocks
                        << " blocks compared; nothing was written";
    } else if (check.holdsFile()) {
        c.out << "The controller holds " << printable(path) << " ("
              << updateFileCaption(file.version) << "): all " << check.blocks << " blocks match\n";
    } else {
        errorMessage(c) << "the controller does not hold " << path << ": " << check.differing
                        << " of " << check.blocks << " blocks differ, the first at "
                        << hexAddress(check.first_difference) << "; to write it: lumo-cli upload "
                        << shellWord(port_name) << ' ' << shellWord(path);
    }
    return status;
}

}  // namespace

int verify(const CommandWords& line, CliContext& c) {
    const Args& args = line.words;
    const bool json = line.json;
    if (args.size() != 2) {
        return usageError(
            c, "verify takes a port, or several, and an update file" + severalPortsHint(args));
    }
    const std::string& path = args[1];
    std::string bytes;
    if (const InputProblem problem = readInputFile(path, kMaxUpdateFileBytes, bytes)) {
        return usageError(c, inputRefusal(path, problem, "an update file"));
    }
    if (!sameFileAsChecked(path, bytes, c)) {
        return exit_code::kUsage;
    }
    FileRejection rejection;
    const std::optional<UpdateFile> file = acceptUpdateText(bytes, &rejection);
    if (!file) {
        return usageError(c, path + " is " + notAnUpdateFileText(rejection));
    }
    // Decoded once: the records checked are those compared.
    const UploadPlan plan = planUpload(*file);
    if (const std::string refusal = uploadRefusal(plan); !refusal.empty()) {
        errorMessage(c) << path << ": " << refusal;
        return exit_code::kUsage;
    }
    if (namesSeveralPorts(args[0])) {
        const std::vector<std::string> ports = portsNamed(args[0], c);
        if (ports.empty()) {
            return noPortsStatus(args[0], c);
        }
        return verifyOnPorts(ports, {path}, sha256Hex(bytes), json, c);
    }
    const auto port = connectWithSettings(args[0], c);
    if (!port) {
        return exit_code::kNoController;
    }
    const std::vector<UploadStep> steps =
        packRecords(plan.records, writeGeometry(port->identity()));
    return tellCheck(args[0], path, *file, checkFirmware(*port, steps), *port, json, c);
}

Command verifyCommand(CLI::App& line) {
    auto given = std::make_shared<CommandWords>();
    CLI::App* app = declareCommand(
        line, "verify",
        "Tells whether the controller holds the update file, without erasing or\n"
        "writing anything: the checksum of every program block the upload would\n"
        "write, and the file's EEPROM bytes read back. The customer's choices in the\n"
        "settings block are left out; the firmware's bytes of it (version, reserved\n"
        "bytes, the remote byte's bits 6-7) are compared, and the settings are shown.\n"
        "Exit status 0 when the controller holds the file, 5 with the count of\n"
        "blocks that differ and the first one's address otherwise. Several ports,\n"
        "or all, are checked at the same time, and a table tells what each holds.",
        *given);
    return {
        app,
        "verify PORT FILE.hex [--json]\n       lumo-cli verify PORT,PORT...|all FILE.hex [--json]",
        given, [given](CliContext& c) { return verify(*given, c); }};
}

}  // namespace lumo::cli
