// Fighter data loading.
#include "game/fight/fighter_loading.h"

#include "game/framework/arena.h"
#include "game/framework/task.h"
#include "standins/crt/format.h"

namespace game::fight {

GUEST_PENDING_AT(0x821CF708, UpdateFighterCharacterLoad,
                 (GuestPtr<FighterRecord> f, GuestPtr<framework::TaskNode> task), f, task);
GUEST_PENDING_AT(0x821CDC78, UpdateFighterDataLoad, (GuestPtr<FighterRecord> f), f);
GuestAddress FormatFighterDataName(int32_t index, int32_t fileId) {
    const GuestAddress slot = kSecondDataNameSlotsAddress + kSecondDataNameSize * static_cast<uint32_t>(index & 1);
    // The name is cut to its 16-byte slot whatever the format makes of the id.
    crt::sprintf(slot, kSecondDataNameSize, kSecondDataNameFormatAddress, fileId);
    return slot;
}
GUEST_ROUTINE_AT(0x821C58F8, FormatFighterDataName);

int32_t IsFighterDataNameLoaded(GuestPtr<framework::NamedArena> arena, int32_t index, int32_t fileId) {
    const GuestAddress name = FormatFighterDataName(index, fileId);
    const GuestAddress held = arena.Address() + offsetof(framework::NamedArena, name);
    for (uint32_t k = 0; k < kSecondDataNameSize; ++k) {
        const uint8_t c = Load8(name + k);
        if (c != Load8(held + k)) return 0;
        if (c == 0) return 1;
    }
    return 0;
}
GUEST_ROUTINE_AT(0x821C5948, IsFighterDataNameLoaded);

}  // namespace game::fight
