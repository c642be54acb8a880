// The tool's standard streams and its console, one implementation per
// platform (console_posix.cc, console_windows.cc, console_web.cc).
#pragma once

namespace vorlanex {

/// Makes the standard streams carry bytes exactly as on every platform (no
/// line-end translation) and keeps closed ones closed to files opened later.
/// Call it first in main.
void prepare_standard_streams();

/// Whether the tool was started outside a command prompt, whose window
/// would close at once with the tool's output.
bool started_outside_command_prompt();
/// Waits for a key press.
void wait_for_key();

/// Whether standard output is a terminal (a console on Windows), where bytes
/// of an image would be noise or could steer it. Never in the browser, whose
/// page receives what the tool writes.
bool standard_output_is_terminal();

}  // namespace vorlanex
