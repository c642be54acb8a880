// libusb's error codes with its names and texts for them: the browser's
// device link, which has no libusb, answers and words its failures with these.
#pragma once

#include <array>
#include <string_view>

namespace vorlanex {

struct LibusbError {
    int code;
    std::string_view name;
    std::string_view text;
};

inline constexpr std::array<LibusbError, 14> kLibusbErrors = {{
    {0, "LIBUSB_SUCCESS", "Success"},
    {-1, "LIBUSB_ERROR_IO", "Input/Output Error"},
    {-2, "LIBUSB_ERROR_INVALID_PARAM", "Invalid parameter"},
    {-3, "LIBUSB_ERROR_ACCESS", "Access denied (insufficient permissions)"},
    {-4, "LIBUSB_ERROR_NO_DEVICE", "No such device (it may have been disconnected)"},
    {-5, "LIBUSB_ERROR_NOT_FOUND", "Entity not found"},
    {-6, "LIBUSB_ERROR_BUSY", "Resource busy"},
    {-7, "LIBUSB_ERROR_TIMEOUT", "Operation timed out"},
    {-8, "LIBUSB_ERROR_OVERFLOW", "Overflow"},
    {-9, "LIBUSB_ERROR_PIPE", "Pipe error"},
    {-10, "LIBUSB_ERROR_INTERRUPTED", "System call interrupted (perhaps due to signal)"},
    {-11, "LIBUSB_ERROR_NO_MEM", "Insufficient memory"},
    {-12, "LIBUSB_ERROR_NOT_SUPPORTED",
     "Operation not supported or unimplemented on this platform"},
    {-99, "LIBUSB_ERROR_OTHER", "Other error"},
}};

}  // namespace vorlanex
