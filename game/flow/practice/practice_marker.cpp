// The practice mode's hit marker and the holder of its texture resources.
#include "game/effects/particles/particle_effects.h"
#include "game/flow/practice/practice_marker.h"

#include "game/fight/collision/collision_parts.h"
#include "game/frontend/in_match/mode_choice_notices.h"
#include "game/render/materials/texture_sets.h"
#include "game/flow/match_records.h"
#include "game/framework/offset_table.h"
#include "game/framework/task.h"
#include "game/frontend/in_match/mode_choice.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/pages/data_tables.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/records/fighter_record.h"

namespace game::flow {

namespace {

using framework::Float4;
using framework::TaskNode;

constexpr GuestAddress kMarkerWidth = image::kAt82000930, kMarkerHeight = image::kAt82006CC8;
constexpr uint32_t kMarkerFlags = 3, kHolderFlags = 13;

// Words of a marker's and of the holder's work area (offsets from the node):
// the set a marker draws from (+100) and the set kept (+272; the holder's
// own, which a marker takes).
constexpr uint32_t kDrawnSetWord = 100, kKeptSetWord = 272;

// The markers' texture set, from their entry of the resource block with its
// size; none without the entry.
GuestAddress LoadMarkerTextures(const framework::OffsetTableEntry& entry) {
    if (entry.address == 0) return 0;
    return CallRegistered<&render::LoadTextureSet>(entry.address, entry.size).Address();
}

// The holder the flag word names while it runs; none when the word names no
// live holder node of the running task pool.
GuestPtr<TaskNode> LiveMarkerHolder() {
    const GuestAddress named = GetPracticeModeState()->markerResources;
    const GuestPtr<framework::TaskManager> manager = framework::Scheduler()->manager;
    if (named == 0 || !manager || !manager->nodes) return {};
    const GuestAddress first = manager->nodes.Address();
    if (named < first || (named - first) % sizeof(TaskNode) != 0 ||
        (named - first) / sizeof(TaskNode) >= manager->nodeCount)
        return {};
    GuestPtr<TaskNode> node(named);
    if (framework::IsFreeTask(node) || node->state == framework::kTaskStateFree ||
        node->wordC != GUEST_ADDRESS_OF(EndHitMarkerHolder))
        return {};
    return node;
}

// Takes the set back from every marker that draws from it: each ends at its
// next visit and no longer names the set (they are told to end, not released
// here, so that a walk that is ending the holder's siblings goes on safely).
void EndMarkersOfSet(GuestAddress set) {
    const GuestPtr<framework::TaskManager> manager = framework::Scheduler()->manager;
    if (!manager || !manager->nodes) return;
    for (uint32_t i = 0; i < manager->nodeCount; ++i) {
        GuestPtr<TaskNode> node = manager->nodes + i;
        if (framework::IsFreeTask(node) || node->descriptor.Address() != image::kHitMarkerDescriptor) continue;
        const GuestAddress n = node.Address();
        if (Load32(n + kKeptSetWord) != set) continue;
        Store32(n + kKeptSetWord, 0);
        Store32(n + kDrawnSetWord, 0);
        node->command = framework::kTaskCommandEnd;
    }
}

// The marker's routines: the fade of the sprite notices (the sprite itself
// is drawn by the runner's hook for its kind); it holds nothing of its own to
// give back at its end.
void InstallMarkerDescriptor() {
    GuestPtr<framework::TaskDescriptor> d(image::kHitMarkerDescriptor);
    d->start = 0;
    d->update = GUEST_ADDRESS_OF(frontend::UpdateNoticeFade);
    d->end = 0;
    d->hook = 0;
}

}  // namespace

int32_t HitMarkerType(uint32_t n) {
    switch (n) {
        case 73:
        case 109:
        case 201:
            return 0;
        case 19:
        case 36:
        case 55:
            return 1;
        case 75:
        case 111:
            return 2;
        case 27:
        case 91:
        case 127:
            return 4;
        default:
            return 3;
    }
}

void ShowPracticeHitMarker(GuestAddress practiceState, GuestPtr<FighterRecord> fighter, int32_t partId) {
    GuestPtr<PracticeModeState> s(practiceState);
    // Departure: without a watched fighter there is nothing to compare with (the console
    // read the fighter words at small addresses).
    if (s->watchedFighter == 0u || !fighter) return;
    GuestPtr<FighterRecord> watched(s->watchedFighter);
    if (fighter->fighterIndex == watched->fighterIndex) return;
    const int32_t index = watched->fighterIndex;
    if (index != 0 && index != 1) return;
    const MoveListRecord& r = s->moveLists[index];
    if (!(r.rowOverlay != 0 || r.state == 0)) return;
    if (s->displayMode == 0) return;
    GuestStackFrame frame(16);
    GuestPtr<Float4> pos = frame.Alloc<Float4>();
    CallRegistered<&fight::ComputePartCentroid>(fighter.Address() + uint32_t(offsetof(FighterRecord, partBlock)),
                                                partId, pos, GuestPtr<Float4>());
    GuestPtr<FighterRecord> opponent = fighter->opponent;
    const int32_t type = opponent && opponent->action ? HitMarkerType(opponent->action->short32) : 3;
    CallRegistered<&SpawnHitMarkerTask>(practiceState, pos, type);
}
GUEST_ROUTINE_AT(0x82109778, ShowPracticeHitMarker);

void SpawnHitMarkerTask(GuestAddress practiceState, GuestPtr<Float4> position, int32_t type) {
    // Departure: a flag word that names no running holder starts one (the
    // console tested the word for 0 alone).
    if (!LiveMarkerHolder()) CallRegistered<&StartHitMarkerResources>();
    GuestPtr<TaskNode> node = framework::SpawnTask(framework::Scheduler()->current, kMarkerFlags, 0, 0, 0, 0, 0);
    if (node) CallRegistered<&InitHitMarkerTask>(node, position, type, uint32_t{1}, LoadFloat(image::kMarkerDepth));
}
GUEST_ROUTINE_AT(0x821096E8, SpawnHitMarkerTask);

void StartHitMarkerResources() {
    GuestPtr<TaskNode> holder = framework::SpawnTask(framework::Scheduler()->current, kHolderFlags, 1, 0, 0, 0,
                                                     GUEST_ADDRESS_OF(EndHitMarkerHolder));
    // Departure: without a holder to keep it no set is loaded, and the flag
    // word stays 0, so the next marker tries again (the console loaded a set
    // nothing kept and set the word to 1).
    if (!holder) return;
    holder->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    // The holder keeps the entry the set is loaded from and the set itself,
    // which every marker draws from until the holder ends. Departure: the
    // entry is located within the block's loaded bytes (the console took the
    // block's offsets as they stood): a block that does not hold it gives the
    // holder no entry and no set (logged).
    const framework::OffsetTableEntry entry = frontend::LocateResidentEntry(kHitMarkerTextureEntry);
    const GuestAddress n = holder.Address();
    Store8(n + 90, 1);
    StoreFloat(n + 92, 0.0f);
    Store32(n + 100, entry.address);
    Store8(n + 104, 0);
    Store8(n + 105, 6);
    Store8(n + 106, 1);
    Store8(n + 108, 0);
    Store32(n + kKeptSetWord, LoadMarkerTextures(entry));
    // Started at once, so that its end, which gives the set back, runs even
    // when its tree ends before the runner reaches it.
    framework::StartTaskNow(holder);
    // Departure: the flag word names the holder (the console stored 1), which
    // is how the markers find its set.
    GetPracticeModeState()->markerResources = n;
}
GUEST_ROUTINE_AT(0x82108DD8, StartHitMarkerResources);

void InitHitMarkerTask(GuestPtr<TaskNode> node, GuestPtr<Float4> position, int32_t type, uint32_t option, float depth) {
    InstallMarkerDescriptor();
    node->descriptor = GuestPtr<framework::TaskDescriptor>(image::kHitMarkerDescriptor);
    // Departure: the marker draws from the set its holder keeps (the console
    // loaded one more set for every marker and nothing released them).
    const GuestPtr<TaskNode> holder = LiveMarkerHolder();
    const GuestAddress set = holder ? Load32(holder.Address() + kKeptSetWord) : 0u;
    const GuestAddress n = node.Address();
    StoreFloat(n + 72, 0.0f);
    Store64(n + 80, 1);
    Store16(n + 88, 1);
    Store8(n + 90, uint8_t(option));
    Store32(n + 92, n + 112);
    Store32(n + 96, 0);
    if (set != 0u) {
        Store32(n + kDrawnSetWord, set);
        Store8(n + 104, uint8_t(type));
    }
    Store8(n + 105, 0), Store8(n + 106, 0), Store8(n + 107, 0), Store8(n + 109, 0);
    StoreFloat(n + 260, 1.0f), StoreFloat(n + 264, 1.0f), StoreFloat(n + 268, 1.0f);
    Store32(n + kKeptSetWord, set);
    const Float4 p = *position;
    CallRegistered<&frontend::WriteSpriteRow>(
        n, int32_t{0}, float(p.x), float(p.y), float(p.z), LoadFloat(kMarkerWidth), LoadFloat(kMarkerHeight),
        effects::kDefaultSpriteColourAddress, uint32_t{1}, uint32_t{0}, 1.0f, 1.0f, 1.0f, uint32_t{0});
    StoreFloat(n + 112 + 56, depth);
}
GUEST_ROUTINE_AT(0x82108CC0, InitHitMarkerTask);

void EndHitMarkerHolder() {
    // Run as the holder's end, the running task is the holder: its markers
    // end and give its set back before the set is released, so none draws
    // from a released set.
    const GuestPtr<TaskNode> holder = framework::Scheduler()->current;
    if (holder && !framework::IsFreeTask(holder) && holder->wordC == GUEST_ADDRESS_OF(EndHitMarkerHolder)) {
        const GuestAddress n = holder.Address();
        if (const GuestAddress set = Load32(n + kKeptSetWord)) {
            EndMarkersOfSet(set);
            Store32(n + kKeptSetWord, 0);
            CallRegistered<&render::ReleaseTextureSet>(GuestPtr<render::TextureSetHolder>(set));
            CallRegistered<&platform::OperatorDelete>(set);
        }
    }
    GetPracticeModeState()->markerResources = 0;
}
GUEST_ROUTINE_AT(0x821067E0, EndHitMarkerHolder);

}  // namespace game::flow
