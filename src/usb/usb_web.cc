// The browser build's device link: the same calls as the libusb link, realised
// through WebUSB by the page's side of the link (web/src/webusb.js), which the
// module gets as Module.vorlanexUsb. WebUSB only answers with promises: each
// call below suspends the tool (Asyncify) until its promise settles, so the
// operations stay the plain sequential code they are natively.
//
// Without a page side (node, a browser without WebUSB) every search finds
// nothing, with the libusb link's messages and results for a machine without
// a controller.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <memory>

#include "platform/timescale.h"
#include "usb/errors.h"
#include "usb/message.h"
#include "usb/usb.h"

namespace {

// The page's side answers with libusb's codes: handles above 0, 0 for no
// matching device, negative codes for failures. `place` receives the
// position (from 1) of a device that could not be opened, for its message.
EM_ASYNC_JS(int, web_usb_open, (int vendor, int product, const char* serial, int* place), {
    const link = Module["vorlanexUsb"];
    if (!link) return 0;
    const wanted = serial ? UTF8ToString(serial) : null;
    const opened = await link.open(vendor, product, wanted);
    HEAP32[place >> 2] = opened.place || 0;
    return opened.result;
});

// The `index`-th device with the IDs (from 0), opened as web_usb_open opens
// one; `place` receives its position among all granted devices (from 1).
EM_ASYNC_JS(int, web_usb_open_at, (int vendor, int product, int index, int* place), {
    const opened = await Module["vorlanexUsb"].openAt(vendor, product, index);
    HEAP32[place >> 2] = opened.place;
    return opened.result;
});

// The open device's serial number, cut to `size` bytes of UTF-8; -1 for none.
EM_JS(int, web_usb_serial, (int handle, unsigned char* out, int size), {
    const serial = Module["vorlanexUsb"].serial(handle);
    if (serial == null) return -1;
    const bytes = new TextEncoder().encode(serial).subarray(0, size);
    HEAPU8.set(bytes, out);
    return bytes.length;
});

EM_ASYNC_JS(int, web_usb_count, (int vendor, int product), {
    const link = Module["vorlanexUsb"];
    return link ? await link.count(vendor, product) : 0;
});

EM_ASYNC_JS(int, web_usb_transfer,
            (int handle, int request_type, int request, int value, int index, unsigned char* data,
             int length, int timeout_ms),
            {
                return Module["vorlanexUsb"].transfer(
                    handle, request_type, request, value, index, data, length, timeout_ms,
                    function() { return HEAPU8; });
            });

EM_ASYNC_JS(void, web_usb_close, (int handle), {
    const link = Module["vorlanexUsb"];
    if (link) await link.close(handle);
});

}  // namespace

