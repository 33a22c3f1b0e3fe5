// The match flow's routines: player sides, match counts, the round timer,
// the computer opponents' start, the online objects, the match phase and the
// round reset, the pair lists, and a joining player's match.
#include <algorithm>
#include <cstring>
#include <vector>

#include "../flow_fixture.h"
#include "game/camera/camera_controller.h"
#include "game/fight/motion/fighter_handlers.h"
#include "game/flow/match_rules/item_rules.h"
#include "game/flow/match/mode_start.h"
#include "game/fight/tasks/scene_data.h"
#include "game/fight/objects/object_block_pool.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/flow/match/fighter_fields.h"
#include "game/flow/match/match_flow.h"
#include "game/flow/match/match_start.h"
#include "game/flow/match_records.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/scenes/scene_kind.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/hud/hud_rows.h"
#include "game/frontend/hud/hud_sprites.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/menus/screens.h"
#include "game/input/pad_state.h"
#include "game/online/net/net_match.h"
#include "game/online/net/net_pad.h"
#include "game/online/net/peer_link.h"
#include "game/online/session/game_data.h"
#include "game/opponent/cpu_records.h"
#include "game/opponent/cpu_session.h"
#include "game/records/image_constants.h"
#include "game/progress/session.h"
#include "game/progress/transition.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"
#include "game/sound/fighter_sounds.h"
#include "game/sound/sound_requests.h"
#include "support/fake_routine.h"
#include "support/fight_hud_world.h"
#include "support/layout_builder.h"

using namespace flow_testing;
using guest::testing::FakeRoutine;

