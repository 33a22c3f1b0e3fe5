// Game reset and return requests; the construction of the fighter records'
// members.
#include "game/effects/stage/ambient_effects.h"
#include "game/flow/match/online_hooks.h"
#include "game/flow/modes/game_reset.h"

#include "game/camera/camera_work.h"
#include "game/frontend/menus/object_lists.h"
#include "game/fight/records/fighter_reset.h"
#include "game/fight/records/fighter_round_setup.h"
#include "game/fight/tasks/character_setup.h"
#include "game/fight/tasks/fighter_setters.h"
#include "game/framework/game_state_fields.h"
#include "game/fight/skeleton/pose_setup.h"
#include "game/flow/match/character_tables.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/scene_records.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/flow/scenes/scene_state.h"
#include "game/framework/accessors.h"
#include "game/framework/math/math_matrix.h"
#include "game/sound/voice_sequence.h"
#include "game/framework/fade.h"
#include "game/framework/math/math_routines.h"
#include "game/frontend/menus/screens.h"
#include "game/input/pad_state.h"
#include "game/input/rumble.h"
#include "game/frontend/lobby/online_screens.h"
#include "game/frontend/menu_flow/frontend_tasks.h"
#include "game/frontend/menus/menu_support.h"
#include "game/online/session/online_manager.h"
#include "game/opponent/cpu_session.h"
#include "game/records/image_constants.h"
#include "game/progress/session.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"
#include "game/records/vectors.h"
#include "game/render/frame/render_tasks.h"
#include "game/render/model_instance.h"
#include "game/render/view_records.h"
#include "game/sound/sound_requests.h"
#include "game/text/hud_popup.h"
#include "game/text/text_tables.h"
#include "game/flow/match_rules/stage_rules.h"
#include "game/progress/unlocks/unlock_scene.h"
#include "game/progress/unlocks/unlock_table.h"

