// The scenes that close a game (the finale and the player spotlight) and the
// beaten-opponent series: the wait while the beaten opponent is taken off
// (state 16), the next opponent's presentation (18) and the set-up that lets
// the round go on against it (17).
#include "game/flow/scenes/series_scenes.h"

#include "game/camera/camera_commands.h"
#include "game/camera/camera_controller.h"
#include "game/camera/camera_node.h"
#include "game/camera/camera_work.h"
#include "game/fight/motion/motion_slot.h"
#include "game/fight/objects/object_spawns.h"
#include "game/fight/records/fighter_round_setup.h"
#include "game/fight/tasks/character_setup.h"
#include "game/fight/tasks/fighter_setters.h"
#include "game/opponent/cpu_records.h"
#include "game/records/image_constants.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/records/fighter_reset.h"
#include "game/fight/records/fighter_variables.h"
#include "game/framework/game_state_fields.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/fight/tasks/fighter_readiness.h"
#include "game/flow/match_rules/carry_over.h"
#include "game/fight/tasks/scene_data.h"
#include "game/frontend/name_entry/name_entry.h"
#include "game/flow/match/load_screen.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/match/match_restart.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/scenes/character_scene.h"
#include "game/flow/scenes/placement.h"
#include "game/flow/scenes/round_states.h"
#include "game/flow/scenes/scene_handlers.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/flow/scenes/scene_state.h"
#include "game/flow/scenes/scene_support.h"
#include "game/flow/scenes/staged_scenes.h"
#include "game/framework/accessors.h"
#include "game/framework/fade.h"
#include "game/framework/offset_table.h"
#include "game/framework/task.h"
#include "game/frontend/in_match/match_screens.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/menu_support.h"
#include "game/frontend/results/list_result_screen.h"
#include "game/frontend/results/result_count_screen.h"
#include "game/frontend/results/result_two_list.h"
#include "game/frontend/results/time_result_screen.h"
#include "game/opponent/cpu_session.h"
#include "game/platform/empty_routines.h"
#include "game/progress/unlocks/achievements.h"
#include "game/progress/session.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/render/frame/screen_effect.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_requests.h"
#include "game/sound/music.h"
#include "game/sound/sound_loads.h"

