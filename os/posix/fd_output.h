// Output to a file descriptor (standard output, standard error) that keeps
// going when the reader is gone or the disk is full: the first failed write
// is noted, and nothing ends the program. A command that talks to the
// controller must finish that talk whatever becomes of what it prints.
#pragma once

#include <streambuf>
#include <string>

namespace lumo {

class FdOutput final : public std::streambuf {
public:
    // `name` says which output this is in a message: "standard output".
    FdOutput(int fd, std::string name);

    // Why output was lost: "writing to standard output failed: Broken
    // pipe"; empty while everything was written whole.
    std::string failure() const;
    // The output's reader went away (| head): a write found the pipe closed.
    bool readerGone() const;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize count) override;

private:
    // Writes all of it, through short writes and interruptions; false when
    // it could not.
    bool writeAll(const char* data, std::size_t count);

    int m_fd;
    std::string m_name;
    int m_error = 0;  // the system's error number of the first failed write
};

}  // namespace lumo
