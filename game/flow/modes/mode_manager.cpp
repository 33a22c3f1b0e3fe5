// The game-flow root and the mode manager's update; the input gate query.
#include "game/flow/modes/mode_manager.h"

#include "game/effects/effect_draw_layers.h"
#include "game/effects/effect_globals.h"
#include "game/effects/fighters/fighter_script.h"
#include "game/effects/fighters/character_effects.h"
#include "game/fight/objects/object_control.h"
#include "game/frontend/in_match/match_screens.h"
#include "game/flow/match/fighter_pair.h"
#include "game/flow/modes/attract_modes.h"
#include "game/flow/modes/game_reset.h"
#include "game/flow/modes/memory_modes.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/play_record.h"
#include "game/flow/scene_records.h"
#include "game/flow/scenes/character_scene.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/framework/fade.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/frontend/menus/menu_panels.h"
#include "game/frontend/menus/screens.h"
#include "game/input/pad_state.h"
#include "game/online/session/online_manager.h"
#include "game/opponent/cpu_session.h"
#include "game/platform/empty_routines.h"
#include "game/platform/files/file_read.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/progress/unlocks/achievements.h"
#include "game/progress/session.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/records/player_setup.h"
#include "game/text/text_tables.h"
#include "zuk/log.h"
#include "game/frontend/pages/cell_queries.h"

