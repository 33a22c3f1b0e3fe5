// The beaten-opponent series: the wait while the beaten opponent is taken off
// (state 16), the next opponent's presentation (18) and the set-up that lets
// the round go on against it (17).
#include "game/camera/camera_commands.h"
#include "game/camera/camera_controller.h"
#include "game/camera/camera_node.h"
#include "game/camera/camera_work.h"
#include "game/fight/motion/motion_slot.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/records/fighter_records.h"
#include "game/fight/records/fighter_reset.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/fight/tasks/match_screens.h"
#include "game/fight/tasks/match_support.h"
#include "game/flow/character_scene.h"
#include "game/flow/match_flow.h"
#include "game/flow/scene_handlers.h"
#include "game/flow/scene_kind.h"
#include "game/flow/scene_records.h"
#include "game/flow/scene_state.h"
#include "game/flow/staged_scenes.h"
#include "game/framework/offset_table.h"
#include "game/frontend/menu_screens.h"
#include "game/opponent/cpu_session.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_requests.h"

namespace game::flow {

namespace {

using fight::FighterRecord;
using fight::GetFighterRecord;

// Game-image data of the series.
constexpr GuestAddress kCameraTaskFadeIn = 0x8200DED4;  // float
constexpr GuestAddress kCameraTaskHold = 0x820070E4;    // float, handed twice
constexpr GuestAddress kIntroLength = 0x82003D0C;       // float, game time
constexpr GuestAddress kMusicLevelStart = 0x820007E8;
constexpr GuestAddress kMusicLevelTarget = 0x82003F68;
constexpr GuestAddress kIntroMotionBlockWord = 0x8257DA94;  // the intro motions' offset-table block
constexpr GuestAddress kIntroFocusX = 0x82006910;
constexpr GuestAddress kIntroViewAngle = 0x820041C4;
constexpr GuestAddress kIntroAimLift = 0x82003FB4;
constexpr GuestAddress kIntroViewAngleStep = 0x82000958;
constexpr GuestAddress kIntroFocusYStep = 0x82000954;
constexpr GuestAddress kCameraChildWeight = 0x8200DED4;

constexpr int32_t kOpponentWaitVariable = 28;
constexpr int32_t kIntroCameraChild = 5;
constexpr int32_t kIntroObjectRequest = 3;
constexpr int32_t kDataReady = 5;
constexpr int32_t kSeriesSound = 14;
constexpr int16_t kDefaultProgress = 2;

GuestPtr<FighterRecord> Player() { return GuestPtr<FighterRecord>(GetGameState()->controllingPlayer); }

// The translation row of bone matrix 2 of the fighter's current bone set. A
// set index outside the ring reads set 0 (the console read past the ring).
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

int32_t SceneStateOpponentWait() {
    GameState& game = *GetGameState();
    if (game.restartWord != 0) return 0;
    CallRegistered<&fight::DrawLetterboxBars>();
    GuestPtr<FighterRecord> p = Player();
    // Without a player there is no opponent to take off (the console read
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
    SetSceneState(18, -1);
    return 0;
}
GUEST_ROUTINE_AT(0x821B4C38, SceneStateOpponentWait);

int32_t SceneStateOpponentIntro() {
    GameState& game = *GetGameState();
    CallRegistered<&fight::DrawLetterboxBars>();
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
        // Without the intro motion block the opponent keeps its own (the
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
    if (game.stateFrames >= game.sceneLength) SetSceneState(17, -1);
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
        // Only sides 0 and 1 have a computer-opponent record (the console
        // trusted the side byte).
        const int32_t side = p && p->opponent ? int32_t{p->opponent->fighterIndex} : -1;
        if (side == 0 || side == 1) {
            CallRegistered<&opponent::SetCpuModeLevelOffset>(
                opponent::kCpuOpponentRecordsAddress + opponent::kCpuOpponentRecordSize * static_cast<uint32_t>(side), progress);
        }
    } else if (n == kOpponentSetupFrames) {
        SetSceneState(2, -1);
    }
    return 0;
}
GUEST_ROUTINE_AT(0x821B52D0, SceneStateOpponentSetup);

}  // namespace game::flow
