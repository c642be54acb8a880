// The operations that the first word of the command line names. Each returns
// the exit status of the tool.
#pragma once

#include <string>
#include <vector>

#include "device/link.h"
#include "vorlanex/session.h"

namespace vorlanex {

using Words = std::vector<std::string>;
/// An operation named by the first word: its words and its exit status.
using Operation = int (*)(Session& session, const Words& words);

int convert(Session& session, const Words& words);
int configure(Session& session, const Words& words);
int update(Session& session, const Words& words);
int reset(Session& session, const Words& words);
/// Runs the words as commands (or a script they name) on the controller.
int command(Session& session, const Words& words);
/// Lists every attached face of every controller (-l); 0 when one of them
/// can be opened.
int list(Session& session);
/// Prints the controller's identification text (-i).
int identify(Session& session);
/// The same within an operation, over the operation's link.
int identify(Session& session, DeviceLink& link);

}  // namespace vorlanex
