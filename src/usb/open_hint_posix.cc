#include <libusb.h>

#include "usb/usb.h"

namespace vorlanex {

// Here only the device node's permissions keep the tool from the controller:
// the udev rule grants them, once udev has read it and the device is new.
std::optional<std::string> usb_open_hint(int libusb_error, std::span<const UsbIds>) {
    if (libusb_error != LIBUSB_ERROR_ACCESS) return std::nullopt;
    return "hint: permission denied: install the udev rule 60-vorlanex.rules (see the README), "
           "load it with \"sudo udevadm control --reload-rules\", then unplug and replug the "
           "controller";
}

}  // namespace vorlanex
