// The scene task and the replay's playback run frame after frame without
// allocating: neither through the game's allocation hook nor on the host.
#include <atomic>
#include <vector>

#include "../flow_fixture.h"
#include "../modes/mode_task_fixture.h"
#include "game/camera/camera_commands.h"
#include "game/camera/directed_works.h"
#include "game/effects/fighters/event_stream.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/records/fighter_round_setup.h"
#include "game/fight/tasks/character_setup.h"
#include "game/fight/tasks/fighter_setters.h"
#include "game/render/debugtext/debug_print.h"
#include "game/opponent/cpu_step.h"
#include "game/render/materials/texture_sets.h"
#include "game/fight/records/fighter_reset.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/progress/presence.h"
#include "game/flow/match/mode_rules.h"
#include "game/frontend/name_entry/name_entry.h"
#include "game/flow/match/fighter_pair.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/match/match_restart.h"
#include "game/flow/match/replay.h"
#include "game/flow/match_records.h"
#include "game/flow/modes/boot_modes.h"
#include "game/flow/modes/front_modes.h"
#include "game/flow/modes/memory_modes.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/modes/movie_mode.h"
#include "game/flow/modes/picture_modes.h"
#include "game/flow/scenes/change_scenes.h"
#include "game/flow/scenes/character_scene.h"
#include "game/flow/scenes/countdown.h"
#include "game/flow/scenes/lessons.h"
#include "game/flow/scenes/placement.h"
#include "game/flow/scenes/round_end.h"
#include "game/flow/scenes/round_start.h"
#include "game/flow/scenes/round_states.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/flow/scenes/scene_task.h"
#include "game/flow/scenes/side_caption.h"
#include "game/flow/scenes/staged_scenes.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/fade.h"
#include "game/render/lights/light_records.h"
#include "game/framework/math/math_routines.h"
#include "game/frontend/records/records_screens.h"
#include "game/frontend/records_tables.h"
#include "game/input/pad_state.h"
#include "game/online/net/net_pad.h"
#include "game/frontend/lobby/movie_task.h"
#include "game/frontend/records/records_roll.h"
#include "game/opponent/cpu_session.h"
#include "game/platform/memory.h"
#include "game/progress/match_banners.h"
#include "game/progress/session.h"
#include "game/progress/stage_load.h"
#include "game/progress/transition.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/render/frame/screen_effect.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_loads.h"
#include "game/sound/sound_requests.h"
#include "game/text/elements/text_popup.h"
#include "game/text/elements/debug_labels.h"
#include "game/text/text_tables.h"
#include "runtime/function_table.h"
#include "support/host_allocations.inc"
#include "game/flow/modes/attract_modes.h"
#include "game/sound/music.h"

namespace flow_allocation_testing {

std::atomic<long> g_guestAllocations{0};

// Installed as the game's allocation hook: counts, and hands out nothing.
guest::GuestAddress CountingFlowAllocationHook(uint32_t, uint32_t) {
    g_guestAllocations.fetch_add(1);
    return 0;
}
GUEST_ROUTINE(CountingFlowAllocationHook);

// Neighbours answered without recording (a fake's record of calls grows).
void AnswerZero(guest::GuestContext& context, uint8_t*) { context.r3 = 0; }
void AnswerOne(guest::GuestContext& context, uint8_t*) { context.r3 = 1; }
// A movie task that starts and never ends: its handle word (the third
// argument) names a node.
void StartEndlessMovie(guest::GuestContext& context, uint8_t*) {
    guest::Store32(static_cast<guest::GuestAddress>(context.r4_31[1]), 0x82400200);
    context.r3 = 0x82400200;
}
int32_t HandlerZero() { return 0; }
GUEST_ROUTINE(HandlerZero);

}  // namespace flow_allocation_testing

