#include "device/attached.h"
#include "device/protocol.h"
#include "device/reconnect.h"
#include "vorlanex/operations.h"

namespace vorlanex {

int reset(Session& session, const Words&) {
    Devices& devices = session.devices;
    DeviceLink link;
    // The results of the restart requests go unchecked: a controller may
    // restart before it answers them.
    if (link.ping(devices.vorlanex)) {
        link.control(devices.vorlanex, REQUEST_RESET);
    } else if (link.ping(devices.usbasp)) {
        link.set_quiet();
        link.control(devices.usbasp, USBASP_CONNECT);
        link.control(devices.usbasp, USBASP_DISCONNECT);
    } else {
        failed(devices.vorlanex);
        failed(devices.usbasp);
        print_attachment_hint();
        return 1;
    }
    if (!expect(link, devices.vorlanex, "Resetting device")) {
        failed(devices.vorlanex);
        print_attachment_hint();
        return 1;
    }
    identify(session, link);
    return 0;
}

}  // namespace vorlanex
