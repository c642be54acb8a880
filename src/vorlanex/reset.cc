#include "vorlanex/operations.h"
#include "device/reconnect.h"
#include "device/protocol.h"

namespace vorlanex {

int reset(Session& session, const Words&) {
    Devices& devices = session.devices;
    // The results of the restart requests go unchecked: a controller may
    // restart before it answers them.
    if (usb_ping(devices.vorlanex)) {
        usb_control(devices.vorlanex, REQUEST_RESET);
    } else if (usb_ping(devices.usbasp)) {
        usb_set_quiet();
        usb_control(devices.usbasp, USBASP_CONNECT);
        usb_control(devices.usbasp, USBASP_DISCONNECT);
    } else {
        failed(devices.vorlanex);
        failed(devices.usbasp);
        return 1;
    }
    if (!expect(devices.vorlanex, "Resetting device")) {
        failed(devices.vorlanex);
        return 1;
    }
    identify(session);
    return 0;
}

}  // namespace vorlanex
