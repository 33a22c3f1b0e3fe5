// The match items: up to three rule or effect numbers (0..70) with a strength
// each, held by one fighter side, the other or both for the match the chosen
// cell starts. The fight reads the block from its masks on as the per-player
// set-up table (fight::PlayerSetupTable), checked against this record in
// match_items.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/frontend/menu_flow/frontend_state.h"
#include "game/records/player_setup.h"
#include "guest/kit.h"

namespace game::frontend {

inline constexpr int kMatchItemPositions = 3;
inline constexpr int kMatchItemCount = 71;  // item numbers 0..70

// Item numbers the fight tests by name (the field of its PlayerSetupEntry view
// in brackets).
enum MatchItem : int32_t {
    kItemStageWalls = 2,    // [stageMask] the wall pass skips kind-12 walls
    kItemOptionA = 8,       // [optionA]
    kItemModeObjects = 10,  // [word02C] tested by the mode object set
    kItemWord034 = 12,      // [word034]
    kItemLaunch = 17,       // [launch] scales a finishing launch's horizontal speed
    kItemLifeEffect = 21,   // [lifeEffect] an effect spawns on the fighter while the life step runs
    kItemWord06C = 26,      // [word06C]
    kItemWord070 = 27,      // [word070]
    kItemHitCount = 28,     // [hitCount] the damaging hits the opponent takes are counted
    kItemDrain = 29,        // [drain] drains the fighter's float each frame
    kItemFeed = 30,         // [feed] feeds it
    kItemWhileDown = 31,    // [whileDown] damage taken while down
    kItemGroundA = 45,      // [groundA] feeds it by the ground blend
    kItemGroundB = 46,      // [groundB] likewise
    kItemTaken = 60,        // [taken] damage the player takes
    kItemByHealth = 61,     // [byHealth] damage dealt, by the dealer's health
    kItemDrainB = 62,       // [drainB] drains it while byte variable 1 is set
    kItemOptionB = 67,      // [optionB]
    kItemDealt = 68,        // [dealt] damage the player deals
};

// The block at 0x82575AA8 (globals): the item numbers of each side's
// positions, the item marks, and the fight's per-player set-up table, which
// the front end fills by item. Side s is 0 or 1. In the set-up table: the
// first word of entry 0 holds both sides' position masks (side 1 high: bit k,
// the side holds position k; side 0 low); item v's word of side s
// (fight::PlayerItemWord) is bit 1 << k of the position holding it, 0 none;
// the option values of side s are the strengths by position bit b (1, 2, 4).
// The flow's option table reads the same words: its "bonus mask word" is the
// masks, its "player records" at 0x82575AF8 side 0's item words from item 11 on.
struct MatchItemBlock {
    be<int32_t> itemNumbers[2][kMatchItemPositions];  // +0x000  item at position k of side s, 0 none
    ItemMarkHolder markHolder;                        // +0x018  0x82575AC0 (the settings block's marks)
    fight::PlayerSetupTable setup;                    // +0x020  0x82575AC8
};
static_assert(offsetof(MatchItemBlock, markHolder) == 0x18);
static_assert(offsetof(MatchItemBlock, setup) == 0x20);
static_assert(sizeof(MatchItemBlock) == 0x29C);

// The block begins before the set-up table it holds, at 0x82575AA8.
inline constexpr GuestAddress kMatchItemBlockAddress =
    fight::kPlayerSetupTableAddress - offsetof(MatchItemBlock, setup);
inline GuestPtr<MatchItemBlock> MatchItems() { return GuestPtr<MatchItemBlock>(kMatchItemBlockAddress); }
// The item marks' holder of the block.
inline GuestPtr<ItemMarkHolder> ItemMarks() {
    return GuestPtr<ItemMarkHolder>(kMatchItemBlockAddress + offsetof(MatchItemBlock, markHolder));
}

// Fills the block from the current cell in game mode 14; in other modes only
// clears both masks. Also called ResetFrontEndState by the match set-ups.
void ResetFrontEndState();  // guest 0x82134F58
// Both sides hold item `item` at position 0 with strength `strength`. Also
// called OpenFrontEndPage.
void SetSingleMatchItem(int32_t item, float strength);  // guest 0x82135280
// Both sides hold items `first` and `second`, both with the position-0 bit.
// Also called OpenFrontEndPagePair.
void SetTwoMatchItems(int32_t first, int32_t second, float strength);  // guest 0x82135320
// Moves the current cell's shared match items to side 0 (`direction` 0) or
// side 1. Also called MenuRuleHook.
void MoveSharedMatchItems(int32_t direction);  // guest 0x821353C0

}  // namespace game::frontend
