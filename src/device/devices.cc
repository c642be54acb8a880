#include "device/devices.h"

#include <cstdio>

namespace vorlanex {

void prepare_devices(Devices& devices, const std::string& device) {
    devices.vorlanex = DeviceRecord{};
    devices.vorlanex.name = device.substr(0, kMaxSelectionLength);
    devices.vorlanex.label = "Vorlanex";
    devices.vorlanex.vendor_id = kConfiguratorVendorId;
    devices.vorlanex.product_id = kConfiguratorProductId;

    devices.usbasp = DeviceRecord{};
    devices.usbasp.name = "usbasp";
    devices.usbasp.label = "Bootloader";
    devices.usbasp.vendor_id = kBootloaderVendorId;
    devices.usbasp.product_id = kBootloaderProductId;
}

bool configurator_reached(DeviceLink& link, DeviceRecord& configurator) {
    if (link.ping(configurator)) return true;
    std::fputs("error: could not connect to vorlanex\n", stderr);
    return false;
}

void report_no_bootloader() {
    std::fputs("error: could not connect to usbasp bootloader\n", stderr);
}

}  // namespace vorlanex
