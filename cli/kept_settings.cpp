#include "cli/kept_settings.h"

#include <ctime>
#include <filesystem>

#include "os/posix/new_file.h"
#include "settings/customer_choices.h"
#include "settings/settings_difference.h"
#include "update/settings_report.h"
#include "words/port_words.h"
#include "words/settings_words.h"

namespace lumo::cli {
namespace {

// The name, without its extension, of the copy of the settings kept across
// an update, in the current folder. Every controller of a kind tells the
// same device id: the port tells two benches updating in the same second
// apart.
std::string keptSettingsStem(const Backup& saved, const std::string& port) {
    const std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    return "lumo-settings-" + saved.device_id + "-" + portAsFileNamePart(port) + "-" + stamp;
}

}  // namespace

bool saveSettings(const SerialPort& port, const ChoicesAcross& choices, const std::string& named,
                  bool json, UploadRun& run, CliContext& c) {
    std::error_code ignored;
    if (choices.from_earlier_run && !named.empty() && std::filesystem::exists(named, ignored)) {
        run.settings_file = named;  // the earlier run's copy, as it made it
        run.settings_in_store = false;
        return true;
    }
    Backup saved = backupOf(port);
    saved.block = choices.block;
    saved.raw = choices.block;
    std::string error;
    const std::string text = backupJson(saved);
    const std::string made =
        named.empty()
            ? createNewNumberedFile(keptSettingsStem(saved, run.port_name), ".json", text, error)
            : (createNewFile(named, text, error) ? named : "");
    if (made.empty()) {
        errorMessage(c) << error << ": nothing was erased";
        record(run, HistoryOutcome::NotStarted, UploadCause::SettingsNotSaved, error,
               "nothing was erased");
        return false;
    }
    run.settings_file = made;
    run.settings_copy_made = true;
    run.settings_in_store = false;
    if (!json) {
        c.out << "Settings saved to " << made << '\n';
    }
    return true;
}

void tellChoices(const UpdateCourse& course, const UploadPlan& plan, bool json, UploadRun& run,
                 CliContext& c) {
    const ChoicesAcross& choices = course.choices();
    if (choices.state == ChoicesAcross::State::FilesSettings) {
        run.settings_kept.reset();
        // Said from what the controller read back, never from what was meant:
        // the customer's choices it holds now are not those it held before.
        const std::optional<SettingsBlock>& before = run.history.settings_before;
        const std::optional<SettingsBlock>& after = course.settingsAfter();
        const bool replaced = before && after && withCustomersChoices(*after, *before) != *after;
        if (plan.writes_settings && replaced && !json) {
            c.out << "Note: the update file's settings (fobs, remote clicks, speed limit) "
                     "replaced the controller's\n";
        }
        return;
    }
    run.settings_kept = choices.state == ChoicesAcross::State::Kept;
    if (*run.settings_kept) {
        if (!json && course.settingsAfter()) {
            c.out << "Settings kept (the software version is the new file's):\n"
                  << settingsText(*course.settingsAfter());
        }
        return;
    }
    if (!run.stopped && !run.in_bootloader && run.reconnected) {
        switch (choices.why) {
            case ChoicesAcross::Why::Unread:
                errorMessage(c) << "the restarted controller did not send its settings";
                break;
            case ChoicesAcross::Why::NotTaken:
                errorMessage(c) << withLineFailure(
                    "the controller did not take the settings",
                    lineFailureText(choices.port_name, choices.line_failure));
                break;
            case ChoicesAcross::Why::HoldsOther:
                errorMessage(c) << heldOtherwiseText(choices.intended, choices.held);
                break;
            case ChoicesAcross::Why::None:
            case ChoicesAcross::Why::NotReached:
                break;
        }
    }
}

}  // namespace lumo::cli
