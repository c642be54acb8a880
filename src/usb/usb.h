// Vendor control transfers to the controller.
//
// One interface, one implementation per device link: usb.cc over libusb-1.0,
// usb_web.cc in the browser build. The selection string's grammar and the
// words for a device that is not there (lookup.cc) are the same for all.
//
// Every call is one complete libusb cycle: initialise, enumerate, open the
// device a record selects, transfer, close, shut down. Nothing survives from
// one call to the next, so the controller may restart between any two calls
// (reset, bootloader, reboot after storing a configuration) and the next call
// simply finds it again.
//
// The link prints nothing. Each call adds what went wrong to `said`, as the
// lines a user sees (libusb's code in libusb's words, and a hint where the
// user can mend it), and returns its result; the caller decides what is
// printed (device/link.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "strings/messages.h"

namespace vorlanex {

/// Selects one attached device.
struct DeviceRecord {
    std::string name;   ///< selection string; the text after its first ':' is a serial number
    std::string label;  ///< the kind of device, for messages
    std::uint16_t vendor_id = 0;
    std::uint16_t product_id = 0;
    /// The search filter, derived from `name` at every search.
    std::optional<std::string> serial;
};

inline constexpr std::uint8_t USB_OUT = 0x00;
inline constexpr std::uint8_t USB_IN = 0x80;
/// libusb's time-out for one transfer (shorter only in tests: platform/timescale.h).
inline constexpr unsigned kUsbTimeoutMs = 5000;

/// True when the record's device could be found and opened.
bool usb_ping(DeviceRecord& record, Messages& said);
/// How many attached devices have the record's IDs; serial
/// numbers are not compared, which would take an open. 0 when the bus cannot
/// be listed.
std::size_t usb_count(DeviceRecord& record, Messages& said);
/// An OUT request without data. Results of transfers: the bytes moved, a
/// negative libusb code, or -1 when no device could be opened.
int usb_control(DeviceRecord& record, std::uint8_t request, Messages& said);
int usb_send(DeviceRecord& record, std::uint8_t request, std::uint16_t value, std::uint16_t index,
             const std::uint8_t* data, std::uint16_t length, Messages& said);
int usb_receive(DeviceRecord& record, std::uint8_t request, std::uint16_t value,
                std::uint16_t index, std::uint8_t* data, std::uint16_t length, Messages& said);

/// One device kept open for a run of transfers to a device that cannot
/// restart between them (the bootloader while it receives firmware blocks):
/// the requests on the wire are the same as with usb_send, without
/// enumerating the bus for each.
class UsbConnection {
  public:
    struct State;  ///< libusb's context and handle

    /// None, with what went wrong in `said`, when the device cannot be opened.
    static std::unique_ptr<UsbConnection> open(DeviceRecord& record, Messages& said);
    explicit UsbConnection(std::unique_ptr<State> state);
    ~UsbConnection();
    UsbConnection(const UsbConnection&) = delete;
    UsbConnection& operator=(const UsbConnection&) = delete;

    int send(std::uint8_t request, std::uint16_t value, std::uint16_t index,
             const std::uint8_t* data, std::uint16_t length, Messages& said);
    int receive(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                std::uint8_t* data, std::uint16_t length, Messages& said);

  private:
    std::unique_ptr<State> state_;
};

/// The text for a negative result of a transfer, in libusb's words.
const char* usb_error_text(int code);

/// Derives the search filter from the selection string.
void usb_lookup(DeviceRecord& record);
/// The lines the links say for a device they found but could not open
/// (libusb's place of it on the bus) and for a failed transfer, with
/// libusb's words for the code.
std::string usb_open_failure(int bus, int address, int code);
std::string usb_transfer_failure(int code);
/// The line that says no device of the record's selection could be opened.
std::string usb_not_found(const DeviceRecord& record);

/// A device's USB vendor and product ID.
struct UsbIds {
    std::uint16_t vendor_id = 0;
    std::uint16_t product_id = 0;
    friend bool operator==(const UsbIds&, const UsbIds&) = default;
};

/// What to look for on the bus: devices with these IDs, and the IN request
/// (if any) that each one that opens is asked, with room for its reply.
struct UsbQuery {
    UsbIds ids;
    std::optional<std::uint8_t> request;
    std::uint16_t reply_size = 0;
};

/// One attached device that a query found, as the link saw it.
struct UsbAttached {
    int bus = 0;
    int address = 0;
    UsbIds ids;
    std::optional<std::string> serial;  ///< none: it has no serial number, or it could not be read
    int open_result = 0;                ///< 0 when it could be opened, else libusb's code
    int reply_result = 0;               ///< bytes of the query's reply, or libusb's code
    std::vector<std::uint8_t> reply;
};

/// Every attached device with the IDs of one of the queries, in the order of
/// the bus: each opened once to read its serial number and to ask the
/// query's request. Failures of single devices are data in their entries;
/// `said` hears only of a bus that cannot be listed.
std::vector<UsbAttached> usb_list(std::span<const UsbQuery> queries, Messages& said);

/// The "hint: " line that follows a failed open, or none: only a failure the
/// user can mend gets one (the device's permissions, on Windows its driver,
/// which must be bound to each of `faces`).
std::optional<std::string> usb_open_hint(int libusb_error, std::span<const UsbIds> faces);

}  // namespace vorlanex
