// The "hint: " lines that follow a failure to reach the controller, as the
// tests of every operation expect them after the operation's own lines.
#pragma once

#include <string>

namespace vorlanex::testing {

inline const std::string kNothingAttachedHint =
    "hint: no controller is attached (see vorlanex --list)\n";
inline const std::string kInBootloaderHint =
    "hint: the controller is in its bootloader: \"vorlanex reset\" starts its firmware, "
    "\"vorlanex update FIRMWARE\" writes a new one\n";
inline const std::string kNoPermissionHint =
    "hint: permission denied: install the udev rule 60-vorlanex.rules (see the README), load it "
    "with \"sudo udevadm control --reload-rules\", then unplug and replug the controller\n";

/// With `count` controllers attached, none of which the selection names.
inline std::string several_attached_hint(int count) {
    return "hint: " + std::to_string(count) +
           " controllers are attached: choose one with -d usb:SERIAL (vorlanex --list shows "
           "their serial numbers)\n";
}

}  // namespace vorlanex::testing
