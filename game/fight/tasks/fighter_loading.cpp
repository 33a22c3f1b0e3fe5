// Fighter data loading.
#include "game/fight/tasks/fighter_loading.h"

#include <atomic>
#include <cstddef>

#include "game/camera/camera_work.h"
#include "game/fight/collision/collision_shapes.h"
#include "game/fight/motion/layer_motions.h"
#include "game/fight/motion/motion.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/objects/object_face.h"
#include "game/fight/records/character_info.h"
#include "game/fight/records/fighter_reset.h"
#include "game/fight/records/fighter_round_setup.h"
#include "game/fight/records/fighter_variables.h"
#include "game/fight/skeleton/look_at.h"
#include "game/fight/skeleton/node_controllers.h"
#include "game/fight/skeleton/pose_setup.h"
#include "game/fight/tasks/character_setup.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/fight/tasks/fighter_body.h"
#include "game/fight/tasks/fighter_data_swap.h"
#include "game/fight/tasks/fighter_readiness.h"
#include "game/flow/match_rules/item_rules.h"
#include "game/flow/modes/memory_modes.h"
#include "game/framework/arena.h"
#include "game/framework/file_load_task.h"
#include "game/framework/offset_table.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/framework/task_spawning.h"
#include "game/frontend/pages/character_tables.h"
#include "game/frontend/pages/variant_table.h"
#include "game/input/frame_counters.h"
#include "game/input/pad_state.h"
#include "game/platform/files/archive.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/render/frame/render_tasks.h"
#include "game/render/model_instance.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_packs.h"
#include "game/text/text_tables.h"
#include "standins/crt/format.h"
#include "zuk/log.h"

