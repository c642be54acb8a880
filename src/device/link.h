// The device link as one operation uses it.
//
// The link's calls say what went wrong as messages; here they are printed at
// once, until the operation turns its link quiet: once the controller has
// been told to restart, a device that is away for a while is expected, and
// what matters is said by the operation itself (the wait's dots, "failed to
// open ..."). Quiet is the operation's own state, so that what a user sees
// never depends on what ran before in the same process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "usb/usb.h"

namespace vorlanex {

class DeviceLink {
  public:
    bool ping(DeviceRecord& record);
    std::size_t count(DeviceRecord& record);
    int control(DeviceRecord& record, std::uint8_t request);
    int send(DeviceRecord& record, std::uint8_t request, std::uint16_t value, std::uint16_t index,
             const std::uint8_t* data, std::uint16_t length);
    int receive(DeviceRecord& record, std::uint8_t request, std::uint16_t value,
                std::uint16_t index, std::uint8_t* data, std::uint16_t length);
    std::unique_ptr<UsbConnection> connect(DeviceRecord& record);
    int send_on(UsbConnection& connection, std::uint8_t request, std::uint16_t value,
                std::uint16_t index, const std::uint8_t* data, std::uint16_t length);
    int receive_on(UsbConnection& connection, std::uint8_t request, std::uint16_t value,
                   std::uint16_t index, std::uint8_t* data, std::uint16_t length);

    /// From now on the link's messages are dropped.
    void set_quiet() { quiet_ = true; }
    bool quiet() const { return quiet_; }

  private:
    /// Prints what the link said, unless quiet; passes the result on.
    template <typename Result>
    Result report(Result result, const Messages& said) const {
        if (!quiet_) print(said);
        return result;
    }

    bool quiet_ = false;
};

}  // namespace vorlanex
