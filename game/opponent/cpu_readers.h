// The computer opponent's situation readers: the distance band, the state
// flags of both fighters, the opponent's motion changes, the frames to the
// opponent's window and whether the own fighter is still busy.
#pragma once

#include <cstdint>

#include "guest/kit.h"
#include "game/opponent/cpu_session.h"

namespace game::opponent {

int32_t GetOpponentFramesToWindow(GuestAddress record);

void ClassifyCpuDistanceBand(GuestAddress record);
void CollectCpuStateFlags(GuestAddress record);
void WatchOpponentMotion(GuestAddress record);
int32_t IsCpuFighterBusy(GuestAddress record);

}  // namespace game::opponent