namespace {

using fight::GetFighterRecord;
using fight::kFighterRecord0Address;
using fight::kFighterRecord1Address;

// The mode parameter A, the match rule L4 and the settings word it comes from.
constexpr GuestAddress kModeParamA = 0x825A02A8;
constexpr GuestAddress kModeRuleL4 = 0x825A045C;
constexpr GuestAddress kSettingsRuleL4 = 0x82577CB0;

class MatchFlowTest : public FlowTest {
protected:
    MatchFlowTest() { ReadyFightersForReset(); }
    // Sets the start bit in every pad record of the block and fills the words
    // before the records (where pad -1 would point); gives their address.
    GuestAddress PressStartEverywhere() {
        GuestPtr<input::PadInputRecord> pads(input::kPadTimeStateAddress);
        GuestAddress before = input::kPadTimeStateAddress - 136;
        Store32(before, 0xFFFFFFFF);
        Store32(before + 4, 0xFFFFFFFF);
        for (int p = 0; p < 13; ++p) {
            pads[p].held = 0x8001;
            pads[p].pressed = 0x8001;
        }
        return before;
    }
    flow::GameState& game() { return *flow::GetGameState(); }
    // A real HUD under a root task of its own, published in the pointer word.
    GuestPtr<frontend::HudTask> PlaceHud(int32_t rosterFlag = 0) {
        GuestPtr<framework::TaskNode> root = framework::SpawnTask(GuestPtr<framework::TaskNode>(), 0, 0, 0, 0, 0, 0);
        root->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
        return guest::testing::BuildTestHud(root, Alloc(guest::testing::kHudScreenEffectSize, 16), rosterFlag);
    }
    void SetHistory(int side, std::vector<std::pair<int16_t, int16_t>> entries, int32_t count) {
        GuestAddress f = FighterAt(side);
        Store32(f + flow::kFighterHistoryCount, static_cast<uint32_t>(count));
        for (size_t i = 0; i < entries.size(); ++i) {
            Store16(f + flow::kFighterHistory + 8 * i, static_cast<uint16_t>(entries[i].first));
            Store16(f + flow::kFighterHistory + 8 * i + 2, static_cast<uint16_t>(entries[i].second));
        }
    }
};

// ---- player sides and counts ----

TEST_F(MatchFlowTest, PlayerSides) {
    struct Case {
        int16_t mode;
        uint8_t kind0, kind1;
        int player;  // -1: no single player
    } cases[] = {
        {1, 1, 0, 1},  {1, 0, 1, 0},   {1, 0, 0, -1},  {1, 1, 1, -1}, {3, 0, 1, -1},
        {5, 1, 0, -1}, {10, 0, 1, -1}, {12, 0, 1, -1}, {17, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode * 100 + c.kind0 * 10 + c.kind1);
        game().gameMode = c.mode;
        GetFighterRecord(0)->controlKind = c.kind0;
        GetFighterRecord(1)->controlKind = c.kind1;
        game().controllingPlayer = 0x1234;
        game().opponentFighter = 0x5678;
        game().fighterE0 = 0x9ABC;
        game().playerSideCopy = 7;
        flow::AssignPlayerSides();
        if (c.player >= 0) {
            EXPECT_EQ(game().byte12, 0);
            EXPECT_EQ(game().soloFighter, c.player);
            EXPECT_EQ(game().playerSideCopy, c.player);
            EXPECT_EQ(game().computerSide, 1 - c.player);
            EXPECT_EQ(game().controllingPlayer, FighterAt(c.player));
            EXPECT_EQ(game().fighterE0, FighterAt(c.player));
            EXPECT_EQ(game().opponentFighter, FighterAt(1 - c.player));
        } else {
            EXPECT_EQ(game().byte12, 1);
            EXPECT_EQ(game().soloFighter, -1);
            EXPECT_EQ(game().computerSide, 0xFF);
            EXPECT_EQ(game().controllingPlayer, c.mode == 10 ? 0x1234u : 0u);
            EXPECT_EQ(game().opponentFighter, c.mode == 10 ? 0x5678u : 0u);
            EXPECT_EQ(game().fighterE0, 0x9ABCu) << "kept";
            EXPECT_EQ(game().playerSideCopy, 7) << "kept";
        }
    }
}

TEST_F(MatchFlowTest, MatchCounts) {
    struct Case {
        int16_t mode;
        uint8_t kind0, kind1, noSingle;
        uint32_t count0, count1, second0, second1;
    } cases[] = {
        {4, 1, 1, 0, 1, 1, 0, 0}, {5, 0, 1, 1, 1, 1, 0, 0}, {14, 1, 0, 0, 1, 1, 0, 0},
        {1, 1, 1, 0, 0, 0, 0, 0}, {1, 0, 1, 0, 1, 0, 0, 0}, {1, 0, 0, 1, 1, 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        for (int i = 0; i < 2; ++i) {
            Store32(FighterAt(i) + flow::kFighterMatchCount, 0);
            Store32(FighterAt(i) + flow::kFighterSecondMatchCount, 0);
        }
        game().gameMode = c.mode;
        game().byte12 = c.noSingle;
        GetFighterRecord(0)->controlKind = c.kind0;
        GetFighterRecord(1)->controlKind = c.kind1;
        flow::CountMatchForPlayers();
        EXPECT_EQ(Load32(kFighterRecord0Address + flow::kFighterMatchCount), c.count0);
        EXPECT_EQ(Load32(kFighterRecord1Address + flow::kFighterMatchCount), c.count1);
        EXPECT_EQ(Load32(kFighterRecord0Address + flow::kFighterSecondMatchCount), c.second0);
        EXPECT_EQ(Load32(kFighterRecord1Address + flow::kFighterSecondMatchCount), c.second1);
    }
    Store32(kFighterRecord1Address + flow::kFighterTally, 9);
    flow::ResetFighterTally(kFighterRecord1Address);
    flow::ClearFighterMatchCount(kFighterRecord1Address);
    EXPECT_EQ(Load32(kFighterRecord1Address + flow::kFighterTally), 0u);
    EXPECT_EQ(Load32(kFighterRecord1Address + flow::kFighterMatchCount), 0u);
}

TEST_F(MatchFlowTest, DrawnResultsSettleAndTheForcedStep) {
    const int16_t in[] = {8, 9, 10, 0, 2, 11};
    const int16_t out[] = {1, 3, 4, 0, 2, 11};
    for (int i = 0; i < 6; ++i) {
        game().roundResult = in[i];
        flow::SettleMatchKind();
        EXPECT_EQ(game().roundResult, out[i]);
    }
    flow::SetMatchFlowStep();
    EXPECT_EQ(Load32(flow::kForcedResultAddress), 6u);
}

// ---- the round timer ----

TEST_F(MatchFlowTest, RoundTimer) {
    struct Case {
        const char* name;
        int32_t seconds, delta, extraRound;
        int32_t expectSeconds, expectSetting, expectClock;
    } cases[] = {
        {"given seconds", 45, -1, 0, 45, 45, 45},
        {"the setting", -1, -1, 0, 60, 60, 60},
        {"extra round", -1, -1, 1, 10, 60, 10},
        {"a delta", -1, 5, 0, 35, 35, 35},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        game().timerSetting = 60;
        game().timerSeconds = 30;
        game().word21C = c.extraRound;
        for (int i = 0; i < 6; ++i) game().clockWords[i] = 77;
        game().timerWordA0 = 5;
        game().timerWordAC = 5;
        flow::ResetRoundTimer(c.seconds, c.delta, 0);
        EXPECT_EQ(game().timerSeconds, c.expectSeconds);
        EXPECT_EQ(game().timerSetting, c.expectSetting);
        EXPECT_EQ(game().clockWords[3], c.expectClock);
        EXPECT_EQ(game().timerWordA0, 0);
        EXPECT_EQ(game().timerWordAC, 0);
        for (int i : {0, 1, 2, 4, 5}) EXPECT_EQ(game().clockWords[i], 0) << i;
    }
    // Shown on the HUD's timer panel; no HUD or no panel shows nothing.
    flow::ResetRoundTimer(42, -1, 1);
    GuestAddress hud = Alloc(0x200);
    Store32(frontend::kHudTaskPointerAddress, hud);
    flow::ResetRoundTimer(42, -1, 1);
    GuestPtr<frontend::SpriteTask> timer(Alloc(sizeof(frontend::SpriteTask)));
    GuestPtr<frontend::HudTask>(hud)->timer = timer;
    flow::ResetRoundTimer(42, -1, 0);
    EXPECT_EQ(timer->timer.value, 0.0f);
    flow::ResetRoundTimer(42, -1, 1);
    EXPECT_EQ(timer->timer.value, 42.0f);
}

// ---- the computer opponents ----

TEST_F(MatchFlowTest, ComputerOpponentsStartOnce) {
    GetFighterRecord(0)->fighterIndex = 0;
    GetFighterRecord(1)->fighterIndex = 1;
    GetFighterRecord(0)->controlKind = 0;
    // No data number: the set-up binds the record and reads no file.
    GetFighterRecord(0)->cpuDataNumber = -1;
    GetFighterRecord(1)->cpuDataNumber = -1;
    Store32(kFighterRecord1Address + flow::kFighterCpuArgument, 0x40001000);
    Store32(kFighterRecord0Address + flow::kFighterCpuArgument, 0x40002000);
    opponent::CpuRecordOf(0)->modeLevelOffset = 7;
    opponent::CpuRecordOf(1)->modeLevelOffset = 7;
    flow::StartComputerOpponents();
    EXPECT_EQ(GetFighterRecord(1)->cpuDataBuffer, 0x40001000u);
    EXPECT_EQ(GetFighterRecord(0)->cpuDataBuffer, 0x40002000u);
    EXPECT_EQ(opponent::CpuRecordOf(1)->ownFighter, kFighterRecord1Address);
    EXPECT_EQ(opponent::CpuRecordOf(0)->ownFighter, kFighterRecord0Address);
    EXPECT_EQ(opponent::CpuRecordOf(0)->modeLevelOffset, 0);
    EXPECT_EQ(opponent::CpuRecordOf(1)->modeLevelOffset, 0);
    // At most once while the started word stays set.
    GetFighterRecord(1)->cpuDataBuffer = 0;
    opponent::CpuRecordOf(1)->modeLevelOffset = 7;
    flow::StartComputerOpponents();
    EXPECT_EQ(GetFighterRecord(1)->cpuDataBuffer, 0u);
    EXPECT_EQ(opponent::CpuRecordOf(1)->modeLevelOffset, 7);
    Store32(kFighterRecord1Address + flow::kFighterCpuStarted, 0);
    flow::StartComputerOpponentOnce(kFighterRecord1Address);
    EXPECT_EQ(GetFighterRecord(1)->cpuDataBuffer, 0x40001000u);
    EXPECT_EQ(opponent::CpuRecordOf(1)->modeLevelOffset, 0);
}

// A fighter whose data file is being read again keeps the old file's
// boundary until the read ends: its opponent is not started on it, and a later
// start (the round start's) starts it on the new boundary.
TEST_F(MatchFlowTest, ComputerOpponentWaitsForItsFightersDataLoad) {
    GetFighterRecord(1)->fighterIndex = 1;
    GetFighterRecord(1)->cpuDataNumber = -1;
    opponent::CpuRecordOf(1)->modeLevelOffset = 7;
    Store32(kFighterRecord1Address + flow::kFighterCpuArgument, 0x40001000);
    struct Case {
        int32_t loadState;
        bool starts;
    };
    // 1 asked for, 2 read, 3 taken in, 7 waiting for its part: in flight;
    // 5 ready and 6 failed: over; 0: never asked for.
    for (const Case c : {Case{1, false}, Case{2, false}, Case{3, false}, Case{7, false}, Case{5, true}, Case{6, true},
                         Case{0, true}}) {
        Store32(kFighterRecord1Address + flow::kFighterCpuStarted, 0);
        GetFighterRecord(1)->cpuDataBuffer = 0;
        GetFighterRecord(1)->loadState3 = c.loadState;
        flow::StartComputerOpponentOnce(kFighterRecord1Address);
        EXPECT_EQ(Load32(kFighterRecord1Address + flow::kFighterCpuStarted), c.starts ? 1u : 0u) << c.loadState;
        EXPECT_EQ(GetFighterRecord(1)->cpuDataBuffer, c.starts ? 0x40001000u : 0u) << c.loadState;
    }
    // The read ends with a new boundary; the next start takes it.
    Store32(kFighterRecord1Address + flow::kFighterCpuStarted, 0);
    GetFighterRecord(1)->loadState3 = 2;
    flow::StartComputerOpponentOnce(kFighterRecord1Address);
    GetFighterRecord(1)->loadState3 = fight::kLoadStateReady;
    Store32(kFighterRecord1Address + flow::kFighterCpuArgument, 0x40003000);
    flow::StartComputerOpponentOnce(kFighterRecord1Address);
    EXPECT_EQ(GetFighterRecord(1)->cpuDataBuffer, 0x40003000u);
}

TEST_F(MatchFlowTest, StartMatchSetsBothFightersAndLoadsTheStage) {
    FakeRoutine stage(&progress::StartStageLoad);
    // Game mode 9 starts only the solo fighter: with none, the task start is left out here.
    game().gameMode = 9;
    game().soloFighter = -1;
    flow::GetMatchConfiguration()->stage = -3;
    Store32(kFighterRecord0Address + flow::kFighterWord19420, 5);
    Store32(kFighterRecord1Address + flow::kFighterWord19420, 5);
    GetFighterRecord(0)->controlKind = 0;
    GetFighterRecord(0)->controlMode = 7;
    GetFighterRecord(1)->controlKind = 2;
    flow::StartMatch();
    EXPECT_EQ(Load32(kFighterRecord0Address + flow::kFighterWord19420), 0u);
    EXPECT_EQ(Load32(kFighterRecord1Address + flow::kFighterWord19420), 0u);
    EXPECT_EQ(GetFighterRecord(0)->controlMode, 7);
    EXPECT_EQ(GetFighterRecord(1)->controlMode, 3);
    ASSERT_EQ(stage.callCount(), 1u);
    EXPECT_EQ(stage.calls()[0], std::make_tuple(-3, 550, 0, 0));
}

// ---- the online objects ----

TEST_F(MatchFlowTest, OnlineObjectsAreMadeAndBound) {
    game().soloFighter = 1;
    flow::CreateOnlineMatchObjects();
    GuestAddress match = Load32(input::kNetMatchInstance);
    GuestAddress pads = Load32(input::kNetPadArray);
    ASSERT_NE(match, 0u);
    ASSERT_NE(pads, 0u);
    // The online net match for the solo fighter's side: its game-data
    // endpoint, the other side's link the active one.
    GuestPtr<online::NetMatch> m(match);
    EXPECT_EQ(m->classWord, ::game::image::kOnlineNetMatchClass);
    EXPECT_EQ(Load32(m->endpoint), ::game::image::kGameDataEndpointClass);
    ASSERT_TRUE(m->links[0] && m->links[1]);
    EXPECT_EQ(m->links[0]->mode, 1u);
    EXPECT_EQ(m->links[1]->mode, 0u);
    EXPECT_EQ(Load32(pads - 8), 4u) << "the element count before the pads";
    for (int p = 0; p < 4; ++p) {
        GuestPtr<input::NetPad> pad(pads + sizeof(input::NetPad) * p);
        EXPECT_EQ(pad->base.classWord, ::game::image::kNetPadClass) << p;
        EXPECT_EQ(pad->netMatch.Address(), match) << p;
    }
}

// ---- the support routines ----

TEST_F(MatchFlowTest, PairListsToTheScreenModule) {
    GuestPtr<frontend::HudTask> hud = PlaceHud(1);
    const auto codes = [&](int side, int n) {
        std::vector<int32_t> out;
        for (int i = 0; i < n; ++i) out.push_back(hud->rosterCodes[side][i]);
        return out;
    };
    const auto variants = [&](int side, int n) {
        std::vector<int32_t> out;
        for (int i = 0; i < n; ++i) out.push_back(hud->rosterVariants[side][i]);
        return out;
    };
    SetHistory(0, {{3, -2}, {7, 1}}, 2);
    // A damaged count is bounded to the eight entries of the list.
    SetHistory(1, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}}, 40);
    flow::SendFighterPairListsToScreenModule();
    // Each side's roster row: its slots and its fighters, no fighter past them.
    EXPECT_EQ(hud->markerSlots[0], 2);
    EXPECT_EQ(codes(0, 3), (std::vector<int32_t>{3, 7, -1}));
    EXPECT_EQ(variants(0, 2), (std::vector<int32_t>{-2, 1}));
    EXPECT_EQ(hud->markerSlots[1], 8);
    EXPECT_EQ(codes(1, 8), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(variants(1, 8), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    // An empty list leaves a row without slots or fighters.
    SetHistory(0, {}, 0);
    SetHistory(1, {}, -5);
    flow::SendFighterPairListsToScreenModule();
    for (int side = 0; side < 2; ++side) {
        EXPECT_EQ(hud->markerSlots[side], 0) << side;
        EXPECT_EQ(codes(side, 1), std::vector<int32_t>{-1}) << side;
        EXPECT_FALSE(hud->markers[side][0]) << side;
    }

    // The preview row is spawned under a task the test does not have (see
    // the phase-two tests): its arguments are checked at the call.
    FakeRoutine preview(&frontend::SpawnRosterPreviewRow);
    SetHistory(0, {{9, 1}}, 12);
    flow::SendPairListToScreenModule(0x20005000, 0, 0x20006000, 1, 12, kFighterRecord0Address + flow::kFighterHistory);
    ASSERT_EQ(preview.callCount(), 1u);
    EXPECT_EQ(std::get<4>(preview.calls()[0]), 8) << "at most the arrays' eight";
    EXPECT_EQ(Load32(std::get<5>(preview.calls()[0])), 9u);
}

TEST_F(MatchFlowTest, TheEffectWorkArenaIsSetUpOnce) {
    // Arena 8 freshly laid out: room for the 2 MB data area and one pool group.
    GuestPtr<framework::NamedArena> arena = fight::EffectWorkArena();
    const GuestAddress base = 0x22000000;
    const int32_t capacity = 0x200000 + 32 * 4096 + 136 + 24;
    auto layOut = [&](uint16_t state) {
        arena->state = state;
        arena->base = base;
        arena->current = base;
        arena->capacity = capacity;
        arena->used = 0;
        arena->remaining = capacity;
    };
    GuestPtr<framework::TaskNode> modeTask = framework::SpawnTask(GuestPtr<framework::TaskNode>(), 0, 0, 0, 0, 0, 0);
    flow::GetModeControl()->modeTask = modeTask;
    auto children = [&](GuestPtr<framework::TaskNode> parent) {
        std::vector<GuestPtr<framework::TaskNode>> out;
        for (GuestPtr<framework::TaskNode> t = manager_->firstActive; t; t = t->next)
            if (!framework::IsFreeTask(t) && t->parent == parent) out.push_back(t);
        return out;
    };
    // Not in use, or already marked: nothing happens.
    for (uint16_t state : {framework::kArenaUnused, uint16_t{2}}) {
        layOut(state);
        flow::FinishEventStream(0);
        EXPECT_EQ(arena->state, state);
        EXPECT_EQ(arena->current, base) << state;
        EXPECT_TRUE(children(modeTask).empty()) << state;
    }
    layOut(framework::kArenaInUse);
    flow::FinishEventStream(0);
    EXPECT_EQ(arena->state, 2u);
    // The data area is taken and the block pool starts behind it.
    EXPECT_EQ(arena->current, base + 0x200000);
    EXPECT_EQ(GuestPtr<fight::BlockPool>(arena->current.get())->groupCount, 1u);
    // The object master task under the mode task, at priority 500.
    const auto masters = children(modeTask);
    ASSERT_EQ(masters.size(), 1u);
    EXPECT_EQ(masters[0]->priority, 500);
    EXPECT_EQ(fight::ObjectControl()->poolTable[0], children(masters[0]).at(0).Address());
    // A second call in the same mode does nothing.
    flow::FinishEventStream(0);
    EXPECT_EQ(children(modeTask).size(), 1u);
}

TEST_F(MatchFlowTest, RuleCountersByOpenPages) {
    struct Case {
        int32_t round;
        uint32_t enable, side0Fifty, side1Lessons;
        bool earlyCleared, fifty, lessons;
    } cases[] = {
        {1, 0, 0, 0, true, false, false},
        {2, 0, 0, 0, false, false, false},
        {1, 0x00010001, 1, 0, true, true, false},
        {1, 0x00020000, 0, 0x00000002, true, false, true},
        {1, 0x00020000, 0, 0x00020000, true, false, false},  // the side-1 test reads the low half only
    };
    for (const auto& c : cases) {
        for (GuestAddress a = 0x8257DAEC; a < 0x8257DB0E; a += 2) Store16(a, 9);
        *game::fight::GetPlayerSetupTable() = game::fight::PlayerSetupTable{};
        game::fight::GetPlayerSetupTable()->entries[0].mask = c.enable;
        *game::fight::PlayerItemWord(0, 50) = c.side0Fifty;
        *game::fight::PlayerItemWord(1, 35) = c.side1Lessons;
        game().word1F0 = c.round;
        Store32(kModeParamA, 0xDEADBEEFu);
        flow::ResetRuleCountersForOpenPages();
        EXPECT_EQ(LoadFloat(kModeParamA), flow::GetModeFloatParamA()) << "the mode parameters recomputed";
        EXPECT_EQ(Load16(0x8257DAEC), 0);
        EXPECT_EQ(Load16(0x8257DAFE), 0);
        EXPECT_EQ(Load32(0x8257DAF4), c.earlyCleared ? 0u : 0x00090009u);
        EXPECT_EQ(Load16(0x8257DAF2), c.fifty ? 6 : 0);
        EXPECT_EQ(Load16(0x8257DAF0), c.fifty ? 60 : 0);
        EXPECT_EQ(Load16(0x8257DB0A), c.lessons ? 0 : 9);
    }
}

// ---- the match phase and the round reset ----

TEST_F(MatchFlowTest, PhasesZeroAndOneChangeOnlyThePhaseWords) {
    for (int32_t phase : {0, 1, 5}) {
        SCOPED_TRACE(phase);
        game().matchPhase = 7;
        game().sceneState = 9;
        std::vector<uint8_t> before(static_cast<uint8_t*>(HostPtr(flow::kGameStateAddress)),
                                    static_cast<uint8_t*>(HostPtr(flow::kGameStateAddress)) + sizeof(flow::GameState));
        flow::SetMatchPhase(phase);
        EXPECT_EQ(game().matchPhase, phase);
        EXPECT_EQ(game().previousPhase, 7);
        EXPECT_EQ(game().word04, -1);
        const uint8_t* after = static_cast<uint8_t*>(HostPtr(flow::kGameStateAddress));
        for (uint32_t i = 0; i < sizeof(flow::GameState); ++i) {
            if (i < 8 || (i >= 0x1A8 && i < 0x1AA)) continue;
            ASSERT_EQ(after[i], before[i]) << "offset " << i;
        }
    }
}

class MatchPhaseTwoTest : public MatchFlowTest {
protected:
    FakeRoutine<GuestAddress(int32_t, int32_t)> preMatch_{GUEST_ADDRESS_OF(progress::StartPreMatchTask)};
    FakeRoutine<void(GuestAddress, int32_t, GuestAddress, int32_t, int32_t, GuestAddress, GuestAddress)> preview_{
        GUEST_ADDRESS_OF(frontend::SpawnRosterPreviewRow)};
};

TEST_F(MatchPhaseTwoTest, ResetsTheSceneAndBothFighters) {
    game().sceneState = 14;
    game().stateFrames = 80;
    game().short134 = 1;
    game().word204 = 3;
    game().word1F0 = 2;
    game().gameMode = 9;
    GetFighterRecord(0)->controlKind = 0;
    GetFighterRecord(1)->controlKind = 1;
    GetFighterRecord(0)->active = 1;
    GetFighterRecord(1)->active = 1;
    GetFighterRecord(0)->characterId = 3;
    GetFighterRecord(0)->colourA = 5;
    GetFighterRecord(1)->characterId = 19;
    for (int i = 0; i < 2; ++i) {
        GetFighterRecord(i)->displayEnableMain = 5;
        GetFighterRecord(i)->displayEnableSecond = 5;
        GetFighterRecord(i)->sharedViewFlag = 5;
    }
    Store32(fight::kSceneDataLoadAddress + 8, 0);   // a load pending
    Store32(fight::kSceneDataLoadAddress + 12, 9);  // its size
    flow::SetMatchPhase(2);
    EXPECT_EQ(game().sceneState, 0);
    EXPECT_EQ(game().stateFrames, -1);
    EXPECT_EQ(game().previousState, 14);
    EXPECT_EQ(game().stateArgument, -1);
    EXPECT_EQ(game().short134, 0);
    EXPECT_EQ(game().boutNumber, 3);
    EXPECT_EQ(game().short22, 2);
    EXPECT_EQ(game().lastResetMode, 9);
    EXPECT_EQ(GetFighterRecord(0)->active, 1u);
    EXPECT_EQ(GetFighterRecord(1)->active, 0u) << "mode 9: the computer's fighter leaves";
    for (int i = 0; i < 2; ++i) {  // both fighters' option words are cleared
        EXPECT_EQ(GetFighterRecord(i)->displayEnableMain, 0u) << i;
        EXPECT_EQ(GetFighterRecord(i)->displayEnableSecond, 0u) << i;
        EXPECT_EQ(GetFighterRecord(i)->sharedViewFlag, 0u) << i;
    }
    // Mode 9: the borrowing character 19 borrows 24 (and keeps it as its
    // sound character); fighter 0's character borrows nothing.
    EXPECT_EQ(GetFighterRecord(1)->colourA, 24);
    EXPECT_EQ(GetFighterRecord(1)->characterNumber, 24);
    EXPECT_EQ(GetFighterRecord(0)->colourA, 5);
    // Scene kind 0 outside game mode 1's step 7: no scene data is loaded.
    EXPECT_EQ(Load32(fight::kSceneDataLoadAddress + 8), 1u);
    EXPECT_EQ(Load32(fight::kSceneDataLoadAddress + 12), 0u);
    EXPECT_EQ(Load32(flow::kPhaseResetWordAddress), 1u);
    EXPECT_EQ(Load32(flow::kPhaseResetWordB), 0xFFFFFFFFu);
    game().gameMode = 2;
    GetFighterRecord(1)->active = 1;
    flow::SetMatchPhase(2);
    EXPECT_EQ(GetFighterRecord(1)->active, 1u) << "other modes keep the active word";
}

TEST_F(MatchPhaseTwoTest, PreMatchKindByMode) {
    struct Case {
        int16_t mode;
        GuestAddress frontEnd;
        uint32_t cursor;
        int32_t kind;
    } cases[] = {
        {1, 0, 0, 0}, {3, 0, 0, 0},  {9, 0, 0, 2},           {15, 0, 0, 2},          {17, 0, 0, 3},
        {6, 0, 0, 0}, {16, 0, 0, 0}, {14, 0x20001000, 0, 1}, {14, 0x20001000, 1, 0}, {14, 0, 0, 0},
    };
    // The front end's map page: the mark of its cursor cell is the flagged entry.
    layout_test::BindMapCursorCell([this](uint32_t size) { return Alloc(size, 16); }, 0, 0);
    GuestPtr<frontend::MapLayoutCell> cell(
        GuestPtr<frontend::MapPageRecord>(frontend::kMapPageRecordsAddress)->cells.get());
    for (const auto& c : cases) {
        game().gameMode = c.mode;
        frontend::FrontEndStateBlock()->gridSource = c.frontEnd;
        cell->flags = c.cursor ? 0x40 : 0;
        size_t before = preMatch_.callCount();
        flow::SetMatchPhase(2);
        ASSERT_EQ(preMatch_.callCount(), before + 1) << c.mode;
        EXPECT_EQ(preMatch_.calls().back(), std::make_tuple(c.kind, -1)) << c.mode;
    }
}

TEST_F(MatchPhaseTwoTest, ModesFourAndFiveShowTheOpponentHistories) {
    game().gameMode = 4;
    SetHistory(0, {{5, 0}, {6, 1}}, 2);
    // A damaged count: the list holds eight.
    SetHistory(1, {{1, 0}}, 1000);
    preMatch_.Returns(0);
    flow::SetMatchPhase(2);
    EXPECT_EQ(preview_.callCount(), 0u) << "no pre-match task, no preview";
    // One start only, with kind 0: the task it answers is the one the lists hang under.
    ASSERT_EQ(preMatch_.callCount(), 1u);
    EXPECT_EQ(preMatch_.calls()[0], std::make_tuple(0, -1));
    preMatch_.Returns(0x20008000);
    StoreFloat(0x82007034, 11.0f);
    StoreFloat(0x820075E0, 22.0f);
    flow::SetMatchPhase(2);
    ASSERT_EQ(preview_.callCount(), 2u);
    EXPECT_EQ(std::get<0>(preview_.calls()[0]), 0x20008000u);
    EXPECT_EQ(std::get<3>(preview_.calls()[0]), 0);
    EXPECT_EQ(std::get<4>(preview_.calls()[0]), 2);
    EXPECT_EQ(std::get<3>(preview_.calls()[1]), 1);
    EXPECT_EQ(std::get<4>(preview_.calls()[1]), 8);
    EXPECT_EQ(preMatch_.callCount(), 2u);
    // Game mode 5 alike.
    game().gameMode = 5;
    flow::SetMatchPhase(2);
    EXPECT_EQ(preMatch_.callCount(), 3u);
    EXPECT_EQ(preview_.callCount(), 4u);
}

class RoundResetTest : public MatchFlowTest {
protected:
    RoundResetTest() {
        Store32(camera::kActiveCameraControllerAddress, Alloc(0x400));
        GetFighterRecord(1)->fighterIndex = 1;
        hud_ = PlaceHud();
        for (int side = 0; side < 2; ++side) {
            frontend::SetMarkerSlots(hud_.Address(), side, 8);
            panels_[side] = hud_->sidePanels[side].Address();
            pulses_[side] = hud_->sidePanels[side]->pulse;
            pulses_[side]->pulse.mode = 1;
        }
        // The history row shows a fighter's list: list A holds one entry, list B two.
        row_ = hud_->historyRow.Address();
        for (int i = 0; i < 2; ++i) {
            GetFighterRecord(i)->listA.entryCount = 1;
            GetFighterRecord(i)->listB.entryCount = 2;
        }
    }
    void Dirty() {
        GetFighterRecord(0)->knockOutState = 3;
        GetFighterRecord(1)->knockOutState = 3;
        game().lastRoundResult = 4;
        Store32(flow::kForcedResultAddress, 5);
        game().roundResult = 2;
        game().byte1A = 1;
        game().outcomeCode = 7;
        game().resultByte = 1;
        progress::ModeFileHeader& header = *progress::GetModeFileHeader();
        header.word = 9;
        header.valuePointer = 0x1234;
        header.value = 2.5f;
    }
    void ExpectClean() {
        EXPECT_EQ(GetFighterRecord(0)->knockOutState, 0);
        EXPECT_EQ(GetFighterRecord(1)->knockOutState, 0);
        EXPECT_EQ(game().lastRoundResult, 0);
        EXPECT_EQ(Load32(flow::kForcedResultAddress), 0u);
        EXPECT_EQ(game().roundResult, 0);
        EXPECT_EQ(game().byte1A, 0xFF);
        EXPECT_EQ(game().outcomeCode, 0);
        EXPECT_EQ(game().resultByte, 0xFF);
        // The mode file's header record: its word, its pointer at its own float, the float.
        const progress::ModeFileHeader& header = *progress::GetModeFileHeader();
        EXPECT_EQ(header.word, 0);
        EXPECT_EQ(header.valuePointer, progress::kModeFileHeaderAddress + 8u);
        EXPECT_EQ(header.value, 0.0f);
    }
    // Each fighter was readied for the next match: in a mode without carry-over
    // its health is the default starting health.
    void ExpectFightersReadied() {
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(GetFighterRecord(i)->health, 150.0f) << i;
            EXPECT_EQ(LoadFloat(FighterAt(i) + flow::kFighterStartHealth), 150.0f) << i;
        }
    }
    void Wound() {
        StoreFloat(0x82007034, 150.0f);
        for (int i = 0; i < 2; ++i) GetFighterRecord(i)->health = 3.0f;
    }
    // The character region a side's portrait shows (1 as BuildHud leaves it).
    uint32_t Portrait(int side) { return hud_->cornerSprites[side]->word104; }

    GuestPtr<frontend::HudTask> hud_;
    GuestAddress panels_[2];
    GuestPtr<frontend::SpriteTask> pulses_[2];
    GuestAddress row_ = 0;
};

TEST_F(RoundResetTest, OutsidePhaseOneNothingIsPlaced) {
    Dirty();
    Wound();
    game().matchPhase = 2;
    game().gameMode = 2;
    flow::ResetRoundState(1);
    ExpectClean();
    ExpectFightersReadied();
    EXPECT_EQ(Portrait(0), 1u) << "the portraits are left as they are";
    EXPECT_EQ(Portrait(1), 1u);
    EXPECT_EQ(pulses_[0]->pulse.mode, 1);
}

TEST_F(RoundResetTest, PhaseOnePlacesAndSetsTheHudUp) {
    struct Case {
        int16_t mode;
        int32_t rounds;
        bool wins;
        int stats;  // 0 none, 1 A (the player), 2 B (the shown record)
    } cases[] = {
        {3, 9, true, 2},  {3, 8, false, 2}, {7, 9, true, 0},  {10, 9, true, 2}, {12, 9, true, 2},
        {4, 9, false, 0}, {1, 9, false, 2}, {6, 9, false, 1}, {2, 9, false, 0},
    };
    game().controllingPlayer = kFighterRecord1Address;
    game().fighterE0 = kFighterRecord0Address;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Dirty();
        Wound();
        GuestPtr<frontend::HistoryRow> row(row_);
        row->count = 9;
        row->side = 7;  // not a side: the row's side not chosen
        for (int side = 0; side < 2; ++side) {
            frontend::SetHudWinCount(hud_.Address(), side, 5);
            frontend::SetSideCharacter(hud_.Address(), side, 1, 0);
            GetFighterRecord(side)->progressIndex = 3;
        }
        game().matchPhase = 1;
        game().gameMode = c.mode;
        game().short0A = 0;
        game().timerSetting = 50;
        game().timerSeconds = 0;
        GetFighterRecord(0)->progressCount = c.rounds;
        GetFighterRecord(0)->characterId = 12;
        GetFighterRecord(0)->appearanceSelector = 2;
        GetFighterRecord(1)->characterId = 4;
        pulses_[1]->pulse.mode = 1;
        flow::ResetRoundState(0);
        ExpectClean();
        EXPECT_EQ(game().timerSeconds, 50) << "the timer was reset";
        // The placement (with its float reset, see the placement tests) ran for both fighters.
        EXPECT_EQ(GetFighterRecord(0)->position[0], -GetFighterRecord(1)->position[0]);
        // Each side's portrait shows its fighter's character.
        EXPECT_EQ(Portrait(0), 12u);
        EXPECT_EQ(Portrait(1), 4u);
        EXPECT_EQ(pulses_[1]->pulse.mode, 0) << "the pulse piece stops pulsing";
        EXPECT_EQ(GuestPtr<frontend::SidePanel>(panels_[1])->pulse.Address(), pulses_[1].Address())
            << "the panel keeps its pulse piece";
        // Each fighter's carry-over lights its rounds on its row (mode 7
        // carries none); the modes past eight rounds then clear both rows.
        const int32_t rounds = c.wins || c.mode == 7 ? 0 : 3;
        EXPECT_EQ(hud_->winCount[0], rounds);
        EXPECT_EQ(hud_->winCount[1], rounds);
        ExpectFightersReadied();
        // The history row shows list A of the player (fighter 1) or list B of the shown record (fighter 0).
        EXPECT_EQ(row->side, c.stats == 0 ? 7u : c.stats == 1 ? 1u : 0u);
        EXPECT_EQ(static_cast<uint32_t>(row->count.get()), c.stats == 0 ? 9u : static_cast<uint32_t>(c.stats));
    }
    // A non-zero placement mode resets the rule counters instead of the timer.
    game().short0A = 1;
    game().timerSeconds = 7;
    Store32(kModeParamA, 0xDEADBEEFu);
    flow::ResetRoundState(0);
    EXPECT_EQ(LoadFloat(kModeParamA), flow::GetModeFloatParamA()) << "the mode parameters recomputed";
    EXPECT_EQ(game().timerSeconds, 7);
}

