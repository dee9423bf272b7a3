// What lumo-cli says when a second Ctrl-C or SIGTERM ends it at once in the
// middle of an upload: the state the controller may be in and the commands
// that repair it. Made ready before the work starts and written from the
// signal handler, where nothing may be allocated or locked.
#pragma once

#include <string>

namespace lumo::cli {

// Makes `lines` the words to write; each line goes out as every message
// does: on the error stream, "lumo-cli: " first and names shown printable,
// or (`told_to`, a descriptor) as a {"message": ...} line to the lumo-cli
// that started this one (CliContext::result). Lines too long for the room
// kept for them are cut.
void prepareLastWords(const std::string& lines, int told_to = -1);

// Nothing to say any more: the work ended otherwise.
void dropLastWords();

// Writes the words prepared, if any, with write(2). Safe in a signal
// handler.
void writeLastWords() noexcept;

}  // namespace lumo::cli
