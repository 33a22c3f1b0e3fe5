// The round start state (1) and the match phase step the scene task gives way to.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::flow {

int32_t SceneStateRoundStart();  // guest 0x821BB290, state 1

// Releases the online match object and the link objects (the array form
// through its first object's class, a block without a count freed plainly).
void ReleaseMatchObjects(bool onlineMatch);

// The match phase's step: 1 when the scene state machine may run this frame.
int32_t RunMatchPhase();  // guest 0x821BB738

// In the waiting phase (3), once the online match has started (its peer is
// ready) or has no match object left: the phase's end, as the phase step
// makes it. False (nothing done) in any other phase or while the peer is
// not ready. The scene task calls it after the frame's input exchange.
bool EndPeerWaitOnceMatchStarted();

}  // namespace game::flow