// ---- a joining player's match ----

TEST_F(MatchFlowTest, GameModeTwelveCopiesTheSettingsOnce) {
    Store32(kSettingsRuleL4, 4321);
    struct Case {
        int32_t restart, keep;
        int16_t mode;
        bool copies;
        int16_t modeAfter;
        int32_t kindAfter;
    } cases[] = {
        {0, 0, 2, true, 12, 2}, {1, 0, 2, true, 12, 3}, {0, 0, 12, false, 12, 2},
        {0, 0, 3, false, 3, 2}, {0, 0, 5, false, 5, 2}, {1, 1, 2, false, 2, -9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode * 10 + c.restart + c.keep * 100);
        game().gameMode = c.mode;
        game().opponentFighter = kFighterRecord0Address;
        game().controllingPlayer = kFighterRecord1Address;
        game().restartWord = 0;
        game().restartFrames = 4;
        game().word160 = 0;
        game().sceneKind = -9;
        for (uint32_t i = 0; i < 60; i += 4) {
            Store32(kFighterRecord0Address + flow::kFighterMatchSettings + i, 0);
            Store32(kFighterRecord1Address + flow::kFighterMatchSettings + i, 0x100 + i);
        }
        Store32(kFighterRecord0Address + flow::kFighterMatchFlags, 1);
        Store32(kFighterRecord0Address + flow::kFighterWord84, 0);
        game().word168 = -1;
        Store32(kModeRuleL4, 0);
        flow::PrepareGameModeTwelve(c.restart, c.keep);
        EXPECT_EQ(game().word168, c.copies ? c.mode : -1) << "the selections are saved with the mode";
        EXPECT_EQ(game().gameMode, c.modeAfter);
        EXPECT_EQ(game().restartWord, c.restart);
        EXPECT_EQ(game().restartFrames, c.restart ? 0 : 4);
        EXPECT_EQ(game().word160, c.keep);
        EXPECT_EQ(Load32(kFighterRecord0Address + flow::kFighterMatchSettings + 56), c.copies ? 0x138u : 0u);
        EXPECT_EQ(Load32(kFighterRecord0Address + flow::kFighterMatchFlags), c.copies ? 0x8001u : 1u);
        EXPECT_EQ(Load32(kModeRuleL4), c.copies ? 4321u : 0u) << "the match rules laid out again";
        EXPECT_EQ(Load32(kFighterRecord0Address + flow::kFighterWord84), c.keep ? 0u : 1u);
        EXPECT_EQ(game().sceneKind, c.kindAfter);
    }
}

}  // namespace

