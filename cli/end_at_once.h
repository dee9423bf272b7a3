// From the erase to the end of an upload, what a second Ctrl-C or SIGTERM,
// which ends lumo-cli at once, leaves said: the state the controller may be
// in and the commands that repair it, on the error stream and as the run's
// history line, both made ready while the upload runs.
#pragma once

#include "cli/cli_support.h"
#include "cli/upload_run.h"
#include "platform/history_store.h"

namespace lumo::cli {

class EndAtOnceWords {
public:
    EndAtOnceWords(const UploadRun& run, CliContext& c);
    ~EndAtOnceWords();
    EndAtOnceWords(const EndAtOnceWords&) = delete;
    EndAtOnceWords& operator=(const EndAtOnceWords&) = delete;

private:
    HistoryStore* m_history;
};

}  // namespace lumo::cli
