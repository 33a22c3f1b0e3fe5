// The fighter's life step (regeneration, the shown life, the knock-out, the
// character-19 drain, the gauge) and the part fade.
#include <tuple>

#include "../objects/spawn_group_recorder.h"
#include "fighter_fixture.h"
#include "game/fight/records/fighter_constants.h"
#include "game/fight/records/fighter_life.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/framework/math/math_native.h"
#include "game/framework/task.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/hud/hud_sprites.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"

using namespace guest;
using namespace game::fight;
using game::fight::testing::FighterTest;
using game::fight::testing::SpawnGroupRecorder;
using game::framework::TaskManager;
using game::framework::TaskNode;
namespace native = game::framework::native;

namespace {

constexpr float kMax = 200.0f;
constexpr float kSceneOneStep = 5.0f;
constexpr float kFullLifeStep = 3.0f;
constexpr float kDrain = 0.5f;
constexpr float kRunOut = -0.25f;
constexpr float kGaugeScale = 0.005f;
constexpr float kDecay = 0.25f;

class LifeTest : public FighterTest {
protected:
    LifeTest() {
        StoreFloat(0x82007034, kMax);
        StoreFloat(0x820079F0, kSceneOneStep);
        StoreFloat(0x82003F48, kFullLifeStep);
        StoreFloat(0x8200419C, kDrain);
        StoreFloat(0x82013064, kRunOut);
        StoreFloat(0x820126A4, kGaugeScale);
        StoreFloat(0x82003F84, kDecay);
        StoreFloat(kZeroAddress, 0.0f);
        StoreFloat(kHalfAddress, 0.5f);
        for (GuestPtr<FighterRecord> f : {f0, f1}) {
            f->params->lifeRegeneration = 0.5f;
            f->damageUnit = 2.0f;
        }
        GuestAddress block = Alloc(sizeof(TaskManager) + kNodes * sizeof(TaskNode) + 16, 16);
        manager = game::framework::InitTaskManager(block, 0, kNodes);
        game::framework::Scheduler()->manager = manager;
        game::framework::Scheduler()->currentLevel = 0xFF;
        hud = Alloc(0x200);
        for (int i = 0; i < 2; ++i) panels[i] = MakePanel(static_cast<uint32_t>(i));
        Store32(game::frontend::kHudTaskPointerAddress, hud);
        GuestPtr<game::frontend::HudTask>(hud)->sidePanels[0] = GuestPtr<game::frontend::SidePanel>(panels[0]);
        GuestPtr<game::frontend::HudTask>(hud)->sidePanels[1] = GuestPtr<game::frontend::SidePanel>(panels[1]);
        state->short134 = 1;  // the life gauges are shown
    }
    void Life(GuestPtr<FighterRecord> f, float life, float shown, int32_t lifeState = 0) {
        f->health = life;
        f->shownLife = shown;
        f->knockOutState = lifeState;
    }

    // A side panel task with its three pieces; the bar spans (0.25, 0.5), a
    // span no health change gives.
    GuestAddress MakePanel(uint32_t side) {
        GuestPtr<game::frontend::SidePanel> panel(game::framework::SpawnTask(nullptr, 0, 1, 0, 0, 0, 0).Address());
        GuestPtr<game::frontend::SpriteTask> bar(Alloc(sizeof(game::frontend::SpriteTask)));
        game::frontend::InitHealthBar(bar, side, 0);
        panel->bar = bar;
        panel->frame = GuestPtr<game::frontend::SpriteTask>(Alloc(sizeof(game::frontend::SpriteTask)));
        panel->pulse = GuestPtr<game::frontend::SpriteTask>(Alloc(sizeof(game::frontend::SpriteTask)));
        MarkBar(panel.Address());
        return panel.Address();
    }
    static GuestPtr<game::frontend::SpriteTask> Bar(GuestAddress panel) {
        return GuestPtr<game::frontend::SidePanel>(panel)->bar;
    }
    static void MarkBar(GuestAddress panel) { game::frontend::SetBarSpan(Bar(panel).Address(), 0.25f, 0.5f); }
    static bool BarChanged(GuestAddress panel) { return Bar(panel)->bar.start != 0.25f; }
    // The node the next spawn takes: a falling piece of a health change.
    GuestAddress NextNode() { return manager->freeHead.Address(); }

