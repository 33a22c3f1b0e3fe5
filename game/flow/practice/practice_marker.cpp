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

// The markers' texture file: entry 6 of the resource block, with its size.
// Departure: the entry is located within the block's loaded bytes (the console
// took the block's offsets as they stood): a block that does not hold it gives
// the marker no set (logged).
GuestPtr<render::TextureSetHolder> LoadMarkerTextures() {
    const framework::OffsetTableEntry entry = frontend::LocateResidentEntry(kHitMarkerTextureEntry);
    if (entry.address == 0) return {};
    return CallRegistered<&render::LoadTextureSet>(entry.address, entry.size);
}

// The marker's routines: the fade of the sprite notices, then the release of
// its texture set at its end (the sprite itself is drawn by the runner's
// hook for its kind).
void InstallMarkerDescriptor() {
    GuestPtr<framework::TaskDescriptor> d(image::kHitMarkerDescriptor);
    d->start = 0;
    d->update = GUEST_ADDRESS_OF(frontend::UpdateNoticeFade);
    d->end = GUEST_ADDRESS_OF(EndHitMarker);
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
    if (GetPracticeModeState()->markerResources == 0u) CallRegistered<&StartHitMarkerResources>();
    GuestPtr<TaskNode> node = framework::SpawnTask(framework::Scheduler()->current, kMarkerFlags, 0, 0, 0, 0, 0);
    if (node) CallRegistered<&InitHitMarkerTask>(node, position, type, uint32_t{1}, LoadFloat(image::kMarkerDepth));
}
GUEST_ROUTINE_AT(0x821096E8, SpawnHitMarkerTask);

void StartHitMarkerResources() {
    GuestPtr<TaskNode> holder = framework::SpawnTask(framework::Scheduler()->current, kHolderFlags, 1, 0, 0, 0,
                                                     GUEST_ADDRESS_OF(EndHitMarkerHolder));
    if (holder) holder->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    // The holder keeps the entry the sets are loaded from (0 when the block does
    // not hold it); each marker's set is its own and goes with the marker.
    if (holder) {
        const GuestAddress n = holder.Address();
        Store8(n + 90, 1);
        StoreFloat(n + 92, 0.0f);
        Store32(n + 100, frontend::LocateResidentEntry(kHitMarkerTextureEntry).address);
        Store8(n + 104, 0);
        Store8(n + 105, 6);
        Store8(n + 106, 1);
        Store8(n + 108, 0);
    }
    GetPracticeModeState()->markerResources = 1;
}
GUEST_ROUTINE_AT(0x82108DD8, StartHitMarkerResources);

void InitHitMarkerTask(GuestPtr<TaskNode> node, GuestPtr<Float4> position, int32_t type, uint32_t option, float depth) {
    InstallMarkerDescriptor();
    node->descriptor = GuestPtr<framework::TaskDescriptor>(image::kHitMarkerDescriptor);
    // The end routine gives the set back: the task system is to call it when
    // it releases the node (spawned with no routine words of its own).
    node->wordC = 1;
    GuestPtr<render::TextureSetHolder> set = LoadMarkerTextures();
    const GuestAddress n = node.Address();
    StoreFloat(n + 72, 0.0f);
    Store64(n + 80, 1);
    Store16(n + 88, 1);
    Store8(n + 90, uint8_t(option));
    Store32(n + 92, n + 112);
    Store32(n + 96, 0);
    if (set) {
        Store32(n + 100, set.Address());
        Store8(n + 104, uint8_t(type));
    }
    Store8(n + 105, 0), Store8(n + 106, 0), Store8(n + 107, 0), Store8(n + 109, 0);
    StoreFloat(n + 260, 1.0f), StoreFloat(n + 264, 1.0f), StoreFloat(n + 268, 1.0f);
    Store32(n + 272, set.Address());
    const Float4 p = *position;
    CallRegistered<&frontend::WriteSpriteRow>(
        n, int32_t{0}, float(p.x), float(p.y), float(p.z), LoadFloat(kMarkerWidth), LoadFloat(kMarkerHeight),
        effects::kDefaultSpriteColourAddress, uint32_t{1}, uint32_t{0}, 1.0f, 1.0f, 1.0f, uint32_t{0});
    StoreFloat(n + 112 + 56, depth);
}
GUEST_ROUTINE_AT(0x82108CC0, InitHitMarkerTask);

void EndHitMarkerHolder() { GetPracticeModeState()->markerResources = 0; }
GUEST_ROUTINE_AT(0x821067E0, EndHitMarkerHolder);

// Departure: unlike the console, whose markers each loaded a texture set that
// nothing released: the marker's end releases its own.
void EndHitMarker(GuestPtr<TaskNode> node) {
    const GuestAddress n = node.Address();
    if (const GuestAddress set = Load32(n + 272)) {
        CallRegistered<&render::ReleaseTextureSet>(GuestPtr<render::TextureSetHolder>(set));
        CallRegistered<&platform::OperatorDelete>(set);
    }
    Store32(n + 272, 0);
    Store32(n + 100, 0);
}
GUEST_ROUTINE(EndHitMarker);

}  // namespace game::flow
