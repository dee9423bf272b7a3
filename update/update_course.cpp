#include "update/update_course.h"

#include <cctype>

#include "device/bootloader.h"
#include "settings/customer_choices.h"
#include "update/settings_backup.h"
#include "words/numbers/number_words.h"

namespace lumo {
namespace {

// Readings of the settings block the line may lose: after the first, each
// comes after the controller was brought back to the start of a frame.
constexpr int kSettingsReadings = 3;

std::string deviceIdOf(const SerialPort& port) {
    return identityCodes(port.identity()).device_id;
}

// The settings block read again, after the line was brought back to the
// start of a frame: a lost or cut reply is asked once more.
bool readSettingsAgain(SerialPort& port, SettingsFrame& frame) {
    for (int reading = 1; reading < kSettingsReadings; ++reading) {
        if (!bringToFrameStart(port)) {
            return false;
        }
        if (readSettingsBlock(port, frame) == FixedReply::Answer) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string portAsFileNamePart(const std::string& port) {
    constexpr std::size_t kMostLetters = 40;
    std::string part = port.starts_with("/dev/") ? port.substr(5) : port;
    for (char& letter : part) {
        const auto byte = static_cast<unsigned char>(letter);
        if (!std::isalnum(byte) && letter != '.' && letter != '_' && letter != '-') {
            letter = '-';
        }
    }
    return part.size() > kMostLetters ? part.substr(part.size() - kMostLetters) : part;
}

std::string keptChoicesKey(const std::string& device_id, const std::string& port_name) {
    return "lumo-settings-" + device_id + "-" + portAsFileNamePart(port_name);
}

UpdateCourse::UpdateCourse(Diagnostics& diagnostics, KeptChoicesStore* store)
    : m_engine(diagnostics), m_store(store) {}

CourseStart UpdateCourse::prepare(SerialPort& port, const UploadPlan& plan,
                                  const CourseOptions& options, const SettingsBlock& held,
                                  const std::string& identity) {
    m_choices = {};
    m_reconnected = false;
    m_engine_stopped = false;
    m_settings_after.reset();
    m_plan = &plan;
    m_options = options;
    m_refusals = refusalsOf(plan);
    if (!m_refusals.empty()) {
        return CourseStart::Refused;
    }
    m_key = keptChoicesKey(deviceIdOf(port), port.portNumber().displayName());
    if (options.keep_customers_choices) {
        keepChoices(port, held, identity);
    }
    return CourseStart::Ready;
}

void UpdateCourse::cancel() {
    if (m_store != nullptr && !m_choices.from_earlier_run &&
        m_choices.state == ChoicesAcross::State::NotWrittenBack) {
        m_store->drop(m_key);
    }
    m_choices.place.clear();
}

CourseStart UpdateCourse::erase(SerialPort& port) {
    switch (m_engine.erase(port, kApplicationEraseWait)) {
        case UploadEngine::EraseOutcome::NotSent:
            cancel();  // nothing changed: the controller holds them still
            return CourseStart::EraseNotSent;
        case UploadEngine::EraseOutcome::Unconfirmed:
            return CourseStart::EraseUnconfirmed;
        case UploadEngine::EraseOutcome::Done:
            break;
    }
    m_steps_made =
        packRecords(m_plan->records,
                    m_options.record_by_record ? WriteGeometry{} : writeGeometry(port.identity()));
    m_queue.assign(m_steps_made.begin(), m_steps_made.end());
    m_line_counter = 0;
    m_engine.start();
    return CourseStart::Started;
}

void UpdateCourse::keepChoices(SerialPort& port, const SettingsBlock& held,
                               const std::string& identity) {
    m_choices.state = ChoicesAcross::State::NotWrittenBack;
    m_choices.why = ChoicesAcross::Why::NotReached;
    m_choices.block = held;
    if (m_store == nullptr) {
        return;  // kept for this run alone
    }
    // An earlier run that did not finish left the customer's choices: the
    // controller's own block may be the file's by now, or half written.
    if (const std::optional<std::string> text = m_store->find(m_key)) {
        Backup earlier;
        std::string error;
        if (readBackup(*text, earlier, error) && earlier.device_id == deviceIdOf(port)) {
            m_choices.block = earlier.raw.value_or(earlier.block);
            m_choices.from_earlier_run = true;
            m_choices.place = m_store->place(m_key);
            return;
        }
    }
    Backup backup = backupOf(port, identity);
    backup.block = held;
    backup.raw = held;
    // Where they cannot be kept between runs, this run still writes them
    // back; the surface says that a stop would lose them.
    if (m_store->keep(m_key, backupJson(backup), m_choices.keep_error)) {
        m_choices.place = m_store->place(m_key);
    }
}

UploadEngine::TickOutcome UpdateCourse::tick(SerialPort& port, UploadObserver& observer) {
    return m_engine.uploadTick(port, m_queue, m_line_counter, observer);
}

void UpdateCourse::stopped() {
    m_engine_stopped = true;
}

void UpdateCourse::finish(std::unique_ptr<SerialPort>& port, const DeviceContext& context,
                          UploadObserver& observer) {
    m_engine.finishUpload(port, context, observer);
    if (m_engine.leftInBootloader()) {
        return;  // the program to be made whole first; the choices stay kept
    }
    m_reconnected = port != nullptr;
    if (!port) {
        return;
    }
    if (port->settingsRead()) {
        m_settings_after = port->settings().block;
    }
    if (m_choices.state == ChoicesAcross::State::FilesSettings) {
        if (m_store != nullptr) {
            m_store->drop(m_key);  // the file's settings were asked for instead
        }
        return;
    }
    observer.phaseBegun(UploadPhase::WritingBack);
    writeChoicesBack(*port);
}

void UpdateCourse::writeChoicesBack(SerialPort& port) {
    SettingsFrame held = port.settings();
    if (!port.settingsRead() && !readSettingsAgain(port, held)) {
        m_choices.why = ChoicesAcross::Why::Unread;
        return;
    }
    m_settings_after = held.block;
    SettingsFrame result;
    SettingsBlock intended = withCustomersChoices(held.block, m_choices.block);
    SettingsWrite stored = SettingsWrite::Stored;
    result = held;
    if (intended != held.block) {
        stored = writeCustomersChoices(port, held, m_choices.block, result, intended);
    }
    if (stored == SettingsWrite::Failed) {
        // The write may have taken with its read-back lost: read again
        // before saying that it failed.
        SettingsFrame again;
        if (readSettingsAgain(port, again)) {
            result = again;
            stored = again.block == intended ? SettingsWrite::Stored : SettingsWrite::HoldsOther;
        }
    }
    if (stored == SettingsWrite::Failed) {
        m_choices.why = ChoicesAcross::Why::NotTaken;
        m_choices.line_failure = port.lineFailure();
        m_choices.port_name = port.portNumber().displayName();
        return;
    }
    m_settings_after = result.block;
    if (stored == SettingsWrite::HoldsOther) {
        m_choices.why = ChoicesAcross::Why::HoldsOther;
        m_choices.intended = intended;
        m_choices.held = result.block;
        return;
    }
    m_choices.state = ChoicesAcross::State::Kept;
    m_choices.why = ChoicesAcross::Why::None;
    if (m_store != nullptr) {
        m_store->drop(m_key);  // back where they belong
    }
    m_choices.place.clear();
}

UploadCause UpdateCourse::endCause() const {
    if (m_engine.failure().failed()) {
        return causeOf(m_engine.failure());
    }
    if (!m_reconnected) {
        return UploadCause::NotReconnected;
    }
    if (m_choices.state == ChoicesAcross::State::NotWrittenBack) {
        return UploadCause::SettingsNotRestored;
    }
    return UploadCause::None;
}

HistoryOutcome UpdateCourse::historyOutcome() const {
    return m_engine_stopped ? HistoryOutcome::Stopped : outcomeAtEnd(m_engine.report());
}

void forgetKeptChoices(KeptChoicesStore* store, const SerialPort& port) {
    if (store != nullptr) {
        store->drop(keptChoicesKey(deviceIdOf(port), port.portNumber().displayName()));
    }
}

}  // namespace lumo
