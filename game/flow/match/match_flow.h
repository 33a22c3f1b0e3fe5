// Routines of the match flow: the match phase and the round reset, the
// match start routines and player sides, the round timer, the online match
// objects, the scene states' support routines, the match start and the
// routines that ready a joining player's match.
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
void AssignPlayerSides();                              // guest 0x821B2A70
void StartComputerOpponents();                         // guest 0x821B1C28
void StartComputerOpponentOnce(GuestAddress fighter);  // guest 0x821B1BC0
void CountMatchForPlayers();                           // guest 0x821B1C98
void ClearFighterMatchCount(GuestAddress fighter);     // guest 0x821B1C88
void ResetFighterTally(GuestAddress fighter);          // guest 0x821B2088
void CreateOnlineMatchObjects();                       // guest 0x821B3D58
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
void ResetRuleCountersForOpenPages();  // guest 0x821B1200
// Unpacks up to eight entries of a pair list and hands them to the roster preview.
void SendPairListToScreenModule(GuestAddress task, int32_t priority, GuestAddress position, int32_t side, int32_t count,
                                GuestAddress list);  // guest 0x821B0F58
// Hands both fighters' opponent histories to the HUD's rosters.
void SendFighterPairListsToScreenModule();  // guest 0x821B10C8

// ---- the match start and the joining player's match ----
// Turns the game into a match: memory mode 4, the flow reset, the HUD, the
// fighters and the stage, the character bookings and the online displays.
void StartMatchMode();                                          // guest 0x821BA010
void PrepareGameModeTwelve(int32_t restart, int32_t keepMode);  // guest 0x821D1818
void PrepareFighterPairForMatch(GuestAddress fighter);          // guest 0x821D1918
// Hands a fighter to the player who pressed start on a pad (-1 none): a new
// challenger, a continue in the countdown or the side chosen at a match
// start. In mode 5 only the controlling player's pad is heard.
void AssignPlayerToFighter(GuestAddress fighter, int32_t pad, int32_t silent);  // guest 0x821D32A0
// Returns the match phase to idle, resets both fighters' per-match records
// and prepares the next match.
void ResetMatchProgress();  // guest 0x821BB560

// Brings the game state and both fighters back for the next match of the mode.
void PrepareNextMatch();  // guest 0x821B9E40

// Hands a fighter's round count to the HUD after moving its latest results back.
void ShowFighterProgress(GuestAddress fighter);  // guest 0x821B2CE0
// Clears both fighters' histories after a round that ended them.
void ClearFighterHistoriesForMode();  // guest 0x821B1E20

// Resets a fighter record for the next match and carries over what the mode
// keeps: the starting health (at least the default), the rounds won before the
// reset, and in phase 1 the HUD's gauge and win count.
void PrepareFighterForNextMatch(GuestAddress fighter);  // guest 0x821B2DD8

// Ends the match sequence: sets up who controls the fighters, resets the
// scene states and returns to fighter selection (mode 10). A code of -1 keeps
// the last code, 2 makes both fighters be chosen again; a side of -1 keeps the
// control in offline modes.
void StartFightersForMatch(int32_t code, int32_t side);  // guest 0x821D3060
// Writes a whole match configuration (attract flag, player count, game mode,
// both fighters' character, variant and set-up value, stage), then resets the
// match progress. Set-up values below 2 become 1.
void ConfigureMatch(int32_t attract, int32_t players, int32_t mode, int32_t character0, int32_t variant0,
                    int32_t setup0, int32_t character1, int32_t variant1, int32_t setup1,
                    int32_t stage);  // guest 0x821BB5D8

}  // namespace game::flow
