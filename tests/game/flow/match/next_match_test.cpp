// Between two matches: the per-fighter reset with what each game mode carries
// over (starting health, rounds won, the HUD's gauge and win count), and the
// transition loads around the next match's data.
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "../flow_fixture.h"
#include "game/fight/tasks/fighter_readiness.h"
#include "game/flow/match/fighter_fields.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/match/next_match.h"
#include "game/framework/accessors.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/hud/hud_rows.h"
#include "game/frontend/hud/hud_sprites.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/pages/layout_files.h"
#include "game/frontend/pages/layout_setup.h"
#include "game/progress/session.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/music.h"
#include "game/sound/sound_requests.h"
#include "game/sound/sound_state.h"
#include "support/fake_routine.h"
#include "support/fight_hud_world.h"
#include "support/layout_builder.h"

using namespace flow_testing;
using guest::testing::FakeRoutine;

namespace {

using fight::GetFighterRecord;
using fight::kFighterRecord0Address;
using fight::kFighterRecord1Address;

constexpr GuestAddress kDefaultHealth = 0x82007034;
constexpr float kDefault = 150.0f;

class CarryOverTest : public FlowTest {
protected:
    CarryOverTest() {
        ReadyFightersForReset();
        StoreFloat(kDefaultHealth, kDefault);
        for (int i = 0; i < 2; ++i) GetFighterRecord(i)->fighterIndex = static_cast<int8_t>(i);
    }
    flow::GameState& game() { return *flow::GetGameState(); }

    // A real HUD with eight marker slots a side, two lit on side 1 (a win
    // count the reset replaces).
    GuestAddress PlaceHud() {
        GuestPtr<framework::TaskNode> root = framework::SpawnTask(GuestPtr<framework::TaskNode>(), 0, 0, 0, 0, 0, 0);
        root->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
        hud_ = guest::testing::BuildTestHud(root, Alloc(guest::testing::kHudScreenEffectSize, 16));
        for (int side = 0; side < 2; ++side) {
            frontend::SetMarkerSlots(hud_.Address(), side, 8);
            gauges_[side] = hud_->sidePanels[side]->bar;
            MarkGauge(side);
        }
        frontend::SetHudWinCount(hud_.Address(), 1, 7);
        return hud_.Address();
    }
    // How many of a side's markers are lit.
    int32_t Lit(int side) {
        int32_t n = 0;
        for (int i = 0; i < 8; ++i) n += hud_->markers[side][i]->marker.state == 4 ? 1 : 0;
        return n;
    }

    // Binds map page 0 with the cursor on a cell whose options carry the
    // starting-health values: option k gives `player[k]` to the player's
    // query and `computer[k]` to the computer's.
    void BindStartHealthOptions(const std::vector<uint16_t>& player, const std::vector<uint16_t>& computer) {
        layout_test::LayoutPlan plan = layout_test::LayoutPlan::Map();
        plan.cells.push_back(layout_test::CellPlan{});
        plan.cellGrid[0] = 0;
        plan.optionGrid[0] = 0;
        for (size_t k = 0; k < player.size(); ++k) {
            layout_test::OptionPlan o = layout_test::MakeOption(static_cast<uint32_t>(k + 1));
            o.shortA = player[k];
            o.shortB = computer[k];
            plan.options.push_back(o);
        }
        plan.options.push_back(layout_test::MakeOption(9, true, true));
        const std::vector<uint8_t> bytes = plan.Build(false);
        const GuestAddress file = Alloc(static_cast<uint32_t>(bytes.size()), 16);
        std::memcpy(HostPtr(file), bytes.data(), bytes.size());
        frontend::SetUpMapLayout(GuestPtr<frontend::MapPageRecord>(frontend::kMapPageRecordsAddress), file,
                                 static_cast<uint32_t>(bytes.size()));
        frontend::FrontEndState& state = *frontend::FrontEndStateBlock();
        state.gridSource = 0x20000000;  // the map page is the current object
        state.bookIndex = 0;
        state.gridRow = 0;
        state.gridColumn = 0;
        state.category = 0;
    }

    // A span the reset replaces: start 0.25 marks a gauge not set since.
    void MarkGauge(int side) {
        gauges_[side]->bar.start = 0.25f;
        gauges_[side]->bar.end = 0.5f;
    }
    bool GaugeSet(int side) { return gauges_[side] && gauges_[side]->bar.start != 0.25f; }
    static float Clamped(float end) { return !(end >= 0.0f) ? 0.0f : end > 1.0f ? 1.0f : end; }

