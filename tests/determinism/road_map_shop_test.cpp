// The map-shop road on the fixture game, from the image's entry point: the
// map's menu flow runs its category menu, whose value panel shows and closes;
// its dialog leads to each option page in turn (the item page, the character
// grid page, the purchase page with its price list, the name block), and the
// flow returns to the running category menu. The road runs twice at once,
// one run per heap and stack fill, each in a process of its own, shared by
// the suite's checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/frontend/grid/purchase_list.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/game_modes.h"
#include "programs/matchrun/road_plan.h"
#include "programs/matchrun/road_run.h"
#include "tests/determinism/road_kit.h"
#include "tools/fixture_game/map_files.h"

namespace map_shop_road_testing {

namespace flow = game::flow;
namespace fe = game::frontend;
using namespace road_kit;

constexpr uint32_t kMaxFrames = 3'000;
constexpr uint32_t kMaxSteps = 32;
constexpr uint32_t kMaxNotes = 128;
constexpr uint32_t kNoteChars = 160;

struct RoadSeen : RunSeen<kMaxFrames>, ModesSeen<kMaxSteps>, NotesSeen<kMaxNotes, kNoteChars> {
    uint32_t boutCount = 0;
    // The flow's words and the price list's slots as the road ends.
    uint32_t menuState = 0, subState = 0;
    int32_t category = -1;
    int32_t funds = -1;
    int32_t freeSlot = -1, dearSlot = -1;
    // The purchase list as last built: its entries' items and prices.
    uint32_t listCount = 0;
    int32_t listItems[4] = {-1, -1, -1, -1};
    int32_t listPrices[4] = {-1, -1, -1, -1};
};

RoadSeen RunShopRoad(const char* name, int fill) {
    RoadSeen s;
    const matchrun::RoadResult road = matchrun::RunRoad(RoadOptions(name, fill, kMaxFrames));
    Keep(road, s);
    s.boutCount = static_cast<uint32_t>(road.bouts.size());
    const fe::FrontEndState& state = *fe::FrontEndStateBlock();
    s.menuState = state.menuState;
    s.subState = state.subState;
    s.category = state.category;
    const guest::GuestPtr<fe::FrontEndSettingsBlock> profile(state.settings);
    if (profile) s.funds = profile->funds;
    s.freeSlot = game::progress::GetSlotStatus(fixture::kShopFreeSlot, 0);
    s.dearSlot = game::progress::GetSlotStatus(fixture::kShopDearSlot, 0);
    const fe::UnlockItemList& list = *guest::GuestPtr<fe::UnlockItemList>(fe::kUnlockItemListAddress);
    while (s.listCount < 4 && static_cast<int16_t>(list.entries[s.listCount].word0.get() >> 16) != -1) {
        s.listItems[s.listCount] = static_cast<int16_t>(list.entries[s.listCount].word0.get() >> 16);
        s.listPrices[s.listCount] = list.entries[s.listCount].price;
        ++s.listCount;
    }
    return s;
}

std::vector<RoadSeen> RunBothFills(const char* name) { return RunWithBothFills<RoadSeen>(RunShopRoad, name); }
const std::vector<RoadSeen>& BothFills() {
    static const std::vector<RoadSeen> runs = RunBothFills("map-shop");
    return runs;
}
const std::vector<RoadSeen>& BothDialogFills() {
    static const std::vector<RoadSeen> runs = RunBothFills("map-dialog");
    return runs;
}

TEST(MapShopRoad, BothFillsReachTheCategoryMenuAfterTheOptionPagesWithOneHashStream) {
    const std::vector<RoadSeen>& runs = BothFills();
    ASSERT_EQ(runs.size(), 2u);
    const RoadSeen& a = runs[0];
    const RoadSeen& b = runs[1];
    ExpectTheFillsAgree(a, b, {.reachedEnd = true, .modes = true, .notes = true});
    if (HasFatalFailure()) return;
    EXPECT_EQ(a.boutCount, 0u);
    EXPECT_EQ(Modes(a).back(), flow::kFlowModeSettings);
}

// The value button shows the category's value panel (the after-choice
// sub-state with the description value -2); B closes it. The dialog's rows
// then open the item page (0x107), the character grid page (0x108), the
// purchase page (0x109), the leave box (0x10B, whose "no" keeps the map) and
// the name block (0x10A), each in its sub-state; the first four bring the
// dialog back when they close, the dialog's first row returns to the running
// menu (whose start opens the dialog again), and the name block's
// exit finds the dialog still closing and returns to the running menu.
TEST(MapShopRoad, TheDialogsRowsOpenEachOptionPageAndTheFlowReturnsToTheMenu) {
    const RoadSeen& a = BothFills()[0];
    EXPECT_TRUE(NotedInOrder(a, {"shop: the category menu runs",
                                 "shop: the category's value panel shows (description value -2)",
                                 "shop: the value panel closed",
                                 "menu flow: category menu, sub-state 0x104",
                                 "menu flow: category menu, sub-state 0x107",
                                 "shop: the item page opens",
                                 "shop: the item page closed, the dialog is back",
                                 "menu flow: category menu, sub-state 0x108",
                                 "shop: the character grid page opens",
                                 "shop: the character grid page closed, the dialog is back",
                                 "menu flow: category menu, sub-state 0x109",
                                 "shop: the purchase page opens",
                                 "shop: the purchase page closed, the dialog is back",
                                 "menu flow: category menu, sub-state 0x10b",
                                 "shop: the leave box opens",
                                 "shop: the leave box closed, the dialog is back",
                                 "shop: the dialog's first row opens",
                                 "shop: the dialog's first row closed, the menu runs",
                                 "menu flow: category menu, sub-state 0x10a",
                                 "shop: the name block opens",
                                 "shop: the name block closed, the menu runs",
                                 "shop: back on the running category menu"}));
    EXPECT_EQ(a.menuState, static_cast<uint32_t>(fe::kFlowCategoryMenu));
    EXPECT_EQ(a.subState, static_cast<uint32_t>(fe::kSubRunning));
    EXPECT_EQ(a.category, fixture::kMapFightCategory);
}

// On the purchase page A opens the free item's box on its "no", down moves
// it to "yes" and A buys it: the funds stay 0 and its slot is no longer
// locked; the dear item costs more than the profile has, so its A is refused
// and its slot stays locked.
TEST(MapShopRoad, ThePurchasePageBuysTheFreeItemAndRefusesTheDearOne) {
    const RoadSeen& a = BothFills()[0];
    EXPECT_TRUE(
        NotedInOrder(a, {"shop: the purchase page opens", "shop: the purchase page: press 0x1000 (timer",
                         "shop: the purchase page: press 0x2 (timer 10002)",
                         "shop: the purchase page: press 0x1000 (timer 10002)", "shop: the purchase page closed"}));
    EXPECT_EQ(a.funds, 0);
    EXPECT_NE(a.freeSlot, 0);
    EXPECT_EQ(a.dearSlot, 0);
}

// The price list holds the three items in their order; the character's own
// item is priced by its owner's standing (a band's factor on its base price,
// rounded up to a hundred), the others at their base prices.
TEST(MapShopRoad, ThePriceListPricesTheCharactersItemByItsStanding) {
    const RoadSeen& a = BothFills()[0];
    ASSERT_EQ(a.listCount, 3u);
    EXPECT_EQ(a.listItems[0], fixture::kShopFreeSlot);
    EXPECT_EQ(a.listItems[1], fixture::kShopDearSlot);
    EXPECT_EQ(a.listItems[2], fixture::kShopCharacterSlot);
    EXPECT_EQ(a.listPrices[0], 0);
    EXPECT_EQ(a.listPrices[1], fixture::kShopDearPrice);
    EXPECT_GT(a.listPrices[2], 0);
    EXPECT_EQ(a.listPrices[2] % 100, 0);
}

// The dialog's last rows: each confirmed, the flow's choice word takes the
// row's choice and the dialog stays open (sub-state 0x104 throughout); B
// then returns to the running category menu. Both fills hash alike.
TEST(MapDialogRoad, TheDialogsLastRowsSetTheirChoiceAndLeaveTheDialogOpen) {
    const std::vector<RoadSeen>& runs = BothDialogFills();
    ASSERT_EQ(runs.size(), 2u);
    const RoadSeen& a = runs[0];
    const RoadSeen& b = runs[1];
    ExpectTheFillsAgree(a, b, {.reachedEnd = true, .notes = true});
    if (HasFatalFailure()) return;
    EXPECT_EQ(a.boutCount, 0u);
    EXPECT_TRUE(NotedInOrder(
        a, {"menu flow: category menu, sub-state 0x104", "dialog: choice 6 chosen, the dialog stays (choice word 6)",
            "dialog: choice 7 chosen, the dialog stays (choice word 7)",
            "dialog: choice 8 chosen, the dialog stays (choice word 8)", "menu flow: category menu, sub-state 0x105",
            "dialog: back on the running category menu"}));
    for (const std::string& line : Notes(a)) EXPECT_FALSE(StartsWith(line, "dialog: row ")) << line;
    EXPECT_EQ(a.menuState, static_cast<uint32_t>(fe::kFlowCategoryMenu));
    EXPECT_EQ(a.subState, static_cast<uint32_t>(fe::kSubRunning));
}

}  // namespace map_shop_road_testing
