/*
 * A stream buffer that holds nothing back: single characters through overflow() and runs of them
 * through xsputn() both end in writeAll(), which writes straight to the descriptor and notes the
 * first error for failure() and readerGone().
 */
#include "os/posix/fd_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace lumo {

FdOutput::FdOutput(int fd, std::string name) : m_fd(fd), m_name(std::move(name)) {}

std::string FdOutput::failure() const {
    return m_error == 0 ? std::string()
                        : "writing to " + m_name + " failed: " + std::strerror(m_error);
}

bool FdOutput::readerGone() const {
    return m_error == EPIPE;
}

FdOutput::int_type FdOutput::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
        return traits_type::not_eof(c);
    }
    const char byte = traits_type::to_char_type(c);
    return writeAll(&byte, 1) ? c : traits_type::eof();
}

std::streamsize FdOutput::xsputn(const char* data, std::streamsize count) {
    // A failure reports 0 even when part of the data went out.
    return writeAll(data, static_cast<std::size_t>(count)) ? count : 0;
}

bool FdOutput::writeAll(const char* data, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(m_fd, data + done, count - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            if (m_error == 0) {
                // A write that returns 0 sets no errno, so EIO stands in: m_error at 0 would mean
                // that nothing failed.
                m_error = n < 0 ? errno : EIO;
            }
            return false;
        }
    }
    return true;
}

}  // namespace lumo
