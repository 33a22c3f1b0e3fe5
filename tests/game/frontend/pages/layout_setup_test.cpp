// The layout files' set-up: checked against the loaded size, converted once,
// refused whole when malformed; and the option readers over the result.
#include <cstring>

#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/pages/layout_files.h"
#include "game/frontend/pages/layout_readers.h"
#include "game/frontend/pages/layout_setup.h"
#include "support/layout_builder.h"
#include "support/guest_fixture.h"
#include "support/log_capture.h"

using namespace guest;
using namespace game::frontend;
using namespace layout_test;

namespace {

class LayoutSetupTest : public guest::testing::GuestTest {
protected:
    GuestAddress PlaceFile(const std::vector<uint8_t>& bytes, uint32_t slack = 64) {
        GuestAddress at = Alloc(static_cast<uint32_t>(bytes.size()) + slack, 16);
        std::memset(HostPtr(at + static_cast<uint32_t>(bytes.size())), 0xEE, slack);
        std::memcpy(HostPtr(at), bytes.data(), bytes.size());
        return at;
    }
    std::vector<uint8_t> Read(GuestAddress at, size_t size) {
        return std::vector<uint8_t>(HostPtr(at), HostPtr(at) + size);
    }
    GuestPtr<ListLayoutRecord> list_{Alloc(sizeof(ListLayoutRecord))};
    GuestPtr<MapPageRecord> map_{Alloc(sizeof(MapPageRecord))};
};

// A list layout whose runs are of unequal length and shared by grid entries.
LayoutPlan SharedListPlan() {
    LayoutPlan plan = LayoutPlan::List();
    for (uint32_t c = 0; c < 3; ++c) plan.cells.push_back(MakeCell(c + 1));
    // Options 0..5: list A ends at 3 (length 3 from 0), list B at 5 (length 5).
    for (uint32_t i = 0; i < 6; ++i) plan.options.push_back(MakeOption(i + 1, i == 3, i == 5));
    plan.options.push_back(MakeOption(20, true, true));  // an empty run
    plan.cellGrid[plan.ListIndex(0, 0)] = 0;
    plan.cellGrid[plan.ListIndex(0, 1)] = 0;  // the same cell again
    plan.cellGrid[plan.ListIndex(3, 7)] = 2;
    plan.optionGrid[plan.ListIndex(0, 0)] = 0;
    plan.optionGrid[plan.ListIndex(0, 1)] = 0;  // the same run again
    plan.optionGrid[plan.ListIndex(1, 0)] = 2;  // a run inside the first one
    plan.optionGrid[plan.ListIndex(3, 7)] = 6;
    return plan;
}

TEST_F(LayoutSetupTest, ListFileIsConvertedOnceAndBound) {
    for (bool optionsFirst : {false, true}) {
        SCOPED_TRACE(optionsFirst);
        LayoutPlan plan = SharedListPlan();
        plan.optionsFirst = optionsFirst;
        plan.gap = 8;
        GuestAddress file = PlaceFile(plan.Build(false));
        ASSERT_EQ(SetUpListLayout(list_, file, plan.Size()), 1u);
        EXPECT_EQ(Read(file, plan.Size() + 64).size(), plan.Size() + 64);
        std::vector<uint8_t> expected = plan.Build(true);
        expected.insert(expected.end(), 64, 0xEE);
        EXPECT_EQ(Read(file, plan.Size() + 64), expected);
        EXPECT_EQ(list_->file, file);
        EXPECT_EQ(list_->cells, file + plan.CellOffset());
        EXPECT_EQ(list_->options, file + plan.OptionOffset());
    }
}

TEST_F(LayoutSetupTest, MapFileIsConvertedOnceAndLeavesGroupZero) {
    LayoutPlan plan = LayoutPlan::Map();
    for (uint32_t c = 0; c < 4; ++c) plan.cells.push_back(MakeCell(c + 5));
    for (uint32_t i = 0; i < 8; ++i) plan.options.push_back(MakeOption(i + 1, i == 1, i == 4));
    plan.options.push_back(MakeOption(30, true, true));
    plan.cellGrid[plan.MapIndex(0, 0, 0)] = 1;
    plan.cellGrid[plan.MapIndex(9, 9, 5)] = 1;
    plan.cellGrid[plan.MapIndex(4, 2, 3)] = 3;
    plan.optionGrid[plan.MapIndex(0, 0, 0)] = 0;
    plan.optionGrid[plan.MapIndex(9, 9, 5)] = 3;  // shares options 3 and 4 of the first run
    plan.optionGrid[plan.MapIndex(4, 2, 3)] = 5;  // list A longer than list B (B of length 0)
    plan.options[5].itemB = 0xFF;
    plan.options[7].itemA = 0xFF;
    GuestAddress file = PlaceFile(plan.Build(false));
    map_->group = 7;
    ASSERT_EQ(SetUpMapLayout(map_, file, plan.Size()), 1u);
    EXPECT_EQ(Read(file, plan.Size()), plan.Build(true));
    EXPECT_EQ(map_->group, 0);
    EXPECT_EQ(map_->file, file);
}

TEST_F(LayoutSetupTest, AllEmptyOptionGridConvertsHeaderGridsAndCellsOnly) {
    LayoutPlan plan = LayoutPlan::List();
    plan.cells.push_back(MakeCell(1));
    plan.options.push_back(MakeOption(1, true, true));
    plan.options.push_back(MakeOption(2));
    plan.cellGrid[5] = 0;
    GuestAddress file = PlaceFile(plan.Build(false));
    ASSERT_EQ(SetUpListLayout(list_, file, plan.Size()), 1u);
    EXPECT_EQ(Read(file, plan.Size()), plan.Build(true));
    EXPECT_EQ(list_->file, file);
    EXPECT_NE(list_->options, 0u);
}

TEST_F(LayoutSetupTest, AFileWithoutOptionsIsBound) {
    LayoutPlan plan = LayoutPlan::List();
    plan.cells.push_back(MakeCell(1));
    plan.cellGrid[9] = 0;
    GuestAddress file = PlaceFile(plan.Build(false));
    ASSERT_EQ(SetUpListLayout(list_, file, plan.Size()), 1u);
    EXPECT_EQ(list_->optionCount, 0u);
    EXPECT_EQ(list_->options, file + plan.Size());
    EXPECT_EQ(Read(file, plan.Size()), plan.Build(true));
    EXPECT_EQ(ListOptionByteB(list_, 1, 1, 0), 64);
    EXPECT_TRUE(ListCellAt(list_, 1, 1));
}

struct MalformedCase {
    const char* name;
    void (*spoil)(LayoutPlan&);
    int32_t sizeDelta;
};

TEST_F(LayoutSetupTest, MalformedFilesAreRefusedUntouched) {
    const MalformedCase cases[] = {
        {"cell index past the array", [](LayoutPlan& p) { p.cellGrid[3] = 3; }, 0},
        {"negative cell index", [](LayoutPlan& p) { p.cellGrid[3] = -2; }, 0},
        {"option index past the array", [](LayoutPlan& p) { p.optionGrid[9] = 7; }, 0},
        {"run A without its end", [](LayoutPlan& p) { p.options[6].itemA = 1; }, 0},
        {"run B without its end", [](LayoutPlan& p) { p.options[6].itemB = 1; }, 0},
        {"file cut inside the grids", [](LayoutPlan&) {}, 300 - 804},  // the plan's file is 804 bytes
        {"arrays cut short", [](LayoutPlan&) {}, -30},
        {"offsets past the end", [](LayoutPlan& p) { p.gap = 4096; }, -4096},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutPlan plan = SharedListPlan();
        c.spoil(plan);
        std::vector<uint8_t> bytes = plan.Build(false);
        const uint32_t size = static_cast<uint32_t>(static_cast<int32_t>(bytes.size()) + c.sizeDelta);
        GuestAddress file = PlaceFile(bytes);
        list_->file = 0x12345678;
        guest::testing::LogCapture log("io");
        EXPECT_EQ(SetUpListLayout(list_, file, size), 0u);
        EXPECT_EQ(Read(file, bytes.size()), bytes);
        EXPECT_EQ(list_->file, 0u);
        EXPECT_EQ(list_->optionCount, 0u);
        EXPECT_FALSE(log.CategoryLines().empty());
        EXPECT_EQ(ListOptionByteA(list_, 0, 0, 0), 64);
    }
}

TEST_F(LayoutSetupTest, HeaderOffsetsIntoTheGridsAreRefused) {
    LayoutPlan plan = SharedListPlan();
    std::vector<uint8_t> bytes = plan.Build(false);
    bytes[20] = 40;  // the cell array "inside" the grids
    bytes[21] = bytes[22] = bytes[23] = 0;
    GuestAddress file = PlaceFile(bytes);
    EXPECT_EQ(SetUpListLayout(list_, file, static_cast<uint32_t>(bytes.size())), 0u);
    EXPECT_EQ(SetUpMapLayout(map_, 0, 4000), 0u);
}

// ---- the readers ----------------------------------------------------------------------------

class LayoutReaderTest : public LayoutSetupTest {
protected:
    void SetUp() override {
        LayoutPlan plan = SharedListPlan();
        plan.options[1].flaggedA = 0x4005;
        plan.options[1].flaggedB = 0x0005;
        plan.options[4].flaggedBoth = 0x4007;
        GuestAddress file = PlaceFile(plan.Build(false));
        ASSERT_EQ(SetUpListLayout(list_, file, plan.Size()), 1u);

        LayoutPlan mapPlan = LayoutPlan::Map();
        mapPlan.cells.push_back(MakeCell(1));
        mapPlan.options = plan.options;
        mapPlan.options[1].flaggedA = 0x4005;
        mapPlan.cellGrid[mapPlan.MapIndex(2, 0, 0)] = 0;
        mapPlan.optionGrid[mapPlan.MapIndex(2, 0, 0)] = 0;
        mapPlan.optionGrid[mapPlan.MapIndex(0, 0, 0)] = 6;
        GuestAddress mapFile = PlaceFile(mapPlan.Build(false));
        ASSERT_EQ(SetUpMapLayout(map_, mapFile, mapPlan.Size()), 1u);
    }
};

using ListReader = int32_t (*)(GuestPtr<ListLayoutRecord>, int32_t, int32_t, int32_t);
using MapReader = int32_t (*)(GuestPtr<MapPageRecord>, int32_t, int32_t, int32_t);

struct ReaderCase {
    const char* name;
    ListReader list;
    MapReader map;
    int32_t n;
    int32_t expected;  // at cell (0, 0): options 0..2 of list A, 0..4 of list B
};

TEST_F(LayoutReaderTest, EveryReaderReadsItsFieldOrItsDefault) {
    const ReaderCase cases[] = {
        {"byte A", ListOptionByteA, PageOptionByteA, 2, 3},
        {"byte A past the list", ListOptionByteA, PageOptionByteA, 3, 64},
        {"word A", ListOptionWordA, PageOptionWordA, 1, static_cast<int32_t>(0xA0000201u)},
        {"word A past the list", ListOptionWordA, PageOptionWordA, 3, 0},
        {"byte B", ListOptionByteB, PageOptionByteB, 4, 0x45},
        {"byte B past the list", ListOptionByteB, PageOptionByteB, 5, 64},
        {"word B", ListOptionWordB, PageOptionWordB, 4, static_cast<int32_t>(0xB0000502u)},
        {"word B negative n", ListOptionWordB, PageOptionWordB, -1, 0},
        {"short 10", ListOptionShort10, PageOptionShort10, 0, 0x101},
        {"short 10 past", ListOptionShort10, PageOptionShort10, 3, -1},
        {"short 12 in list B only", ListOptionShort12, PageOptionShort12, 4, 0x205},
        {"byte 23", ListOptionByte23, PageOptionByte23, 0, static_cast<int8_t>(0x81)},
        {"byte 23 past", ListOptionByte23, PageOptionByte23, 5, -1},
        {"plain 14 of 0x0303", ListOptionPlain14, PageOptionPlain14, 2, 0x303},
        {"plain 16 of 0x4401 flagged", ListOptionPlain16, PageOptionPlain16, 0, -1},
        {"flagged 16 of 0x4401", ListOptionFlagged16, PageOptionFlagged16, 0, 0x401},
        {"plain 18 over the longer list", ListOptionPlain18, PageOptionPlain18, 3, 0x504},
        {"plain 18 past the longer list", ListOptionPlain18, PageOptionPlain18, 5, -1},
        {"flagged 18 of 0x4007", ListOptionFlagged18, PageOptionFlagged18, 4, 7},
        {"flagged 18 of a plain value", ListOptionFlagged18, PageOptionFlagged18, 0, -1},
    };
    map_->group = 2;
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.list(list_, 0, 0, c.n), c.expected);
        EXPECT_EQ(c.map(map_, 0, 0, c.n), c.expected);
    }
}

