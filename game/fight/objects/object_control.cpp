// The shared control of the spawned objects, the effect work memory and the
// pool roots, the mode object sets, the transitions and the motion value.
#include "game/fight/objects/object_control.h"

#include "game/doors/effects.h"
#include "game/fight/objects/object_anchors.h"
#include "game/fight/objects/object_block_pool.h"
#include "game/fight/objects/object_spawns.h"
#include "game/framework/task_end.h"
#include "game/render/materials/texture_sets.h"
#include "game/framework/arena.h"
#include "game/framework/file_load_task.h"
#include "game/framework/task.h"
#include "game/platform/memory.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/records/player_setup.h"
#include "game/render/frame/view_setup.h"
#include "zuk/log.h"

namespace game::fight {

using framework::Scheduler;
using framework::TaskNode;

namespace {

constexpr int32_t kPoolRootCount = 12;
constexpr uint32_t kEffectDataBytes = 0x200000;
constexpr uint32_t kEffectPoolUnit = 4096;
constexpr int32_t kEffectDataArchive = 3;

// The flags word and linked object of an object handle.
GuestPtr<be<uint32_t>> HandleFlags(GuestAddress handle) { return GuestPtr<be<uint32_t>>(handle + 112); }
GuestAddress HandleLink(GuestAddress handle) { return Load32(handle + 120); }

void ClearFlagBits(GuestAddress handle, uint32_t bits) {
    GuestPtr<be<uint32_t>> flags = HandleFlags(handle);
    *flags = static_cast<uint32_t>(*flags) & ~bits;
}

GuestPtr<FighterSpawnRecord> SpawnRecordOf(GuestPtr<FighterRecord> fighter) {
    return GuestPtr<FighterSpawnRecord>(kObjectControlBlockAddress + offsetof(ObjectControlBlock, spawnRecords) +
                                        sizeof(FighterSpawnRecord) * static_cast<uint32_t>(fighter->fighterIndex));
}

void ClearSpawnRecordWords(GuestPtr<FighterRecord> fighter) {
    GuestPtr<FighterSpawnRecord> r = SpawnRecordOf(fighter);
    r->state = 0;
    r->lasting = 0;
    r->replaced = 0;
    r->glow = 0;
}

}  // namespace

// ---- shared control -------------------------------------------------------------------------

GuestPtr<TaskNode> PoolRoot(int32_t index) { return GuestPtr<TaskNode>(ObjectControl()->poolTable[index]); }

void MarkObjectDead(GuestPtr<TaskNode> node) { node->state = framework::kTaskStateFinish; }
GUEST_ROUTINE(MarkObjectDead);

int32_t IsObjectLinkDone(GuestPtr<TaskNode> node) {
    if (static_cast<int32_t>(node->word44) != -1) return 0;
    node->word44 = 0;
    Scheduler()->current->command = framework::kTaskCommandEnd;
    return -1;
}
GUEST_ROUTINE(IsObjectLinkDone);

void ClearObjectLinkFlags(GuestAddress object) {
    ClearFlagBits(object, 0x80000);
    if (GuestAddress linked = HandleLink(object)) ClearFlagBits(linked, 0x100);
}
GUEST_ROUTINE(ClearObjectLinkFlags);

void SetSlotBit(int32_t n) {
    SlotBitsWord& word = ObjectControl()->slotBits[static_cast<uint32_t>(n) / 64 % 4];
    word = static_cast<uint64_t>(word) | (uint64_t{1} << (static_cast<uint32_t>(n) % 64));
}
GUEST_ROUTINE_AT(0x8218C0A8, SetSlotBit);

void EndObjectPoolTasks(int32_t poolIndex) {
    if (ObjectControl()->poolsReady == 0) return;
    framework::SchedulerContextSave saved;
    GuestPtr<TaskNode> root = PoolRoot(poolIndex);
    Scheduler()->current = root;
    Scheduler()->currentWork = root.Address() + framework::kTaskWorkOffset;
    // A pool whose root was never made has nothing below it to end.
    if (root) framework::EndCurrentTaskDescendants();
}
GUEST_ROUTINE(EndObjectPoolTasks);

uint32_t GetObjectFreezeFlag() {
    const uint32_t a =
        static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(GetFighterRecord(0)->holdRequest)));
    const uint32_t b =
        static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(GetFighterRecord(1)->holdRequest)));
    return static_cast<uint32_t>(flow::GetGameState()->pauseWord) | a | b;
}
GUEST_ROUTINE(GetObjectFreezeFlag);

