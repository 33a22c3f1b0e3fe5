// The fight summary of the headless runner: what it counts from the game's
// records frame by frame, and that it only reads them.
#include <cstring>

#include <gtest/gtest.h>

#include "game/camera/blend_set.h"
#include "game/camera/camera_controller.h"
#include "game/effects/particles/effect_kind_tasks.h"
#include "game/effects/particles/particle_bursts.h"
#include "game/effects/particles/particle_spray.h"
#include "game/effects/spawned/emitter.h"
#include "game/effects/spawned/spawned_records.h"
#include "game/fight/objects/object_control.h"
#include "game/framework/framework_data.h"
#include "game/flow/modes/mode_control.h"
#include "game/framework/task.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/hud/hud_rows.h"
#include "game/frontend/hud/hud_sprites.h"
#include "game/opponent/cpu_records.h"
#include "game/records/fighter_record.h"
#include "game/records/game_modes.h"
#include "game/records/game_state.h"
#include "game/sound/sound_manager.h"
#include "programs/matchrun/fight_summary.h"
#include "programs/matchrun/match_run.h"
#include "programs/matchrun/state_hash.h"
#include "support/child_run.h"
#include "support/fight_hud_world.h"
#include "support/guest_fixture.h"

namespace {

using game::fight::FighterRecord;
using game::framework::TaskNode;
using guest::GuestAddress;
using guest::GuestPtr;
using guest::Store32;
using matchrun::FightSummary;

class FightSummaryTest : public guest::testing::GuestTest {
protected:
    // The frames the summary counts are a match's: the tests' frames are,
    // unless a test takes the game out of it.
    FightSummaryTest() { InMatch(true); }
    static void InMatch(bool in, int32_t scene = game::flow::kSceneStateFight) {
        game::flow::GetModeControl()->currentMode = in ? game::flow::kFlowModeMatch : game::flow::kFlowModeSelection;
        game::flow::GetGameState()->sceneState = scene;
    }
    static FighterRecord& Fighter(int i) { return *game::fight::GetFighterRecord(i); }

