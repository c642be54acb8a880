#include <gtest/gtest.h>
#include <libusb.h>

#include <string>

#include "strings/messages.h"
#include "usb/usb.h"
#include "device/protocol.h"

namespace vorlanex {
namespace {

// Without the WinUSB driver libusb cannot open the controller at all, and
// says "not supported" (no driver or another one) or "access denied".
// Windows binds a driver to each face separately, so the hint names exactly
// the faces it is given.
TEST(UsbOpenHint, ADriverFailureGetsTheWinUsbHint) {
    const UsbIds faces[] = {{0x1209, 0x7661}, {0x16C0, 0x05DC}};
    for (const int error : {LIBUSB_ERROR_NOT_SUPPORTED, LIBUSB_ERROR_ACCESS}) {
        const auto hint = usb_open_hint(error, faces);
        ASSERT_TRUE(hint) << error;
        const std::string& text = *hint;
        EXPECT_TRUE(text.starts_with("hint: ")) << text;
        for (const std::string& word :
             {std::string("WinUSB"), std::string("Zadig"),
              format("%04x:%04x", kConfiguratorVendorId, kConfiguratorProductId),
              format("%04x:%04x", kBootloaderVendorId, kBootloaderProductId)})
            EXPECT_NE(text.find(word), std::string::npos) << word << " in " << text;
        EXPECT_EQ(text.find('\n'), std::string::npos) << "one line: " << text;
    }
    for (const int error : {LIBUSB_ERROR_IO, LIBUSB_ERROR_NO_DEVICE, LIBUSB_ERROR_BUSY,
                            LIBUSB_ERROR_NOT_FOUND, LIBUSB_ERROR_OTHER}) {
        EXPECT_FALSE(usb_open_hint(error, faces)) << error;
    }
}

}  // namespace
}  // namespace vorlanex
