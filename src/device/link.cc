/*
 * Wraps each usb_ call in a DeviceLink method. Every method collects the call's messages in a
 * fresh local Messages and passes the result and the messages to report. report prints the
 * messages unless the link is quiet, and returns the result unchanged.
 */
#include "device/link.h"

namespace vorlanex {

bool DeviceLink::ping(DeviceRecord& record) {
    Messages said;
    // The messages live only for this call, so nothing said by an earlier call is printed again
    // later.
    return report(usb_ping(record, said), said);
}

std::size_t DeviceLink::count(DeviceRecord& record) {
    Messages said;
    return report(usb_count(record, said), said);
}

// The usb call's return value passes through untouched, so callers see its own codes and byte
// counts.
int DeviceLink::control(DeviceRecord& record, std::uint8_t request) {
    Messages said;
    return report(usb_control(record, request, said), said);
}

int DeviceLink::send(DeviceRecord& record, std::uint8_t request, std::uint16_t value,
                     std::uint16_t index, const std::uint8_t* data, std::uint16_t length) {
    Messages said;
    return report(usb_send(record, request, value, index, data, length, said), said);
}

int DeviceLink::receive(DeviceRecord& record, std::uint8_t request, std::uint16_t value,
                        std::uint16_t index, std::uint8_t* data, std::uint16_t length) {
    Messages said;
    return report(usb_receive(record, request, value, index, data, length, said), said);
}

std::unique_ptr<UsbConnection> DeviceLink::connect(DeviceRecord& record) {
    Messages said;
    // report takes and returns the unique_ptr by value, so ownership of the opened connection
    // moves through it to the caller.
    return report(UsbConnection::open(record, said), said);
}

// send_on and receive_on report the same way as send and receive, but use a connection already
// opened by connect instead of a record.
int DeviceLink::send_on(UsbConnection& connection, std::uint8_t request, std::uint16_t value,
                        std::uint16_t index, const std::uint8_t* data, std::uint16_t length) {
    Messages said;
    return report(connection.send(request, value, index, data, length, said), said);
}

int DeviceLink::receive_on(UsbConnection& connection, std::uint8_t request, std::uint16_t value,
                           std::uint16_t index, std::uint8_t* data, std::uint16_t length) {
    Messages said;
    return report(connection.receive(request, value, index, data, length, said), said);
}

}  // namespace vorlanex