    static constexpr uint32_t kNodes = 48;
    GuestPtr<TaskManager> manager;
    GuestPtr<game::flow::GameState> state = game::flow::GetGameState();
    GuestAddress hud = 0;
    GuestAddress panels[2] = {0, 0};
};

TEST_F(LifeTest, TheStepBySceneStateAndMode) {
    struct Case {
        const char* name;
        int32_t scene;
        int16_t mode;
        bool controlling;      // the fighter is the controlling player's
        int32_t opponentKind;  // the opponent's +5792
        float life, shown;
        int32_t lifeState;
        float lifeOut, shownOut;
        int32_t trend;  // -1: the step returned before the gauge
    };
    const float regen = native::Fmadd(0.5f, 2.0f, 100.0f);
    const Case cases[] = {
        {"fight: regenerates and the shown life rises one", 2, 1, false, 0, 100, 100, 0, regen, 101, 1},
        {"fight: a lower life shows at once", 2, 1, false, 0, 80, 100, 0, 81, 81, 3},
        {"fight: against a throw", 2, 1, false, 3, 80, 100, 0, 81, 81, 2},
        {"fight: unchanged", 2, 1, false, 0, 99, 100, 0, 100, 100, 0},
        {"fight: no regeneration after the knock-out", 2, 1, false, 0, 50, 40, 3, 50, 40, 1},
        {"practice at full life", 2, 7, false, 0, 200, 150, 0, 200, 153, 1},
        {"scene 1: the shown life rises by its step", 1, 1, false, 0, 100, 90, 0, 100, 95, 1},
        {"scene 1: a life above the maximum is cut", 1, 1, false, 0, 250, 250, 0, 200, 200, 0},
        {"scene 5, mode 4 follows", 5, 4, false, 0, 100, 90, 0, 100, 91, 1},
        {"scene 5, mode 5 follows", 5, 5, false, 0, 100, 90, 0, 100, 91, 1},
        {"scene 5, mode 14 follows", 5, 14, false, 0, 100, 90, 0, 100, 91, 1},
        {"scene 5, mode 6, the player follows", 5, 6, true, 0, 100, 90, 0, 100, 91, 1},
        {"scene 5, mode 6, the other fighter does not", 5, 6, false, 0, 100, 90, 0, 100, 90, -1},
        {"scene 5, mode 1 does not", 5, 1, false, 0, 100, 90, 0, 100, 90, -1},
        {"scene 3 does nothing", 3, 1, false, 0, 100, 90, 0, 100, 90, -1},
        {"a run-out life stays frozen", 1, 1, false, 0, 50, 70, 1, 50, 70, 0},
    };
    for (const Case& c : cases) {
        state->sceneState = c.scene;
        state->gameMode = c.mode;
        state->controllingPlayer = c.controlling ? f0.Address() : f1.Address();
        f1->actionClass = c.opponentKind;
        Life(f0, c.life, c.shown, c.lifeState);
        MarkBar(panels[0]);
        const GuestAddress next = NextNode();
        UpdateFighterLife(f0);
        EXPECT_FLOAT_EQ(f0->health, c.lifeOut) << c.name;
        EXPECT_FLOAT_EQ(f0->shownLife, c.shownOut) << c.name;
        EXPECT_EQ(f0->knockOutState, c.lifeState) << c.name;
        EXPECT_FALSE(BarChanged(panels[1])) << c.name;
        // Trends 2 and 3 leave the lost span behind as a piece under the
        // panel (fading, or dropping) and shrink the bar to the shown life;
        // the others change nothing.
        if (c.trend != game::frontend::kHealthChangeFade && c.trend != game::frontend::kHealthChangeDrop) {
            EXPECT_FALSE(BarChanged(panels[0])) << c.name;
            EXPECT_EQ(NextNode(), next) << c.name;
            continue;
        }
        ASSERT_TRUE(BarChanged(panels[0])) << c.name;
        EXPECT_EQ(Bar(panels[0])->bar.start, 0.0f) << c.name;
        EXPECT_FLOAT_EQ(Bar(panels[0])->bar.end, c.shownOut * kGaugeScale) << c.name;
        GuestPtr<game::frontend::SpriteTask> piece(next);
        ASSERT_EQ(GuestPtr<TaskNode>(next)->parent.Address(), panels[0]) << c.name;
        EXPECT_EQ(piece->bar.pieceState, c.trend == game::frontend::kHealthChangeFade ? 3 : 1) << c.name;
        EXPECT_EQ(piece->bar.end, 0.5f) << c.name;
        EXPECT_FLOAT_EQ(piece->bar.start, c.shownOut * kGaugeScale) << c.name;
    }
}

TEST_F(LifeTest, RunningOutStartsTheKnockOutUnlessDamageIsLocked) {
    state->sceneState = 1;
    struct Case {
        const char* name;
        float life, shown;
        int16_t lock;
        float shownOut;
        int32_t lifeState;
    };
    const Case cases[] = {
        {"exactly 0.0 runs out", 0.0f, 10.0f, 0, 0.0f, 1},
        {"below 0.0; the shown life stops at 0.0", -10.0f, -5.0f, 0, 0.0f, 1},
        {"locked: reset but still in play", 0.0f, 10.0f, 1, 0.0f, 0},
    };
    for (const Case& c : cases) {
        state->roundResult = c.lock;
        Life(f0, c.life, c.shown);
        UpdateFighterLife(f0);
        EXPECT_EQ(f0->health, kRunOut) << c.name;
        EXPECT_EQ(f0->shownLife, c.shownOut) << c.name;
        EXPECT_EQ(f0->knockOutState, c.lifeState) << c.name;
    }
    // While locked, the reset life runs out again every frame.
    state->roundResult = 1;
    UpdateFighterLife(f0);
    EXPECT_EQ(f0->health, kRunOut);
    EXPECT_EQ(f0->knockOutState, 0);
}

TEST_F(LifeTest, Character19DrainsAtItsFloor) {
    state->sceneState = 1;
    f0->characterId = 19;
    f0->character19Offset = 60.0f;  // the life floor
    struct Case {
        const char* name;
        int16_t rule, lock;
        int16_t character;
        float life;
        float lifeOut;
        int32_t lifeState;
    };
    const Case cases[] = {
        {"at the floor", 1, 0, 19, 60.0f, 60.0f - kDrain, 7}, {"below, locked", 1, 1, 19, 50.0f, 50.0f - kDrain, 0},
        {"above the floor", 1, 0, 19, 70.0f, 70.0f, 0},       {"rule off", 0, 0, 19, 50.0f, 50.0f, 0},
        {"another character", 1, 0, 18, 50.0f, 50.0f, 0},
    };
    for (const Case& c : cases) {
        state->short100 = c.rule;
        state->roundResult = c.lock;
        f0->characterId = c.character;
        Life(f0, c.life, c.life);
        UpdateFighterLife(f0);
        EXPECT_FLOAT_EQ(f0->health, c.lifeOut) << c.name;
        EXPECT_EQ(f0->knockOutState, c.lifeState) << c.name;
    }
}

TEST_F(LifeTest, WithoutAHudOrPanelOnlyTheGaugeIsSkipped) {
    // A headless fight has no HUD: the console read the panel word at
    // address 248. The life step itself still runs.
    state->sceneState = 2;
    state->gameMode = 1;
    Store32(game::frontend::kHudTaskPointerAddress, 0);
    Life(f0, 80.0f, 100.0f);  // falling: trend 3
    UpdateFighterLife(f0);
    EXPECT_EQ(f0->shownLife, 81.0f);
    EXPECT_FALSE(BarChanged(panels[0]));
    Store32(game::frontend::kHudTaskPointerAddress, hud);
    GuestPtr<game::frontend::HudTask>(hud)->sidePanels[1] = nullptr;
    Life(f1, 80.0f, 100.0f);
    UpdateFighterLife(f1);
    EXPECT_EQ(f1->shownLife, 81.0f);
    EXPECT_FALSE(BarChanged(panels[1]));
    // The gauge switch off: no change either.
    state->short134 = 0;
    Life(f0, 80.0f, 100.0f);
    UpdateFighterLife(f0);
    EXPECT_FALSE(BarChanged(panels[0]));
    // Fighter 1's own panel.
    state->short134 = 1;
    GuestPtr<game::frontend::HudTask>(hud)->sidePanels[1] = GuestPtr<game::frontend::SidePanel>(panels[1]);
    Life(f1, 80.0f, 100.0f);
    UpdateFighterLife(f1);
    EXPECT_TRUE(BarChanged(panels[1]));
    EXPECT_FLOAT_EQ(Bar(panels[1])->bar.end, 81.0f * kGaugeScale);
    EXPECT_FALSE(BarChanged(panels[0]));
}

TEST_F(LifeTest, TheOptionEffectSpawnsEveryFourthFrame) {
    SpawnGroupRecorder groups;
    state->sceneState = 1;
    state->short0A = 1;
    GetPlayerSetupTable()->entries[0].mask = 0x0004;
    GetPlayerSetupTable()->entries[0].lifeEffect = 0x0004;
    Life(f0, 100.0f, 100.0f);
    for (uint32_t frame : {1u, 2u, 4u, 8u}) {
        game::input::PadTime()->frameCounter = frame;
        UpdateFighterLife(f0);
    }
    EXPECT_EQ(groups.Count(SpawnGroupRecorder::kH), 2u);
    f0->sideFlag = 1;
    UpdateFighterLife(f0);
    const auto all = groups.Groups();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(std::get<2>(all.front()), 13);
    EXPECT_EQ(std::get<2>(all.back()), 9);
    // Scene state 5 spawns nothing.
    state->sceneState = 5;
    state->gameMode = 4;
    UpdateFighterLife(f0);
    EXPECT_EQ(groups.Count(SpawnGroupRecorder::kH), 3u);
}

// ---- the part fade -------------------------------------------------------------------

class PartFadeTest : public LifeTest {
protected:
    PartFadeTest() {
        for (GuestPtr<FighterRecord> f : {f0, f1}) {
            f->secondDisplayTask = GuestPtr<game::framework::TaskNode>(Alloc(sizeof(game::framework::TaskNode)));
            f->colourB = 4;
            f->floatCurrent[2] = 1.0f;
        }
        state->sceneState = 2;
    }
    uint32_t DrawWord(GuestPtr<FighterRecord> f) const {
        return Load32(f->secondDisplayTask.Address() + kDrawTaskPartStateOffset);
    }
};

TEST_F(PartFadeTest, BlockedByModeMatchPhaseSceneOrMissingTask) {
    EXPECT_EQ(IsPartUpdateBlocked(f0), 0u);
    game::flow::GetModeControl()->currentMode = 10;
    EXPECT_EQ(IsPartUpdateBlocked(f0), 1u);
    game::flow::GetModeControl()->currentMode = 9;
    state->matchPhase = 2;
    EXPECT_EQ(IsPartUpdateBlocked(f0), 1u);
    state->matchPhase = 1;
    state->sceneState = 18;
    EXPECT_EQ(IsPartUpdateBlocked(f0), 1u);
    state->sceneState = 2;
    f0->secondDisplayTask = nullptr;
    EXPECT_EQ(IsPartUpdateBlocked(f0), 1u);
    // Such a fighter is never touched, whatever its part style.
    for (int16_t style : {4, 11, 0}) {
        f0->colourB = style;
        f0->poseBlock.attachmentSwitch = 0x55;
        f0->floatCurrent[2] = 0.5f;
        UpdateFighterPartFade(f0);
        EXPECT_EQ(f0->poseBlock.attachmentSwitch, 0x55u);
        EXPECT_EQ(f0->floatCurrent[2], 0.5f);
    }
}

TEST_F(PartFadeTest, StyleFourDecaysUntilAVariableHoldsIt) {
    struct Case {
        const char* name;
        float fade;
        int16_t partState;
        uint8_t v14, v3, v27;
        float out;
    };
    const float decayed = native::Fnmsub(0.8f, kDecay, 0.8f);
    const Case cases[] = {
        {"decays", 0.8f, 0, 0, 0, 0, decayed},
        {"decays by half with byte variable 27", 0.8f, 0, 0, 0, 1, 0.4f},
        {"0.0 stays 0.0", 0.0f, 0, 0, 0, 0, 0.0f},
        {"part state 3 holds it", 0.0f, 3, 0, 0, 0, 1.0f},
        {"byte variable 14 holds it", 0.0f, 0, 1, 0, 0, 1.0f},
        {"byte variable 3 holds it", 0.0f, 0, 0, 1, 0, 1.0f},
    };
    for (const Case& c : cases) {
        f0->floatCurrent[2] = c.fade;
        f0->shortVariables[4] = c.partState;
        f0->byteVariables[14] = c.v14;
        f0->byteVariables[3] = c.v3;
        f0->byteVariables[27] = c.v27;
        f0->poseBlock.attachmentSwitch = 0;
        UpdateFighterPartFade(f0);
        EXPECT_FLOAT_EQ(f0->floatCurrent[2], c.out) << c.name;
        EXPECT_EQ(f0->poseBlock.attachmentBlend, f0->floatCurrent[2]) << c.name;
        EXPECT_EQ(f0->poseBlock.attachmentSwitch, 1u) << c.name;
    }
}

TEST_F(PartFadeTest, StyleElevenWritesTheDrawTaskWord) {
    f0->colourB = 11;
    struct Case {
        int16_t partState;
        float out;
        uint32_t word;
    };
    const float decayed = 0.8f * (1.0f - kDecay);
    const Case cases[] = {{2, decayed, 2}, {1, 1.0f, 0}, {0, decayed, 0}};
    for (const Case& c : cases) {
        f0->floatCurrent[2] = 0.8f;
        f0->shortVariables[4] = c.partState;
        Store32(f0->secondDisplayTask.Address() + kDrawTaskPartStateOffset, 0x55);
        UpdateFighterPartFade(f0);
        EXPECT_FLOAT_EQ(f0->floatCurrent[2], c.out) << c.partState;
        EXPECT_EQ(f0->poseBlock.attachmentBlend, f0->floatCurrent[2]) << c.partState;
        EXPECT_EQ(f0->poseBlock.attachmentSwitch, 1u) << c.partState;
        EXPECT_EQ(DrawWord(f0), c.word) << c.partState;
    }
}

TEST_F(PartFadeTest, OtherStylesSwitchThePublicationOff) {
    f0->colourB = 7;
    f0->poseBlock.attachmentSwitch = 1;
    f0->floatCurrent[2] = 0.8f;
    UpdateFighterPartFade(f0);
    EXPECT_EQ(f0->poseBlock.attachmentSwitch, 0u);
    EXPECT_EQ(f0->floatCurrent[2], 0.8f);
}

TEST_F(PartFadeTest, Scenes13To15SwitchOffOnlyTheNamedFighter) {
    for (int32_t scene : {13, 14, 15}) {
        state->sceneState = scene;
        state->opponentFighter = f1.Address();
        for (GuestPtr<FighterRecord> f : {f0, f1}) {
            f->floatCurrent[2] = 0.8f;
            f->poseBlock.attachmentSwitch = 1;
            f->poseBlock.attachmentBlend = 0.8f;
            UpdateFighterPartFade(f);
        }
        EXPECT_EQ(f1->poseBlock.attachmentSwitch, 0u) << scene;
        EXPECT_EQ(f1->poseBlock.attachmentBlend, 0.0f) << scene;
        EXPECT_EQ(f1->floatCurrent[2], 0.8f) << scene;
        EXPECT_EQ(f0->poseBlock.attachmentSwitch, 1u) << scene;
        EXPECT_FLOAT_EQ(f0->poseBlock.attachmentBlend, native::Fnmsub(0.8f, kDecay, 0.8f)) << scene;
    }
}

}  // namespace
