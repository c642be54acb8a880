#include <cstdio>

#include "device/attached.h"
#include "device/protocol.h"
#include "vorlanex/operations.h"

namespace vorlanex {

int identify(Session& session) {
    DeviceLink link;
    return identify(session, link);
}

int identify(Session& session, DeviceLink& link) {
    std::uint8_t text[kIdentificationSize] = {};
    const int received = link.receive(session.devices.vorlanex, REQUEST_IDENTIFY, 0, 0, text,
                                      static_cast<std::uint16_t>(sizeof text));
    if (received < 0) {
        // The link has said why, unless the operation has turned it quiet.
        if (!link.quiet()) print_attachment_hint();
        return 1;
    }
    if (received == 0) {
        std::fputs("error: the controller sent no identification\n", stderr);
        return 1;
    }
    // The firmware sends NUL-terminated text; a reply without a 0 byte ends
    // where the reply ends.
    std::size_t length = 0;
    while (length < static_cast<std::size_t>(received) && text[length] != 0) ++length;
    std::printf("%.*s\n", static_cast<int>(length), reinterpret_cast<const char*>(text));
    return 0;
}

}  // namespace vorlanex
