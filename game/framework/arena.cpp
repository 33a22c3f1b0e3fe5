// Linear arenas and named arenas.
#include "game/framework/arena.h"
#include "game/records/named_arenas.h"

namespace game::framework {

void ArenaReset(GuestPtr<NamedArena> arena) {
    arena->used = 0;
    arena->current = static_cast<uint32_t>(arena->base);
    arena->remaining = static_cast<int32_t>(arena->capacity);
}
GUEST_ROUTINE_AT(0x821AF980, ArenaReset);

uint32_t ArenaAlloc(GuestPtr<NamedArena> arena, int32_t size) {
    // Kept as the console does: no roll-back, so an allocation that does not fit still advances the arena.
    uint32_t n = (static_cast<uint32_t>(size) + 15u) & ~15u;
    int32_t remaining = static_cast<int32_t>(static_cast<uint32_t>(arena->remaining) - n);
    arena->remaining = remaining;
    arena->current = arena->current + n;
    arena->used = static_cast<int32_t>(static_cast<uint32_t>(arena->used) + n);
    return remaining >= 0 ? 1u : 0u;
}
GUEST_ROUTINE_AT(0x821AF9A0, ArenaAlloc);

void InitArenaNamed(GuestPtr<NamedArena> arena, GuestAddress name, GuestAddress start, int32_t size) {
    GuestAddress aligned = (start + 15u) & ~15u;
    int32_t adjusted = static_cast<int32_t>(static_cast<uint32_t>(size) - (aligned - start));
    if (arena->base == aligned && arena->capacity == adjusted) return;  // keeps what it holds
    arena->state = kArenaInUse;
    // Departure: the console copied the whole name; the field holds 31 characters and
    // the terminator, and a longer name is cut there rather than written over
    // the allocation words.
    size_t length = GuestStrLen(name, kArenaNameSize - 1);
    for (size_t i = 0; i < length; ++i) arena->name[i] = static_cast<char>(Load8(name + static_cast<GuestAddress>(i)));
    arena->name[length] = 0;
    arena->current = aligned;
    arena->base = aligned;
    arena->remaining = adjusted;
    arena->capacity = adjusted;
    arena->used = 0;
}
GUEST_ROUTINE_AT(0x821AFFC0, InitArenaNamed);

}  // namespace game::framework
