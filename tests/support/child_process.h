// A program of the project run as a child process, its standard output and
// error read through pipes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace lumo::test {

// Where the child runs and what its standard output is.
struct SpawnOptions {
    std::string folder = {};       // its working folder; the test's when empty
    bool out_on_terminal = false;  // standard output on a pseudo-terminal, not a pipe
    std::string out_file = {};     // standard output opened on this file (/dev/full), not a pipe
    // "NAME=value" entries that replace or join the test's own environment,
    // a later one over an earlier one of the same name.
    std::vector<std::string> environment = {};
    // In a process group of its own, as a shell starts a job: a signal to the
    // job (signalJob) reaches it and every program it runs in that group.
    bool own_job = false;
};

class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const SpawnOptions& options = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // One line of standard output, without its line end; empty at the end.
    std::string readLine();
    // Waits for the end; answers the exit status, -1 when it did not exit.
    int wait();
    int terminate();  // SIGTERM, then wait
    void signal(int number);
    // To every program of its job, as the terminal sends Ctrl-C (own_job).
    void signalJob(int number);
    pid_t pid() const { return m_pid; }
    // Closes this end of the pipe of standard output or error, as a reader
    // that goes away does (| head): the program's next write there fails.
    void closeOutput();
    void closeErrors();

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

RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const SpawnOptions& options = {});

}  // namespace lumo::test
