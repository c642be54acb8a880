#include "device/controller_image.h"

#include <cstdio>

#include "config/image.h"
#include "device/protocol.h"
#include "language/load.h"
#include "language/render.h"

namespace vorlanex {

namespace {

// What convert could not write back as text the controller must not get
// either: an image cut at a record boundary may refer to strings or long
// values it does not hold, which the firmware would read from whatever
// follows the image.
bool reads_back_as_text(const Config& config, Messages& messages) {
    std::string text;
    return Config_print(config, text, messages);
}

}  // namespace

std::optional<Bytes> controller_image(Definitions& definitions, const Bytes& input,
                                      bool ignoreMissingPorts, Messages& messages) {
    Config config;
    const bool loaded = Config_load(config, input, definitions, messages, ignoreMissingPorts);
    if (!loaded || !reads_back_as_text(config, messages)) return std::nullopt;
    Bytes image;
    Config_write(config, image);
    if (image.size() > kMaxControllerImage) {
        messages.add(format("error: the configuration image has %zu bytes, more than the %zu "
                            "bytes the controller can take",
                            image.size(), kMaxControllerImage));
        return std::nullopt;
    }
    return image;
}

std::optional<Bytes> controller_image(Definitions& definitions, const Bytes& input,
                                      bool ignoreMissingPorts) {
    Messages messages;
    auto image = controller_image(definitions, input, ignoreMissingPorts, messages);
    print(messages);
    return image;
}

}  // namespace vorlanex