void ResetObjectControlState() {
    ObjectControlBlock& block = *ObjectControl();
    for (auto& root : block.poolTable) root = 0;
    block.effectTextureSet = 0;
    for (auto& word : block.slotBits) word = 0;
    block.timeScale = 1.0f;
    effects::InitDiscRimTable();
    render::SetRenderFloatPair(g_objectImageData.renderPairK);
}
GUEST_ROUTINE_AT(0x8218DFE8, ResetObjectControlState);

// ---- effect work memory and pool roots --------------------------------------------------------

void MarkObjectPoolsReady(GuestPtr<TaskNode>) { ObjectControl()->poolsReady = 1; }
GUEST_ROUTINE(MarkObjectPoolsReady);

void UpdateObjectControl(GuestPtr<TaskNode> node) {
    if (GetObjectFreezeFlag() != 0) {
        node->flags = static_cast<uint16_t>(node->flags | framework::kTaskHold);
    } else {
        node->flags = static_cast<uint16_t>(node->flags & ~framework::kTaskHold);
        for (auto& word : ObjectControl()->slotBits) word = 0;
    }
    UpdateFighterStateObjects(GetFighterRecord(0));
    UpdateFighterStateObjects(GetFighterRecord(1));
}
GUEST_ROUTINE(UpdateObjectControl);

void ClearObjectPoolTable(GuestPtr<TaskNode>) {
    EffectWorkArena()->state = 0;
    ObjectControlBlock& block = *ObjectControl();
    for (auto& root : block.poolTable) root = 0;
    block.poolsReady = 0;
}
GUEST_ROUTINE(ClearObjectPoolTable);

void UpdateFighterPoolRoot(GuestPtr<TaskNode> node) {
    GuestPtr<FighterRecord> fighter(Load32(node.Address() + framework::kTaskWorkOffset));
    const GuestAddress shown = fighter->mainDisplayTask.Address();
    if (shown != 0 && Load8(shown + 103) != 0)
        node->flags = static_cast<uint16_t>(node->flags & ~framework::kTaskUnhook);
    else node->flags = static_cast<uint16_t>(node->flags | framework::kTaskUnhook);
}
GUEST_ROUTINE(UpdateFighterPoolRoot);

void StartEffectTextureTask(GuestPtr<TaskNode> node) {
    GuestPtr<EffectTextureWork> work(node.Address() + framework::kTaskWorkOffset);
    work->byte0A = 1;
    work->float0C = 0.0f;
    work->slotBits = kObjectControlBlockAddress + offsetof(ObjectControlBlock, slotBits);
    work->textureSet = ObjectControl()->effectTextureSet;
    work->byte18 = 0;
    work->byte19 = 40;
    work->byte1A = 16;
    work->byte1C = 0;
    work->byte1D = 0;
}
GUEST_ROUTINE(StartEffectTextureTask);

void UpdateEffectTextureTask(GuestPtr<TaskNode> node) {
    ObjectControlBlock& block = *ObjectControl();
    if (block.effectDataResult == 0) return;
    node->flags = static_cast<uint16_t>(node->flags | 0x000D);
    node->wordB = GUEST_ADDRESS_OF(GetObjectFreezeFlag);
    GuestPtr<framework::NamedArena> arena = EffectWorkArena();
    block.effectTextureSet = render::LoadTextureSet(arena->base, kEffectDataBytes).Address();
}
GUEST_ROUTINE(UpdateEffectTextureTask);

void ClearSpawnedObjects(GuestAddress fighter) {
    ClearCurrentAnchor();
    GuestPtr<FighterRecord> f(fighter);
    if (ObjectControl()->poolsReady != 0) {
        if (!f) {
            EndObjectPoolTasks(1);
            EndObjectPoolTasks(6);
        } else {
            EndObjectPoolTasks(f->fighterIndex + 2);
            EndObjectPoolTasks(f->fighterIndex + 7);
        }
    }
    if (f) ClearSpawnRecordWords(f);
}
GUEST_ROUTINE_AT(0x8218E510, ClearSpawnedObjects);

