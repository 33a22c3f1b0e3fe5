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

// Two 16-byte name slots, one per fighter index, for the second data file's name.
inline constexpr GuestAddress kSecondDataNameSlotsAddress = 0x8257DA44;
inline constexpr uint32_t kSecondDataNameSize = 16;
// The game image's format of the second data file's name (from its file id).
inline constexpr GuestAddress kSecondDataNameFormatAddress = 0x82012FE0;

// Formats the file id into the fighter index's name slot; answers the slot.
GuestAddress FormatFighterDataName(int32_t index, int32_t fileId);                               // guest 0x821C58F8
void UpdateFighterCharacterLoad(GuestPtr<FighterRecord> f, GuestPtr<framework::TaskNode> task);  // guest 0x821CF708
void UpdateFighterDataLoad(GuestPtr<FighterRecord> f);                                           // guest 0x821CDC78
// 1 when the arena's name is the fighter's second-data name for the file id.
int32_t IsFighterDataNameLoaded(GuestPtr<framework::NamedArena> arena, int32_t index,
                                int32_t fileId);  // guest 0x821C5948

}  // namespace game::fight
