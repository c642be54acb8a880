// The image a configuration becomes on its way to the controller.
#pragma once

#include <optional>

#include "files/files.h"
#include "strings/strings.h"

namespace vorlanex {

/// Reads the input (an image or text) and encodes it for the controller.
/// None after the messages of the readers, or of an image that is too large.
std::optional<Bytes> controller_image(Definitions& definitions, const Bytes& input,
                                      bool ignoreMissingPorts);
/// The same, with the messages added to `messages` for the caller to print.
std::optional<Bytes> controller_image(Definitions& definitions, const Bytes& input,
                                      bool ignoreMissingPorts, Messages& messages);

}  // namespace vorlanex
