#include "sim/testbed.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "platform/timescale.h"
#include "sim/text.h"

extern char** environ;

namespace vorlanex::sim {

namespace {

constexpr int kUsbDeviceMajor = 189;

// Where the device sits in sysfs: its hub port on the bus.
std::string device_path(const UsbDeviceSpec& spec) {
    return printed("/devices/pci0000:00/0000:00:14.0/usb%d/%d-%d", kBus, kBus, spec.port);
}

// A device in umockdev's record format. The ASCII attributes end in a line
// feed as in a real sysfs; libusb warns on every enumeration otherwise. The
// dev attribute lets umockdev remove the device node with the device.
std::string device_record(const UsbDeviceSpec& spec) {
    const std::string node = printed("bus/usb/%03d/%03d", kBus, spec.address);
    std::string record = "P: " + device_path(spec) + "\n";
    if (spec.openable) record += "N: " + node + "\n";
    record += "E: SUBSYSTEM=usb\n";
    record += "E: DEVTYPE=usb_device\n";
    record += "E: DEVNAME=/dev/" + node + "\n";
    record += printed("E: BUSNUM=%03d\nE: DEVNUM=%03d\n", kBus, spec.address);
    record += printed("A: busnum=%d\\n\nA: devnum=%d\\n\n", kBus, spec.address);
    record += "A: speed=12\\n\nA: bConfigurationValue=1\\n\n";
    record += printed("A: dev=%d:%d\\n\n", kUsbDeviceMajor, (kBus - 1) * 128 + spec.address - 1);
    record += "H: descriptors=" + hex(spec.descriptors) + "\n";
    // A browser reads the strings from sysfs, not from the device.
    const auto text = [&](const char* name, const std::optional<std::string>& value) {
        if (value) record += printed("A: %s=%s\\n\n", name, value->c_str());
    };
    text("manufacturer", spec.strings.manufacturer);
    text("product", spec.strings.product);
    text("serial", spec.strings.serial);
    return record;
}

std::string with_added(std::string_view variable, const char* value, std::string_view addition,
                       char separator) {
    std::string entry(variable);
    entry += '=';
    if (value && *value) {
        entry += value;
        entry += separator;
    }
    entry += addition;
    return entry;
}

}  // namespace

Testbed::Testbed() : testbed_(umockdev_testbed_new()) {
    gchar* root = umockdev_testbed_get_root_dir(testbed_);
    root_ = root;
    g_free(root);
}

Testbed::~Testbed() {
    g_object_unref(testbed_);
}

std::string Testbed::devnode(const UsbDeviceSpec& spec) {
    return printed("/dev/bus/usb/%03d/%03d", kBus, spec.address);
}

namespace {

// umockdev announces every device it adds or removes with a uevent. Where
// /sys is not mounted (a chroot) it cannot, and says so on standard error,
// which the program under test shares. Nothing here listens to uevents (each
// libusb cycle enumerates afresh), so that complaint is kept out of the
// program's output.
class UeventComplaintsSilenced {
  public:
    UeventComplaintsSilenced() : saved_(::dup(STDERR_FILENO)) {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            ::dup2(null, STDERR_FILENO);
            ::close(null);
        }
    }
    ~UeventComplaintsSilenced() {
        if (saved_ < 0) return;
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    UeventComplaintsSilenced(const UeventComplaintsSilenced&) = delete;
    UeventComplaintsSilenced& operator=(const UeventComplaintsSilenced&) = delete;

  private:
    int saved_;
};

// umockdev's node is a plain file, which epoll refuses (EPERM): a browser,
// which waits for finished transfers with epoll, would never see one. A FIFO
// is accepted and, open for reading and writing, always writable, which is
// how usbfs reports a finished transfer; the ioctls still reach the handler.
bool make_pollable(const std::string& node) {
    if (::unlink(node.c_str()) == 0 && ::mkfifo(node.c_str(), 0666) == 0 &&
        ::chmod(node.c_str(), 0666) == 0) {
        return true;
    }
    std::fprintf(stderr, "vorlanex-sim: cannot make %s a FIFO: %s\n", node.c_str(),
                 std::strerror(errno));
    return false;
}

}  // namespace

std::optional<std::string> Testbed::add_usb_device(const UsbDeviceSpec& spec) {
    GError* error = nullptr;
    bool added = false;
    {
        const UeventComplaintsSilenced quiet;
        added = umockdev_testbed_add_from_string(testbed_, device_record(spec).c_str(), &error);
    }
    if (!added) {
        std::fprintf(stderr, "vorlanex-sim: could not add a device: %s\n", error->message);
        g_error_free(error);
        return std::nullopt;
    }
    const std::string node = root_ + devnode(spec);
    if (!spec.openable) {
        std::error_code ignored;
        std::filesystem::create_directories(node, ignored);
    } else if (!make_pollable(node)) {
        return std::nullopt;
    } else if (!spec.accessible) {
        ::chmod(node.c_str(), 0600);
    }
    return "/sys" + device_path(spec);
}

bool Testbed::open_to_others() {
    if (::chmod(root_.c_str(), 01777) == 0) return true;
    std::fprintf(stderr, "vorlanex-sim: cannot open %s to other users: %s\n", root_.c_str(),
                 std::strerror(errno));
    return false;
}

void Testbed::share_ioctl_socket(const UsbDeviceSpec& spec) {
    ::chmod((root_ + "/ioctl" + devnode(spec)).c_str(), 0666);
}

void Testbed::remove_usb_device(const std::string& syspath, const UsbDeviceSpec& spec) {
    {
        // umockdev announces the devices it adds, not those it removes; a
        // browser that keeps watching the bus must hear of both.
        const UeventComplaintsSilenced quiet;
        umockdev_testbed_uevent(testbed_, syspath.c_str(), "remove");
        umockdev_testbed_remove_device(testbed_, syspath.c_str());
    }
    if (!spec.openable) {
        std::error_code ignored;
        std::filesystem::remove(root_ + devnode(spec), ignored);
    }
}

namespace {

constexpr std::string_view kPreload = "libumockdev-preload.so.0";

bool has_preload(const char* preload) {
    return preload != nullptr && std::string_view(preload).find(kPreload) != std::string_view::npos;
}

}  // namespace

void run_under_preload(char** argv) {
    const char* preload = std::getenv("LD_PRELOAD");
    if (has_preload(preload)) return;
    const std::string with_preload = with_added("", preload, kPreload, ':').substr(1);
    ::setenv("LD_PRELOAD", with_preload.c_str(), 1);
    // A build with AddressSanitizer refuses a library preloaded before it.
    const char* asan = std::getenv("ASAN_OPTIONS");
    ::setenv("ASAN_OPTIONS",
             with_added("", asan, "verify_asan_link_order=0", ':').substr(1).c_str(), 1);
    ::execv("/proc/self/exe", argv);
    std::fprintf(stderr, "vorlanex-sim: cannot run itself under %s: %s\n", kPreload.data(),
                 std::strerror(errno));
}

std::vector<std::string> program_environment(const std::string& root, unsigned time_scale) {
    const std::string scale_prefix = std::string(kTimescaleVariable) + "=";
    std::vector<std::string> environment;
    const char* preload = nullptr;
    const char* asan = nullptr;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        if (text.starts_with("LD_PRELOAD=")) {
            preload = *entry + 11;
        } else if (text.starts_with("ASAN_OPTIONS=")) {
            asan = *entry + 13;
        } else if (!text.starts_with("UMOCKDEV_DIR=") && !text.starts_with(scale_prefix)) {
            environment.emplace_back(text);
        }
    }
    environment.push_back(has_preload(preload) ? std::string("LD_PRELOAD=") + preload
                                               : with_added("LD_PRELOAD", preload, kPreload, ':'));
    environment.push_back("UMOCKDEV_DIR=" + root);
    // A program built with AddressSanitizer refuses to start when another
    // library is preloaded before the runtime.
    environment.push_back(with_added("ASAN_OPTIONS", asan, "verify_asan_link_order=0", ':'));
    if (time_scale != 1) environment.push_back(scale_prefix + std::to_string(time_scale));
    return environment;
}

}  // namespace vorlanex::sim
