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
#include <functional>
#include <string>
#include <vector>

#include "game/frontend/grid/purchase_list.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/game_modes.h"
#include "programs/matchrun/road_plan.h"
#include "programs/matchrun/road_run.h"
#include "support/child_run.h"
#include "tools/fixture_game/map_files.h"

namespace map_shop_road_testing {

namespace flow = game::flow;
namespace fe = game::frontend;

constexpr uint32_t kMaxFrames = 3'000;
constexpr uint32_t kMaxSteps = 32;
constexpr uint32_t kMaxNotes = 128;
constexpr uint32_t kNoteChars = 160;
constexpr int kFills[2] = {0xA5, 0x5A};

// What a child hands back (each frame's hash cut to its low 32 bits: the
// result goes through a pipe in one piece).
struct RoadSeen {
    bool ran = false;
    bool reachedEnd = false;
    char failure[160] = {};
    uint32_t frames = 0;
    uint32_t hashes[kMaxFrames] = {};
    int32_t modes[kMaxSteps] = {};
    uint32_t modeCount = 0;
    uint32_t boutCount = 0;
    char notes[kMaxNotes][kNoteChars] = {};
    uint32_t noteCount = 0;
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
    matchrun::RunOptions run;
    run.seed = 3;
    run.road = true;
    run.roadName = name;
    run.roadToEnd = true;
    run.frames = kMaxFrames;
    run.world.fillByte = fill;
    run.marks = {static_cast<uint8_t>(kFills[0]), static_cast<uint8_t>(kFills[1])};
    const matchrun::RoadResult road = matchrun::RunRoad(run);
    s.ran = road.ran;
    s.reachedEnd = road.reachedEnd;
    road.failure.copy(s.failure, sizeof s.failure - 1);
    s.frames = static_cast<uint32_t>(std::min<size_t>(road.hashes.size(), kMaxFrames));
    for (uint32_t f = 0; f < s.frames; ++f) s.hashes[f] = static_cast<uint32_t>(road.hashes[f]);
    s.modeCount = static_cast<uint32_t>(std::min<size_t>(road.modes.size(), kMaxSteps));
    for (uint32_t i = 0; i < s.modeCount; ++i) s.modes[i] = road.modes[i].value;
    s.boutCount = static_cast<uint32_t>(road.bouts.size());
    s.noteCount = static_cast<uint32_t>(std::min<size_t>(road.notes.size(), kMaxNotes));
    for (uint32_t i = 0; i < s.noteCount; ++i) road.notes[i].second.copy(s.notes[i], kNoteChars - 1);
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

std::vector<RoadSeen> RunBothFills(const char* name) {
    std::vector<std::function<RoadSeen()>> r;
    for (int fill : kFills) r.push_back([name, fill] { return RunShopRoad(name, fill); });
    return guest::testing::RunInChildProcessesAtOnce<RoadSeen>(r, 240);
}
const std::vector<RoadSeen>& BothFills() {
    static const std::vector<RoadSeen> runs = RunBothFills("map-shop");
    return runs;
}
const std::vector<RoadSeen>& BothDialogFills() {
    static const std::vector<RoadSeen> runs = RunBothFills("map-dialog");
    return runs;
}

std::vector<int32_t> Modes(const RoadSeen& s) { return {s.modes, s.modes + s.modeCount}; }
std::vector<std::string> Notes(const RoadSeen& s) {
    std::vector<std::string> notes;
    for (uint32_t i = 0; i < s.noteCount; ++i) notes.emplace_back(s.notes[i]);
    return notes;
}
bool StartsWith(const std::string& line, const std::string& text) { return line.compare(0, text.size(), text) == 0; }
// The notes beginning with each of `texts`, in that order (others between them).
testing::AssertionResult NotedInOrder(const RoadSeen& s, const std::vector<std::string>& texts) {
    const std::vector<std::string> notes = Notes(s);
    size_t at = 0;
    for (const std::string& t : texts) {
        while (at < notes.size() && !StartsWith(notes[at], t)) ++at;
        if (at == notes.size()) return testing::AssertionFailure() << "no note \"" << t << "\" in its place";
        ++at;
    }
    return testing::AssertionSuccess();
}

TEST(MapShopRoad, BothFillsReachTheCategoryMenuAfterTheOptionPagesWithOneHashStream) {
    const std::vector<RoadSeen>& runs = BothFills();
    ASSERT_EQ(runs.size(), 2u);
    const RoadSeen& a = runs[0];
    const RoadSeen& b = runs[1];
    ASSERT_TRUE(a.ran && b.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    EXPECT_TRUE(b.reachedEnd) << b.failure;
    ASSERT_EQ(a.frames, b.frames);
    for (uint32_t f = 0; f < a.frames; ++f) ASSERT_EQ(a.hashes[f], b.hashes[f]) << "frame " << f + 1;
    EXPECT_EQ(Modes(a), Modes(b));
    EXPECT_EQ(Notes(a), Notes(b));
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
    ASSERT_TRUE(a.ran && b.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    EXPECT_TRUE(b.reachedEnd) << b.failure;
    ASSERT_EQ(a.frames, b.frames);
    for (uint32_t f = 0; f < a.frames; ++f) ASSERT_EQ(a.hashes[f], b.hashes[f]) << "frame " << f + 1;
    EXPECT_EQ(Notes(a), Notes(b));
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
