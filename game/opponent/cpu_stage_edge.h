// The computer opponent's view of the stage edge: a ring of probe points
// around the fighter condensed into a mask of free directions, the sidestep
// side chosen from it, and two tests of the fighter's own position.
#pragma once

#include <cstdint>

#include "guest/kit.h"
#include "game/opponent/cpu_session.h"
#include "game/opponent/cpu_candidates.h"

namespace game::opponent {

// Probe direction k sets bit 1 << k of freeDirections; directions 1..3 form
// side A, 5..7 side B, 0 and 4 lie on the axis between them.
inline constexpr int32_t kCpuEdgeProbeCount = 8;
inline constexpr uint32_t kCpuSideADirections = 0x0E;
inline constexpr uint32_t kCpuSideBDirections = 0xE0;

// 1 when the own fighter's position lies within the edge query's margin.
int32_t IsCpuFighterNearStageEdge(GuestAddress record);

void ProbeStageEdgeRing(GuestAddress record);
int32_t ChooseCpuSidestepSide(GuestAddress record);

// 1 when the own fighter stands at the stage's edge.
int32_t IsCpuFighterAtStageEdge(GuestAddress record);

}  // namespace game::opponent
