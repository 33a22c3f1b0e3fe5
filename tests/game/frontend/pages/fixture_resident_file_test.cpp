// The fixture game's resident data file, bound by the front end's binder:
// every record it binds finds its entry, and no entry is refused; the map's
// grid it holds opens cell by cell from its list entry.
#include <cstring>

#include "game/framework/arena.h"
#include "game/framework/offset_table.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/grid/grid_marks.h"
#include "game/frontend/grid/map_cursor.h"
#include "game/frontend/menu_flow/page_routines.h"
#include "game/frontend/pages/cell_queries.h"
#include "game/frontend/pages/data_tables.h"
#include "game/frontend/pages/layout_readers.h"
#include "game/frontend/results/grid_result.h"
#include "game/frontend/pages/file_loading.h"
#include "game/frontend/pages/layout_files.h"
#include "game/records/named_arenas.h"
#include "support/guest_fixture.h"
#include "support/log_capture.h"
#include "tools/fixture_game/fight_files.h"
#include "tools/fixture_game/grid_files.h"

namespace {

using guest::GuestAddress;
using guest::GuestPtr;

class FixtureResidentFileTest : public guest::testing::GuestTest {
protected:
    // Binds the fixture's resident data file; answers its block.
    GuestAddress BindResidentFile() {
        const fixture::Bytes file = fixture::ResidentDataFile();
        const GuestAddress block = PlaceBytes(file.data(), static_cast<uint32_t>(file.size()));
        GuestPtr<game::framework::NamedArena> arena =
            GuestPtr<game::framework::NamedArena>(game::flow::kNamedArenaTableAddress) +
            game::frontend::kResidentArenaIndex;
        arena->base = block;
        arena->current = block + static_cast<uint32_t>(file.size());
        game::frontend::BindFrontEndDataTables();
        return block;
    }
};

TEST_F(FixtureResidentFileTest, TheFrontEndBindsEveryRecordWithoutARefusal) {
    using namespace game::frontend;
    const fixture::Bytes file = fixture::ResidentDataFile();
    const GuestAddress block = PlaceBytes(file.data(), static_cast<uint32_t>(file.size()));
    GuestPtr<game::framework::NamedArena> arena =
        GuestPtr<game::framework::NamedArena>(game::flow::kNamedArenaTableAddress) + kResidentArenaIndex;
    arena->base = block;
    arena->current = block + static_cast<uint32_t>(file.size());
    guest::testing::LogCapture log("io");
    BindFrontEndDataTables();
    // (The unlock item list is the image's, not the file's: its warning is not the file's.)
    for (const auto& line : log.CategoryLines()) EXPECT_EQ(line.text.find("refused"), std::string::npos) << line.text;
    EXPECT_EQ(GuestPtr<RecordTableDescriptor>(kCharacterVariantTableAddress)->file,
              game::framework::GetOffsetTableEntry(block, kResidentVariantEntry));
    for (int page = 0; page < 2; ++page) {
        EXPECT_EQ((GuestPtr<MapPageRecord>(kMapPageRecordsAddress) + page)->file,
                  game::framework::GetOffsetTableEntry(block, kResidentMapEntries[page]))
            << page;
        GuestPtr<ListLayoutRecord> list = GuestPtr<ListLayoutRecord>(kListLayoutRecordsAddress) + page;
        EXPECT_EQ(list->file, game::framework::GetOffsetTableEntry(block, kResidentListEntries[page])) << page;
        // Both books' lists are the map's: its fight's cell, the grid's entry
        // and the second category's fight.
        EXPECT_EQ(list->cellCount, 3u) << page;
    }
}

TEST_F(FixtureResidentFileTest, TheMapsGridOpensCellByCellFromItsListEntry) {
    using namespace game::frontend;
    BindResidentFile();
    // The list entry: a grid of file A (kind 15) naming the grid's group.
    GuestPtr<ListLayoutCell> entry =
        ListCellAt(GuestPtr<ListLayoutRecord>(kListLayoutRecordsAddress), fixture::kGridCategory, fixture::kGridEntry);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->bytes12[0], 15);
    EXPECT_EQ(entry->bytes12[1], fixture::kGridGroup);

    GuestPtr<MapPageRecord> page(kMapPageRecordsAddress);
    FrontEndState& s = *FrontEndStateBlock();
    s.bookIndex = 0;
    // Group 0 as every fight reads it: its one cell at the cursor, not marked.
    EXPECT_EQ(page->group, 0);
    EXPECT_TRUE(MapCursorCell() != nullptr);
    EXPECT_EQ(IsCursorEntryFlagged(), 0u);

    page->group = fixture::kGridGroup;
    GuestAddress cursor = Alloc(8, 4);
    Store32(cursor, 0xFFFFFFFFu);
    Store32(cursor + 4, 0xFFFFFFFFu);
    FindFirstOpenGridEntry(page.Address(), cursor, cursor + 4);
    EXPECT_EQ(Load32(cursor), 0u);
    EXPECT_EQ(Load32(cursor + 4), 0u);
    ResetGridCellMarks(page, 0);
    // The start links down to the first fight and across to row 0's fights.
    EXPECT_EQ(GetCellLinkMask(page, 0, 0), kLinkNextRow | kLinkNextColumn);
    // The start and the first fight are open, the second fight not yet.
    EXPECT_EQ(page->movePermission[0][0] & 1, 1);
    EXPECT_EQ(page->movePermission[1][0] & 1, 1);
    EXPECT_EQ(page->movePermission[2][0] & 1, 0);
    EXPECT_EQ(IsCellFlagClear(page, 0, 0), 1);  // a choice there asks to leave
    EXPECT_EQ(IsCellFlagClear(page, 1, 0), 0);  // a choice there starts its fight
    // As a fight started from the grid reads it.
    s.gridSource = 1;
    s.gridRow = 1;
    s.gridColumn = 0;
    EXPECT_EQ(IsCursorEntryFlagged(), 1u);
    EXPECT_EQ(GetCurrentCellShortA(), fixture::kGridFightPoints);
    EXPECT_EQ(GetPageGridValue(), fixture::kGridFightFunds);
    EXPECT_EQ(GetCurrentCellShortB(), -1);
    // The fight's line-up: one member a side.
    EXPECT_EQ(PageOptionByteA(page, 1, 0, 0), fixture::kGridOwnCharacter);
    EXPECT_EQ(PageOptionByteB(page, 1, 0, 0), fixture::kGridOpponent);
    EXPECT_EQ(MapOptionRun(page, 1, 0).countA, 1);
    EXPECT_EQ(MapOptionRun(page, 1, 0).countB, 1);
    // Neither side's life is set between rounds (the fight's defaults hold); a round lasts the grid's seconds.
    EXPECT_EQ(PageOptionPlain14(page, 1, 0, 0), -1);
    EXPECT_EQ(PageOptionFlagged14(page, 1, 0, 0), 0);
    EXPECT_EQ(PageOptionPlain16(page, 1, 0, 0), -1);
    EXPECT_EQ(GetCurrentCellOption18(0), fixture::kGridFightSeconds);
    // A fight won there opens the next.
    VisitGridCell(page, 1, 0);
    EXPECT_EQ(page->movePermission[1][0] & 2, 2);
    EXPECT_EQ(page->movePermission[2][0] & 1, 1);
}

}  // namespace