namespace game::flow {

namespace {

constexpr uint32_t kFighterRecordStride = fight::kFighterRecord1Address - fight::kFighterRecord0Address;
// The front end's side-enable word: no front-end page counts as open at 0.
constexpr uint32_t kResetPair = 0xC000;

// Fields of a fighter record that the session reset writes (the fighter
// code owns their meaning).
void Put8(GuestAddress fighter, uint32_t offset, uint8_t value) { Store8(fighter + offset, value); }
void Put16(GuestAddress fighter, uint32_t offset, uint16_t value) { Store16(fighter + offset, value); }
void Put32(GuestAddress fighter, uint32_t offset, uint32_t value) { Store32(fighter + offset, value); }

void ResetFighterForSessionSteps(int side) {
    GuestAddress f = fight::kFighterRecord0Address + kFighterRecordStride * static_cast<uint32_t>(side);
    GetGameState()->sideWords[side] = 0;
    Put32(f, 0x74, 0);
    Put8(f, 3, 0);
    for (uint32_t offset : {0x4BDCu, 0x4CFCu, 0x4CDCu, 0x4CD4u}) Put32(f, offset, 0);
    Put8(f, 5, 0);
    Put8(f, 6, 2);
    for (uint32_t offset : {0x153Cu, 0x1540u, 0x1538u, 0x4B98u, 0x78u}) Put32(f, offset, 0);
    Put16(f, 0x8C, 1);
    Put32(f, 0x4B9C, 9999);
    Put32(f, 0x15FC, 0);
    Put32(f, 0x1848, 1);
    Put32(f, 0x1878, 0);
    Put32(f, 0x358, 0);
    opponent::PrepareCpuForFighter(f);
    fight::ClearFighterBlock19272(f);
    fight::ClearFighterBlock19312(f);
    Put16(f, 0x154C, 0);
    for (uint32_t offset : {0x1530u, 0x1558u, 0x4560u}) Put32(f, offset, 0);
    Put32(f, 0x4564, 1);
    Put32(f, 0x4350, 0);
    Put32(f, 0x455C, 0);
    for (uint32_t offset : {0x1848u, 0x1850u, 0x1854u, 0x184Cu}) Put32(f, offset, 1);
    Put32(f, 0x10, 0);
    Put32(f, 0x0C, 0);
    fight::SetFighterOptionWords(f, 0, 0, 0);
    fight::ResetFighterFloatSlots(f);
    Put32(f, 0x4350, 0);
    fight::SetFighterControlKind(f, 2);
    fight::ClearFighterSoundRequest(f);
}

// Steps 1 to 3 of the start reset, shared with the system return.
void ResetForStartCommon() {
    SetTitleReturnFlag(0);
    render::ViewRecordAt(0)->pendingFlags[1] = 1;
    render::ViewRecordAt(0)->pendingFlags[0] = 1;
    render::ViewRecordAt(3)->pendingFlags[1] = 0;
    render::ViewRecordAt(3)->pendingFlags[0] = 0;
    input::PadTime()->frameFlags[2] = 1;  // guest 0x825B3A5D
    CallRegistered<&frontend::ClearObjectListFlags>();
    frontend::SetAllScreensState512();
    camera::InitCameraWorkRecords();
    GetModeControl()->popupDone = -2;
}

}  // namespace

void ResetGameSession() {
    GameState& game = *GetGameState();
    SetInputReleaseFlag();
    SetMatchPhase(0);
    fight::ClearGameStateShort10();
    SetSceneKindForMode(kSceneKindWordAddress, 0);

    game.playerCount = 0;
    game.attractFlag = 0;
    game.word168 = 1;
    game.word24 = 0;
    game.gameMode = kGameModeArcade;
    game.word2E0 = 0;
    game.word160 = 0;
    game.roundResult = kRoundResultNone;
    game.byte14 = 0;
    game.outcomeCode = 0;
    game.word21C = 0;
    game.short0A = 0;

    progress::ClearStateFlag1AA();
    progress::ResetProgressForSession();
    Store32(fight::kPlayerSetupTableAddress, 0);
    frontend::ResetFrontEndStateBlock();
    SetTitleReturnFlag(1);
    game.short134 = 0;

    SetSceneState(kSceneStateIdle, -1);
    framework::SetGameSubMode(1);
    progress::ClearModeWord1560();
    game.restartWord = 0;
    game.word220 = -1;
    ClearCharacterChoiceTable();

    Store8(render::kSceneTimeStopAddress, 0);
    input::PadTime()->frameFlags[2] = 1;  // guest 0x825B3A5D
    text::SetHudObjectCancel(kModeControlAddress + static_cast<GuestAddress>(offsetof(ModeControl, popupDone)));
    flow::ClearStageCooldowns();
    game.word12C = 1;
    game.word258 = 0;

    ResetFighterForSessionSteps(0);
    ResetFighterForSessionSteps(1);

    Store32(effects::kThirdDisplayObjectWord, 0);
    input::StopPadVibration();

    AssignPlayerSides();
    Store32(fight::kPlayerSetupTableAddress, 0);
    sound::ClearSceneVoiceState();
    StopSoundsIfActive();
    ClearFightHudWord();
}
GUEST_ROUTINE_AT(0x821D4B60, ResetGameSession);

void ConstructFighterSubRecord(GuestAddress sub) {
    for (uint32_t j = 0; j < 5; ++j) {
        GuestAddress element = sub + 688 + 128 * j;
        StoreFloat(element + 12, LoadFloat(image::kZero));
        Store32(element + 0, image::kFighterElementVtable);
        Store32(element + 4, 0);
        Store32(element + 8, 0);
        Store64(element + 16, 0);
    }
    StoreFloat(sub + 36, 0.0f);
    for (uint32_t offset = 0; offset < 8; offset += 2) Store16(sub + offset, 0);
    for (uint32_t offset = 8; offset <= 32; offset += 4) Store32(sub + offset, 0);
}
GUEST_ROUTINE_AT(0x821D4DC8, ConstructFighterSubRecord);

GuestAddress ConstructFighterRecordMembers(GuestAddress fighter) {
    ConstructFighterSubRecord(fighter + 10984);
    fight::ConstructPoseState(fighter + 12320);
    render::ClearModelInstance(fighter + 19496);
    render::ClearModelInstance(fighter + 19552);
    render::ClearModelInstance(fighter + 19608);
    return fighter;
}
GUEST_ROUTINE_AT(0x821D4E38, ConstructFighterRecordMembers);

GuestAddress DestroyFighterRecordMembers(GuestAddress fighter) {
    CallRegistered<&render::DestroyModelInstance>(fighter + 19608);
    CallRegistered<&render::DestroyModelInstance>(fighter + 19552);
    CallRegistered<&render::DestroyModelInstance>(fighter + 19496);
    for (uint32_t offset : {16184u, 16096u, 16008u, 15920u, 15032u, 14856u, 14680u, 14504u, 14328u, 14152u, 12184u,
                            12056u, 11928u, 11800u, 11672u})
        Store32(fighter + offset, kBaseObjectVtable);
    return fighter + 11672;
}
GUEST_ROUTINE_AT(0x821D4E88, DestroyFighterRecordMembers);

void ResetGameForStart(int32_t flag) {
    ResetForStartCommon();
    if (flag == 0) {
        framework::FadeStop();
        framework::DimReset();
        text::ResetTextGlobals();
        for (GuestAddress f : {fight::kFighterRecord0Address, fight::kFighterRecord1Address}) {
            for (uint32_t i = 0; i < kFighterMatrixCount; ++i)
                framework::Mat44Identity(GuestPtr<framework::Matrix44>(f + kFighterMatrixOffset + 64 * i));
        }
    }
    ClearPadLatchPair();
    ResetGameSession();
}
GUEST_ROUTINE_AT(0x821D4F10, ResetGameForStart);

uint32_t RunSystemReturn() {
    ModeControl& control = *GetModeControl();
    int32_t subState = control.systemSubState;
    if (subState == 0 || subState == 3) return 0;
    if (subState == 1) {
        control.requestedMode = kFlowModeTitle;
        EndModeTask(30);
    } else if (subState == 2) {
        control.requestedMode = kFlowModeSystemReturn;
        EndModeTask(30);
    }
    sound::ResetSoundChannels();
    online::RequestOnlineStop(online::GetOnlineManager());
    frontend::ClearRecentIds();
    Store8(kOnlineSessionEndedAddress, 0);
    online::ClearOnlineEvents(online::GetOnlineManager());
    ModeFlowEvents& events = *GetModeFlowEvents();
    for (int pad = 3; pad >= 0; --pad) events.holdCounters[pad] = -1;
    events.resetRequest = 0;
    events.pendingModeSixteen = 0;
    events.heldReset = 0;
    ResetForStartCommon();
    ClearPadLatchPair();
    ResetGameSession();
    ClearTitleReturnPress();
    return 1;
}
GUEST_ROUTINE_AT(0x821D4FE8, RunSystemReturn);

void ResetSessionForMode() {
    ResetGameSession();
    SetSceneKindForMode(kSceneKindWordAddress, 0);
    Store32(kSessionWordAddress, 0);
    camera::InitCameraWorkDefaults();
}
GUEST_ROUTINE_AT(0x821D5140, ResetSessionForMode);

uint32_t CheckResetRequests() {
    ModeFlowEvents& events = *GetModeFlowEvents();
    int32_t request = events.resetRequest;
    for (int32_t pad = 0; pad < 2; ++pad) {
        if (CheckResetHoldCombo(pad) == 0) continue;
        input::PadInputRecord& record = input::PadTime()->input.slots[pad];
        record.held = record.held & ~kResetPair;
        record.pressed = record.pressed & ~kResetPair;
        events.heldReset = 1;
        request = 1;
    }
    events.resetRequest = request;
    if (input::PadTime()->invitationPending == 1) {
        int32_t mode = GetModeControl()->currentMode;
        bool fixed = false;
        for (int32_t m : {kFlowModeBootLoad, kFlowMode2, kFlowMode3, kFlowModeSystemReturn, kFlowModeTitle,
                          kFlowModeChallengerEntry, kFlowModeMatch, kFlowModeSelection, kFlowModeDefaultA,
                          kFlowModeDefaultB, kFlowModeAfterJobB, kFlowModeAfterJobA, kFlowModeFrontEndEntry})
            fixed |= mode == m;
        if (!fixed) {
            if (GetModeControl()->systemSubState == 3) GetModeControl()->systemSubState = 1;
            events.resetRequest = 1;
            request = 1;
        }
    }
    if (request != 0) return RunSystemReturn();
    if (events.pendingModeSixteen != 0) {
        events.pendingModeSixteen = 0;
        CallRegistered<&progress::RequestModeSixteen>(5);
    }
    return 0;
}
GUEST_ROUTINE_AT(0x821D5188, CheckResetRequests);

}  // namespace game::flow
