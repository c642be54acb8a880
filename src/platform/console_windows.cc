#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "platform/console.h"

namespace vorlanex {

namespace {

UINT console_code_page_before = 0;

void restore_console_code_page() {
    ::SetConsoleOutputCP(console_code_page_before);
}

// Messages are UTF-8, so that names in any script show as written; a console
// shows them so only with its output code page set to UTF-8. The console
// outlives the tool, so its own code page comes back at exit.
void use_utf8_console() {
    console_code_page_before = ::GetConsoleOutputCP();
    if (console_code_page_before == 0 || console_code_page_before == CP_UTF8) return;
    if (::SetConsoleOutputCP(CP_UTF8)) std::atexit(restore_console_code_page);
}

}  // namespace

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
    use_utf8_console();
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

// _isatty is true for every character device, NUL among them; only a console
// has a console mode.
bool standard_output_is_terminal() {
    if (!::_isatty(1)) return false;
    DWORD mode = 0;
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(1));
    return ::GetConsoleMode(handle, &mode) != 0;
}

}  // namespace vorlanex
