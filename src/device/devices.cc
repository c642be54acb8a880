/*
 * Fills the two device records that operations use, and holds the checks made before touching a
 * controller. Each check prints its own error line and, where it helps, the hint from what is
 * attached.
 */
#include "device/devices.h"

#include <cstdio>

#include "device/attached.h"

namespace vorlanex {

void prepare_devices(Devices& devices, const std::string& device) {
    devices.vorlanex = DeviceRecord{};
    // The selection is cut to kMaxSelectionLength bytes, the size of the controller's text buffer.
    devices.vorlanex.name = device.substr(0, kMaxSelectionLength);
    devices.vorlanex.label = "Vorlanex";
    devices.vorlanex.vendor_id = kConfiguratorVendorId;
    devices.vorlanex.product_id = kConfiguratorProductId;

    // The bootloader's name is fixed; the -d selection applies only to the configurator.
    devices.usbasp = DeviceRecord{};
    devices.usbasp.name = "usbasp";
    devices.usbasp.label = "Bootloader";
    devices.usbasp.vendor_id = kBootloaderVendorId;
    devices.usbasp.product_id = kBootloaderProductId;
}

bool configurator_reached(DeviceLink& link, DeviceRecord& configurator) {
    if (link.ping(configurator)) return true;
    std::fputs("error: could not connect to vorlanex\n", stderr);
    print_attachment_hint();
    return false;
}

bool one_controller_chosen(DeviceLink& link, Devices& devices) {
    // After usb_lookup, a configurator record that has a serial number counts as selected, and
    // nothing is counted.
    usb_lookup(devices.vorlanex);
    if (devices.vorlanex.serial) return true;
    const std::size_t running = link.count(devices.vorlanex);
    const std::size_t waiting = link.count(devices.usbasp);
    // Faces of both kinds are summed: one running and one in its bootloader give 2 and are
    // refused, while zero or one pass.
    if (running + waiting <= 1) return true;
    std::fprintf(stderr,
                 "error: %zu controllers are attached (%zu running, %zu in a bootloader) and "
                 "none is selected\n"
                 "hint: choose one with -d usb:SERIAL (its serial number), or unplug the "
                 "others; a controller in its bootloader has no serial number, so unplug the "
                 "others to update it\n",
                 running + waiting, running, waiting);
    return false;
}

void report_no_bootloader() {
    std::fputs("error: could not connect to usbasp bootloader\n", stderr);
    print_attachment_hint();
}

}  // namespace vorlanex
