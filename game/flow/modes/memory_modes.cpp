// Memory modes and named arenas; the archive load task; mode memory set-up.
#include "game/flow/modes/memory_modes.h"

#include <cstdlib>

#include "game/flow/modes/front_modes.h"
#include "game/framework/math/math_scalar.h"
#include "game/records/named_arenas.h"
#include "game/flow/scene_records.h"
#include "game/framework/accessors.h"
#include "game/framework/arena.h"
#include "game/framework/file_load_task.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/records/image_constants.h"
#include "standins/crt/format.h"
#include "zuk/log.h"

namespace game::flow {

using framework::NamedArena;
using framework::TaskNode;

namespace {

struct LayoutRow {
    int32_t mode;
    int32_t descriptor;
    uint32_t offset;
    uint32_t size;
    GuestAddress name;  // game-image string
};

// Rows in the order they are laid out.
//
// Departure: unlike the console, arena 10 of memory mode 2 has a range of its own past
// the end of every other layout (the big block is that much larger) instead
// of lying inside arena 0's range: arena 0 can be used to its end without
// overwriting it, and memory modes 5 and 6, which keep arena 10 as it is,
// lay their arena 0 over none of its bytes, so what it holds survives them.
// No place inside the layouts' range does both: the free gap at 0xD8E000
// lies under arena 0 of modes 5 and 6, and every byte that mode 6's arena 0
// leaves free belongs to mode 2's arena 0 or arena 14.
constexpr LayoutRow kLayout[] = {
    {0, 5, 0x0, 0x1B0000, image::kArenaName5},
    {0, 6, 0x1B0000, 0x326000, image::kAt82012348},
    {0, 13, 0x4EE000, 0x1D0000, image::kArenaName13},
    {0, 12, 0x4D6000, 0x18000, image::kArenaName12},
    {1, 0, 0x6BE000, 0x1484000, image::kArenaName0Mode1},
    {1, 14, 0x2042000, 0x200000, image::kArenaName14},
    {1, 10, 0x1B42000, 0x500000, image::kArenaName10Mode1},
    {2, 8, 0x6BE000, 0x300000, image::kArenaName8},
    {2, 0, 0x13A0000, 0xCA2000, image::kArenaName0Mode2},
    {2, 1, 0x9BE000, 0x2D0000, image::kArenaName1},
    {2, 3, 0xC8E000, 0x100000, image::kArenaName3},
    {2, 2, 0xFD0000, 0x2D0000, image::kArenaName1},
    {2, 4, 0x12A0000, 0x100000, image::kArenaName3},
    {2, 14, 0x2042000, 0x200000, image::kArenaName14},
    {2, 10, 0x2242000, 0x242000, image::kArenaName10},
    {4, 1, 0x9BE000, 0x2D0000, image::kArenaName1},
    {4, 3, 0xC8E000, 0x342000, image::kArenaName3},
    {4, 2, 0xFD0000, 0x2D0000, image::kArenaName1},
    {4, 4, 0x12A0000, 0x342000, image::kArenaName3},
    {4, 8, 0x6BE000, 0x300000, image::kArenaName8},
    {4, 7, 0x15E2000, 0x560000, image::kArenaName7},
    {4, 10, 0x1B42000, 0x500000, image::kArenaName10},
    {4, 14, 0x2042000, 0x200000, image::kArenaName14},
    {5, 0, 0x6BE000, 0x1000000, image::kArenaName0Mode5},
    {6, 0, 0x6BE000, 0x1700000, image::kArenaName0Mode6},
};

// Descriptors marked free after a mode's rows are laid out.
constexpr int kFreeInModes156[] = {1, 2, 3, 4, 7, 8, 9};
constexpr int kFreeInMode2[] = {7, 9};
constexpr int kFreeInMode4[] = {0, 9};

template <size_t N>
void MarkFree(const int (&descriptors)[N]) {
    for (int d : descriptors) MarkNamedArenaFree(d);
}

// Departure: unlike the console, an arena that a mode keeps from an earlier layout is
// marked free when one of the new layout's arenas covers part of it (arena 0
// of memory mode 6 lies over the arena 10 of modes 1 and 4): its bytes are no
// longer its own.
void FreeCoveredArenas(int32_t mode) {
    bool laid[kNamedArenaCount] = {};
    for (const LayoutRow& row : kLayout)
        if (row.mode == mode) laid[row.descriptor] = true;
    for (int d = 0; d < kNamedArenaCount; ++d) {
        GuestPtr<NamedArena> arena = GetNamedArena(d);
        if (laid[d] || arena->state != framework::kArenaInUse) continue;
        uint64_t begin = arena->base;
        uint64_t end = begin + static_cast<uint32_t>(static_cast<int32_t>(arena->capacity));
        for (int other = 0; other < kNamedArenaCount; ++other) {
            if (!laid[other]) continue;
            GuestPtr<NamedArena> row = GetNamedArena(other);
            uint64_t rowBegin = row->base;
            uint64_t rowEnd = rowBegin + static_cast<uint32_t>(static_cast<int32_t>(row->capacity));
            if (begin < rowEnd && rowBegin < end) {
                MarkNamedArenaFree(d);
                break;
            }
        }
    }
}

GuestPtr<ArchiveLoadTaskWork> LoadWorkOf(GuestPtr<TaskNode> node) {
    return GuestPtr<ArchiveLoadTaskWork>(node.Address() + framework::kTaskWorkOffset);
}

constexpr uint32_t kSectorSize = 2048;

}  // namespace

bool ArchiveMemberFitsArena(GuestPtr<NamedArena> arena, uint32_t memberBytes) {
    uint64_t sectors = (uint64_t{memberBytes} + kSectorSize - 1) & ~uint64_t{kSectorSize - 1};
    int32_t remaining = arena->remaining;
    return remaining >= 0 && sectors <= static_cast<uint64_t>(remaining);
}

void MarkNamedArenaFree(int index) {
    GuestPtr<NamedArena> arena = GetNamedArena(index);
    arena->state = framework::kArenaUnused;
    for (GuestAddress i = 0; i < 8; ++i) arena->name[i] = static_cast<char>(Load8(image::kDefaultArenaName + i));
    arena->base = 0;
    arena->current = 0;
    arena->capacity = 0;
    arena->used = 0;
    arena->remaining = 0;
}

GuestPtr<NamedArena> SetupModeMemoryLayout(int32_t mode) {
    Store32(kMemoryModeAddress, static_cast<uint32_t>(mode));
    // These layouts put other arenas over arena 0's range: the front-end
    // file (the title's voice bank) is no longer there.
    if (mode == 2 || mode == 4 || mode == 5 || mode == 6) FrontModes()->frontEndFileInArena0 = 0;
    // Mode 1 always re-creates arena 0, dropping what it held.
    if (mode == 1) MarkNamedArenaFree(0);
    GuestAddress base = Load32(kModeMemoryBaseAddress);
    for (const LayoutRow& row : kLayout) {
        if (row.mode != mode) continue;
        framework::InitArenaNamed(GetNamedArena(row.descriptor), row.name, base + row.offset,
                                  static_cast<int32_t>(row.size));
    }
    switch (mode) {
        case 1:
        case 5:
        case 6:
            MarkFree(kFreeInModes156);
            break;
        case 2:
            MarkFree(kFreeInMode2);
            break;
        case 4:
            MarkFree(kFreeInMode4);
            break;
        default:
            break;
    }
    FreeCoveredArenas(mode);
    switch (mode) {
        case 1:
        case 2:
        case 5:
        case 6:
            return GetNamedArena(0);
        case 4:
            return GetNamedArena(10);
        default:
            return nullptr;
    }
}
GUEST_ROUTINE_AT(0x821B0030, SetupModeMemoryLayout);

uint32_t ArenaConsumeForHeader(GuestPtr<NamedArena> arena, GuestAddress header) {
    if (static_cast<int32_t>(Load32(header + 8)) <= 0) return 0;
    auto bytes = static_cast<int32_t>(Load32(header + 12));
    // Departure: unlike the console, a size that would round to a negative step (negative,
    // or above the largest multiple of 16) is refused: the arena would move
    // backwards and report a fit.
    if (bytes < 0 || bytes > kLargestArenaStep) return 0;
    int32_t size = (bytes + 15) & ~15;
    // Departure: the reservation stands even when it does not fit, as on the console:
    // remaining turns negative and the caller must not use the block.
    int32_t remaining = static_cast<int32_t>(static_cast<uint32_t>(arena->remaining) - static_cast<uint32_t>(size));
    arena->remaining = remaining;
    arena->current = arena->current + static_cast<uint32_t>(size);
    arena->used = static_cast<int32_t>(static_cast<uint32_t>(arena->used) + static_cast<uint32_t>(size));
    return remaining >= 0 ? 1u : 0u;
}
GUEST_ROUTINE_AT(0x821B0660, ArenaConsumeForHeader);

GuestAddress GetLittleEndianTableEntry(GuestAddress block, int32_t index) {
    uint32_t magnitude = index < 0 ? 0u - static_cast<uint32_t>(index) : static_cast<uint32_t>(index);
    uint32_t stored = Load32(block + 4 + 4 * magnitude);
    return block + ByteSwap(stored);
}
GUEST_ROUTINE_AT(0x821B06B8, GetLittleEndianTableEntry);

void UpdateArchiveLoadTask(GuestPtr<TaskNode> node) {
    GuestPtr<TaskNode> task = framework::Scheduler()->current;
    GuestPtr<ArchiveLoadTaskWork> work = LoadWorkOf(task);
    GuestAddress request = work->request;
    switch (static_cast<uint32_t>(work->state)) {
        case 0:
            if (Load32(work->gate) == 0) return;
            work->state = 1;
            [[fallthrough]];
        case 1: {
            // Departure: unlike the console, the member's size (whole sectors) is checked
            // against the arena first: a member that does not fit is not read,
            // the done word says -1 and no completion routine runs.
            uint32_t size = framework::GetLoadEntrySize(work->group, work->number);
            if (!ArchiveMemberFitsArena(work->arena, size)) {
                ZUK_LOG_WARN("io", "Archive member {}/{} ({} bytes) does not fit the arena's {} bytes left; not read",
                             static_cast<int32_t>(work->group), static_cast<int32_t>(work->number), size,
                             static_cast<int32_t>(work->arena->remaining));
                if (work->done != 0u) Store32(work->done, 0xFFFFFFFFu);
                work->state = 4;
                task->command = framework::kTaskCommandEnd;
                return;
            }
            Store32(request + 8, 0);
            GuestAddress destination = work->arena->current;
            if (work->destinationOut != 0u) Store32(work->destinationOut, destination);
            framework::SpawnFileLoadTask(work->selector, work->group, work->number, destination, request, 0, 2, 2, 0, 0,
                                         0);
            work->state = 2;
            return;
        }
        case 2:
            if (static_cast<int32_t>(Load32(request + 8)) > 0) work->state = 3;
            return;
        case 3: {
            if (work->completion != 0u) CallGuest<void>(work->completion, node);
            uint32_t fits = ArenaConsumeForHeader(work->arena, request);
            // Departure: unlike the console, a block the arena could not take, or
            // one its completion routine refused (that routine leaves -1 in the
            // done word), is reported as a failure rather than as done.
            if (work->done != 0u) {
                const bool refused = Load32(work->done) == 0xFFFFFFFFu;
                Store32(work->done, fits && !refused ? 1u : 0xFFFFFFFFu);
            }
            task->command = framework::kTaskCommandEnd;
            return;
        }
        default:
            return;
    }
}
GUEST_ROUTINE_AT(0x821B0738, UpdateArchiveLoadTask);

void InitModeMemory() {
    GuestAddress block = framework::AlignedAlloc16(kModeMemorySize);
    Store32(kModeMemoryBaseAddress, (block + 0x7FF) & ~0x7FFu);
    for (int i = 0; i < kNamedArenaCount; ++i) GetNamedArena(i)->index = static_cast<int16_t>(i);
    for (int i = 0; i < kNamedArenaCount; ++i) MarkNamedArenaFree(i);
    SetupModeMemoryLayout(0);
}
GUEST_ROUTINE_AT(0x821B0858, InitModeMemory);

void StartArchiveLoadTask(int32_t selector, int32_t group, int32_t number, uint32_t argument4,
                          GuestPtr<NamedArena> arena, GuestAddress request, GuestAddress completion, GuestAddress gate,
                          GuestAddress done, GuestAddress destinationOut, GuestAddress nameFormat) {
    GuestPtr<TaskNode> node = framework::SpawnTask(
        framework::Scheduler()->current, 0, 0, 0, GUEST_ADDRESS_OF(framework::IncrementSharedCounter),
        GUEST_ADDRESS_OF(UpdateArchiveLoadTask), GUEST_ADDRESS_OF(framework::DecrementSharedCounter));
    // No node (the pool is exhausted): nothing to fill.
    if (!node) return;
    node->descriptor = framework::kGenericTaskDescriptorAddress;
    GuestPtr<ArchiveLoadTaskWork> work = LoadWorkOf(node);
    work->selector = selector;
    work->group = group;
    work->number = number;
    work->argument4 = argument4;
    work->arena = arena;
    work->destinationOut = destinationOut;
    // Departure: unlike the console, the name is cut to the node's 276 bytes.
    crt::sprintf(GuestAddressOf(work->name), sizeof(work->name), nameFormat);
    work->request = request != 0 ? request : GuestAddressOf(work->embeddedRequest);
    work->gate = gate;
    work->completion = completion;
    work->state = 0;
    work->done = done;
    if (done != 0) Store32(done, 0);
}
GUEST_ROUTINE_AT(0x821B0900, StartArchiveLoadTask);

}  // namespace game::flow
