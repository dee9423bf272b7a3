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

// Why program blocks were compared by their checksums alone, in words.
const char* sumsOnlyReason(SumsOnlyCause cause) {
    return cause == SumsOnlyCause::NotReadBack
               ? "the controller did not answer ReadFlash"
               : "the controller read its program back as zeros, as a read-protected part does";
}

// How the file's bytes were compared, after "Compared: ".
std::string comparisonText(const FirmwareCheck& check) {
    if (check.sums_only == 0) {
        return "every program and EEPROM byte of the file, read back";
    }
    const std::size_t read_back = check.program_blocks - check.sums_only;
    const std::string which = read_back == 0
                                  ? "the program blocks"
                                  : std::to_string(check.sums_only) + " of the " +
                                        std::to_string(check.program_blocks) + " program blocks";
    return "the EEPROM bytes read back, but only the checksums of " + which + ", as " +
           sumsOnlyReason(check.sums_only_cause) +
           "; a checksum adds words, so words swapped inside a block could pass";
}

const char* sumsOnlyCauseName(SumsOnlyCause cause) {
    return cause == SumsOnlyCause::NotReadBack   ? "ReadFlash not answered"
           : cause == SumsOnlyCause::ReadAsZeros ? "read as zeros"
                                                 : nullptr;
}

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
    result.read_back = check.answered && check.sums_only == 0;
    result.sums_only = check.sums_only;
    if (const char* cause = sumsOnlyCauseName(check.sums_only_cause)) {
        result.sums_only_cause = cause;
    }
    if (check.answered) {
        result.compared = comparisonText(check);
    }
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
        return status;
    }
    c.out << "Compared: " << comparisonText(check) << '\n';
    if (check.holdsFile()) {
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
        *given);
    return {
        app,
        "verify PORT FILE.hex [--json]\n       lumo-cli verify PORT,PORT...|all FILE.hex [--json]",
        given, [given](CliContext& c) { return verify(*given, c); }};
}

}  // namespace lumo::cli