GuestAddress SetupEffectWorkMemory() {
    GuestPtr<framework::NamedArena> arena = EffectWorkArena();
    if (arena->state == framework::kArenaUnused || arena->current != arena->base) return 0;
    framework::ArenaAlloc(arena, static_cast<int32_t>(kEffectDataBytes));
    ObjectControlBlock& block = *ObjectControl();
    block.effectDataResult = 0;
    if (GuestAddress holder = block.effectTextureSet) {
        render::ReleaseTextureSet(GuestPtr<render::TextureSetHolder>(holder));
        platform::OperatorDelete(holder);
        block.effectTextureSet = 0;
    }
    // Departure: the data file is read whole into the 2 MB in front of the block pool: a
    // larger file would run into the pool, so it is not loaded (the console
    // read it anyway).
    const uint32_t fileSize = framework::GetLoadEntrySize(kEffectDataArchive, 0);
    if (fileSize > kEffectDataBytes) {
        ZUK_LOG_WARN("io", "effect data of {} bytes does not fit its 2 MB area: not loaded", fileSize);
    } else {
        framework::SpawnCountedFileLoadTask(g_objectImageData.effectDataDigit, kEffectDataArchive, 0, arena->base,
                                            kObjectControlBlockAddress + offsetof(ObjectControlBlock, effectDataResult),
                                            g_objectImageData.effectDataWord, 0, 0, 0, 0, 0);
    }
    const int32_t remaining = arena->remaining;
    // An arena too small for the reservation and one group gets no pool: the
    // pool address word then holds 0 and every PoolAlloc fails cleanly.
    GuestPtr<BlockPool> pool = remaining > 0
                                   ? PoolCreate(arena->current, static_cast<uint32_t>(remaining), kEffectPoolUnit, 0)
                                   : GuestPtr<BlockPool>();
    if (!pool) {
        ZUK_LOG_WARN("game", "the effect work arena has room for no block pool group");
        arena->current = 0;
        return 0;
    }
    return pool.Address();
}
GUEST_ROUTINE_AT(0x8218E678, SetupEffectWorkMemory);

void StartObjectPoolRoots(GuestPtr<TaskNode> parent, int32_t priority) {
    ObjectControlBlock& block = *ObjectControl();
    GuestPtr<TaskNode> master =
        framework::SpawnTask(parent, framework::kTaskAlwaysEnd, priority, 0, GUEST_ADDRESS_OF(MarkObjectPoolsReady),
                             GUEST_ADDRESS_OF(UpdateObjectControl), GUEST_ADDRESS_OF(ClearObjectPoolTable));
    if (master) {
        master->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
        master->flags = static_cast<uint16_t>(master->flags & ~framework::kTaskInheritedBits);
    }
    for (int32_t i = 0; i < kPoolRootCount; ++i) {
        GuestPtr<TaskNode> root = framework::SpawnTask(master, 0, i, 0, 0, 0, 0);
        if (root) root->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
        block.poolTable[i] = root.Address();
    }
    for (int32_t i = 0; i < 2; ++i) {
        for (int32_t r : {2 + i, 7 + i}) {
            GuestPtr<TaskNode> root = PoolRoot(r);
            if (!root) continue;
            root->wordB = GUEST_ADDRESS_OF(UpdateFighterPoolRoot);
            Store32(root.Address() + framework::kTaskWorkOffset, GetFighterRecord(i).Address());
        }
    }
    GuestPtr<TaskNode> texture = framework::SpawnTask(
        PoolRoot(11), framework::kTaskRunsWhilePaused, 0, 0, GUEST_ADDRESS_OF(StartEffectTextureTask),
        GUEST_ADDRESS_OF(UpdateEffectTextureTask), GUEST_ADDRESS_OF(framework::TaskEmptyRoutine2));
    if (texture) texture->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    block.timeScale = 1.0f;
}
GUEST_ROUTINE_AT(0x8218E750, StartObjectPoolRoots);

void EndFamilyAObjects(GuestAddress fighter) {
    ClearCurrentAnchor();
    if (ObjectControl()->poolsReady == 0) return;
    GuestPtr<FighterRecord> f(fighter);
    EndObjectPoolTasks(f ? f->fighterIndex + 2 : 1);
}
GUEST_ROUTINE(EndFamilyAObjects);

