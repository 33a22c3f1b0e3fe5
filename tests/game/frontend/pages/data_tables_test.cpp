// The binding of the front end's records to the resident data block: every
// entry located within the block's loaded size and bound with its own size,
// each refused entry leaving only its own record unbound.
#include <cstring>

#include "game/framework/arena.h"
#include "game/frontend/grid/purchase_list.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/pages/cell_queries.h"
#include "game/frontend/pages/data_tables.h"
#include "game/frontend/pages/file_loading.h"
#include "game/frontend/pages/page_layer.h"
#include "game/records/named_arenas.h"
#include "support/log_capture.h"
#include "support/resident_block.h"

using namespace guest;
using namespace game::frontend;
using guest::testing::GuestTest;
using guest::testing::ResidentBlockPlan;

namespace {

constexpr GuestAddress kBlock = 0x20200000;

class DataTablesTest : public GuestTest {
protected:
    // Places the block as arena 5's loaded data: its base and, `size` bytes on, its current pointer.
    void Place(const std::vector<uint8_t>& block, uint32_t size) {
        std::memcpy(HostPtr(kBlock), block.data(), block.size());
        GuestPtr<game::framework::NamedArena> arena =
            GuestPtr<game::framework::NamedArena>(game::flow::kNamedArenaTableAddress) + kResidentArenaIndex;
        arena->base = kBlock;
        arena->current = kBlock + size;
        block_ = block;
    }
    GuestAddress Entry(uint32_t e) const { return kBlock + ResidentBlockPlan::EntryOffset(block_, e); }
    GuestPtr<RecordTableDescriptor> Variant() const {
        return GuestPtr<RecordTableDescriptor>(kCharacterVariantTableAddress);
    }
    GuestPtr<MapPageRecord> Map(int page) const { return GuestPtr<MapPageRecord>(kMapPageRecordsAddress) + page; }
    GuestPtr<ListLayoutRecord> List(int page) const {
        return GuestPtr<ListLayoutRecord>(kListLayoutRecordsAddress) + page;
    }
    // Which of the five records are bound, in the binding's order (2, 3, 7, 4, 8).
    std::vector<bool> Bound() const {
        return {Variant()->file != 0, Map(0)->file != 0, Map(1)->file != 0, List(0)->file != 0, List(1)->file != 0};
    }
    std::vector<uint8_t> block_;
};

TEST_F(DataTablesTest, BindsEveryRecordToItsEntry) {
    std::vector<uint8_t> block = ResidentBlockPlan::FrontEnd().Build();
    Place(block, static_cast<uint32_t>(block.size()));
    BindFrontEndDataTables();
    EXPECT_EQ(Variant()->file, Entry(2));
    EXPECT_EQ(Variant()->value, kVariantValueTableAddress);
    EXPECT_EQ(Variant()->records, Entry(2) + kRecordTableHeader);
    EXPECT_EQ(Map(0)->file, Entry(3));
    EXPECT_EQ(Map(1)->file, Entry(7));
    EXPECT_EQ(List(0)->file, Entry(4));
    EXPECT_EQ(List(1)->file, Entry(8));
    EXPECT_EQ(List(0)->cellCount, 1u);
    GuestPtr<UnlockItemList> items(kUnlockItemListAddress);
    EXPECT_EQ(items->source, kUnlockItemTableAddress);
    EXPECT_EQ(items->limit, kUnlockItemTableRecords);
    EXPECT_EQ(kUnlockItemTableRecords, 488u);
    EXPECT_EQ(FrontEndStateBlock()->settings, kSettingsBlockAddress);
}

TEST_F(DataTablesTest, EachRefusedEntryLeavesOnlyItsRecordsUnbound) {
    // A table word is one entry's start and the entry before it's end: a
    // start past the block refuses both (entries 1 and 6 are not bound).
    // Bound() is in the binding's order: entries 2, 3, 7, 4, 8.
    struct Case {
        uint32_t word;
        uint32_t value;  // 0: past the block; else the entry's start minus this (reversed)
        std::vector<uint32_t> refused;
        std::vector<bool> bound;
    };
    const Case cases[] = {
        {2, 0, {2}, {false, true, true, true, true}},
        {3, 0, {2, 3}, {false, false, true, true, true}},
        {7, 0, {7}, {true, true, false, true, true}},
        {4, 0, {3, 4}, {true, false, true, false, true}},
        {8, 0, {7, 8}, {true, true, false, true, false}},
        {9, 4, {8}, {true, true, true, true, false}},  // entry 8 ends before it begins
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> block = ResidentBlockPlan::FrontEnd().Build();
        const uint32_t value = c.value == 0 ? 0x7FFFFFF0u : ResidentBlockPlan::EntryOffset(block, c.word - 1) - c.value;
        for (int b = 0; b < 4; ++b) block[4 + 4 * c.word + b] = static_cast<uint8_t>(value >> (24 - 8 * b));
        Place(block, static_cast<uint32_t>(block.size()));
        for (int p = 0; p < 2; ++p) {
            Map(p)->file = 0x1234;
            List(p)->file = 0x1234;
        }
        Variant()->file = 0x1234;
        guest::testing::LogCapture log("io");
        BindFrontEndDataTables();
        EXPECT_EQ(Bound(), c.bound) << "word " << c.word;
        for (uint32_t e : c.refused) {
            const std::string text = "resident entry " + std::to_string(e) + " refused";
            bool found = false;
            for (const auto& line : log.CategoryLines()) found = found || line.text.find(text) != std::string::npos;
            EXPECT_TRUE(found) << text;
        }
        EXPECT_EQ(FrontEndStateBlock()->settings, kSettingsBlockAddress);
    }
}

TEST_F(DataTablesTest, ALoadedSizeShortOfTheBlockRefusesWhatLiesPastIt) {
    std::vector<uint8_t> block = ResidentBlockPlan::FrontEnd().Build();
    // The block's loaded bytes end inside entry 7: entries 7 and 8 are refused.
    Place(block, ResidentBlockPlan::EntryOffset(block, 7) + 16);
    BindFrontEndDataTables();
    EXPECT_EQ(Bound(), (std::vector<bool>{true, true, false, true, false}));
}

TEST_F(DataTablesTest, WithoutABlockNothingIsBoundAndTheQueriesGiveDefaults) {
    guest::testing::LogCapture log("io");
    BindFrontEndDataTables();
    EXPECT_EQ(Bound(), std::vector<bool>(5, false));
    bool found = false;
    for (const auto& line : log.CategoryLines())
        found = found || line.text.find("no resident block") != std::string::npos;
    EXPECT_TRUE(found);
    EXPECT_EQ(FrontEndStateBlock()->settings, kSettingsBlockAddress);
    EXPECT_EQ(GetCurrentCellShortA(), 0);
}

}  // namespace
