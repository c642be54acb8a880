#include "platform/console.h"

namespace vorlanex {

// The page hands the tool its input and takes its output as data: there is
// no descriptor to prepare, no window to keep open, and no terminal.
void prepare_standard_streams() {}

bool started_outside_command_prompt() {
    return false;
}

void wait_for_key() {}

bool standard_output_is_terminal() {
    return false;
}

}  // namespace vorlanex
