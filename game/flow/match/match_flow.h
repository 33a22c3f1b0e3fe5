// Routines of the match flow: the match phase and the round reset, the
// match start routines and player sides, the round timer, the online match
// objects, the scene states' support routines and the next match's
// preparation.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::flow {

// ---- the match phase and the round reset ----
// Records the match phase; phase 2 is the full reset for a new game.
void SetMatchPhase(int32_t phase);  // guest 0x821B7A98
// Resets the round bookkeeping and both fighters; in phase 1 places them,
// sets the HUD sides up and, with a non-zero flag, starts the match tasks.
void ResetRoundState(int32_t startTasks);  // guest 0x821B78B0

// ---- the match start routines and player sides ----
void StartMatch();                                     // guest 0x821B3030
void AssignPlayerSides();                              // guest 0x821B2A70 (also called UpdateControlSidesForMode)
void StartComputerOpponents();                         // guest 0x821B1C28
void StartComputerOpponentOnce(GuestAddress fighter);  // guest 0x821B1BC0
void CountMatchForPlayers();                           // guest 0x821B1C98
void ClearFighterMatchCount(GuestAddress fighter);     // guest 0x821B1C88
void ResetFighterTally(GuestAddress fighter);          // guest 0x821B2088
void CreateOnlineMatchObjects();                       // guest 0x821B3D58 (also called SetUpNetPlay)
// Seconds and delta of -1 mean none.
void ResetRoundTimer(int32_t seconds, int32_t delta, int32_t show);  // guest 0x821B2BC0
void SettleMatchKind();                                              // guest 0x821B2B70
void SetMatchFlowStep();                                             // guest 0x821B2BB0

// ---- support routines of the scene states ----
void ClearFightHudWord();  // guest 0x821B0FC8
// Closes the event stream once before a match; a task of 0 means the mode task.
void FinishEventStream(GuestAddress task);  // guest 0x821B1050
// Resets the rule counters the open option pages ask for, then refreshes the
// mode's parameters.
void ResetRuleCountersForOpenPages();  // guest 0x821B1200 (also called ResetOptionRuleWords)
// Unpacks up to eight entries of a pair list and hands them to the roster preview.
void SendPairListToScreenModule(GuestAddress task, int32_t priority, GuestAddress position, int32_t side, int32_t count,
                                GuestAddress list);  // guest 0x821B0F58
// Hands both fighters' opponent histories to the HUD's rosters.
void SendFighterPairListsToScreenModule();  // guest 0x821B10C8

// ---- the next match ----
// Brings the game state and both fighters back for the next match of the mode.
void PrepareNextMatch();  // guest 0x821B9E40

// Hands a fighter's round count to the HUD after moving its latest results back.
void ShowFighterProgress(GuestAddress fighter);  // guest 0x821B2CE0
// Clears both fighters' histories after a round that ended them.
void ClearFighterHistoriesForMode();  // guest 0x821B1E20

}  // namespace game::flow
