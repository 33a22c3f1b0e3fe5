// Task facilities of the text-entry screens: the task slot group (a task
// with three empty children that parent what an owner starts later), the
// screen holder (a task that opens a per-user system screen and ends once it
// has gone) and the loaded texture resource (one archive entry loaded into an
// owner's buffer, with the bit set of textures the panels' sprites use).
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/task.h"
#include "guest/kit.h"

namespace game::frontend {

using guest::be;
using guest::GuestAddress;
using guest::GuestPtr;

// The release every task of the text entry ends with: the owner's word is
// cleared only while it still names this work area.
inline void ReleaseOwnerWord(GuestAddress ownerSlot, GuestAddress work) {
    if (ownerSlot != 0 && guest::Load32(ownerSlot) == work) guest::Store32(ownerSlot, 0);
}

// ---- the task slot group ----------------------------------------------------------

struct TaskSlotGroup {
    GuestPtr<framework::TaskNode> children[3];  // +0
    GuestPtr<framework::TaskNode> node;         // +12
    be<uint32_t> ownerSlot;                     // +16
};
static_assert(offsetof(TaskSlotGroup, children) == 0);
static_assert(offsetof(TaskSlotGroup, node) == 12);
static_assert(offsetof(TaskSlotGroup, ownerSlot) == 16);
static_assert(sizeof(TaskSlotGroup) == 20);

// Image data of these tasks whose places are not known: the default name
// word of a slot group, and the two global words the screen holder passes on
// (the user index and the screen's parameter). 0 until the loader or a test
// fills them; a holder with no words opens nothing.
struct EntryScreenTaskImageData {
    GuestAddress defaultGroupName = 0;
    GuestAddress userIndexWord = 0;
    GuestAddress screenParameterWord = 0;
};
inline EntryScreenTaskImageData g_entryScreenTaskImageData;

// The group's work area, or null when a task could not be made.
GuestPtr<TaskSlotGroup> CreateTaskSlotGroup(GuestPtr<framework::TaskNode> parent, int32_t priority, GuestAddress name,
                                            GuestAddress ownerSlot);
// Child i for 0 <= i < 3, else null.
GuestPtr<framework::TaskNode> GetTaskSlotGroupChild(GuestPtr<TaskSlotGroup> group, int32_t index);
// End routine of the group's children (their word +16 is never filled, so it
// changes nothing; it is the one release the group's tasks share).
void ReleaseOwnerSlot(GuestPtr<framework::TaskNode> node);

// ---- the screen holder ------------------------------------------------------------

// Start routine: opens the per-user system screen under the current task; the
// screen's node goes to the work area's first word.
void OpenUserScreen(GuestPtr<framework::TaskNode> node);
// Update routine: ends the holder once its first word is 0.
void WaitForScreenClosed(GuestPtr<framework::TaskNode> node);

// ---- the loaded texture resource ----------------------------------------------------

inline constexpr uint16_t kTextureResourceTaskFlags = 0x808D;

// The work area (node bytes 80..215); it begins like a sprite list header with no entries.
struct TextureResource {
    uint8_t pad_50[10];                  // node 80
    uint8_t listEnabled;                 // node 90
    uint8_t pad_5B;                      // node 91
    be<uint32_t> entries;                // node 92
    be<uint32_t> listTable;              // node 96: address of usedTextures
    be<uint32_t> data;                   // node 100: the load's destination
    uint8_t byte104;                     // node 104
    uint8_t resourceKind;                // node 105
    uint8_t loadedFlag;                  // node 106: 16 once the data are in
    uint8_t pad_6B;                      // node 107
    uint8_t byte108;                     // node 108
    uint8_t byte109;                     // node 109
    uint8_t pad_6E[50];                  // node 110
    be<uint64_t> usedTextures[4];        // node 160
    be<uint32_t> loadState;              // node 192: 0 not started, 1 loading, 2 loaded
    be<uint32_t> loadDone;               // node 196
    be<uint64_t> loadHandle;             // node 200
    GuestPtr<framework::TaskNode> node;  // node 208
    be<uint32_t> ownerSlot;              // node 212
    be<uint32_t> loadedSize;             // node 216: bytes of the entry loaded (0: not known)
};
static_assert(offsetof(TextureResource, listEnabled) == 90 - 80);
static_assert(offsetof(TextureResource, entries) == 92 - 80);
static_assert(offsetof(TextureResource, listTable) == 96 - 80);
static_assert(offsetof(TextureResource, data) == 100 - 80);
static_assert(offsetof(TextureResource, resourceKind) == 105 - 80);
static_assert(offsetof(TextureResource, loadedFlag) == 106 - 80);
static_assert(offsetof(TextureResource, usedTextures) == 160 - 80);
static_assert(offsetof(TextureResource, loadState) == 192 - 80);
static_assert(offsetof(TextureResource, loadDone) == 196 - 80);
static_assert(offsetof(TextureResource, loadHandle) == 200 - 80);
static_assert(offsetof(TextureResource, node) == 208 - 80);
static_assert(offsetof(TextureResource, ownerSlot) == 212 - 80);
static_assert(offsetof(TextureResource, loadedSize) == 216 - 80);
static_assert(sizeof(TextureResource) == 224 - 80);  // with the 64-bit words' alignment

// The resource's work area, or null when no task could be made.
GuestPtr<TextureResource> CreateTextureResource(GuestPtr<framework::TaskNode> parent, int32_t priority,
                                                GuestAddress ownerSlot);
// Starts the load of entry `id` named from the archive numbers a and b into
// `destination` (a file-load task under the running task) and installs the
// poll; keeps the entry's size, which bounds the texture sets made from it.
void StartTextureResourceLoad(GuestPtr<TextureResource> resource, uint32_t listEnabled, GuestAddress destination,
                              uint32_t resourceKind, int32_t a, int32_t b, int32_t id);
// Update routine while loading: state 2 and flag 16 once the data are in.
void PollTextureResourceLoad(GuestPtr<framework::TaskNode> node);
// End routine: cancels a load still running, then lets go of the owner's word.
void EndTextureResource(GuestPtr<framework::TaskNode> node);
void SetUsedTextureBit(GuestPtr<TextureResource> resource, int32_t n);

}  // namespace game::frontend
