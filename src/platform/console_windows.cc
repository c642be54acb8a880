#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "platform/console.h"

namespace vorlanex {

// The C runtime turns LF into CR LF and stops reading at 0x1A in text mode:
// an image on standard output or input would not be the same bytes. A stream
// the tool was started without gets NUL the wrong way round (write-only for
// standard input), so that using it fails as "Bad file descriptor", as it does
// elsewhere, and no file opened later takes its number.
void prepare_standard_streams() {
    for (const int fd : {0, 1, 2}) {
        const intptr_t handle = ::_get_osfhandle(fd);
        if (handle == -1 || handle == -2) {
            const int null = ::_open("NUL", fd == 0 ? _O_WRONLY : _O_RDONLY);
            if (null >= 0 && null != fd) {
                ::_dup2(null, fd);
                ::_close(null);
            }
        }
        ::_setmode(fd, _O_BINARY);
    }
}

// A command prompt answers a query of its title with no room for it by 0
// and no error; a window that Explorer opened for the tool does not.
bool started_outside_command_prompt() {
    ::SetLastError(0);
    const DWORD length = ::GetConsoleTitleA(nullptr, 0);
    return !(length == 0 && ::GetLastError() == 0);
}

void wait_for_key() {
    std::fflush(stdout);
    std::system("pause");
}

}  // namespace vorlanex