namespace game::fight {

namespace {

using framework::NamedArena;
using framework::TaskNode;

constexpr int32_t kLoadRequest = 1;
constexpr int32_t kLoadReading = 2;
constexpr int32_t kLoadTaking = 3;
constexpr int32_t kLoadSettingUp = 4;
constexpr int32_t kLoadFailed = 6;
constexpr int32_t kLoadWaiting = 7;
constexpr uint32_t kBoneMatrixBytes = 64;
constexpr uint32_t kBonesPerSet = 256;

uint32_t Index(GuestPtr<FighterRecord> f) { return static_cast<uint32_t>(f->fighterIndex) & 1u; }
int32_t CurrentMode() { return flow::GetModeControl()->currentMode; }
bool BorrowsCharacter(int32_t id) { return id == 19 || id == 24; }

GuestPtr<NamedArena> SecondArena(GuestPtr<FighterRecord> f) { return GuestPtr<NamedArena>(f->characterData.Address()); }

// A 64-bit load-task handle kept as two words.
GuestAddress CharacterHandleSlot(uint32_t i) {
    return kFighterSharedStateAddress + offsetof(FighterSharedState, characterLoadHandles) + 8u * i;
}
GuestAddress PartHandleSlot(uint32_t i) {
    return kFighterSharedStateAddress + offsetof(FighterSharedState, partLoadHandles) + 8u * i;
}
void EndPendingLoad(GuestAddress slot) {
    const uint64_t handle = Load64(slot);
    if (handle != 0) framework::RequestFileLoadEnd(handle);
    Store64(slot, 0);
}

GuestAddress ArenaEnd(GuestPtr<NamedArena> arena) { return arena->base + static_cast<uint32_t>(arena->capacity); }
// Bytes from `at` to the arena's end; 0 for an address outside the arena.
uint32_t RoomFrom(GuestPtr<NamedArena> arena, GuestAddress at) {
    const GuestAddress end = ArenaEnd(arena);
    return at >= arena->base && at <= end ? end - at : 0;
}

// Copies a formatted 16-byte name into the arena's name.
void CopyName(GuestPtr<NamedArena> arena, GuestAddress name) {
    GuestAddress to = arena.Address() + offsetof(NamedArena, name);
    for (uint32_t k = 0; k < kSecondDataNameSize; ++k) {
        const uint8_t c = Load8(name + k);
        Store8(to + k, c);
        if (c == 0) return;
    }
    Store8(to + kSecondDataNameSize - 1, 0);
}

// Departure: a file whose read (whole sectors)
// would pass the room behind its destination is not requested. The console
// read it into whatever followed.
bool FileFits(int32_t fileId, uint32_t room, const char* what) {
    const uint32_t size = platform::GetArchiveMemberSize(kFighterFileArchive, fileId);
    const uint64_t sectors = (uint64_t{size} + 2047u) & ~uint64_t{2047};
    if (sectors <= room) return true;
    ZUK_LOG_WARN("io", "fighter {} file {} of {} bytes does not fit the {} bytes it would be read into", what, fileId,
                 size, room);
    return false;
}

// Whether the motion-bank block of `size` bytes at `block` is one the game
// has converted and prepared: its prepared flag, 0 in a file, reads 1.
bool IsConvertedMotionBankBlock(GuestAddress block, uint32_t size) {
    return size >= sizeof(MotionBankBlock) && Load16(block + offsetof(MotionBank, preparedFlag)) == 1;
}

// Where entry `index` of a loaded block lies, or false when the block's
// table or the entry leaves the `size` bytes read.
bool Entry(GuestAddress block, int32_t size, int32_t index, framework::OffsetTableEntry& e) {
    if (size <= 0) {
        e = {};
        return false;
    }
    return framework::LocateOffsetTableEntry(block, static_cast<uint32_t>(size), index, e) ==
           framework::OffsetTableStatus::kOk;
}

void SpawnDrawTaskWork(GuestPtr<TaskNode> node, uint32_t owner, GuestAddress instance, uint32_t index) {
    const GuestAddress n = node.Address();
    Store32(n + kDrawTaskOwnerOffset, owner);
    Store32(n + kDrawTaskStateWordOffset, 2);
    Store16(n + kDrawTaskShort100Offset, 0);
    Store32(n + kDrawTaskInstanceOffset, instance);
    Store8(n + kDrawTaskByte103Offset, 0);
    Store32(n + kDrawTaskViewMaskOffset, index == 0 ? 0x80000002u : 0x80000004u);
}

// A character load that cannot go on: logged, state 6, the arena's name
// cleared (so that no later name comparison takes the arena for loaded) and
// the body, if one was made, released.
void FailCharacterLoad(GuestPtr<FighterRecord> f, const char* why) {
    GuestPtr<NamedArena> arena = f->characterArena;
    ZUK_LOG_WARN("io", "fighter {} character data (file {} bytes at {:08X}): {}; the load has failed",
                 static_cast<int>(f->fighterIndex), static_cast<int32_t>(f->characterLoad.size),
                 static_cast<uint32_t>(arena->base), why);
    arena->name[0] = 0;
    f->loadState1 = kLoadFailed;
}

// The entries of the character data file the set-up reads, checked once the
// file is in place.
struct CharacterEntries {
    framework::OffsetTableEntry e[kDefaultPartEntry + 1];
};

bool LocateCharacterEntries(GuestPtr<FighterRecord> f, CharacterEntries& out, const char*& why) {
    const GuestAddress base = f->characterArena->base;
    const int32_t size = f->characterLoad.size;
    for (int32_t k : {kBodyModelEntry, kBodyShapeEntry, kCharacterSoundEntry, kCharacterEntry3, kSoundBankEntry,
                      kTextTableEntry, kExtraSoundEntry, kDefaultPartEntry}) {
        if (!Entry(base, size, k, out.e[k])) {
            why = "an entry's offsets leave the file";
            return false;
        }
    }
    return true;
}

int32_t EntrySize(GuestAddress block, int32_t index) {
    return static_cast<int32_t>(framework::GetOffsetTableEntrySize(block, index));
}

// The part of the character load that runs once the body model exists.
void SetUpCharacter(GuestPtr<FighterRecord> f, const CharacterEntries& c) {
    const uint32_t i = Index(f);
    GuestPtr<NamedArena> arena = f->characterArena;
    const GuestAddress fighter = f.Address();
    const GuestAddress body = fighter + offsetof(FighterRecord, bodyModel);

    if (!f->mainDisplayTask) {
        GuestPtr<TaskNode> running = framework::Scheduler()->current;
        GuestPtr<TaskNode> node = framework::SpawnTaskWithBaseVtable(
            running ? running->parent : GuestPtr<TaskNode>(), kDrawTaskRunFlags,
            kBodyDrawTaskPriority + 2 * static_cast<int32_t>(i), 0, 0, GUEST_ADDRESS_OF(UpdateFighterDisplayTask),
            GUEST_ADDRESS_OF(EndFighterDrawTask));
        f->mainDisplayTask = node;
        if (node) Store32(node.Address() + kDrawTaskBoneMatrixOffset, BoneMatrixBuffer(f, f->boneSetIndex) + 128);
        if (GetModeWord2DBD0() == 0) f->displayEnableMain = 1;
    }
    if (f->mainDisplayTask) SpawnDrawTaskWork(f->mainDisplayTask, framework::Scheduler()->current.Address(), body, i);

    sound::ParseFighterVoiceLineData(fighter, c.e[kSoundBankEntry].address, 0, 0,
                                     static_cast<uint32_t>(c.e[kSoundBankEntry].size));
    ResetFighterLayerMotions(f);
    SetupPoseStateFromBones(GuestPtr<FighterPoseState>(fighter + offsetof(FighterRecord, poseState)),
                            GuestPtr<BoneDefinition>(CallRegistered<&render::GetInstancePartRecords>(body)),
                            static_cast<int32_t>(CallRegistered<&render::GetInstancePartCount>(body)));

    f->characterEntry3 = c.e[kCharacterEntry3].size > 0 ? c.e[kCharacterEntry3].address : 0;
    InitFighterAux(FighterAux(f), f);
    ResetFighterAux(FighterAux(f));

    if (c.e[kTextTableEntry].size > 0)
        text::SetTextTable(13 + i, c.e[kTextTableEntry].address, 8, c.e[kTextTableEntry].size);

    const int32_t s13 = static_cast<int32_t>(c.e[kDefaultPartEntry].size);
    const GuestAddress store = Load32(kDefaultPartStoreWordAddress) + i * kDefaultPartStoreBytes;
    input::CopyIfPositive(store, c.e[kDefaultPartEntry].address, s13);

    // Departure: the body's shapes are built
    // within the shape entry and the arena's room (the console built them
    // without either bound).
    const GuestAddress p = arena->current;
    GuestPtr<FighterRecord> r = f;
    const GuestAddress e1 = BuildCollisionShapesBounded(
        fighter + offsetof(FighterRecord, partBlock), c.e[kBodyShapeEntry].address, c.e[kBodyShapeEntry].size, p,
        RoomFrom(arena, p), GuestPtr<be<uint32_t>>(fighter + offsetof(FighterRecord, partBlock.pushFirst)),
        GuestPtr<be<int32_t>>(fighter + offsetof(FighterRecord, partBlock.pushCount)),
        GuestPtr<be<uint32_t>>(fighter + offsetof(FighterRecord, partBlock.pushBytes)));
    r->partBlock.bodyRadius = LoadFloat(kBodyRadiusAddress);
    r->partBlock.pushWeight = 1.0f;

    GuestPtr<ModelNode> nodes(CallRegistered<&render::GetInstancePartRecords>(body));
    const int32_t nodeCount = static_cast<int32_t>(CallRegistered<&render::GetInstancePartCount>(body));
    // Departure: a node table whose build would
    // pass the arena's end fails the load.
    const int32_t need = ValidateNodeTable(nodes, nodeCount, -1, 0, 0);
    if (need > 0 && static_cast<uint32_t>(need) > RoomFrom(arena, e1)) {
        CallRegistered<&render::DestroyModelInstance>(body);
        FailCharacterLoad(f, "the body's node build does not fit the arena");
        return;
    }
    const GuestAddress e2 = InitFighterPoseNodes(
        GuestPtr<FighterPoseBlock>(fighter + offsetof(FighterRecord, poseBlock)), nodes, nodeCount, e1);
    // Rounded up to 2048 on signed values, the division truncating toward zero.
    const GuestAddress a = static_cast<GuestAddress>(static_cast<int32_t>(e2 + 2047u) / 2048 * 2048);
    // Departure: the default part's copy behind
    // the data must lie within the arena (ArenaAlloc does not refuse).
    if (a < arena->base || a > ArenaEnd(arena) || static_cast<uint32_t>(s13) > RoomFrom(arena, a)) {
        CallRegistered<&render::DestroyModelInstance>(body);
        FailCharacterLoad(f, "the default part does not fit behind the data");
        return;
    }
    framework::ArenaAlloc(arena, static_cast<int32_t>(a - p));
    f->partData = a;
    f->partDataSize = s13;

    if (BorrowsCharacter(f->characterId)) {
        FighterShared()->partFileIds[i] = GetFighterPartFileId(f, 1);
        f->partBlock.contactCount = 0;
        f->partBlock.contactFirst = nullptr;
        f->partBlock.contactBytes = 0;
    } else {
        input::CopyIfPositive(a, store, s13);
        f->itemKind = static_cast<int16_t>(frontend::GetIndexedTableEntry(f->colourA, f->appearanceSelector, 1));
        LoadFighterPartData(f, a, s13, -1, 0);
        FighterShared()->partFileIds[i] = GetFighterPartFileId(f, 1);
    }
    if (f->short8C == 1) f->loadState2 = kLoadStateReady;

    if (CurrentMode() == kSharedDataFlowMode || flow::GetGameState()->matchPhase == 2 ||
        IsForcedLookSceneState() != 0) {
        f->health = 0.0f;
        SetFighterPosition(fighter, 0.0f, 0.0f, 0.0f);
        SetFighterFacing(fighter, 0.0f);
        ResetFighterForReload(fighter);
        ResetFighterMotion(fighter, 0);
    }
    f->loadState1 = kLoadStateReady;
}

}  // namespace

// ---- the second data file --------------------------------------------------------------------

GuestAddress FormatFighterDataName(int32_t index, int32_t fileId) {
    const GuestAddress slot = kSecondDataNameSlotsAddress + kSecondDataNameSize * static_cast<uint32_t>(index & 1);
    // Departure: the name is cut to its 16-byte slot whatever the format makes of the id.
    crt::sprintf(slot, kSecondDataNameSize, image::kSecondDataNameFormat, fileId);
    return slot;
}
GUEST_ROUTINE_AT(0x821C58F8, FormatFighterDataName);

int32_t IsFighterDataNameLoaded(GuestPtr<framework::NamedArena> arena, int32_t index, int32_t fileId) {
    const GuestAddress name = FormatFighterDataName(index, fileId);
    const GuestAddress held = arena.Address() + offsetof(framework::NamedArena, name);
    // Departure: an empty name (the image's name format gives none) names no
    // file, not the empty name of an arena that holds none (the console took
    // such an arena's bytes for the fighter's data).
    if (Load8(name) == 0) return 0;
    for (uint32_t k = 0; k < kSecondDataNameSize; ++k) {
        const uint8_t c = Load8(name + k);
        if (c != Load8(held + k)) return 0;
        if (c == 0) return 1;
    }
    return 0;
}
GUEST_ROUTINE_AT(0x821C5948, IsFighterDataNameLoaded);

// ---- the character and part data files -------------------------------------------------------

void ResetFighterPartState(GuestPtr<FighterRecord> f) {
    SetFighterShortVariable(f, 4, 0, 15);
    f->floatCurrent[2] = 0.0f;
    FighterPoseBlock& block = f->poseBlock;
    const int32_t style = f->colourB;
    if (style == 4 || style == 11) {
        block.attachmentBlend = 0.0f;
        block.attachmentSwitch = 0;
        if (style == 11 && f->secondDisplayTask) Store32(f->secondDisplayTask.Address() + kDrawTaskWord104Offset, 0);
    } else {
        block.attachmentSwitch = 0;
    }
}
GUEST_ROUTINE_AT(0x821C77E8, ResetFighterPartState);

int32_t ReadCharacterTableEntry(int32_t id) {
    GuestPtr<CharacterInfoRecord> r = GetCharacterInfoRecord(id);
    return r ? static_cast<int32_t>(r->entryCount) : 0;
}
GUEST_ROUTINE_AT(0x821C8CD0, ReadCharacterTableEntry);

int32_t GetCharacterFileId(int32_t character, int32_t entry) {
    const int32_t n = ReadCharacterTableEntry(character);
    if (n < entry) entry = n;
    const uint32_t c = static_cast<uint32_t>(character);
    if (flow::GetGameState()->word15C == 1 && Load8(kCharacterAltVoiceTableAddress + c) != 0) entry += 8;
    return static_cast<int16_t>(Load16(kCharacterBaseNumberTableAddress + 2u * c)) + entry;
}
GUEST_ROUTINE_AT(0x821C9180, GetCharacterFileId);

int32_t GetFighterPartFileId(GuestPtr<FighterRecord> f, int32_t item) {
    return GetPartFileId(f->colourA, f->appearanceSelector, item);
}
GUEST_ROUTINE_AT(0x821C91F0, GetFighterPartFileId);

int32_t GetPartFileId(int32_t character, int32_t entry, int32_t item) {
    if (BorrowsCharacter(character)) return 0;
    const uint32_t base = static_cast<uint32_t>(character < 1 ? 1 : character);
    return frontend::GetIndexedTableEntry(character, entry, item) +
           static_cast<int16_t>(Load16(kCharacterBaseNumberTableAddress + 2u * base)) + 16;
}
GUEST_ROUTINE_AT(0x821C9268, GetPartFileId);

void RequestFighterPartReload(GuestPtr<FighterRecord> f, int32_t item, int32_t force) {
    const int32_t kind = frontend::GetIndexedTableEntry(f->colourA, f->appearanceSelector, item);
    f->short8C = static_cast<int16_t>(item);
    const int32_t id = GetFighterPartFileId(f, item);
    if (id == FighterShared()->partFileIds[Index(f)] && force == 0) return;
    f->itemKind = static_cast<int16_t>(kind);
    f->loadState2 = kLoadRequest;
}
GUEST_ROUTINE_AT(0x821C9EF8, RequestFighterPartReload);

int32_t PickRandomFighterEntry(GuestPtr<FighterRecord> f) {
    const int32_t character = f->characterId;
    if (character == 19) return 0;
    GuestPtr<FighterRecord> opponent = f->opponent;
    auto taken = [&](int32_t v) {
        return opponent && opponent->characterId == character && opponent->appearanceSelector == v;
    };
    // Departure: a count of 0 answers entry 0
    // without a draw (the console divided by zero), and the draws are bounded
    // (the console drew for ever when the only acceptable entry was the
    // opponent's); after the bound the first acceptable entry is taken, or 0.
    int32_t n = 0;
    for (int32_t draw = 0; draw < kEntryDrawLimit; ++draw) {
        n = CountEntriesToLastUnlocked(character);
        if (n <= 0) return 0;
        const int32_t v = framework::CrtRand() % n;
        if (!taken(v)) return v;
    }
    for (int32_t v = 0; v < n; ++v)
        if (!taken(v)) return v;
    return 0;
}
GUEST_ROUTINE_AT(0x821CB388, PickRandomFighterEntry);

void LoadFighterPartData(GuestPtr<FighterRecord> f, GuestAddress data, int32_t size, int32_t style,
                         GuestAddress memory) {
    if (!f->mainDisplayTask) return;
    const uint32_t i = Index(f);
    const GuestAddress fighter = f.Address();
    f->partDataSize = size;
    int32_t modelEntry = 0, soundEntry = 1, shapeEntry = 2;
    GuestAddress instance = fighter + offsetof(FighterRecord, partModels[0]);
    bool sounds = true;
    if (f->characterId == 25) {
        if (style != -1) {
            f->poseBlock.slotListB = 0;
            f->poseBlock.chainList2 = 0;
            f->poseBlock.mainCountB = 0;
            f->poseBlock.chainCountB = 0;
            sounds = false;
        }
        int32_t e = GetCharacterPartIndex(style);
        if (e < 0) {
            style = 25;
            e = 0;
        }
        f->colourB = static_cast<int16_t>(style);
        modelEntry = e;
        shapeEntry = e + 1;
        soundEntry = 10;
        if (f->partModelChoice != 0) instance = fighter + offsetof(FighterRecord, partModels[1]);
        f->partModelChoice = f->partModelChoice == 0 ? 1 : 0;
        CallRegistered<&render::DestroyModelInstance>(instance);
    }

    // Departure: a block whose table or entries
    // leave its `size` bytes is refused (logged) and nothing of it is used.
    framework::OffsetTableEntry model, sound, shape;
    if (!Entry(data, size, modelEntry, model) || !Entry(data, size, soundEntry, sound) ||
        !Entry(data, size, shapeEntry, shape)) {
        ZUK_LOG_WARN("io", "fighter {} part data at {:08X} ({} bytes): its offsets leave the block; not loaded", i,
                     data, size);
        return;
    }

    const uint8_t ok = render::CreateModelInstanceThunk(instance, model.address, 16 * i + 2, model.size);
    if (ok != 0) {
        if (!f->secondDisplayTask) {
            GuestPtr<TaskNode> node = framework::SpawnTaskWithBaseVtable(
                f->mainDisplayTask->parent, kDrawTaskRunFlags, kPartDrawTaskPriority + 2 * static_cast<int32_t>(i), 0,
                0, GUEST_ADDRESS_OF(UpdateFighterDisplayTask), GUEST_ADDRESS_OF(EndFighterDrawTask));
            f->secondDisplayTask = node;
            if (node)
                Store32(node.Address() + kDrawTaskBoneMatrixOffset,
                        BoneMatrixBuffer(f, 0) + (static_cast<uint32_t>(f->boneSetIndex) * kBonesPerSet +
                                                  static_cast<uint32_t>(f->partBone)) *
                                                     kBoneMatrixBytes);
        }
        if (f->secondDisplayTask)
            SpawnDrawTaskWork(f->secondDisplayTask, Load32(f->mainDisplayTask.Address() + kDrawTaskOwnerOffset),
                              instance, i);
        if (!BorrowsCharacter(f->characterId)) {
            f->partLoad.finished = 1;
            f->loadState2 = kLoadStateReady;
        }
        ResetFighterPartState(f);
    } else if (f->secondDisplayTask) {
        Store8(f->secondDisplayTask.Address() + kDrawTaskByte103Offset, 0);
        f->secondDisplayTask->state = 12;
        f->secondDisplayTask = nullptr;
    }

    SetFighterColourEntry(f);
    if (sounds && sound.size > 0 && f->colourA != 254) sound::ClearThenForwardA(fighter, sound.address, sound.size);

    GuestPtr<NamedArena> arena = f->characterArena;
    GuestAddress end = (data + static_cast<uint32_t>(size) + 127u) & ~127u;
    // Departure: the part's shapes are built
    // within the shape entry and the fighter arena's room behind the block.
    if (shape.size > 0)
        end = BuildCollisionShapesBounded(
            fighter + offsetof(FighterRecord, partBlock), shape.address, shape.size, end, RoomFrom(arena, end),
            GuestPtr<be<uint32_t>>(fighter + offsetof(FighterRecord, partBlock.contactFirst)),
            GuestPtr<be<int32_t>>(fighter + offsetof(FighterRecord, partBlock.contactCount)),
            GuestPtr<be<uint32_t>>(fighter + offsetof(FighterRecord, partBlock.contactBytes)));

    f->partBone = f->poseBlock.workBoneBase;
    GuestPtr<ModelNode> nodes(CallRegistered<&render::GetInstancePartRecords>(instance));
    const int32_t nodeCount = static_cast<int32_t>(CallRegistered<&render::GetInstancePartCount>(instance));
    const GuestAddress area = memory != 0 ? memory : end;
    guest::GuestStackFrame frame(16);
    GuestPtr<be<int32_t>> nextBone = frame.Alloc<be<int32_t>>();
    *nextBone = f->poseBlock.workBoneBase - 2;
    // Departure: a node build that would pass
    // the arena's end behind the block is skipped (logged).
    const int32_t need = ValidateNodeTable(nodes, nodeCount, f->colourB, *nextBone, 0);
    if (memory == 0 && need > 0 && static_cast<uint32_t>(need) > RoomFrom(arena, area)) {
        ZUK_LOG_WARN("io", "fighter {} part model's node build ({} bytes) does not fit the arena", i, need);
    } else {
        const GuestAddress built = BuildNodeControllers(
            GuestPtr<FighterPoseBlock>(fighter + offsetof(FighterRecord, poseBlock)), nodes, nodeCount, area,
            f->colourB, nextBone, GuestPtr<be<int32_t>>(fighter + offsetof(FighterRecord, poseBlock.attachmentCount)));
        if (memory == 0) end = built;
    }

    if (memory == 0) {
        const int32_t taken = static_cast<int32_t>(end - data);
        framework::ArenaAlloc(arena, taken);
        if (sounds) f->params = GuestPtr<FighterParamRecord>(UpdateFighterStateFlags(f, f->colourA, f->short8C));
        framework::ArenaAlloc(arena, -taken);
    }
}
GUEST_ROUTINE_AT(0x821CD640, LoadFighterPartData);

void UpdateFighterPartLoad(GuestPtr<FighterRecord> f) {
    const uint32_t i = Index(f);
    GuestPtr<FighterSharedState> shared = FighterShared();
    switch (static_cast<int32_t>(f->loadState2)) {
        case kLoadRequest: {
            if (BorrowsCharacter(f->characterId) && CurrentMode() == kSharedDataFlowMode) return;
            f->poseBlock.chainList2 = 0;
            f->poseBlock.slotListB = 0;
            f->poseBlock.mainCountB = 0;
            f->poseBlock.chainCountB = 0;
            if (f->secondDisplayTask) f->secondDisplayTask->command = 1;
            f->loadState2 = kLoadWaiting;
            shared->partWaitCounters[i] = 0;
            EndPendingLoad(PartHandleSlot(i));
            shared->partFileIds[i] = GetFighterPartFileId(f, f->short8C);
            return;
        }
        case kLoadWaiting: {
            shared->partWaitCounters[i] = shared->partWaitCounters[i] + 1;
            if (shared->partWaitCounters[i] < 5) return;
            // Departure: no part is read while
            // the character data has given it no place (the console read it
            // to address 0 when the character load had failed), nor one
            // that would pass the arena's end.
            if (f->partData == 0u) return;
            const int32_t id = shared->partFileIds[i];
            if (!FileFits(id, RoomFrom(f->characterArena, f->partData), "part")) {
                f->loadState2 = kLoadFailed;
                return;
            }
            f->partLoad.finished = 0;
            framework::SpawnFileLoadTask(static_cast<int32_t>(Load32(kPartFileRequestAddress + 8u * i)),
                                         kFighterFileArchive, id, f->partData,
                                         f.Address() + offsetof(FighterRecord, partLoad), PartHandleSlot(i), 2, 2, 0, 0,
                                         Load32(kPartFileRequestAddress + 4u + 8u * i));
            f->loadState2 = kLoadReading;
            return;
        }
        case kLoadReading:
            if (static_cast<int32_t>(f->partLoad.finished) <= 0) return;
            f->loadState2 = kLoadStateReady;
            Store64(PartHandleSlot(i), 0);
            LoadFighterPartData(f, f->partData, f->partLoad.size, -1, 0);
            return;
        case kLoadStateReady:
            if (flow::GetGameState()->restartWord != 0 || BorrowsCharacter(f->characterId)) return;
            if (GetFighterPartFileId(f, f->short8C) != shared->partFileIds[i])
                RequestFighterPartReload(f, f->short8C, 0);
            return;
        default:
            return;
    }
}
GUEST_ROUTINE_AT(0x821CDA70, UpdateFighterPartLoad);

void UpdateFighterCharacterLoad(GuestPtr<FighterRecord> f, GuestPtr<framework::TaskNode>) {
    if (f->bodyNumber == 0) return;
    const uint32_t i = Index(f);
    GuestPtr<FighterSharedState> shared = FighterShared();
    GuestPtr<FighterRecord> opponent = f->opponent;
    GuestPtr<NamedArena> arena = f->characterArena;

    if (opponent && opponent->characterId == f->characterId && opponent->appearanceSelector == f->appearanceSelector &&
        f->controlKind != 0)
        f->appearanceSelector = static_cast<int16_t>(PickRandomFighterEntry(f));

    if (CurrentMode() == kSharedDataFlowMode && f->loadState1 != 0) {
        const int32_t last = ReadCharacterTableEntry(f->characterId) - 1;
        if (f->appearanceSelector > last) f->appearanceSelector = static_cast<int16_t>(last);
        if (FormatAndScanSlotName(arena.Address(), static_cast<int32_t>(i), f->bodyNumber, f->appearanceSelector) ==
            0) {
            f->loadState1 = kLoadRequest;
            EndPendingLoad(CharacterHandleSlot(i));
            EndPendingLoad(PartHandleSlot(i));
        }
    }

    switch (static_cast<int32_t>(f->loadState1)) {
        case kLoadRequest: {
            if (i == 1 && opponent && opponent->active != 0u && opponent->loadState1 != kLoadStateReady) return;
            // Departure: data read under no name could never be found again: the
            // load fails before the read (the console read it under the empty
            // name). Said once each time the name goes missing: the selection
            // asks again each frame.
            static std::atomic<bool> saidNoName{false};  // host logging only: no simulation state
            if (Load8(FormatSlotName(static_cast<int32_t>(i), f->bodyNumber, f->appearanceSelector)) == 0) {
                if (!saidNoName.exchange(true))
                    ZUK_LOG_WARN("io",
                                 "fighter {} character data: the game image's name format gives it no name; the load "
                                 "has failed",
                                 i);
                arena->name[0] = 0;
                f->loadState1 = kLoadFailed;
                break;
            }
            saidNoName.store(false);
            f->characterLoad.finished = 0;
            framework::ArenaReset(arena);
            EndPendingLoad(CharacterHandleSlot(i));
            f->loadState1 = kLoadWaiting;
            f->soundHandle = 0;
            shared->soundWords[i] = 0;
            CopyName(arena, FormatSlotName(static_cast<int32_t>(i), f->bodyNumber, f->appearanceSelector));
            shared->characterWaitCounters[i] = 0;
            shared->partFileIds[i] = -1;
            // Departure: the part's place
            // belonged to the data just dropped.
            f->partData = 0;
            break;
        }
        case kLoadWaiting: {
            GuestPtr<FighterRecord> first = GetFighterRecord(0);
            if (i == 1 && first->active != 0u && first->loadState1 != kLoadStateReady) break;
            shared->characterWaitCounters[i] = shared->characterWaitCounters[i] + 1;
            if (shared->characterWaitCounters[i] < 4) break;
            const int32_t id = GetCharacterFileId(f->bodyNumber, f->appearanceSelector);
            f->short8A = 0;
            if (!FileFits(id, arena->capacity > 0 ? static_cast<uint32_t>(arena->capacity) : 0u, "character")) {
                FailCharacterLoad(f, "the file does not fit the arena");
                break;
            }
            framework::SpawnFileLoadTask(static_cast<int32_t>(Load32(kCharacterFileRequestAddress + 8u * i)),
                                         kFighterFileArchive, id, arena->base,
                                         f.Address() + offsetof(FighterRecord, characterLoad), CharacterHandleSlot(i),
                                         2, 2, 0, 0, Load32(kCharacterFileRequestAddress + 4u + 8u * i));
            f->loadState1 = kLoadReading;
            break;
        }
        case kLoadReading:
            if (static_cast<int32_t>(f->characterLoad.finished) > 0) {
                f->loadState1 = kLoadTaking;
                Store64(CharacterHandleSlot(i), 0);
            }
            break;
        case kLoadTaking: {
            flow::ArenaConsumeForHeader(arena, f.Address() + offsetof(FighterRecord, characterLoad));
            CharacterEntries c;
            const char* why = nullptr;
            if (!LocateCharacterEntries(f, c, why)) {
                FailCharacterLoad(f, why);
                break;
            }
            // Departure: entry 13 must fit the
            // default-part store and, at the least, the arena behind the
            // data (the console copied it whatever its size).
            if (c.e[kDefaultPartEntry].size > kDefaultPartStoreBytes ||
                c.e[kDefaultPartEntry].size > RoomFrom(arena, arena->current)) {
                FailCharacterLoad(f, "the default part is larger than its store or the arena's room");
                break;
            }
            const GuestAddress fighter = f.Address();
            sound::RegisterPlayerSoundData(fighter, c.e[kCharacterSoundEntry].address, 2,
                                           c.e[kCharacterSoundEntry].size);
            const framework::OffsetTableEntry& extra = c.e[kExtraSoundEntry];
            if (static_cast<int32_t>(extra.size) > 0) {
                if (f->characterId != 24) {
                    f->soundHandle = sound::RegisterPlayerSoundData(fighter, extra.address, 12, extra.size);
                } else {
                    sound::RegisterPlayerSoundData(fighter, extra.address, 12, extra.size);
                    if (flow::GetGameState()->gameMode == flow::kGameModeShowcase) {
                        f->colourB = 24;
                        f->soundHandle = sound::ClearThenForwardA(fighter, extra.address, extra.size);
                    } else {
                        f->soundHandle = -2;
                    }
                }
            }
            framework::ArenaAlloc(arena, -static_cast<int32_t>(c.e[kDefaultPartEntry].size + extra.size));
            f->loadState1 = kLoadSettingUp;
            break;
        }
        case kLoadSettingUp: {
            CharacterEntries c;
            const char* why = nullptr;
            if (!LocateCharacterEntries(f, c, why)) {
                FailCharacterLoad(f, why);
                break;
            }
            if (static_cast<int32_t>(c.e[kExtraSoundEntry].size) > 0 && IsFighterSoundReady(f) == 0) break;
            if (render::CreateModelInstanceThunk(f.Address() + offsetof(FighterRecord, bodyModel),
                                                 c.e[kBodyModelEntry].address, 16 * i + 1,
                                                 c.e[kBodyModelEntry].size) == 0) {
                FailCharacterLoad(f, "its body model (entry 0) was refused");
                break;
            }
            SetUpCharacter(f, c);
            break;
        }
        case kLoadStateReady:
        case kLoadFailed:
            UpdateFighterPartLoad(f);
            break;
        default:
            break;
    }

    const uint16_t flags = f->loadState1 == kLoadStateReady ? kDrawTaskRunFlags : 0;
    if (f->mainDisplayTask) f->mainDisplayTask->flags = flags;
    if (f->secondDisplayTask) f->secondDisplayTask->flags = flags;
}
GUEST_ROUTINE_AT(0x821CF708, UpdateFighterCharacterLoad);

void UpdateFighterDataLoad(GuestPtr<FighterRecord> f) {
    const uint32_t i = Index(f);
    GuestPtr<NamedArena> a = SecondArena(f);
    GuestPtr<FighterRecord> opponent = f->opponent;
    GuestPtr<flow::GameState> game = flow::GetGameState();
    const int32_t mode = CurrentMode();
    const int32_t scene = game->sceneState;
    switch (static_cast<int32_t>(f->loadState3)) {
        case kLoadRequest: {
            f->word358 = 0;
            f->word1878 = 0;
            if (mode == kSharedDataFlowMode) {
                f->loadState3 = kLoadTaking;
                a->base = FighterShared()->sharedMotionBlock;
                return;
            }
            if ((scene == flow::kSceneStateFighterChange || scene == flow::kSceneStateSpecialBout) &&
                f->characterId == 19) {
                f->loadState3 = kLoadTaking;
                return;
            }
            if (EntrySize(f->characterArena->base, kExtraSoundEntry) > 0 && IsFighterSoundReady(f) == 0) return;
            if (f->loadState1 != kLoadStateReady) return;
            if (game->matchPhase == 2 && opponent) {
                if (opponent->active != 0u && opponent->loadState1 != kLoadStateReady) return;
                if (i != 0 && opponent->active != 0u && EvaluateFighterRule(opponent, 0) == 0) return;
            }
            f->secondDataBase = a->base;
            flow::ChooseBorrowedCharacter(f.Address());
            if (BorrowsCharacter(f->characterId)) {
                f->poseBlock.chainCountB = 0;
                f->poseBlock.mainCountB = 0;
                f->poseBlock.slotListB = 0;
                f->poseBlock.chainList2 = 0;
                if (f->secondDisplayTask) f->secondDisplayTask->command = 1;
            }
            f->secondLoad.finished = 0;
            framework::ArenaReset(a);
            const int32_t id = GetCharacterFileNumber(f->colourA);
            if (!FileFits(id, a->capacity > 0 ? static_cast<uint32_t>(a->capacity) : 0u, "second data")) {
                a->name[0] = 0;
                f->loadState3 = kLoadFailed;
                return;
            }
            framework::SpawnFileLoadTask(static_cast<int32_t>(Load32(kSecondFileRequestAddress + 8u * i)),
                                         kFighterFileArchive, id, f->secondDataBase,
                                         f.Address() + offsetof(FighterRecord, secondLoad), 0, 2, 2, 0, 0,
                                         Load32(kSecondFileRequestAddress + 4u + 8u * i));
            f->thirdLoadWord = 0;
            f->loadState3 = kLoadReading;
            return;
        }
        case kLoadReading:
            if (static_cast<int32_t>(f->secondLoad.finished) <= 0) return;
            f->loadState3 = kLoadTaking;
            if (BorrowsCharacter(f->characterId)) {
                if (game->gameMode == flow::kGameModeShowcase) {
                    f->loadState2 = kLoadStateReady;
                } else {
                    RequestFighterPartReload(f, f->short8C, 1);
                    f->loadState3 = kLoadWaiting;
                }
            }
            return;
        case kLoadTaking: {
            f->loadState3 = kLoadStateReady;
            // The special bout sets character 19 up on the data its arena
            // already holds (no file was read): data an earlier set-up took
            // (the arena still names it) is in the guest's order already.
            const bool resident = scene == flow::kSceneStateSpecialBout && f->characterId == 19 && a->name[0] != 0;
            const int32_t id = GetCharacterFileNumber(f->colourA);
            CopyName(a, FormatFighterDataName(static_cast<int32_t>(i), id));
            // Departure: data kept under no name could never be found again: the
            // load has failed (the console kept it under the empty name).
            if (a->name[0] == 0) {
                ZUK_LOG_WARN("io",
                             "fighter {} second data file {}: the game image's name format gives it no name; the "
                             "load has failed",
                             i, id);
                f->loadState3 = kLoadFailed;
                return;
            }
            bool copies = true;
            const bool fighterChange = scene == flow::kSceneStateFighterChange && f->characterId == 19;
            // Departure: a fighter started on the shared motion banks needs banks
            // that passed their conversion's checks; refused, the load has failed
            // and they are never used (the console started the fighter on them).
            if ((fighterChange || mode == kSharedDataFlowMode) && SharedMotionBankBlock() == 0) {
                ZUK_LOG_WARN("io",
                             "fighter {} motion data: the common fighter data's motion banks (archive {} member {}) "
                             "were refused; the load has failed",
                             i, kCommonLoads[2].group, kCommonLoads[2].file);
                a->name[0] = 0;
                f->loadState3 = kLoadFailed;
                return;
            }
            if (fighterChange) {
                ResetFighterForReload(f.Address());
                copies = false;
            } else if (mode == kSharedDataFlowMode) {
                ResetFighterForReload(f.Address());
            } else {
                const GuestAddress t = a->base;
                const int32_t size = f->secondLoad.size;
                framework::OffsetTableEntry e0, e1, e2;
                // Departure: the entries must lie
                // in the bytes read, the motion data must pass its
                // conversion's checks and every compressed motion of the clip
                // bank must decode inside the bank (the sampler reads them
                // unchecked); otherwise the load has failed and the
                // data is never used. Resident data was converted when it was
                // taken and is not turned back (the console converted it a
                // second time, into the file's order).
                if (!Entry(t, size, 0, e0) || !Entry(t, size, 1, e1) || !Entry(t, size, 2, e2) ||
                    (!(resident && IsConvertedMotionBankBlock(e0.address, e0.size)) &&
                     ConvertMotionBankBlock(e0.address, static_cast<int32_t>(e0.size), 0) == 0) ||
                    ValidateMotionBank(e1.address, e1.size) == 0) {
                    ZUK_LOG_WARN("io", "fighter {} second data file ({} bytes at {:08X}) refused; the load has failed",
                                 i, size, t);
                    a->name[0] = 0;
                    f->loadState3 = kLoadFailed;
                    return;
                }
                f->clipBanks[0] = e1.address;
                flow::ArenaConsumeForHeader(a, f.Address() + offsetof(FighterRecord, secondLoad));
                if (game->gameMode == flow::kGameModeShowcase) camera::AttachFighterCameraDataAlt(f, e2.address);
                else camera::AttachFighterCameraData(f, e2.address);
            }
            if (copies && opponent) {
                for (int k = 0; k < 4; ++k) {
                    opponent->clipBanks[4 + k] = f->clipBanks[k];
                    opponent->clipBanks[12 + k] = f->clipBanks[8 + k];
                }
            }
            f->footPlanting = 1;
            const GuestAddress u = a->current;
            const GuestAddress k = (u + 127u) & ~127u;
            f->secondDataEnd = k;
            framework::ArenaAlloc(a, static_cast<int32_t>(k - u));
            // The computer opponent's data is read to that boundary (the scene
            // flow hands it to the opponent's set-up): this arena is the one
            // that keeps it, and the opponent's loader reserves its bytes here.
            f->cpuDataArena = a.Address();
            if (!(mode == kSharedDataFlowMode || game->matchPhase == 2 || scene == flow::kSceneStateOpponentIntro)) {
                ResetFighterForRound(f, GuestPtr<FighterRecord>());
                SetFighterOptionWords(f.Address(), 1, -1, -1);
            }
            return;
        }
        case kLoadStateReady:
            if (IsFighterDataNameLoaded(a, static_cast<int32_t>(i), GetCharacterFileNumber(f->colourA)) == 0)
                f->loadState3 = kLoadRequest;
            return;
        case kLoadWaiting:
            if (f->loadState2 == kLoadStateReady) f->loadState3 = kLoadTaking;
            return;
        default:
            return;
    }
}
GUEST_ROUTINE_AT(0x821CDC78, UpdateFighterDataLoad);

bool IsFighterDataLoadInFlight(GuestPtr<FighterRecord> f) {
    switch (static_cast<int32_t>(f->loadState3)) {
        case kLoadRequest:
        case kLoadReading:
        case kLoadTaking:
        case kLoadWaiting:
            return true;
        default:
            return false;
    }
}

}  // namespace game::fight
