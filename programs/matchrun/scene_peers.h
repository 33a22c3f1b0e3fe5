// Two peers of an online fight driven through the scene task, each in a
// process of its own, joined by the transport's in-memory pair (seeded delay
// and loss on each direction, packets relayed between the processes step by
// step, so a run depends on its seeds alone). Each side runs the headless
// fight with the scene task handing its fighter's pad word to the NetMatch;
// a frame whose peer word has not arrived stalls. Optionally both record
// every completed frame into the replay ring and then play it back twice from
// one saved state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "programs/matchrun/match_run.h"
#include "support/net_pair.h"

namespace matchrun {

struct ScenePeersOptions {
    WorldOptions world;
    uint32_t seed = 1;
    // Frames each side completes (loop frames that wait for the peer come on top).
    uint32_t frames = 600;
    // Frames of the ring's playback after the run; 0 records no ring.
    uint32_t playback = 0;
    // What the pair does to the packets each side sends.
    guest::testing::NetScript toPeer[2];
};

struct ScenePeerSide {
    bool ran = false;
    // The state hash after each completed frame, in frame order.
    std::vector<uint64_t> hashes;
    // Loop frames that waited for the peer, and those among them that changed
    // the scene state or left a fighter unheld (with the first one's story).
    uint32_t stalls = 0;
    uint32_t stallFaults = 0;
    // Loop frames run in all (until both sides were done).
    uint32_t steps = 0;
    std::string firstStallFault;
    // The ring's playback, twice from the same saved state: a hash per frame.
    std::vector<uint64_t> playback[2];
};

struct ScenePeersResult {
    ScenePeerSide side[2];
};

// Runs both sides, each in a child process.
ScenePeersResult RunScenePeers(const ScenePeersOptions& options);

// The seeded scripts the command line and the checks use: 10% loss and up
// to four frames of delay each way.
ScenePeersOptions DefaultScenePeersOptions(const RunOptions& run, uint32_t playback);

// Prints side 0's completed frames and its playback ("frame N HASH",
// "playback N HASH") and the comparison of both sides; the exit code.
int RunScenePeersCommand(const RunOptions& run, uint32_t playback);

// A match that records: the playback's image values (its speeds, easing and
// end margin, as the replay's tests give them; without them a playback stands
// on one slot), the ring laid out in a block of the game heap where the
// match's arenas would be, and the recording started; false when it does not
// start.
bool StartRecordingRing();

// Fills the replay ring's next slot from the fighters as they stand, as the
// slot recorder lays a slot out.
void RecordReplaySlotFromFighters();

}  // namespace matchrun
