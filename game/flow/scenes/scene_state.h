// The scene state machine: the states 0..23 that lead a bout through its
// rounds, one handler routine each, run once per frame by the scene task.
#pragma once

#include <cstdint>

#include "game/flow/match_records.h"
#include "guest/kit.h"

namespace game::flow {

// Changes the state: frame count -1, the argument, the state, the previous
// state (in this order), then the new state's entry action.
void SetSceneState(int32_t state, int32_t argument);  // guest 0x821B42C0
// Runs the current state's handler, and the next one's in the same frame
// while a handler answers 1. Always 1.
uint32_t RunSceneStateMachine();  // guest 0x821B43C8
// The change into state 13 with its preparations.
void EnterMatchStartState();  // guest 0x821B4478

}  // namespace game::flow
