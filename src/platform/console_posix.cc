#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

#include "platform/console.h"

namespace vorlanex {

// Streams carry bytes as they are here. /dev/null goes onto each of
// descriptors 0, 1 and 2 that is closed, the wrong way round: write-only for
// standard input, read-only for the others. A file opened later can then not
// take a standard stream's number (and be read as standard input, or get the
// tool's messages), while reading a closed standard input or writing a closed
// standard output still fails with EBADF, as the user who closed it expects.
void prepare_standard_streams() {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lowest free number: `fd` itself, as the lower ones are open by now.
        const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

// A terminal program here has no window of its own that would close.
bool started_outside_command_prompt() {
    return false;
}

void wait_for_key() {}

bool standard_output_is_terminal() {
    return ::isatty(STDOUT_FILENO) == 1;
}

}  // namespace vorlanex
