// The scenes between bouts: the character scene (state 10), the fighter
// change (12), the special bout (13) and the preset entrance.
#include "game/flow/scenes/change_scenes.h"

#include "game/camera/camera_commands.h"
#include "game/camera/camera_controller.h"
#include "game/camera/camera_node.h"
#include "game/camera/camera_work.h"
#include "game/effects/stage/ambient_effects.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/records/fighter_round_setup.h"
#include "game/fight/tasks/character_setup.h"
#include "game/render/draw/sprite_entries.h"
#include "game/fight/records/fighter_reset.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/fight/tasks/fighter_loading.h"
#include "game/fight/tasks/fighter_readiness.h"
#include "game/flow/match_rules/item_rules.h"
#include "game/fight/tasks/scene_data.h"
#include "game/flow/match/character_tables.h"
#include "game/flow/match/fighter_pair.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/match/match_restart.h"
#include "game/flow/match/next_match.h"
#include "game/flow/match_records.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/scenes/character_scene.h"
#include "game/flow/scenes/placement.h"
#include "game/flow/scenes/round_result.h"
#include "game/flow/scenes/round_states.h"
#include "game/flow/scenes/scene_handlers.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/flow/scenes/scene_state.h"
#include "game/flow/scenes/staged_scenes.h"
#include "game/framework/accessors.h"
#include "game/framework/fade.h"
#include "game/render/lights/light_records.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/frontend/menu_flow/player_info_panels.h"
#include "game/frontend/menus/screens.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/progress/session.h"
#include "game/progress/slot_maps.h"
#include "game/progress/stage_load.h"
#include "game/records/data_pages.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/render/frame/screen_effect.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_requests.h"
#include "game/text/hud_popup.h"
#include "zuk/log.h"
#include "game/sound/music.h"
#include "game/sound/sound_loads.h"