GuestPtr<TaskNode> SpawnPooledObjectTask(int32_t rootIndex, int32_t priority, uint32_t flags, uint32_t startRoutine,
                                         uint32_t updateRoutine, uint32_t endRoutine) {
    GuestPtr<TaskNode> node =
        framework::SpawnTask(PoolRoot(rootIndex), flags, priority, 0, startRoutine, updateRoutine, endRoutine);
    if (!node) return node;
    node->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    if (flags & framework::kTaskStartAtOnce) framework::StartTaskNow(node);
    return node;
}
GUEST_ROUTINE(SpawnPooledObjectTask);

void ClearObjectBackReference(GuestAddress record) {
    if (GuestAddress holder = Load32(record + 80)) Store32(holder, 0);
}
GUEST_ROUTINE(ClearObjectBackReference);

// ---- mode object sets -----------------------------------------------------------------------------

void SpawnModeObjectSet(GuestAddress fighter) {
    ClearCurrentAnchor();
    ClearTrackedGlows();
    GuestPtr<FighterRecord> f(fighter);
    if (f) ClearSpawnRecordWords(f);
    if (ObjectControl()->poolsReady == 0 || !f) return;
    const ObjectImageData& d = g_objectImageData;
    const int32_t character = f->characterId;
    if (character == 19) {
        GuestPtr<ObjectStateWords> words = ObjectStates();
        words->modeObjectRequest = 0;
        words->glowKind4Count = 0;
        words->character19WordA = 0;
        words->character19WordB = 0;
        Store32(kCharacter19VariantAddress, 0xFFFFFFFFu);
        GuestStackFrame frame(64);
        auto offset = frame.Alloc<Float4>();
        auto c1 = frame.Alloc<Float4>();
        auto c2 = frame.Alloc<Float4>();
        *offset = Float4{d.anchorOffset19[0], d.anchorOffset19[1], d.anchorOffset19[2], 0.0f};
        *c1 = Float4{d.colourC1[0], d.colourC1[1], d.colourC1[2], d.colourC1[3]};
        *c2 = Float4{d.colourC2[0], d.colourC2[1], d.colourC2[2], d.colourC2[3]};
        SpawnAnchorObject(f, 3, 1, offset.Address());
        SpawnGlowObject(0, c1.Address(), -5, 3, f, 0, 0);
        SpawnGlowObject(0, c2.Address(), -5, 5, f, 0, 0);
        const float r = d.scatterR;
        effects::ObjectFactoryB(52, 48, r, -1, 8, 0, 0, fighter, 39, 0x00300100, 1.0f, 0);
        effects::ObjectFactoryB(48, 1, r, -1, 8, 0, 0, fighter, 39, 0x00180000, 1.0f, 0);
        effects::ObjectFactoryB(47, 1, r, -1, 128, 0, 0, fighter, 43, 0x00180000, 1.0f, 0);
        effects::ObjectFactoryB(47, 1, r, -1, 128, 0, 0, fighter, 41, 0x00180000, 1.0f, 0);
        SpawnTimedObject(f, 3, 2, 15, 193, 1.0f, 0x100000);
    }
    if (character == 24) {
        const int32_t second = f->appearanceSelector != 0 ? 88 : 8;
        SpawnTimedObject(f, 43, 2, 14, second, d.k24, 0x100100);
        const int32_t i = f->fighterIndex;
        const uint32_t shared = static_cast<uint32_t>(GetPlayerSetupTable()->entries[0].mask) >> (16 * i);
        const uint32_t own = GetPlayerSetupTable()->entries[i].word02C;
        if (!(flow::GetGameState()->short0A != 0 && (shared & own) != 0))
            SpawnTimedObject(f, 40, 2, 14, second, d.k24, 0x100100);
    }
}
GUEST_ROUTINE_AT(0x8218E1B0, SpawnModeObjectSet);

// ---- timed value transitions ------------------------------------------------------------------------

namespace {

GuestPtr<WideTransition> WideEntryOf(GuestPtr<FighterRecord> fighter) {
    return WideTransitionEntry(fighter ? fighter->fighterIndex : 2);
}

// A duration not above 0.0 (NaN included) counts as one frame.
float ClampDuration(float d) { return d > 0.0f ? d : 1.0f; }

// Starts a transition's first leg: towards `target` over `duration` frames
// from the entry's current value, in leg mode `mode` and phase `phase` (0 a
// single leg, 3 a pulse).
template <class Entry>
void StartFirstLeg(Entry& e, uint32_t mode, uint32_t phase, float duration, float target) {
    const float current = e.current;
    e.mode = mode;
    e.phase = phase;
    e.firstTarget = target;
    e.firstDuration = duration;
    e.rate = static_cast<float>(target - current) / duration;
}

}  // namespace

