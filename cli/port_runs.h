// The runs of an upload or a check on several ports followed as they go:
// each port's lines shown (redrawn a line a port on a terminal, plain lines
// with the port's name otherwise), what each lumo-cli tells kept, and for
// an upload what a second signal leaves said kept ready.
#pragma once

#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/port_run.h"
#include "os/posix/child_lines.h"

namespace lumo::cli {

class FollowedRuns {
public:
    // `upload`: the runs change their controllers, and a second signal that
    // ends this lumo-cli at once leaves each port's state and repair said.
    FollowedRuns(std::vector<PortRun>& runs, const std::string& file, bool upload, bool json,
                 CliContext& c)
        : m_runs(runs), m_file(file), m_upload(upload), m_json(json), m_c(c) {}

    // A message of this lumo-cli's own about a port's run.
    void say(PortRun& run, const std::string& text);

    // What is known of a run that ended without telling its result.
    void sayHowItEnded(PortRun& run);

    // Makes ready what a second signal leaves said: each port's state and
    // repair as far as they are known now.
    void prepareWords();

    // Reads what the children write until each has closed its pipes.
    void follow();

    // Every run's line once more, then the error lines of each.
    void finish();

private:
    std::string partingWords(const PortRun& run) const;
    void taken(PortRun& run, ChildStream stream, const std::string& text);
    void told(PortRun& run, const std::string& told_line);
    void line(PortRun& run, const std::string& text, bool is_err);
    void draw();

    std::vector<PortRun>& m_runs;
    const std::string& m_file;
    bool m_upload;
    bool m_json;
    CliContext& m_c;
    bool m_drawn = false;
    bool m_changed = true;
    bool m_words_changed = true;
};

}  // namespace lumo::cli
