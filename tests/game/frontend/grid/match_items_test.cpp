// The match items: the chosen cell's items in the block the fight reads, the
// fixed items of other set-ups and the shared items a fighter event moves.
#include <bit>
#include <vector>

#include "../pages/page_layer_fixture.h"
#include "game/frontend/grid/match_items.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"
#include "support/log_capture.h"
#include "game/flow/scene_records.h"

namespace game::frontend::testing {
namespace {

uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

class MatchItemsTest : public PageLayerTest {
protected:
    MatchItemsTest() {
        SetGameMode(flow::kGameModeMap);
        SetSides(0, 1);
        // Sentinels everywhere in the block.
        MatchItemBlock& b = Block();
        for (int s = 0; s < 2; ++s) {
            for (int k = 0; k < 3; ++k) b.itemNumbers[s][k] = 900 + s * 3 + k;
            for (int v = 0; v < kMatchItemCount; ++v) *fight::PlayerItemWord(s, v) = 0xA000u + v;
            for (int i = 0; i < 8; ++i) b.setup.optionValues[s][i] = 50.0f + i;
        }
        Store32(game::fight::kPlayerSetupTableAddress, 0x77778888u);
    }
    MatchItemBlock& Block() { return *MatchItems(); }
    void SetSides(int p1, int p2) {
        GuestAddress a = Alloc(16), b = Alloc(16);
        Store8(a, static_cast<uint8_t>(p1));
        Store8(b, static_cast<uint8_t>(p2));
        flow::GetGameState()->controllingPlayer = a;
        flow::GetGameState()->opponentFighter = b;
    }
    // A list cell at row 2, column 3 of page 0 with the given items and side flags.
    void BindListCell(std::vector<uint8_t> items, std::vector<uint8_t> sides, std::vector<float> strengths) {
        LayoutPlan plan = LayoutPlan::List();
        CellPlan cell;
        for (int k = 0; k < 3; ++k) {
            cell.bytes[k] = items[k];
            cell.bytes[3 + k] = sides[k];
            cell.words[k] = Bits(strengths[k]);
        }
        plan.cells.push_back(cell);
        plan.cellGrid[plan.ListIndex(2, 3)] = 0;
        BindList(0, plan);
        State()->category = 2;
        State()->entry = 3;
        State()->bookIndex = 0;
        State()->gridSource = 0;
    }
    uint32_t Masks() { return Load32(game::fight::kPlayerSetupTableAddress); }
};

TEST_F(MatchItemsTest, OutsideTheMapModeOnlyTheMasksClear) {
    BindListCell({4, 5, 6}, {3, 3, 3}, {1, 2, 3});
    SetGameMode(3);
    ResetFrontEndState();
    EXPECT_EQ(Masks(), 0u);
    EXPECT_EQ(Block().itemNumbers[1][2], 905);
    EXPECT_EQ(*fight::PlayerItemWord(0, 4), 0xA004u);
    EXPECT_EQ(Block().setup.optionValues[1][1], 51.0f);
}

struct CellCase {
    const char* name;
    std::vector<uint8_t> items, sides;
    int p1, p2;
    int32_t items0[3], items1[3];
    uint16_t mask0, mask1;
    // Slot words expected non-zero: side, item, word.
    std::vector<std::array<uint32_t, 3>> slots;
    // Strengths expected: side, bit, value.
    std::vector<std::tuple<int, int, float>> strengths;
};

TEST_F(MatchItemsTest, TheCurrentCellFillsTheBlock) {
    const CellCase cases[] = {
        {"flags 0 give nothing", {4, 5, 6}, {0, 0, 0}, 0, 1, {0, 0, 0}, {0, 0, 0}, 0, 0, {}, {}},
        // Side p1 only, yet slot word 0 of p1 too: p2's item word there is 0.
        {"flag 1 sets p1 and slot 0",
         {7, 0, 0},
         {1, 0, 0},
         0,
         1,
         {7, 0, 0},
         {0, 0, 0},
         1,
         0,
         {{0, 7, 1}, {0, 0, 1}},
         {{0, 1, 1.5f}}},
        {"positions 0 and 2 give mask 5",
         {7, 0, 9},
         {1, 0, 1},
         0,
         1,
         {7, 0, 9},
         {0, 0, 0},
         5,
         0,
         {{0, 7, 1}, {0, 9, 4}, {0, 0, 4}},
         {{0, 1, 1.5f}, {0, 4, 3.5f}}},
        {"flag 2 with p2 on side 0",
         {3, 0, 0},
         {2, 0, 0},
         1,
         0,
         {3, 0, 0},
         {0, 0, 0},
         1,
         0,
         {{0, 3, 1}, {0, 0, 1}},
         {{0, 1, 1.5f}}},
        {"both sides",
         {12, 0, 0},
         {3, 0, 0},
         0,
         1,
         {12, 0, 0},
         {12, 0, 0},
         1,
         1,
         {{0, 12, 1}, {1, 12, 1}},
         {{0, 1, 1.5f}, {1, 1, 1.5f}}},
        // Shared: the slot words of both sides, the item word of neither.
        {"shared only",
         {12, 0, 0},
         {0x41, 0, 0},
         0,
         1,
         {12, 0, 0},
         {0, 0, 0},
         1,
         0,
         {{0, 12, 1}, {1, 12, 1}, {0, 0, 1}, {1, 0, 1}},
         {{0, 1, 1.5f}, {1, 1, 1.5f}}},
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.name);
        MatchItemsTest::SetSides(c.p1, c.p2);
        BindListCell(c.items, c.sides, {1.5f, 2.5f, 3.5f});
        for (int s = 0; s < 2; ++s)
            for (int i = 0; i < 8; ++i) Block().setup.optionValues[s][i] = 50.0f + i;
        ResetFrontEndState();
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(Block().itemNumbers[0][k], c.items0[k]);
            EXPECT_EQ(Block().itemNumbers[1][k], c.items1[k]);
        }
        EXPECT_EQ(Block().setup.entries[0].mask & 0xFFFFu, c.mask0);
        EXPECT_EQ(Block().setup.entries[0].mask >> 16, c.mask1);
        for (int s = 0; s < 2; ++s)
            for (int v = 0; v < kMatchItemCount; ++v) {
                uint32_t want = 0;
                for (const auto& slot : c.slots)
                    if (slot[0] == static_cast<uint32_t>(s) && slot[1] == static_cast<uint32_t>(v)) want = slot[2];
                EXPECT_EQ(*fight::PlayerItemWord(s, v), want) << "side " << s << " item " << v;
            }
        for (const auto& [s, bit, value] : c.strengths) EXPECT_EQ(Block().setup.optionValues[s][bit], value);
        EXPECT_EQ(Block().setup.optionValues[0][2], 52.0f) << "an unused position keeps its strength";
    }
}

