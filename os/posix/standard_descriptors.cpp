#include "os/posix/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace lumo {

void openMissingStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        // The lowest free number is this one: those below are open by now.
        const int opened = ::open("/dev/null", O_RDWR);
        if (opened != fd && opened != -1) {
            ::close(opened);
        }
    }
}

}  // namespace lumo
