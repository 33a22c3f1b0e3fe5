// The versus road: two players from the title through the hub's versus entry
// into two bouts the fight decides, the versus result screen between them.
#include <fmt/format.h>

#include "game/records/game_modes.h"
#include "game/records/game_state.h"
#include "game/platform/sound/audio_device.h"
#include "game/platform/sound/music_player_watcher.h"
#include "game/render/lights/light_records.h"
#include "programs/matchrun/road_plan.h"
#include "programs/matchrun/road_run.h"
#include "standins/xapi/notify.h"
#include "tools/fixture_game/stage_data.h"

namespace matchrun {

namespace {

namespace flow = game::flow;
using namespace zuk::input;

RoadPlan VersusRoad() {
    RoadPlan plan;
    plan.name = "versus";
    plan.about =
        "two players, side 2 on pad 1: two bouts of versus, the versus result screen between them, up to the second "
        "bout's first fight frame";
    plan.gameMode = flow::kGameModeVersus;
    plan.gameModeArgument = 0;
    plan.screens = {
        // The title waits for the press the game reads as its "go on" bit
        // (the pad glue gives it to the console's back button).
        {flow::kFlowModeTitle, {kBack}},
        // The hub: a confirm on list 0's entry opens the game modes' list, a
        // second confirm starts its first entry, versus (the pad glue gives
        // the hub's confirm bit to the console's A button).
        {flow::kFlowModeFrontEndEntry, {kButtonA, kButtonA}},
    };
    // Side 1 on pad 0 confirms the cell it stands on (cell 0) and its level;
    // side 2 on pad 1 joins with a confirm (the first free pad that confirms
    // takes the free side), which takes the cell it stands on, and confirms
    // its level; it then chooses the stage (in versus the chooser is the side
    // the player seat does not name): a page while the carousel spins in,
    // then a confirm. Side 1 moves no cursor: a push on the second selection
    // would bring it onto the grid's third cell, whose confirm is refused.
    plan.selection = {
        {80, 1, 0, kButtonA, 0},  {100, 1, 0, kButtonA, 0},  {120, 1, 1, kButtonA, 0},
        {140, 1, 1, kButtonA, 0}, {190, 1, 1, kDpadDown, 0}, {260, 1, 1, kButtonA, 0},
    };
    plan.match = MatchPads::kBothPads;
    plan.stop = StopsAtSecondBoutFight;
    plan.stopLine = "the second bout's fight starts";
    plan.stopGoal = "its second bout's fight";
    plan.expect.modes = {flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry, flow::kFlowModeSelection,
                         flow::kFlowModeMatch};
    plan.expect.sceneStates = {flow::kSceneStateBoutOpening, flow::kSceneStateFight, flow::kSceneStateRoundDecision};
    plan.expect.bouts = 2;
    plan.expect.resultScreens = 1;
    return plan;
}

// The versus road's first fight with side 2's controller pulled out a
// while: from the fight's frame 120 pad 1 reads as no controller for 120
// frames, in which the pause control holds the match and shows the notice
// of the lost controller; plugged in again, the side's pause opens the pause
// screen, which pad 1's start closes a while later. The road ends as the
// first bout's round is decided.
constexpr uint32_t kUnplugFrom = 120, kUnplugFrames = 120, kCloseAfter = 60, kCloseHeld = 2;

// The frame the road's first fight started in, or 0.
uint32_t FirstFightFrame(const RoadResult& road) {
    for (const RoadStep& s : road.sceneStates)
        if (s.value == flow::kSceneStateFight) return s.frame;
    return 0;
}

RoadPlan VersusUnpluggedRoad() {
    RoadPlan plan = VersusRoad();
    plan.name = "versus-unplugged";
    plan.about =
        "versus as the versus road plays it, side 2's controller pulled out in the first fight: the lost "
        "controller's notice while the match holds, the pause screen as it comes back and its close, up to the "
        "first round's decision";
    plan.unplugged = [](const RoadResult& road, const RoadFrame& now) {
        const uint32_t fight = FirstFightFrame(road);
        return fight != 0 && now.frame >= fight + kUnplugFrom && now.frame < fight + kUnplugFrom + kUnplugFrames ? 2u
                                                                                                                 : 0u;
    };
    plan.ownPresses = [](const RoadResult& road, const RoadFrame& now, Gamepad pads[2]) {
        const uint32_t fight = FirstFightFrame(road);
        const uint32_t close = fight + kUnplugFrom + kUnplugFrames + kCloseAfter;
        if (fight != 0 && now.frame >= close && now.frame < close + kCloseHeld) pads[1].buttons = kStart;
    };
    plan.watch = [](RoadWatch& w) {
        if (w.now.mode != flow::kFlowModeMatch) return;
        const int32_t state = flow::GetGameState()->sideStates[1];
        int32_t& seen = w.memory[0];
        if (seen == 0 && state < 0) {
            seen = 1;
            w.Note(fmt::format("pause: side 2's controller is out, its pause state {}", state));
        } else if (seen == 1 && state == 1) {
            seen = 2;
            w.Note("pause: side 2's controller is back, its pause opens the pause screen");
        } else if (seen == 2 && state == 0) {
            seen = 3;
            w.Note("pause: the pause screen closes, the fight goes on");
        }
    };
    plan.stop = [](const RoadResult& road, const RoadFrame&) {
        return TimesEntered(road, flow::kSceneStateRoundDecision) > 0;
    };
    plan.stopLine = "the first round is decided";
    plan.stopGoal = "the first round's decision";
    plan.expect.sceneStates = {flow::kSceneStateBoutOpening, flow::kSceneStateFight, flow::kSceneStateRoundDecision};
    plan.expect.bouts = 1;
    plan.expect.resultScreens = 0;
    plan.expect.notes = {"pause: side 2's controller is out", "pause: side 2's controller is back",
                         "pause: the pause screen closes"};
    return plan;
}

// The lit stage: a versus bout on the stage whose flickering and wandering
// lights are animated as well as the one that follows the camera (their
// animations draw from the shared random generators every frame, which is
// why no other road fights there). Side 2 pages the stage list on to it.
RoadPlan LitStageRoad() {
    RoadPlan plan = VersusRoad();
    plan.name = "lit-stage";
    plan.about =
        "a versus bout on the lit stage, all of whose moving lights are animated: up to 300 frames into its second "
        "round";
    plan.selection.resize(4);
    uint32_t frame = 190;
    for (int32_t page = 0; page < fixture::stage::kLitStage; ++page, frame += 12)
        plan.selection.push_back({frame, 1, 1, kDpadDown, 0});
    plan.selection.push_back({frame + 60, 1, 1, kButtonA, 0});
    plan.watch = [](RoadWatch& w) {
        if (w.road.bouts.empty()) return;
        if (w.memory[0] == 0) {
            w.memory[0] = 1;
            w.Note(fmt::format("lit stage: the bout is fought on stage {}", w.road.bouts.front().stage));
        }
        if (w.memory[1] != 0 || w.now.sceneState != flow::kSceneStateFight) return;
        // The stage's lights with an animation task, by kind: the flickering
        // light is kind 2, the wandering one kind 8.
        bool flickers = false, wanders = false;
        using game::GuestPtr;
        const GuestPtr<game::render::LightEnvironment> lights = game::render::LightEnvironmentPointer();
        for (GuestPtr<game::render::LightRecord> light = lights ? lights->firstLight : nullptr; light;
             light = light->next) {
            if (!light->animationTask) continue;
            flickers = flickers || light->type == 2;
            wanders = wanders || light->type == 8;
        }
        if (!flickers || !wanders) return;
        w.memory[1] = 1;
        w.Note("lit stage: the flickering and the wandering light animate");
    };
    // The lights' animation tasks start under the scene once its first round
    // is decided; the road ends 300 frames into the second round's fight.
    plan.stop = [](const RoadResult&, const RoadFrame& now) {
        return now.mode == flow::kFlowModeMatch && now.rounds >= 1 && now.sceneState == flow::kSceneStateFight &&
               now.stateFrames >= 300;
    };
    plan.stopLine = "the second round has fought 300 frames";
    plan.stopGoal = "300 frames of the second round's fight";
    plan.frameBound = 5'000;
    plan.expect.sceneStates = {flow::kSceneStateBoutOpening, flow::kSceneStateFight, flow::kSceneStateRoundDecision};
    plan.expect.bouts = 1;
    plan.expect.resultScreens = 0;
    plan.expect.notes = {fmt::format("lit stage: the bout is fought on stage {}", fixture::stage::kLitStage),
                         "lit stage: the flickering and the wandering light animate"};
    return plan;
}

// The turned stage: a versus bout on the stage whose model file is stored in
// the file's byte order and holds a node turned before and after its own
// rotation. Its file is read between the rounds, so the road plays into the
// second round, fought on that model.
RoadPlan TurnedStageRoad() {
    RoadPlan plan = VersusRoad();
    plan.name = "turned-stage";
    plan.about =
        "a versus bout on the turned stage, whose model file the stage's load converts from the file's byte order "
        "and whose second node turns before and after its rotation: up to 300 frames into its second round";
    plan.selection.resize(4);
    uint32_t frame = 190;
    for (int32_t page = 0; page < fixture::stage::kTurnedStage; ++page, frame += 12)
        plan.selection.push_back({frame, 1, 1, kDpadDown, 0});
    // The lit stage's entry, stepped on to its second variant.
    plan.selection.push_back({frame + 60, 1, 1, kDpadRight, 0});
    plan.selection.push_back({frame + 120, 1, 1, kButtonA, 0});
    plan.watch = [](RoadWatch& w) {
        if (w.road.bouts.empty() || w.memory[0] != 0) return;
        w.memory[0] = 1;
        const game::GuestPtr<game::flow::StageSelection> stage = game::flow::CurrentStage();
        w.Note(fmt::format("turned stage: the bout is fought on stage {}, variant {}", w.road.bouts.front().stage,
                           int32_t(stage->stageVariant)));
    };
    plan.stop = [](const RoadResult&, const RoadFrame& now) {
        return now.mode == flow::kFlowModeMatch && now.rounds >= 1 && now.sceneState == flow::kSceneStateFight &&
               now.stateFrames >= 300;
    };
    plan.stopLine = "the second round has fought 300 frames";
    plan.stopGoal = "300 frames of the second round's fight";
    plan.frameBound = 5'000;
    plan.expect.sceneStates = {flow::kSceneStateBoutOpening, flow::kSceneStateFight, flow::kSceneStateRoundDecision};
    plan.expect.bouts = 1;
    plan.expect.resultScreens = 0;
    plan.expect.notes = {fmt::format("turned stage: the bout is fought on stage {}, variant {}",
                                     fixture::stage::kTurnedStage, fixture::stage::kTurnedVariant)};
    return plan;
}

// The console's music player during a versus road: while the hub shows, the
// player starts music of their own, which takes playback from the game (the
// music player's notification with parameter 0); on the selection screen
// they stop it and playback is the game's again (parameter 1). The sound
// engine's step looks at the notifications and the music-player watcher
// keeps whether the user's music plays. The road ends as the first fight
// starts.
constexpr uint32_t kUserMusicAfter = 30;

RoadPlan VersusUserMusicRoad() {
    RoadPlan plan = VersusRoad();
    plan.name = "versus-user-music";
    plan.about =
        "versus as the versus road plays it, with the user's own music taking playback on the hub and giving it "
        "back on the selection: the music-player watcher follows both, up to the first fight's start";
    plan.watch = [](RoadWatch& w) {
        using game::GuestPtr;
        if (game::platform::GetAudioDevice() == 0) return;
        const GuestPtr<game::platform::MusicPlayerWatcher> watcher(game::platform::GetMusicPlayerWatcher());
        if (!watcher) return;
        int32_t& step = w.memory[0];
        const bool onHub = w.now.mode == flow::kFlowModeFrontEndEntry;
        const bool onSelection = w.now.mode == flow::kFlowModeSelection;
        if (step == 0 && onHub && w.now.inMode == kUserMusicAfter) {
            step = 1;
            xapi::PostNotification(xapi::kNotifyPlaybackControllerChanged, 0);
        } else if (step == 1 && watcher->userMusicActive != 0) {
            step = 2;
            w.Note(fmt::format("user music: the user's music takes playback, the watcher's flag {}",
                               int32_t(watcher->userMusicActive)));
        } else if (step == 2 && onSelection && w.now.inMode == kUserMusicAfter) {
            step = 3;
            xapi::PostNotification(xapi::kNotifyPlaybackControllerChanged, 1);
        } else if (step == 3 && watcher->userMusicActive == 0) {
            step = 4;
            w.Note("user music: playback is the game's again, the watcher's flag 0");
        }
    };
    plan.stop = [](const RoadResult& road, const RoadFrame&) { return TimesEntered(road, flow::kSceneStateFight) > 0; };
    plan.stopLine = "the first fight starts";
    plan.stopGoal = "the first fight";
    plan.expect.sceneStates = {flow::kSceneStateBoutOpening, flow::kSceneStateFight};
    plan.expect.bouts = 1;
    plan.expect.resultScreens = 0;
    plan.expect.notes = {"user music: the user's music takes playback", "user music: playback is the game's again"};
    return plan;
}

}  // namespace

void AddRoads_versus(RoadList& roads) {
    roads.Add(VersusRoad());
    roads.Add(VersusUnpluggedRoad());
    roads.Add(LitStageRoad());
    roads.Add(TurnedStageRoad());
    roads.Add(VersusUserMusicRoad());
}

}  // namespace matchrun
