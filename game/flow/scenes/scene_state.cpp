// The scene state machine.
#include "game/flow/scenes/scene_state.h"

#include "game/render/draw/sprite_entries.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/scene_records.h"
#include "game/flow/scenes/change_scenes.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/flow/scenes/staged_scenes.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/render/frame/screen_effect.h"
#include "game/text/hud_popup.h"

namespace game::flow {

namespace {

constexpr int32_t kMaxStateFrames = 9999999;

void StartScreenTransition() {
    render::StartScreenEffectTask(GetNamedArena(14)->base, LoadFloat(render::kTransitionArgumentAddress));
}

}  // namespace

void SetSceneState(int32_t state, int32_t argument) {
    GameState& game = *GetGameState();
    int32_t old = game.sceneState;
    game.stateFrames = -1;
    game.stateArgument = argument;
    game.sceneState = state;
    game.previousState = old;
    if (state != kSceneStateFighterChange) PutBackFighterChangeFog();
    switch (state) {
        case kSceneStateIdle:
            game.stateAtRun = kSceneStateIdle;
            break;
        case kSceneStateRoundStart:
            if (text::GetCurrentHudObjectState() == 0) StartScreenTransition();
            break;
        case kSceneStateFight:
            if (game.attractFlag != 0) StartScreenTransition();
            break;
        case kSceneStateReplay:
        case kSceneStateRoundDecision:
        case kSceneStateCountdown:
        case kSceneStateOpponentSetup:
        case kSceneStateOpponentIntro:
        case kSceneStateModeEnd:
        case kSceneStateOnlineWrapUp:
            StartScreenTransition();
            break;
        case kSceneStateGameEnd:
            Store32(kCountdownFlag0Address, 0);
            Store32(kCountdownFlag1Address, 0);
            break;
        case kSceneStateTransition:
            ClearInputReleaseFlag();
            break;
        default:
            break;
    }
}
GUEST_ROUTINE_AT(0x821B42C0, SetSceneState);

uint32_t RunSceneStateMachine() {
    GameState& game = *GetGameState();
    Store32(kDebugCaptionFlagAddress, 0);
    int32_t state = game.sceneState;
    game.stateAtRun = state;
    int32_t frames = game.stateFrames;
    for (;;) {
        if (frames < kMaxStateFrames) game.stateFrames = frames + 1;
        // Every writer of the state word stores 0..23; the table is indexed as the console did.
        int32_t result = CallGuest<int32_t>(Load32(kSceneStateHandlerTableAddress + 4 * static_cast<uint32_t>(state)));
        frames = game.stateFrames;
        if (game.sceneHold != 0 && frames > 0) {
            --frames;
            game.stateFrames = frames;
        }
        if (result != 1) return 1;
        state = game.sceneState;
    }
}
GUEST_ROUTINE_AT(0x821B43C8, RunSceneStateMachine);

void EnterMatchStartState() {
    SetSceneKindForMode(kSceneKindWordAddress, 6);
    GameState& game = *GetGameState();
    int32_t old = game.sceneState;
    game.stateFrames = -1;
    game.stateArgument = -1;
    GetModeControl()->popupDone = 0;
    game.sceneState = kSceneStateSpecialBout;
    game.previousState = old;
    // The wipe in DebugStyleTable's first colour, watching popupDone.
    text::StartHudObject(render::kSpriteColourPresetsAddress,
                         kModeControlAddress + static_cast<GuestAddress>(offsetof(ModeControl, popupDone)));
}
GUEST_ROUTINE_AT(0x821B4478, EnterMatchStartState);

}  // namespace game::flow
