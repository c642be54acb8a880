// The one transfer that each device link (usb.cc, usb_web.cc) provides; the
// requests of usb.h are made of it once for all links (transfers.cc).
#pragma once

#include <cstdint>

#include "usb/usb.h"

namespace vorlanex {

/// One vendor control transfer in a complete cycle of the link: find and
/// open the record's device, transfer, close. The bytes moved, a negative
/// libusb code, or -1 when no device could be opened; what went wrong in `said`.
int usb_message(DeviceRecord& record, std::uint8_t direction, std::uint8_t request,
                std::uint16_t value, std::uint16_t index, std::uint8_t* data, std::uint16_t length,
                Messages& said);

}  // namespace vorlanex
