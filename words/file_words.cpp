/*
 * Turns the reason a file was not read into a short phrase, and that phrase into a full refusal
 * naming the file.
 */
#include "words/file_words.h"

#include "words/numbers/number_words.h"

namespace lumo {

std::string inputProblemText(const InputProblem& problem) {
    using Kind = InputProblem::Kind;
    switch (problem.kind) {
        case Kind::None:
            break;
        case Kind::NotFound:
            return "not found";
        case Kind::NotRegular:
            return "not a regular file";
        case Kind::TooLarge:
            // Bytes to whole MiB, rounded down: 16777216 becomes 16.
            return "larger than " + std::to_string(problem.limit >> 20) + " MiB";
        case Kind::CannotBeRead:
            return problem.error ? "cannot be read: " + problem.error.message() : "cannot be read";
    }
    return {};
}

std::string inputRefusal(const std::string& path, const InputProblem& problem,
                         const std::string& not_what) {
    // This phrase does not fit after "is", so it gets its own sentence. The other kinds share the
    // one below, which needs a problem other than None.
    if (problem.kind == InputProblem::Kind::CannotBeRead) {
        std::string words = "cannot read " + path;
        return problem.error ? words.append(": ").append(problem.error.message()) : words;
    }
    return path + " is " + inputProblemText(problem) + ", not " + not_what;
}

std::string updateFileCaption(unsigned version) {
    return "Update file Software version: " + twoDigits(version);
}

}  // namespace lumo
