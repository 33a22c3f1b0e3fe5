// Linear (bump) arenas described by named records: contiguous ranges carved
// out of one large block, handed out front to back and emptied at once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"

namespace game::framework {

inline constexpr uint16_t kArenaInUse = 1;
inline constexpr uint16_t kArenaUnused = 0xFFFF;
inline constexpr uint32_t kArenaNameSize = 32;

// A named arena record: its state, number and name, then the bump allocator
// (+0x24..+0x37). Also called a linear arena: the same record, reached at the
// same address.
struct NamedArena {
    be<uint16_t> state;         // +0x00  kArenaInUse or kArenaUnused
    be<int16_t> index;          // +0x02  the record's own number, kept by the memory layout
    char name[kArenaNameSize];  // +0x04  NUL-terminated
    be<uint32_t> base;          // +0x24  16-byte aligned
    be<uint32_t> current;       // +0x28  the next free byte
    be<int32_t> capacity;       // +0x2C
    be<int32_t> used;           // +0x30
    be<int32_t> remaining;      // +0x34  negative after an allocation that did not fit
};
static_assert(offsetof(NamedArena, name) == 4);
static_assert(offsetof(NamedArena, base) == 0x24);
static_assert(offsetof(NamedArena, current) == 0x28);
static_assert(offsetof(NamedArena, capacity) == 0x2C);
static_assert(offsetof(NamedArena, used) == 0x30);
static_assert(offsetof(NamedArena, remaining) == 0x34);
static_assert(sizeof(NamedArena) == 0x38);

void InitArenaNamed(GuestPtr<NamedArena> arena, GuestAddress name, GuestAddress start, int32_t size);
// Takes `size` rounded up to 16 bytes; 1 while the arena still had room. The
// caller reads `current` before the call: that is where its bytes start.
uint32_t ArenaAlloc(GuestPtr<NamedArena> arena, int32_t size);
void ArenaReset(GuestPtr<NamedArena> arena);

}  // namespace game::framework