namespace game::flow {

namespace {

using fight::FighterRecord;
using fight::GetFighterRecord;

// Game-image data of the series.
constexpr GuestAddress kCameraTaskFadeIn = image::kAt8200DED4;  // float
constexpr GuestAddress kCameraTaskHold = image::kAt820070E4;    // float, handed twice
constexpr GuestAddress kIntroLength = image::kAt82003D0C;       // float, game time
constexpr GuestAddress kMusicLevelStart = image::kMinusOne;
constexpr GuestAddress kMusicLevelTarget = image::kAt82003F68;
constexpr GuestAddress kIntroMotionBlockWord =
    fight::kFighterSharedStateAddress +
    offsetof(fight::FighterSharedState, sharedMotionBlock);  // the intro motions' offset-table block
constexpr GuestAddress kIntroFocusX = image::kAt82006910;
constexpr GuestAddress kIntroViewAngle = image::kAt820041C4;
constexpr GuestAddress kIntroAimLift = image::kAt82003FB4;
constexpr GuestAddress kIntroViewAngleStep = image::kAt82000958;
constexpr GuestAddress kIntroFocusYStep = image::kAt82000954;
constexpr GuestAddress kCameraChildWeight = image::kAt8200DED4;

constexpr int32_t kOpponentWaitVariable = 28;
constexpr int32_t kIntroCameraChild = 5;
constexpr int32_t kIntroObjectRequest = 3;
constexpr int32_t kDataReady = 5;
constexpr int32_t kSeriesSound = 14;
constexpr int16_t kDefaultProgress = 2;

// Game-image data of the finale.
constexpr GuestAddress kFinaleEffectArgument = image::kAt82009EB8;
constexpr GuestAddress kFinaleSkipFadeLevel = image::kAt82004130;
constexpr GuestAddress kFinaleAchievementClass = image::kAt8201346C;
constexpr int32_t kFinaleLastSkipFrame = 635;
constexpr int32_t kFinaleEndFrame = 756;
constexpr int32_t kFinaleSkipLimit = 9999;

// Game-image data of the spotlight.
constexpr GuestAddress kSpotlightShiftU3 = image::kAt8200ED90;
constexpr GuestAddress kSpotlightShiftV11 = image::kAt820069D8;
constexpr int32_t kSpotlightEndFrame = 10800;
constexpr int32_t kSpotlightReadyFrame = 300;
constexpr int32_t kSpotlightTaskPriority = 10;

ModeControl& Modes() { return *GetModeControl(); }

bool ClosingMode(int32_t gm) { return gm == kGameModeTimeAttack || gm == kGameModeTeam || gm == kGameModeSurvival; }

void FinaleScreenEffect() { render::StartScreenEffectTask(GetNamedArena(14)->base, LoadFloat(kFinaleEffectArgument)); }

GuestPtr<FighterRecord> Player() { return GuestPtr<FighterRecord>(GetGameState()->controllingPlayer); }

// The translation row of bone matrix 2 of the fighter's current bone set.
// Departure: a set index outside the ring reads set 0 (the console read past
// the ring).
void BoneTwoPosition(GuestPtr<FighterRecord> f, float out[3]) {
    int32_t k = f->boneSetIndex;
    if (k < 0 || k >= fight::kBoneSetRingSize) k = 0;
    const auto& row = f->boneSets[k].bones[2].m[3];
    out[0] = row[0];
    out[1] = row[1];
    out[2] = row[2];
}

camera::NodePtr ChildFive(camera::ControllerPtr controller) {
    return camera::NodePtr(CallVirtual<GuestAddress>(controller.Address(), 5, kIntroCameraChild));
}

}  // namespace

int32_t SceneStateFinale() {
    GameState& game = *GetGameState();
    ModeControl& modes = Modes();
    GuestPtr<FighterRecord> p = Player();
    // Departure: without a player there is nothing to close (the console read through address 0).
    if (!p) return 0;
    GuestPtr<FighterRecord> q(game.opponentFighter);
    if (p->opponent) CallRegistered<&fight::SetFighterByteVariable>(p->opponent, 8, 1, 15);
    const int32_t n = game.stateFrames;
    const int32_t t1 = ScaledFramesByReciprocal(LoadFloat(image::kFinaleEffectMark));
    const int32_t t2 = ScaledFramesByReciprocal(LoadFloat(image::kFinaleStagingMark));
    const int32_t t3 = ScaledFramesByReciprocal(LoadFloat(image::kFinaleFadeMark));
    if (n == 0) {
        if (q) q->health = 0.0f;
        const float k = LoadFloat(kMusicLevelStart);
        CallRegistered<&framework::FadeStart>(2, 30, k, k, k);
        CallRegistered<&fight::ApplyModeParameters>(4);
        game.byte1A = static_cast<uint8_t>(game.soloFighter);
        CallRegistered<&camera::RunCameraCommand>(p.Address(), 10, 0, p->colourA == 21 ? 2 : 4, GuestAddress{0});
        CallRegistered<&fight::SetFighterOptionWords>(q.Address(), 0, 1, 1);
    } else if (n == t1) {
        FinaleScreenEffect();
    } else if (n == t2) {
        CallRegistered<&PositionFightersForStage>(-1, -1, -1);
        for (int i = 0; i < 2; ++i) {
            GuestPtr<FighterRecord> f = GetFighterRecord(i);
            CallRegistered<&fight::ApplyFighterRoundParams>(f.Address(), 0.0f, static_cast<float>(f->rootHeight), 0.0f,
                                                            0.0f);
        }
        CallRegistered<&fight::SetFighterByteVariable>(p, 8, 1, 15);
        CallRegistered<&camera::SwitchCameraChild>(camera::MainCameraController(), 3);
        FinaleScreenEffect();
    } else if (n == t3) {
        if (modes.fade.fadeMode != 1) CallRegistered<&framework::FadeStart>(1, 120, 1.0f, 1.0f, 1.0f);
        if (ClosingMode(game.gameMode)) {
            CallRegistered<&sound::StopPlayerSounds>(game.soloFighter, 2, 0);
            CallRegistered<&sound::LoadSoundBank>(p.Address(), 1, framework::GetAlternatingSceneBuffer(1));
        }
    }
    if (n <= kFinaleLastSkipFrame && modes.fade.fadeMode != 1 &&
        modes.fade.fadeLevel > LoadFloat(kFinaleSkipFadeLevel)) {
        CheckSceneSkip(kFinaleSkipLimit);
        if (game.stateFrames >= kFinaleSkipLimit) CallRegistered<&framework::FadeStart>(1, 120, 1.0f, 1.0f, 1.0f);
        game.stateFrames = n;
    }
    if (!(n >= kFinaleEndFrame || (n > 10 && modes.fade.fadeLevel >= 1.0f))) return 0;
    CallRegistered<&SetInputReleaseFlag>();
    CallRegistered<&fight::ForwardToParamReset>();
    if (ClosingMode(game.gameMode)) {
        SetSceneState(kSceneStateTransition, kSceneStateModeEnd);
        return 0;
    }
    if (p->word1540 == 0) CallRegistered<&frontend::StartNameEntry>(p.Address());
    TryStackAchievement(&progress::ConstructAchievementCondition1, kFinaleAchievementClass, 0);
    CallRegistered<&RequestModeChange>(kFlowModeMenu, 0);
    return 0;
}
GUEST_ROUTINE_AT(0x821B4640, SceneStateFinale);

int32_t SceneStateOpponentWait() {
    GameState& game = *GetGameState();
    if (game.restartWord != 0) return 0;
    CallRegistered<&frontend::DrawLetterboxBars>();
    GuestPtr<FighterRecord> p = Player();
    // Departure: without a player there is no opponent to take off (the console read
    // through address 0).
    if (!p) return 0;
    GuestPtr<FighterRecord> o = p->opponent;
    if (game.stateFrames == 0) {
        CallRegistered<&ClearFighterHistoriesForMode>();
        CallRegistered<&fight::MarkFighterLifeGaugeOut>(GuestAddress{game.opponentFighter});
        game.short134 = 0;
        CallRegistered<&camera::CameraForwardByteToChild>(o.Address());
        CallRegistered<&camera::SetCameraWorkValue>(1.0f);
        const float hold = LoadFloat(kCameraTaskHold);
        CallRegistered<&camera::StartCameraTask>(LoadFloat(kCameraTaskFadeIn), hold, hold);
        CallRegistered<&SetSceneKindForMode>(kSceneKindWordAddress, 6);
        CallRegistered<&frontend::CloseTopScreenAlt>();
        return 0;
    }
    if (GetFighterRecord(0)->byteVariables[kOpponentWaitVariable] != 0 ||
        GetFighterRecord(1)->byteVariables[kOpponentWaitVariable] != 0 || game.stateFrames <= kOpponentWaitFrames)
        return 0;
    game.short102 = static_cast<int16_t>(game.short102 - 1);
    CallRegistered<&UpdateCharacter19Offset>(o.Address());
    if (o) o->knockOutState = 0;
    SetSceneState(kSceneStateOpponentIntro, -1);
    return 0;
}
GUEST_ROUTINE_AT(0x821B4C38, SceneStateOpponentWait);

int32_t SceneStateOpponentIntro() {
    GameState& game = *GetGameState();
    CallRegistered<&frontend::DrawLetterboxBars>();
    GuestPtr<FighterRecord> p = Player();
    if (!p) return 0;
    GuestPtr<FighterRecord> o = p->opponent;
    if (!o) return 0;
    const camera::ControllerPtr a = camera::ActiveCameraController();
    if (game.stateFrames == 0) {
        game.sceneLength = ScaledFrames(LoadFloat(kIntroLength));
        CallRegistered<&SetSceneKindForMode>(kSceneKindWordAddress, 6);
        CallRegistered<&sound::SetMusicVolume>(LoadFloat(kMusicLevelStart), LoadFloat(kMusicLevelTarget), 30, 0);
        game.short134 = 0;
        CallRegistered<&PositionFightersForStage>(-1, -1, -1);
        CallRegistered<&fight::ResetFighterForRound>(p, GuestPtr<FighterRecord>());
        CallRegistered<&fight::ResetFighterAll>(p.Address());
        CallRegistered<&fight::ResetFighterAll>(o.Address());
        // Departure: without the intro motion block the opponent keeps its own (the
        // console read the table through address 0).
        if (const GuestAddress block = Load32(kIntroMotionBlockWord))
            CallRegistered<&fight::InitFighterPartBlock>(o, CallRegistered<&framework::GetOffsetTableEntry>(block, 0));
        CallRegistered<&fight::ResetMotionSlot>(o, 0, 0, 0, -1, -1, 0, 1, 0.0f);
        CallRegistered<&fight::ResetFighterMotionSlots>(fight::FighterSlot(o, 1));
        CallRegistered<&fight::CommitFighterLook>(o.Address());
        CallRegistered<&camera::SetupCameraFromDefaults>(a, kIntroCameraChild, 1, GuestAddress{0}, 0.0f,
                                                         LoadFloat(kCameraChildWeight));
        const camera::NodePtr ch = ChildFive(a);
        CallRegistered<&camera::SelectCameraChild>(a, kIntroCameraChild);
        if (ch) {
            CallRegistered<&camera::CameraSetTargetPitch>(ch, LoadFloat(kIntroFocusX));
            CallRegistered<&camera::CameraSetTargetYaw>(ch, 0.0f);
            CallRegistered<&camera::CameraSetTargetRoll>(ch, 0.0f);
            CallRegistered<&camera::CameraSetTargetDistance>(ch, LoadFloat(kIntroViewAngle));
        }
        CallRegistered<&fight::ClearGameStateShort10>();
        CallRegistered<&fight::SetFighterOptionWords>(p.Address(), 0, -1, -1);
    }
    if (game.stateFrames == kOpponentIntroObjectFrame)
        CallRegistered<&fight::SetModeObjectRequest>(o.Address(), kIntroObjectRequest);

    const camera::NodePtr ch = ChildFive(a);
    if (ch) {
        float at[3];
        BoneTwoPosition(o, at);
        CallVirtual<void>(ch.Address(), 17, at[0], at[1] + LoadFloat(kIntroAimLift), at[2]);
        CallRegistered<&camera::CameraAddTargetDistance>(ch, LoadFloat(kIntroViewAngleStep));
        CallRegistered<&camera::CameraAddTargetYaw>(ch, LoadFloat(kIntroFocusYStep));
    }
    CallRegistered<&camera::SetCameraChildWeight>(a, 0, 0.0f);
    if (o->loadState3 != kDataReady) return 0;
    CallRegistered<&StartComputerOpponents>();
    CheckSceneSkip(game.sceneLength);
    if (game.stateFrames >= game.sceneLength) SetSceneState(kSceneStateOpponentSetup, -1);
    return 0;
}
GUEST_ROUTINE_AT(0x821B4D70, SceneStateOpponentIntro);

int32_t SceneStateOpponentSetup() {
    GameState& game = *GetGameState();
    const int32_t n = game.stateFrames;
    if (n == 0) {
        const GuestAddress f0 = fight::kFighterRecord0Address, f1 = fight::kFighterRecord1Address;
        CallRegistered<&fight::SetFighterOptionWords>(f0, 1, -1, -1);
        CallRegistered<&fight::SetFighterOptionWords>(f1, 1, -1, -1);
        for (GuestAddress f : {f0, f1}) {
            CallRegistered<&fight::ClearFighterWordAndReset>(f);
            CallRegistered<&fight::ResetFighterForRound>(GuestPtr<FighterRecord>(f), GuestPtr<FighterRecord>());
        }
        CallRegistered<&PositionFightersForStage>(-1, -1, -1);
        CallRegistered<&fight::StartMatchTasks>();
        CallRegistered<&sound::PlayCategory3Sound>(kSeriesSound, 0);
        game.short134 = 1;
        CallRegistered<&camera::RunCameraCommand>(f0, 4, 0, 0, GuestAddress{0});
        CallRegistered<&camera::SwitchCameraChild>(camera::MainCameraController(), 0);
        CallRegistered<&fight::ClearSpawnedObjects>(GuestAddress{0});
        CallRegistered<&fight::ClearSpawnedObjects>(f0);
        CallRegistered<&fight::ClearSpawnedObjects>(f1);
        CallRegistered<&fight::SpawnModeObjectSet>(f0);
        CallRegistered<&fight::SpawnModeObjectSet>(f1);
        const int32_t progress = game.short100 != 0 ? game.short104 - game.short102 : kDefaultProgress;
        GuestPtr<FighterRecord> p = Player();
        // Departure: only sides 0 and 1 have a computer-opponent record (the console
        // trusted the side byte).
        const int32_t side = p && p->opponent ? int32_t{p->opponent->fighterIndex} : -1;
        if (side == 0 || side == 1) {
            CallRegistered<&opponent::SetCpuModeLevelOffset>(
                opponent::kCpuControlRecordAddress + opponent::kCpuOpponentRecordSize * static_cast<uint32_t>(side),
                progress);
        }
    } else if (n == kOpponentSetupFrames) {
        SetSceneState(kSceneStateFight, -1);
    }
    return 0;
}
GUEST_ROUTINE_AT(0x821B52D0, SceneStateOpponentSetup);

namespace {

struct SpotlightScreen {
    int16_t mode;
    GuestAddress name;
    GuestAddress start, update;
    bool nameEntry;
};

// The mode screen the spotlight shows in game modes 2, 4, 5 and 6.
const SpotlightScreen* SpotlightScreenOf(int32_t gm) {
    static const SpotlightScreen kScreens[] = {
        {kGameModeTimeAttack, image::kTimeAttackSpotlightName, GUEST_ADDRESS_OF(frontend::SingleIconScreenStartEntry),
         GUEST_ADDRESS_OF(frontend::SingleIconScreenUpdateEntry), true},
        {kGameModeTeam, image::kTeamSpotlightName, GUEST_ADDRESS_OF(frontend::ItemListScreenStartEntry),
         GUEST_ADDRESS_OF(frontend::ItemListScreenUpdateEntry), true},
        {kGameModeTeamVersus, image::kTeamVersusSpotlightName, GUEST_ADDRESS_OF(frontend::TwoListScreenStartEntry),
         GUEST_ADDRESS_OF(frontend::TwoListScreenUpdateEntry), false},
        {kGameModeSurvival, image::kSurvivalSpotlightName, GUEST_ADDRESS_OF(frontend::CharacterCountScreenStartEntry),
         GUEST_ADDRESS_OF(frontend::CharacterCountScreenUpdateEntry), true},
    };
    for (const SpotlightScreen& s : kScreens)
        if (s.mode == gm) return &s;
    return nullptr;
}

void PoseThePlayerAlone(GuestPtr<FighterRecord> p, GuestPtr<FighterRecord> q) {
    GameState& game = *GetGameState();
    const float k = LoadFloat(kMusicLevelStart);
    CallRegistered<&framework::FadeStart>(2, 60, k, k, k);
    CallRegistered<&fight::ClearGameStateShort10>();
    CallRegistered<&PositionFightersForStage>(-1, -1, -1);
    CallRegistered<&fight::SetFighterOptionWords>(p.Address(), 1, -1, -1);
    if (GuestPtr<FighterRecord> o = p->opponent) {
        CallRegistered<&fight::ResetFighterForRound>(o, GuestPtr<FighterRecord>());
        CallRegistered<&fight::PrepareSpotlightOpponent>(o.Address());
    }
    const int32_t variant = CallRegistered<&MapCameraVariant>(p->colourA);
    CallRegistered<&camera::RunCameraCommand>(p.Address(), 10, 0, variant, GuestAddress{0});
    CallRegistered<&fight::ResetFighterMotion>(p.Address(), 3);
    float u = 0.0f, v = 0.0f, w = 0.0f;
    switch (p->characterId) {
        case 3:
            u = LoadFloat(kSpotlightShiftU3);
            break;
        case 11:
            v = LoadFloat(kSpotlightShiftV11);
            w = LoadFloat(image::kSpotlightShiftW11);
            break;
        case 23:
            w = LoadFloat(image::kSpotlightShiftW23);
            break;
        default:
            break;
    }
    CallRegistered<&fight::ApplyFighterRoundParams>(p.Address(), u, static_cast<float>(p->rootHeight), v, w);
    game.short134 = 0;
    if (q) {
        CallRegistered<&fight::SetFighterOptionWords>(q.Address(), 0, -1, -1);
        CallRegistered<&fight::EndTaskIfSet>(q.Address(), q->mainDisplayTask);
        CallRegistered<&fight::EndTaskIfSet>(q.Address(), q->secondDisplayTask);
    }
    CallRegistered<&sound::SetEffectLevelClamped>(LoadFloat(kMusicLevelTarget));
    CallRegistered<&sound::PlayMusicForMode>(static_cast<int32_t>(CurrentStage()->stageId), 0, 0);
    CallRegistered<&sound::SetSoundChannelParams>(static_cast<int32_t>(CurrentStage()->stageKind));
    CallRegistered<&progress::ClearModeWord1560>();
}

}  // namespace

int32_t SceneStatePlayerSpotlight() {
    GameState& game = *GetGameState();
    GuestPtr<FighterRecord> p = Player();
    if (!p) return 0;
    GuestPtr<FighterRecord> q(game.opponentFighter);
    const int32_t gm = game.gameMode;
    // While the record flags hold on frame 1 the count goes back to 0 (the
    // first frame's set-up does not come again).
    const int32_t n = game.stateFrames;
    if (n == 1 && CallRegistered<&framework::TestRecordFlags120>(GuestAddress{0}) != 0) game.stateFrames = 0;
    if (n == 0) {
        CallRegistered<&SetSceneKindForMode>(kSceneKindWordAddress, 6);
        if (gm != kGameModeTeamVersus) PoseThePlayerAlone(p, q);
        game.sceneLength = kSpotlightEndFrame;
        Store32(kDecisionTaskWordAddress, 0);
        if (const SpotlightScreen* screen = SpotlightScreenOf(gm)) {
            if (gm == kGameModeTimeAttack) CallRegistered<&flow::CopyRecordBytesToTable>(p.Address(), game.boutNumber);
            if (screen->nameEntry) CallRegistered<&frontend::StartNameEntry>(p.Address());
            GuestPtr<framework::TaskNode> task =
                framework::SpawnTask(framework::Scheduler()->current, 0, kSpotlightTaskPriority, screen->name,
                                     screen->start, screen->update, GUEST_ADDRESS_OF(platform::DoNothing));
            if (task) {
                task->descriptor = framework::kGenericTaskDescriptorAddress;
                Store32(kDecisionTaskWordAddress, task.Address());
            }
            if (gm == kGameModeTimeAttack || gm == kGameModeTeamVersus) game.short134 = 0;
        }
    }
    bool ready;
    if (gm == kGameModeTeam) {
        ready = (CallRegistered<&frontend::IsListResultDone>() & 0xFF) != 0;
    } else if (gm == kGameModeSurvival) {
        ready = (CallRegistered<&frontend::IsCharacterCountScreenFinished>() & 0xFF) != 0;
    } else {
        if (gm == kGameModeTeamVersus) CallRegistered<&StartModeMusicAtFrame240>();
        ready = game.stateFrames >= kSpotlightReadyFrame;
    }
    if (!ready) return 0;
    CheckSceneSkip(game.sceneLength);
    if (game.stateFrames < game.sceneLength) return 0;
    if (GuestPtr<framework::TaskNode> task{Load32(kDecisionTaskWordAddress)}) {
        task->command = 1;
        Store32(kDecisionTaskWordAddress, 0);
    }
    if (gm == kGameModeTimeAttack) {
        CallRegistered<&flow::UpdateCourseRecord>();
        SetSceneState(kSceneStateGameEnd, -1);
    } else if (gm == kGameModeTeamVersus) {
        CallRegistered<&StartFightersForMatch>(2, -1);
        GetFighterRecord(0)->word4BDC = 1;
        GetFighterRecord(1)->word4BDC = 1;
    } else {
        SetSceneState(kSceneStateGameEnd, -1);
    }
    return 0;
}
GUEST_ROUTINE_AT(0x821B5F60, SceneStatePlayerSpotlight);

}  // namespace game::flow
