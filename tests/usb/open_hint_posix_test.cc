#include <gtest/gtest.h>
#include <libusb.h>

#include <string>

#include "usb/usb.h"

namespace vorlanex {
namespace {

TEST(UsbOpenHint, OnlyAPermissionFailureGetsTheHint) {
    const char* hint = usb_open_hint(LIBUSB_ERROR_ACCESS);
    ASSERT_NE(hint, nullptr);
    const std::string text(hint);
    EXPECT_TRUE(text.starts_with("hint: ")) << text;
    EXPECT_NE(text.find("60-vorlanex.rules"), std::string::npos) << text;
    EXPECT_NE(text.find("unplug and replug"), std::string::npos) << text;
    EXPECT_EQ(text.find('\n'), std::string::npos) << "one line: " << text;

    for (const int error : {LIBUSB_ERROR_IO, LIBUSB_ERROR_NO_DEVICE, LIBUSB_ERROR_BUSY,
                            LIBUSB_ERROR_NOT_FOUND, LIBUSB_ERROR_OTHER}) {
        EXPECT_EQ(usb_open_hint(error), nullptr) << error;
    }
}

}  // namespace
}  // namespace vorlanex
