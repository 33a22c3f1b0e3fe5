#include "programs/matchrun/fight_flow.h"

#include "game/camera/camera_commands.h"
#include "game/fight/tasks/fighter_setters.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/match/match_start.h"
#include "game/flow/match/mode_start.h"
#include "game/flow/scenes/scene_state.h"
#include "game/flow/scene_records.h"
#include "game/flow/scenes/scene_task.h"
#include "game/framework/task.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/hud/hud_sprites.h"
#include "game/input/pad_state.h"
#include "game/online/net/net_pad.h"
#include "game/platform/memory.h"
#include "game/progress/session.h"
#include "game/records/fighter_record.h"
#include "game/records/game_modes.h"
#include "game/records/game_state.h"
#include "guest/kit.h"

#include <algorithm>
#include <cstring>

#include "programs/matchrun/fight_script.h"

namespace matchrun {

using namespace game;

namespace {

constexpr uint32_t kLinkPadCount = 4;
// The control kind of a fighter the computer opponent plays.
constexpr uint8_t kComputerControl = 1;

// Players hold the fighters the computer does not play, seated as a versus
// selection seats them (the headless world's session reset left them
// unseated): a player's fighter may skip the scenes a player may skip.
void SeatPlayers() {
    for (int i = 0; i < 2; ++i) {
        GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(i);
        if (f->controlKind != kComputerControl) fight::SetFighterControlKind(f.Address(), 0);
    }
}

}  // namespace

namespace {
uint64_t g_linkPadBlocks = 0;
GuestAddress g_linkPadMatch = 0;

// Hands the link objects the net match, if one is set and they lack it.
void LinkPadsToMatch() {
    if (g_linkPadMatch == 0) return;
    const GuestAddress first = guest::Load32(input::kNetPadArray);
    if (first == 0) return;
    const uint32_t count = std::min<uint32_t>(guest::Load32(first - 8), kLinkPadCount);
    for (uint32_t e = 0; e < count; ++e) {
        GuestPtr<input::NetPad> pad(first + e * static_cast<uint32_t>(sizeof(input::NetPad)));
        if (pad->netMatch.Address() != g_linkPadMatch)
            online::SetNetPadMatch(pad, GuestPtr<online::NetMatch>(g_linkPadMatch));
    }
}
}  // namespace

void SetLinkPadMatch(GuestAddress match) { g_linkPadMatch = match; }

uint64_t LinkPadBlocksGiven() { return g_linkPadBlocks; }

void GiveLinkPads() {
    if (guest::Load32(input::kNetPadArray) != 0) return;
    const uint32_t bytes = 8 + kLinkPadCount * sizeof(input::NetPad);
    const GuestAddress block = platform::OperatorNew(bytes);
    if (block == 0) return;
    ++g_linkPadBlocks;
    std::memset(guest::HostPtr(block), 0, bytes);
    guest::Store32(block, kLinkPadCount);
    for (uint32_t e = 0; e < kLinkPadCount; ++e)
        online::InitNetPad(GuestPtr<input::NetPad>(block + 8 + e * sizeof(input::NetPad)));
    guest::Store32(input::kNetPadArray, block + 8);
}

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
    SeatPlayers();
    flow::BuildModeTable();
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

void KeepRunnerSelection() {
    using flow::ModeTableEntry;
    // The table ends with its entry of id -1 (a table of the image's size at the most).
    constexpr int kMostEntries = 256;
    GuestPtr<ModeTableEntry> entry(flow::kModeTableAddress);
    for (int n = 0; n < kMostEntries && entry->modeId != flow::kFlowModeNone; ++n, entry = entry + 1) {
        if (entry->modeId != flow::kFlowModeSelection) continue;
        entry->start = 0;
        entry->update = 0;
        entry->end = 0;
    }
}

void EnterNextMatch() {
    // The selection the versus outcome returned to picks the same two
    // fighters again: the match mode runs anew, and the scene task's own
    // preparation (the new game's reset, the opening, the entrance, the
    // round start) brings the next match in.
    framework::SchedulerContextSave scheduler;
    framework::Scheduler()->current = GuestPtr<framework::TaskNode>();
    SeatPlayers();
    guest::Store32(progress::kProgressReadyAddress, 1);
    flow::GetModeControl()->currentMode = flow::kFlowModeMatch;
    // The spawned objects' pool roots hung under the mode task the selection's
    // replaced: they start again under the mode task, as the selection's start
    // and the match mode's start start them, and the match's camera is set up
    // as the match mode's start sets it up.
    flow::FinishEventStream(0);
    camera::SetupMatchCamera(1);
    StartFightHud();
    flow::SetMatchPhase(2);
}

void StepFightFlow(const uint32_t words[2]) {
    if (flow::GetModeControl()->currentMode == flow::kFlowModeSelection) EnterNextMatch();
    else if (!InFightFlow()) EnterFightFlow();
    const flow::GameState& g = *flow::GetGameState();
    if (g.matchPhase == 1) GiveLinkPads();
    LinkPadsToMatch();
    auto records = GuestPtr<input::PadInputRecord>(input::kPadTimeStateAddress);
    records[0].held = words[0];
    records[1].held = words[1];
    // Only the skip press of the scenes a player may skip is new this frame.
    const uint32_t skip = FightScript::SkipPress(g.sceneState, g.stateFrames, g.outcomeCode);
    records[0].pressed = skip;
    records[1].pressed = 0;
    framework::SchedulerContextSave scheduler;
    framework::Scheduler()->current = GuestPtr<framework::TaskNode>();
    flow::UpdateSceneTask();
}

}  // namespace matchrun
