// The computer opponent's tactic decision (ChooseCpuTactic, declared with the
// think path in cpu_session.h): the running tactic of each fighter and the
// results the think dispatcher acts on.
#pragma once

#include <cstdint>
#include "game/opponent/cpu_session.h"

namespace game::opponent {

// The tactic numbers: 0 none, 2..20 running.
inline constexpr int32_t kCpuNoTactic = 0;
inline constexpr int32_t kCpuLastTactic = 20;

// The decision's result that makes the think dispatcher end the step at once.
inline constexpr int32_t kCpuTacticEndsStep = 4;

int32_t ChooseCpuTactic(GuestAddress record);  // guest 0x820F6410

}  // namespace game::opponent
