#include "cli/port_runs.h"

#include <algorithm>

#include "cli/cli_support.h"
#include "cli/last_words.h"
#include "cli/printable_text.h"

namespace lumo::cli {
namespace {

// A port's line on a terminal fits one line of 80 columns, so that drawing
// the lines again never meets one the terminal wrapped: a longer text ends
// in an ellipsis.
constexpr std::size_t kLineColumns = 79;

std::string fitted(const std::string& text, std::size_t columns) {
    return displayColumns(text) <= columns
               ? text
               : std::string(withinColumns(text, columns - 1)) + kEllipsis;
}

}  // namespace

void FollowedRuns::say(PortRun& run, const std::string& text) {
    run.messages.push_back(text);
    line(run, text, true);
    m_words_changed = true;
}

void FollowedRuns::sayHowItEnded(PortRun& run) {
    const int signal = endingSignal(run);
    if (signal == 0) {
        return;
    }
    const std::string ended = "lumo-cli ended by signal " + std::to_string(signal);
    if (!m_upload) {
        say(run, ended + ": nothing was changed");
    } else if (run.ended_at_once) {
        say(run, ended + ": " + run.ended_at_once->state +
                     "; to repair it: " + joinedSteps(repairSteps(run, m_file)));
    } else {
        say(run, ended + " before the erase: nothing was changed");
    }
}

void FollowedRuns::prepareWords() {
    if (!m_upload || !m_words_changed) {
        return;
    }
    std::string words;
    for (const PortRun& run : m_runs) {
        words += partingWords(run);
    }
    prepareLastWords(words);
    m_words_changed = false;
}

void FollowedRuns::follow() {
    std::vector<ChildProgram*> children;
    for (PortRun& run : m_runs) {
        children.push_back(&run.child);
    }
    followChildLines(
        children,
        [this](std::size_t child, ChildStream stream, const std::string& text) {
            taken(m_runs[child], stream, text);
        },
        [this] {
            draw();
            prepareWords();
        });
}

void FollowedRuns::finish() {
    draw();
    if (m_json || !m_c.out_is_terminal) {
        return;
    }
    for (const PortRun& run : m_runs) {
        for (const std::string& message : run.messages) {
            errorMessage(m_c) << run.port << ": " << message;
        }
    }
}

// A port's lines among a second signal's last words.
std::string FollowedRuns::partingWords(const PortRun& run) const {
    const std::string port = run.port + ": ";
    if (!run.started) {
        return port + "not started: nothing was changed\n";
    }
    if (const UploadResult* result = uploadResult(run)) {
        const std::string& outcome = result->outcome;
        return port + outcome +
               (outcome == "finished" ? "" : ": " + joinedSteps(repairSteps(run, m_file))) + "\n";
    }
    if (run.ended_at_once) {
        return port + "upload ended at once by a second signal: " + run.ended_at_once->state +
               "\n" + port + "to repair it: " + joinedSteps(repairSteps(run, m_file)) + "\n";
    }
    return port + "ended at once before the erase: nothing was changed\n";
}

void FollowedRuns::taken(PortRun& run, ChildStream stream, const std::string& text) {
    if (stream == ChildStream::Result) {
        told(run, text);
        return;
    }
    if (stream == ChildStream::Error) {
        // No message of its own, which come told: what a program that
        // failed wrote (a crash's report), kept as it came.
        run.messages.push_back(text);
    }
    line(run, text, stream == ChildStream::Error);
}

// A line of the child's result stream: a message, or its result.
void FollowedRuns::told(PortRun& run, const std::string& told_line) {
    const auto told = nlohmann::ordered_json::parse(told_line, nullptr, false);
    if (!told.is_object()) {
        return;
    }
    if (told.contains(kToldResult) && told[kToldResult].is_object()) {
        if (m_upload) {
            run.result = told[kToldResult].get<UploadResult>();
        } else {
            run.result = told[kToldResult].get<CheckResult>();
        }
        m_words_changed = true;
    } else if (told.contains(kToldEndAtOnce) && told[kToldEndAtOnce].is_object()) {
        run.ended_at_once = told[kToldEndAtOnce].get<EndedAtOnce>();
        m_words_changed = true;
    } else if (told.contains(kToldMessage) && told[kToldMessage].is_string()) {
        run.messages.push_back(told[kToldMessage].get<std::string>());
        line(run, run.messages.back(), true);
    }
}

// A line the child wrote or told: its output, a message, or what came on
// its error stream.
void FollowedRuns::line(PortRun& run, const std::string& text, bool is_err) {
    if (m_json) {
        return;
    }
    if (m_c.out_is_terminal) {
        run.shown = text;
        m_changed = true;
    } else if (is_err) {
        errorMessage(m_c) << run.port << ": " << text;
    } else {
        m_c.out << printable(run.port) << ": " << printable(text) << '\n' << std::flush;
    }
}

// A line a port, drawn over the lines drawn before.
void FollowedRuns::draw() {
    if (m_json || !m_c.out_is_terminal || !m_changed) {
        return;
    }
    if (m_drawn) {
        m_c.out << "\x1b[" << m_runs.size() << 'A';
    }
    for (const PortRun& run : m_runs) {
        const std::string port = printable(run.port) + "  ";
        m_c.out << "\r\x1b[K" << port
                << fitted(printable(run.shown),
                          kLineColumns - std::min<std::size_t>(displayColumns(port), 40))
                << '\n';
    }
    m_c.out << std::flush;
    m_drawn = true;
    m_changed = false;
}

}  // namespace lumo::cli
