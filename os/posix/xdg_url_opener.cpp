#include "os/posix/xdg_url_opener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

extern char** environ;

namespace lumo {

namespace {

// Starts xdg-open with the URL as its single argument; -1 when it cannot
// be started (not installed, or no process to be had).
pid_t startXdgOpen(const std::string& url) {
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        return -1;
    }
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

}  // namespace

std::intptr_t XdgUrlOpener::shellOpen(std::string_view url) {
    const pid_t pid = startXdgOpen(std::string(url));
    if (pid < 0) {
        return kOpenFileNotFound;
    }
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(kVerdictWaitMs);
    while (steady_clock::now() < deadline) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? kOpenSucceeded
                                                                 : kOpenNoAssociation;
        }
        if (done < 0) {
            return kOpenNoAssociation;
        }
        std::this_thread::sleep_for(milliseconds(10));
    }
    // Still running: the browser has it. Reap it whenever it ends.
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
    return kOpenSucceeded;
}

}  // namespace lumo
