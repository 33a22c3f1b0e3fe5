// The end of a match sequence: who controls the fighters next, the scene
// states reset and the way back to fighter selection; and the match
// configuration the demos and the menus write before a match.
#include "game/flow/match/match_restart.h"

#include "game/camera/camera_commands.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/tasks/fighter_setters.h"
#include "game/framework/game_state_fields.h"
#include "game/flow/match/mode_start.h"
#include "game/flow/match/fighter_fields.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/match/match_start.h"
#include "game/flow/match_records.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/scene_records.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/flow/scenes/scene_state.h"
#include "game/online/session/online_manager.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/sound_requests.h"
#include "game/sound/music.h"

namespace game::flow {

namespace {

constexpr int32_t kModeFadeFrames = 30;
constexpr int32_t kChooseAgain = 2;

int16_t AtLeastOne(int32_t setup) {
    const int16_t u = static_cast<int16_t>(setup);
    return u < 2 ? int16_t{1} : u;
}

}  // namespace

void StartFightersForMatch(int32_t code, int32_t side) {
    GameState& game = *GetGameState();
    GetModeWorkBlock()->fighterRestart = 0;
    if (code != -1) game.word160 = code;
    const int32_t mode = game.gameMode;
    GuestPtr<fight::FighterRecord> f0 = fight::GetFighterRecord(0);
    GuestPtr<fight::FighterRecord> f1 = fight::GetFighterRecord(1);

    GuestPtr<fight::FighterRecord> local;
    if (mode == kGameModeOnline) {
        const int8_t other = side == 0 ? 1 : 0;
        if (online::IsLocalSessionHost(online::GetOnlineManager()) == 1) {
            f0->padNumber = static_cast<int8_t>(side);
            f1->padNumber = other;
            local = f0;
        } else {
            f0->padNumber = other;
            f1->padNumber = static_cast<int8_t>(side);
            local = f1;
        }
    } else if (side != -1) {
        local = fight::GetFighterRecord(side & 1);
    }

    if (local) {
        const GuestAddress opponent = local->opponent.Address();
        game.playerCount = 0;
        fight::SetFighterControlKind(f0.Address(), 1);
        fight::SetFighterControlKind(f1.Address(), 1);
        if (mode == kGameModeOnline) PrepareFighterPairForMatch(local.Address());
        else AssignPlayerToFighter(local.Address(), -1, 0);
        CallRegistered<&BeginGameMode>(int32_t{mode}, int32_t{game.modeSetB});
        if (mode != kGameModeOnline) fight::SetFighterControlKind(opponent, 1);
        AssignPlayerSides();
        if (mode == kGameModeVersus || mode == kGameModeTeamVersus) {
            GuestPtr<fight::FighterRecord>(opponent)->humanControlled = 0;
            AssignPlayerToFighter(opponent, -1, 1);
            AssignPlayerSides();
        }
    }

    if (code == kChooseAgain) {
        Store32(f0.Address() + kFighterWord19420, kChooseAgain);
        Store32(f1.Address() + kFighterWord19420, kChooseAgain);
    }
    ClearSceneKindFields(kSceneKindWordAddress);
    sound::SetMusicVolume(LoadFloat(kMusicFadeLevelAddress), 0.0f, 20, 1);
    camera::InitCameraWorkDefaults();
    SetSceneState(kSceneStateIdle, -1);
    fight::ClearSpawnedObjects(0);
    fight::ClearSpawnedObjects(f0.Address());
    fight::ClearSpawnedObjects(f1.Address());
    if (mode != kGameModeOnline && static_cast<int32_t>(Load32(kMemoryModeAddress)) == 2)
        SwitchMode(kFlowModeSelection, kModeFadeFrames);
    else RequestModeChange(kFlowModeSelection, kModeFadeFrames);
}
GUEST_ROUTINE_AT(0x821D3060, StartFightersForMatch);

void ConfigureMatch(int32_t attract, int32_t players, int32_t mode, int32_t character0, int32_t variant0,
                    int32_t setup0, int32_t character1, int32_t variant1, int32_t setup1, int32_t stage) {
    GameState& game = *GetGameState();
    game.modeSetB = 1;
    game.attractFlag = static_cast<int16_t>(attract);
    framework::SetGameSubMode(1);
    game.playerCount = static_cast<int16_t>(players);
    game.gameMode = static_cast<int16_t>(mode);

    MatchConfiguration& c = *GetMatchConfiguration();
    GuestPtr<fight::FighterRecord> f0 = fight::GetFighterRecord(0);
    GuestPtr<fight::FighterRecord> f1 = fight::GetFighterRecord(1);
    f0->characterId = static_cast<int16_t>(character0);
    c.character0 = static_cast<int16_t>(character0);
    c.variant0 = static_cast<int16_t>(variant0);
    c.setup0 = AtLeastOne(setup0);
    f1->characterId = static_cast<int16_t>(character1);
    c.character1 = static_cast<int16_t>(character1);
    c.variant1 = static_cast<int16_t>(variant1);
    c.setup1 = AtLeastOne(setup1);
    c.stage = static_cast<int16_t>(stage);
    Store32(f0.Address() + kFighterMatchCount, 0);
    Store32(f1.Address() + kFighterMatchCount, 0);

    switch (static_cast<int16_t>(mode)) {
        case 9:
            f0->controlKind = 0;
            f1->controlKind = 2;
            break;
        case 14: {
            f0->active = 1;
            f1->active = 1;
            // Departure: a side not yet named (0) has no record to set (the console
            // would write into the null page).
            if (GuestAddress player = game.controllingPlayer) {
                GuestPtr<fight::FighterRecord>(player)->controlKind = 0;
                GuestPtr<fight::FighterRecord>(player)->controlMode = 1;
            }
            if (GuestAddress computer = game.opponentFighter) {
                GuestPtr<fight::FighterRecord>(computer)->controlKind = 1;
                GuestPtr<fight::FighterRecord>(computer)->controlMode = 3;
            }
            CurrentStage()->stageKind = static_cast<int16_t>(stage) & 0xFF;
            break;
        }
        default:
            break;
    }
    ResetMatchProgress();
}
GUEST_ROUTINE_AT(0x821BB5D8, ConfigureMatch);

}  // namespace game::flow
