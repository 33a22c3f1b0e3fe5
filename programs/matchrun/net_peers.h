// Two peers of an online fight over loopback UDP, each running its own
// simulation in its own process from the pad words its NetMatch delivered.
#pragma once

#include <cstdint>
#include <string>

#include "programs/matchrun/match_run.h"

namespace matchrun {

// Runs both peers (this process and a child) for `options.frames` frames and
// compares their hash streams; prints frames run and desyncs. The exit code.
int RunPeers(const RunOptions& options);

// The first of the two loopback ports (session messages, then game data)
// both sides of an --online fight use unless --online-port names others.
inline constexpr uint16_t kOnlinePortBase = 41000;

// One side of such a fight (the host or the joiner), the other side being
// another process started by the user with the same folder, frames and seed:
// says on standard error what it waits for and where, waits up to
// `waitSeconds` for the other side (a joiner started first searches again
// until the host is there), then prints the side's hash per frame and the
// frames run. Without the other side in time it says what to do and fails.
// Both sides must be given the same `portBase`. With `lagMs`, the side waits
// that many milliseconds of real time before each of its steps until the
// match's first frame, as a slow machine answers late. The exit code.
int RunOnlineSide(const RunOptions& options, bool host, const std::string& folder, int waitSeconds,
                  uint16_t portBase = kOnlinePortBase, uint32_t lagMs = 0);

}  // namespace matchrun