    GuestPtr<frontend::HudTask> hud_;
    GuestPtr<frontend::SpriteTask> gauges_[2];
};

TEST_F(CarryOverTest, StartingHealthAndRoundsByMode) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        int16_t mode;
        uint8_t kind;  // 0 player, 1 computer
        int32_t matches;
        int16_t gate;
        float carried;
        // expected
        float start, second;
        int16_t roundsAfter;
        int32_t handed;  // rounds handed to the HUD
    } cases[] = {
        {"mode 3 keeps a carried health above the default", 3, 0, 0, 0, 200.0f, 200.0f, 0.0f, 2, 2},
        {"mode 3 raises one below the default", 3, 0, 0, 0, 100.0f, kDefault, 0.0f, 2, 2},
        {"mode 3 takes the default for NaN", 3, 0, 0, 0, nan, kDefault, 0.0f, 2, 2},
        {"mode 4 below the default", 4, 0, 1, 0, 100.0f, kDefault, 100.0f, 2, 2},
        {"mode 4 above the default", 4, 0, 1, 0, 200.0f, 200.0f, 200.0f, 2, 2},
        {"mode 4 with no match counted", 4, 0, 0, 0, 200.0f, 200.0f, 0.0f, 2, 2},
        {"mode 5 computer", 5, 1, 3, 0, 180.0f, 180.0f, 180.0f, 2, 2},
        {"mode 6 computer always the default", 6, 1, 1, 5, 200.0f, kDefault, 0.0f, 0, 2},
        {"mode 6 player with the gate open", 6, 0, 0, 1, 200.0f, 200.0f, 200.0f, 0, 2},
        {"mode 6 player with the gate open, below", 6, 0, 0, 1, 100.0f, kDefault, 100.0f, 0, 2},
        {"mode 6 player with the gate shut", 6, 0, 0, 0, 200.0f, kDefault, 0.0f, 0, 2},
        {"mode 6 player with a negative gate", 6, 0, 0, -1, 200.0f, kDefault, 0.0f, 0, 2},
        {"mode 7 both default, no rounds handed", 7, 0, 1, 0, 200.0f, kDefault, kDefault, 2, 0},
        {"mode 14 after a counted match", 14, 0, 1, 0, 200.0f, 200.0f, 200.0f, 2, 2},
        {"mode 14 after a counted match, below", 14, 1, 1, 0, 100.0f, kDefault, 100.0f, 2, 2},
        {"any other mode", 1, 0, 1, 1, 200.0f, kDefault, 0.0f, 2, 2},
    };
    PlaceHud();
    const GuestAddress f = kFighterRecord1Address;
    GuestPtr<fight::FighterRecord> r = GetFighterRecord(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint32_t i = 0; i < 56; i += 4) Store32(f + 16540 + i, 0x3F800000u);
        game().gameMode = c.mode;
        game().matchPhase = 1;
        game().short102 = 0;
        game().short104 = 9;
        r->controlKind = c.kind;
        r->progressIndex = 2;
        Store16(f + flow::kFighterRoundsBefore, 0);
        Store32(f + flow::kFighterMatchCount, static_cast<uint32_t>(c.matches));
        Store16(f + flow::kFighterCarryGate, static_cast<uint16_t>(c.gate));
        StoreFloat(f + flow::kFighterStartHealth, c.carried);
        StoreFloat(f + flow::kFighterSecondHealth, -5.0f);
        r->pendingDamage = 3.0f;
        r->groundBlend = 3.0f;
        r->optionReactionGauge = 3.0f;
        MarkGauge(1);
        frontend::SetHudWinCount(hud_.Address(), 1, 7);

        flow::PrepareFighterForNextMatch(f);

        EXPECT_EQ(LoadFloat(f + flow::kFighterStartHealth), c.start);
        EXPECT_EQ(r->health, c.start) << "the fighter starts with its starting health";
        EXPECT_EQ(LoadFloat(f + flow::kFighterSecondHealth), c.second);
        EXPECT_EQ(r->pendingDamage, 0.0f);
        EXPECT_EQ(r->groundBlend, 0.0f);
        EXPECT_EQ(r->optionReactionGauge, 0.0f);
        EXPECT_EQ(static_cast<int16_t>(Load16(f + flow::kFighterRoundsBefore)), 2) << "the rounds before the reset";
        EXPECT_EQ(r->progressIndex, c.roundsAfter);
        EXPECT_EQ(game().short102, 9);
        // Phase 1: the side's bar spans (0, second value), its row lights
        // the rounds handed over.
        ASSERT_TRUE(GaugeSet(1));
        EXPECT_EQ(gauges_[1]->bar.start, 0.0f);
        EXPECT_EQ(gauges_[1]->bar.end, Clamped(c.second));
        EXPECT_FALSE(GaugeSet(0));
        EXPECT_EQ(hud_->winCount[1], c.handed);
        EXPECT_EQ(Lit(1), c.handed);
        EXPECT_EQ(Lit(0), 0);
        // The statistics block A (fighter +16540) is cleared.
        for (uint32_t i = 0; i < 56; i += 4) EXPECT_EQ(Load32(f + 16540 + i), 0u) << i;
    }
}

