// Roads played by two programs: a host and a joiner, each the whole game from
// the console start-up in a process of its own, signed in to one online
// service through a folder of the run's own (made 0700, its sessions, presence
// stamps and boards), each with its own user-data folder, loopback address
// (127.0.0.2 the host's, 127.0.0.3 the joiner's) and the run's own two ports.
//
// The two run in lock step, one frame at a time in turn: the host runs frame
// N and tells the joiner (over a pipe) its hash and how many datagrams it
// sent the joiner in that frame, on each of the two ports; the joiner takes
// that many off its sockets (bounded, for a port it has a socket on) before
// it runs its frame N, and tells the host the same before the host's frame
// N + 1. So whatever one side sends in a frame has reached the other before
// that side's next frame, and what a side writes to the service folder in a
// frame is there for the other's next; with the road's virtual clock and the
// service's seeded session draws the same road gives the same two streams
// every time. Either side's end ends both. A side whose network cable is out
// (xapi::SetNetCableConnected) hands the other no shared-state hash from
// then on: the two are compared on the match's states they shared.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "programs/matchrun/match_run.h"
#include "programs/matchrun/road_plan.h"
#include "programs/matchrun/road_run.h"

namespace matchrun {

// The two loopback addresses of a pair road's sides.
inline constexpr uint32_t kPairHostAddress = 0x7F000002;
inline constexpr uint32_t kPairJoinerAddress = 0x7F000003;

// The pair road `pair` (its plan names its sides' plans): the joiner runs in
// a child process; the host's result comes back with the joiner's hashes,
// both sides' shared-state hashes, the joiner's notes (each behind
// "joiner: ") and its failure. With `run.world.userData` each side's saves
// live in a folder of its own under it (host-data, joiner-data; when the
// plan gives the sides saves at all). `onStep` is told each side's lines, behind
// "host " or "joiner ", in the order they came; `onFrame` each host hash.
RoadResult RunPairRoad(const RunOptions& run, const RoadPlan& pair,
                       const std::function<void(uint32_t, uint64_t)>& onFrame,
                       const std::function<void(const std::string&)>& onStep);

// The hash of what both sides of an online bout share: both fighters'
// characters, life, knock-out state and positions, the scene state and its
// frames, the round timer, the round result and the outcome, and the random
// sources; 0 outside the match mode and in the online wrap-up (each side's
// own view of the ended match).
uint64_t SharedMatchHash();

// `matchrun --road NAME` for a pair road: both sides' lines, a line a frame
// ("frame N HOST JOINER", with " match H0 H1" on the match's frames), the
// host's summary (the joiner's notes in it), and how many of the match's
// states the sides' shared hashes differ on (RoadResult::sharedDesyncs). The
// exit code.
int RunPairRoadCommand(const RunOptions& run, const RoadPlan& pair);

// One side of a pair road with the other in another terminal (`matchrun
// --road NAME --online host|join [--online-folder DIR]`): the two meet over
// two named pipes in the service folder, which the host makes; each waits up
// to `waitSeconds` for the other. The exit code.
int RunPairRoadSide(const RunOptions& run, const RoadPlan& pair, bool host, const std::string& folder, int waitSeconds,
                    uint16_t portBase);

}  // namespace matchrun
