// The stage: selection, the load by the stage task, the stage model task.
#include "game/progress/stage_load.h"

#include "game/camera/camera_commands.h"
#include "game/camera/camera_work.h"
#include "game/camera/stage_files.h"
#include "game/fight/ground/ground.h"
#include "game/fight/tasks/fighter_readiness.h"
#include "game/flow/modes/memory_modes.h"
#include "game/flow/modes/mode_control.h"
#include "game/framework/arena.h"
#include "game/framework/file_load_task.h"
#include "game/framework/math/math_matrix.h"
#include "game/render/lights/light_records.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/offset_table.h"
#include "game/framework/task.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/records/layout_records.h"
#include "game/progress/slot_maps.h"
#include "game/render/lights/stage_environment.h"
#include "game/progress/transition.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/records/player_setup.h"
#include "game/render/frame/view_setup.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_packs.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_tables.h"
#include "standins/crt/format.h"
#include "zuk/log.h"
#include "game/doors/frontend.h"
#include "game/sound/music.h"

namespace game::progress {

namespace {

constexpr uint16_t kStageModelTaskFlags = 14;
constexpr int32_t kStageArchiveEntries = 8;  // entries 0..7 of a stage block are checked
constexpr int32_t kLoadWordPairStage = 0;
constexpr int32_t kLoadWordPairText = 21;

GuestPtr<framework::NamedArena> StageArena() { return flow::GetNamedArena(kStageArenaIndex); }
int32_t CurrentMode() { return flow::GetModeControl()->currentMode; }
int32_t StageGameMode() { return flow::GetGameState()->gameMode; }
int32_t StageLanguage() { return flow::GetGameState()->textLanguage; }
// The game state's mute word: while it is set nothing is loaded.
bool StageMuted() { return flow::GetGameState()->restartWord != 0; }

int16_t LoadState() { return flow::CurrentStage()->stageLoadState; }
void SetLoadState(StageLoadState state) { flow::CurrentStage()->stageLoadState = static_cast<int16_t>(state); }

uint32_t LoadWord(int32_t pair, int32_t half) { return text::TextState()->sharedLoadWords[2 * pair + half]; }

// Stores the stage number, variant and code of `code` (a code of 256 or more
// carries its variant, which then replaces the argument).
void StoreSplitCode(int32_t code, int32_t variant) {
    int32_t number = code, v = variant;
    if (code >= 256) {
        number = code & 0xFF;
        v = (code >> 8) & 0xF;
    }
    flow::StageSelection& s = *flow::CurrentStage();
    s.stageKind = number;
    s.stageVariant = v;
    s.stageId = ((number & ~0xF00) | (v & 0xF) << 8) & 0xFFF;
}

// Departure: the stage block's entries 0..7 as the file read them: the table words, then
// each entry inside the bytes read and after the previous one, the sound data
// (entry 7) last. The console used the entries unchecked.
struct StageEntries {
    framework::OffsetTableEntry entry[kStageArchiveEntries];
};

bool CheckStageBlock(GuestAddress block, uint32_t bytes, StageEntries& out) {
    const uint32_t tableEnd = 4 + 4 * (kStageArchiveEntries + 1);
    if (bytes < tableEnd) return false;
    uint32_t previousEnd = tableEnd;
    for (int32_t i = 0; i < kStageArchiveEntries; ++i) {
        if (framework::LocateOffsetTableEntry(block, bytes, i, out.entry[i]) != framework::OffsetTableStatus::kOk)
            return false;
        uint32_t begin = out.entry[i].address - block;
        if (begin < previousEnd) return false;
        previousEnd = begin + out.entry[i].size;
    }
    return true;
}

// Whether the fighters taking part are ready for the stage file.
bool FightersReady() {
    const int32_t scene = flow::GetGameState()->sceneState;
    for (int32_t i = 0; i < 2; ++i) {
        GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(i);
        if (f->active == 0u) continue;
        // progressStateA is the fighter's first load state.
        if (scene == flow::kSceneStateTransition ? f->loadState1 != fight::kLoadStateReady
                                                 : CallRegistered<&fight::EvaluateFighterRule>(f, int32_t{1}) == 0)
            return false;
    }
    return true;
}

bool LoadsThisFrame() {
    const int32_t mode = CurrentMode();
    if (mode == flow::kFlowModeSystemReturn || mode == flow::kFlowModePictures || mode == flow::kFlowMode21 ||
        mode == flow::kFlowMode41)
        return true;
    if (mode != flow::kFlowModeMatch) return false;
    const flow::GameState& g = *flow::GetGameState();
    const int32_t scene = g.sceneState;
    if (scene == flow::kSceneStateTransition || scene == flow::kSceneStateFighterChange ||
        scene == flow::kSceneStateSpecialBout || scene == flow::kSceneState15)
        return true;
    // Departure: the mode end asks for its stage and waits for it; with no load in
    // that state it would wait for ever.
    if (scene == flow::kSceneStateModeEnd) return true;
    if (scene == flow::kSceneState14 && g.stateFrames >= 41) return true;
    return Stage()->presentationKind == 2 && StageArena()->state != framework::kArenaUnused;
}

// Departure: a stage file that cannot be taken installs nothing: the load ends Ready so
// that no match waits for ever (the console read and used it unchecked).
void RefuseStageFile(const char* why, int32_t file, uint32_t bytes) {
    ZUK_LOG_WARN("io", "Stage file {} (stage {}, variant {}, {} bytes) refused: {}; the stage stays empty", file,
                 static_cast<int32_t>(flow::CurrentStage()->stageKind),
                 static_cast<int32_t>(flow::CurrentStage()->stageVariant), bytes, why);
    SetLoadState(kStageReady);
}

void StepRequested() {
    if (!FightersReady()) return;
    CallRegistered<&sound::StopChannel31>();
    CallRegistered<&fight::ClearGroundFlags>();
    if (!LoadsThisFrame()) return;
    const flow::StageSelection& s = *flow::CurrentStage();
    const int32_t id = camera::GetStageFileId(s.stageKind, s.stageVariant);
    StageGlobals& g = *Stage();
    g.stageLoadRecord.loaded = 0;
    // The file is requested only when its whole sectors fit the arena's room.
    const uint32_t bytes = CallRegistered<&framework::GetLoadEntrySize>(kStageArchive, id);
    GuestPtr<framework::NamedArena> arena = StageArena();
    if (!flow::ArchiveMemberFitsArena(arena, bytes)) {
        RefuseStageFile("it does not fit the stage arena's room", id, bytes);
        return;
    }
    CallRegistered<&framework::SpawnFileLoadTask>(
        static_cast<int32_t>(LoadWord(kLoadWordPairStage, 0)), kStageArchive, id, GuestAddress{arena->base},
        kStageGlobalsAddress + offsetof(StageGlobals, stageLoadRecord), GuestAddress{0}, int32_t{2}, uint32_t{2},
        int32_t{0}, int32_t{0}, LoadWord(kLoadWordPairStage, 1));
    SetLoadState(kStageLoadingFile);
}

void StepFileLoaded() {
    StageGlobals& g = *Stage();
    GuestPtr<framework::NamedArena> arena = StageArena();
    const GuestAddress block = arena->base;
    const int32_t read = g.stageLoadRecord.byteCount;
    StageEntries entries;
    if (read <= 0 || !CheckStageBlock(block, static_cast<uint32_t>(read), entries)) {
        const flow::StageSelection& s = *flow::CurrentStage();
        RefuseStageFile("its offset table does not fit the bytes read",
                        camera::GetStageFileId(s.stageKind, s.stageVariant),
                        static_cast<uint32_t>(read < 0 ? 0 : read));
        return;
    }
    g.stageBlockBytes = read;
    const framework::OffsetTableEntry& sound = entries.entry[kStageSoundEntry];
    // The arena keeps the file without its last entry, the sound data.
    g.stageLoadRecord.byteCount = read - static_cast<int32_t>(sound.size);
    flow::ArenaConsumeForHeader(arena, kStageGlobalsAddress + offsetof(StageGlobals, stageLoadRecord));
    NameStageArena(arena, flow::CurrentStage()->stageKind);
    SetLoadState(kStagePreparingModel);
    if (!(CurrentMode() == flow::kFlowModeMatch && g.presentationKind == 2))
        CallRegistered<&sound::SetSoundChannelParams>(int32_t{flow::CurrentStage()->stageKind});
    g.stageSoundHandle =
        CallRegistered<&sound::RegisterStageSounds>(flow::kStageSelectionAddress, sound.address, sound.size);
}

void CreateStageModel(const framework::OffsetTableEntry& model) {
    StageGlobals& g = *Stage();
    g.stageModelData = model.address;
    GuestPtr<render::ModelInstance> instance(kStageGlobalsAddress + offsetof(StageGlobals, stageModel));
    if (model.size == 0 ||
        CallRegistered<&render::CreateModelInstance>(instance, model.address, uint32_t{0}, model.size) == 0)
        return;
    GuestPtr<framework::TaskNode> node = g.stageModelTask;
    if (!node) {
        node =
            framework::SpawnTaskUnderCurrent(kStageModelTaskFlags, 0, 0, 0, GUEST_ADDRESS_OF(StageModelTaskUpdate), 0);
        g.stageModelTask = node;
    }
    if (!node) return;
    StageDrawWork& w = *GuestPtr<StageDrawWork>(node.Address() + framework::kTaskWorkOffset);
    w.model = instance;
    w.matrixPointer =
        GuestPtr<framework::Matrix44>(node.Address() + framework::kTaskWorkOffset + offsetof(StageDrawWork, matrix));
    framework::Mat44Identity(w.matrixPointer);
    w.half08 = int16_t{0};
    w.half0A = int16_t{-1};
    w.half0C = int16_t{0};
    w.byte0E = 0;
    w.visible = 0;
    CallRegistered<&frontend::ApplyObjectTypeHandlersEntry>(instance.Address(), node.Address());
}

void StepPreparingModel() {
    StageGlobals& g = *Stage();
    if (CurrentMode() == flow::kFlowModeMatch) {
        if (TransitionStateWord() == kTransitionRunning) return;
        CallRegistered<&flow::ResetModeCounter>();
    }
    if (CallRegistered<&sound::IsSoundManagerReady>(int32_t{g.stageSoundHandle}) == 0) return;
    // The block was checked when it was read; its table lies in the kept bytes.
    StageEntries entries;
    if (!CheckStageBlock(StageArena()->base, static_cast<uint32_t>(g.stageBlockBytes), entries)) {
        RefuseStageFile("its offset table changed after the read", 0, static_cast<uint32_t>(g.stageBlockBytes));
        return;
    }
    CreateStageModel(entries.entry[kStageModelEntry]);
    // StageSetup, with the checked entries.
    const framework::OffsetTableEntry& ground = entries.entry[kStageGroundEntry];
    CallRegistered<&fight::SetUpStageGround>(ground.address, ground.size);
    const framework::OffsetTableEntry& override = entries.entry[kStageOverrideEntry];
    if (override.size >= render::kEnvironmentOverrideSize)
        CallRegistered<&render::StoreEnvironmentOverride>(override.address);
    else if (override.size > 0)
        ZUK_LOG_WARN("io", "Stage environment override of {} bytes is shorter than its {}; not taken", override.size,
                     render::kEnvironmentOverrideSize);
    const framework::OffsetTableEntry& environment = entries.entry[kStageEnvironmentEntry];
    if (environment.size >= render::kEnvironmentRecordSize)
        CallRegistered<&render::ApplyStageEnvironmentEntry>(uint32_t{0}, environment.address);
    else
        ZUK_LOG_WARN("io", "Stage environment record of {} bytes is shorter than its {}; not applied", environment.size,
                     render::kEnvironmentRecordSize);
    StageSetup();

    const int32_t mode = CurrentMode();
    GuestPtr<framework::TaskNode> modeTask = flow::GetModeControl()->modeTask;
    const GuestAddress extras = flow::GetNamedArena(kStageBufferArenaIndex)->base + kStageExtrasOffset;
    if (mode == flow::kFlowModePictures || mode == flow::kFlowMode21) {
        CallRegistered<&camera::StartStageCameraLoad>(modeTask,
                                                      GuestAddress{flow::GetNamedArena(kStageCameraArenaIndex)->base});
        SetLoadState(kStageLoadingExtras);
    } else if (g.presentationKind != 2) {
        SetLoadState(kStageReady);
    } else if (StageGameMode() == flow::kGameModeViewer) {
        g.stageLoadRecord.loaded = 0;
        CallRegistered<&framework::SpawnFileLoadTask>(
            static_cast<int32_t>(LoadWord(kLoadWordPairText, 0)), kModeTextArchive,
            static_cast<int32_t>(CallRegistered<&text::GetPackedTableWord>(uint32_t{kStageTextTable}, StageLanguage())),
            extras, kStageGlobalsAddress + offsetof(StageGlobals, stageLoadRecord), GuestAddress{0}, int32_t{2},
            uint32_t{2}, int32_t{0}, int32_t{0}, LoadWord(kLoadWordPairText, 1));
        SetLoadState(kStageLoadingExtras);
    } else {
        CallRegistered<&camera::StartCurrentStageCameraLoad>(modeTask, extras);
        SetLoadState(kStageReady);
    }
}

void StepLoadingExtras() {
    StageGlobals& g = *Stage();
    if (CurrentMode() == flow::kFlowModePictures) {
        if (CallRegistered<&camera::IsCameraWorkDataLoaded>() != 0) {
            CallRegistered<&camera::StartStageViewCamera>();
            SetLoadState(kStageReady);
        }
    } else if (StageGameMode() == flow::kGameModeViewer) {
        if (g.stageLoadRecord.loaded != 0) {
            SetLoadState(kStageReady);
            // The text block's table is read within the bytes the load gave.
            const GuestAddress block = flow::GetNamedArena(kStageBufferArenaIndex)->base + kStageExtrasOffset;
            const int32_t bytes = g.stageLoadRecord.byteCount;
            framework::OffsetTableEntry first;
            if (bytes > 0 && framework::LocateOffsetTableEntry(block, static_cast<uint32_t>(bytes), 0, first) ==
                                 framework::OffsetTableStatus::kOk)
                CallRegistered<&text::SetTextTable>(uint32_t{kStageTextTable}, first.address,
                                                    static_cast<uint32_t>(StageLanguage()), first.size);
            else ZUK_LOG_WARN("io", "Stage text block of {} bytes has no table entry 0; not installed", bytes);
        }
    }
}

// The front-end page options that set the render scale while one is held:
// the option table's first word against its second, its upper half against
// its third.
bool FrontEndScaleOptionHeld() {
    const uint32_t first = fight::GetPlayerSetupTable()->entries[0].mask;
    return (first & *fight::PlayerItemWord(0, 0)) != 0 || ((first >> 16) & *fight::PlayerItemWord(0, 1)) != 0;
}

}  // namespace

// ---- selection ---------------------------------------------------------------------

void SelectStage(int32_t code, int32_t variant) {
    framework::ArenaReset(StageArena());
    StoreSplitCode(code, variant);
    SetLoadState(kStageRequested);
    StageGlobals& g = *Stage();
    GuestPtr<framework::TaskNode> model = g.stageModelTask;
    g.stageModelTask = GuestPtr<framework::TaskNode>(nullptr);
    if (model) {
        model->command = framework::kTaskCommandEnd;
        CallRegistered<&render::DestroyModelInstance>(
            GuestPtr<render::ModelInstance>(kStageGlobalsAddress + offsetof(StageGlobals, stageModel)));
    }
    CallRegistered<&sound::SetMusicVolume>(g_stageImageData.stageMusicVolume, 0.0f, int32_t{30}, int32_t{0});
    g.stageSelected = 1;
}
GUEST_ROUTINE_AT(0x821DFD28, SelectStage);

void StartStageLoad(int32_t code, int32_t priority, int32_t variant, GuestPtr<framework::TaskNode> parent) {
    if (!parent) parent = framework::Scheduler()->current;
    framework::ArenaReset(StageArena());
    StoreSplitCode(code, variant);
    StageGlobals& g = *Stage();
    GuestPtr<framework::TaskNode> node =
        framework::SpawnTask(parent, 0, priority, 0, GUEST_ADDRESS_OF(framework::TaskEmptyRoutine0),
                             GUEST_ADDRESS_OF(StageTaskUpdate), GUEST_ADDRESS_OF(StageTaskEnd));
    if (node) node->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    g.stageTask = node;
    SetLoadState(kStageRequested);
    g.stageModelTask = GuestPtr<framework::TaskNode>(nullptr);
    CallRegistered<&render::DestroyModelInstance>(
        GuestPtr<render::ModelInstance>(kStageGlobalsAddress + offsetof(StageGlobals, stageModel)));
}
GUEST_ROUTINE_AT(0x821E0958, StartStageLoad);

int32_t IsStageReady() { return LoadState() == kStageReady ? 1 : 0; }
GUEST_ROUTINE_AT(0x821E0020, IsStageReady);

int32_t GetStageSelected() { return Stage()->stageSelected; }
GUEST_ROUTINE(GetStageSelected);

void ClearStageSelected() { Stage()->stageSelected = 0; }
GUEST_ROUTINE(ClearStageSelected);

void NameStageArena(GuestPtr<framework::NamedArena> arena, int32_t stage) {
    const GuestAddress name = kStageGlobalsAddress + offsetof(StageGlobals, stageArenaName);
    crt::sprintf(name, kStageArenaNameSize, g_stageImageData.stageNameFormat, stage);
    for (uint32_t i = 0; i < kStageArenaNameSize; ++i) arena->name[i] = static_cast<char>(Load8(name + i));
}
GUEST_ROUTINE(NameStageArena);

// ---- the stage task ------------------------------------------------------------------

void StageTaskUpdate(GuestPtr<framework::TaskNode>) {
    StageLoadStep();
    Stage()->stageViewByte = Stage()->stageViewHalf != 0 ? 1 : 0;
}
GUEST_ROUTINE_AT(0x821E0920, StageTaskUpdate);

void StageTaskEnd(GuestPtr<framework::TaskNode>) {
    Stage()->stageModelTask = GuestPtr<framework::TaskNode>(nullptr);
    CallRegistered<&render::DestroyModelInstance>(
        GuestPtr<render::ModelInstance>(kStageGlobalsAddress + offsetof(StageGlobals, stageModel)));
    CallRegistered<&sound::StopChannel31>();
    CallRegistered<&fight::ClearGroundFlags>();
}
GUEST_ROUTINE_AT(0x821DFE18, StageTaskEnd);

void StageLoadStep() {
    if (StageMuted()) return;
    switch (LoadState()) {
        case kStageRequested:
            StepRequested();
            return;  // the request waits for the read
        case kStageLoadingFile:
            if (Stage()->stageLoadRecord.loaded == 0) return;
            SetLoadState(kStageFileLoaded);
            StepFileLoaded();
            break;
        case kStageFileLoaded:
            StepFileLoaded();
            break;
        case kStagePreparingModel:
            StepPreparingModel();
            break;
        case kStageLoadingExtras:
            StepLoadingExtras();
            break;
        default:
            return;  // Idle and Ready
    }
    if (GuestPtr<framework::TaskNode> model = Stage()->stageModelTask)
        model->flags = LoadState() == kStageReady ? kStageModelTaskFlags : uint16_t{0};
}
GUEST_ROUTINE(StageLoadStep);

void StageSetup() {
    // The ground and the environment were handed on with their checked sizes
    // by the loader (StepPreparingModel); this is the rest of the set-up.
    if (!(flow::CurrentStage()->stageKind == 3 && StageGameMode() == flow::kGameModeShowcase)) {
        if (GuestAddress word = g_stageImageData.sceneSettingsPointerWord) {
            if (GuestAddress block = Load32(word)) Store32(block + 4, 0);
        }
    }
    CallRegistered<&render::SetRenderFloatPair>(1.0f);
    if (Stage()->frontEndHalf == 0) return;
    if (FrontEndScaleOptionHeld()) CallRegistered<&render::SetRenderFloatPair>(g_stageImageData.frontEndRenderScale);
    if (frontend::GetFrontEndObject() == 0) return;
    const float a = (1.0f - frontend::ReadGridEntryAttribute()) * g_stageImageData.gridScaleK1;
    const float b = (1.0f - frontend::ReadGridEntryAttribute()) * g_stageImageData.gridScaleK2;
    // The third component of each remembered light's base colour (its value).
    auto scale = [](GuestAddress light, float factor) {
        if (light == 0) return;  // Departure: nothing remembered (the console wrote through 0)
        GuestPtr<render::LightRecord> l(light);
        l->baseColour.z = l->baseColour.z * factor;
    };
    scale(CallRegistered<&render::GetEnvironmentKind5Item>(render::kEnvironmentRememberedAddress, int32_t{0}), a);
    scale(CallRegistered<&render::GetEnvironmentKind5Item>(render::kEnvironmentRememberedAddress, int32_t{1}), a);
    scale(CallRegistered<&render::GetEnvironmentKind2Item>(render::kEnvironmentRememberedAddress, int32_t{0}), b);
}
GUEST_ROUTINE(StageSetup);

// ---- the stage model task ------------------------------------------------------------

void StageModelTaskUpdate(GuestPtr<framework::TaskNode> node) {
    uint16_t flags = static_cast<uint16_t>(node->flags & ~(framework::kTaskHold | framework::kTaskUnhook));
    if (Stage()->stageViewHalf != 0) flags = static_cast<uint16_t>(flags | framework::kTaskHold);
    node->flags = flags;
    StageDrawWork& w = *GuestPtr<StageDrawWork>(node.Address() + framework::kTaskWorkOffset);
    w.visible = LoadState() == kStageReady ? 1 : 0;
    // Hidden while the transition screen shows.
    const int32_t transition = TransitionStateWord();
    if (transition != kTransitionNone && transition != kTransitionReady) w.visible = 0;
    node->word44 = node->word44 + 1u;  // the node's frame counter
}
GUEST_ROUTINE(StageModelTaskUpdate);

// ---- tables ----------------------------------------------------------------------------

int32_t GetThreeColumnEntry(int32_t row, int32_t column, int32_t raw) {
    const uint32_t r = static_cast<uint32_t>(row) & 0xFF;
    const GuestAddress table = g_stageImageData.threeColumnTable;
    const GuestAddress entry = table + r * 3 + static_cast<uint32_t>(column);
    // Departure: without the stage table (its place not filled from the image,
    // or a place on no guest data) every entry reads as 0, no stage offered (the
    // console read the null page). Said once each time the table goes missing:
    // the stage draws ask up to a thousand times a frame.
    static bool reportedMissing = false;  // host logging only: no simulation state
    if (table == 0 || !IsGuestDataRange(entry, 1)) {
        if (!reportedMissing)
            ZUK_LOG_WARN("game",
                         "No stage table in the game image (at {:08X}): stage {} column {} reads as not offered", table,
                         r, column);
        reportedMissing = true;
        return 0;
    }
    reportedMissing = false;
    int32_t v = static_cast<int8_t>(Load8(entry));
    if ((column == 1 || column == 2) && v != 0 && raw == 0 &&
        CallRegistered<&GetMenuItemStatus>(static_cast<int32_t>(r)) == 0)
        v = 0;
    return v;
}
GUEST_ROUTINE_AT(0x821E00D8, GetThreeColumnEntry);

void LoadOffsetTableFloats(int32_t index, float a, float b) {
    const GuestAddress block = Load32(flow::kCommonDataBlockWordAddress);
    // Departure: no common block laid out: nothing to hand on (the console read the null page).
    if (block == 0) {
        ZUK_LOG_WARN("io", "No common data block for its entry {}; no stage environment applied", index);
        return;
    }
    CallRegistered<&render::ApplyStageEnvironment>(framework::GetOffsetTableEntry(block, index), a, b);
}
GUEST_ROUTINE_AT(0x821E0098, LoadOffsetTableFloats);

}  // namespace game::progress