namespace game::flow {

static_assert(kSceneStepWordsAddress + offsetof(SceneStepWords, fighterIndex) == kFighterChangeIndexAddress);

namespace {

using fight::FighterRecord;
using fight::GetFighterRecord;

// Game-image data of the fighter change.
constexpr GuestAddress kChangeMusicLevelStart = image::kMinusOne;  // also the fade colour
constexpr GuestAddress kChangeMusicTarget = image::kAt82004130;
constexpr GuestAddress kChangeLength = image::kAt82003D0C;
constexpr GuestAddress kChangeShowLength = image::kAt82006CF4;
constexpr GuestAddress kChildWeight = image::kAt8200DED4;
constexpr GuestAddress kSweepViewAngle = image::kTwo;
constexpr GuestAddress kSweepFloorHeight = image::kHalf;
constexpr GuestAddress kSweepRate = image::kAt82003FB4;  // also the aim's lift
constexpr GuestAddress kSweepFocusRate = image::kAt82000950;
constexpr GuestAddress kSweepKindFiveHeight = image::kAt82003F4C;

constexpr int32_t kCloseCameraChild = 5;
constexpr int16_t kLowAimKind = 5;
constexpr int kCameraVariantVariable = 62;  // byte +0xDE: the close camera's variant
constexpr uint32_t kChangeCameraObjectWordOffset = 0x68;

// Requests of FighterRecord::lookApplied, the fighter-change request.
constexpr int32_t kChangeBankToLoad = 1;
constexpr int32_t kChangeBankLoaded = -1;

// 1 while the fighter change has saved the fog switch and not put it back (a
// word of the scene flow's data page).
constexpr GuestAddress kFogSavedAddress = kSceneFlowDataPage + 0x100;

SceneStepWords& Steps() { return *GetSceneStepWords(); }

void StartTransition() {
    render::StartScreenEffectTask(GetNamedArena(14)->base, LoadFloat(render::kTransitionArgumentAddress));
}

camera::NodePtr CloseChild() {
    return camera::NodePtr(CallVirtual<GuestAddress>(camera::MainCameraController().Address(), 5, kCloseCameraChild));
}

// The fighter whose change comes next: the first from the index word on with a request.
GuestPtr<FighterRecord> NextChange() {
    int32_t i = Steps().fighterIndex;
    if (i < 0) i = 0;
    for (; i < 2; ++i)
        if (GetFighterRecord(i)->lookApplied != 0) return GetFighterRecord(i);
    return GuestPtr<FighterRecord>();
}

void ChangeCharacter(GuestPtr<FighterRecord> f, int32_t first, bool renewObjects) {
    CallRegistered<&fight::SetFighterOptionWords>(f.Address(), first, -1, -1);
    if (!renewObjects) return;
    CallRegistered<&fight::ClearSpawnedObjects>(f.Address());
    CallRegistered<&fight::SpawnModeObjectSet>(f.Address());
}

void SetUpCharacter19Camera() {
    const camera::ControllerPtr main = camera::MainCameraController();
    CallRegistered<&camera::SetupCameraFromDefaults>(main, kCloseCameraChild, 1, GuestAddress{0}, 0.0f,
                                                     LoadFloat(kChildWeight));
    CallRegistered<&camera::SwitchCameraChild>(main, kCloseCameraChild);
    if (const camera::NodePtr n = CloseChild()) {
        CallRegistered<&camera::CameraSetTargetPitch>(n, LoadFloat(image::kSweepFocusX));
        CallRegistered<&camera::CameraSetTargetRoll>(n, 0.0f);
        CallRegistered<&camera::CameraSetTargetDistance>(n, LoadFloat(kSweepViewAngle));
        CallRegistered<&camera::CameraSetModeTwo>(n);
        CallRegistered<&camera::CameraSetFloorHeight>(n, LoadFloat(kSweepFloorHeight));
    }
    Steps().sweep = 0.0f;
}

void SweepCharacter19Camera(GuestPtr<FighterRecord> f) {
    const camera::NodePtr n = CloseChild();
    if (!n) return;
    float a = Steps().sweep;
    float step = (LoadFloat(image::kSweepTarget) - a) * LoadFloat(kSweepRate);
    if (step > LoadFloat(image::kSweepStepLimit)) step = LoadFloat(image::kSweepStepLimit);
    a = a + step;
    Steps().sweep = a;
    CallRegistered<&camera::CameraSetTargetYaw>(
        n, f->fighterIndex == 0 ? LoadFloat(image::kSweepSideZero) - a : a + LoadFloat(image::kSweepSideOne));
    float dx = (LoadFloat(image::kSweepFocusTarget) - CallRegistered<&camera::CameraGetTargetPitch>(n)) *
               LoadFloat(kSweepFocusRate);
    if (dx > LoadFloat(image::kSweepFocusLimit)) dx = LoadFloat(image::kSweepFocusLimit);
    CallRegistered<&camera::CameraAddTargetPitch>(n, dx);
    const float y =
        f->colourA == kLowAimKind ? LoadFloat(kSweepKindFiveHeight) : f->position[1] + LoadFloat(kSweepRate);
    CallVirtual<void>(n.Address(), 17, static_cast<float>(f->position[0]), y, static_cast<float>(f->position[2]));
}

}  // namespace

namespace {

// Game-image data of the character scene.
constexpr GuestAddress kSceneFollowLift = image::kAt82000950;
constexpr GuestAddress kSceneFollowRate = image::kAt82003FB4;
constexpr GuestAddress kDemoViewAngle = image::kAt82003FAC;
constexpr GuestAddress kDemoFloorHeight = image::kHalf;
constexpr GuestAddress kCharacterDrawScale = image::kAt82006E84;

constexpr int32_t kSceneFadeFrames = 120;
constexpr uint32_t kSceneSkipButtons = 0x4020;
constexpr int16_t kDemoShowcase = 4;
constexpr int32_t kNoLookCharacter = 24;

// Departure: the translation row of bone matrix 2 of the fighter's current bone set; a
// set index outside the ring reads set 0 (the console read past the ring).
void ScenePosition(GuestPtr<FighterRecord> f, float out[3]) {
    int32_t k = f->boneSetIndex;
    if (k < 0 || k >= fight::kBoneSetRingSize) k = 0;
    const auto& row = f->boneSets[k].bones[2].m[3];
    for (int i = 0; i < 3; ++i) out[i] = row[i];
}

GuestAddress PadRecordOf(GuestPtr<FighterRecord> f) { return input::BlockPadRecord(f->padNumber).Address(); }

void FollowWithTheCamera(camera::NodePtr t, GuestPtr<FighterRecord> r) {
    float p[3];
    ScenePosition(r, p);
    const float lift = LoadFloat(kSceneFollowLift), s = LoadFloat(kSceneFollowRate);
    const float dz = p[2] - CallRegistered<&camera::CameraGetTargetLookAtZ>(t);
    const float dy = (p[1] + lift) - CallRegistered<&camera::CameraGetTargetLookAtY>(t);
    const float dx = p[0] - CallRegistered<&camera::CameraGetTargetLookAtX>(t);
    const float ox = CallRegistered<&camera::CameraGetTargetLookAtX>(t);
    const float oy = CallRegistered<&camera::CameraGetTargetLookAtY>(t);
    const float oz = CallRegistered<&camera::CameraGetTargetLookAtZ>(t);
    CallVirtual<void>(t.Address(), 17, ox + s * dx, oy + s * dy, oz + s * dz);
    CallRegistered<&camera::CameraSetEnabled>(t);
    CallVirtual<void>(t.Address(), 28, PadRecordOf(r));
}

// Continuation kind 2: a character whose status allows it, other than the
// current one while there are two or more.
int32_t DrawSelectableCharacter(int32_t current) {
    int32_t selectable = 0;
    for (int32_t id = 0; id < kCharacterIdCount; ++id)
        if (CallRegistered<&progress::GetCharacterEntryStatusA>(id) > 1) ++selectable;
    // Departure: with none selectable the draw would never end (the console drew for
    // ever): no character.
    if (selectable == 0) return -1;
    for (;;) {
        const double drawn = static_cast<double>(CallRegistered<&framework::RandomFloatA>()) *
                             static_cast<double>(LoadFloat(kCharacterDrawScale));
        const int32_t id = drawn >= 2147483647.0 ? 0x7FFFFFFF : static_cast<int32_t>(drawn);
        if (CallRegistered<&progress::GetCharacterEntryStatusA>(id) > 1 && (selectable < 2 || id != current)) return id;
    }
}

void ContinueAfterTheScene(GuestPtr<FighterRecord> r) {
    GameState& game = *GetGameState();
    const int32_t character = r->characterId;
    const int32_t kind = game.word2E0;
    int32_t id = -1;
    switch (kind) {
        case 0:
            // The step's bout follows the selection (see kCharacterSceneShownAddress).
            Store32(kCharacterSceneShownAddress, 1);
            r->word4BDC = 2;
            CallRegistered<&StartFightersForMatch>(2, -1);
            return;
        case 1: {
            const int32_t choice = CallRegistered<&GetCharacterChoice>(r.Address(), character);
            CallRegistered<&fight::SetFighterLookAndCommit>(r.Address(), character, choice);
            if (character != kNoLookCharacter)
                r->short8C = static_cast<int16_t>(CallRegistered<&flow::PickRandomByStatus>(r->colourA, 0u, 0u));
            SetSceneState(kSceneStateTransition, kSceneStateShowcase);
            return;
        }
        case 2:
            id = DrawSelectableCharacter(character);
            break;
        case 3:
        case 4:
        case 5:
            id = CallRegistered<&fight::FindNextAvailableCharacter>(character, kind == 3 ? 0 : (kind == 4 ? 2 : 1), 3);
            break;
        default:
            return;
    }
    if (id == -1) return;
    const int32_t look = CallRegistered<&GetCharacterChoice>(r.Address(), id);
    CallRegistered<&fight::SetFighterLook>(r.Address(), id, look, -1);
    r->short8C = static_cast<int16_t>(CallRegistered<&flow::PickRandomByStatus>(r->colourA, 0u, 0u));
    CallRegistered<&progress::SelectStage>(CallRegistered<&GetCharacterSceneMusicId>(r->characterId), 0);
    CallRegistered<&SetMatchPhase>(2);
    CallRegistered<&sound::StopMusic>();
}

}  // namespace

int32_t SceneStateCharacterScene() {
    GameState& game = *GetGameState();
    const camera::ControllerPtr main = camera::MainCameraController();
    const camera::NodePtr t(CallVirtual<GuestAddress>(main.Address(), 5, kCloseCameraChild));
    GuestPtr<FighterRecord> r =
        game.attractFlag == kDemoShowcase ? GetFighterRecord(0) : GuestPtr<FighterRecord>(game.controllingPlayer);
    // Departure: without a fighter to show there is no scene (the console read through address 0).
    if (!r) return 0;
    if (game.stateFrames == 0) {
        if (GuestPtr<render::LightEnvironment> light = render::LightEnvironmentPointer()) light->characterSceneFlag = 1;
        CallRegistered<&SetInputReleaseFlag>();
        CallRegistered<&fight::StartMatchTasks>();
        if (game.attractFlag == 0) {
            CallRegistered<&SetSceneKindForMode>(kSceneKindWordAddress, 3);
            if (game.previousState == kSceneStateShowcase || game.previousState == kSceneStateTransition) {
                const float c = LoadFloat(kChangeMusicLevelStart);
                CallRegistered<&framework::FadeStart>(2, 60, c, c, c);
                CallRegistered<&PlaceFighterForCharacterScene>(r.Address());
            } else {
                CallRegistered<&StartCharacterScene>(r.Address());
            }
            camera::SetupCharacterSceneCamera();
        } else {
            CallRegistered<&StartCharacterScene>(r.Address());
            CallRegistered<&camera::SetupCameraFromDefaults>(main, kCloseCameraChild, 1, PadRecordOf(r), 0.0f,
                                                             LoadFloat(kChildWeight));
            CallRegistered<&camera::SwitchCameraChild>(main, 3);
            if (t) {
                CallRegistered<&camera::CameraSetEnabled>(t);
                CallRegistered<&camera::CameraSetTargetPitch>(t, LoadFloat(image::kDemoFocusX));
                CallRegistered<&camera::CameraSetTargetYaw>(t, 0.0f);
                CallRegistered<&camera::CameraSetTargetRoll>(t, 0.0f);
                CallRegistered<&camera::CameraSetTargetDistance>(t, LoadFloat(kDemoViewAngle));
                CallRegistered<&camera::CameraSetModeTwo>(t);
                CallRegistered<&camera::CameraSetFloorHeight>(t, LoadFloat(kDemoFloorHeight));
            }
        }
        const int32_t character = r->characterId;
        // Departure: a character outside the table keeps no choice (the console wrote past it).
        if (character >= 0 && character < kCharacterIdCount) {
            be<int16_t>& entry = GetCharacterChoiceTable()->choices[character];
            const int32_t value = entry == -1 ? int32_t{r->appearanceSelector} : int32_t{entry};
            entry = static_cast<int16_t>(value + 1);
        }
    }
    if (t) FollowWithTheCamera(t, r);
    GuestPtr<input::PadInputRecord> pad = input::BlockPadRecord(r->padNumber);
    const bool skip = game.sceneHold == 0 && pad && (pad->pressed & kSceneSkipButtons) != 0 && game.attractFlag == 0;
    const int32_t e = game.sceneLength;
    const int32_t fadeFrom = e - kSceneFadeFrames;
    if (game.stateFrames <= fadeFrom && (game.stateFrames == fadeFrom || skip)) {
        game.stateFrames = fadeFrom;
        const float c = skip ? 0.0f : 1.0f;
        CallRegistered<&framework::FadeStart>(1, kSceneFadeFrames, c, c, c);
        if (game.attractFlag == 0) {
            CallRegistered<&SetSceneKindForMode>(kSceneKindWordAddress, 6);
            if (game.word2E0 != 1)
                CallRegistered<&sound::SetMusicVolume>(LoadFloat(kChangeMusicLevelStart), 0.0f, 118, 1);
        }
    }
    if (game.stateFrames >= e) {
        if (game.attractFlag == kDemoShowcase) CallRegistered<&RequestModeChange>(kFlowModeTitle, 0);
        else ContinueAfterTheScene(r);
    }
    return 0;
}
GUEST_ROUTINE_AT(0x821B8138, SceneStateCharacterScene);

void PutBackFighterChangeFog() {
    if (Load32(kFogSavedAddress) == 0) return;
    Store32(kFogSavedAddress, 0);
    if (GuestPtr<render::LightEnvironment> light = render::LightEnvironmentPointer())
        light->fogEnable = Steps().savedFog != 0 ? 1u : 0u;
}

int32_t SceneStateFighterChange() {
    GameState& game = *GetGameState();
    SceneStepWords& steps = Steps();
    GuestPtr<FighterRecord> f0 = GetFighterRecord(0), f1 = GetFighterRecord(1);
    if (game.stateFrames == 0) {
        CallRegistered<&sound::SetMusicVolume>(LoadFloat(kChangeMusicLevelStart), LoadFloat(kChangeMusicTarget), 30, 0);
        CallRegistered<&sound::RestartCategory3Sound51>();
        steps.step = 0;
        steps.fighterIndex = 0;
        steps.stepFrames = 0;
        game.short22 = static_cast<int16_t>(game.word1F0);
        CallRegistered<&ResetRoundState>(1);
        if (f0->lookApplied == 0) steps.fighterIndex = 1;
        if (const GuestAddress object = Load32(effects::kThirdDisplayObjectWord))
            Store32(object + kChangeCameraObjectWordOffset, 0);
        game.short134 = 0;
        CallRegistered<&fight::ClearSpawnedObjects>(GuestAddress{0});
        CallRegistered<&fight::ClearSpawnedObjects>(f0.Address());
        CallRegistered<&fight::ClearSpawnedObjects>(f1.Address());
        for (GuestPtr<FighterRecord> f : {f0, f1}) {
            if (f->lookApplied != kChangeBankToLoad) continue;
            CallRegistered<&sound::LoadSoundBank>(f.Address(), 0, framework::GetAlternatingSceneBuffer(-1));
            f->lookApplied = kChangeBankLoaded;
        }
        CallRegistered<&SetSceneKindForMode>(kSceneKindWordAddress, 6);
        game.sceneLength = ScaledFrames(LoadFloat(kChangeLength));
        if (GuestPtr<render::LightEnvironment> light = render::LightEnvironmentPointer()) {
            steps.savedFog = static_cast<int32_t>(static_cast<uint32_t>(light->fogEnable));
            light->fogEnable = 0;
            Store32(kFogSavedAddress, 1);
        }
    }

    GuestPtr<FighterRecord> f = NextChange();
    if (!f) steps.step = 2;
    const bool character19 = CallRegistered<&IsCharacter19Active>() != 0;
    if (steps.step == 0) {
        StartTransition();
        steps.stepFrames = 0;
        ChangeCharacter(f, 1, character19);
        if (f->opponent) ChangeCharacter(f->opponent, character19 ? 1 : 0, character19);
        steps.step = 1;
        CallRegistered<&fight::ResetFighterMotion>(f.Address(), 0);
        CallRegistered<&PositionFightersForStage>(-1, -1, -1);
        f->optionReactionGauge = 0.0f;
        f->groundBlend = 0.0f;
    }
    if (steps.step == 1) {
        if (game.gameMode == kGameModeMap) {
            if (f.Address() == game.controllingPlayer) CallRegistered<&frontend::DrawOwnInfoPanel>();
            else CallRegistered<&frontend::DrawOpponentInfoPanel>();
        } else if (game.modeSetB != 0) {
            CallRegistered<&DrawFighterNameBanner>(f.Address());
        }
        if (steps.stepFrames == 1) {
            if (!character19)
                CallRegistered<&camera::RunCameraCommand>(
                    f.Address(), 2, 0, f->byteVariables[kCameraVariantVariable] != 0 ? 1 : 0, GuestAddress{0});
            else SetUpCharacter19Camera();
        }
        steps.stepFrames = steps.stepFrames + 1;
        if (steps.stepFrames >= ScaledFrames(LoadFloat(kChangeShowLength))) {
            f->lookApplied = 0;
            steps.step = 0;
            steps.stepFrames = 0;
            steps.fighterIndex = steps.fighterIndex + 1;
        }
    } else if (steps.step == 2) {
        game.stateFrames = game.sceneLength;
    }
    if (character19 && f) SweepCharacter19Camera(f);

    if (game.restartWord != 0) return 0;
    const int32_t before = game.stateFrames;
    CheckSceneSkip(game.sceneLength);
    if (game.stateFrames != before) {
        // A skip: no change is left for a later pass.
        f0->lookApplied = 0;
        f1->lookApplied = 0;
    }
    if (game.stateFrames >= game.sceneLength) {
        SetSceneState(kSceneStateRoundStart, -1);
        if (game.short0A != 0) {
            if (GuestPtr<framework::TaskNode> task{Load32(kSceneMenuTaskAddress)}) {
                Store32(kSceneMenuTaskAddress, 0);
                task->command = 1;
            }
        }
        PutBackFighterChangeFog();
    }
    return 0;
}
GUEST_ROUTINE_AT(0x821BA3F8, SceneStateFighterChange);

namespace {

// Game-image data of the special bout.
constexpr int32_t kSpecialCharacter = 19;
constexpr int32_t kSpecialStage = 11;
constexpr int32_t kSpecialMusic = 0x8026;
constexpr int32_t kSpecialModeResources = 2;
constexpr int32_t kFadeOutCount = 150;
constexpr int32_t kStageCount = 180;
constexpr int32_t kFadeInCount = 182;

// Frames the current step of the special bout or the preset entrance has
// waited (a word of the scene flow's data page).
constexpr GuestAddress kStepWaitFramesAddress = kSceneFlowDataPage + 0x104;

GuestAddress ChangePopUpDoneAddress() {
    return kModeControlAddress + static_cast<GuestAddress>(offsetof(ModeControl, popupDone));
}

// Counts a frame of a step's wait; true once the wait has held for the limit,
// logged once with what it waited for.
bool WaitedTooLong(const char* state, const char* what) {
    const int32_t waited = static_cast<int32_t>(Load32(kStepWaitFramesAddress)) + 1;
    Store32(kStepWaitFramesAddress, static_cast<uint32_t>(waited));
    if (waited < kSceneStepWaitLimit) return false;
    ZUK_LOG_WARN("game", "{}: still waiting for {} after {} frames; going on", state, what, waited);
    return true;
}
void NextStep(int32_t step) {
    Steps().step = step;
    Steps().stepFrames = -1;
    Store32(kStepWaitFramesAddress, 0);
}

void SetBothHoldFlags(uint8_t value) {
    GetFighterRecord(0)->holdFlag = value;
    GetFighterRecord(1)->holdFlag = value;
}

// Both fighters back at their start, standing at the stage centre.
void PlaceBothAtTheCentre() {
    CallRegistered<&fight::ResetFighterMotion>(fight::kFighterRecord0Address, 0);
    CallRegistered<&fight::ResetFighterMotion>(fight::kFighterRecord1Address, 0);
    CallRegistered<&PositionFightersForStage>(-1, -1, -1);
    for (int i = 0; i < 2; ++i) {
        GuestPtr<FighterRecord> f = GetFighterRecord(i);
        CallRegistered<&fight::ApplyFighterRoundParams>(f.Address(), 0.0f, static_cast<float>(f->rootHeight), 0.0f,
                                                        0.0f);
    }
}

// Holds the frame count where it was (never below 1, so the first-frame steps
// do not come again).
void HoldFrameCount() {
    GameState& game = *GetGameState();
    const int32_t held = game.stateFrames - 1;
    game.stateFrames = held < 1 ? 1 : held;
}

}  // namespace

int32_t SceneStateSpecialBout() {
    GameState& game = *GetGameState();
    SceneStepWords& steps = Steps();
    ModeControl& modes = *GetModeControl();
    const GuestAddress o = game.opponentFighter;
    if (game.stateFrames == 0) {
        CallRegistered<&SetSceneKindForMode>(kSceneKindWordAddress, 6);
        CallRegistered<&sound::StopAllPlayerSounds>(0);
        CallRegistered<&fight::ClearGameStateShort10>();
        game.sceneLength = ScaledFrames(LoadFloat(image::kSpecialBoutLength));
        CallRegistered<&fight::SetFighterOptionWords>(fight::kFighterRecord0Address, 1, -1, -1);
        CallRegistered<&fight::SetFighterOptionWords>(fight::kFighterRecord1Address, 1, -1, -1);
        steps.step = 0;
        steps.stepFrames = 0;
        Store32(kStepWaitFramesAddress, 0);
        modes.popupDone = 0;
        CallRegistered<&text::StartHudObject>(render::kSpriteColourPresetsAddress, ChangePopUpDoneAddress());
    }
    bool busy = true;
    if (steps.step == 0) {
        if (modes.popupDone == -1 || WaitedTooLong("special bout", "the pop-up to close")) {
            CallRegistered<&fight::ResetFighterForRound>(GetFighterRecord(0), GuestPtr<FighterRecord>());
            CallRegistered<&fight::ResetFighterForRound>(GetFighterRecord(1), GuestPtr<FighterRecord>());
            CallRegistered<&fight::LoadModeResources>(kSpecialModeResources);
            if (o != 0) CallRegistered<&fight::SetFighterLookAndCommit>(o, kSpecialCharacter, 0);
            NextStep(1);
        }
    } else if (steps.step == 1) {
        const bool ready = CallRegistered<&fight::IsModeSceneReady>() != 0 &&
                           (o == 0 || CallRegistered<&fight::EvaluateFighterRule>(GuestPtr<FighterRecord>(o), 1) != 0);
        if (ready || WaitedTooLong("special bout", "the mode sounds and the opponent")) {
            modes.popupDone = 1;
            CallRegistered<&fight::ApplyModeParameters>(kSpecialModeResources);
            PlaceBothAtTheCentre();
            NextStep(2);
        }
    } else if (steps.step == 2) {
        busy = false;
        const int32_t n = steps.stepFrames;
        if (n <= 1) {
            if (o != 0) {
                CallRegistered<&fight::ClearSpawnedObjects>(o);
                CallRegistered<&fight::SpawnModeObjectSet>(o);
                CallRegistered<&fight::SetFighterOptionWords>(o, 1, -1, -1);
            }
        } else if (n == kFadeOutCount) {
            CallRegistered<&framework::FadeStart>(1, 30, 1.0f, 1.0f, 1.0f);
        } else if (n == kStageCount) {
            CallRegistered<&progress::SelectStage>(kSpecialStage, 0);
            steps.stepFrames = n + 1;
        } else if (n == kFadeInCount) {
            const float c = LoadFloat(kChangeMusicLevelStart);
            CallRegistered<&framework::FadeStart>(2, 30, c, c, c);
            CallRegistered<&sound::SetEffectLevelClamped>(1.0f);
            CallRegistered<&sound::PlayMusicForMode>(kSpecialMusic, 0, 0);
            CallRegistered<&progress::ClearModeWord1560>();
        }
    }
    if (CallRegistered<&progress::IsStageReady>() == 0) busy = true;
    if (busy) {
        CallRegistered<&camera::SetCameraFlag>();
        if (steps.step == 2) SetBothHoldFlags(1);
        HoldFrameCount();
        return 0;
    }
    CallRegistered<&camera::ClearCameraFlag>();
    SetBothHoldFlags(0);
    steps.stepFrames = steps.stepFrames + 1;
    if (game.restartWord != 0) return 0;
    CheckSceneSkip(game.sceneLength);
    if (game.stateFrames >= game.sceneLength) {
        if (o != 0) GuestPtr<FighterRecord>(o)->loadState3 = 1;
        CallRegistered<&fight::LoadModeDefaultsFromTable>();
        CallRegistered<&fight::ForwardToParamReset>();
        Store32(kSpecialBoutSetUpAddress, 1);  // its win closes the course (see the round result)
        CallRegistered<&ResetForNextBout>();
    }
    return 0;
}
GUEST_ROUTINE_AT(0x821BAC80, SceneStateSpecialBout);

namespace {

// Game-image data of the preset entrance.
constexpr GuestAddress kPresetEntranceLength = image::kAt820075A0;
constexpr int32_t kPresetModeResources = 3;
constexpr uint8_t kPresetOutcome = 5;
constexpr int32_t kPopUpOpening = 1;
constexpr int32_t kPopUpOpen = 2;

}  // namespace

int32_t SceneStatePresetEntrance() {
    GameState& game = *GetGameState();
    SceneStepWords& steps = Steps();
    const GuestAddress q = game.opponentFighter;
    const int32_t hud = CallRegistered<&text::GetCurrentHudObjectState>();
    if (hud == kPopUpOpening) {
        game.stateFrames = -1;
        return 0;
    }
    if (game.stateFrames == 0) {
        game.boutNumber = static_cast<int16_t>(game.word204);
        CallRegistered<&PrepareNextMatch>();
        game.outcomeCode = kPresetOutcome;
        CallRegistered<&fight::ClearGameStateShort10>();
        CallRegistered<&sound::SetMusicVolume>(LoadFloat(kChangeMusicLevelStart), 0.0f, 30, 1);
        CallRegistered<&sound::StopAllPlayerSounds>(0);
        CallRegistered<&fight::ClearGameStateShort10>();
        game.short134 = 0;
        steps.step = 0;
        steps.stepFrames = 0;
        Store32(kStepWaitFramesAddress, 0);
        game.sceneLength = ScaledFrames(LoadFloat(kPresetEntranceLength));
    }
    if (steps.step == 0 || steps.step == 1) {
        if (steps.step == 0 && (hud == kPopUpOpen || WaitedTooLong("preset entrance", "the pop-up to open"))) {
            CallRegistered<&fight::LoadModeResources>(kPresetModeResources);
            NextStep(1);
        }
        if (steps.step == 1) {
            const bool ready =
                CallRegistered<&fight::IsModeSceneReady>() != 0 &&
                (q == 0 || CallRegistered<&fight::EvaluateFighterRule>(GuestPtr<FighterRecord>(q), 1) != 0);
            if (ready || WaitedTooLong("preset entrance", "the mode sounds and the other fighter")) {
                if (q != 0) CallRegistered<&fight::ResetFighterPartState>(GuestPtr<FighterRecord>(q));
                GetModeControl()->popupDone = 1;
                CallRegistered<&fight::ApplyModeParameters>(kPresetModeResources);
                PlaceBothAtTheCentre();
                NextStep(2);
            }
        }
        CallRegistered<&camera::SetCameraFlag>();
        if (steps.step == 2) SetBothHoldFlags(1);
        HoldFrameCount();
        return 0;
    }
    if (steps.step != 2) return 0;
    if (steps.stepFrames < 2 && q != 0) {
        CallRegistered<&fight::ClearSpawnedObjects>(q);
        CallRegistered<&fight::SpawnModeObjectSet>(q);
    }
    CallRegistered<&camera::ClearCameraFlag>();
    SetBothHoldFlags(0);
    steps.stepFrames = steps.stepFrames + 1;
    CheckSceneSkip(game.sceneLength);
    if (game.stateFrames >= game.sceneLength) {
        if (game.gameMode == kGameModeTeam) SetSceneState(kSceneStateTransition, kSceneStateModeEnd);
        else SetSceneState(kSceneState14, -1);
    }
    return 0;
}
GUEST_ROUTINE_AT(0x821BD1A8, SceneStatePresetEntrance);

}  // namespace game::flow
