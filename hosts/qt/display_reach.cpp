#include "hosts/qt/display_reach.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace lumo {
namespace {

constexpr int kConnectWaitMs = 2000;  // a host on the network that does not answer

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// Connects a new socket to the address and closes it again; true when the
// connection was made within the wait.
bool connects(int family, const sockaddr* address, socklen_t length) {
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd == -1) {
        return false;
    }
    bool made = ::connect(fd, address, length) == 0;
    if (!made && errno == EINPROGRESS) {
        pollfd waiting{fd, POLLOUT, 0};
        int error = 0;
        socklen_t size = sizeof error;
        made = ::poll(&waiting, 1, kConnectWaitMs) == 1 &&
               ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    ::close(fd);
    return made;
}

// A local socket by its path; `abstract` puts it in Linux's abstract
// namespace, where X servers listen too.
bool localSocketAnswers(const std::string& path, bool abstract) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    if (path.size() + offset >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + 1);
    return connects(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), length);
}

bool tcpAnswers(const std::string& host, int port) {
    addrinfo wanted{};
    wanted.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &wanted, &found) != 0) {
        return false;
    }
    bool answers = false;
    for (const addrinfo* a = found; a != nullptr && !answers; a = a->ai_next) {
        answers = connects(a->ai_family, a->ai_addr, a->ai_addrlen);
    }
    ::freeaddrinfo(found);
    return answers;
}

// DISPLAY is [host]:number[.screen]; no host, or "unix", is this machine's
// socket of that number.
bool xServerAnswers(const std::string& display) {
    const std::size_t colon = display.rfind(':');
    if (colon == std::string::npos) {
        return false;
    }
    const std::string host = display.substr(0, colon);
    const std::string rest = display.substr(colon + 1);
    const std::size_t digits = rest.find_first_not_of("0123456789");
    const std::string number = rest.substr(0, digits);
    if (number.empty() || number.size() > 5) {
        return false;
    }
    if (!host.empty() && host.front() == '/') {
        return localSocketAnswers(display, false);  // a socket named by its path
    }
    if (host.empty() || host == "unix") {
        const std::string path = "/tmp/.X11-unix/X" + number;
        return localSocketAnswers(path, false) || localSocketAnswers(path, true);
    }
    return tcpAnswers(host, 6000 + std::stoi(number));
}

// WAYLAND_DISPLAY is a socket's path, or its name in XDG_RUNTIME_DIR.
bool compositorAnswers(const std::string& name) {
    if (name.front() == '/') {
        return localSocketAnswers(name, false);
    }
    const std::string runtime = environment("XDG_RUNTIME_DIR");
    return !runtime.empty() && localSocketAnswers(runtime + "/" + name, false);
}

}  // namespace

DisplayReach reachDisplay() {
    DisplayReach reach;
    const std::string wayland = environment("WAYLAND_DISPLAY");
    const std::string x = environment("DISPLAY");
    if (!wayland.empty()) {
        reach.named = "WAYLAND_DISPLAY=" + wayland;
        reach.answers = compositorAnswers(wayland);
    }
    if (!x.empty()) {
        reach.named += (reach.named.empty() ? "" : ", ") + std::string("DISPLAY=") + x;
        reach.answers = reach.answers || xServerAnswers(x);
    }
    return reach;
}

}  // namespace lumo