void StartWideTransition(GuestPtr<FighterRecord> fighter, float duration, float target, float extra) {
    WideTransition& e = *WideEntryOf(fighter);
    e.extra = extra;
    StartFirstLeg(e, 1, 0, duration, target);
}
GUEST_ROUTINE(StartWideTransition);

void StartWideReturn(GuestPtr<FighterRecord> fighter, float duration, float target, float extra) {
    WideTransition& e = *WideEntryOf(fighter);
    const float current = e.current;
    e.mode = 2;
    e.secondTarget = target;
    e.secondDuration = duration;
    e.extra = extra;
    e.rate = static_cast<float>(target - current) / duration;
}
GUEST_ROUTINE(StartWideReturn);

void StartWidePulse(GuestPtr<FighterRecord> fighter, float firstDuration, float hold, float secondDuration,
                    float firstTarget, float secondTarget, float extra) {
    WideTransition& e = *WideEntryOf(fighter);
    e.secondTarget = secondTarget;
    e.holdDuration = hold;
    e.secondDuration = secondDuration;
    e.extra = extra;
    StartFirstLeg(e, 1, 3, firstDuration, firstTarget);
}
GUEST_ROUTINE(StartWidePulse);

void StartFighterTransition(GuestPtr<FighterTransition> entry, float duration, float target) {
    duration = ClampDuration(duration);
    StartFirstLeg(*entry, 2, 0, duration, target);
}
GUEST_ROUTINE(StartFighterTransition);

void StartFighterReturn(GuestPtr<FighterTransition> entry, float duration, float target) {
    duration = ClampDuration(duration);
    FighterTransition& e = *entry;
    const float current = e.current;
    e.mode = 1;
    e.secondTarget = target;
    e.secondDuration = duration;
    e.rate = static_cast<float>(target - current) / duration;
}
GUEST_ROUTINE(StartFighterReturn);

void StartFighterPulse(GuestPtr<FighterTransition> entry, float firstDuration, float hold, float secondDuration,
                       float firstTarget, float secondTarget) {
    firstDuration = ClampDuration(firstDuration);
    secondDuration = ClampDuration(secondDuration);
    FighterTransition& e = *entry;
    e.secondTarget = secondTarget;
    e.holdDuration = hold;
    e.secondDuration = secondDuration;
    StartFirstLeg(e, 2, 3, firstDuration, firstTarget);
}
GUEST_ROUTINE(StartFighterPulse);

// ---- the fighter motion value -------------------------------------------------------------------------

void UpdateFighterMotionValue(GuestPtr<FighterRecord> fighter) {
    FighterRecord& f = *fighter;
    int32_t v = -1;
    if (f.action && f.byteVariables[34] == 0 && f.byteVariables[57] == 0)
        v = static_cast<int16_t>(Load16(f.action.Address() + 78));
    const uint32_t base = v == -1 ? 0u : static_cast<uint16_t>(v);
    bool flag = (base & 0x8000u) != 0 || f.word15C4 != 0;
    const int32_t d = static_cast<int32_t>(base & 0x7FFFu);
    const int32_t cap = d >= 9 ? 17 : 8;
    const uint32_t slot1Motion = static_cast<uint16_t>(FighterSlot(fighter, 1)->motionId);
    if ((slot1Motion & 0xF000u) != 0x1000u) flag = flag && f.byteVariables[27] != 0;
    int32_t h = static_cast<int16_t>(static_cast<uint16_t>(d + f.attackBonus));
    if (h > cap) h = cap;
    if (flag) h |= 0x8000;
    f.effectiveAttackLevel = static_cast<int16_t>(h);
}
GUEST_ROUTINE_AT(0x8218C1A0, UpdateFighterMotionValue);

float ReturnZeroFloat() { return 0.0f; }
GUEST_ROUTINE_AT(0x8218DFD8, ReturnZeroFloat);

// ---- reached by the scene flow (not built yet) ----
GUEST_PENDING_AT(0x8218E4B0, PrepareSpotlightOpponent, (GuestAddress fighter), fighter);

}  // namespace game::fight
