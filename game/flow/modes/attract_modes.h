// The title, the attract showcase and their demo cursors; the picture
// sequence. Routines of the mode tasks that other parts of the flow call.
#pragma once

#include <cstdint>

#include "guest/kit.h"
#include "game/flow/modes/front_modes.h"

namespace game::flow {

// Chooses the attract entry (`ModeControl` +0x62); -1 picks one.
void PickAttractEntry(int32_t entry);  // guest 0x821D1678
// Clears demo cursor A; answers the address of its second word.
GuestAddress ClearDemoCursorsA();  // guest 0x821D1A50
// Starts demo cursor B at a random character.
void ShuffleDemoCursorB();  // guest 0x821D3620

// Each walks to the next character that is available in its column (A 2, B
// 3), raising its lap counter when it wraps past 24.
void AdvanceDemoCursorA();                                       // guest 0x821D1A70
void AdvanceDemoCursorB();                                       // guest 0x821D1C60
void StartTitle(GuestPtr<framework::TaskNode> node);             // guest 0x821D2940
void UpdateTitle(GuestPtr<framework::TaskNode> node);            // guest 0x821D29B8
void EndTitle(GuestPtr<framework::TaskNode> node);               // guest 0x821D1218
void StartAttractShowcase(GuestPtr<framework::TaskNode> node);   // guest 0x821D24F0
void UpdateAttractShowcase(GuestPtr<framework::TaskNode> node);  // guest 0x821D2588
// The task whose variant follows how much the player has unlocked (12..14,
// 32..34 in the second region).
void SpawnProgressModeTask();  // guest 0x821D1E40
// The demo matches the computer plays: the title's (game mode 12, two
// characters) and the showcase's (game mode 9, one).
void SetUpTitleDemo();     // guest 0x821D1AE8
void SetUpShowcaseDemo();  // guest 0x821D1CD8

}  // namespace game::flow
