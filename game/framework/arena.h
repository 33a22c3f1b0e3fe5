// Linear (bump) arenas described by named records: contiguous ranges carved
// out of one large block, handed out front to back and emptied at once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/records/named_arenas.h"
#include "guest/kit.h"

namespace game::framework {

void InitArenaNamed(GuestPtr<NamedArena> arena, GuestAddress name, GuestAddress start, int32_t size);
// Takes `size` rounded up to 16 bytes; 1 while the arena still had room. The
// caller reads `current` before the call: that is where its bytes start.
uint32_t ArenaAlloc(GuestPtr<NamedArena> arena, int32_t size);
void ArenaReset(GuestPtr<NamedArena> arena);

}  // namespace game::framework