namespace {

// ---- the next match ----

class NextMatchTest : public MatchFlowTest {
protected:
    NextMatchTest() { Store32(camera::kActiveCameraControllerAddress, Alloc(0x400)); }
    // Each shown fighter progress resets its team flags first: every
    // member's played byte and its byte 7 are set to tell.
    static void MarkTeams() {
        for (int i = 0; i < 2; ++i)
            for (fight::TeamMember& m : GetFighterRecord(i)->teamMembers) {
                m.unplayed = 0;
                m.byte7 = 1;
            }
    }
    static bool TeamFlagsReset(int i) {
        for (const fight::TeamMember& m : GetFighterRecord(i)->teamMembers)
            if (m.unplayed != 0xFF || m.byte7 != 0) return false;
        return true;
    }
    FakeRoutine<void(GuestAddress, int32_t, int32_t, GuestAddress, GuestAddress)> roster_{
        GUEST_ADDRESS_OF(frontend::SetHudRoster)};
};

TEST_F(NextMatchTest, ModeStepsThenTheCommonReset) {
    StoreFloat(0x82007034, 150.0f);
    // Mode 3's match rules give a fighter without a handicap this starting health.
    StoreFloat(0x82011CA8, 200.0f);
    StoreFloat(0x82005004, 0.75f);
    struct Case {
        int16_t mode;
        int32_t bout;
        int32_t modeArgument;
        int32_t stage;
        GuestAddress hud;
        bool rosters, health, counts, roundReset, timer;
        int pages;  // 0 none, 1 the pair, 2 page 8, 3 page 9
    } cases[] = {
        {1, 3, 0, 0, 0, false, false, false, true, false, 0},
        {4, 1, 0, 0, 0x20010000, true, true, true, true, false, 0},
        {5, 1, 0, 0, 0, false, true, true, true, false, 0},
        {5, 1, 1, 0x70F, 0, false, true, true, true, false, 2},
        {3, 1, 1, 0x60F, 0, false, false, false, true, false, 1},
        {3, 1, 1, 0x80F, 0, false, false, false, true, false, 3},
        {3, 1, 0, 0x80F, 0, false, false, false, true, false, 0},
        {6, 2, 0, 0, 0, false, false, false, false, false, 0},
        {6, 1, 0, 0, 0, false, false, false, true, false, 0},
        {14, 1, 0, 0, 0x20010000, true, false, true, true, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode * 10 + c.bout);
        size_t rosters = roster_.callCount();
        // The match items the stages' pages give, over distinct sentinels.
        frontend::MatchItemBlock& items = *frontend::MatchItems();
        Store32(game::fight::kPlayerSetupTableAddress, 0x12345678u);
        for (int s = 0; s < 2; ++s) {
            *fight::PlayerItemWord(s, 40) = 0xAB0u + s;
            items.setup.optionValues[s][1] = 7.0f;
        }
        game().gameMode = c.mode;
        game().word204 = c.bout;
        game().word1F0 = 4;
        game().short22 = 4;
        game().modeSetB = c.modeArgument;
        flow::CurrentStage()->stageId = c.stage;
        Store32(frontend::kHudTaskPointerAddress, c.hud);
        game().outcomeCode = 3;
        game().word2BC = 0;
        game().word21C = 1;
        game().short224 = 5;
        game().timerSeconds = 0;
        game().matchPhase = 0;
        for (int i = 0; i < 2; ++i) {
            Store32(FighterAt(i) + flow::kFighterMatchCount, 9);
            StoreFloat(FighterAt(i) + flow::kFighterStartHealth, 200.0f);
            GetFighterRecord(i)->health = 3.0f;
        }
        GetFighterRecord(0)->controlKind = 0;
        GetFighterRecord(1)->controlKind = 1;
        game().byte13 = 7;
        MarkTeams();
        flow::PrepareNextMatch();
        EXPECT_EQ(roster_.callCount() - rosters, c.rosters ? 2u : 0u);
        // Modes 4 and 5 start again from the default; then the round reset
        // carries a health above it over only in mode 3 (the rest take the
        // default, the computer's fighter 1 in mode 6 too).
        const float start = !c.health && c.mode == 3 ? 200.0f : 150.0f;
        EXPECT_EQ(LoadFloat(FighterAt(1) + flow::kFighterStartHealth), start);
        EXPECT_EQ(Load32(FighterAt(0) + flow::kFighterMatchCount), c.counts ? 0u : 9u);
        EXPECT_EQ(game().word1F0, c.roundReset ? 1 : 4);
        EXPECT_EQ(game().word204, c.mode == 6 && c.bout > 1 ? 4 : c.bout) << "mode 6: the bout takes the round";
        // Mode 14 resets the round timer from the front end's page group; with no
        // layout bound that answers -1, and the timer takes the short default.
        EXPECT_EQ(game().timerSeconds, c.timer ? 10 : 0);
        if (c.pages == 0) {
            EXPECT_EQ(Load32(game::fight::kPlayerSetupTableAddress), 0x12345678u);
            EXPECT_EQ(*fight::PlayerItemWord(1, 40), 0xAB1u);
        } else {
            // Both sides hold the stage's items with the position-0 bit.
            EXPECT_EQ(Load32(game::fight::kPlayerSetupTableAddress), 0x00010001u);
            const std::vector<int> held = c.pages == 1   ? std::vector<int>{5, 2}
                                          : c.pages == 2 ? std::vector<int>{8}
                                                         : std::vector<int>{9};
            for (int s = 0; s < 2; ++s) {
                for (int v = 0; v < frontend::kMatchItemCount; ++v) {
                    const bool isHeld = std::find(held.begin(), held.end(), v) != held.end();
                    EXPECT_EQ(*fight::PlayerItemWord(s, v), isHeld ? 1u : 0u) << "side " << s << " item " << v;
                }
                EXPECT_EQ(items.setup.optionValues[s][1], c.pages == 3 ? 0.75f : 0.0f);
            }
        }
        // The common steps.
        EXPECT_EQ(game().outcomeCode, 0);
        EXPECT_EQ(game().word2BC, 1);
        EXPECT_EQ(game().word21C, 0);
        EXPECT_EQ(game().short224, 0);
        const bool sides = c.mode != 3 && c.mode != 5;
        EXPECT_EQ(game().controllingPlayer, sides ? FighterAt(0) : 0u) << "the sides assigned";
        EXPECT_EQ(game().byte13, game().byte12);
        EXPECT_TRUE(TeamFlagsReset(0));
        EXPECT_TRUE(TeamFlagsReset(1));
        EXPECT_EQ(GetFighterRecord(1)->health, start) << "the round reset readied the fighters";
    }
}

}  // namespace

