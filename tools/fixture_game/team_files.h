// The fixture game's courses of the time attack and survival modes and the
// computer's teams of the team battle, by role (team_files.cpp writes them):
// who each step meets, on which stage, and how long a winner's pose lasts.
#pragma once

#include <cstdint>

namespace fixture {

// The time attack course the hub's record chooses (menu_files.h's
// kTimeAttackCourse): its steps, one opponent, item and stage each, and the
// rounds a step's bout takes to win. The step's item is its opponent's only
// while the mode's second value set is on (the hub's time attack with items).
inline constexpr int kTimeAttackSteps = 2;
inline constexpr int16_t kTimeAttackOpponents[kTimeAttackSteps] = {4, 6};
inline constexpr uint8_t kTimeAttackItems[kTimeAttackSteps] = {2, 3};
inline constexpr int16_t kTimeAttackStages[kTimeAttackSteps] = {1, 2};
inline constexpr int kTimeAttackRoundsToWin = 1;

// Survival's course (menu_files.h's kSurvivalCourse): its steps meet the
// opponents of kSurvivalOpponents in turn, an odd step on the opponent's home
// stage (a new bout: the stage changes) and an even step on the stage before
// (stage code 0: the next opponent walks in through the transition), up to
// the table's last step (the other courses' table holds steps 0..50, the
// mode's limit).
inline constexpr int kSurvivalOpponentCount = 6;
inline constexpr int16_t kSurvivalOpponents[kSurvivalOpponentCount] = {5, 7, 8, 10, 4, 6};
inline constexpr int kSurvivalLastStep = 50;
inline constexpr int16_t kSurvivalLifeBonus = 0;
constexpr int16_t SurvivalOpponentOf(int step) { return kSurvivalOpponents[(step - 1) % kSurvivalOpponentCount]; }
// Stage code 0: the stage stays.
constexpr bool SurvivalStepKeepsStage(int step) { return step % 2 == 0; }

// The computer's teams of the team battle (game mode 4): three members a
// team; steps 1..4 draw a team each from the shared tables (each team met
// once in a run), step 5 its own.
inline constexpr int kTeamMembersDrawn = 3;
inline constexpr int kTeamsDrawn = 4;
inline constexpr int16_t kComputerTeams[kTeamsDrawn][kTeamMembersDrawn] = {
    {4, 6, 10},
    {5, 7, 8},
    {10, 5, 4},
    {8, 6, 7},
};
inline constexpr int16_t kStepFiveTeam[kTeamMembersDrawn] = {9, 4, 6};

// How long the winner's pose of a decided round lasts (the decision state's
// length before its skip), in frames at the game's full rate (the scenes'
// lengths are scaled by the frame step).
inline constexpr float kWinPoseFrames = 150.0f;

}  // namespace fixture
