#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "vorlanex/console.h"

namespace vorlanex {

// The C runtime turns LF into CR LF and stops reading at 0x1A in text mode:
// an image on standard output or input would not be the same bytes.
void prepare_standard_streams() {
    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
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
