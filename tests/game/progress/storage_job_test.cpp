// The storage job run frame by frame over a save block table of the test's
// own, saving into and loading from real files of the content store.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "game/flow/modes/mode_control.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/frontend/list_records.h"
#include "game/records/image_constants.h"
#include "game/progress/session.h"
#include "game/progress/storage_job.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/game_state.h"
#include "standins/xapi/content.h"
#include "support/fake_routine.h"
#include "support/file_faults.h"
#include "support/guest_fixture.h"
#include "support/log_capture.h"
#include "zuk/content_store.h"

namespace game::progress {
namespace {

namespace fs = std::filesystem;
using guest::testing::FakeRoutine;

constexpr uint32_t kOptionCount = 3;
constexpr uint32_t kMemoryWords = 16;
constexpr uint32_t kRoutineBytes = 8;

class StorageJobTest : public guest::testing::GuestTest {
protected:
    StorageJobTest() {
        root_ = fs::temp_directory_path() / ("zuk_storage_job_" + std::to_string(::getpid()) + "_" +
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

        // The image's words: names, the root name and the file path.
        Store32(kSaveRootNameWordAddress, PlaceString("save"));
        std::memcpy(HostPtr(image::kDefaultFileName), "PROGRESS", 9);
        std::memcpy(HostPtr(image::kSaveFilePath), "save:\\progress.bin", 19);
        Store32(kActiveUserIndexAddress, 0);
        Store32(kUserSigninStatesAddress, 1);
        Store8(kSavingDisabledAddress, 0);
        Store32(kSaveContentDataAddress, 0);

        // The save blocks: option values, a memory block, a block with its own routines.
        memory_ = Alloc(4 * kMemoryWords);
        routineBlock_ = Alloc(kRoutineBytes);
        SaveBlock blocks[4] = {};
        blocks[0].kind = 0;
        blocks[0].elementSize = 1;
        blocks[0].count = kOptionCount;
        blocks[0].data = frontend::kOptionRecordTableAddress;
        blocks[1].kind = 1;
        blocks[1].elementSize = 4;
        blocks[1].count = kMemoryWords;
        blocks[1].data = memory_;
        blocks[2].kind = 1;
        blocks[2].elementSize = 1;
        blocks[2].count = kRoutineBytes;
        blocks[2].data = routineBlock_;
        blocks[2].saveRoutine = GUEST_ADDRESS_OF(MarkProgressChanged);
        blocks[2].loadRoutine = GUEST_ADDRESS_OF(ClearProgressChanged);
        std::memcpy(HostPtr(kSaveBlockTableAddress), blocks, sizeof blocks);
        // The option records the load republishes: wide enough for every Fill.
        for (int32_t k = 0; k < frontend::kOptionRecordCount; ++k) frontend::OptionRecord(k)->lastIndex = 100;
        saveRoutine_.Invokes([this](GuestAddress at) {
            for (uint32_t i = 0; i < kRoutineBytes; ++i) Store8(at + i, Load8(routineBlock_ + i));
        });
        loadRoutine_.Invokes([this](GuestAddress at) {
            for (uint32_t i = 0; i < kRoutineBytes; ++i) Store8(routineBlock_ + i, Load8(at + i));
        });
        Fill(1);
    }
    ~StorageJobTest() override {
        xapi::ResetSystemServices();
        xapi::SetContentRoot({});
        fs::remove_all(root_);
    }

    // Game data that differs by `seed`.
    void Fill(uint32_t seed) {
        for (uint32_t k = 0; k < kOptionCount; ++k)
            Store32(frontend::kOptionRecordTableAddress + kOptionRecordSize * k + 8,
                    static_cast<uint32_t>(seed * 3 + k) - 2);
        for (uint32_t i = 0; i < kMemoryWords; ++i) Store32(memory_ + 4 * i, seed * 0x01010101u + i);
        for (uint32_t i = 0; i < kRoutineBytes; ++i) Store8(routineBlock_ + i, static_cast<uint8_t>(seed + 40 + i));
    }
    std::vector<uint8_t> Snapshot() {
        std::vector<uint8_t> image(SaveImageSize());
        GuestAddress at = Alloc(static_cast<uint32_t>(image.size()));
        WriteSaveImage(at);
        std::memcpy(image.data(), HostPtr(at), image.size());
        return image;
    }

    // Runs the job frame by frame; the states it passed through, each once in a row.
    std::vector<int32_t> Run(uint32_t kind, int frames = 400) {
        Store8(done_, 0);
        InitStorageJob(node_, kind, done_);
        std::vector<int32_t> path;
        for (int f = 0; f < frames && job_->state != 21; ++f) {
            if (path.empty() || path.back() != job_->state) path.push_back(job_->state);
            UpdateStorageJob(job_);
        }
        path.push_back(job_->state);
        return path;
    }

    // The first save of a player: a load finds none on the chosen device and
    // the player agrees to create one.
    void FirstSave() {
        xapi::ScriptMessageBoxAnswers({0});
        ASSERT_EQ(Run(kStorageJobLoad).back(), 21);
        ASSERT_EQ(Load8(done_), 1u);
    }

    fs::path root_;
    GuestPtr<framework::TaskNode> node_;
    GuestPtr<StorageJob> job_;
    GuestAddress done_ = 0, memory_ = 0, routineBlock_ = 0;
    FakeRoutine<void(GuestAddress)> saveRoutine_{GUEST_ADDRESS_OF(MarkProgressChanged)};
    FakeRoutine<void(GuestAddress)> loadRoutine_{GUEST_ADDRESS_OF(ClearProgressChanged)};
    FakeRoutine<void(GuestAddress)> print_{GUEST_ADDRESS_OF(render::DebugPrint)};
};

using Path = std::vector<int32_t>;

TEST_F(StorageJobTest, ASaveAndALoadRoundTripByteEqual) {
    // Loading with no save: the no-save box, a new save is written.
    xapi::ScriptMessageBoxAnswers({0});
    EXPECT_EQ(Run(kStorageJobLoad), (Path{0, 3, 8, 13, 1, 2, 5, 20, 21}));
    EXPECT_EQ(Load8(done_), 1u);
    std::vector<uint8_t> saved = Snapshot();

    Fill(2);
    EXPECT_EQ(Run(kStorageJobSave), (Path{0, 1, 2, 5, 20, 21}));
    EXPECT_EQ(Load8(done_), 1u);
    std::vector<uint8_t> second = Snapshot();
    EXPECT_NE(saved, second);

    Fill(7);
    EXPECT_EQ(Run(kStorageJobLoad), (Path{0, 3, 7, 19, 20, 21}));
    EXPECT_EQ(Load8(done_), 1u);
    EXPECT_EQ(Snapshot(), second);
    EXPECT_EQ(Progress()->saveCreatedByUser, 1);
    // The file on disk: the sealed image, padded to whole sectors.
    zuk::content::ReadResult r = xapi::ContentStoreForTests()->Read("Player", "Storage", "PROGRESS", "progress.bin");
    ASSERT_EQ(r.error, 0u) << r.message;
    EXPECT_EQ(r.data.size(), 2048u);
    EXPECT_TRUE(std::equal(second.begin(), second.end(), r.data.begin()));
}

TEST_F(StorageJobTest, DamagedOptionBytesComeBackInRangeAndArePublished) {
    FirstSave();
    // Saved bytes 0xFF (read back as -1), 9 and 3 against last indexes 5: the
    // load's republish brings each into 0..5 and publishes only table entries.
    const GuestAddress targets = Alloc(16);
    const GuestAddress values = Alloc(24);
    for (uint32_t i = 0; i < 6; ++i) Store32(values + 4 * i, 100 + i);
    for (int32_t k = 0; k < int32_t(kOptionCount); ++k) {
        GuestPtr<frontend::ListRecord> r = frontend::OptionRecord(k);
        r->lastIndex = 5;
        r->valueSource = values;
        r->targetList = Alloc(8);
        Store32(r->targetList, targets + 4 * static_cast<uint32_t>(k));
        Store32(r->targetList + 4, 0);
    }
    Store32(frontend::kOptionRecordTableAddress + 8, 0xFFFFFFFFu);
    Store32(frontend::kOptionRecordTableAddress + kOptionRecordSize + 8, 9);
    Store32(frontend::kOptionRecordTableAddress + 2 * kOptionRecordSize + 8, 3);
    ASSERT_EQ(Run(kStorageJobSave).back(), 21);
    Fill(1);
    ASSERT_EQ(Run(kStorageJobLoad).back(), 21);
    const int32_t expected[kOptionCount] = {0, 5, 3};
    for (uint32_t k = 0; k < kOptionCount; ++k) {
        EXPECT_EQ(frontend::OptionRecord(static_cast<int32_t>(k))->index, expected[k]) << k;
        EXPECT_EQ(Load32(targets + 4 * k), 100u + static_cast<uint32_t>(expected[k])) << k;
    }
}

TEST_F(StorageJobTest, TheSavingNoticePrintsInFortyOneOfSixtyOneFrames) {
    FirstSave();  // a new save: its notice prints too
    size_t first = print_.callCount();
    EXPECT_EQ(first, 41u);
    Run(kStorageJobSave);
    EXPECT_EQ(print_.callCount() - first, 41u);
}

TEST_F(StorageJobTest, WithSavingDisabledASaveEndsAtOnceWithSuccess) {
    Store8(kSavingDisabledAddress, 1);
    EXPECT_EQ(Run(kStorageJobSave), (Path{0, 20, 21}));
    EXPECT_EQ(Load8(done_), 1u);
    EXPECT_FALSE(fs::exists(root_ / "Player"));
}

TEST_F(StorageJobTest, ALoadWithNobodySignedInEndsWithSuccessAndReadsNothing) {
    Store32(kUserSigninStatesAddress, 0);
    xapi::SetProfiles({});
    Fill(3);
    std::vector<uint8_t> before = Snapshot();
    EXPECT_EQ(Run(kStorageJobLoad), (Path{0, 3, 20, 21}));
    EXPECT_EQ(Load8(done_), 1u);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(Load32(kUserSigninStatesAddress), 0u);
}

// A player signed in on the console before the game started, whom no sign-in
// refresh of the game has seen yet (the start-up's load runs before the start
// menu): the load takes the console's state and finds the save of an earlier run.
TEST_F(StorageJobTest, ALoadSeesAPlayerTheGameHasNotRefreshedYet) {
    const std::vector<uint8_t> saved = Snapshot();
    FirstSave();
    // The next run: no refresh has run and no device is chosen.
    Store32(kUserSigninStatesAddress, 0);
    Store32(kSaveContentDataAddress, 0);
    Fill(9);
    EXPECT_EQ(Run(kStorageJobLoad), (Path{0, 3, 7, 19, 20, 21}));
    EXPECT_EQ(Load8(done_), 1u);
    EXPECT_EQ(Load32(kUserSigninStatesAddress), 1u);
    EXPECT_EQ(Snapshot(), saved);
}

TEST_F(StorageJobTest, TheLoadJobsEndMakesTheProgressReadyWhateverItsOutcome) {
    FirstSave();
    EXPECT_EQ(IsProgressReady(), 1) << "a load that found no save";
    fs::path file = root_ / "Player" / "Storage" / "PROGRESS" / "progress.bin";
    ASSERT_TRUE(fs::exists(file));
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "garbage";
    Store32(kProgressReadyAddress, 0);
    xapi::ScriptMessageBoxAnswers({0});
    Run(kStorageJobLoad);
    EXPECT_EQ(Load8(done_), 255u);
    EXPECT_EQ(IsProgressReady(), 1) << "a failed load";
    Store32(kProgressReadyAddress, 0);
    Store8(kSavingDisabledAddress, 1);
    Run(kStorageJobSave);
    EXPECT_EQ(IsProgressReady(), 0) << "a save job leaves the word alone";
}

TEST_F(StorageJobTest, TheNoSaveBoxsSecondButtonLeadsToTheNoDeviceBoxWhoseFirstTurnsSavingOff) {
    xapi::ScriptMessageBoxAnswers({1, 0});
    EXPECT_EQ(Run(kStorageJobLoad), (Path{0, 3, 8, 13, 4, 14, 20, 21}));
    EXPECT_EQ(Load8(done_), 1u);
    EXPECT_EQ(Load8(kSavingDisabledAddress), 1u);
    EXPECT_EQ(xapi::ShownMessageBoxes().size(), 2u);
}

TEST_F(StorageJobTest, ACancelledSelectorShowsTheNoDeviceBox) {
    xapi::ScriptDeviceSelector(xapi::kErrorCancelled);
    xapi::ScriptMessageBoxAnswers({1});
    EXPECT_EQ(Run(kStorageJobLoad), (Path{0, 3, 4, 14, 20, 21}));
    EXPECT_EQ(Load8(done_), 255u);
}

TEST_F(StorageJobTest, ABusySystemUIOnlyDelaysTheBox) {
    xapi::ScriptDeviceSelector(xapi::kErrorCancelled);
    xapi::ScriptMessageBoxBusy(3);
    xapi::ScriptMessageBoxAnswers({1});
    Run(kStorageJobLoad);
    EXPECT_EQ(xapi::ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(Load8(done_), 255u);
}

TEST_F(StorageJobTest, AFailedOverwriteShowsItsBoxTurnsSavingOffAndKeepsTheOldSave) {
    FirstSave();
    std::vector<uint8_t> first = Snapshot();
    Fill(5);
    // The commit fails when the new file would be renamed over the old.
    xapi::ContentStoreForTests()->inject = [](zuk::content::Step step) {
        return step == zuk::content::Step::RenameOver ? zuk::content::kErrorDiskFull : 0u;
    };
    xapi::ScriptMessageBoxAnswers({0});
    EXPECT_EQ(Run(kStorageJobSave), (Path{0, 1, 2, 9, 15, 20, 21}));
    EXPECT_EQ(Load8(done_), 255u);
    EXPECT_EQ(job_->lastError, 112);
    EXPECT_EQ(Load8(kSavingDisabledAddress), 1u);
    xapi::ContentStoreForTests()->inject = nullptr;
    // A later load gets the old save back.
    Store8(kSavingDisabledAddress, 0);
    Fill(9);
    EXPECT_EQ(Run(kStorageJobLoad).back(), 21);
    EXPECT_EQ(Snapshot(), first);
}

TEST_F(StorageJobTest, ADamagedSaveWithoutABackupIsALoadErrorAndNothingIsApplied) {
    FirstSave();
    fs::path file = root_ / "Player" / "Storage" / "PROGRESS" / "progress.bin";
    ASSERT_TRUE(fs::exists(file));
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "garbage";
    Fill(4);
    std::vector<uint8_t> before = Snapshot();
    xapi::ScriptMessageBoxAnswers({0});
    EXPECT_EQ(Run(kStorageJobLoad), (Path{0, 3, 7, 10, 17, 20, 21}));
    EXPECT_EQ(job_->lastError, 1393);
    EXPECT_EQ(Load8(done_), 255u);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_TRUE(fs::exists(file));  // never deleted
}

TEST_F(StorageJobTest, AFailedSearchIsALoadErrorNotANewSave) {
    FirstSave();
    std::vector<uint8_t> saved = Snapshot();
    xapi::FailNextContentCall(zuk::content::kErrorDeviceGone);  // the enumeration
    xapi::ScriptMessageBoxAnswers({1});                         // the box's second button: on without saving
    Fill(6);
    EXPECT_EQ(Run(kStorageJobLoad), (Path{0, 3, 10, 17, 20, 21}));
    EXPECT_EQ(job_->lastError, 1167);
    EXPECT_EQ(Load8(kSavingDisabledAddress), 1u);
    // Nothing was written over the save.
    zuk::content::ReadResult r = xapi::ContentStoreForTests()->Read("Player", "Storage", "PROGRESS", "progress.bin");
    EXPECT_TRUE(std::equal(saved.begin(), saved.end(), r.data.begin()));
}

// A device without room for the save refuses it before anything is written:
// the old save stays, and the log says how much room there was.
TEST_F(StorageJobTest, ADeviceWithoutRoomRefusesTheSaveAndSaysSo) {
    FirstSave();
    std::vector<uint8_t> first = Snapshot();
    Fill(5);
    xapi::ScriptDeviceFreeBytes(4096);
    guest::testing::LogCapture log("io");
    xapi::ScriptMessageBoxAnswers({0});
    EXPECT_EQ(Run(kStorageJobSave), (Path{0, 1, 2, 9, 15, 20, 21}));
    EXPECT_EQ(job_->lastError, -2);
    bool said = false;
    for (const auto& line : log.Lines()) said = said || line.text.find("4096 bytes free") != std::string::npos;
    EXPECT_TRUE(said) << "no log line says how much room there was";
    xapi::ScriptDeviceFreeBytes(UINT64_MAX);
    Store8(kSavingDisabledAddress, 0);
    Fill(9);
    EXPECT_EQ(Run(kStorageJobLoad).back(), 21);
    EXPECT_EQ(Snapshot(), first);
}

// A user-data folder that cannot be made (its parent is read-only) is not a
// full device: the first save fails as access denied, and the log says why.
TEST_F(StorageJobTest, AUserDataFolderThatCannotBeMadeIsRefusedWithItsCause) {
    fs::create_directories(root_);
    guest::testing::LockedTree locked(root_, 0555);
    xapi::SetContentRoot(root_ / "user");
    guest::testing::LogCapture log("io");
    xapi::ScriptMessageBoxAnswers({0, 0});
    EXPECT_EQ(Run(kStorageJobLoad), (Path{0, 3, 8, 13, 1, 2, 12, 16, 20, 21}));
    EXPECT_EQ(job_->lastError, 5);
    EXPECT_EQ(Load8(done_), 255u);
    bool named = false;
    for (const auto& line : log.Lines()) named = named || line.text.find(std::strerror(EACCES)) != std::string::npos;
    EXPECT_TRUE(named) << "no log line names " << std::strerror(EACCES);
}

// The faults that lost a player's save or held the game in a box, over one
// folder: a save (the game as Fill(2) left it) with the previous one (Fill(1))
// beside it, the game as Fill(9) leaves it when the load starts. Each load
// ends, applies the right save or none, keeps saving off where the save could
// not be read; after a restart with the fault gone, the save is still there.
TEST_F(StorageJobTest, NoFaultOfTheFolderLosesTheSaveOrHoldsTheGameInABox) {
    enum class Loaded { Save, Previous, Nothing, NewSave };
    struct Case {
        std::string what;
        std::function<std::shared_ptr<void>()> fault;  // done before the load; what it returns lives through it
        std::vector<int32_t> answers;
        Path path;
        int32_t error;
        Loaded loaded;
        bool savingOff;
        int cause = 0;  // the errno the log must name
    };
    fs::path folder = root_ / "Player" / "Storage" / "PROGRESS";
    fs::path current = folder / "progress.bin";
    const Path retriedThenOut{0, 3, 7, 10, 17, 3, 7, 10, 17, 20, 21};
    const Path newSave{0, 3, 8, 13, 1, 2, 5, 20, 21};
    const Path loads{0, 3, 7, 19, 20, 21};
    std::unique_ptr<guest::testing::OpenWatch> watch;
    std::shared_ptr<int> pipeHolder;
    std::vector<Case> cases = {
        // The load needs no room and no right to write: the save is read
        // into memory, so a full disk or a read-only folder still loads it.
        {"a full disk at start",
         [] { return std::make_shared<guest::testing::WriteLimit>(0); },
         {},
         loads,
         0,
         Loaded::Save,
         false},
        {"read-only user data",
         [this] { return std::make_shared<guest::testing::LockedTree>(root_, 0555); },
         {},
         loads,
         0,
         Loaded::Save,
         false},
        {"the save files deleted, the folder kept",
         [&] {
             fs::remove(current);
             fs::remove(folder / "progress.bin.bak");
             return nullptr;
         },
         {0},
         newSave,
         0,
         Loaded::NewSave,
         false},
        {"the folder's marker missing",
         [&] {
             fs::remove(folder / ".content");
             return nullptr;
         },
         {},
         loads,
         0,
         Loaded::Save,
         false},
        {"the folder's marker missing, the save not readable",
         [&] {
             fs::remove(folder / ".content");
             return std::make_shared<guest::testing::LockedTree>(
                 std::vector<fs::path>{current, folder / "progress.bin.bak"}, 0);
         },
         {0, 1},
         retriedThenOut,
         5,
         Loaded::Nothing,
         true,
         EACCES},
        {"a checked but short save",
         [&] {
             std::vector<uint8_t> shorter = zuk::content::SealSave(std::vector<uint8_t>(20, 7));
             std::ofstream(current, std::ios::binary | std::ios::trunc)
                 .write(reinterpret_cast<const char*>(shorter.data()), static_cast<std::streamsize>(shorter.size()));
             return nullptr;
         },
         {},
         loads,
         0,
         Loaded::Previous,
         false},
        {"a pipe in place of the save",
         [&] {
             fs::remove(current);
             EXPECT_EQ(::mkfifo(current.c_str(), 0644), 0);
             // Held open through the whole case, so that an open of it would
             // not block the test.
             pipeHolder =
                 std::shared_ptr<int>(new int(::open(current.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)), [](int* fd) {
                     ::close(*fd);
                     delete fd;
                 });
             watch = std::make_unique<guest::testing::OpenWatch>(current);
             return nullptr;
         },
         {},
         loads,
         0,
         Loaded::Previous,
         false},
    };
    // Killed during the very first save, at each point that leaves no save.
    for (zuk::content::Step step :
         {zuk::content::Step::CreateTemp, zuk::content::Step::WriteTemp, zuk::content::Step::FlushTemp,
          zuk::content::Step::CloseTemp, zuk::content::Step::RenameOver}) {
        cases.push_back({std::string("killed during the first save before it could ") + zuk::content::StepName(step),
                         [this, step] {
                             fs::remove_all(root_);
                             xapi::ContentStoreForTests()->cut_at = step;
                             xapi::ScriptMessageBoxAnswers({0});
                             Run(kStorageJobLoad);
                             xapi::ContentStoreForTests()->cut_at = zuk::content::Step::Count;
                             return nullptr;
                         },
                         {0},
                         newSave,
                         0,
                         Loaded::NewSave,
                         false});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root_);
        Store8(kSavingDisabledAddress, 0);
        Fill(1);
        FirstSave();
        std::vector<uint8_t> previous = Snapshot();
        Fill(2);
        ASSERT_EQ(Run(kStorageJobSave).back(), 21);
        std::vector<uint8_t> saved = Snapshot();
        watch.reset();
        pipeHolder.reset();
        std::shared_ptr<void> fault = c.fault();
        Fill(9);
        std::vector<uint8_t> before = Snapshot();

        guest::testing::LogCapture log("io");
        xapi::ScriptMessageBoxAnswers(c.answers);
        EXPECT_EQ(Run(kStorageJobLoad), c.path);
        fault.reset();
        EXPECT_EQ(job_->lastError, c.error);
        EXPECT_EQ(Load8(done_), 1u);
        EXPECT_EQ(Load8(kSavingDisabledAddress), c.savingOff ? 1u : 0u);
        const std::vector<uint8_t>& applied = c.loaded == Loaded::Save       ? saved
                                              : c.loaded == Loaded::Previous ? previous
                                                                             : before;
        EXPECT_EQ(Snapshot(), applied);
        if (c.cause != 0) {
            bool named = false;
            for (const auto& line : log.Lines())
                named = named || line.text.find(std::strerror(c.cause)) != std::string::npos;
            EXPECT_TRUE(named) << "no log line names " << std::strerror(c.cause);
        }
        if (watch) {
            EXPECT_FALSE(watch->Opened()) << "the pipe was opened";
        }

        // With the fault gone the game saves twice (nothing, with saving off),
        // then starts again and loads.
        Fill(10);
        EXPECT_EQ(Run(kStorageJobSave).back(), 21);
        Fill(11);
        EXPECT_EQ(Run(kStorageJobSave).back(), 21);
        std::vector<uint8_t> last = Snapshot();
        Store8(kSavingDisabledAddress, 0);
        Fill(12);
        xapi::ScriptMessageBoxAnswers({});
        EXPECT_EQ(Run(kStorageJobLoad), loads);
        EXPECT_EQ(Snapshot(), c.savingOff ? saved : last);
    }
}

// A nearly full disk or a read-only folder never hides the save: the load
// reads it into memory and applies it, saving stays on, a save while the
// fault lasts fails without touching the save on disk, and once the room is
// back the next save is kept.
TEST_F(StorageJobTest, AFullDiskOrAReadOnlyFolderLoadsTheSaveAndASaveWaitsForRoom) {
    struct Case {
        const char* what;
        std::function<std::shared_ptr<void>(uintmax_t saveBytes)> fault;
    };
    const Case cases[] = {
        {"a disk with room for half the save",
         [](uintmax_t bytes) { return std::make_shared<guest::testing::WriteLimit>(bytes / 2); }},
        {"a full disk", [](uintmax_t) { return std::make_shared<guest::testing::WriteLimit>(0); }},
        {"a read-only user data folder",
         [this](uintmax_t) { return std::make_shared<guest::testing::LockedTree>(root_, 0555); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root_);
        Store8(kSavingDisabledAddress, 0);
        Fill(2);
        FirstSave();
        std::vector<uint8_t> saved = Snapshot();
        Fill(9);
        std::shared_ptr<void> fault =
            c.fault(fs::file_size(root_ / "Player" / "Storage" / "PROGRESS" / "progress.bin"));
        xapi::ScriptMessageBoxAnswers({});
        EXPECT_EQ(Run(kStorageJobLoad), (Path{0, 3, 7, 19, 20, 21}));
        EXPECT_EQ(job_->lastError, 0);
        EXPECT_EQ(Load8(kSavingDisabledAddress), 0u) << "saving stays on";
        EXPECT_EQ(Snapshot(), saved) << "the save on disk was loaded";
        EXPECT_FALSE(fs::exists(root_ / "Player" / "Storage" / "PROGRESS" / ".loaded"));

        // A save while the fault lasts fails and leaves the save whole.
        Fill(3);
        xapi::ScriptMessageBoxAnswers({0, 0, 0});
        EXPECT_EQ(Run(kStorageJobSave).back(), 21);
        fault.reset();
        Fill(9);
        Store8(kSavingDisabledAddress, 0);
        xapi::ScriptMessageBoxAnswers({});
        EXPECT_EQ(Run(kStorageJobLoad).back(), 21);
        EXPECT_EQ(Snapshot(), saved);
        // With room back, a save is kept.
        Fill(4);
        std::vector<uint8_t> later = Snapshot();
        EXPECT_EQ(Run(kStorageJobSave).back(), 21);
        Fill(9);
        EXPECT_EQ(Run(kStorageJobLoad).back(), 21);
        EXPECT_EQ(Snapshot(), later);
    }
}

TEST_F(StorageJobTest, AJobItsParentEndsEarlyFailsAndRestoresTheSubState) {
    flow::GetModeControl()->systemSubState = 5;
    Store8(done_, 0);
    InitStorageJob(node_, kStorageJobSave, done_);
    UpdateStorageJob(job_);
    UpdateStorageJob(job_);
    EndStorageJob(job_);
    EXPECT_EQ(Load8(done_), 255u);
    EXPECT_EQ(flow::GetModeControl()->systemSubState, 5);
    EXPECT_EQ(job_->content.Address(), 0u);
}

TEST_F(StorageJobTest, TheNoticeJobShowsItsBox) {
    Store32(framework::kScreenEffectPointerAddress, Alloc(256));
    xapi::ScriptMessageBoxAnswers({0});
    EXPECT_EQ(Run(kStorageJobNotice), (Path{0, 6, 11, 20, 21}));
    EXPECT_EQ(Load8(done_), 1u);
}

TEST(StorageErrorTextTest, TextsByErrorAndBox) {
    struct Case {
        int32_t error;
        uint32_t overwrite, created, load;
    };
    for (Case c : {Case{1110, 0x100000BD, 0x1000001B, 0x10000011}, Case{1167, 0x100000BD, 0x1000001B, 0x10000011},
                   Case{1617, 0x100000BD, 0x1000001B, 0x10000011}, Case{-1, 0x10000005, 0x10000019, 0x10000005},
                   Case{-2, 0x1000001F, 0x100000BC, 0x10000010}, Case{5, 0x10000091, 0x10000091, 0x10000091},
                   Case{123, 0x100000C0, 0x1000000F, 0x1000000F}, Case{1392, 0x100000C0, 0x1000000F, 0x1000000F},
                   Case{1393, 0x100000C0, 0x1000000F, 0x1000000F}, Case{112, 0x1000001F, 0x10000019, 0x10000010}}) {
        EXPECT_EQ(StorageErrorText(9, c.error), c.overwrite) << c.error;
        EXPECT_EQ(StorageErrorText(12, c.error), c.created) << c.error;
        EXPECT_EQ(StorageErrorText(10, c.error), c.load) << c.error;
    }
}

}  // namespace
}  // namespace game::progress
