// The requests of usb.h, the same over every device link.
#include "usb/message.h"

namespace vorlanex {

int usb_control(DeviceRecord& record, std::uint8_t request, Messages& said) {
    return usb_message(record, USB_OUT, request, 0, 0, nullptr, 0, said);
}

int usb_send(DeviceRecord& record, std::uint8_t request, std::uint16_t value, std::uint16_t index,
             const std::uint8_t* data, std::uint16_t length, Messages& said) {
    // The links take one buffer for both directions; an OUT transfer only reads it.
    return usb_message(record, USB_OUT, request, value, index, const_cast<std::uint8_t*>(data),
                       length, said);
}

int usb_receive(DeviceRecord& record, std::uint8_t request, std::uint16_t value,
                std::uint16_t index, std::uint8_t* data, std::uint16_t length, Messages& said) {
    return usb_message(record, USB_IN, request, value, index, data, length, said);
}

}  // namespace vorlanex
