/*
 * Blocks the calling thread until the given steady-clock time point.
 */
#include "platform/sleep.h"

#include <thread>

namespace vorlanex {

void sleep_until(std::chrono::steady_clock::time_point when) {
    std::this_thread::sleep_until(when);
}

}  // namespace vorlanex
