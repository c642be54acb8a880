/*
 * Sends a configuration image to the configurator with the configure request, between a progress
 * line's start and its result.
 */
#include "device/configuration.h"

#include <cstdio>

#include "device/protocol.h"

namespace vorlanex {

bool store_configuration(DeviceLink& link, DeviceRecord& configurator, const Bytes& image) {
    std::fprintf(stderr, "Flashing configuration: %zu bytes...", image.size());
    std::fflush(stderr);
    const int result = link.send(configurator, REQUEST_CONFIGURE, 0, 0, image.data(),
                                 static_cast<std::uint16_t>(image.size()));
    // Only a transfer count equal to the image size counts as stored; a short or negative result
    // prints "failed!".
    const bool stored = result == static_cast<int>(image.size());
    std::fputs(stored ? "ok\n" : "failed!\n", stderr);
    return stored;
}

}  // namespace vorlanex
