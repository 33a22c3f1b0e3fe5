// The load screen modes: the front-end file's load, the match load screen
// and the picture both show; the end routines that free the pictures.
#include "game/flow/modes/load_screens.h"

#include "game/render/materials/texture_sets.h"
#include "game/flow/match/load_screen.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/modes/boot_modes.h"
#include "game/flow/modes/front_modes.h"
#include "game/flow/modes/game_reset.h"
#include "game/flow/modes/memory_modes.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/scene_records.h"
#include "game/flow/scenes/scene_task.h"
#include "game/framework/fade.h"
#include "game/framework/task.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/progress/match_banners.h"
#include "game/progress/stage_load.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "zuk/log.h"

namespace game::flow {

using framework::TaskNode;

namespace {

constexpr int32_t kMatchMemoryMode = 4;
constexpr int kLoadScreenArena = 1;
constexpr int32_t kStageLoadPriority = 550;
constexpr int32_t kStageRewritten = 11, kStageLoaded = 4;
constexpr int16_t kLoadScreenAttractFlag = 5;

uint64_t Room(GuestPtr<framework::NamedArena> arena) {
    const int32_t remaining = arena->remaining;
    return remaining > 0 ? uint64_t(uint32_t(remaining)) : 0;
}

void ReleaseHolder(be<uint32_t>& word) {
    const GuestAddress holder = word;
    if (holder == 0) return;
    CallRegistered<&render::ReleaseTextureSet>(GuestPtr<render::TextureSetHolder>(holder));
    platform::OperatorDelete(holder);
    word = 0;
}

}  // namespace

void StartFrontEndLoad(GuestPtr<TaskNode> node) {
    GuestPtr<FrontModeWork> w = FrontWork(node);
    w->arena = SetupModeMemoryLayout(1);
    w->load.finished = 0;
    // The layout makes arena 0 anew: the front-end file is there once this read ends.
    FrontModes()->frontEndFileInArena0 = 0;
    const GuestAddress base = w->arena ? static_cast<uint32_t>(w->arena->base) : 0u;
    StartModeFileLoad(node, kFrontEndFileNameWordsAddress, kFrontEndFileMember, base, w->arena ? Room(w->arena) : 0,
                      "front-end file");
    const int32_t previous = GetModeControl()->previousMode;
    if (previous == kFlowModeMatch) {
        const float white = LoadFloat(image::kOne);
        framework::FadeStart(2, 60, white, white, white);
    } else if (previous == kFlowModeMenu) {
        framework::FadeStart(2, 60, 0.0f, 0.0f, 0.0f);
    }
    fight::GetFighterRecord(0)->word153C = 0;
    fight::GetFighterRecord(1)->word153C = 0;
}
GUEST_ROUTINE_AT(0x821D1270, StartFrontEndLoad);

void StartMatchLoadScreen(GuestPtr<TaskNode> node) {
    if (static_cast<int32_t>(Load32(kMemoryModeAddress)) != kMatchMemoryMode) {
        GetModeControl()->modeTask = framework::Scheduler()->current;
        SetupModeMemoryLayout(kMatchMemoryMode);
        CallRegistered<&FinishEventStream>(0u);
    }
    GuestPtr<FrontModeWork> w = FrontWork(node);
    w->arena = GetNamedArena(kLoadScreenArena);
    ResetSessionForMode();
    StageSelection& stage = *CurrentStage();
    if (stage.stageKind == kStageRewritten) stage.stageKind = kStageLoaded;
    CallRegistered<&progress::StartStageLoad>(static_cast<int32_t>(stage.stageKind), kStageLoadPriority, 0,
                                              GuestPtr<TaskNode>());
    w->load.finished = 0;
    StartModeFileLoad(node, kLoadScreenFileNameWordsAddress, kLoadScreenFileMember,
                      static_cast<uint32_t>(w->arena->base), Room(w->arena), "load-screen file");
    GetGameState()->attractFlag = kLoadScreenAttractFlag;
    GetModeWorkBlock()->titleReturnFlag = 1;
    Store32(kInputReleaseFlagAddress, 1);
}
GUEST_ROUTINE_AT(0x821D2840, StartMatchLoadScreen);

void UpdateLoadScreen(GuestPtr<TaskNode> node) {
    if (CallRegistered<&framework::DimUpdate>() != 0u) return;
    GuestPtr<FrontModeWork> w = FrontWork(node);
    if (w->load.finished == 0u) return;
    // Departure: a read that failed is not shown (the console bound what the arena
    // held): said once, and the screen waits as for a file never read.
    if (w->load.size <= 0) {
        ZUK_LOG_ERROR("io", "Load screen: its file could not be read (result {})", int32_t(w->load.size));
        w->load.finished = 0;
        return;
    }
    // The front-end file's read has ended: arena 0 holds it (its voice bank).
    if (w->arena.Address() == GetNamedArena(0).Address()) FrontModes()->frontEndFileInArena0 = 1;
    const int32_t f = static_cast<int32_t>(static_cast<uint32_t>(node->word44));
    if (f == 0) {
        // The picture is the data the read delivered, with its size.
        const uint32_t base = w->arena ? static_cast<uint32_t>(w->arena->base) : 0u;
        GuestPtr<render::TextureSetHolder> holder =
            CallRegistered<&render::LoadTextureSet>(base, static_cast<uint32_t>(int32_t(w->load.size)));
        GetModeWorkBlock()->loadScreenHolder = holder.Address();
        CallRegistered<&progress::SpawnPictureElement>(holder, LoadFloat(image::kOne), 0);
    } else if (f == 3) {
        CallRegistered<&StartLoadScreenShow>();
    }
    if (f >= CallRegistered<&GetLoadScreenLength>()) CallRegistered<&TearDownOnlineMatch>();
    node->word44 = node->word44 + 1;
}
GUEST_ROUTINE_AT(0x821D2B18, UpdateLoadScreen);

void EndLoadScreen(GuestPtr<TaskNode>) { ReleaseHolder(GetModeWorkBlock().Get()->loadScreenHolder); }
GUEST_ROUTINE_AT(0x821D1350, EndLoadScreen);

void EndTextureSetPair(GuestPtr<TaskNode>) {
    ModeWorkBlock& block = *GetModeWorkBlock();
    ReleaseHolder(block.pictureHolders[0]);
    ReleaseHolder(block.pictureHolders[1]);
}
GUEST_ROUTINE_AT(0x821D1198, EndTextureSetPair);

}  // namespace game::flow
