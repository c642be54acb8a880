#include "usb/usb.h"
#include "usb/message.h"

#include <libusb.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/timescale.h"

namespace vorlanex {

namespace {

const char* text_of(int code) {
    return usb_error_text(code);
}

struct ContextDeleter {
    void operator()(libusb_context* context) const { libusb_exit(context); }
};
using Context = std::unique_ptr<libusb_context, ContextDeleter>;

struct HandleDeleter {
    void operator()(libusb_device_handle* handle) const { libusb_close(handle); }
};
using Handle = std::unique_ptr<libusb_device_handle, HandleDeleter>;

struct ListDeleter {
    void operator()(libusb_device** list) const { libusb_free_device_list(list, 1); }
};
using DeviceList = std::unique_ptr<libusb_device*, ListDeleter>;

// A fresh context; none, with `code` set and its message said.
Context open_context(int& code, Messages& said) {
    libusb_context* context = nullptr;
    code = libusb_init(&context);
    if (code < 0) {
        said.add(format("error: could not initialize libusb-1.0: %s", text_of(code)));
        return nullptr;
    }
    return Context(context);
}

void report_open_failure(libusb_device* device, int error, Messages& said) {
    said.add(
        usb_open_failure(libusb_get_bus_number(device), libusb_get_device_address(device), error));
}

bool matches(const libusb_device_descriptor& descriptor, const DeviceRecord& record) {
    return descriptor.idVendor == record.vendor_id && descriptor.idProduct == record.product_id;
}

// A candidate of the requested serial number: opened and kept when its
// serial-number string equals it, closed and skipped otherwise.
Handle open_with_serial(libusb_device* device, std::uint8_t serial_index, const std::string& serial,
                        Messages& said) {
    libusb_device_handle* raw = nullptr;
    const int result = libusb_open(device, &raw);
    if (result < 0) {
        said.add(format("warning: could not open usb device %03d/%03d: %s",
                        libusb_get_bus_number(device), libusb_get_device_address(device),
                        text_of(result)));
        return nullptr;
    }
    Handle handle(raw);
    unsigned char text[256] = {};
    const int length = libusb_get_string_descriptor_ascii(raw, serial_index, text, sizeof text);
    if (length < 0) {
        said.add(format("warning: could not get serial number from device: %s", text_of(length)));
        return nullptr;
    }
    if (std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)) !=
        serial) {
        return nullptr;
    }
    return handle;
}

// Every device on the bus, or none after a message; `count` entries.
DeviceList list_devices(libusb_context* context, ssize_t& count, Messages& said) {
    libusb_device** raw_list = nullptr;
    count = libusb_get_device_list(context, &raw_list);
    if (count < 0) {
        said.add(
            format("error: could not get usb device list: %s", text_of(static_cast<int>(count))));
        return nullptr;
    }
    return DeviceList(raw_list);
}

// The device's descriptor when it has the record's IDs.
std::optional<libusb_device_descriptor> matching(libusb_device* device, const DeviceRecord& record,
                                                 Messages& said) {
    libusb_device_descriptor descriptor;
    const int result = libusb_get_device_descriptor(device, &descriptor);
    if (result < 0) {
        said.add(format("warning: could not get usb device descriptor: %s", text_of(result)));
        return std::nullopt;
    }
    if (!matches(descriptor, record)) return std::nullopt;
    return descriptor;
}

// The first device the record selects. A device without a serial-number
// string satisfies any requested serial number and ends the search.
Handle usb_open(libusb_context* context, const DeviceRecord& record, Messages& said) {
    ssize_t count = 0;
    const DeviceList list = list_devices(context, count, said);
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device* device = list.get()[i];
        const auto descriptor = matching(device, record, said);
        if (!descriptor) continue;
        if (record.serial && descriptor->iSerialNumber != 0) {
            if (Handle handle =
                    open_with_serial(device, descriptor->iSerialNumber, *record.serial, said)) {
                return handle;
            }
            continue;
        }
        libusb_device_handle* handle = nullptr;
        const int opened = libusb_open(device, &handle);
        if (opened < 0) {
            report_open_failure(device, opened, said);
            return nullptr;
        }
        return Handle(handle);
    }
    return nullptr;
}

unsigned timeout_ms() {
    return static_cast<unsigned>(scaled(std::chrono::milliseconds(kUsbTimeoutMs)).count());
}

int transfer(libusb_device_handle* handle, std::uint8_t direction, std::uint8_t request,
             std::uint16_t value, std::uint16_t index, std::uint8_t* data, std::uint16_t length,
             Messages& said) {
    const int result = libusb_control_transfer(
        handle, static_cast<std::uint8_t>(LIBUSB_REQUEST_TYPE_VENDOR | direction), request, value,
        index, data, length, timeout_ms());
    if (result < 0) said.add(usb_transfer_failure(result));
    return result;
}

}  // namespace

struct UsbConnection::State {
    // Destroyed in reverse order: the handle closes before the context ends.
    Context context;
    Handle handle;
};

namespace {

// The steps that start every call: a fresh context, the search filter from
// the selection, the device. Without a handle when they fail; `code` is then
// libusb's code of a context that could not start, or -1.
UsbConnection::State find_device(DeviceRecord& record, int& code, Messages& said) {
    UsbConnection::State found{open_context(code, said), nullptr};
    if (!found.context) return found;
    usb_lookup(record);
    found.handle = usb_open(found.context.get(), record, said);
    if (!found.handle) code = -1;
    return found;
}

// find_device for a transfer: a device that cannot be found is named.
UsbConnection::State open_device(DeviceRecord& record, int& code, Messages& said) {
    UsbConnection::State opened = find_device(record, code, said);
    if (opened.context && !opened.handle) said.add(usb_not_found(record));
    return opened;
}

}  // namespace