TEST_F(MatchItemsTest, AMapCellIsReadInMapMode) {
    LayoutPlan plan = LayoutPlan::Map();
    CellPlan cell;
    cell.bytes[4] = 20;  // item 0
    cell.bytes[7] = 2;   // side flags 0
    cell.words[0] = Bits(0.25f);
    plan.cells.push_back(cell);
    plan.cellGrid[plan.MapIndex(0, 4, 1)] = 0;
    BindMap(1, plan);
    State()->bookIndex = 1;
    State()->gridSource = 1;
    State()->gridRow = 4;
    State()->gridColumn = 1;
    ResetFrontEndState();
    EXPECT_EQ(Block().itemNumbers[1][0], 20);
    EXPECT_EQ(*fight::PlayerItemWord(1, 20), 1u);
    EXPECT_EQ(Block().setup.optionValues[1][1], 0.25f);
    EXPECT_EQ(Block().setup.entries[0].mask >> 16, 1u);
}

// Mended: an item number past 70 and a side byte other than 0 and 1 wrote
// past the slot words; they are skipped and logged.
TEST_F(MatchItemsTest, ItemsPastTheSlotsAndOddSidesAreSkipped) {
    guest::testing::LogCapture log("game");
    BindListCell({200, 71, 5}, {0x43, 3, 1}, {1, 2, 3});
    MatchItemsTest::SetSides(0, 7);
    const uint32_t after = Load32(kMatchItemBlockAddress + sizeof(MatchItemBlock));
    ResetFrontEndState();
    EXPECT_EQ(Block().itemNumbers[0][0], 200);
    EXPECT_EQ(Block().itemNumbers[0][2], 5);
    EXPECT_EQ(*fight::PlayerItemWord(0, 5), 4u);
    EXPECT_EQ(*fight::PlayerItemWord(1, 5), 0u) << "side 7 gets nothing";
    EXPECT_EQ(Load32(kMatchItemBlockAddress + sizeof(MatchItemBlock)), after);
    EXPECT_FALSE(log.Lines().empty());
}

TEST_F(MatchItemsTest, FixedItemsForBothSides) {
    SetSingleMatchItem(8, 0.5f);
    EXPECT_EQ(Masks(), 0x00010001u);
    for (int s = 0; s < 2; ++s) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(Block().itemNumbers[s][k], 0);
        for (int v = 0; v < kMatchItemCount; ++v) EXPECT_EQ(*fight::PlayerItemWord(s, v), v == 8 ? 1u : 0u);
        EXPECT_EQ(Block().setup.optionValues[s][1], 0.5f);
        EXPECT_EQ(Block().setup.optionValues[s][2], 52.0f);
    }
    SetTwoMatchItems(5, 2, 0.0f);
    for (int s = 0; s < 2; ++s)
        for (int v = 0; v < kMatchItemCount; ++v) EXPECT_EQ(*fight::PlayerItemWord(s, v), v == 5 || v == 2 ? 1u : 0u);
    EXPECT_TRUE(flow::IsOptionPageOpen(5));
    EXPECT_FALSE(flow::IsOptionPageOpen(8));
}

TEST_F(MatchItemsTest, SharedItemsMoveBetweenTheSides) {
    BindListCell({12, 0, 30}, {0x41, 0, 0x41}, {1, 2, 3});
    ResetFrontEndState();
    ASSERT_EQ(*fight::PlayerItemWord(0, 12), 1u);
    ASSERT_EQ(*fight::PlayerItemWord(0, 30), 4u);
    Store32(game::fight::kPlayerSetupTableAddress, 0x00050002u);
    MoveSharedMatchItems(0);
    EXPECT_EQ(Masks(), 0x00000007u);
    MoveSharedMatchItems(0);
    EXPECT_EQ(Masks(), 0x00000007u) << "a second move to side 0 changes nothing";
    MoveSharedMatchItems(1);
    EXPECT_EQ(Masks(), 0x00050002u);
    // The fight's view reads the same word.
    EXPECT_EQ(fight::GetPlayerSetupTable()->entries[0].mask, 0x00050002u);
}

}  // namespace
}  // namespace game::frontend::testing