namespace {

// ---- the hand-over of a fighter to a player ----

class HandOverTest : public NextMatchTest {
protected:
    // Both sides' borrow cooldown rows, set to tell them cleared.
    static void MarkBorrowRows() {
        for (uint32_t i = 0; i < 2 * 33; ++i) Store8(flow::kBorrowCooldownAddress + i, 3);
    }
    static bool BorrowRowCleared(int side) {
        for (uint32_t i = 0; i < 33; ++i)
            if (Load8(flow::kBorrowCooldownAddress + 33 * side + i) != 0) return false;
        return true;
    }
};

TEST_F(HandOverTest, AJoiningPlayersStartPressIsSpentOnlyInsideThePadRecords) {
    GuestPtr<input::PadInputRecord> pads(input::kPadTimeStateAddress);
    struct Case {
        int8_t pad;
    } cases[] = {{2}, {0}, {12}, {-1}, {13}, {100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pad);
        GuestAddress before = PressStartEverywhere();
        GetFighterRecord(1)->padNumber = c.pad;
        GetFighterRecord(1)->fighterIndex = 1;
        game().restartWord = 1;
        flow::PrepareFighterPairForMatch(kFighterRecord1Address);
        for (int p = 0; p < 13; ++p) {
            uint32_t expected = p == c.pad ? 0x0001u : 0x8001u;
            EXPECT_EQ(pads[p].held, expected) << p;
            EXPECT_EQ(pads[p].pressed, expected) << p;
        }
        EXPECT_EQ(Load32(before), 0xFFFFFFFFu);
        EXPECT_EQ(Load32(before + 4), 0xFFFFFFFFu);
    }
}

TEST_F(HandOverTest, AJoiningFighterAndItsOpponentAreReadied) {
    GetFighterRecord(0)->fighterIndex = 0;
    GetFighterRecord(1)->fighterIndex = 1;
    GetFighterRecord(0)->opponent = GetFighterRecord(1);
    GetFighterRecord(1)->opponent = GetFighterRecord(0);
    GetFighterRecord(0)->padNumber = 1;
    GetFighterRecord(1)->controlKind = 1;
    GetFighterRecord(0)->listA.entryCount = 4;
    input::PadTime()->frameCounter = 777;
    game().restartWord = 0;
    game().attractFlag = 1;
    game().gameMode = 1;
    for (uint32_t off :
         {flow::kFighterMatchFlags, flow::kFighterSecondMatchCount, flow::kFighterMatchCount, flow::kFighterWord5432})
        Store32(kFighterRecord0Address + off, 5);
    MarkBorrowRows();
    MarkTeams();
    flow::PrepareFighterPairForMatch(kFighterRecord0Address);
    // The joining fighter plays (its lists cleared), its opponent is handed to the peer (kind 3).
    EXPECT_EQ(GetFighterRecord(0)->controlKind, 0);
    EXPECT_EQ(GetFighterRecord(1)->controlKind, 3);
    EXPECT_EQ(GetFighterRecord(0)->listA.entryCount, 0);
    EXPECT_EQ(Load32(kFighterRecord0Address + flow::kFighterWord19420), 2u);
    for (uint32_t off :
         {flow::kFighterMatchFlags, flow::kFighterSecondMatchCount, flow::kFighterMatchCount, flow::kFighterWord5432})
        EXPECT_EQ(Load32(kFighterRecord0Address + off), 0u) << off;
    EXPECT_EQ(GetFighterRecord(0)->controlMode, 1);
    EXPECT_EQ(GetFighterRecord(1)->controlMode, 1);
    EXPECT_EQ(Load32(kFighterRecord1Address + flow::kFighterWord84), 1u);
    EXPECT_EQ(Load16(kFighterRecord0Address + flow::kFighterSetupValue), 1);
    EXPECT_EQ(Load16(kFighterRecord0Address + flow::kFighterSlotShort144), 22);
    EXPECT_EQ(Load16(kFighterRecord1Address + flow::kFighterSlotShort144), 21);
    EXPECT_EQ(Load16(kFighterRecord1Address + flow::kFighterSlotShort146), 1);
    EXPECT_EQ(game().playerCount, 2);
    EXPECT_EQ(game().attractFlag, 0);
    // The match progress was reset: the phase idle, both borrow rows cleared,
    // the next match prepared (its progress shown for both fighters).
    EXPECT_EQ(game().matchPhase, 0);
    EXPECT_EQ(game().word04, -1);
    EXPECT_TRUE(BorrowRowCleared(0));
    EXPECT_TRUE(BorrowRowCleared(1));
    EXPECT_TRUE(TeamFlagsReset(0));
    EXPECT_TRUE(TeamFlagsReset(1));
    EXPECT_EQ(game().word2BC, 1);
    EXPECT_EQ(flow::GetModeWorkBlock()->matchWordCopy, 777);
    // The restart word was 0: the sides are assigned (fighter 0 plays the computer's fighter 1).
    EXPECT_EQ(game().controllingPlayer, kFighterRecord0Address);
    EXPECT_EQ(game().fighterE0, kFighterRecord0Address);
    EXPECT_EQ(game().playerSideCopy, 0);
}

class PlayerHandOverTest : public HandOverTest {
protected:
    PlayerHandOverTest() {
        GetFighterRecord(0)->fighterIndex = 0;
        GetFighterRecord(1)->fighterIndex = 1;
        GetFighterRecord(0)->opponent = GuestPtr<fight::FighterRecord>(kFighterRecord1Address);
        GetFighterRecord(1)->opponent = GuestPtr<fight::FighterRecord>(kFighterRecord0Address);
        GetFighterRecord(0)->padNumber = 0;
        GetFighterRecord(1)->padNumber = 1;
        game().restartWord = 1;  // keeps the sides out of the way
        game().gameMode = 1;
    }
    // The team restart puts every member of both teams back to unplayed and
    // both progress indexes to 0; the markers tell it ran.
    // (The flag reset of a shown progress clears byte 7 as well; the team
    // restart leaves it.)
    static void MarkTeamProgress() {
        for (int i = 0; i < 2; ++i) {
            GetFighterRecord(i)->progressIndex = 3;
            for (fight::TeamMember& m : GetFighterRecord(i)->teamMembers) {
                m.unplayed = 0;
                m.byte7 = 1;
            }
        }
    }
    static bool TeamRestarted() {
        for (int i = 0; i < 2; ++i) {
            if (GetFighterRecord(i)->progressIndex != 0) return false;
            for (const fight::TeamMember& m : GetFighterRecord(i)->teamMembers)
                if (m.unplayed != 0xFF || m.byte7 != 1) return false;
        }
        return true;
    }
};

TEST_F(PlayerHandOverTest, InModeFiveOnlyTheControllingPadIsHeard) {
    flow::GetModeControl()->currentMode = 5;
    Store32(0x825A0D54, 2);
    Store32(kFighterRecord1Address + flow::kFighterWord19420, 9);
    GetFighterRecord(1)->controlKind = 5;
    flow::AssignPlayerToFighter(kFighterRecord1Address, 3, 0);
    EXPECT_EQ(GetFighterRecord(1)->controlKind, 5);
    EXPECT_EQ(Load32(kFighterRecord1Address + flow::kFighterWord19420), 9u);
    flow::AssignPlayerToFighter(kFighterRecord1Address, 2, 0);
    EXPECT_EQ(Load32(kFighterRecord1Address + flow::kFighterWord19420), 2u);
    EXPECT_EQ(GetFighterRecord(1)->controlKind, 0) << "the player's pad controls it";
}

TEST_F(PlayerHandOverTest, ContinuesAndFreshPlayers) {
    struct Case {
        const char* name;
        int32_t tally, state, toSelection, mode, players, currentMode, pad;
        // expected
        int32_t restartKind, continues, sceneState, word84;
        bool toSelectionCall, cpuWin, teamReset, twelve, challenger;
    } cases[] = {
        {"continue in the countdown", 1, 8, 0, 1, 2, 6, 2, 3, 5, 11, -1, false, true, false, false, false},
        {"continue in the countdown, mode 4", 1, 8, 0, 4, 2, 6, 2, 3, 5, 11, -1, false, true, true, false, false},
        {"continue back to selection", 1, 8, 1, 1, 2, 6, 2, 2, 5, 0, 1, true, true, false, false, false},
        {"continue outside the countdown", 1, 5, 0, 1, 2, 6, 2, 3, 4, 5, 1, false, false, false, true, false},
        {"fresh player, two players", 0, 5, 0, 1, 2, 6, 2, 2, 0, 5, 1, false, false, false, true, false},
        {"fresh player, no pad", 0, 5, 0, 1, 2, 6, -1, 2, 0, 5, 1, false, false, false, true, false},
        {"new challenger", 0, 5, 0, 1, 1, 6, 2, 2, 0, 5, 1, false, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GuestAddress f = kFighterRecord1Address;
        Store32(f + flow::kFighterTally, static_cast<uint32_t>(c.tally));
        Store32(f + flow::kFighterMatchFlags, 4);
        Store32(f + 120, 6);
        Store8(f + 136, 1);
        opponent::CpuRecordOf(1)->wins = 0;
        GetFighterRecord(1)->humanControlled = 0;
        GetFighterRecord(1)->padNumber = 1;
        GetFighterRecord(0)->controlMode = 0;
        game().sceneState = c.state;
        game().gameMode = static_cast<int16_t>(c.mode);
        game().playerCount = static_cast<int16_t>(c.players);
        game().restartWord = 1;
        game().word258 = 7;
        game().attractFlag = 1;
        Store32(0x825A0458, static_cast<uint32_t>(c.toSelection));
        flow::GetModeControl()->currentMode = c.currentMode;
        flow::GetModeControl()->requestedMode = 0;
        MarkTeamProgress();
        game().word160 = 7;
        Store32(kFighterRecord0Address + flow::kFighterWord19420, 0);
        flow::AssignPlayerToFighter(f, c.pad, 1);
        EXPECT_EQ(static_cast<int32_t>(Load32(f + flow::kFighterWord19420)), c.restartKind);
        EXPECT_EQ(static_cast<int32_t>(Load32(f + flow::kFighterMatchFlags)), c.continues);
        EXPECT_EQ(game().sceneState, c.sceneState);
        if (c.sceneState == 11) {
            EXPECT_EQ(game().stateArgument, 7);
        }
        EXPECT_EQ(static_cast<int32_t>(Load32(f + flow::kFighterWord84)), c.word84);
        // Back to fighter selection: both fighters chosen again, the scene
        // states reset (state 0) and mode 10 requested.
        EXPECT_EQ(game().word160, c.toSelectionCall ? 2 : 7);
        EXPECT_EQ(Load32(kFighterRecord0Address + flow::kFighterWord19420), c.toSelectionCall ? 2u : 0u);
        EXPECT_EQ(opponent::CpuRecordOf(1)->wins, c.cpuWin ? 1 : 0) << "the other side's opponent record counts";
        EXPECT_EQ(TeamRestarted(), c.teamReset);
        EXPECT_EQ(game().word258, c.state == 8 ? 7 : 0) << "drawn matches cleared outside the countdown";
        if (c.twelve) {
            EXPECT_EQ(game().gameMode, c.mode == 3 || c.mode == 5 ? c.mode : 12);
        }
        // The challenger takes over the match: the opponent turns computer.
        EXPECT_EQ(game().playerCount, 2);
        EXPECT_EQ(flow::GetModeControl()->requestedMode, c.challenger ? 6 : (c.toSelectionCall ? 10 : 0));
        EXPECT_EQ(GetFighterRecord(0)->controlMode, c.challenger ? 3 : 0);
        EXPECT_EQ(game().attractFlag, c.challenger ? 0 : 1);
        if (c.challenger) {
            EXPECT_EQ(game().fighterE0, f);
            EXPECT_EQ(game().playerSideCopy, 1);
            EXPECT_EQ(game().matchPhase, 0);
            EXPECT_EQ(GetFighterRecord(0)->controlKind, 1);
        }
        const bool fresh = c.tally == 0 && !c.challenger;
        EXPECT_EQ(GetFighterRecord(1)->humanControlled, fresh && c.pad != -1 ? 1 : 0);
        EXPECT_EQ(GetFighterRecord(1)->padNumber, fresh && c.pad != -1 ? c.pad : 1);
        if (fresh) {
            EXPECT_EQ(Load16(f + flow::kFighterSlotShort144), 21);
            EXPECT_EQ(Load16(f + flow::kFighterSlotShort146), 1);
        }
        // Always: human, the menu word and the countdown flag cleared.
        EXPECT_EQ(GetFighterRecord(1)->controlMode, 1);
        EXPECT_EQ(Load32(f + 120), 0u);
        EXPECT_EQ(Load32(f + flow::kFighterTally), 0u);
    }
}

TEST_F(PlayerHandOverTest, AStartPressIsSpentOnlyInsideThePadRecords) {
    GuestPtr<input::PadInputRecord> pads(input::kPadTimeStateAddress);
    struct Case {
        int32_t pad;
        int8_t fighterPad;
    } cases[] = {{2, 5}, {-1, 5}, {3, -1}, {13, -1}, {-1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pad * 100 + c.fighterPad);
        GuestAddress before = PressStartEverywhere();
        GetFighterRecord(1)->padNumber = c.fighterPad;
        Store32(kFighterRecord1Address + flow::kFighterTally, 0);
        game().playerCount = 2;
        flow::AssignPlayerToFighter(kFighterRecord1Address, c.pad, 1);
        for (int p = 0; p < 13; ++p) {
            const bool spent = c.pad != -1 && (p == c.pad || p == c.fighterPad);
            uint32_t expected = spent ? 0x0001u : 0x8001u;
            EXPECT_EQ(pads[p].held, expected) << p;
            EXPECT_EQ(pads[p].pressed, expected) << p;
        }
        EXPECT_EQ(Load32(before), 0xFFFFFFFFu);
        EXPECT_EQ(Load32(before + 4), 0xFFFFFFFFu);
    }
}

TEST_F(HandOverTest, MatchProgressResetKeepsThePreviousPhase) {
    game().matchPhase = 2;
    game().word04 = 33;
    GetFighterRecord(0)->fighterIndex = 0;
    GetFighterRecord(1)->fighterIndex = 1;  // each clears its own side's row
    MarkBorrowRows();
    MarkTeams();
    flow::ResetMatchProgress();
    EXPECT_EQ(game().previousPhase, 2);
    EXPECT_EQ(game().matchPhase, 0);
    EXPECT_EQ(game().word04, -1);
    EXPECT_TRUE(BorrowRowCleared(0));
    EXPECT_TRUE(BorrowRowCleared(1));
    EXPECT_TRUE(TeamFlagsReset(0));
    EXPECT_TRUE(TeamFlagsReset(1));
    EXPECT_EQ(game().word2BC, 1) << "the next match prepared";
}

class FighterProgressTest : public MatchFlowTest {
protected:
    FighterProgressTest() { hud_ = PlaceHud(); }
    GuestPtr<frontend::HudTask> hud_;
};

TEST_F(FighterProgressTest, RoundMarkersByModeAndPhase) {
    struct Case {
        int16_t phase, mode;
        int32_t state, needed, rosterSlots;
        int32_t shown;  // the slots handed to the HUD (it shows at most 8), -1: none
    } cases[] = {
        {1, 1, 0, 9, 4, 1},  {1, 1, 0, 8, 4, 8},  {3, 12, 0, 12, 4, 1}, {1, 10, 0, 3, 4, 3},
        {1, 4, 0, 3, 6, 6},  {1, 14, 0, 3, 5, 5}, {1, 6, 0, 12, 4, 12}, {0, 1, 0, 3, 4, -1},
        {2, 1, 0, 3, 4, -1}, {0, 7, 1, 3, 4, 3},  {0, 7, 2, 3, 4, -1},
    };
    const GuestAddress f = kFighterRecord1Address;
    GetFighterRecord(1)->fighterIndex = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phase * 1000 + c.mode * 10 + c.state);
        game().matchPhase = c.phase;
        game().gameMode = c.mode;
        game().sceneState = c.state;
        GetFighterRecord(1)->progressIndex = 3;
        GetFighterRecord(1)->progressCount = c.needed;
        Store32(f + 16468, static_cast<uint32_t>(c.rosterSlots));
        for (uint32_t i = 0; i < 5; ++i) {
            Store32(f + 17776 + 4 * i, 0);
            Store32(f + 17796 + 4 * i, 10 + i);
        }
        frontend::SetMarkerSlots(hud_.Address(), 1, 5);
        for (fight::TeamMember& m : GetFighterRecord(1)->teamMembers) m.unplayed = 0;
        flow::ShowFighterProgress(f);
        EXPECT_EQ(GetFighterRecord(1)->progressIndex, 0);
        for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(Load32(f + 17776 + 4 * i), 10 + i) << "the results moved back";
        EXPECT_EQ(GetFighterRecord(1)->teamMembers[0].unplayed, 0xFF) << "the team flags reset first";
        // Side 1's row has the slots handed, or the 5 it had.
        EXPECT_EQ(hud_->markerSlots[1], c.shown < 0 ? 5 : std::min(c.shown, 8));
        EXPECT_EQ(hud_->markerSlots[0], 2) << "the other side's row is left alone";
    }
}