namespace game::flow {

using framework::TaskNode;

namespace {

constexpr uint32_t kModeTaskFlags = 0x40;
constexpr int32_t kModeTaskPriority = 10;
constexpr uint32_t kManagerCounterLimit = 0x10000000;
// Game-image floats 0.0 and 1.0.
// Fields of the fade object (the screen-effect record).
constexpr uint32_t kFadeColourOffset = 0x8C;
constexpr uint32_t kFadeValueOffset = 0x98;
constexpr uint32_t kFadeOpacityOffset = 0xBC;
// The match defaults' word in each fighter record.
constexpr uint32_t kFighterMatchDefaultOffset = 17772;
constexpr int32_t kMatchDefault = 60;
// The mode condition class's own vtable (game-image data).
constexpr uint32_t kModeConditionVtable = image::kAt8201346C;

}  // namespace

void UpdateModeManager(GuestPtr<TaskNode> node) {
    (void)node;
    ModeControl& control = *GetModeControl();
    if (CheckResetRequests() == 0) ProcessModePadInput();
    control.framesInMode = control.framesInMode + 1;
    TickPlayRecordTime(kPlayRecordAddress);

    GuestPtr<TaskNode> manager = framework::Scheduler()->current;
    if (manager->childCount == 0 && platform::IsArchiveReadBusy() == 0) {
        if (control.requestedMode == kFlowModeNone) ChooseDefaultMode();
        // The old mode's task has ended: scene-bound tasks have no parent until
        // the new mode names one.
        Store32(kSceneParentTaskAddress, 0);
        control.previousMode = static_cast<int32_t>(control.currentMode);
        int32_t mode = control.requestedMode;
        control.currentMode = mode;
        control.framesInMode = 0;
        GuestAddress end = GetModeEndRoutine(mode);
        GuestAddress update = GetModeUpdateRoutine(mode);
        GuestAddress start = GetModeStartRoutine(mode);
        GuestAddress name = GetModeTaskName();
        GuestPtr<TaskNode> task =
            framework::SpawnTask(manager, kModeTaskFlags, kModeTaskPriority, name, start, update, end);
        if (task) {
            task->descriptor = framework::kGenericTaskDescriptorAddress;
            framework::StartTaskNow(task);
        }
        control.modeTask = task;
        ZUK_LOG_INFO("core", "Mode {} starts", mode);
        // A failed spawn leaves the level as it was; the next frame tries again.
        if (task) control.modeTaskLevel = static_cast<int32_t>(task->level);
    }

    if (GuestAddress online = online::GetOnlineManager()) online::UpdateOnlineManager(online);
    frontend::UpdatePauseControl(kSceneKindWordAddress);
    framework::FadeUpdate();
    if (GetGameState()->pauseWord == 0) control.framesInMode = control.framesInMode + 1;
    uint32_t counter = manager->word44 + 1;
    manager->word44 = counter > kManagerCounterLimit ? 1u : counter;
}
GUEST_ROUTINE_AT(0x821D5338, UpdateModeManager);

void StartGameFlow(GuestPtr<TaskNode> node) {
    (void)node;
    ModeControl& control = *GetModeControl();
    GameState& game = *GetGameState();
    effects::SetUpEffectDrawLayers();
    control.defaultModeRuns = 0;
    InitModeMemory();

    SetSceneKindForMode(kSceneKindWordAddress, 0);
    text::ResetTextGlobals();
    progress::ClearStatusTable();
    frontend::InitFrontEndNameBuffers();
    input::PadTime()->frameFlags[1] = 1;  // guest 0x825B3A5C
    CallRegistered<&frontend::ResetOptionRecords>();
    fight::ResetObjectControlState();
    effects::ResetCharacterEffects();
    InitFighterPairRecords();
    ResetGameForStart(0);

    game.word2CC = 0;
    game.word2C8 = 0;
    SetupTextLanguage(1);

    game.roundTimer = kMatchDefault;
    game.short94 = kMatchDefault;
    Store32(fight::kFighterRecord0Address + kFighterMatchDefaultOffset, kMatchDefault);
    Store32(fight::kFighterRecord1Address + kFighterMatchDefaultOffset, kMatchDefault);
    game.word1D0 = 0;

    ClearDemoCursorsA();
    ShuffleDemoCursorB();
    control.systemSubState = 0;
    effects::InitScriptStack();

    if (GuestAddress fade = Load32(framework::kScreenEffectPointerAddress)) {
        float zero = LoadFloat(image::kZero);
        for (uint32_t k = 0; k < 3; ++k) StoreFloat(fade + kFadeColourOffset + 4 * k, zero);
        StoreFloat(fade + kFadeValueOffset, zero);
        StoreFloat(fade + kFadeOpacityOffset, LoadFloat(image::kOne));
    }
    input::PadTime()->frameHoldRequest = 1;  // guest 0x825B3A68

    GuestPtr<TaskNode> running = framework::Scheduler()->current;
    GuestAddress parent = running->parent.Address();
    GuestAddress defaultPad = GuestAddressOf(&input::PadTime()->input.players[0]);
    opponent::InitCpuModule(parent);
    platform::DoNothing();
    frontend::StartScreenManager(parent, defaultPad);

    text::InitTextTables();
    input::PadTime()->invitationPending = static_cast<uint8_t>(platform::ReturnZero());
    control.requestedMode = kFlowModeBootLoad;

    GuestPtr<TaskNode> manager =
        framework::SpawnTask(GuestPtr<TaskNode>(parent), 0, 0, image::kManagerTaskName,
                             GUEST_ADDRESS_OF(StoreModeManagerLevel), GUEST_ADDRESS_OF(UpdateModeManager), 0);
    control.managerTask = manager;
    if (manager) {
        manager->descriptor = framework::kGenericTaskDescriptorAddress;
        manager->wordD = GUEST_ADDRESS_OF(DrawFighterDebugLabels);
        manager->hookEnabled = 1;
    }
    // Departure: unlike the console, which stored 0x0100 here (a command the runner
    // ignores, so the flow task never ended), the flow task ends after this frame.
    running->command = framework::kTaskCommandEnd;
}
GUEST_ROUTINE_AT(0x821D54B8, StartGameFlow);

void DeleteModeCondition(GuestAddress object, uint32_t flags) {
    Store32(object, kModeConditionVtable);
    progress::SetBaseObjectVtable(object);
    if ((flags & 1) != 0) platform::OperatorDelete(object);
}
GUEST_ROUTINE_AT(0x821D5678, DeleteModeCondition);

int32_t GetInputGateState() {
    if (IsCharacter19Active() != 0) return 4;
    if (frontend::GetFrontEndObject() != 0) return frontend::IsCursorEntryFlagged() != 0 ? 1 : 3;
    const GuestPtr<fight::PlayerSetupTable> setup = fight::GetPlayerSetupTable();
    uint32_t enable = setup->entries[0].mask;
    bool side0 = (enable & setup->entries[0].word034) != 0;
    bool side1 = ((enable >> 16) & setup->entries[1].word034 & 0xFFFF) != 0;
    return side0 || side1 ? 2 : 0;
}
GUEST_ROUTINE_AT(0x821D56D0, GetInputGateState);

}  // namespace game::flow
