// The fighter setters the scene flow and the selection screens call between
// fights: control sides, progress counters, the beaten-opponent lists, the life gauge.
#pragma once

#include "game/doors/fight.h"
#include "game/fight/motion/fighter_handlers.h"
#include "game/fight/tasks/fight_tasks.h"
#include "guest/kit.h"

namespace game::fight {

// Word k of the four block words at +10052.
void SetFighterWord10052(GuestAddress fighter, int32_t k, uint32_t value);  // guest 0x821C58E8
// Marks the life gauge of a fighter out of play; at life state 3 the gauge and
// the shown life empty. Also called ShowFighterRoundOver.
void MarkFighterLifeGaugeOut(GuestAddress fighter);  // guest 0x821C6FD8
// Moves the progress index and total by `n` and the HUD's progress display with them.
void AddFighterCounter(GuestAddress fighter, int32_t n);  // guest 0x821C7088
void ClearFighterBlock19272(GuestAddress fighter);        // guest 0x821C7108  list A, all of it
void ClearFighterBlock19312(GuestAddress fighter);        // guest 0x821C7140  list B, all of it
// List B's entries and entry count; its push count and the shorts beside it
// stay. Also called ClearFighterStatsPart.
void ClearFighterList19312Entries(GuestAddress fighter);  // guest 0x821C7178
// Shows the newest seven entries of a list on the HUD's history row.
void SendFighterListToHud(GuestAddress fighter, GuestPtr<FighterListBlock> list);  // guest 0x821C71A8
// Also called ShowFighterStatsA.
void SendFighterListA(GuestAddress fighter);  // guest 0x821C7240
void SendFighterListB(GuestAddress fighter);  // guest 0x821C7248 (also called ShowFighterStatsB)
// Who controls the fighter (0 a player); the control sides of the game state follow.
void SetFighterControlKind(GuestAddress fighter, int32_t kind);  // guest 0x821C78C0
// Pushes the opponent's character (a borrowing character's borrowed one) onto
// a list and shows the list.
void PushOpponentToFighterList(GuestAddress fighter, GuestPtr<FighterListBlock> list);  // guest 0x821CAC98
// Also called RecordFighterStatsA.
void PushOpponentToListA(GuestAddress fighter);  // guest 0x821CAD00
void PushOpponentToListB(GuestAddress fighter);  // guest 0x821CAD08 (also called RecordFighterStatsB)

// IsModeOneSubSeven: in the fight door (game/doors/fight.h), which lower rooms call it through.

// The face controller's automatic mode (1..14) for the fighter.
int32_t PickFighterAuxMode(GuestPtr<FighterRecord> fighter);  // 0x821C6800

}  // namespace game::fight
