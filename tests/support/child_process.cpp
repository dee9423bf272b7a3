/*
 * Starts a program with posix_spawn, with its standard output on a pipe, a pseudo-terminal or a
 * file and its standard error on a pipe. The constructor keeps the process id and the reading
 * ends; readLine takes output while the program runs, and wait collects the rest, reaps the
 * program and fills out and err. A process id of -1 stands for not started or already reaped, and
 * a descriptor of -1 for closed, and the other methods test for these before they act. Both out
 * and err are complete only after wait, which terminate, the destructor and runProgram also go
 * through.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

extern char** environ;

namespace lumo::test {
namespace {

// Reads both pipes until both are closed.
void drain(int out_fd, int err_fd, std::string& out, std::string& err) {
    // A descriptor of -1, as closeOutput and closeErrors leave it, is ignored by poll and not
    // counted as open, so with both closed the loop does not run.
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string* into[2] = {&out, &err};
    int open = (out_fd >= 0) + (err_fd >= 0);
    // Read until both ends close, however long the program is silent (an
    // erase waited on for seconds, on a loaded machine): a program that
    // never ends is ended by the test's own time limit.
    while (open > 0) {
        // Waiting on both at once keeps the program from blocking on one full pipe while only the
        // other is read.
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // A hang-up sets revents without being asked for, so a stream that has only ended gets
            // through here too, and the read below finds its end.
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                into[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                // A closed pipe reads as 0, while a terminal's master on Linux gives an error once
                // its last slave end is closed; both count as the end. The -1 takes the stream out
                // of poll, which would otherwise report the hang-up again at once.
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

// The test's environment with the entries given over it.
std::vector<std::string> environmentWith(const std::vector<std::string>& given) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        entries.emplace_back(*entry);
    }
    for (const std::string& set : given) {
        // The name keeps its equals sign, so "HOME=/tmp" removes "HOME=/root" but leaves
        // "HOMEPAGE=x". Entries added by earlier turns are searched too, which lets a later one
        // win.
        const std::string name = set.substr(0, set.find('=') + 1);
        std::erase_if(entries, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
        entries.push_back(set);
    }
    return entries;
}

}  // namespace

// A pseudo-terminal's master, with the slave's path; -1 when none could be had.
int openTerminal(std::string& slave_path) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    // The slave can be opened only after grantpt and unlockpt have both succeeded on the master.
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        if (master >= 0) {
            ::close(master);
        }
        return -1;
    }
    slave_path = ::ptsname(master);
    return master;
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const SpawnOptions& options) {
    // The writing end stays -1 for a terminal or a file, and the closing below goes by that.
    int out_pipe[2] = {-1, -1};
    int err_pipe[2];
    std::string terminal;
    if (options.out_on_terminal) {
        out_pipe[0] = openTerminal(terminal);
    } else if (!options.out_file.empty()) {
        // Its first read answers 0, so readLine and drain see an output that has already ended and
        // need no case of their own.
        out_pipe[0] = ::open("/dev/null", O_RDONLY | O_CLOEXEC);  // nothing to read
    } else if (::pipe(out_pipe) != 0) {
        return;
    }
    if (out_pipe[0] < 0 || ::pipe(err_pipe) != 0) {
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.out_on_terminal) {
        // The slave is opened in the child alone. Were it open here as well, the master would not
        // report the end when the program exits.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, terminal.c_str(),
                                         O_RDWR | O_NOCTTY, 0);
    } else if (!options.out_file.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, options.out_file.c_str(),
                                         O_WRONLY | O_NOCTTY, 0);
    } else {
        posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out_pipe[1]);
    }
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
    posix_spawn_file_actions_addclose(&actions, err_pipe[0]);
    // The actions run in the order added, so a relative out_file is found from the test's folder,
    // but a relative program path from the new one, since the program is loaded after them all.
    if (!options.folder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, options.folder.c_str());
    }
    // The pointers in argv and envp point into the strings of all and environment, so neither
    // vector may change or go away before posix_spawn returns.
    std::vector<std::string> all = args;
    all.insert(all.begin(), program);
    std::vector<char*> argv;
    for (auto& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> environment = environmentWith(options.environment);
    std::vector<char*> envp;
    for (auto& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    // The program starts with the default actions of the signals it is
    // tested with, as a shell starts it, whatever this process ignores.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int number : {SIGPIPE, SIGHUP, SIGINT, SIGTERM}) {
        sigaddset(&defaults, number);
    }
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Group 0 means a new group numbered as the child's own process id, which is what signalJob
    // relies on. It takes effect only with POSIX_SPAWN_SETPGROUP among the flags.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(
        &attributes,
        static_cast<short>(POSIX_SPAWN_SETSIGDEF | (options.own_job ? POSIX_SPAWN_SETPGROUP : 0)));
    if (::posix_spawn(&m_pid, program.c_str(), &actions, &attributes, argv.data(), envp.data()) !=
        0) {
        m_pid = -1;
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // With a writing end still open in this process, drain would wait forever for the end of the
    // stream.
    if (out_pipe[1] >= 0) {
        ::close(out_pipe[1]);
    }
    ::close(err_pipe[1]);
    m_out = out_pipe[0];
    m_err = err_pipe[0];
}

ChildProcess::~ChildProcess() {
    // The test matters: kill with a process id of -1 would signal every process this one may
    // signal.
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        wait();
    }
    for (int fd : {m_out, m_err}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

// Text already buffered is served before reading again: "a\nb\n" read at once gives "a", then "b"
// from the buffer. A last line without a line end is returned as it is, and an empty line looks
// the same as the end.
std::string ChildProcess::readLine() {
    for (;;) {
        const auto end = m_out_buffer.find('\n');
        if (end != std::string::npos) {
            std::string line = m_out_buffer.substr(0, end);
            m_out_buffer.erase(0, end + 1);
            return line;
        }
        char buffer[256];
        const ssize_t n = m_out < 0 ? 0 : ::read(m_out, buffer, sizeof buffer);
        if (n <= 0) {
            return std::exchange(m_out_buffer, std::string());
        }
        m_out_buffer.append(buffer, static_cast<std::size_t>(n));
    }
}

int ChildProcess::wait() {
    if (m_pid <= 0) {
        return -1;
    }
    // Reading comes before waitpid, because a program with more to write than a pipe holds cannot
    // exit until someone reads it.
    drain(m_out, m_err, out, err);
    // What readLine had read but not handed out came before what drain read, so it goes in front.
    // Lines readLine already returned are not in out.
    out.insert(0, m_out_buffer);
    m_out_buffer.clear();
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    // The status can be had once; a second wait answers -1, and later signals do nothing instead
    // of reaching a reused process id.
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int ChildProcess::terminate() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
    }
    return wait();
}

void ChildProcess::closeOutput() {
    if (m_out >= 0) {
        ::close(m_out);
        m_out = -1;
    }
}

void ChildProcess::closeErrors() {
    if (m_err >= 0) {
        ::close(m_err);
        m_err = -1;
    }
}

void ChildProcess::signal(int number) {
    if (m_pid > 0) {
        ::kill(m_pid, number);
    }
}

// The negative process id addresses the group, which carries the child's number only when it was
// started with own_job.
void ChildProcess::signalJob(int number) {
    if (m_pid > 0) {
        ::kill(-m_pid, number);
    }
}

RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const SpawnOptions& options) {
    ChildProcess child(program, args, options);
    const int status = child.wait();
    return {status, child.out, child.err};
}

}  // namespace lumo::test