namespace vorlanex {

namespace {

constexpr int kNotOpened = -1;  // libusb's LIBUSB_ERROR_IO, as the libusb link returns
constexpr std::uint8_t kVendorRequest = 0x40;

// An open device of the page, closed when it goes out of scope: the browser
// watches an open device busily, so none stays open past its call.
class Handle {
  public:
    explicit Handle(int handle) : handle_(handle) {}
    ~Handle() {
        if (handle_ > 0) web_usb_close(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    int get() const { return handle_; }
    explicit operator bool() const { return handle_ > 0; }

  private:
    int handle_;
};

// The first device the record selects, opened; none with the open failure
// said. Nothing is said when there is no such device.
std::unique_ptr<Handle> find_device(DeviceRecord& record, Messages& said) {
    usb_lookup(record);
    int place = 0;
    const int result = web_usb_open(record.vendor_id, record.product_id,
                                    record.serial ? record.serial->c_str() : nullptr, &place);
    if (result < 0) {
        // The browser shows no bus numbers: the device's place among the
        // matching ones stands in for its address.
        said.add(usb_open_failure(0, place, result));
    }
    return std::make_unique<Handle>(result > 0 ? result : 0);
}

std::unique_ptr<Handle> open_device(DeviceRecord& record, Messages& said) {
    std::unique_ptr<Handle> handle = find_device(record, said);
    if (!*handle) said.add(usb_not_found(record));
    return handle;
}

int transfer(int handle, std::uint8_t direction, std::uint8_t request, std::uint16_t value,
             std::uint16_t index, std::uint8_t* data, std::uint16_t length, Messages& said) {
    const auto timeout = scaled(std::chrono::milliseconds(kUsbTimeoutMs));
    const int result = web_usb_transfer(handle, kVendorRequest | direction, request, value, index,
                                        data, length, static_cast<int>(timeout.count()));
    if (result < 0) said.add(usb_transfer_failure(result));
    return result;
}

}  // namespace

int usb_message(DeviceRecord& record, std::uint8_t direction, std::uint8_t request,
                std::uint16_t value, std::uint16_t index, std::uint8_t* data, std::uint16_t length,
                Messages& said) {
    const std::unique_ptr<Handle> handle = open_device(record, said);
    if (!*handle) return kNotOpened;
    return transfer(handle->get(), direction, request, value, index, data, length, said);
}

struct UsbConnection::State {
    std::unique_ptr<Handle> handle;
};

UsbConnection::UsbConnection(std::unique_ptr<State> state) : state_(std::move(state)) {}
UsbConnection::~UsbConnection() = default;

std::unique_ptr<UsbConnection> UsbConnection::open(DeviceRecord& record, Messages& said) {
    std::unique_ptr<Handle> handle = open_device(record, said);
    if (!*handle) return nullptr;
    return std::make_unique<UsbConnection>(std::make_unique<State>(State{std::move(handle)}));
}

int UsbConnection::send(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                        const std::uint8_t* data, std::uint16_t length, Messages& said) {
    return transfer(state_->handle->get(), USB_OUT, request, value, index,
                    const_cast<std::uint8_t*>(data), length, said);
}

int UsbConnection::receive(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                           std::uint8_t* data, std::uint16_t length, Messages& said) {
    return transfer(state_->handle->get(), USB_IN, request, value, index, data, length, said);
}

// libusb's words for its codes, which the page's side answers with.
const char* usb_error_text(int code) {
    for (const LibusbError& error : kLibusbErrors) {
        if (error.code == code) return error.text.data();
    }
    return kLibusbErrors.back().text.data();
}

// In the browser a refused device is one the page was not granted: the
// page's Connect button, not a udev rule, is what helps.
std::optional<std::string> usb_open_hint(int libusb_error, std::span<const UsbIds>) {
    constexpr int kAccessDenied = -3;
    if (libusb_error != kAccessDenied) return std::nullopt;
    return "hint: permission denied: connect the controller to this page (its Connect "
           "button), then try again";
}

bool usb_ping(DeviceRecord& record, Messages& said) {
    return static_cast<bool>(*find_device(record, said));
}

std::size_t usb_count(DeviceRecord& record, Messages&) {
    usb_lookup(record);
    return static_cast<std::size_t>(web_usb_count(record.vendor_id, record.product_id));
}

namespace {

std::optional<std::string> serial_of(int handle) {
    std::array<unsigned char, 256> text{};
    const int length = web_usb_serial(handle, text.data(), static_cast<int>(text.size()));
    if (length < 0) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(text.data()),
                       static_cast<std::size_t>(length));
}

// The index-th granted device of the query, as a listing shows it.
UsbAttached attached(const UsbQuery& query, int index) {
    UsbAttached entry;
    entry.ids = query.ids;
    int place = 0;
    const int result = web_usb_open_at(query.ids.vendor_id, query.ids.product_id, index, &place);
    // The browser shows no bus numbers: the device's place stands in for its address.
    entry.address = place;
    entry.open_result = result < 0 ? result : 0;
    if (result < 0) return entry;
    const Handle handle(result);
    entry.serial = serial_of(handle.get());
    if (!query.request) return entry;
    entry.reply.resize(query.reply_size);
    Messages unsaid;
    entry.reply_result = transfer(handle.get(), USB_IN, *query.request, 0, 0, entry.reply.data(),
                                  query.reply_size, unsaid);
    entry.reply.resize(static_cast<std::size_t>(std::max(entry.reply_result, 0)));
    return entry;
}

}  // namespace

std::vector<UsbAttached> usb_list(std::span<const UsbQuery> queries, Messages&) {
    std::vector<UsbAttached> found;
    for (const UsbQuery& query : queries) {
        const int count = web_usb_count(query.ids.vendor_id, query.ids.product_id);
        for (int index = 0; index < count; ++index) found.push_back(attached(query, index));
    }
    return found;
}

}  // namespace vorlanex
