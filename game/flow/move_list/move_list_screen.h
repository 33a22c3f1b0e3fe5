// The move list screen: one fighter's eight pages of moves and an extra page,
// run as a task opened from a front-end screen menu, with its demonstration
// of the selected move in the practice mode.
#pragma once

#include <cstdint>

#include "game/flow/move_list/move_list_record.h"
#include "game/records/image_constants.h"
#include "guest/kit.h"
#include "game/records/game_state.h"

namespace game::flow {

// The game-state word naming the fighter whose move list is shown.
inline constexpr GuestAddress kMoveListFighterWord = flow::kGameStateAddress + offsetof(flow::GameState, opener);
// Set to 1 when a demonstration is set up (the fighter placement reads it).
inline constexpr GuestAddress kDemonstrationPlacementWord =
    flow::kGameStateAddress + offsetof(flow::GameState, word1F0);

// The pad bits the screen reads.
inline constexpr uint32_t kMoveListCloseBits = 0x4020, kMoveListLeaveBit = 0x8000;
inline constexpr uint32_t kMoveListPreviousPage = 0x0800, kMoveListNextPage = 0x0400;
inline constexpr uint32_t kMoveListUp = 0x2000, kMoveListDown = 0x1000;
inline constexpr uint32_t kMoveListDemonstrate = 0x0040, kMoveListOverlayToggle = 0x0200;

// Demonstration states (+228): 0 the menu.
enum MoveListState : int32_t {
    kMoveListMenu = 0,
    kDemonstrationSetUp = 1,
    kDemonstrationPause = 2,
    kDemonstrationStartScripts = 3,
    kDemonstrationFirstScript = 4,
    kDemonstrationSecondScript = 5,
    kDemonstrationRest = 6,
};

// The task's update: closes the screen or runs its frame.
void RunMoveListTask();  // guest 0x8210CC28
// One frame of the screen for the record: the stop on byte variable 51, the
// menu or a demonstration state, the drawing.
void UpdateMoveListScreen(GuestPtr<MoveListRecord> record);  // guest 0x8210BD18

}  // namespace game::flow
