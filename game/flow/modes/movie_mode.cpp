// The movie mode: one full-screen movie, then the front end (after mode 6) or
// the title.
#include "game/flow/modes/movie_mode.h"

#include "game/flow/modes/element_screens.h"
#include "game/flow/modes/front_modes.h"
#include "game/flow/modes/memory_modes.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/scene_records.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/framework/fade.h"
#include "game/framework/task.h"
#include "game/frontend/lobby/movie_task.h"
#include "game/progress/session.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/sound/sound_requests.h"
#include "game/progress/unlocks/unlock_scene.h"
#include "game/sound/music.h"

namespace game::flow {

using framework::TaskNode;

namespace {

constexpr int32_t kMovieMemoryMode = 6;
constexpr int32_t kSceneKindElement = 6;

GuestPtr<MovieModeWork> MovieWork(GuestPtr<TaskNode> node) {
    return GuestPtr<MovieModeWork>(node.Address() + framework::kTaskWorkOffset);
}
bool FromModeSix() { return GetModeControl()->previousMode == kFlowModeChallengerEntry; }

}  // namespace

void StartMovieMode(GuestPtr<TaskNode> node) {
    GuestPtr<MovieModeWork> w = MovieWork(node);
    w->word00 = 0;
    SetupModeMemoryLayout(1);
    CallRegistered<&sound::SetEffectLevelClamped>(LoadFloat(kMovieEffectLevelAddress));
    if (FromModeSix()) {
        w->movie = GetGameState()->word24;
        SetSceneKindForMode(kSceneKindWordAddress, kSceneKindElement);
    } else {
        w->movie = 0;
        GetModeWorkBlock()->titleReturnFlag = 1;
    }
}
GUEST_ROUTINE_AT(0x821D2678, StartMovieMode);

void UpdateMovieMode(GuestPtr<TaskNode> node) {
    if (CallRegistered<&framework::DimUpdate>() != 0u) return;
    const int32_t old = static_cast<int32_t>(static_cast<uint32_t>(node->word44));
    node->word44 = static_cast<uint32_t>(old + 1);
    if (old + 1 < kMovieStartFrame + 1) return;
    GuestPtr<MovieModeWork> w = MovieWork(node);
    if (old == kMovieStartFrame) {
        framework::DimReset();
        framework::FadeStop();
        CallRegistered<&frontend::SetMovieFadeOverlay>();
        SetupModeMemoryLayout(kMovieMemoryMode);
        GuestPtr<framework::NamedArena> arena0 = GetNamedArena(0);
        const int32_t remaining = arena0->remaining;
        CallRegistered<&frontend::InitBumpArena>(frontend::MovieBuffer(), static_cast<uint32_t>(arena0->base),
                                                 remaining > 0 ? static_cast<uint32_t>(remaining) : 0u);
        CallRegistered<&frontend::SpawnMovieTask>(
            frontend::kMovieBufferRecordAddress, static_cast<int32_t>(w->movie),
            node.Address() + framework::kTaskWorkOffset + offsetof(MovieModeWork, handle), 0u, 0u, kMovieWidth,
            kMovieHeight, 3u);
    }
    if (FromModeSix() && PressedConfirm() == 1 && w->handle != 0u)
        CallRegistered<&frontend::RequestMovieStop>(GuestPtr<frontend::MovieTask>(static_cast<uint32_t>(w->handle)));
    if (w->handle == 0u) {
        if (FromModeSix()) CallRegistered<&progress::RequestModeSixteen>(kElementScreenFront);
        else RequestModeChange(kFlowModeTitle, 30);
    }
}
GUEST_ROUTINE_AT(0x821D2710, UpdateMovieMode);

void EndMovieMode(GuestPtr<TaskNode>) {
    CallRegistered<&frontend::ClearFadeOverlayMode>();
    SetSceneKindForMode(kSceneKindWordAddress, 0);
}
GUEST_ROUTINE_AT(0x821D0F80, EndMovieMode);

}  // namespace game::flow
