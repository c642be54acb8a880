/*
 * Stores a configuration on the controller: text or an image from a file or standard input is
 * encoded, then one controller must be chosen and its configurator reached before storing; each
 * failure returns 1.
 */
#include <cstdio>

#include "device/configuration.h"
#include "device/controller_image.h"
#include "device/devices.h"
#include "vorlanex/operations.h"

namespace vorlanex {

int configure(Session& session, const Words& words) {
    // No word, or a first word starting with '-', means standard input.
    const bool from_stdin = words.empty() || words.front().starts_with('-');
    if (from_stdin) std::fputs(kReadingStdinNotice, stderr);
    const auto input =
        read_input(from_stdin ? std::string(kStandardInput) : words.front(), kMaxTextInput);
    if (!input) return 1;
    const auto image = controller_image(session.definitions, *input, false);
    if (!image) return 1;
    DeviceLink link;
    // Encoding comes first, so a bad input is reported before any USB access.
    if (!one_controller_chosen(link, session.devices)) return 1;
    if (!configurator_reached(link, session.devices.vorlanex)) return 1;
    return store_configuration(link, session.devices.vorlanex, *image) ? 0 : 1;
}

}  // namespace vorlanex
