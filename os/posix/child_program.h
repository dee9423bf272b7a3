// lumo-cli running itself once for each of several controllers: a child
// program with its standard output, its standard error and a result
// descriptor (3) on pipes, in a process group of its own, so that a Ctrl-C
// at the terminal reaches it through its parent alone, once.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace lumo {

struct ChildProgram {
    pid_t pid = -1;
    int out = -1;     // read end of its standard output
    int err = -1;     // read end of its standard error
    int result = -1;  // read end of its descriptor 3
};

// The descriptor the child writes its result to.
inline constexpr int kChildResultFd = 3;

// Starts `program` with `args` (without the program's name), the
// environment with `extra_environment` ("NAME=value") added, and nothing on
// its standard input. False, with the system's reason in `error`, when it
// could not be started.
bool startChildProgram(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::string>& extra_environment, ChildProgram& child,
                       std::string& error);

// Waits for the child's end: its exit status, or 128 + the signal that
// ended it, as a shell tells it.
int waitChildProgram(pid_t pid);

// Sends the signal to every child started and not yet waited for, and the
// first signal sent so to each child started later. Safe in a signal handler.
void signalChildPrograms(int signal) noexcept;

}  // namespace lumo
