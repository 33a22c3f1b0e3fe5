#include "game/fight/motion/hit_chain.h"

namespace game::fight {

GUEST_PENDING_AT(0x821C7958, StepFighterLevelFloat, (GuestPtr<FighterRecord> fighter, int32_t slotIndex), fighter,
                 slotIndex);
GUEST_PENDING_AT(0x821C87E8, SpawnContactEffect, (GuestPtr<FighterRecord> fighter, GuestAddress record), fighter,
                 record);
GUEST_PENDING_AT(0x821C8BE0, ComputeHitChainWords, (GuestPtr<FighterRecord> fighter), fighter);
GUEST_PENDING_AT(0x821CB150, AdvanceHitChainState, (GuestPtr<FighterRecord> fighter), fighter);
GUEST_PENDING_AT(0x821D8BF0, AddMatchStat3, (GuestPtr<FighterRecord> fighter), fighter);
GUEST_PENDING_AT(0x821D8C38, AddMatchStat4, (GuestPtr<FighterRecord> fighter), fighter);
GUEST_PENDING_AT(0x821D8C98, AddMatchStat6, (GuestPtr<FighterRecord> fighter), fighter);
GUEST_PENDING_AT(0x821D8B60, AddMatchStat1, (GuestPtr<FighterRecord> fighter), fighter);
GUEST_PENDING_AT(0x821D8BA8, AddMatchStat2, (GuestPtr<FighterRecord> fighter), fighter);
GUEST_PENDING_AT(0x821D8C68, AddMatchStat5, (GuestPtr<FighterRecord> fighter), fighter);
GUEST_PENDING_AT(0x821D8CC8, AddReactionKindStats, (GuestPtr<FighterRecord> fighter), fighter);

// Asked by the fighter conditions.
GUEST_PENDING_AT(0x821C7698, SetLatchedVariable53, (GuestPtr<FighterRecord> fighter), fighter);

}  // namespace game::fight