namespace {

using namespace flow_testing;
using namespace flow_allocation_testing;

class FlowAllocationTest : public FlowTest {};

TEST_F(FlowAllocationTest, SceneTaskAndPlaybackFramesAllocateNothing) {
    flow::GameState& game = *flow::GetGameState();
    for (int i = 0; i < flow::kSceneStateCount; ++i)
        Store32(flow::kSceneStateHandlerTableAddress + 4 * i, GUEST_ADDRESS_OF(HandlerZero));
    flow::GetModeControl()->currentMode = 7;
    input::PadTime()->frameStepFactor = 1.0f;
    game.gameMode = 3;
    // Four network pads behind their count, offline.
    GuestAddress block = Alloc(8 + 4 * sizeof(input::NetPad));
    Store32(block, 4);
    for (int p = 0; p < 4; ++p) online::InitNetPad(GuestPtr<input::NetPad>(block + 8 + sizeof(input::NetPad) * p));
    Store32(input::kNetPadArray, block + 8);
    // A ring of 8 slots and a playback that goes on for the whole test.
    flow::GetNamedArena(10)->base = 0x40000000;
    flow::GetNamedArena(14)->base = 0x40000000 + flow::kReplayReserve + 4896 * 8 + 4096;
    flow::LayoutReplayBuffers();
    for (int s = 0; s < 8; ++s)
        for (int i = 0; i < 2; ++i)
            for (int m = 0; m < 2; ++m)
                Store16(game.replaySlots + 4896 * s + 8 + 4 * i + 2 * m, static_cast<uint16_t>(-1));
    effects::InitEventStream(effects::GetDeferredEventStream(), game.replayEventArea, game.replayEventBytes);
    for (int i = 0; i < 2; ++i) {
        fight::GetFighterRecord(i)->fighterIndex = static_cast<int8_t>(i);
        fight::GetFighterRecord(i)->boneMatrices = Alloc(64 * 88, 16);
    }
    game.eventStreamMode = flow::kReplayPlaying;
    game.replayLastSlot = -1;
    game.replaySpeed = 1.0f;
    game.replayLength = 1000;
    StoreFloat(0x82003F68, 1.0f);

    struct Swap {
        GuestAddress at;
        guest::GuestRoutine previous;
    };
    std::vector<Swap> swaps;
    auto replace = [&](GuestAddress at, guest::GuestRoutine with) {
        swaps.push_back({at, zuk::runtime::ReplaceRoutine(at, with)});
    };
    game.matchPhase = 1;  // the match phase runs and lets every frame through
    replace(GUEST_ADDRESS_OF(flow::UpdateGameModeRules), &AnswerZero);
    replace(GUEST_ADDRESS_OF(progress::StepFighterProgressA), &AnswerZero);
    auto frame = [&] {
        for (int p = 0; p < 4; ++p) GuestPtr<input::PadInputRecord>(input::kPadTimeStateAddress)[p].held = 0x10u * p;
        flow::UpdateSceneTask();
        flow::StepReplayPlayback();
    };
    frame();  // neighbours not built yet are reported on the first call
    Store32(platform::kAllocationHook, GUEST_ADDRESS_OF(CountingFlowAllocationHook));
    g_guestAllocations = 0;
    guest::testing::StartCountingHostAllocations();
    for (int f = 0; f < 120; ++f) frame();
    EXPECT_EQ(guest::testing::StopCountingHostAllocations(), 0);
    EXPECT_EQ(g_guestAllocations.load(), 0);
    Store32(platform::kAllocationHook, 0);
    for (const Swap& swap : swaps) zuk::runtime::ReplaceRoutine(swap.at, swap.previous);
    EXPECT_EQ(static_cast<float>(game.replayPlayed), 121.0f) << "the playback ran every frame";
    EXPECT_EQ(fight::GetFighterRecord(0)->holdFlag, 0) << "the scene task ran to its end";
}

TEST_F(FlowAllocationTest, TheRoundLoopsFramesAllocateNothing) {
    flow::GameState& game = *flow::GetGameState();
    input::PadTime()->frameStepFactor = 1.0f;
    game.gameMode = 3;
    game.timerSetting = 60;
    for (int i = 0; i < 2; ++i) {
        fight::GetFighterRecord(i)->fighterIndex = static_cast<int8_t>(i);
        fight::GetFighterRecord(i)->pauseGateSide = static_cast<int8_t>(1 - i);
        fight::GetFighterRecord(i)->progressCount = 100;
        fight::GetFighterRecord(i)->health = 10.0f;
    }
    // The neighbours the states hand on to, answered without recording.
    std::vector<std::pair<GuestAddress, guest::GuestRoutine>> swaps;
    for (GuestAddress at :
         {GUEST_ADDRESS_OF(flow::ResetRoundState), GUEST_ADDRESS_OF(fight::ClearFighterWordAndReset),
          GUEST_ADDRESS_OF(flow::StartComputerOpponents), GUEST_ADDRESS_OF(flow::CountMatchForPlayers),
          GUEST_ADDRESS_OF(camera::RunCameraCommand), GUEST_ADDRESS_OF(flow::SetSceneKindForMode),
          GUEST_ADDRESS_OF(flow::ClearSceneKindFields), GUEST_ADDRESS_OF(sound::SetMusicVolume),
          GUEST_ADDRESS_OF(sound::StopPlayerSounds), GUEST_ADDRESS_OF(fight::SetFighterOptionWords),
          GUEST_ADDRESS_OF(fight::ClearSpawnedObjects), GUEST_ADDRESS_OF(flow::BeginReplayRecording),
          GUEST_ADDRESS_OF(sound::PlayCategory3Sound), GUEST_ADDRESS_OF(fight::AddFighterCounter),
          GUEST_ADDRESS_OF(framework::DimReset), GUEST_ADDRESS_OF(text::ShowMatchMessage),
          GUEST_ADDRESS_OF(camera::ClearCameraWorkFlags), GUEST_ADDRESS_OF(sound::LoadSoundBank),
          GUEST_ADDRESS_OF(flow::PositionFightersForStage)})
        swaps.push_back({at, zuk::runtime::ReplaceRoutine(at, &AnswerZero)});
    int32_t frame = 0;
    auto loop = [&] {
        // A round start of 120 frames, a fight whose fighter 1 loses on its
        // 200th frame, and a countdown's frames.
        game.sceneState = 1;
        for (int32_t n = 0; n <= 120 && game.sceneState == 1; ++n) {
            game.stateFrames = n;
            flow::SceneStateRoundStart();
        }
        game.roundResult = 0;
        fight::GetFighterRecord(1)->knockOutState = 0;
        for (int32_t n = 0; n < 300 && game.sceneState == 2; ++n) {
            if (n == 200) fight::GetFighterRecord(1)->knockOutState = 1;
            game.stateFrames = n;
            flow::SceneStateFight();
        }
        game.sceneState = 8;
        for (int32_t n = 0; n < 100; ++n) {
            game.stateFrames = n;
            flow::SceneStateCountdown();
        }
        ++frame;
    };
    loop();  // neighbours not built yet are reported on the first call
    Store32(platform::kAllocationHook, GUEST_ADDRESS_OF(CountingFlowAllocationHook));
    g_guestAllocations = 0;
    guest::testing::StartCountingHostAllocations();
    loop();
    EXPECT_EQ(guest::testing::StopCountingHostAllocations(), 0);
    EXPECT_EQ(g_guestAllocations.load(), 0);
    Store32(platform::kAllocationHook, 0);
    for (const auto& [at, previous] : swaps) zuk::runtime::ReplaceRoutine(at, previous);
    EXPECT_EQ(game.sceneState, 8);
    EXPECT_NE(game.roundResult, 0) << "the fight was decided";
    EXPECT_EQ(game.word1F0, 2) << "two rounds were booked";
}

TEST_F(FlowAllocationTest, SixHundredFramesOfCaptionsLessonNoticesAndTheFighterChangeAllocateNothing) {
    flow::GameState& game = *flow::GetGameState();
    input::PadTime()->frameStepFactor = 1.0f;
    StoreFloat(0x82003D0C, 10000.0f);  // the fighter change outlasts the test
    StoreFloat(0x82006CF4, 400.0f);    // each fighter shown for 400 frames
    flow::GetModeControl()->currentMode = 7;
    flow::GetModeWorkBlock()->titleReturnFlag = 4;
    game.gameMode = 1;
    game.controllingPlayer = fight::kFighterRecord0Address;
    game.opponentFighter = fight::kFighterRecord1Address;
    GuestAddress text = PlaceString("a caption far longer than the thirty-one characters the caption keeps");
    for (int i = 0; i < 2; ++i) {
        GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(i);
        f->fighterIndex = static_cast<int8_t>(i);
        f->padNumber = static_cast<int8_t>(i);
        f->controlKind = static_cast<uint8_t>(i);
        f->lookApplied = -1;
    }
    Store32(render::kLightEnvironmentPointerAddress, Alloc(sizeof(render::LightEnvironment)));
    std::vector<std::pair<GuestAddress, guest::GuestRoutine>> swaps;
    for (GuestAddress at : {GUEST_ADDRESS_OF(text::LookupText),
                            GUEST_ADDRESS_OF(render::DebugPrint),
                            GUEST_ADDRESS_OF(render::DebugPrintAt),
                            GUEST_ADDRESS_OF(flow::DrawNoticeBox),
                            GUEST_ADDRESS_OF(flow::PollStartPrompt),
                            GUEST_ADDRESS_OF(flow::SetSceneKindForMode),
                            GUEST_ADDRESS_OF(opponent::LoadCpuPresets),
                            GUEST_ADDRESS_OF(opponent::SetCpuLevel),
                            GUEST_ADDRESS_OF(opponent::InitCpuController),
                            GUEST_ADDRESS_OF(opponent::ResetCpuWorkAreas),
                            GUEST_ADDRESS_OF(sound::PlayCategory3Sound),
                            GUEST_ADDRESS_OF(sound::SetMusicVolume),
                            GUEST_ADDRESS_OF(sound::RestartCategory3Sound51),
                            GUEST_ADDRESS_OF(flow::ResetRoundState),
                            GUEST_ADDRESS_OF(fight::ClearSpawnedObjects),
                            GUEST_ADDRESS_OF(fight::SpawnModeObjectSet),
                            GUEST_ADDRESS_OF(fight::SetFighterOptionWords),
                            GUEST_ADDRESS_OF(fight::ResetFighterMotion),
                            GUEST_ADDRESS_OF(flow::PositionFightersForStage),
                            GUEST_ADDRESS_OF(flow::DrawFighterNameBanner),
                            GUEST_ADDRESS_OF(camera::RunCameraCommand),
                            GUEST_ADDRESS_OF(flow::IsCharacter19Active),
                            GUEST_ADDRESS_OF(flow::ResetFighterTally),
                            GUEST_ADDRESS_OF(flow::StepFighterCountdown),
                            GUEST_ADDRESS_OF(frontend::UpdateNameEntry),
                            GUEST_ADDRESS_OF(render::ResetDebugText)})
        swaps.push_back({at, zuk::runtime::ReplaceRoutine(at, &AnswerZero)});
    // Every text is the long one.
    swaps.push_back(
        {GUEST_ADDRESS_OF(text::LookupText),
         zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(text::LookupText),
                                      [](guest::GuestContext& c, uint8_t*) { c.r3 = Load32(0x20000010); })});
    Store32(0x20000010, text);
    game.sceneState = 12;
    int32_t n = -1;
    auto frame = [&] {
        game.stateFrames = ++n;
        flow::UpdateFighterSideCaption(fight::kFighterRecord0Address);
        flow::UpdateFighterSideCaption(fight::kFighterRecord1Address);
        flow::RunLessonStep();
        flow::SceneStateFighterChange();
    };
    frame();  // neighbours not built yet are reported on the first call
    Store32(platform::kAllocationHook, GUEST_ADDRESS_OF(CountingFlowAllocationHook));
    g_guestAllocations = 0;
    guest::testing::StartCountingHostAllocations();
    for (int f = 0; f < 600; ++f) frame();
    EXPECT_EQ(guest::testing::StopCountingHostAllocations(), 0);
    EXPECT_EQ(g_guestAllocations.load(), 0);
    Store32(platform::kAllocationHook, 0);
    for (auto it = swaps.rbegin(); it != swaps.rend(); ++it) zuk::runtime::ReplaceRoutine(it->first, it->second);
    EXPECT_EQ(game.sceneState, 12) << "the fighter change ran all the while";
    EXPECT_EQ(flow::GetNoticeState()->kind, 1) << "the lesson notice timed out after 600 frames";
    EXPECT_EQ(std::string(fight::GetFighterRecord(1)->debugLabel.text).size(), 31u);
}

