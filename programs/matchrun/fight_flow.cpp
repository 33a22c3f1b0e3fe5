#include "programs/matchrun/fight_flow.h"

#include "game/flow/match/match_flow.h"
#include "game/flow/match/match_start.h"
#include "game/flow/match/mode_start.h"
#include "game/flow/scenes/scene_state.h"
#include "game/flow/scenes/scene_task.h"
#include "game/framework/task.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/hud/hud_sprites.h"
#include "game/input/pad_state.h"
#include "game/records/game_modes.h"
#include "game/records/game_state.h"
#include "guest/kit.h"

namespace matchrun {

using namespace game;

bool InFightFlow() { return flow::GetModeControl()->currentMode == flow::kFlowModeMatch; }

GuestAddress StartFightHud() {
    // A HUD the match's own start built stays the match's HUD.
    if (const GuestAddress hud = frontend::HudTaskPointer()) {
        const framework::TaskNode& node = *GuestPtr<framework::TaskNode>(hud);
        if (!framework::IsFreeTask(node) && node.wordB == GUEST_ADDRESS_OF(frontend::UpdateHudTask)) return hud;
    }
    framework::SchedulerContextSave scheduler;
    framework::Scheduler()->current = GuestPtr<framework::TaskNode>();
    return flow::StartFightHud(GuestPtr<framework::TaskNode>());
}

void EnterFightFlow() {
    flow::GameState& g = *flow::GetGameState();
    g.gameMode = flow::kGameModeVersus;
    g.attractFlag = 0;
    // What the round reset does for a round of a running match runs from the
    // scene task, outside the task runner: what it starts sits at the top of
    // the task tree, with the fight's tasks.
    framework::SchedulerContextSave scheduler;
    framework::Scheduler()->current = GuestPtr<framework::TaskNode>();
    fight::BuildModeTable();
    // The fight HUD, before the round reset shows the round's clock and the
    // sides' characters on it.
    StartFightHud();
    flow::SetMatchPhase(1);
    flow::ResetRoundState(0);
    // The fight is live, as the round's start leaves it: the HUD shows, and
    // the life step shows each side's life on its bar.
    g.short134 = 1;
    flow::GetModeControl()->currentMode = flow::kFlowModeMatch;
    flow::SetSceneState(flow::kSceneStateFight, -1);
}

void StepFightFlow(const uint32_t words[2]) {
    if (!InFightFlow()) EnterFightFlow();
    auto records = GuestPtr<input::PadInputRecord>(input::kPadTimeStateAddress);
    records[0].held = words[0];
    records[1].held = words[1];
    framework::SchedulerContextSave scheduler;
    framework::Scheduler()->current = GuestPtr<framework::TaskNode>();
    flow::UpdateSceneTask();
}

}  // namespace matchrun
