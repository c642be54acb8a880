#include <libusb.h>

#include "usb/usb.h"

namespace vorlanex {

// libusb reaches a device on Windows only through the WinUSB driver: a
// controller bound to no driver or to another one cannot be opened (libusb
// says "not supported" or "access denied").
const char* usb_open_hint(int libusb_error) {
    if (libusb_error != LIBUSB_ERROR_NOT_SUPPORTED && libusb_error != LIBUSB_ERROR_ACCESS)
        return nullptr;
    return "hint: the controller needs the WinUSB driver: bind it to both 1209:7661 and 16c0:05dc "
           "(for example with Zadig, see the README), then unplug and replug the controller";
}

}  // namespace vorlanex
