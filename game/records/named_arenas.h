// The named arenas and the scene flow's words every area reads: the arena
// record, the table of the 20 named arenas the memory modes lay out, the
// scene's parent task (the task scene-bound tasks are spawned under), the
// common data block word and the screen transition's argument.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/records/data_pages.h"
#include "guest/kit.h"

namespace game::framework {

struct TaskNode;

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

}  // namespace game::framework

namespace game::flow {

// ---- named arenas ------------------------------------------------------------------------

inline constexpr GuestAddress kNamedArenaTableAddress = 0x8257DF98;
inline constexpr int kNamedArenaCount = 20;  // descriptors 0..19
// The word of the memory layout that holds the common data block whose
// entries the stage environment takes (LoadOffsetTableFloats).
inline constexpr GuestAddress kCommonDataBlockWordAddress = 0x8257D9F0;

// The 20 named arena descriptors, one after the other.
struct NamedArenaTable {
    framework::NamedArena arenas[kNamedArenaCount];  // +0x000  56 bytes each
};
static_assert(sizeof(NamedArenaTable) == 20 * 56);  // ends at 0x8257E2B8

inline GuestPtr<framework::NamedArena> GetNamedArena(int index) {
    return GuestPtr<framework::NamedArena>(kNamedArenaTableAddress) + index;
}

// ---- the scene's parent task ---------------------------------------------------------------

// SceneParentTask: the task under which scene-bound tasks are spawned, 0 for
// none. Its place in the image is not known: it is the first word of the
// scene flow's data page.
inline constexpr GuestAddress kSceneParentTaskAddress = kSceneFlowDataPage;
inline GuestPtr<framework::TaskNode> SceneParentTask() {
    return GuestPtr<framework::TaskNode>(Load32(kSceneParentTaskAddress));
}

}  // namespace game::flow
