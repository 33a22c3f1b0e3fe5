// Fighter data loading.
#include "game/fight/fighter_loading.h"

#include "game/framework/arena.h"
#include "game/framework/task.h"

namespace game::fight {

GUEST_PENDING_AT(0x821CF708, UpdateFighterCharacterLoad,
                 (GuestPtr<FighterRecord> f, GuestPtr<framework::TaskNode> task), f, task);
GUEST_PENDING_AT(0x821CDC78, UpdateFighterDataLoad, (GuestPtr<FighterRecord> f), f);
GUEST_PENDING_AT(0x821C5948, IsFighterDataNameLoaded,
                 (GuestPtr<framework::NamedArena> arena, int32_t index, int32_t fileId), arena, index, fileId);

}  // namespace game::fight