TEST_F(MatchFlowTest, HistoriesClearAfterRoundsThatEndThem) {
    struct Case {
        int16_t result;
        int32_t endCode0, endCode1;
        bool cleared0, cleared1;
    } cases[] = {
        {4, 0, 0, true, true},   {8, 0, 0, true, true},  {9, 0, 0, true, true},  {10, 0, 0, true, true},
        {1, 0, 0, false, false}, {2, 1, 0, true, false}, {0, 0, 2, false, true}, {11, 0, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result * 100 + c.endCode0 * 10 + c.endCode1);
        game().roundResult = c.result;
        for (int side = 0; side < 2; ++side) {
            auto f = GetFighterRecord(side);
            f->knockOutState = side == 0 ? c.endCode0 : c.endCode1;
            f->byteVariables[30] = 7;
            f->historyCount = 5;
        }
        flow::ClearFighterHistoriesForMode();
        for (int side = 0; side < 2; ++side) {
            const bool cleared = side == 0 ? c.cleared0 : c.cleared1;
            EXPECT_EQ(GetFighterRecord(side)->byteVariables[30], cleared ? 0 : 7) << side;
            EXPECT_EQ(GetFighterRecord(side)->historyCount, cleared ? 0u : 5u) << side;
        }
    }
}

}  // namespace
