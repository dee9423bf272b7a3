// A program of the project run as a child process, its standard output and
// error read through pipes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace lumo::test {

class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& args);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // One line of standard output, without its line end; empty at the end.
    std::string readLine();
    // Waits for the end; answers the exit status, -1 when it did not exit.
    int wait();
    int terminate();  // SIGTERM, then wait

    // Everything the program wrote, read once it has ended.
    std::string out;
    std::string err;

private:
    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
    std::string m_out_buffer;
};

struct RunResult {
    int status;
    std::string out;
    std::string err;
};

RunResult runProgram(const std::string& program, const std::vector<std::string>& args);

}  // namespace lumo::test
