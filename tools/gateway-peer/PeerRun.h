#pragma once

#include "PeerCommandLine.h"

namespace tarvik {

// The options to run with: the seeds the command line does not give read from the settings,
// and, when the port is fixed, the replay record of that port in the state folder. A peer on
// any free port keeps no record: started again, it listens elsewhere.
PeerOptions CompleteOptions(const PeerArguments& arguments);

// Runs the peer until SIGTERM or SIGINT, which end it with 0 once its replay record is saved.
// Returns 1 at once when the port cannot be bound.
int RunPeer(const PeerOptions& options);

} // namespace tarvik
