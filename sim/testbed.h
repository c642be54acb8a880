// The umockdev testbed: a private sysfs and /dev in which the emulated USB
// devices appear and vanish, and the environment that lets a program see them.
#pragma once

#include <umockdev.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sim/controller.h"

namespace vorlanex::sim {

/// A bus number no real machine has, so that nothing of the host's /dev
/// shows through.
inline constexpr int kBus = 42;

struct UsbDeviceSpec {
    int port = 1;     ///< the hub port: one per controller
    int address = 2;  ///< device address on the bus
    std::vector<std::uint8_t> descriptors;
    Controller::Strings strings;  ///< what sysfs shows besides the descriptors
    bool openable = true;  ///< false: a directory stands where the device node should be
    bool accessible = true;  ///< false: the node is root's alone, as without a udev rule
};

class Testbed {
  public:
    Testbed();
    ~Testbed();
    Testbed(const Testbed&) = delete;
    Testbed& operator=(const Testbed&) = delete;

    UMockdevTestbed* get() const { return testbed_; }
    /// The root that UMOCKDEV_DIR names for the program.
    const std::string& root() const { return root_; }

    /// Adds the device and announces it; its sysfs path, or none after a
    /// message.
    std::optional<std::string> add_usb_device(const UsbDeviceSpec& spec);
    /// Announces the device's removal and removes it.
    void remove_usb_device(const std::string& syspath, const UsbDeviceSpec& spec);

    /// Lets a program that does not run as root use the testbed: libusb
    /// creates files in its root. The devices' nodes keep their own modes.
    bool open_to_others();
    /// Lets any user's program reach the handler of the device's ioctls
    /// (whether it may open the device is its node's mode).
    void share_ioctl_socket(const UsbDeviceSpec& spec);

    /// The device node's path as the program sees it.
    static std::string devnode(const UsbDeviceSpec& spec);

  private:
    UMockdevTestbed* testbed_;
    std::string root_;
};

/// Runs this program again under umockdev's preload, unless it runs under it
/// already: only then are the testbed's uevents delivered, which a program
/// that keeps watching the bus (a browser) needs to see devices come and go.
/// Returns only when the program could not be run again, after a message.
void run_under_preload(char** argv);

/// The environment of the program: the preload and the testbed's root added,
/// and the time scale when it is not 1 (an inherited one is dropped, so that
/// only the option shortens the program's waits).
std::vector<std::string> program_environment(const std::string& root, unsigned time_scale);

}  // namespace vorlanex::sim
