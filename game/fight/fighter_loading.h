// Fighter data loading: the character data file and the part data file in
// the fighter's own arena, the second data file in an arena of its own, each
// a state machine the fighter update task runs once per frame.
#pragma once

#include <cstdint>

#include "game/fight/fighter_records.h"
#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::fight {

void UpdateFighterCharacterLoad(GuestPtr<FighterRecord> f, GuestPtr<framework::TaskNode> task);  // guest 0x821CF708
void UpdateFighterDataLoad(GuestPtr<FighterRecord> f);                                           // guest 0x821CDC78
// 1 when the arena's name is the fighter's second-data name for the file id.
int32_t IsFighterDataNameLoaded(GuestPtr<framework::NamedArena> arena, int32_t index,
                                int32_t fileId);  // guest 0x821C5948

}  // namespace game::fight
