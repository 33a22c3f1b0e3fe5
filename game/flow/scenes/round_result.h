// The round result state (3), the decision after a round (5) and the set-up of
// the next bout.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::flow {

int32_t SceneStateRoundResult();  // guest 0x821B8680, state 3
// The reset between two bouts: fades, silences, resolves random choices,
// selects the stage and resets the match through phase 2.
void ResetForNextBout();  // guest 0x821B8A28
// The decision after a round: the winner's pose, then the next round, bout,
// countdown, restart or end by the outcome code.
int32_t SceneStateRoundDecision();  // guest 0x821B8CD0, state 5

// Counts the bout and chooses the next fighters by the continuation kind.
void StartNextBout();  // guest 0x821B8B30

}  // namespace game::flow
