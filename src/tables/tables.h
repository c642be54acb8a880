// The tool's own tables as one JSON object, for what is not C++: the page
// (its editor's words, the controller's USB IDs, libusb's codes), the scripts
// and the tests. The native build writes it to bin/tables.json at build time;
// the browser build hands it to the page from the module itself.
#pragma once

#include <string>
#include <string_view>

namespace vorlanex {

/// {"keywords": [...], "keys": [{"code", "names"}], "durationUnits": [...],
///  "usb": {...}, "limits": {...}, "libusbErrors": {...}}
std::string tables_json();

/// The text as a JSON string: quotes, backslashes and control bytes escaped,
/// every other byte as it is.
void append_json_string(std::string& out, std::string_view text);

}  // namespace vorlanex
