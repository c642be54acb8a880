#include "device/link.h"

#include <gtest/gtest.h>

#include "device/devices.h"

namespace vorlanex {
namespace {

// No configurator is attached to the machine that runs the tests. Each
// operation has a link of its own, so an earlier operation's quiet never
// hides a later one's failure.
TEST(DeviceLink, PrintsWhatTheLinkSaysUntilItsOperationTurnsItQuiet) {
    Devices devices;
    prepare_devices(devices, "usb:nothing");
    std::uint8_t reply[64];

    DeviceLink first;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(first.receive(devices.vorlanex, 2, 0, 0, reply, sizeof reply), -1);
    first.set_quiet();
    EXPECT_EQ(first.control(devices.vorlanex, 7), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "error: could not open usb device \"usb:nothing\"\n");

    DeviceLink second;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(second.control(devices.vorlanex, 7), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "error: could not open usb device \"usb:nothing\"\n");
}

}  // namespace
}  // namespace vorlanex
