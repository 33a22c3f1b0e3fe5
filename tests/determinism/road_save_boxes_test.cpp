// The storage job's boxes at the start-up's load, on the roads that meet them
// (a device too full for a save, a player who declines to make one, a save
// shorter than the game's): each road with two fills, each fill on a folder of
// its own. The game takes its own way through its boxes, both fills agree
// every frame, and nothing on the device is lost or damaged.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "programs/matchrun/road_run.h"
#include "tests/determinism/road_kit.h"
#include "tools/fixture_game/save_files.h"
#include "zuk/content_store.h"

namespace save_box_road_testing {

namespace fs = std::filesystem;
using namespace road_kit;

constexpr uint32_t kMaxFrames = 1'000;
constexpr unsigned kLimit = 240;         // seconds: a hang guard
constexpr size_t kShortSaveBytes = 100;  // the damaged road's save (the plan's)

struct RoadSeen : RunSeen<kMaxFrames, 200>, NoteTextSeen<4096> {};

RoadSeen RunRoad(const std::string& name, int fill, const fs::path& folder) {
    RoadSeen s;
    matchrun::RunOptions run = RoadOptions(name, fill, kMaxFrames);
    run.world.userData = folder.string();
    Keep(matchrun::RunRoad(run), s);
    return s;
}

bool Noted(const RoadSeen& s, const std::string& line) {
    return std::string(s.notes).find(line + "\n") != std::string::npos;
}
size_t TimesNotedStart(const RoadSeen& s, const std::string& start) {
    const std::string notes(s.notes);
    size_t n = 0;
    for (size_t at = notes.find(start); at != std::string::npos; at = notes.find(start, at + 1)) ++n;
    return n;
}

// The save on the folder's device as the store reads it back (empty: none).
zuk::content::ReadResult SavedOn(const fs::path& folder) {
    zuk::content::ContentStore store(folder);
    return store.Read("Player", "Storage", fixture::kFixtureSaveContentName, fixture::kFixtureSaveFileName);
}

struct BoxRoad {
    const char* name;
    const char* path;  // the load's states, as the watch notes them
    size_t boxes;
};
constexpr BoxRoad kRoads[] = {
    {"save-device-full", "storage job: load 3 8 13 1 2 12 16 20", 2},
    {"save-declined", "storage job: load 3 8 13 4 14 20", 2},
    {"load-damaged-save", "storage job: load 3 7 10 17 20", 1},
};
constexpr size_t kRoadCount = sizeof kRoads / sizeof kRoads[0];

class SaveBoxRoads : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = new fs::path(fs::temp_directory_path() / ("zuk_save_box_roads_" + std::to_string(::getpid())));
        fs::remove_all(*root_);
        std::vector<std::function<RoadSeen()>> runs;
        for (size_t r = 0; r < kRoadCount; ++r)
            for (int fill : kFills) {
                const fs::path folder = Folder(r, fill);
                fs::create_directories(folder);
                runs.push_back([r, fill, folder] { return RunRoad(kRoads[r].name, fill, folder); });
            }
        seen_ = new std::vector<RoadSeen>(guest::testing::RunInChildProcessesAtOnce<RoadSeen>(runs, kLimit));
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(*root_, ec);
        delete seen_;
        delete root_;
    }
    static fs::path Folder(size_t road, int fill) {
        return *root_ / (std::string(kRoads[road].name) + "-" + std::to_string(fill));
    }
    static const RoadSeen& Seen(size_t road, size_t fill) { return (*seen_)[2 * road + fill]; }

    static fs::path* root_;
    static std::vector<RoadSeen>* seen_;
};
fs::path* SaveBoxRoads::root_ = nullptr;
std::vector<RoadSeen>* SaveBoxRoads::seen_ = nullptr;

// Each road takes the load's way through its boxes and ends after the load.
TEST_F(SaveBoxRoads, TheStartupsLoadShowsItsBoxesAndEnds) {
    for (size_t r = 0; r < kRoadCount; ++r)
        for (size_t f = 0; f < 2; ++f) {
            SCOPED_TRACE(std::string(kRoads[r].name) + " fill " + std::to_string(f));
            const RoadSeen& s = Seen(r, f);
            EXPECT_TRUE(s.ran);
            EXPECT_TRUE(s.reachedEnd) << s.failure;
            EXPECT_STREQ(s.failure, "") << s.notes;
            EXPECT_TRUE(Noted(s, kRoads[r].path)) << s.notes;
            EXPECT_EQ(TimesNotedStart(s, "storage job: a message box is shown (mode 38)"), kRoads[r].boxes) << s.notes;
        }
}

// Nothing is lost: the full device and the declined save hold no save (no
// file left half written), and the short save is on its device as it was.
TEST_F(SaveBoxRoads, TheDeviceKeepsWhatItHeld) {
    for (size_t f = 0; f < 2; ++f) {
        SCOPED_TRACE(f);
        EXPECT_NE(SavedOn(Folder(0, kFills[f])).error, 0u) << "the save that did not fit was not written";
        EXPECT_NE(SavedOn(Folder(1, kFills[f])).error, 0u) << "the declined save was not made";
        const zuk::content::ReadResult kept = SavedOn(Folder(2, kFills[f]));
        EXPECT_EQ(kept.error, 0u);
        EXPECT_EQ(kept.data, std::vector<uint8_t>(kShortSaveBytes, 0)) << "the damaged save is left as it was";
    }
}

TEST_F(SaveBoxRoads, BothFillsAgreeEveryFrame) {
    for (size_t r = 0; r < kRoadCount; ++r) {
        SCOPED_TRACE(kRoads[r].name);
        const RoadSeen& a = Seen(r, 0);
        const RoadSeen& b = Seen(r, 1);
        ASSERT_EQ(a.frames, b.frames);
        ASSERT_GT(a.frames, 0u);
        for (uint32_t f = 0; f < a.frames; ++f) ASSERT_EQ(a.hashes[f], b.hashes[f]) << "frame " << f + 1;
    }
}

}  // namespace save_box_road_testing
