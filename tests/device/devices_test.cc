#include "device/devices.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlanex {
namespace {

// The labels and IDs show in the "failed to open" lines that the reset tests pin.
TEST(PrepareDevices, CutsALongSelectionAndFollowsTheDevice) {
    Devices devices;
    prepare_devices(devices, std::string(5000, 'x'));
    EXPECT_EQ(devices.vorlanex.name, std::string(kMaxSelectionLength, 'x'));

    prepare_devices(devices, "usb:B");
    EXPECT_EQ(devices.vorlanex.name, "usb:B");
    EXPECT_EQ(devices.usbasp.name, "usbasp");
}

}  // namespace
}  // namespace vorlanex