int usb_message(DeviceRecord& record, std::uint8_t direction, std::uint8_t request,
                std::uint16_t value, std::uint16_t index, std::uint8_t* data, std::uint16_t length,
                Messages& said) {
    int code = 0;
    const UsbConnection::State opened = open_device(record, code, said);
    if (!opened.handle) return code;
    return transfer(opened.handle.get(), direction, request, value, index, data, length, said);
}

UsbConnection::UsbConnection(std::unique_ptr<State> state) : state_(std::move(state)) {}
UsbConnection::~UsbConnection() = default;

std::unique_ptr<UsbConnection> UsbConnection::open(DeviceRecord& record, Messages& said) {
    int code = 0;
    State opened = open_device(record, code, said);
    if (!opened.handle) return nullptr;
    return std::make_unique<UsbConnection>(std::make_unique<State>(std::move(opened)));
}

int UsbConnection::send(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                        const std::uint8_t* data, std::uint16_t length, Messages& said) {
    return transfer(state_->handle.get(), USB_OUT, request, value, index,
                    const_cast<std::uint8_t*>(data), length, said);
}

int UsbConnection::receive(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                           std::uint8_t* data, std::uint16_t length, Messages& said) {
    return transfer(state_->handle.get(), USB_IN, request, value, index, data, length, said);
}

const char* usb_error_text(int code) {
    return libusb_strerror(static_cast<libusb_error>(code));
}

bool usb_ping(DeviceRecord& record, Messages& said) {
    int code = 0;
    return find_device(record, code, said).handle != nullptr;
}

std::size_t usb_count(DeviceRecord& record, Messages& said) {
    int code = 0;
    const Context context = open_context(code, said);
    if (!context) return 0;
    usb_lookup(record);
    ssize_t count = 0;
    const DeviceList list = list_devices(context.get(), count, said);
    std::size_t found = 0;
    for (ssize_t i = 0; i < count; ++i) {
        if (matching(list.get()[i], record, said)) ++found;
    }
    return found;
}

namespace {

const UsbQuery* query_for(const libusb_device_descriptor& descriptor,
                          std::span<const UsbQuery> queries) {
    for (const UsbQuery& query : queries) {
        if (descriptor.idVendor == query.ids.vendor_id &&
            descriptor.idProduct == query.ids.product_id)
            return &query;
    }
    return nullptr;
}

// US English, which nearly every device offers.
constexpr std::uint16_t kUsEnglish = 0x0409;

// A string descriptor's UTF-16LE text as ASCII, '?' for what ASCII lacks, as
// libusb_get_string_descriptor_ascii gives it.
std::string ascii_of(const unsigned char* descriptor, int length) {
    std::string text;
    for (int i = 2; i + 1 < length; i += 2) {
        const bool ascii = descriptor[i + 1] == 0 && descriptor[i] < 0x80;
        text += ascii ? static_cast<char>(descriptor[i]) : '?';
    }
    return text;
}

// The serial number in one request, in US English: a listing opens every
// device, and asking for the language list first would double the requests.
// A device without US English is asked in its own first language.
std::optional<std::string> serial_of(libusb_device_handle* handle, std::uint8_t index) {
    if (index == 0) return std::nullopt;
    unsigned char text[256] = {};
    int length = libusb_get_string_descriptor(handle, index, kUsEnglish, text, sizeof text);
    if (length >= 2 && text[1] == LIBUSB_DT_STRING)
        return ascii_of(text, std::min<int>(length, text[0]));
    length = libusb_get_string_descriptor_ascii(handle, index, text, sizeof text);
    if (length < 0) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
}

// The device as a listing shows it: opened once for its serial number and
// the query's request, closed again.
UsbAttached attached(libusb_device* device, const libusb_device_descriptor& descriptor,
                     const UsbQuery& query) {
    UsbAttached entry;
    entry.bus = libusb_get_bus_number(device);
    entry.address = libusb_get_device_address(device);
    entry.ids = query.ids;
    libusb_device_handle* raw = nullptr;
    entry.open_result = libusb_open(device, &raw);
    if (entry.open_result < 0) return entry;
    const Handle handle(raw);
    entry.serial = serial_of(raw, descriptor.iSerialNumber);
    if (!query.request) return entry;
    entry.reply.resize(query.reply_size);
    entry.reply_result = libusb_control_transfer(
        raw, static_cast<std::uint8_t>(LIBUSB_REQUEST_TYPE_VENDOR | USB_IN), *query.request, 0, 0,
        entry.reply.data(), query.reply_size, timeout_ms());
    entry.reply.resize(static_cast<std::size_t>(std::max(entry.reply_result, 0)));
    return entry;
}

}  // namespace

std::vector<UsbAttached> usb_list(std::span<const UsbQuery> queries, Messages& said) {
    int code = 0;
    const Context context = open_context(code, said);
    if (!context) return {};
    ssize_t count = 0;
    const DeviceList list = list_devices(context.get(), count, said);
    std::vector<UsbAttached> found;
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device* device = list.get()[i];
        libusb_device_descriptor descriptor;
        if (libusb_get_device_descriptor(device, &descriptor) < 0) continue;
        if (const UsbQuery* query = query_for(descriptor, queries))
            found.push_back(attached(device, descriptor, *query));
    }
    return found;
}

}  // namespace vorlanex