TEST_F(CarryOverTest, Mode14AsksTheFrontEndForAFreshStartingHealth) {
    // Options 0..2: the player's values, then the computer's.
    BindStartHealthOptions({300, 301, 100}, {400, 401, 120});
    struct Case {
        uint8_t kind;
        int16_t opponentRounds;
        float start;
    } cases[] = {
        {0, 0, 300.0f},   {0, 1, 301.0f},   {1, 0, 400.0f}, {1, 1, 401.0f}, {0, 2, kDefault},  // below the default
        {1, 2, kDefault}, {0, 5, kDefault},  // past the options: the query's -1
    };
    const GuestAddress f = kFighterRecord0Address;
    PlaceHud();
    game().gameMode = 14;
    game().matchPhase = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind * 100 + c.opponentRounds);
        GetFighterRecord(0)->controlKind = c.kind;
        GetFighterRecord(1)->progressIndex = c.opponentRounds;
        Store32(f + flow::kFighterMatchCount, 0);
        StoreFloat(f + flow::kFighterStartHealth, 999.0f);
        flow::PrepareFighterForNextMatch(f);
        EXPECT_EQ(LoadFloat(f + flow::kFighterStartHealth), c.start);
        EXPECT_EQ(LoadFloat(f + flow::kFighterSecondHealth), 0.0f);
    }
    EXPECT_FALSE(GaugeSet(0)) << "outside phase 1 the HUD is left alone";
    EXPECT_EQ(hud_->winCount[0], 0);
    EXPECT_EQ(hud_->winCount[1], 7);
}

TEST_F(CarryOverTest, WithoutAHudGaugeNothingIsWrittenThroughZero) {
    // Without a HUD the win count goes to a HUD of 0, which does nothing.
    game().gameMode = 4;
    game().matchPhase = 1;
    Store32(frontend::kHudTaskPointerAddress, 0);
    GetFighterRecord(0)->progressIndex = 3;
    flow::PrepareFighterForNextMatch(kFighterRecord0Address);
    EXPECT_EQ(GetFighterRecord(0)->progressIndex, 3);
    // A panel without its gauge object: the rounds still reach the row.
    PlaceHud();
    hud_->sidePanels[0]->bar = nullptr;
    flow::PrepareFighterForNextMatch(kFighterRecord0Address);
    EXPECT_FALSE(GaugeSet(0));
    EXPECT_FALSE(GaugeSet(1));
    EXPECT_EQ(hud_->winCount[0], 3);
    EXPECT_EQ(Lit(0), 3);
}

TEST_F(CarryOverTest, Character25TakesItsOpponentsPartsOnlyFromAnotherKind) {
    struct Case {
        int32_t modeArgument;
        int16_t character, setup, opponentCharacter, opponentSetup;
        bool copies;
    } cases[] = {
        {1, 25, 10, 3, 1, true},    {1, 25, 10, 25, 1, true}, {1, 25, 10, 3, 10, true},
        {1, 25, 10, 25, 10, false},  // both the same kind: nothing
        {0, 25, 10, 3, 1, false},   {1, 25, 9, 3, 1, false},  {1, 24, 10, 3, 1, false},
    };
    game().gameMode = 1;
    game().matchPhase = 0;
    const GuestAddress r = kFighterRecord0Address, o = kFighterRecord1Address;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.character * 1000 + c.setup * 100 + c.opponentCharacter * 10 + c.opponentSetup);
        game().modeSetB = c.modeArgument;
        GetFighterRecord(0)->characterId = c.character;
        Store16(r + flow::kFighterSetupValue, static_cast<uint16_t>(c.setup));
        GetFighterRecord(1)->characterId = c.opponentCharacter;
        Store16(o + flow::kFighterSetupValue, static_cast<uint16_t>(c.opponentSetup));
        for (uint32_t i = 0; i < 64; i += 4) {
            Store32(r + 876 + i, 0x11111111);
            Store32(o + 876 + i, 0xA0000000 + i);
        }
        flow::PrepareFighterForNextMatch(r);
        for (uint32_t i = 0; i < 60; i += 4)
            EXPECT_EQ(Load32(r + 876 + i), c.copies ? 0xA0000000 + i : 0x11111111u) << i;
        EXPECT_EQ(Load32(r + 876 + 60), 0x11111111u) << "only 60 bytes";
    }
}

// ---- the transition loads ----

class TransitionLoadTest : public CarryOverTest {
protected:
    FakeRoutine<int32_t()> stageLoaded_{GUEST_ADDRESS_OF(progress::IsStageReady)};
    FakeRoutine<void(int32_t, int32_t)> stage_{GUEST_ADDRESS_OF(progress::SelectStage)};
};

