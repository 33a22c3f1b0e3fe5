// The buffer slots of the character models shown outside a fight: four fixed
// regions of a memory block, each holding a model's data file, three matrix
// blocks and a model instance, driven by a buffer-slot model task.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/fight/skeleton/node_controllers.h"
#include "game/platform/files/file_read.h"
#include "game/records/read_completion.h"
#include "game/render/model_instance.h"
#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::fight {

// The four 120-byte slot records; each holds a model instance at +64.
inline constexpr GuestAddress kBufferSlotsAddress = 0x8257DB18;
inline constexpr uint32_t kBufferSlotSize = 120;
inline constexpr uint32_t kBufferSlotCount = 4;
inline constexpr uint32_t kBufferSlotModelInstanceOffset = 64;

// Slot k's memory starts kBufferSlotSpan x k bytes into the block: three
// 2048-byte matrix blocks (a root matrix, then the bone matrices), then the
// data area for the model's file.
inline constexpr uint32_t kBufferSlotSpan = 0xF1800;
inline constexpr uint32_t kBufferSlotMatrixBlockSize = 0x800;
inline constexpr uint32_t kBufferSlotMatricesPerBlock = 32;
inline constexpr uint32_t kBufferSlotDataOffset = 0x1800;
// A block of this many bytes or more holds all four slots.
inline constexpr uint32_t kBufferSlotsFullSize = 4 * kBufferSlotSpan;  // 0x3C6000

struct BufferSlot {
    be<uint32_t> owner;              // +0x00  the slot task's node, 0 free
    uint8_t pad_04[4];               // +0x04
    be<uint64_t> loadHandle;         // +0x08  the pending file load, 0 none
    be<uint32_t> matrixBlocks[3];    // +0x10  S, S + 0x800, S + 0x1000
    be<uint32_t> dataArea;           // +0x1C  S + 0x1800
    ModelControllerBlock animation;  // +0x20  the model's node controllers
    uint8_t pad_3C[4];               // +0x3C
    render::ModelInstance instance;  // +0x40
};
static_assert(offsetof(BufferSlot, loadHandle) == 8 && offsetof(BufferSlot, matrixBlocks) == 16);
static_assert(offsetof(BufferSlot, dataArea) == 28 && offsetof(BufferSlot, animation) == 32);
static_assert(offsetof(BufferSlot, instance) == kBufferSlotModelInstanceOffset);
static_assert(sizeof(BufferSlot) == kBufferSlotSize);

inline GuestPtr<BufferSlot> BufferSlotAt(int32_t k) {
    return GuestPtr<BufferSlot>(kBufferSlotsAddress + kBufferSlotSize * static_cast<uint32_t>(k));
}

// The slot table's globals.
inline constexpr GuestAddress kCurrentBufferSlotAddress = 0x8257DA64;  // s32
inline constexpr GuestAddress kBufferSlotCountAddress = 0x8257DA68;    // s32, 0..4

// The work area of a buffer-slot model task: its task node from +68.
inline constexpr uint32_t kBufferSlotTaskWorkOffset = 68;
struct BufferSlotTaskWork {
    be<int32_t> frames;             // +68   frames since the spawn
    uint8_t pad_48[8];              // +72
    be<int16_t> slot;               // +80   the slot index
    be<int16_t> partFileId;         // +82
    be<int16_t> nextBlock;          // +84   the matrix block written next (0..2)
    be<int16_t> character;          // +86
    be<int32_t> state;              // +88   1 wait, 2 loading, 5 showing
    platform::ReadCompletion load;  // +92   the file load's record; its +8 (+100) is read by the screens
    be<uint32_t> drawTask;          // +108  the model draw task, 0 none
    be<float> position[3];          // +112
    uint8_t pad_7C[8];              // +124
    be<float> yaw;                  // +132  game angle unit
};
static_assert(offsetof(BufferSlotTaskWork, slot) == 80 - kBufferSlotTaskWorkOffset);
static_assert(offsetof(BufferSlotTaskWork, state) == 88 - kBufferSlotTaskWorkOffset);
static_assert(offsetof(BufferSlotTaskWork, load) == 92 - kBufferSlotTaskWorkOffset);
static_assert(offsetof(BufferSlotTaskWork, load) + offsetof(platform::ReadCompletion, finished) ==
              100 - kBufferSlotTaskWorkOffset);
static_assert(offsetof(BufferSlotTaskWork, drawTask) == 108 - kBufferSlotTaskWorkOffset);
static_assert(offsetof(BufferSlotTaskWork, position) == 112 - kBufferSlotTaskWorkOffset);
static_assert(offsetof(BufferSlotTaskWork, yaw) == 132 - kBufferSlotTaskWorkOffset);
static_assert(sizeof(BufferSlotTaskWork) == 136 - kBufferSlotTaskWorkOffset);

inline GuestPtr<BufferSlotTaskWork> BufferSlotTaskWorkOf(GuestAddress node) {
    return GuestPtr<BufferSlotTaskWork>(node + kBufferSlotTaskWorkOffset);
}

// The slot task's states.
inline constexpr int32_t kBufferSlotWaiting = 1;
inline constexpr int32_t kBufferSlotLoading = 2;
inline constexpr int32_t kBufferSlotShowing = 5;
// The load is requested on this frame of the task (counted from 0).
inline constexpr int32_t kBufferSlotLoadFrame = 4;

// Lays the four slots out over `size` bytes from `base` (all four records,
// whatever the count) and sets the usable count. A block smaller than one
// slot gives count 0 (logged), and no task is then started in it.
void LayoutBufferSlots(GuestAddress base, int32_t size);  // guest 0x821C55B0
// The slot task's start routine: the preview view and camera (nothing in
// memory mode 10).
void BeginBufferSlotModelTask(GuestPtr<framework::TaskNode> task);  // guest 0x821C5628
// The slot task's end routine: cancels a pending load and destroys the model
// instance.
void EndBufferSlotModelTask(GuestPtr<framework::TaskNode> task);  // guest 0x821C5770
// Asks the task to end and clears the owner word of each of the four buffer
// slots it owns.
void ReleaseBufferSlot(GuestAddress task);   // guest 0x821C5800
int32_t GetEntryWord100(GuestAddress task);  // guest 0x821C5838
// The model's position.
void SetEntryVec3(GuestAddress task, float x, float y, float z);  // guest 0x821C5840
// View record 1's centre (+1596, +1600).
void SetGlobalFloatPair(float a, float b);  // guest 0x821C5850
// The slot record's constructor; answers the record.
GuestAddress InitBufferSlot(GuestAddress slot);  // guest 0x821C9F70
// The slot task's update routine: waits, loads the model's part file into
// the slot, builds its instance, animation and draw task, then poses it
// every frame into the next of the three matrix blocks.
void RunBufferSlotModelTask(GuestPtr<framework::TaskNode> task);  // guest 0x821C9FD8
// Takes a slot (in memory mode 10 a free one when there is one, else the
// next in turn, ended by force) and starts a slot task in it for the
// character, entry and item; answers the task node, 0 when the slot table
// has no usable slot or no node was free.
GuestAddress UpdateBufferSlotOwners(GuestAddress parent, int32_t character, int32_t entry,
                                    int32_t item);  // guest 0x821CA270

}  // namespace game::fight
