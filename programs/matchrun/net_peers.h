// Two peers of an online fight over loopback UDP, each running its own
// simulation in its own process from the pad words its NetMatch delivered.
#pragma once

#include "programs/matchrun/match_run.h"

namespace matchrun {

// Runs both peers (this process and a child) for `options.frames` frames and
// compares their hash streams; prints frames run and desyncs. The exit code.
int RunPeers(const RunOptions& options);

}  // namespace matchrun
