// The computer opponent's question whether the attack its opponent is
// performing will reach it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight {

struct FighterRecord;

// Per attacking fighter: keeps a prediction valid for the rest of an attack
// and lets the reach grow while the fighters move apart.
struct IncomingAttackState {
    be<int32_t> clock;           // +0x00  attack clock of the last predicted hit
    be<int32_t> predicted;       // +0x04  1 after a predicted hit, 0 after a reset
    be<float> smallestDistance;  // +0x08  during this attack
    be<float> rise;              // +0x0C  how far apart the fighters moved since; decays
};
static_assert(offsetof(IncomingAttackState, predicted) == 4 && offsetof(IncomingAttackState, smallestDistance) == 8);
static_assert(offsetof(IncomingAttackState, rise) == 12);
static_assert(sizeof(IncomingAttackState) == 16);

inline constexpr GuestAddress kIncomingAttackStateAddress = 0x82565C64;  // two records, by attacker index

inline GuestPtr<IncomingAttackState> IncomingAttack(uint32_t attackerIndex) {
    return GuestPtr<IncomingAttackState>(kIncomingAttackStateAddress + sizeof(IncomingAttackState) * attackerIndex);
}

// 0.0 when the opponent's current attack is not predicted to reach
// `defender`; otherwise the attack's progress toward its active frames, in
// (0, 1].
float PredictIncomingAttack(GuestPtr<FighterRecord> defender);  // 0x8210cd88

}  // namespace game::fight
