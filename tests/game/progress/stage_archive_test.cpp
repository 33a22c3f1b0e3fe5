// The stage file and the mode file read frame by frame by real file-load
// tasks from a test archive mounted through the mount task: the stage ends
// Ready with its entries handed on, and the transition's mode file loads.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "game/framework/file_load_task.h"
#include "game/platform/files/archive.h"
#include "game/platform/files/archive_builder.h"
#include "game/platform/files/archive_mount.h"
#include "game/platform/files/archive_mounting.h"
#include "game/platform/files/decompress.h"
#include "game/platform/files/file_read.h"
#include "game/platform/files/file_read_data.h"
#include "game/progress/stage_fixture.h"
#include "game/records/named_arenas.h"
#include "game/render/view_records.h"
#include "runtime/vfs.h"
#include "standins/xapi/file.h"
#include "support/wait_until.h"

namespace game::progress {
namespace {

namespace fs = std::filesystem;

class StageArchiveTest : public testing::StageFixture {
protected:
    StageArchiveTest() {
        std::string pattern = (fs::temp_directory_path() / "stage_archive_test_XXXXXX").string();
        top_ = mkdtemp(pattern.data());
        zuk::vfs::SetDeviceRoot("game", top_);
        platform::InitArchiveSystem();
        Store32(platform::kRootPathTable, PlaceString("data"));
        GuestAddress view = Alloc(5040);  // the view pass file-load tasks run in
        Store32(render::kCurrentViewAddress, view);
        Store32(view + render::kViewNumberOffset, 1);
        // The real size query and the real file-load task.
        entry_.Invokes([](int32_t a, int32_t e) { return framework::GetLoadEntrySize(a, e); });
        read_.Invokes([this](int32_t l, int32_t a, int32_t e, A b, A r, A h, int32_t p, uint32_t t, int32_t o,
                             int32_t s, uint32_t u) {
            reads_.push_back({a, e, b, r});
            framework::SpawnFileLoadTask(l, a, e, b, r, h, p, t, o, s, u);
        });
    }
    ~StageArchiveTest() override {
        platform::StopDecompressWorker();
        xapi::SetOverlappedReadPolls(1);
        zuk::vfs::ClearDevices();
        std::error_code ec;
        fs::remove_all(top_, ec);
    }
    // The main archive holds five archives; the fourth (archive 4) the stage
    // files, with the block of stage 5 at member 150.
    void Mount(const std::vector<uint8_t>& stageFile) {
        using namespace game::platform;
        std::vector<std::vector<uint8_t>> stages(151, std::vector<uint8_t>(16, 0));
        stages[150] = stageFile;
        std::vector<std::vector<uint8_t>> inner(5, files_test::BuildArchive({std::vector<uint8_t>(100, 0)}).bytes);
        inner[3] = files_test::BuildArchive(stages).bytes;
        // Archive 3: the mode files up to 39.
        std::vector<std::vector<uint8_t>> modes(40, std::vector<uint8_t>(16, 0));
        modes[39] = std::vector<uint8_t>(3000, 0x5A);
        inner[2] = files_test::BuildArchive(modes).bytes;
        files_test::WriteMainArchive(top_, inner);
        files_test::FillMountTable(PlaceString("MAIN.ARC"));
        GuestAddress owner = Alloc(4);
        StartArchiveMountTask(framework::SpawnTask(GuestPtr<framework::TaskNode>(), 0, 0, 0, 0, 0, 0), owner);
        for (int i = 0; i < 500 && !(Load32(owner) == 0 && IsArchiveReadBusy() == 0); ++i) ArchiveFrame();
        ASSERT_EQ(Load32(owner), 0u);
    }
    void ArchiveFrame() {
        Frame();
        platform::PumpArchiveRequests();
        auto worker = platform::CurrentDecompressWorker();
        if (worker) zuk::testing::WaitUntil([&] { return !platform::IsWorkerBusy(worker); });
    }
    fs::path top_;
};

TEST_F(StageArchiveTest, AStageFileLoadsFrameByFrameFromTheArchive) {
    Mount(block_.bytes);
    Start(4);
    int frames = 0;
    while (State() != kStageReady && frames < 300) {
        ArchiveFrame();
        ++frames;
    }
    ASSERT_EQ(State(), kStageReady);
    EXPECT_GT(frames, 2) << "the read takes frames";
    ASSERT_EQ(reads_.size(), 1u);
    EXPECT_EQ(reads_[0].file, 150);
    ASSERT_EQ(model_.callCount(), 1u);
    EXPECT_EQ(std::get<3>(model_.calls()[0]), block_.sizes[0]);
    EXPECT_EQ(Load8(std::get<1>(model_.calls()[0])), 1);  // the model entry's bytes arrived
    ASSERT_EQ(environment_.callCount(), 1u);
    // The read gives the member in whole sectors: those bytes less the sound data stay.
    const size_t read = (block_.bytes.size() + 2047) & ~size_t{2047};
    EXPECT_EQ(Arena()->used, static_cast<int32_t>((read - block_.sizes[7] + 15) & ~size_t{15}));
}

TEST_F(StageArchiveTest, AMalformedStageFileFromTheArchiveEndsReadyWithNothingInstalled) {
    testing::StageBlock bad = block_;
    bad.SetWord(9, 0x7FFFFFF0u);  // the sound data past the file
    Mount(bad.bytes);
    Start(4);
    for (int f = 0; f < 300 && State() != kStageReady; ++f) ArchiveFrame();
    ASSERT_EQ(State(), kStageReady);
    EXPECT_EQ(model_.callCount(), 0u);
    EXPECT_EQ(sounds_.callCount(), 0u);
    EXPECT_EQ(ground_.callCount(), 0u);
}

TEST_F(StageArchiveTest, TheModeFileLoadsFromTheArchive) {
    Mount(block_.bytes);
    flow::SetupModeMemoryLayout(0);  // arena 13
    Transition()->currentModeFile = -1;
    SpawnModeTask(39);
    ASSERT_EQ(reads_.size(), 1u);
    EXPECT_EQ(reads_[0].archive, kModeFileArchive);
    int frames = 0;
    while (IsModeFileLoaded() == 0 && frames < 300) {
        ArchiveFrame();
        ++frames;
    }
    ASSERT_NE(IsModeFileLoaded(), 0);
    EXPECT_GT(frames, 1);
    ArchiveFrame();  // the mode file task ends
    EXPECT_EQ(Transition()->currentModeFile, 39);
    EXPECT_EQ(Transition()->modeFileRequest, 0u);
    EXPECT_EQ(Load8(flow::GetNamedArena(kModeFileArenaIndex)->base + 2999), 0x5A);
}

}  // namespace
}  // namespace game::progress