TEST_F(FlowAllocationTest, TitleShowcasePictureRunAndMovieFramesAllocateNothing) {
    flow::InitModeMemory();
    Store32(framework::kScreenEffectPointerAddress, Alloc(0x100, 16));
    flow::FrontModes()->frontEndFileInArena0 = 1;
    GuestPtr<framework::TaskNode> managerTask = SpawnManagerStandIn();
    struct Swap {
        GuestAddress at;
        guest::GuestRoutine previous;
    };
    std::vector<Swap> swaps;
    for (GuestAddress at : {GUEST_ADDRESS_OF(framework::DimUpdate),
                            GUEST_ADDRESS_OF(text::LookupText),
                            GUEST_ADDRESS_OF(render::DebugPrintAt),
                            GUEST_ADDRESS_OF(render::LoadTextureSet),
                            GUEST_ADDRESS_OF(progress::SpawnPictureElement),
                            GUEST_ADDRESS_OF(progress::SpawnModeTask),
                            GUEST_ADDRESS_OF(sound::StartVoiceSequence),
                            GUEST_ADDRESS_OF(sound::PlaySoundEffect),
                            GUEST_ADDRESS_OF(sound::LoadVoiceSet),
                            GUEST_ADDRESS_OF(text::DrawDebugLabel),
                            GUEST_ADDRESS_OF(frontend::SpawnRecordsScreen),
                            GUEST_ADDRESS_OF(frontend::IsRecordsScreenDone),
                            GUEST_ADDRESS_OF(frontend::SetRecordsBlockFlag),
                            GUEST_ADDRESS_OF(progress::CountUnlockedContentSlots),
                            GUEST_ADDRESS_OF(progress::UpdateUserPresenceContexts),
                            GUEST_ADDRESS_OF(flow::ConfigureMatch),
                            GUEST_ADDRESS_OF(flow::GetCharacterSceneMusicId),
                            GUEST_ADDRESS_OF(frontend::SetMovieFadeOverlay),
                            GUEST_ADDRESS_OF(frontend::ClearFadeOverlayMode),
                            GUEST_ADDRESS_OF(frontend::InitBumpArena),
                            GUEST_ADDRESS_OF(sound::SetEffectLevelClamped)})
        swaps.push_back({at, zuk::runtime::ReplaceRoutine(at, &AnswerZero)});
    swaps.push_back({GUEST_ADDRESS_OF(frontend::SpawnMovieTask),
                     zuk::runtime::ReplaceRoutine(GUEST_ADDRESS_OF(frontend::SpawnMovieTask), &StartEndlessMovie)});
    for (GuestAddress at : {GUEST_ADDRESS_OF(progress::IsProgressReady), GUEST_ADDRESS_OF(progress::IsStageReady)})
        swaps.push_back({at, zuk::runtime::ReplaceRoutine(at, &AnswerOne)});
    auto startMode = [&](GuestAddress start, GuestAddress update) {
        return SpawnModeTaskUnder(managerTask, start, update);
    };
    // The title from its second frame (the first makes the picture) to its
    // demo frame, the showcase up to its demo, then 600 frames of a picture
    // run whose picture never finishes.
    GuestPtr<framework::TaskNode> title =
        startMode(GUEST_ADDRESS_OF(flow::StartTitle), GUEST_ADDRESS_OF(flow::UpdateTitle));
    Frame();
    GuestPtr<framework::TaskNode> showcase;
    GuestPtr<framework::TaskNode> run;
    Store32(platform::kAllocationHook, GUEST_ADDRESS_OF(CountingFlowAllocationHook));
    g_guestAllocations = 0;
    guest::testing::StartCountingHostAllocations();
    while (title->word44 < static_cast<uint32_t>(flow::kTitleDemoFrame)) Frame();
    const long afterTitle = guest::testing::StopCountingHostAllocations();
    title->command = framework::kTaskCommandEnd;
    Frame();
    showcase = startMode(GUEST_ADDRESS_OF(flow::StartAttractShowcase), GUEST_ADDRESS_OF(flow::UpdateAttractShowcase));
    guest::testing::StartCountingHostAllocations();
    while (showcase->word44 < static_cast<uint32_t>(flow::kShowcaseDemoFrame)) Frame();
    const long afterShowcase = guest::testing::StopCountingHostAllocations();
    showcase->command = framework::kTaskCommandEnd;
    Frame();
    flow::GetGameState()->attractScreen[0] = 0;
    flow::GetGameState()->attractScreen[1] = 3;
    run = startMode(0, GUEST_ADDRESS_OF(flow::UpdatePictureSequence));
    flow::FrontWork(run)->arena = flow::GetNamedArena(0);
    flow::FrontWork(run)->load.finished = 1;
    guest::testing::StartCountingHostAllocations();
    for (int f = 0; f < 600; ++f) Frame();
    const long afterRun = guest::testing::StopCountingHostAllocations();
    run->command = framework::kTaskCommandEnd;
    Frame();
    // The movie mode after mode 6: it starts its movie at count 3 (memory
    // mode 6), then waits for the movie's end every frame.
    flow::GetModeControl()->previousMode = 6;
    GuestPtr<framework::TaskNode> movie =
        startMode(GUEST_ADDRESS_OF(flow::StartMovieMode), GUEST_ADDRESS_OF(flow::UpdateMovieMode));
    guest::testing::StartCountingHostAllocations();
    for (int f = 0; f < 600; ++f) Frame();
    EXPECT_EQ(guest::testing::StopCountingHostAllocations(), 0);
    EXPECT_EQ(movie->word44, 600u) << "the movie mode ran every frame";
    EXPECT_EQ(afterRun, 0);
    EXPECT_EQ(afterTitle, 0);
    EXPECT_EQ(afterShowcase, 0);
    EXPECT_EQ(g_guestAllocations.load(), 0);
    Store32(platform::kAllocationHook, 0);
    for (const Swap& swap : swaps) zuk::runtime::ReplaceRoutine(swap.at, swap.previous);
    EXPECT_GE(run->word44, 600u) << "the picture run ran every frame";
    EXPECT_FALSE(framework::IsFreeTask(movie)) << "the movie never ended";
}

}  // namespace
