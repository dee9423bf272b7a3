/*
 * Runs a program as a child with pipes from it and passes signals on to it. startChildProgram
 * spawns the child and enters its pid in a shared table, signalChildPrograms walks that table, and
 * waitChildProgram reaps the child and clears its entry. The table and the first signal sent are
 * atomics, because a signal handler uses them while a start or a wait may be changing them. The
 * caller owns the read ends put in ChildProgram: waiting does not close them.
 */
#include "os/posix/child_program.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace lumo {
namespace {

// The children a signal is passed on to: a fixed table, read in a signal
// handler, where nothing may be allocated or locked.
constexpr std::size_t kMostChildren = 256;
std::array<std::atomic<pid_t>, kMostChildren> g_children{};
// The first signal passed on: a child started after it hears it too, once.
std::atomic<int> g_passed_on{0};

void remember(pid_t pid) {
    for (auto& slot : g_children) {
        // A failed exchange writes the pid it found into `empty`, so `empty` is set to 0 anew for
        // each slot.
        pid_t empty = 0;
        if (slot.compare_exchange_strong(empty, pid)) {
            return;
        }
    }
}

void forget(pid_t pid) {
    for (auto& slot : g_children) {
        pid_t held = pid;
        if (slot.compare_exchange_strong(held, 0)) {
            return;
        }
    }
}

struct Pipe {
    int read = -1;
    int write = -1;
};

void closeAll(std::initializer_list<int*> fds) {
    for (int* fd : fds) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
}

}  // namespace

bool startChildProgram(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::string>& extra_environment, ChildProgram& child,
                       std::string& error) {
    std::array<Pipe, 3> pipes;
    for (Pipe& p : pipes) {
        int fds[2];
        // Close-on-exec keeps the pipes' own descriptors out of the child; the copies dup2 makes
        // there lack the flag and stay open.
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            error = std::strerror(errno);
            for (Pipe& made : pipes) {
                closeAll({&made.read, &made.write});
            }
            return false;
        }
        p = {fds[0], fds[1]};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipes[0].write, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipes[1].write, STDERR_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipes[2].write, kChildResultFd);
    // A stop signal that comes while the child starts is handled once it is
    // remembered, so that it is passed on to it; the child starts with the
    // signals as they were.
    sigset_t stops;
    sigset_t before;
    sigemptyset(&stops);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaddset(&stops, signal);
    }
    ::pthread_sigmask(SIG_BLOCK, &stops, &before);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Group 0 means a new group whose id is the child's pid. The mask is set to `before` because
    // the child would otherwise inherit the block on the three stop signals.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setsigmask(&attributes, &before);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        envp.push_back(*variable);
    }
    for (const std::string& variable : extra_environment) {
        envp.push_back(const_cast<char*>(variable.c_str()));
    }
    envp.push_back(nullptr);

    pid_t pid = -1;
    // posix_spawn returns the error number instead of setting errno, hence strerror(failed) below.
    const int failed =
        ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent's write ends must go: while one is open, a reader of the pipe never sees the end
    // of the child's output.
    for (Pipe& p : pipes) {
        closeAll({&p.write});
    }
    if (failed != 0) {
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        error = std::strerror(failed);
        for (Pipe& p : pipes) {
            closeAll({&p.read});
        }
        return false;
    }
    remember(pid);
    // The pid is entered before this read, while signalChildPrograms notes its signal before it
    // walks the table, so whichever runs first, a remembered child gets the signal.
    if (const int passed = g_passed_on.load(); passed != 0) {
        ::kill(pid, passed);  // a stop asked before it started
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    child = {pid, pipes[0].read, pipes[1].read, pipes[2].read};
    return true;
}

int waitChildProgram(pid_t pid) {
    int status = 0;
    pid_t ended = -1;
    do {
        ended = ::waitpid(pid, &status, 0);
    } while (ended < 0 && errno == EINTR);
    forget(pid);
    if (ended < 0) {
        return 127;
    }
    // SIGTERM is 15, so a child it ended gives 143; one that exited with 2 gives 2.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

void signalChildPrograms(int signal) noexcept {
    int none = 0;
    g_passed_on.compare_exchange_strong(none, signal);
    for (const auto& slot : g_children) {
        const pid_t pid = slot.load();
        // A free slot holds 0, and kill(0, ...) would signal this program's own group.
        if (pid > 0) {
            ::kill(pid, signal);
        }
    }
}

}  // namespace lumo
