/*
 * Merges the output of several child programs into one stream of line callbacks on a single
 * thread. Each round polls the pipes still open, does one read on each that woke, and hands on the
 * lines this completes. A closed pipe's descriptor becomes -1 in its ChildProgram, which drops it
 * from the next round and ends the loop once none is left.
 */
#include "os/posix/child_lines.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <utility>

namespace lumo {
namespace {

constexpr std::array<ChildStream, 3> kStreams = {ChildStream::Output, ChildStream::Error,
                                                 ChildStream::Result};

// Returns a reference, so closing through it marks the child's own field.
int& pipeOf(ChildProgram& child, ChildStream stream) {
    switch (stream) {
        case ChildStream::Output:
            return child.out;
        case ChildStream::Error:
            return child.err;
        case ChildStream::Result:
            break;
    }
    return child.result;
}

// One pipe of one child, with what came on it since its last line end.
struct Followed {
    std::size_t child;
    ChildStream stream;
    int* fd;
    std::string* pending;
};

void closePipe(int& fd) {
    ::close(fd);
    fd = -1;
}

// What one read of a ready pipe brings: its whole lines, or at its end the
// line left unended.
void take(const Followed& f, const ChildLine& line) {
    // One read per wake, as a second could block; poll reports whatever is left. With "ab"
    // pending, reading "c\nd\ne" gives "abc" and "d" and keeps "e".
    char buffer[4096];
    const ssize_t got = ::read(*f.fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
        return;
    }
    if (got <= 0) {
        closePipe(*f.fd);
        if (!f.pending->empty()) {
            line(f.child, f.stream, std::exchange(*f.pending, {}));
        }
        return;
    }
    f.pending->append(buffer, static_cast<std::size_t>(got));
    for (std::size_t end = f.pending->find('\n'); end != std::string::npos;
         end = f.pending->find('\n')) {
        const std::string text = f.pending->substr(0, end);
        f.pending->erase(0, end + 1);
        line(f.child, f.stream, text);
    }
}

}  // namespace

void followChildLines(const std::vector<ChildProgram*>& children, const ChildLine& line,
                      const std::function<void()>& after_reading) {
    // Sized once and never resized, since Followed keeps pointers to these strings.
    std::vector<std::array<std::string, kStreams.size()>> pending(children.size());
    for (;;) {
        std::vector<pollfd> polled;
        std::vector<Followed> owners;
        for (std::size_t i = 0; i < children.size(); ++i) {
            for (std::size_t s = 0; s < kStreams.size(); ++s) {
                int& fd = pipeOf(*children[i], kStreams[s]);
                if (fd >= 0) {
                    polled.push_back({fd, POLLIN, 0});
                    owners.push_back({i, kStreams[s], &fd, &pending[i][s]});
                }
            }
        }
        if (polled.empty()) {
            return;
        }
        // The 200 ms timeout lets after_reading run even while the children are silent. After
        // EINTR every revents is still 0, so nothing is read.
        if (::poll(polled.data(), polled.size(), 200) < 0 && errno != EINTR) {
            for (const Followed& owner : owners) {
                closePipe(*owner.fd);
            }
            return;
        }
        for (std::size_t i = 0; i < polled.size(); ++i) {
            // Tests for any event, not just POLLIN: a hang-up may come alone, and only a read
            // finds the end and closes the pipe.
            if (polled[i].revents != 0) {
                take(owners[i], line);
            }
        }
        after_reading();
    }
}

}  // namespace lumo
