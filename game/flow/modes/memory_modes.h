// Memory modes: the layouts of named arenas carved from the one big block
// allocated at start-up, the reservation of a loaded block's space in an
// arena, the archive load task that reads one member into an arena's free
// end, and the little-endian offset tables of loaded blocks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/doors/flow.h"
#include "game/framework/arena.h"
#include "game/records/named_arenas.h"
#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::flow {

// Bytes of the big block (allocated once, its base rounded up to 2048): the
// layouts' common range (0x2242000 bytes) and the rounding's slack, then the
// range of memory mode 2's arena 10 (0x242000 bytes) past them.
inline constexpr uint32_t kModeMemorySize = 0x2242800 + 0x242000;
// The largest step ArenaConsumeForHeader takes: a size word beyond it would
// round past the sign.
inline constexpr int32_t kLargestArenaStep = 0x7FFFFFF0;

// The work area of an archive load task (from node +80).
struct ArchiveLoadTaskWork {
    be<int32_t> selector;                   // +0x00  node +80
    be<int32_t> group;                      // +0x04  node +84: the archive
    be<int32_t> number;                     // +0x08  node +88: the member
    be<uint32_t> argument4;                 // +0x0C  node +92: kept for the completion routine
    GuestPtr<framework::NamedArena> arena;  // +0x10  node +96
    be<uint32_t> request;                   // +0x14  node +100: the read request record
    uint8_t embeddedRequest[16];            // +0x18  node +104: used when no record is given
    be<uint32_t> gate;                      // +0x28  node +120: starts once its word is non-zero
    be<uint32_t> done;                      // +0x2C  node +124: done word address, or 0
    be<uint32_t> completion;                // +0x30  node +128: routine address, or 0
    be<uint32_t> state;                     // +0x34  node +132: 0..3
    be<uint32_t> destinationOut;            // +0x38  node +136: receives where the member lands, or 0
    char name[276];                         // +0x3C  node +140: to the node's end
};
static_assert(offsetof(ArchiveLoadTaskWork, arena) == 96 - 80);
static_assert(offsetof(ArchiveLoadTaskWork, request) == 100 - 80);
static_assert(offsetof(ArchiveLoadTaskWork, embeddedRequest) == 104 - 80);
static_assert(offsetof(ArchiveLoadTaskWork, gate) == 120 - 80);
static_assert(offsetof(ArchiveLoadTaskWork, done) == 124 - 80);
static_assert(offsetof(ArchiveLoadTaskWork, completion) == 128 - 80);
static_assert(offsetof(ArchiveLoadTaskWork, state) == 132 - 80);
static_assert(offsetof(ArchiveLoadTaskWork, destinationOut) == 136 - 80);
static_assert(offsetof(ArchiveLoadTaskWork, name) == 140 - 80);
static_assert(sizeof(ArchiveLoadTaskWork) == 416 - 80);

// Lays out memory mode `mode` (0..6; others lay out nothing) and returns
// its main arena: descriptor 0 for modes 1, 2, 5, 6, 10 for mode 4, else 0.
GuestPtr<framework::NamedArena> SetupModeMemoryLayout(int32_t mode);  // guest 0x821B0030
// Reserves the bytes a loaded block announces (`header` +8 the count or
// status, +12 the size); 1 when they fit.
uint32_t ArenaConsumeForHeader(GuestPtr<framework::NamedArena> arena, GuestAddress header);  // guest 0x821B0660
// GetLittleEndianTableEntry: in the flow door (game/doors/flow.h), which the text set-up calls it through.
void UpdateArchiveLoadTask(GuestPtr<framework::TaskNode> node);  // guest 0x821B0738
void InitModeMemory();                                           // guest 0x821B0858
void StartArchiveLoadTask(int32_t selector, int32_t group, int32_t number, uint32_t argument4,
                          GuestPtr<framework::NamedArena> arena, GuestAddress request, GuestAddress completion,
                          GuestAddress gate, GuestAddress done, GuestAddress destinationOut,
                          GuestAddress nameFormat);  // guest 0x821B0900 (also called StartFileLoadChain)

// Whether a member of `memberBytes` bytes, read in whole 2048-byte sectors,
// fits what the arena has left (never when the arena is already overdrawn).
bool ArchiveMemberFitsArena(GuestPtr<framework::NamedArena> arena, uint32_t memberBytes);

// Marks descriptor `index` free: state -1, the default name, no range.
void MarkNamedArenaFree(int index);

}  // namespace game::flow
