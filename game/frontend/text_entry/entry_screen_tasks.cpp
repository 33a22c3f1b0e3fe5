// The task slot group, the screen holder and the loaded texture resource.
#include "game/frontend/text_entry/entry_screen_tasks.h"

#include <atomic>

#include "game/framework/file_load_task.h"
#include "game/frontend/settings/pad_config.h"
#include "zuk/log.h"

namespace game::frontend {

using namespace guest;
using framework::Scheduler;
using framework::TaskNode;

namespace {

GuestAddress NodeWork(GuestPtr<TaskNode> node) { return node.Address() + framework::kTaskWorkOffset; }

void UseGenericDescriptor(GuestPtr<TaskNode> node) {
    node->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
}

GuestAddress CurrentWork() { return Scheduler()->current.Address() + framework::kTaskWorkOffset; }

}  // namespace

GuestPtr<TaskSlotGroup> CreateTaskSlotGroup(GuestPtr<TaskNode> parent, int32_t priority, GuestAddress name,
                                            GuestAddress ownerSlot) {
    if (name == 0) name = g_entryScreenTaskImageData.defaultGroupName;
    GuestPtr<TaskNode> node = framework::SpawnTask(parent, 0, priority, name, 0, 0, 0);
    if (!node) return GuestPtr<TaskSlotGroup>();
    UseGenericDescriptor(node);
    GuestPtr<TaskSlotGroup> group(NodeWork(node));
    for (int32_t i = 0; i < 3; ++i) {
        GuestPtr<TaskNode> child = framework::SpawnTask(node, 0, i, name, 0, 0, GUEST_ADDRESS_OF(ReleaseOwnerSlot));
        if (!child) {
            node->state = framework::kTaskStateFinish;
            return GuestPtr<TaskSlotGroup>();
        }
        UseGenericDescriptor(child);
        group->children[i] = child;
    }
    group->node = node;
    group->ownerSlot = ownerSlot;
    if (ownerSlot != 0) Store32(ownerSlot, group.Address());
    return group;
}

GuestPtr<TaskNode> GetTaskSlotGroupChild(GuestPtr<TaskSlotGroup> group, int32_t index) {
    if (!group || index < 0 || index >= 3) return GuestPtr<TaskNode>();
    return group->children[index];
}

void ReleaseOwnerSlot(GuestPtr<TaskNode>) {
    const GuestAddress work = CurrentWork();
    ReleaseOwnerWord(Load32(work + offsetof(TaskSlotGroup, ownerSlot)), work);
}
GUEST_ROUTINE(ReleaseOwnerSlot);

void OpenUserScreen(GuestPtr<TaskNode>) {
    GuestPtr<TaskNode> screen = framework::SpawnTask(Scheduler()->current, 0, 0, 0, 0, 0, 0);
    if (!screen) return;
    const EntryScreenTaskImageData& d = g_entryScreenTaskImageData;
    if (d.userIndexWord == 0 || d.screenParameterWord == 0) {
        // Without the user index there is no screen to open: the new task ends
        // and the holder ends at its first update.
        static std::atomic<bool> logged{false};
        if (!logged.exchange(true)) ZUK_LOG_WARN("game", "user screen holder: the user index word is not known");
        screen->state = framework::kTaskStateFinish;
        return;
    }
    CallRegistered<&OpenPadConfigScreen>(screen.Address(), int32_t(Load32(d.userIndexWord)),
                                         Load32(d.screenParameterWord), 0u, CurrentWork());
}
GUEST_ROUTINE(OpenUserScreen);

void WaitForScreenClosed(GuestPtr<TaskNode>) {
    if (Load32(CurrentWork()) == 0) Scheduler()->current->state = framework::kTaskStateFinish;
}
GUEST_ROUTINE(WaitForScreenClosed);

GuestPtr<TextureResource> CreateTextureResource(GuestPtr<TaskNode> parent, int32_t priority, GuestAddress ownerSlot) {
    GuestPtr<TaskNode> node = framework::SpawnTask(parent, kTextureResourceTaskFlags, priority, 0, 0, 0,
                                                   GUEST_ADDRESS_OF(EndTextureResource));
    if (!node) return GuestPtr<TextureResource>();
    UseGenericDescriptor(node);
    GuestPtr<TextureResource> r(NodeWork(node));
    r->node = node;
    r->ownerSlot = ownerSlot;
    r->loadState = 0u;
    r->loadDone = 0u;
    r->byte104 = 0;
    r->listTable = r.Address() + offsetof(TextureResource, usedTextures);
    r->entries = 0u;
    r->loadedFlag = 0, r->byte108 = 0, r->byte109 = 0;
    r->loadedSize = 0u;
    if (ownerSlot != 0) Store32(ownerSlot, r.Address());
    return r;
}

void StartTextureResourceLoad(GuestPtr<TextureResource> resource, uint32_t listEnabled, GuestAddress destination,
                              uint32_t resourceKind, int32_t a, int32_t b, int32_t id) {
    resource->listEnabled = uint8_t(listEnabled);
    resource->resourceKind = uint8_t(resourceKind);
    resource->data = destination;
    resource->loadedFlag = 0;
    resource->loadDone = 0u;
    resource->loadedSize = CallRegistered<&framework::GetLoadEntrySize>(b, id);
    CallRegistered<&framework::SpawnCountedFileLoadTask>(
        a, b, id, destination, resource.Address() + uint32_t(offsetof(TextureResource, loadDone)),
        resource.Address() + uint32_t(offsetof(TextureResource, loadHandle)), 2, 2u, 0, 0, 0u);
    resource->loadState = 1u;
    resource->node->wordB = GUEST_ADDRESS_OF(PollTextureResourceLoad);
}

void PollTextureResourceLoad(GuestPtr<TaskNode>) {
    GuestPtr<TextureResource> r(CurrentWork());
    if (r->loadDone == 0u) return;
    r->loadState = 2u;
    Scheduler()->current->wordB = 0u;
    r->loadedFlag = 16;
}
GUEST_ROUTINE(PollTextureResourceLoad);

void EndTextureResource(GuestPtr<TaskNode>) {
    GuestPtr<TextureResource> r(CurrentWork());
    if (r->loadState == 1u && r->loadDone == 0u)
        CallRegistered<&framework::RequestFileLoadEnd>(uint64_t(r->loadHandle));
    ReleaseOwnerWord(r->ownerSlot, r.Address());
}
GUEST_ROUTINE(EndTextureResource);

void SetUsedTextureBit(GuestPtr<TextureResource> resource, int32_t n) {
    const int32_t w = n >> 6;
    if (w < 0 || w >= 4) return;
    resource->usedTextures[w] = uint64_t(resource->usedTextures[w]) | (uint64_t(1) << (n & 63));
}

}  // namespace game::frontend
