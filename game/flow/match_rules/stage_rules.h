// The stage rules of the match set-up: the stage of the next match by the game
// mode's rules, the random stage draw with its cooldowns and variants, and the
// stages a game mode allows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"
#include "game/records/image_constants.h"

namespace game::flow {

// A stage code: the stage id (0..16) in the low 8 bits, its variant in bits 8..11.
inline constexpr int kStageIds = 17;
inline constexpr int kStagePickSteps = 99;
// The game state's stage tables (beside flow::GameState).
inline constexpr GuestAddress kStageTablesAddress = 0x825A0F88;
struct StageTables {
    uint8_t cooldown[kStageIds];             // 0x825A0F88  8 on a random pick, down by 1 per pick
    uint8_t pad_011[7];                      // 0x825A0F99
    be<int16_t> pickTable[kStagePickSteps];  // 0x825A0FA0  the code chosen for each step, -1 none
    uint8_t pad_0DE[2];                      // 0x825A1066
    be<int16_t> useCount[kStageIds];         // 0x825A1068  mode 1's picks of each stage
};
static_assert(offsetof(StageTables, pickTable) == 0x18);
static_assert(offsetof(StageTables, useCount) == 0xE0);
inline GuestPtr<StageTables> GetStageTables() { return GuestPtr<StageTables>(kStageTablesAddress); }

// Image floats of the stage draws.
inline constexpr GuestAddress kStageDrawRangeAddress = image::kAt82009EE0;
inline constexpr GuestAddress kStageCooldownDrawRangeAddress = image::kAt82003F3C;
inline constexpr GuestAddress kStageVariantRange12Address = image::kTwo;  // stages 12 and 13
inline constexpr GuestAddress kStageVariantRange14Address = image::kAt82003F64;
inline constexpr GuestAddress kStageVariantRange15Address = image::kStageVariantRange15;
inline constexpr GuestAddress kStageVariantRange16Address = image::kAt82003F2C;

// The stage of the next match (-1: chosen by the mode's rules). Also called
// UpdateModeRecordFields. When mode 1's draw finds no stage left after
// kMaxSelectionDraws draws it answers the first available stage other than 4
// and 11, use counts ignored, else stage 0.
int32_t ChooseMatchStage(int32_t requested);  // guest 0x821DB218
// A random stage code spread by the cooldowns, with a variant. After
// kMaxSelectionDraws refused draws: the first available and allowed stage in
// order, cooldowns ignored, else stage 0; a variant refused that often gives
// variant 0.
int32_t PickRandomStage();  // guest 0x821D7888
// 1 when the stage code may be played in the current game mode.
int32_t IsStageAllowedForMode(int32_t code);  // guest 0x821D77E0

// Zeroes the stage cooldowns. Also called ResetSessionTables.
void ClearStageCooldowns();  // guest 0x821D7860

}  // namespace game::flow
