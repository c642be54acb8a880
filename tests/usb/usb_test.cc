#include "usb/usb.h"

#include <gtest/gtest.h>
#include <libusb.h>

#include <string>

#include "strings/messages.h"
#include "usb/errors.h"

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

// No configurator is attached to the machine that runs the tests. The link
// says what went wrong and leaves the printing to its caller.
TEST(UsbLink, SaysWhatFailedWithoutPrinting) {
    DeviceRecord configurator;
    configurator.name = "usb:nothing";
    configurator.vendor_id = 0x1209;
    configurator.product_id = 0x7661;
    std::uint8_t reply[64];
    Messages said;

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(usb_ping(configurator, said));
    EXPECT_TRUE(said.empty()) << "a search that finds nothing is no failure";
    EXPECT_EQ(usb_receive(configurator, 2, 0, 0, reply, sizeof reply, said), -1);
    EXPECT_EQ(usb_control(configurator, 7, said), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(said.joined(),
              "error: could not open usb device \"usb:nothing\"\n"
              "error: could not open usb device \"usb:nothing\"\n");
}

// The browser's link has no libusb and words its failures from this table.
TEST(UsbErrors, TheTableHasLibusbsNamesAndTexts) {
    for (const LibusbError& error : kLibusbErrors) {
        // libusb names success after transfers too.
        if (error.code < 0) {
            EXPECT_EQ(error.name, libusb_error_name(error.code)) << error.code;
        }
        EXPECT_EQ(error.text, libusb_strerror(error.code)) << error.code;
    }
}

}  // namespace
}  // namespace vorlanex
