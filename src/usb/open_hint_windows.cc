#include <libusb.h>

#include "usb/usb.h"

namespace vorlanex {

// libusb reaches a device on Windows only through the WinUSB driver: a
// controller bound to no driver or to another one cannot be opened (libusb
// says "not supported" or "access denied"). Each face is a device of its own
// to Windows, so the driver goes to each.
std::optional<std::string> usb_open_hint(int libusb_error, std::span<const UsbIds> faces) {
    if (libusb_error != LIBUSB_ERROR_NOT_SUPPORTED && libusb_error != LIBUSB_ERROR_ACCESS)
        return std::nullopt;
    std::string ids;
    for (const UsbIds& face : faces) {
        if (!ids.empty()) ids += face == faces.back() ? " and " : ", ";
        ids += format("%04x:%04x", face.vendor_id, face.product_id);
    }
    return "hint: the controller needs the WinUSB driver: bind it to " + ids +
           " (for example with Zadig, see the README), then unplug and replug the controller";
}

}  // namespace vorlanex