    // A task manager of a few nodes, made the main one, with one object pool root.
    GuestPtr<TaskNode> StartPools() {
        using namespace game::framework;
        const GuestAddress block = Alloc(sizeof(TaskManager) + 32 * sizeof(TaskNode));
        Scheduler()->manager = InitTaskManager(block, 0, 32);
        Store32(kMainTaskManagerWord, Scheduler()->manager.Address());
        Scheduler()->currentLevel = 0xFF;
        GuestPtr<TaskNode> master = SpawnTask(GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0);
        GuestPtr<TaskNode> root = SpawnTask(master, 0, 0, 0, 0, 0, 0);
        game::fight::ObjectControl()->poolTable[3] = root.Address();
        return root;
    }
    static GuestPtr<TaskNode> Spawn(GuestPtr<TaskNode> parent, uint32_t update) {
        return game::framework::SpawnTask(parent, 0, 0, 0, 0, update, 0);
    }
};

TEST_F(FightSummaryTest, LifeDropsAreHitsOfTheOtherSideAndFallsAreCountedOnceEach) {
    FightSummary s;
    Fighter(0).health = 100.0f;
    Fighter(1).health = 100.0f;
    s.Observe();
    // Side 1 lands two hits, the second one a drop over two frames; life that comes back is no hit.
    const float lives[][2] = {{100, 90}, {100, 90}, {100, 80}, {100, 75}, {100, 80}, {95, 80}};
    for (const auto& life : lives) {
        Fighter(0).health = life[0];
        Fighter(1).health = life[1];
        s.Observe();
    }
    EXPECT_EQ(s.side(0).hitsLanded, 2u);
    EXPECT_FLOAT_EQ(s.side(1).lifeLost, 25.0f);
    EXPECT_EQ(s.side(1).hitsLanded, 1u);
    EXPECT_FLOAT_EQ(s.side(0).lifeLost, 5.0f);
    // A fall, held for three frames, then down, then up and a second fall.
    const int falling[][2] = {{1, 0}, {1, 0}, {0, 1}, {0, 0}, {1, 0}};
    for (const auto& v : falling) {
        Fighter(1).byteVariables[32] = static_cast<uint8_t>(v[0]);
        Fighter(1).byteVariables[4] = static_cast<uint8_t>(v[1]);
        s.Observe();
    }
    EXPECT_EQ(s.side(1).falls, 2u);
    EXPECT_EQ(s.side(0).falls, 0u);
    EXPECT_EQ(s.frames(), 12u);
}

TEST_F(FightSummaryTest, WalkingCountsStepsOnTheFeetAndNotPlacements) {
    FightSummary s;
    s.Observe();
    struct Step {
        float x, z;
        bool down;
    };
    // 0.3 + 0.4 walked, a placement jump of 5, 0.5 walked, then a step while down.
    const Step steps[] = {
        {0.3f, 0.0f, false}, {0.3f, 0.4f, false}, {5.3f, 0.4f, false}, {5.3f, 0.9f, false}, {5.6f, 0.9f, true}};
    for (const Step& st : steps) {
        Fighter(0).position[0] = st.x;
        Fighter(0).position[2] = st.z;
        Fighter(0).byteVariables[32] = st.down ? 1 : 0;
        s.Observe();
    }
    EXPECT_NEAR(s.side(0).distanceWalked, 1.2f, 1e-5f);
    EXPECT_FLOAT_EQ(s.side(1).distanceWalked, 0.0f);
}

TEST_F(FightSummaryTest, EffectsAreNewTasksUnderThePoolRootsAndParticlesWhatTheirRecordsEmitted) {
    GuestPtr<TaskNode> root = StartPools();
    FightSummary s;
    s.Observe();
    GuestPtr<TaskNode> emitter = Spawn(root, GUEST_ADDRESS_OF(game::effects::RunEmitterTask));
    GuestPtr<TaskNode> object = Spawn(root, 0);
    Spawn(Spawn(object, 0), 0);  // a grandchild of the root counts too
    GuestPtr<TaskNode> elsewhere = Spawn(GuestPtr<TaskNode>(), GUEST_ADDRESS_OF(game::effects::UpdateParticleSpray));
    // A burst counts its particles once it has taken them.
    GuestPtr<game::effects::EffectKindTask> burst(
        Spawn(root, GUEST_ADDRESS_OF(game::effects::UpdateParticleBurst)).Address());
    burst->count = 8;
    s.Observe();
    EXPECT_EQ(s.effectsSpawned(), 5u);
    EXPECT_EQ(s.particlesSpawned(), 0u);
    burst->ready = 1;
    auto emitted = GuestPtr<game::effects::ObjectEmitter>(emitter.Address() + game::framework::kTaskWorkOffset);
    auto sprayed = GuestPtr<game::effects::ParticleSpray>(elsewhere.Address() + game::framework::kTaskWorkOffset);
    emitted->emittedCount = 5;
    sprayed->entryCount = 3;
    s.Observe();
    emitted->emittedCount = 7;
    s.Observe();
    EXPECT_EQ(s.particlesSpawned(), 18u);
    // The same node given to a new task (a new serial) is a new effect.
    object->serial = object->serial + 1;
    s.Observe();
    EXPECT_EQ(s.effectsSpawned(), 6u);
}

TEST_F(FightSummaryTest, TheHudsPiecesAreTheLiveTasksBelowItsTask) {
    GuestPtr<TaskNode> root = StartPools();
    FightSummary s;
    s.Observe();  // no HUD
    GuestPtr<TaskNode> hud = Spawn(GuestPtr<TaskNode>(), 0);
    Store32(game::frontend::kHudTaskPointerAddress, hud.Address());
    GuestPtr<TaskNode> panel = Spawn(hud, 0);
    Spawn(panel, 0);
    GuestPtr<TaskNode> bar = Spawn(panel, 0);
    Spawn(hud, 0);
    Spawn(root, 0);  // an effect, not a piece
    s.Observe();
    bar->flags = game::framework::kTaskFreeFlags;
    s.Observe();
    EXPECT_EQ(s.hudFrames(), 2u);
    EXPECT_EQ(s.hudPieces(), 4u);
    EXPECT_NE(s.Format(false).find("summary: HUD frames 2, most HUD pieces 4\n"), std::string::npos);
}

TEST_F(FightSummaryTest, TheHudsLifeBarsAndTimerAreWhatItShowedLast) {
    using namespace game::frontend;
    FightSummary s;
    s.Observe();  // no HUD
    EXPECT_FALSE(s.hudSeen());
    EXPECT_NE(s.Format(false).find("summary: HUD life bars and timer not shown"), std::string::npos);
    const GuestAddress block = Alloc(sizeof(game::framework::TaskManager) + 64 * sizeof(TaskNode));
    const GuestPtr<TaskNode> root = guest::testing::StartHudTaskWorld(block, 64);
    Store32(game::framework::kMainTaskManagerWord, game::framework::Scheduler()->manager.Address());
    const GuestAddress screen = Alloc(guest::testing::kHudScreenEffectSize);
    std::memset(guest::HostPtr(screen), 0, guest::testing::kHudScreenEffectSize);
    const GuestPtr<HudTask> hud = guest::testing::BuildTestHud(root, screen);
    ASSERT_TRUE(hud && hud->timer && hud->sidePanels[0] && hud->sidePanels[1]);
    hud->timer->timer.value = 58.0f;
    s.Observe();
    ASSERT_TRUE(s.hudSeen());
    EXPECT_EQ(s.hudLifeBar(0), 1.0f);
    EXPECT_EQ(s.hudLifeBar(1), 1.0f);
    EXPECT_EQ(s.hudWins(0), 0);
    // A hit on side 2 shrinks its bar; the clock runs on; side 1 wins a round.
    ShowHealthChange(hud->sidePanels[1].Address(), 0, kHealthChangeDrop, 0, 0, 63, 0.375f);
    hud->timer->timer.value = 57.0f;
    AddHudWin(hud.Address(), 0);
    s.Observe();
    EXPECT_EQ(s.hudLifeBar(0), 1.0f);
    EXPECT_EQ(s.hudLifeBar(1), 0.375f);
    EXPECT_EQ(s.hudTimer(), 57.0f);
    EXPECT_EQ(s.hudWins(0), 1);
    EXPECT_EQ(s.hudWins(1), 0);
    EXPECT_NE(s.Format(false).find("summary: HUD life bars 1.000 and 0.375, timer 57, wins shown 1 and 0\n"),
              std::string::npos)
        << s.Format(false);
    // A HUD that loses a panel keeps the last values it showed.
    hud->sidePanels[0] = GuestPtr<SidePanel>();
    hud->timer->timer.value = 50.0f;
    s.Observe();
    EXPECT_EQ(s.hudTimer(), 57.0f);
}

TEST_F(FightSummaryTest, SoundRequestsFollowTheManagersSerialAndVoicesTheirChannels) {
    game::sound::SoundManager& m = *game::sound::TheSoundManager();
    FightSummary s;
    s.Observe();  // no manager yet: nothing read
    m.magic = game::sound::kSoundManagerMagic;
    m.serial = 1000;
    for (auto& channel : m.channels)
        for (auto& voice : channel.voices) voice.voiceId = game::platform::kNoVoice;
    s.Observe();
    m.serial = 1003;
    m.channels[2].voices[0].voiceId = 17;
    m.channels[5].voices[1].voiceId = 18;
    s.Observe();
    m.channels[2].voices[0].voiceId = 21;  // another voice in the same place
    s.Observe();
    s.Observe();
    EXPECT_EQ(s.soundRequests(), 3u);
    EXPECT_EQ(s.voicesStarted(), 3u);
    EXPECT_NE(s.Format(false).find("summary: sound requests 3, voices started 3\n"), std::string::npos);
    EXPECT_NE(FightSummary().Format(false).find("voices started 0 (the sound manager never started)"),
              std::string::npos);
}

TEST_F(FightSummaryTest, CameraTravelIsTheActiveEyesPath) {
    const GuestAddress set = Alloc(sizeof(game::camera::CameraBlendSet));
    const GuestAddress controller = Alloc(sizeof(game::camera::CameraController));
    GuestPtr<game::camera::CameraController>(controller)->blendSet = GuestPtr<game::camera::CameraBlendSet>(set);
    GuestPtr<game::camera::CameraBlendSet> blend(set);
    FightSummary s;
    s.Observe();  // no active controller
    Store32(game::camera::kActiveCameraControllerAddress, controller);
    const float eyes[][3] = {{0, 0, 0}, {3, 4, 0}, {3, 4, 2}};
    for (const auto& e : eyes) {
        blend->eyePosition.x = e[0];
        blend->eyePosition.y = e[1];
        blend->eyePosition.z = e[2];
        s.Observe();
    }
    EXPECT_FLOAT_EQ(s.cameraTravel(), 7.0f);
    EXPECT_NE(s.Format(false).find("summary: camera travel 7.00\n"), std::string::npos);
    EXPECT_NE(FightSummary().Format(false).find("camera travel 0.00 (no active camera)"), std::string::npos);
}

// A side's computer opponent is counted while its data is bound: a sequence
// that goes from idle to running is an action started, a movement toward the
// opponent a frame walking in, the guard bit of its pad word a frame guarding.
// A side without bound data prints no opponent line.
// The space: the nearest the fighters stood (a frame in which one was put
// somewhere else, a placement, does not count), the furthest either got from
// the centre along x or z, and the look-at point's path against the
// midpoint's (the midpoint's placement steps left out as well).
TEST_F(FightSummaryTest, TheFightersNearestFurthestOutAndTheLookAtsTravelAgainstTheMidpoints) {
    const GuestAddress set = Alloc(sizeof(game::camera::CameraBlendSet));
    const GuestAddress controller = Alloc(sizeof(game::camera::CameraController));
    GuestPtr<game::camera::CameraController>(controller)->blendSet = GuestPtr<game::camera::CameraBlendSet>(set);
    GuestPtr<game::camera::CameraBlendSet> blend(set);
    auto state = game::flow::GetGameState();
    struct Frame {
        float x0, z0, x1, z1;  // the fighters' places
        float lookX;           // the look-at point's x
    };
    const Frame frames[] = {
        {1.5f, 0.0f, -1.5f, 0.0f, 0.0f},    // the start: a placement, not counted
        {1.0f, 0.0f, -1.0f, 0.0f, 0.0f},    // 2.0 apart
        {0.6f, 0.0f, -0.1f, 0.0f, 0.5f},    // 0.7 apart, the nearest
        {3.0f, 0.0f, 3.0f, 0.0f, 0.5f},     // both put on one point: a placement, not counted
        {0.5f, 0.0f, -0.5f, 0.0f, 0.5f},    // put back: a placement too
        {0.5f, -9.5f, -0.5f, -9.0f, 1.5f},  // put 9 along z: a placement; furthest out 9.5
        {0.5f, -9.6f, -0.5f, -9.0f, 1.5f},  // a step: 1.17 apart; furthest out 9.6
    };
    FightSummary s;
    for (const Frame& f : frames) {
        Fighter(0).position[0] = f.x0, Fighter(0).position[2] = f.z0;
        Fighter(1).position[0] = f.x1, Fighter(1).position[2] = f.z1;
        state->pairMidpoint[0] = 0.5f * (f.x0 + f.x1);
        state->pairMidpoint[2] = 0.5f * (f.z0 + f.z1);
        blend->lookAt.x = f.lookX;
        s.Observe();
        Store32(game::camera::kActiveCameraControllerAddress, controller);  // active from the second frame on
    }
    EXPECT_FLOAT_EQ(s.nearestDistance(), 0.7f);
    EXPECT_FLOAT_EQ(s.furthestOut(), 9.6f);
    // The look-at point: 0.5 then 1.0; the midpoint: 0.25 from frame 2 to 3,
    // 0.05 at the end (frames 4 to 6 are placements).
    EXPECT_FLOAT_EQ(s.cameraTargetTravel(), 1.5f);
    EXPECT_NEAR(s.midpointTravel(), 0.3f, 1e-5f);
    EXPECT_NE(
        s.Format(false).find("summary: fighters nearest 0.70 apart, furthest 9.60 from the centre along x or z\n"),
        std::string::npos)
        << s.Format(false);
    EXPECT_NE(s.Format(false).find("summary: camera look-at travel 1.50, fighters' midpoint travel 0.30\n"),
              std::string::npos)
        << s.Format(false);
}

TEST_F(FightSummaryTest, AComputerSidesActionsWalkAndGuardAreCountedWhileItsDataIsBound) {
    GuestPtr<game::opponent::CpuControlRecord> r = game::opponent::CpuRecordOf(1);
    struct Frame {
        uint32_t loaded;
        int32_t phase, direction;
        uint32_t held;
    };
    const Frame frames[] = {
        {0, 1, 4, 0x0040},  // not bound yet: nothing counted
        {1, 0, 4, 0},      {1, 1, 0, 0x0200}, {1, 1, 0, 0},      {1, 0, 4, 0x0040},
        {1, 2, 8, 0x0040}, {1, 0, 0, 0},      {1, 1, 4, 0x0400},
    };
    FightSummary s;
    for (const Frame& f : frames) {
        Fighter(1).cpuDataLoaded = f.loaded;
        r->sequencePhase = f.phase;
        r->moveDirection = f.direction;
        Fighter(1).rawPadWords[0] = f.held;
        s.Observe();
    }
    EXPECT_EQ(s.side(1).opponentFrames, 7u);
    EXPECT_EQ(s.side(1).actionsStarted, 3u);
    EXPECT_EQ(s.side(1).walkingIn, 3u);
    EXPECT_EQ(s.side(1).guarding, 2u);
    EXPECT_EQ(s.side(0).opponentFrames, 0u);
    const std::string text = s.Format(false);
    EXPECT_NE(text.find("summary: side 2 computer opponent: data bound 7 frames, actions started 3, walking in 3 "
                        "frames, guarding 2 frames\n"),
              std::string::npos);
    EXPECT_EQ(text.find("side 1 computer opponent"), std::string::npos);
}

TEST_F(FightSummaryTest, RoundsAreBookedOnceEachWithTheLivesAndPrinted) {
    game::flow::GameState& g = *game::flow::GetGameState();
    FightSummary s;
    s.Observe();
    Fighter(0).health = 40.0f;
    g.roundResult = game::flow::kRoundResultTimeUp;
    s.Observe();
    s.Observe();
    g.roundResult = 0;
    s.Observe();
    Fighter(1).health = 0.0f;
    g.roundResult = game::flow::kRoundResultEndOne;
    s.Observe();
    ASSERT_EQ(s.rounds().size(), 2u);
    EXPECT_EQ(s.rounds()[0].frame, 2u);
    EXPECT_EQ(s.rounds()[0].result, game::flow::kRoundResultTimeUp);
    EXPECT_FLOAT_EQ(s.rounds()[0].life[0], 40.0f);
    EXPECT_EQ(s.rounds()[1].result, game::flow::kRoundResultEndOne);
    const std::string text = s.Format(true);
    EXPECT_NE(text.find("summary: round 1 at frame 2: result 4 (time up)"), std::string::npos) << text;
    EXPECT_NE(text.find("summary: rounds 2\n"), std::string::npos) << text;
    EXPECT_EQ(s.Format(false).find("round"), std::string::npos);
}

// Only a match counts: the frames before it (the selection loads and resets
// the records: a life that drops from full to 0 there is no hit) and those
// with its scene flow idle count nothing, and the first frame of a match
// compares with none before it (no travel from where the menus left the
// records and the camera, no effect or voice that was there already).
TEST_F(FightSummaryTest, OnlyTheFramesOfAMatchAreCounted) {
    GuestPtr<TaskNode> root = StartPools();
    game::sound::SoundManager& m = *game::sound::TheSoundManager();
    m.magic = game::sound::kSoundManagerMagic;
    for (auto& channel : m.channels)
        for (auto& voice : channel.voices) voice.voiceId = game::platform::kNoVoice;
    const GuestAddress set = Alloc(sizeof(game::camera::CameraBlendSet));
    const GuestAddress controller = Alloc(sizeof(game::camera::CameraController));
    GuestPtr<game::camera::CameraController>(controller)->blendSet = GuestPtr<game::camera::CameraBlendSet>(set);
    Store32(game::camera::kActiveCameraControllerAddress, controller);
    GuestPtr<game::camera::CameraBlendSet> blend(set);
    struct Frame {
        bool inMatch;
        int32_t scene;
        float life[2];
        float x;      // both fighters' x (side 2 at -x) and the eye's
        bool effect;  // a new effect under the pool root this frame
        int32_t serial;
        uint32_t voice;  // the first channel's first voice
    };
    using namespace game::flow;
    const uint32_t none = game::platform::kNoVoice;
    const Frame frames[] = {
        // The selection: the records loaded at full life, then reset to 0; a
        // menu's effect, request and voice; the camera moves.
        {false, kSceneStateIdle, {100, 100}, 0.0f, false, 10, none},
        {false, kSceneStateIdle, {0, 0}, 0.0f, true, 12, 7},
        {false, kSceneStateIdle, {0, 0}, 3.0f, false, 12, 7},
        // The match's mode with its scene flow idle: not yet.
        {true, kSceneStateIdle, {0, 0}, 3.0f, false, 12, 7},
        // The bout opens: life comes, the fighters are placed, the camera
        // put elsewhere; then a round with one hit on side 2 and a step.
        {true, kSceneStateBoutOpening, {100, 100}, 1.5f, false, 13, 7},
        {true, kSceneStateFight, {100, 90}, 1.4f, true, 13, 8},
        // Back to the selection: its reset counts nothing either.
        {false, kSceneStateIdle, {0, 0}, 0.0f, false, 20, 9},
    };
    FightSummary s;
    for (const Frame& f : frames) {
        InMatch(f.inMatch, f.scene);
        for (int i = 0; i < 2; ++i) {
            Fighter(i).health = f.life[i];
            Fighter(i).position[0] = i == 0 ? f.x : -f.x;
        }
        blend->eyePosition.x = f.x;
        if (f.effect) Spawn(root, 0);
        m.serial = f.serial;
        m.channels[0].voices[0].voiceId = f.voice;
        s.Observe();
    }
    EXPECT_EQ(s.frames(), 7u);
    EXPECT_EQ(s.matchFrames(), 2u);
    EXPECT_EQ(s.side(0).hitsLanded, 1u);
    EXPECT_EQ(s.side(1).hitsLanded, 0u);
    EXPECT_FLOAT_EQ(s.side(0).lifeLost, 0.0f);
    EXPECT_FLOAT_EQ(s.side(1).lifeLost, 10.0f);
    EXPECT_NEAR(s.side(0).distanceWalked, 0.1f, 1e-5f);
    EXPECT_EQ(s.effectsSpawned(), 1u);
    EXPECT_EQ(s.soundRequests(), 1u);
    EXPECT_EQ(s.voicesStarted(), 1u);
    EXPECT_NEAR(s.cameraTravel(), 0.1f, 1e-5f);
    EXPECT_NEAR(s.nearestDistance(), 2.8f, 1e-5f) << "the opening's placement is no frame apart";
    const std::string text = s.Format(false);
    EXPECT_NE(text.find("summary: frames 7, 2 of them in a match (only those are counted)\n"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("no active camera"), std::string::npos) << text;

    // A run with no frame of a match says so and counts nothing at all.
    FightSummary menus;
    InMatch(false);
    Fighter(1).health = 100.0f;
    menus.Observe();
    Fighter(1).health = 0.0f;
    menus.Observe();
    EXPECT_EQ(menus.side(0).hitsLanded, 0u);
    EXPECT_FLOAT_EQ(menus.side(1).lifeLost, 0.0f);
    const std::string idle = menus.Format(false);
    EXPECT_NE(idle.find("summary: frames 2, 0 of them in a match (only those are counted: no match ran)\n"),
              std::string::npos)
        << idle;
    EXPECT_NE(idle.find("summary: fighters nearest not measured"), std::string::npos) << idle;
}

TEST_F(FightSummaryTest, ObservingLeavesTheStateAsItWas) {
    StartPools();
    game::sound::TheSoundManager()->magic = game::sound::kSoundManagerMagic;
    Fighter(0).health = 10.0f;
    const uint64_t before = matchrun::StateHash({});
    FightSummary s;
    for (int k = 0; k < 3; ++k) s.Observe();
    EXPECT_EQ(matchrun::StateHash({}), before);
}

// A headless fight, summarised or not, in a process of its own.
constexpr uint32_t kSummarisedFrames = 120;
struct SummarisedRun {
    bool started = false;
    uint32_t frames = 0;
    uint64_t hashes[kSummarisedFrames] = {};
    uint32_t observed = 0;
};
SummarisedRun RunFight(bool summarise) {
    return guest::testing::RunInChildProcess<SummarisedRun>([summarise] {
        SummarisedRun out;
        FightSummary summary;
        matchrun::RunOptions options;
        options.frames = kSummarisedFrames;
        options.seed = 9;
        if (summarise) options.afterFrame = [&summary](uint32_t) { summary.Observe(); };
        const matchrun::RunResult r = matchrun::RunMatch(options);
        out.started = r.started;
        out.frames = static_cast<uint32_t>(r.hashes.size());
        for (uint32_t n = 0; n < out.frames && n < kSummarisedFrames; ++n) out.hashes[n] = r.hashes[n];
        out.observed = summary.frames();
        return out;
    });
}

TEST(FightSummaryRun, ASummarisedFightHashesAsOneThatIsNot) {
    const SummarisedRun plain = RunFight(false), summarised = RunFight(true);
    ASSERT_TRUE(plain.started && summarised.started);
    ASSERT_EQ(plain.frames, kSummarisedFrames);
    ASSERT_EQ(summarised.frames, kSummarisedFrames);
    EXPECT_EQ(summarised.observed, kSummarisedFrames);
    EXPECT_EQ(plain.observed, 0u);
    for (uint32_t n = 0; n < kSummarisedFrames; ++n)
        ASSERT_EQ(plain.hashes[n], summarised.hashes[n]) << "frame " << n + 1;
}

}  // namespace
