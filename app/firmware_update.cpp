// The update file list and the upload: Load erases the controller and starts
// the 10 ms timer, each tick hands the engine one step, and the end restarts
// the controller and connects to it again.
#include <chrono>

#include "app/main_window.h"
#include "app/window_texts.h"
#include "platform/utf8_text.h"
#include "update/input_file.h"
#include "words/file_words.h"
#include "words/identity_words.h"
#include "words/port_words.h"
#include "words/refusal_words.h"
#include "words/upload_words.h"

namespace lumo {

using namespace main_ids;

void ROviderevidIri::scanUpdateFiles() {
    for (const FoundFile& found : m_services.update_files.find()) {
        std::optional<CatalogueEntry> file = listUpdateFile(found.path);
        if (!file) {
            continue;  // left out without a word
        }
        showText(kStatusLine, {updateFileCaption(file->version), {}});
        // A name is bytes: a line break or an escape in it is shown as \xHH, on one line.
        const int index = m_update_list.AddString(printable(found.name));
        m_update_list.SetItemData(index, static_cast<std::intptr_t>(m_update_files.size()));
        m_update_files.push_back(std::move(*file));
        m_update_sources.push_back(found);
    }
    if (m_update_list.GetCount() == 0) {
        m_update_list.AddString(window_text::kNoUpdateFiles);
        showText(kStatusLine, noUpdateFilesText(printable(m_services.update_files.folder())));
    }
    m_update_list.SetCurSel(0);
    OnSelchangeUpdateFile();
    m_files_available = !m_update_files.empty();
}

std::intptr_t ROviderevidIri::selectedEntry() const {
    const int selection = m_update_list.GetCurSel();
    if (m_update_files.empty() || selection < 0) {
        return -1;
    }
    const std::intptr_t entry = m_update_list.GetItemData(selection);
    if (entry < 0 || static_cast<std::size_t>(entry) >= m_update_files.size()) {
        return -1;
    }
    return entry;
}

const CatalogueEntry* ROviderevidIri::selectedUpdateFile() const {
    const std::intptr_t entry = selectedEntry();
    return entry < 0 ? nullptr : &m_update_files[static_cast<std::size_t>(entry)];
}

std::optional<UpdateFile> ROviderevidIri::chosenFileAsRead() {
    const auto entry = static_cast<std::size_t>(selectedEntry());
    const FoundFile& source = m_update_sources[entry];
    // Read once, as bytes: what is sent is what the history names.
    std::string bytes;
    const bool readable = !readInputFile(source.path, kMaxUpdateFileBytes, bytes);
    m_history.file =
        readable ? uploadedFile(source.name, bytes) : UploadedFile{source.name, {}, {}};
    std::optional<UpdateFile> now = readable ? acceptUpdateText(bytes) : std::nullopt;
    if (!now) {
        endLoad(HistoryOutcome::NotStarted, UploadCause::FileUnreadable,
                "the update file can no longer be read",
                updateFileUnreadableText(printable(source.name)));
        return std::nullopt;
    }
    if (m_update_files[entry].sameLinesAs(*now)) {
        return now;
    }
    // The list keeps its names; the entry takes what the file holds now.
    m_update_files[entry] = catalogueEntry(*now);
    resetQueue(m_update_files[entry].lines);
    endLoad(HistoryOutcome::NotStarted, UploadCause::FileChanged,
            "the update file changed since it was read",
            updateFileChangedText(printable(source.name),
                                  updateFileCaption(m_update_files[entry].version)));
    return std::nullopt;
}

void ROviderevidIri::resetQueue(std::size_t lines) {
    m_course.clearQueue();
    m_progress.SetRange32(0, static_cast<int>(lines));
    m_progress.SetPos(0);
    m_line_counter = 0;
}

void ROviderevidIri::OnSelchangeUpdateFile() {
    if (m_upload_timer != 0) {
        // The queue belongs to the upload that runs: the choice goes back to
        // its file, so two files never mix in the controller.
        for (int i = 0; i < m_update_list.GetCount(); ++i) {
            if (m_update_list.GetItemData(i) == m_upload_entry) {
                m_update_list.SetCurSel(i);
            }
        }
        return;
    }
    const CatalogueEntry* file = selectedUpdateFile();
    if (file == nullptr) {
        return;
    }
    resetQueue(file->lines);
    showText(kStatusLine, {updateFileCaption(file->version), {}});
}

MessageResult ROviderevidIri::OnSelchangeUpdateFileMessage(const Message&) {
    OnSelchangeUpdateFile();
    return {true, 0};
}

MessageResult ROviderevidIri::OnLoad(const Message&) {
    if (!m_data_port || selectedEntry() < 0 || m_upload_timer != 0) {
        return {true, 0};
    }
    beginHistory();
    // What is sent is what the file holds now, and what its version said.
    const std::optional<UpdateFile> file = chosenFileAsRead();
    if (!file) {
        return {true, 0};
    }
    // A damaged file, or one with program data the erase does not reach, is
    // never started: the controller keeps the firmware it has. Its records,
    // decoded once for the plan, are what the upload sends: packed where
    // the controller tells a packet size, within one write block, a third of
    // the round trips; otherwise record by record.
    const UploadPlan plan = planUpload(*file);
    CourseOptions options;
    options.record_by_record = !writeGeometry(m_data_port->identity()).allowsPacking();
    options.keep_customers_choices = !m_use_file_settings;
    if (m_course.prepare(*m_data_port, plan, options, m_settings_frame.block,
                         identityText(*m_data_port)) == CourseStart::Refused) {
        const UploadRefusal& refusal = m_course.refusals().front();
        endLoad(HistoryOutcome::NotStarted, UploadCause::FileRefused, refusalReason(refusal),
                refusalText(refusal));
        return {true, 0};
    }
    const CourseStart erased = m_course.erase(*m_data_port);
    const std::string line_failure = lineFailureText(m_course.engine().failure());
    if (erased == CourseStart::EraseNotSent) {
        surface().messageBox(kEraseNotSent);
        if (!line_failure.empty()) {
            // Nothing changed, and the status line claims nothing: the line's
            // reason goes to the debug output.
            m_services.device.diagnostics.debug(withLineFailure(kEraseNotSent, line_failure) +
                                                "\n");
        }
        const std::string note =
            recordLoad(HistoryOutcome::NotStarted, UploadCause::EraseNotSent,
                       withLineFailure(kEraseNotSent, line_failure), "nothing was changed");
        if (!note.empty()) {
            showStatus(ShownText(m_status_text), note);  // a copy: showing replaces it
        }
        return {true, 0};
    }
    if (erased == CourseStart::EraseUnconfirmed) {
        // The command went out: the controller may be erased already, and
        // only a whole upload gives it its firmware back.
        const ShownText unconfirmed = uploadStatusText(UploadStatus::EraseUnconfirmed);
        endLoad(HistoryOutcome::Stopped, UploadCause::EraseUnconfirmed,
                withLineFailure(kEraseUnconfirmed, line_failure),
                withKeptChoices(withLineFailure(unconfirmed, line_failure), m_course.choices()));
        surface().messageBox(unconfirmed.full());
        return {true, 0};
    }
    // The queue was filled from the chosen file here, so the erased
    // controller always receives that whole file.
    resetQueue(plan.lines);
    m_course.queue().assign(m_course.stepsMade().begin(), m_course.stepsMade().end());
    m_upload_entry = m_update_list.GetItemData(m_update_list.GetCurSel());
    enableControls(false);
    showStatusLine(false);
    surface().setEnabled(kLoad, false);
    surface().setEnabled(kClose, false);
    m_upload_timer = surface().setTimer(UPLOAD_TIMER_ID, UploadEngine::kTickPeriodMs);
    if (m_upload_timer == 0) {
        // No timer, no upload: never leave Close disabled, and say so.
        abortUpload(UploadStatus::NotStarted);
    }
    return {true, 0};
}

void ROviderevidIri::lineConsumed(int line_counter) {
    m_line_counter = line_counter;
    m_progress.SetPos(line_counter);
}

// A failure met on the way, named short as the most serious one so far.
void ROviderevidIri::failureMet(const UploadFailure& failure) {
    showText(kStatusLine, uploadFailureText(failure, m_course.engine().severity()));
}

void ROviderevidIri::reportConcluded(const UploadReport& report) {
    traceReport(report, m_services.device.diagnostics);
}

void ROviderevidIri::stopUploadTimer() {
    endCloseRefusal();
    if (m_upload_timer != 0) {
        surface().killTimer(m_upload_timer);
    }
    m_upload_timer = 0;
    surface().setEnabled(kClose, true);
}

void ROviderevidIri::abortUpload(UploadStatus reason) {
    stopUploadTimer();
    m_course.stopped();
    showStatusLine(true);
    endLoad(HistoryOutcome::Stopped, UploadCause::TimerNotStarted,
            "the upload's timer did not start",
            withKeptChoices(uploadStatusText(reason), m_course.choices()));
}

void ROviderevidIri::uploadTick() {
    if (!m_data_port) {
        return;
    }
    const auto outcome = m_course.tick(*m_data_port, *this);
    if (outcome == UploadEngine::TickOutcome::Continue) {
        return;
    }
    stopUploadTimer();
    if (outcome == UploadEngine::TickOutcome::ErrorStop) {
        // The remaining lines (or packets) stay queued; the controller is not
        // restarted.
        m_course.stopped();
        showStatusLine(true);
        const UploadFailure& failure = m_course.engine().failure();
        endLoad(HistoryOutcome::Stopped, causeOf(failure), failureReason(failure),
                withKeptChoices(uploadStoppedText(failure), m_course.choices()));
        return;
    }
    finishUpload();
}

void ROviderevidIri::finishUpload() {
    showStatusLine(true);
    m_course.finish(m_data_port, m_services.device, *this);
    m_history.written_again = m_course.engine().report().written_again.count;
    if (m_course.leftInBootloader()) {
        // Not restarted: the port stays open on the bootloader, and, as
        // after a stop, Disconnect and Connect make Load ready again.
        endLoad(m_course.historyOutcome(), m_course.endCause(), endReason(m_course),
                endOfUploadText());
        return;
    }
    showConnectionResult();
    enableControls(m_data_port != nullptr);
    if (m_data_port) {
        takeSettingsFromPort();
        if (m_course.settingsAfter()) {
            // What the controller holds once the customer's choices went back.
            m_settings_frame.block = *m_course.settingsAfter();
            showSettings();
        }
    }
    m_history.settings_after = m_course.settingsAfter();
    endLoad(m_course.historyOutcome(), m_course.endCause(), endReason(m_course), endOfUploadText());
    surface().setEnabled(kLoad, false);
}

ShownText ROviderevidIri::endOfUploadText() const {
    const UploadFailure& failure = m_course.engine().failure();
    const UploadReport& report = m_course.engine().report();
    // The most serious failure met on the way stays in view: the end never
    // reads as success.
    ShownText text = m_course.leftInBootloader() ? uploadDamagedText(failure, true)
                     : failure.failed()          ? uploadDamagedText(failure, false)
                     : m_data_port
                         ? withWrittenAgain(uploadStatusText(UploadStatus::Finished), report)
                         : withWrittenAgain(uploadStatusText(UploadStatus::NotReconnected), report);
    return withKeptChoices(text, m_course.choices());
}

void ROviderevidIri::beginHistory() {
    m_history = HistoryEntry{};
    m_history.time = utcTimeText(std::chrono::system_clock::now());
    m_history.tool = m_services.tool;
    m_history.tool_version = m_services.tool_version;
    m_history.port = m_data_port->portNumber().displayName();
    takeController(m_history, *m_data_port);
    if (m_data_port->settingsRead()) {
        m_history.settings_before = m_settings_frame.block;  // as changed in the window since
    }
}

std::string ROviderevidIri::recordLoad(HistoryOutcome outcome, UploadCause cause,
                                       std::string reason, std::string state) {
    if (m_services.history == nullptr) {
        return {};
    }
    m_history.outcome = outcome;
    m_history.cause = cause;
    m_history.reason = std::move(reason);
    m_history.state = std::move(state);
    std::string error;
    return m_services.history->append(historyLine(m_history), error) ? std::string() : error;
}

void ROviderevidIri::endLoad(HistoryOutcome outcome, UploadCause cause, std::string reason,
                             const ShownText& status) {
    const std::string note = recordLoad(outcome, cause, std::move(reason), status.full());
    showStatus(status, note);
}

void ROviderevidIri::showStatus(const ShownText& status, const std::string& history_note) {
    showText(kStatusLine, withHistoryNote(status, history_note));
    // Kept without the note: the next Load's note takes its place.
    m_status_text = status;
}

}  // namespace lumo
