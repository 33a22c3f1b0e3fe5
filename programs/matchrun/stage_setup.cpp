#include "programs/matchrun/stage_setup.h"

#include "game/camera/camera_commands.h"
#include "game/camera/camera_controller.h"
#include "game/effects/stage/force_fields.h"
#include "game/fight/ground/ground.h"
#include "game/fight/ground/stage_contacts.h"
#include "game/flow/scenes/placement.h"
#include "game/records/fighter_record.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/modes/memory_modes.h"
#include "game/flow/scene_records.h"
#include "game/framework/task.h"
#include "game/progress/stage_load.h"
#include "game/records/game_modes.h"
#include "game/records/game_state.h"
#include "guest/kit.h"
#include "host/fixture_image_values.h"
#include "tools/fixture_game/stage_data.h"
#include "zuk/log.h"

namespace matchrun {

using namespace game;

namespace {

// The memory mode whose arenas a match's data loads into (the stage arena among them).
constexpr int32_t kMatchMemoryMode = 4;
// The stage's load priority in the task list, as a match's start asks for it.
constexpr int32_t kStageLoadPriority = 550;
// The camera command that rebuilds the fight's cameras, and the controller's
// child that is the fight camera (built by the camera system's start-up).
constexpr int32_t kFightCameraCommand = 4;
constexpr int32_t kFightCameraChild = 0;

}  // namespace

StageSetup LoadStage(int32_t stage, const std::function<void()>& stepFrame) {
    StageSetup out;
    flow::GameState& g = *flow::GetGameState();
    flow::ModeControl& mode = *flow::GetModeControl();
    if (static_cast<int32_t>(guest::Load32(flow::kMemoryModeAddress)) != kMatchMemoryMode)
        flow::SetupModeMemoryLayout(kMatchMemoryMode);
    // The effect work memory and the object pool roots, which the selection
    // sets up before any stage of a match loads: the stage model's effect
    // sets spawn into them as the model is created.
    flow::FinishEventStream(0);
    // The force-field manager, which a match has running when its stage
    // model is created: the stage's wind asks it for a restart then.
    effects::StartForceFieldManager();
    const int32_t savedMode = mode.currentMode;
    const int32_t savedScene = g.sceneState;
    mode.currentMode = flow::kFlowModeMatch;
    g.sceneState = flow::kSceneStateTransition;
    {
        // The stage task sits at the top of the task tree, as the fight's tasks do.
        framework::SchedulerContextSave scheduler;
        framework::Scheduler()->current = GuestPtr<framework::TaskNode>();
        progress::StartStageLoad(stage, kStageLoadPriority, 0, GuestPtr<framework::TaskNode>());
    }
    if (!progress::Stage()->stageTask) {
        out.problem = "the stage task could not be spawned";
    } else {
        while (progress::IsStageReady() == 0 && out.frames < kStageLoadFrameLimit) {
            stepFrame();
            ++out.frames;
        }
        out.loaded = progress::IsStageReady() != 0;
        out.groundActive = fight::IsGroundDataActive() != 0;
        if (!out.loaded)
            out.problem = "the stage was not loaded in " + std::to_string(kStageLoadFrameLimit) + " frames";
        else if (!out.groundActive) out.problem = "the stage file was refused (its ground is not in use)";
    }
    mode.currentMode = savedMode;
    g.sceneState = savedScene;
    return out;
}

void StartFightOnStage(const std::function<void()>& stepFrame) {
    // The fighters' and the match's tasks begin on the first frame they run;
    // the fighters are placed after it, as a round's start places them.
    stepFrame();
    flow::PositionFightersForStage(-1, -1, -1);
    // The stage's force fields start as the round's preparation starts them.
    effects::StartForceFieldManager();
    effects::RequestForceFieldRestart(effects::CurrentForceFieldManager(), flow::CurrentStage()->stageKind);
    camera::RunCameraCommand(fight::kFighterRecord0Address, kFightCameraCommand, 0, 0, 0);
    camera::SwitchCameraChild(camera::MainCameraController(), kFightCameraChild);
}

bool PrepareStageValues(std::string* problem) {
    if (!zuk::FillStageValues(problem)) return false;
    // The wall pass walks the stage record's lists of tracked points, which
    // the sound front-end's start-up sets up in the boot; a world whose boot
    // did not run that start-up has empty lists, and its walls would stop
    // nothing: the game's own set-up of the lists runs here instead.
    if (fight::Stage()->trackedPointCount == 0) fight::SetUpStagePointLists();
    return true;
}

StageSetup SetUpStage(const std::function<void()>& stepFrame) {
    StageSetup out;
    std::string problem;
    if (!PrepareStageValues(&problem)) {
        // A data folder without the fixture's stage values: the fight runs
        // on the flat substitute ground, as it does without any stage.
        ZUK_LOG_DEBUG("io", "No stage is loaded: {}", problem);
        out.problem = problem;
        return out;
    }
    out = LoadStage(fixture::stage::kStageNumber, stepFrame);
    out.valuesFilled = true;
    if (!out.problem.empty())
        ZUK_LOG_WARN("io", "The stage is not in place ({}); the fight runs on the flat ground", out.problem);
    return out;
}

}  // namespace matchrun
