// The records through the storage job: a save whose records stream holds
// damaged tables is loaded from its real file; the good tables load as
// saved, the damaged ones take their defaults and the block is marked for
// the next save, which writes a stream that reads back the same.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/task.h"
#include "game/frontend/list_records.h"
#include "game/frontend/pages/character_tables.h"
#include "game/frontend/records_tables.h"
#include "game/records/image_constants.h"
#include "game/progress/storage_job.h"
#include "game/progress/unlocks/unlock_table.h"
#include "records_fixture.h"
#include "standins/xapi/content.h"
#include "support/fake_routine.h"
#include "support/log_capture.h"

using namespace guest;
using namespace game;
using namespace game::frontend;
using namespace game::progress;
using game::frontend::testing::RecordsTest;
using guest::testing::FakeRoutine;
namespace fs = std::filesystem;

namespace {

class RecordsSaveTest : public RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        root_ = fs::temp_directory_path() / ("zuk_records_save_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        xapi::ResetSystemServices();
        xapi::SetContentRoot(root_);
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + 8 * sizeof(framework::TaskNode) + 16, 16);
        framework::Scheduler()->manager = framework::InitTaskManager(block, 0, 8);
        framework::Scheduler()->currentLevel = 0xFF;
        framework::InstallGenericTaskDescriptor();
        node_ = framework::SpawnTask(GuestPtr<framework::TaskNode>(0u), 0, 0, 0, 0, 0, 0);
        framework::Scheduler()->current = node_;
        job_ = GuestPtr<StorageJob>(node_.Address());
        done_ = Alloc(4);
        Store32(kSaveRootNameWordAddress, PlaceString("save"));
        std::memcpy(HostPtr(::game::image::kDefaultFileName), "PROGRESS", 9);
        std::memcpy(HostPtr(::game::image::kSaveFilePath), "save:\\progress.bin", 19);
        Store32(kActiveUserIndexAddress, 0);
        Store32(kUserSigninStatesAddress, 1);
        Store8(kSavingDisabledAddress, 0);
        Store32(kSaveContentDataAddress, 0);
        // The save block table: the records' 5,208 bytes through their own routines.
        SaveBlock blocks[2] = {};
        blocks[0].kind = 1;
        blocks[0].elementSize = 1;
        blocks[0].count = kRecordsStreamSize;
        blocks[0].data = kRecordsBlockAddress;
        blocks[0].saveRoutine = GUEST_ADDRESS_OF(SaveRecordTables);
        blocks[0].loadRoutine = GUEST_ADDRESS_OF(LoadRecordTables);
        std::memcpy(HostPtr(kSaveBlockTableAddress), blocks, sizeof blocks);
        ResetRecordsBlock(Records());
    }
    void TearDown() override {
        xapi::ResetSystemServices();
        xapi::SetContentRoot({});
        fs::remove_all(root_);
        RecordsTest::TearDown();
    }
    int32_t Run(uint32_t kind) {
        Store8(done_, 0);
        InitStorageJob(node_, kind, done_);
        for (int f = 0; f < 400 && job_->state != 21; ++f) UpdateStorageJob(job_);
        return job_->state;
    }
    RecordEntry& Entry(int32_t kind, int32_t i) {
        return *GuestPtr<RecordEntry>(GetRecordTable(Records(), kind) + 28 * static_cast<uint32_t>(i));
    }
    std::vector<uint8_t> Tables() {
        const uint8_t* p = HostPtr(kRecordsBlockAddress + 4);
        return std::vector<uint8_t>(p, p + 8232);
    }

    fs::path root_;
    GuestPtr<framework::TaskNode> node_;
    GuestPtr<StorageJob> job_;
    GuestAddress done_ = 0;
    FakeRoutine<void()> applyOptions_{GUEST_ADDRESS_OF(frontend::RepublishOptionRecords)};
    FakeRoutine<void(GuestAddress)> print_{GUEST_ADDRESS_OF(render::DebugPrint)};
};

TEST_F(RecordsSaveTest, ADamagedStreamLoadsItsGoodTablesAndDefaultsTheOthers) {
    // The first save holds a good time table with a result, a time table
    // whose entry 3 repeats entry 0's character and a team entry with a
    // member past the roster.
    ASSERT_GE(InsertRecordEntry(Records(), 0, 2, flow::GetCharacterCode(Entry(2, 5).character), 1, PlaceString("ACE"),
                                1, 2, 3, 0),
              0);
    Entry(7, 3).character = Entry(7, 0).character;
    Entry(13, 4).members[1] = 40;
    xapi::ScriptMessageBoxAnswers({0});
    ASSERT_EQ(Run(kStorageJobLoad), 21);  // no save yet: one is created with these records
    ASSERT_EQ(Load8(done_), 1u);
    const RecordEntry good = Entry(2, 0);
    EXPECT_EQ(Records()->changed & kRecordsChanged, 0u);

    // Another session's records, then the saved ones read back.
    ResetRecordsBlock(Records());
    Entry(2, 0).minutes = 77;
    Records()->changed = 0;
    // The warnings alone: the content services also tell of each read and write.
    guest::testing::LogCapture log("io", spdlog::level::warn);
    ASSERT_EQ(Run(kStorageJobLoad), 21);
    ASSERT_EQ(Load8(done_), 1u);
    // The good table loads as saved (the bytes the stream holds).
    EXPECT_EQ(Entry(2, 0).character, good.character);
    EXPECT_EQ(Entry(2, 0).variant, 1);
    EXPECT_EQ(Entry(2, 0).minutes, 1);
    EXPECT_EQ(Entry(2, 0).hundredths, 3);
    EXPECT_STREQ(Entry(2, 0).name, "ACE");
    EXPECT_NE(Entry(7, 3).character, Entry(7, 0).character) << "the damaged table takes its defaults";
    EXPECT_EQ(Entry(7, 3).minutes, 23);
    EXPECT_EQ(Entry(13, 4).members[1], 0xFF);
    EXPECT_EQ(Entry(13, 4).teamSize, 2);
    EXPECT_EQ(Records()->changed & kRecordsChanged, kRecordsChanged);
    EXPECT_EQ(log.CategoryLines().size(), 1u);

    // The next save writes a stream that reads back the same.
    const std::vector<uint8_t> loaded = Tables();
    ASSERT_EQ(Run(kStorageJobSave), 21);
    EXPECT_EQ(Records()->changed & kRecordsChanged, 0u);
    ResetRecordsBlock(Records());
    ASSERT_EQ(Run(kStorageJobLoad), 21);
    EXPECT_EQ(Tables(), loaded);
    EXPECT_EQ(Records()->changed & kRecordsChanged, 0u);
}

}  // namespace
