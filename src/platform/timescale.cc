/*
 * Divides durations by a whole-number factor, read once from the environment, and never returns
 * less than one millisecond.
 */
#include "platform/timescale.h"

#include <algorithm>
#include <cstdlib>

namespace vorlanex {

namespace {

unsigned read_timescale() {
    const char* text = std::getenv(kTimescaleVariable);
    // The first character must be 1 to 9, so blanks, signs and leading zeros all give scale 1.
    if (text == nullptr || *text < '1' || *text > '9') return 1;
    char* end = nullptr;
    const unsigned long scale = std::strtoul(text, &end, 10);
    return *end == '\0' && scale <= kMaxTimescale ? static_cast<unsigned>(scale) : 1;
}

}  // namespace

std::chrono::milliseconds scaled(std::chrono::milliseconds duration) {
    static const unsigned scale = read_timescale();
    // At scale 100, 50 ms divides to 0 and is raised to 1 ms.
    return std::max(duration / scale, std::chrono::milliseconds(1));
}

}  // namespace vorlanex
