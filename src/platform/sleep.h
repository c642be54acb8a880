// Pausing the tool: one implementation per platform. A native process simply
// blocks its thread (sleep.cc); in the browser the tool shares its thread with
// the page, which must stay responsive, so the wait yields to the page's
// event loop (sleep_web.cc).
#pragma once

#include <chrono>

namespace vorlanex {

/// Returns at `when` or soon after; at once when it has passed.
void sleep_until(std::chrono::steady_clock::time_point when);

}  // namespace vorlanex