TEST_F(LayoutReaderTest, FlaggedPairsSplitTheirValue) {
    // Option 1: +14 holds 0x4005, +16 holds 0x0005.
    EXPECT_EQ(ListOptionFlagged14(list_, 0, 0, 1), 5);
    EXPECT_EQ(ListOptionPlain14(list_, 0, 0, 1), -1);
    EXPECT_EQ(ListOptionPlain16(list_, 0, 0, 1), 5);
    EXPECT_EQ(ListOptionFlagged16(list_, 0, 0, 1), -1);
    map_->group = 2;
    EXPECT_EQ(PageOptionFlagged14(map_, 0, 0, 1), 5);
    EXPECT_EQ(PageOptionPlain14(map_, 0, 0, 1), -1);
}

TEST_F(LayoutReaderTest, EmptyCellsAndEmptyRunsGiveDefaults) {
    // (3, 7): a run whose first entry ends both lists; (2, 2): no run at all.
    for (auto [row, col] : {std::pair{3, 7}, std::pair{2, 2}, std::pair{16, 0}, std::pair{0, 8}, std::pair{-1, 0}}) {
        SCOPED_TRACE(::testing::Message() << row << "," << col);
        EXPECT_EQ(ListOptionByteA(list_, row, col, 0), 64);
        EXPECT_EQ(ListOptionByteB(list_, row, col, 0), 64);
        EXPECT_EQ(ListOptionPlain18(list_, row, col, 0), -1);
    }
    map_->group = 0;
    EXPECT_EQ(PageOptionCountA(map_, 0, 0), 0);
    EXPECT_EQ(PageOptionCountB(map_, 0, 0), 0);
    map_->group = 2;
    EXPECT_EQ(PageOptionCountA(map_, 0, 0), 3);
    EXPECT_EQ(PageOptionCountB(map_, 0, 0), 5);
    map_->group = 10;  // no such group
    EXPECT_EQ(PageOptionCountB(map_, 0, 0), 0);
    EXPECT_EQ(PageOptionByteB(map_, 0, 0, 0), 64);
}

