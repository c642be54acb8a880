// emscripten_sleep unwinds the tool's stack (Asyncify) and resumes it from a
// timer, so the page keeps running meanwhile; a plain sleep would spin.
#include <emscripten/emscripten.h>

#include "platform/sleep.h"

namespace vorlanex {

void sleep_until(std::chrono::steady_clock::time_point when) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(
        when - std::chrono::steady_clock::now());
    if (left.count() > 0) emscripten_sleep(static_cast<unsigned>(left.count()));
}

}  // namespace vorlanex
