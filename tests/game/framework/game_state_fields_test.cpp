#include "game/fight/records/fighter_fixture.h"
#include "game/records/game_state.h"
#include "game/framework/game_state_fields.h"

using namespace guest;
using namespace game::framework;
using namespace game::fight;
using game::fight::testing::FighterTest;

namespace {

class GameStateFieldsTest : public FighterTest {
protected:
    GuestPtr<game::flow::GameState> block = game::flow::GetGameState();
    GuestPtr<game::flow::GameState> game = game::flow::GetGameState();
};

TEST_F(GameStateFieldsTest, PauseBlockIsTheGameStatesSceneKindWordOnward) {
    EXPECT_EQ(game::flow::kSceneKindWordAddress, game::flow::kSceneKindWordAddress);
    Store32(game::flow::kSceneKindWordAddress + 32, 7);
    Store32(game::flow::kSceneKindWordAddress + 40, 9);
    EXPECT_EQ(GetFieldAt32(game::flow::kSceneKindWordAddress), 7);
    EXPECT_EQ(GetFieldAt40(game::flow::kSceneKindWordAddress), 9);
    EXPECT_EQ(CallGuest<int32_t>(GUEST_ADDRESS_OF(GetFieldAt40), game::flow::kSceneKindWordAddress), 9);
}

TEST_F(GameStateFieldsTest, CombinedWordsTakeTheHoldRequestsNotTheHoldBytes) {
    block->pauseWord = 0x10;
    f0->holdFlag = 0x80;
    f1->holdFlag = 0x40;
    EXPECT_EQ(GetFieldAt32OrFlags(game::flow::kSceneKindWordAddress), 0x10);
    f0->holdRequest = 1;
    f1->holdRequest = 4;
    EXPECT_EQ(GetFieldAt32OrFlags(game::flow::kSceneKindWordAddress), 0x15);

    block->hold = 0x100;
    block->sideStates[0] = 2;
    block->sideStates[1] = 0x20;
    EXPECT_EQ(OrFieldsAt4To12(game::flow::kSceneKindWordAddress), 0x122);
}

TEST_F(GameStateFieldsTest, FighterFlagWordsByIndexByteWithMinusOneNamingTheHoldWord) {
    struct Case {
        int8_t index;
        GuestAddress word;
    };
    const Case cases[] = {{0, game::flow::kSceneKindWordAddress + 8},
                          {1, game::flow::kSceneKindWordAddress + 12},
                          {-1, game::flow::kSceneKindWordAddress + 4}};
    for (const Case& c : cases) {
        // The index byte is a fighter record's first byte, as the callers pass it.
        f0->fighterIndex = c.index;
        SetGameStateFighterFlag(game::flow::kSceneKindWordAddress, f0.Address());
        EXPECT_EQ(Load32(c.word), 1u) << int(c.index);
        ClearGameStateFighterFlag(game::flow::kSceneKindWordAddress, f0.Address());
        EXPECT_EQ(Load32(c.word), 0u) << int(c.index);
    }
}

TEST_F(GameStateFieldsTest, ModeFlagBitsRewriteBothHoldBytes) {
    struct Case {
        int32_t kind, pause, value;
        uint8_t request0, request1, hold0, hold1;
    };
    const Case cases[] = {
        {0, 0x01, 0x102, 0x10, 0x00, 0x13, 0x03},  // low byte of the value, the pause word and the request
        {2, 0x01, 0x102, 0x10, 0x20, 0x02, 0x02},  // scene kind 2: the value alone
        {1, 0x00, 0x000, 0x00, 0x08, 0x00, 0x08},
    };
    for (const Case& c : cases) {
        block->sceneKind = c.kind;
        block->pauseWord = c.pause;
        f0->holdRequest = c.request0;
        f1->holdRequest = c.request1;
        SetModeFlagBits(game::flow::kSceneKindWordAddress, c.value);
        EXPECT_EQ(block->extraHold, c.value);
        EXPECT_EQ(f0->holdFlag, c.hold0) << c.kind;
        EXPECT_EQ(f1->holdFlag, c.hold1) << c.kind;
    }
}

TEST_F(GameStateFieldsTest, SubModeWordsAreWrittenInPairs) {
    SetGameSubMode(3);
    EXPECT_EQ(Load16(0x825A01D0), 3u);
    EXPECT_EQ(Load32(0x825A03B4), 3u);
    SetGameStateShort1D2(-2);
    EXPECT_EQ(static_cast<int16_t>(Load16(0x825A01D2)), -2);
    EXPECT_EQ(static_cast<int32_t>(Load32(0x825A03A0)), -2);
    Store32(0x825A03CC, 44);
    EXPECT_EQ(GetGameStateField(), 44);
    Store32(0x825A1230, 1);
    EXPECT_EQ(GetGameStateWord1230(), 1);
}

TEST_F(GameStateFieldsTest, WrapIntoRange) {
    struct Case {
        int32_t n, hi, lo, expect;
    };
    const Case cases[] = {{125, 120, 91, 95}, {120, 120, 91, 120}, {121, 120, 91, 91}, {150, 120, 91, 120},
                          {151, 120, 91, 91}, {-5, 120, 91, -5},   {12, 10, 10, 10}};
    for (const Case& c : cases) EXPECT_EQ(WrapIntoRange(c.n, c.hi, c.lo), c.expect) << c.n;
}

TEST_F(GameStateFieldsTest, FinalMatchByGameMode) {
    struct Case {
        int16_t mode;
        int32_t extended;
        int16_t char0, char1;
        uint32_t active1;
        int16_t index0, index1;
        int32_t count;
        int32_t expect;
    };
    const Case cases[] = {
        {6, 0, 3, 19, 1, 0, 0, 5, 1},   // mode 6: an active character 19
        {6, 0, 3, 19, 0, 0, 0, 5, 0},   // ... that is not active
        {6, 1, 19, 19, 1, 0, 0, 5, 0},  // extended selection: never
        {7, 0, 19, 19, 1, 9, 9, 1, 0},  // mode 7: never
        {1, 0, 3, 4, 1, 0, 0, 1, 1},    // a one-match run is final from the start
        {1, 0, 3, 4, 1, 4, 5, 5, 1},   {1, 0, 3, 4, 1, 4, 2, 5, 0},
    };
    for (const Case& c : cases) {
        game->gameMode = c.mode;
        game->modeSetB = c.extended;
        f0->active = 1;
        f1->active = c.active1;
        f0->characterId = c.char0;
        f1->characterId = c.char1;
        f0->progressIndex = c.index0;
        f1->progressIndex = c.index1;
        f0->progressCount = c.count;
        f1->progressCount = c.count;
        EXPECT_EQ(IsFinalMatchReached(), c.expect) << c.mode << " " << c.index0 << " " << c.index1;
    }
}

TEST_F(GameStateFieldsTest, NameEntryAndRank) {
    EXPECT_EQ(TestRecordFlags120(0), 0);
    f1->nameEntryState = 1;
    EXPECT_EQ(TestRecordFlags120(0), 1);
    EXPECT_EQ(TestRecordFlags120(f0.Address()), 0);
    EXPECT_EQ(TestRecordFlags120(f1.Address()), 1);
    f1->nameEntryState = -3;
    EXPECT_EQ(TestRecordFlags120(0), 0);

    game->controllingPlayer = f1.Address();
    struct Case {
        int16_t mode;
        int32_t rank, expect;
    };
    const Case cases[] = {{2, 0, 1}, {2, 3, 0}, {4, 0, 1}, {1, 3, 1}, {1, 19, 1}, {1, 20, 0}, {1, -1, 0}, {4, -1, 0}};
    for (const Case& c : cases) {
        game->gameMode = c.mode;
        f1->shownRank = c.rank;
        EXPECT_EQ(IsPlayerRanked(), c.expect) << c.mode << " " << c.rank;
    }
    game->controllingPlayer = 0;
    EXPECT_EQ(IsPlayerRanked(), 0);
}

}  // namespace