TEST_F(TransitionLoadTest, BeforeState19ThePlayersBankAndStageLoad) {
    StoreFloat(0x820007E8, 0.8f);
    const GuestAddress link = Alloc(0x100);
    Store16(link + 140, 0x0123);
    GetFighterRecord(1)->link7C = GuestPtr<fight::FighterLinkRecord>(link);
    GetFighterRecord(1)->bodyNumber = 7;
    sound::SoundState()->setKey[1] = -1;
    sound::Music()->levels.stopWhenDone = 9;
    game().controllingPlayer = kFighterRecord1Address;
    game().stateArgument = 19;
    flow::PrepareNextMatchLoad();
    // The player's sounds (set 1) load into the scene buffer the arena state names.
    EXPECT_EQ(sound::SoundState()->packAddress[1], framework::GetAlternatingSceneBuffer(1));
    EXPECT_EQ(sound::SoundState()->setKey[1], 7 * 256 + 1);
    ASSERT_EQ(stage_.callCount(), 1u);
    EXPECT_EQ(stage_.calls()[0], std::make_tuple(0x0123, 0));
    // The music fades from the image's level to silence over 30 frames.
    EXPECT_EQ(sound::Music()->levels.level, 0.8f);
    EXPECT_EQ(sound::Music()->levels.target, 0.0f);
    EXPECT_EQ(sound::Music()->levels.stopWhenDone, 0);
    EXPECT_EQ(GetFighterRecord(1)->thirdLoadWord, 0) << "no select step";
}

TEST_F(TransitionLoadTest, OtherStatesStepBothFightersAndCharacter19LoadsItsStage) {
    struct Case {
        int32_t load0;
        int16_t character0;
        int32_t load1;
        int16_t character1;
        bool stage11;
    } cases[] = {
        {1, 19, 0, 3, true}, {0, 19, 1, 19, true}, {5, 19, 1, 3, false}, {1, 3, 1, 4, false}, {1, 19, 1, 19, true},
    };
    game().stateArgument = 7;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.load0 * 1000 + c.character0 * 10 + c.load1);
        GetFighterRecord(0)->loadState1 = c.load0;
        GetFighterRecord(0)->characterId = c.character0;
        GetFighterRecord(1)->loadState1 = c.load1;
        GetFighterRecord(1)->characterId = c.character1;
        GetFighterRecord(0)->thirdLoadWord = 0;
        GetFighterRecord(1)->thirdLoadWord = 0;
        size_t stages = stage_.callCount();
        flow::PrepareNextMatchLoad();
        // Each fighter's select step ran: character 19 takes its borrowed look and its second data reloads.
        EXPECT_EQ(GetFighterRecord(0)->thirdLoadWord, c.character0 == 19 ? 1 : 0);
        EXPECT_EQ(GetFighterRecord(1)->thirdLoadWord, c.character1 == 19 ? 1 : 0);
        EXPECT_EQ(stage_.callCount() - stages, c.stage11 ? 1u : 0u);
        if (c.stage11) {
            EXPECT_EQ(stage_.calls().back(), std::make_tuple(11, 0));
        }
    }
}

TEST_F(TransitionLoadTest, TheNextStatesDataAreLoaded) {
    struct Case {
        const char* name;
        int32_t next;
        bool ready0, ready1;
        int32_t music, stage;
        int32_t loaded;
    } cases[] = {
        {"state 19 waits for the stage", 19, true, true, 0, 0, 0},
        {"state 19 with the stage loaded", 19, false, false, 0, 1, 1},
        {"state 22 asks the player's fighter", 22, false, true, 0, 0, 1},
        {"state 22 not ready", 22, true, false, 0, 0, 0},
        {"both rules met, no music request", 7, true, true, 0, 0, 1},
        {"both rules met, music waits for the stage", 7, true, true, 3, 0, 0},
        {"both rules met, music with the stage loaded", 7, true, true, 3, 1, 1},
        {"the first rule not met", 7, false, true, 0, 1, 0},
        {"the second rule not met", 7, true, false, 0, 1, 0},
        {"neither rule met, music with the stage loaded", 7, false, false, 3, 1, 0},
    };
    game().controllingPlayer = kFighterRecord1Address;
    game().matchPhase = 1;
    game().sceneState = 11;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        game().stateArgument = c.next;
        // A fighter's rule is met once its three loads are ready.
        for (int i = 0; i < 2; ++i) {
            const int32_t state = (i == 0 ? c.ready0 : c.ready1) ? 5 : 1;
            GetFighterRecord(i)->loadState1 = state;
            GetFighterRecord(i)->loadState2 = state;
            GetFighterRecord(i)->loadState3 = state;
        }
        Store32(progress::kMusicRequestAddress, static_cast<uint32_t>(c.music));
        stageLoaded_.Returns(c.stage);
        EXPECT_EQ(flow::IsNextMatchLoaded(), c.loaded);
    }
}

}  // namespace
