// The fixture game's resident data file, bound by the front end's binder:
// every record it binds finds its entry, and no entry is refused.
#include <cstring>

#include "game/framework/arena.h"
#include "game/framework/offset_table.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/pages/data_tables.h"
#include "game/frontend/pages/file_loading.h"
#include "game/frontend/pages/layout_files.h"
#include "game/records/named_arenas.h"
#include "support/guest_fixture.h"
#include "support/log_capture.h"
#include "tools/fixture_game/fight_files.h"

namespace {

using guest::GuestAddress;
using guest::GuestPtr;

class FixtureResidentFileTest : public guest::testing::GuestTest {};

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
        EXPECT_EQ(list->cellCount, 1u) << page;
    }
}

}  // namespace
