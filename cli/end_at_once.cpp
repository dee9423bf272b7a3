#include "cli/end_at_once.h"

#include "cli/last_words.h"
#include "cli/port_results.h"
#include "os/posix/child_program.h"
#include "update/upload_history.h"

namespace lumo::cli {

EndAtOnceWords::EndAtOnceWords(const UploadRun& run, CliContext& c)
    : m_history(c.keep_history ? c.history : nullptr) {
    const std::string state = "the controller may be erased and its firmware incomplete";
    std::vector<std::string> repair = {sameUpload(run)};
    std::string words = "upload ended at once by a second signal: " + state + '\n' +
                        "to repair it, run the same upload again: " + repair.back() + '\n';
    // Kept between runs, the customer's settings go back with that upload.
    if (!run.settings_file.empty() && !run.settings_in_store) {
        repair.push_back(commandOnPort(run, "restore", run.settings_file));
        words += std::string(kAfterSuccess) + ": " + repair.back() + '\n';
    }
    prepareLastWords(words, c.result != nullptr ? kChildResultFd : -1);
    if (c.result != nullptr) {
        // The one that ran this lumo-cli knows from here on what the
        // controller may hold, whatever ends this one.
        *c.result << toldLine(kToldEndAtOnce, EndedAtOnce{state, repair}) << std::flush;
    }
    if (m_history != nullptr) {
        HistoryEntry entry = run.history;
        entry.outcome = HistoryOutcome::Stopped;
        entry.cause = UploadCause::EndedAtOnce;
        entry.reason = "ended at once by a second signal";
        entry.state = state + ": run the same upload again to repair it";
        m_history->prepareLine(historyLine(entry));
    }
}

EndAtOnceWords::~EndAtOnceWords() {
    dropLastWords();
    if (m_history != nullptr) {
        m_history->dropPreparedLine();
    }
}

}  // namespace lumo::cli
