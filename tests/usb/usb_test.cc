#include "usb/usb.h"

#include <gtest/gtest.h>
#include <libusb.h>

#include <string>


namespace vorlanex {
namespace {

TEST(UsbLookup, TheSerialNumberIsEverythingAfterTheFirstColon) {
    const struct {
        const char* name;
        std::optional<std::string> serial;
    } cases[] = {
        {"usb", std::nullopt}, {"anything", std::nullopt}, {"usb:S1", "S1"},
        {"usb:", ""},          {"usb:x:y", "x:y"},         {":S", "S"},
    };
    for (const auto& c : cases) {
        DeviceRecord record;
        record.name = c.name;
        record.serial = "stale";
        usb_lookup(record);
        EXPECT_EQ(record.serial, c.serial) << c.name;
    }
}

// No configurator is attached to the machine that runs the tests.
TEST(UsbQuiet, SilencesTheMessagesButNotTheResults) {
    DeviceRecord configurator;
    configurator.name = "usb:nothing";
    configurator.vendor_id = 0x1209;
    configurator.product_id = 0x7661;
    std::uint8_t reply[64];

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(usb_ping(configurator));
    EXPECT_EQ(usb_receive(configurator, 2, 0, 0, reply, sizeof reply), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "error: could not open usb device \"usb:nothing\"\n");

    usb_set_quiet();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(usb_ping(configurator));
    EXPECT_EQ(usb_receive(configurator, 2, 0, 0, reply, sizeof reply), -1);
    EXPECT_EQ(usb_control(configurator, 7), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace vorlanex