TEST_F(LayoutReaderTest, ARunStartingInsideAnotherReadsItsOwnEntries) {
    // (1, 0) starts at option 2: list A has 1 entry, list B 3.
    EXPECT_EQ(ListOptionByteA(list_, 1, 0, 0), 3);
    EXPECT_EQ(ListOptionByteA(list_, 1, 0, 1), 64);
    EXPECT_EQ(ListOptionByteB(list_, 1, 0, 2), 0x45);
}

TEST_F(LayoutReaderTest, TripleWritesThreeValuesOrZeroes) {
    GuestPtr<be<int32_t>> out(Alloc(12));
    EXPECT_EQ(ListOptionTriple(list_, 0, 0, 3, out, out + 1, out + 2), 0);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[1], -4);
    EXPECT_EQ(out[2], 7);
    EXPECT_EQ(ListOptionTriple(list_, 0, 0, 5, out, out + 1, out + 2), -1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 0);
    map_->group = 2;
    EXPECT_EQ(PageOptionTriple(map_, 0, 0, 1, out, out + 1, out + 2), 0);
    EXPECT_EQ(out[0], 2);
}

TEST_F(LayoutReaderTest, UnboundRecordsReadNothing) {
    GuestPtr<ListLayoutRecord> unbound(Alloc(sizeof(ListLayoutRecord)));
    GuestPtr<MapPageRecord> unboundMap(Alloc(sizeof(MapPageRecord)));
    EXPECT_EQ(ListOptionByteA(unbound, 0, 0, 0), 64);
    EXPECT_EQ(ListOptionWordB(unbound, 0, 0, 0), 0);
    EXPECT_EQ(PageOptionShort12(unboundMap, 0, 0, 0), -1);
    EXPECT_FALSE(ListCellAt(unbound, 0, 0));
    EXPECT_FALSE(MapCellAt(unboundMap, 0, 0, 0));
}

}  // namespace
