#include <libusb.h>

#include "usb/usb.h"

namespace vorlanex {

// Here only the device node's permissions keep the tool from the controller.
const char* usb_open_hint(int libusb_error) {
    if (libusb_error != LIBUSB_ERROR_ACCESS) return nullptr;
    return "hint: permission denied: install the udev rule 60-vorlanex.rules (see the README), "
           "then unplug and replug the controller";
}

}  // namespace vorlanex
