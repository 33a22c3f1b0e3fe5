// Progress carried from one run of the game to the next through its own
// storage job, on the console's content store over a user-data folder of each
// run's own: the save road's start-up makes a new save and its course's unlock
// scene saves the unlock over it; the load road's start-up reads it back and
// the hub finds the unlock where the first run left it. Each road runs with two
// fills, each fill on a folder of its own. Then the faults: saves cut short at
// the store's steps (as a crash there would leave the files), a full disk and
// a folder that cannot be written; the next run's load loses nothing.
#include <gtest/gtest.h>

#include <sys/fsuid.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "game/progress/unlocks/unlock_table.h"
#include "programs/matchrun/road_run.h"
#include "standins/xapi/content.h"
#include "support/file_faults.h"
#include "tests/determinism/road_kit.h"
#include "tools/fixture_game/save_files.h"
#include "tools/fixture_game/unlock_files.h"
#include "zuk/content_store.h"

namespace save_road_testing {

namespace fs = std::filesystem;
using zuk::content::Step;
using namespace road_kit;

constexpr uint32_t kMaxFrames = 16'000;
constexpr unsigned kLongLimit = 600;  // seconds: a hang guard for a run through the course
constexpr uint32_t kNoCut = static_cast<uint32_t>(Step::Count);

struct RoadSeen : RunSeen<kMaxFrames, 200>, NoteTextSeen<8192> {
    uint32_t bouts = 0;
};

// How a run's console is set up beyond the plan's settings.
struct Faults {
    uint32_t cutAt = kNoCut;    // every save of the run stops before this step, as a crash there would
    uint64_t fileLimit = 0;     // non-zero: no file grows past this many bytes (a full disk)
    bool unprivileged = false;  // the run's file access as a user who may not write the folder
};

RoadSeen RunSaveRoad(const std::string& name, int fill, const fs::path& folder, Faults faults = {}) {
    RoadSeen s;
    matchrun::RunOptions run = RoadOptions(name, fill, kMaxFrames);
    run.world.userData = folder.string();
    // The store is made as the road starts: its cut is set on the first frame.
    run.aroundStep = [faults](uint32_t frame, bool) {
        if (frame == 1 && faults.cutAt != kNoCut)
            if (zuk::content::ContentStore* store = xapi::ContentStoreForTests())
                store->cut_at = static_cast<Step>(faults.cutAt);
    };
    if (faults.unprivileged) {
        // The game's threads, made from here on, take this thread's file access.
        ::setfsgid(65534);
        ::setfsuid(65534);
    }
    std::optional<guest::testing::WriteLimit> limit;
    if (faults.fileLimit != 0) limit.emplace(faults.fileLimit);
    const matchrun::RoadResult road = matchrun::RunRoad(run);
    limit.reset();
    Keep(road, s);
    s.bouts = static_cast<uint32_t>(road.bouts.size());
    return s;
}

bool Noted(const RoadSeen& s, const std::string& line) {
    return std::string(s.notes).find(line + "\n") != std::string::npos;
}
bool NotedStart(const RoadSeen& s, const std::string& start) {
    return std::string(s.notes).find(start) != std::string::npos;
}

fs::path SaveFolder(const fs::path& root) { return root / "Player" / "Storage" / fixture::kFixtureSaveContentName; }

// The saved progress as the store reads it back: the unlock slot's two bits
// of the packed image, or -1 when there is no good save.
int32_t SavedSlotState(const fs::path& root) {
    zuk::content::ContentStore store(root);
    const zuk::content::ReadResult r =
        store.Read("Player", "Storage", fixture::kFixtureSaveContentName, fixture::kFixtureSaveFileName);
    if (r.error != 0 || r.data.size() < fixture::FixtureSaveBytes()) return -1;
    const int32_t slot = fixture::kCourseUnlockSlot;
    return (r.data[static_cast<size_t>(slot / 4)] >> (2 * (slot % 4))) & 3;
}

std::vector<fs::path> FilesUnder(const fs::path& folder, const std::string& part) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->path().filename().string().find(part) != std::string::npos) found.push_back(it->path());
    return found;
}

void CopyFolder(const fs::path& from, const fs::path& to) {
    fs::remove_all(to);
    fs::copy(from, to, fs::copy_options::recursive);
}

// The storage job's paths the notes tell (the states after the job's first).
const std::string kNewSaveAtStart = "storage job: load 3 8 13 1 2 5 20";
const std::string kLoadRead = "storage job: load 3 7 19 20";
const std::string kSaveWritten = "storage job: save 1 2 5 20";
const std::string kSaveFailed = "storage job: save 1 2 9 15 20";
std::string SlotLoaded(int state) {
    return "storage job: the loaded progress holds slot " + std::to_string(fixture::kCourseUnlockSlot) + " at state " +
           std::to_string(state);
}
std::string SlotAtHub(int state) {
    return "saves: the hub's arcade entry left slot " + std::to_string(fixture::kCourseUnlockSlot) + " at state " +
           std::to_string(state);
}

// The text after `start` on the last note line that begins with it ("" when none).
std::string LastNoted(const RoadSeen& s, const std::string& start) {
    const std::string notes(s.notes);
    std::string found;
    for (size_t at = notes.find(start); at != std::string::npos; at = notes.find(start, at + 1)) {
        if (at != 0 && notes[at - 1] != '\n') continue;
        const size_t end = notes.find('\n', at);
        found = notes.substr(at + start.size(), end == std::string::npos ? std::string::npos : end - at - start.size());
    }
    return found;
}

// One table's part of a records line ("table 4 first ..."), up to the next table.
std::string TablePart(const std::string& line, int kind) {
    const std::string key = "table " + std::to_string(kind) + " first ";
    const size_t at = line.find(key);
    if (at == std::string::npos) return "";
    const size_t end = line.find(", table ", at);
    return line.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

class SaveRoads : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = new fs::path(fs::temp_directory_path() / ("zuk_save_roads_" + std::to_string(::getpid())));
        fs::remove_all(*root_);
        fs::create_directories(*root_);
        // The first run of each fill, on a folder of its own, and beside them a
        // first save cut short at each of the store's steps, on empty folders.
        std::vector<std::function<RoadSeen()>> first;
        for (int fill : kFills) first.push_back([fill] { return RunSaveRoad("save-progress", fill, Folder(fill)); });
        for (uint32_t step = 0; step < kNoCut; ++step)
            first.push_back([step] {
                return RunSaveRoad("load-progress", kFills[0], *root_ / ("first-cut-" + std::to_string(step)),
                                   {step, 0, false});
            });
        saves_ = new std::vector<RoadSeen>(guest::testing::RunInChildProcessesAtOnce<RoadSeen>(first, kLongLimit));
        savedState_ = SavedSlotState(Folder(kFills[0]));
        // The saved folder, copied for the faults before the second runs use it.
        for (const char* name : {"full", "locked", "cut", "menu"}) CopyFolder(Folder(kFills[0]), *root_ / name);
        std::random_device random;
        cutStep_ = random() % kNoCut;
        std::vector<std::function<RoadSeen()>> second;
        for (int fill : kFills) second.push_back([fill] { return RunSaveRoad("load-progress", fill, Folder(fill)); });
        second.push_back([] {
            return RunSaveRoad("save-progress", kFills[0], *root_ / "full", {kNoCut, 1024, false});
        });
        const fs::path locked = *root_ / "locked";
        second.push_back([locked] {
            guest::testing::LockedTree keep(locked, 0555);
            return RunSaveRoad("save-progress", kFills[0], locked, {kNoCut, 0, true});
        });
        second.push_back([] { return RunSaveRoad("save-progress", kFills[0], *root_ / "cut", {cutStep_, 0, false}); });
        second.push_back([] { return RunSaveRoad("start-menu", kFills[0], *root_ / "menu"); });
        later_ = new std::vector<RoadSeen>(guest::testing::RunInChildProcessesAtOnce<RoadSeen>(second, kLongLimit));
        // The next run after each fault.
        std::vector<std::function<RoadSeen()>> after;
        for (const char* name : {"full", "locked", "cut"})
            after.push_back([name] { return RunSaveRoad("load-progress", kFills[0], *root_ / name); });
        for (uint32_t step = 0; step < kNoCut; ++step)
            after.push_back([step] {
                return RunSaveRoad("load-progress", kFills[0], *root_ / ("first-cut-" + std::to_string(step)));
            });
        after_ = new std::vector<RoadSeen>(guest::testing::RunInChildProcessesAtOnce<RoadSeen>(after, kLongLimit));
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(*root_, ec);
        delete saves_;
        delete later_;
        delete after_;
        delete root_;
    }
    static fs::path Folder(int fill) { return *root_ / ("fill-" + std::to_string(fill)); }
    static const RoadSeen& Save(size_t fill) { return (*saves_)[fill]; }
    static const RoadSeen& Load(size_t fill) { return (*later_)[fill]; }
    static const RoadSeen& Full() { return (*later_)[2]; }
    static const RoadSeen& Locked() { return (*later_)[3]; }
    static const RoadSeen& Cut() { return (*later_)[4]; }
    static const RoadSeen& Menu() { return (*later_)[5]; }
    static const RoadSeen& FirstCut(uint32_t step) { return (*saves_)[2 + step]; }
    static const RoadSeen& After(size_t i) { return (*after_)[i]; }  // full, locked, cut, then each first cut
    static void ExpectRan(const RoadSeen& s) {
        EXPECT_TRUE(s.ran);
        EXPECT_TRUE(s.reachedEnd) << s.failure;
        EXPECT_STREQ(s.failure, "") << s.notes;
    }

    static fs::path* root_;
    static std::vector<RoadSeen>* saves_;
    static std::vector<RoadSeen>* later_;
    static std::vector<RoadSeen>* after_;
    static int32_t savedState_;
    static uint32_t cutStep_;
};
fs::path* SaveRoads::root_ = nullptr;
std::vector<RoadSeen>* SaveRoads::saves_ = nullptr;
std::vector<RoadSeen>* SaveRoads::later_ = nullptr;
std::vector<RoadSeen>* SaveRoads::after_ = nullptr;
int32_t SaveRoads::savedState_ = -1;
uint32_t SaveRoads::cutStep_ = 0;

// The first run: the start-up's load finds no save, the player makes one, the
// course unlocks its slot and the unlock scene saves it over the new save.
TEST_F(SaveRoads, TheFirstRunMakesANewSaveAndSavesTheCoursesUnlockOverIt) {
    for (size_t f = 0; f < 2; ++f) {
        SCOPED_TRACE(f);
        const RoadSeen& s = Save(f);
        ExpectRan(s);
        EXPECT_TRUE(Noted(s, kNewSaveAtStart)) << s.notes;
        EXPECT_TRUE(Noted(s, SlotLoaded(0) + " (nothing was read)")) << s.notes;
        EXPECT_TRUE(Noted(s, SlotAtHub(game::progress::kPending))) << s.notes;
        EXPECT_TRUE(Noted(s, kSaveWritten)) << s.notes;
        EXPECT_EQ(s.bouts, 8u);
        EXPECT_EQ(SavedSlotState(Folder(kFills[f])), game::progress::kNew) << "the announced unlock is saved";
        EXPECT_TRUE(fs::exists(SaveFolder(Folder(kFills[f])) / (std::string(fixture::kFixtureSaveFileName) + ".bak")))
            << "the new save the course's save replaced is kept as the previous one";
    }
}

// The second run reads the save back: the unlock table holds the unlock, and
// the hub's arcade entry advances it from there (to looked at), where the
// first run's advanced a locked slot to pending.
TEST_F(SaveRoads, TheSecondRunLoadsTheFirstRunsUnlock) {
    for (size_t f = 0; f < 2; ++f) {
        SCOPED_TRACE(f);
        const RoadSeen& s = Load(f);
        ExpectRan(s);
        EXPECT_TRUE(Noted(s, kLoadRead)) << s.notes;
        EXPECT_TRUE(Noted(s, SlotLoaded(game::progress::kNew))) << s.notes;
        EXPECT_TRUE(Noted(s, SlotAtHub(game::progress::kSeen))) << s.notes;
        EXPECT_FALSE(NotedStart(s, "storage job: a message box")) << s.notes;
    }
}

// Beside the unlocks the save carries the play record (the play time and the
// characters' choices), the record tables and the achievements' award states
// and counters: the second run's load hands back
// what the first run's last save wrote.
TEST_F(SaveRoads, TheSecondRunLoadsTheFirstRunsPlayRecordAndRecordTables) {
    for (size_t f = 0; f < 2; ++f) {
        SCOPED_TRACE(f);
        const std::string saved = LastNoted(Save(f), "storage job: the saved play record: ");
        ASSERT_NE(saved, "") << Save(f).notes;
        EXPECT_NE(saved.find("chosen"), std::string::npos) << "the course counted its character: " << saved;
        EXPECT_NE(saved.rfind("0 seconds", 0), 0u) << "the course's play time is folded in: " << saved;
        EXPECT_EQ(LastNoted(Load(f), "storage job: the loaded play record: "), saved);
        const std::string awards = LastNoted(Save(f), "storage job: the saved achievements: ");
        EXPECT_NE(awards.rfind("awarded none", 0), 0u) << "the course awarded achievements: " << awards;
        EXPECT_EQ(LastNoted(Load(f), "storage job: the loaded achievements: "), awards);
        const std::string savedRecords = LastNoted(Save(f), "storage job: the saved records: ");
        const std::string loadedRecords = LastNoted(Load(f), "storage job: the loaded records: ");
        // Survival's first course's table and the two team tables are whole tables
        // of the fixture's progress: each comes back as it was saved.
        for (int kind : {4, 5, 13}) {
            SCOPED_TRACE(kind);
            EXPECT_NE(TablePart(savedRecords, kind), "") << savedRecords;
            EXPECT_EQ(TablePart(loadedRecords, kind), TablePart(savedRecords, kind));
        }
        // A table the load refuses (its characters repeat, as in the zeroed
        // tables a first save holds) is rebuilt from the default order, whose
        // entries name the roster's first characters, one each.
        for (int kind : {0, 1, 2, 3, 6, 7, 8, 9, 10, 11, 12}) {
            SCOPED_TRACE(kind);
            EXPECT_EQ(TablePart(loadedRecords, kind).find("of character 255"), std::string::npos) << loadedRecords;
        }
    }
}

TEST_F(SaveRoads, BothFillsAgreeEveryFrameOfBothRuns) {
    for (const auto& [a, b] : {std::pair{&Save(0), &Save(1)}, std::pair{&Load(0), &Load(1)}}) {
        ASSERT_EQ(a->frames, b->frames);
        ASSERT_GT(a->frames, 0u);
        for (uint32_t f = 0; f < a->frames; ++f) ASSERT_EQ(a->hashes[f], b->hashes[f]) << "frame " << f + 1;
    }
}

// A full disk and a folder that cannot be written: the start-up's load still
// reads the save (nothing is written to load), the progress is in play, the
// course's save fails with the game's save-error box and the save on the disk
// stays; the next run loads it.
TEST_F(SaveRoads, AFullOrLockedFolderKeepsTheLoadedProgressAndShowsTheSaveErrorBox) {
    ASSERT_EQ(savedState_, game::progress::kNew);
    for (const auto& [name, run, after] :
         {std::tuple{"full", &Full(), &After(0)}, std::tuple{"locked", &Locked(), &After(1)}}) {
        SCOPED_TRACE(name);
        ExpectRan(*run);
        EXPECT_TRUE(Noted(*run, kLoadRead)) << run->notes;
        EXPECT_TRUE(Noted(*run, SlotLoaded(game::progress::kNew))) << run->notes;
        EXPECT_TRUE(Noted(*run, SlotAtHub(game::progress::kSeen))) << run->notes;
        EXPECT_TRUE(Noted(*run, kSaveFailed)) << run->notes;
        EXPECT_TRUE(Noted(*run, "storage job: a message box is shown (mode 16)")) << run->notes;
        EXPECT_EQ(SavedSlotState(*root_ / name), savedState_) << "the save on the disk is the first run's";
        ExpectRan(*after);
        EXPECT_TRUE(Noted(*after, kLoadRead)) << after->notes;
        EXPECT_TRUE(Noted(*after, SlotLoaded(game::progress::kNew))) << after->notes;
    }
}

// The start menu resets the progress as it chooses its player; the load of
// that player's save follows it, so the progress in play after the start
// menu is the saved one again (and a later save writes it, not the reset).
TEST_F(SaveRoads, TheStartMenusResetIsFollowedByTheLoadOfThePlayersSave) {
    ASSERT_EQ(savedState_, game::progress::kNew);
    const RoadSeen& s = Menu();
    ExpectRan(s);
    const std::string notes(s.notes);
    size_t loads = 0;
    for (size_t at = notes.find(kLoadRead + "\n"); at != std::string::npos; at = notes.find(kLoadRead + "\n", at + 1))
        ++loads;
    EXPECT_EQ(loads, 2u) << "the start-up's load and the start menu's: " << s.notes;
    const size_t finished = notes.find("start menu: finished through START");
    ASSERT_NE(finished, std::string::npos) << s.notes;
    EXPECT_NE(notes.find(kLoadRead + "\n", finished), std::string::npos) << "the load follows the start menu";
    EXPECT_EQ(
        LastNoted(s, "storage job: the loaded progress holds slot "),
        SlotLoaded(game::progress::kNew).substr(std::string("storage job: the loaded progress holds slot ").size()));
    EXPECT_EQ(LastNoted(s, "storage job: the loaded play record: "),
              LastNoted(Save(0), "storage job: the saved play record: "));
    EXPECT_EQ(SavedSlotState(*root_ / "menu"), savedState_) << "the save on the disk is the first run's";
}

// A save cut short at a step drawn at random (a crash there): the next run's
// load reads a whole save, the old or the new, and shows no box.
TEST_F(SaveRoads, ASaveCutShortAtAnyStepLosesNothingOnTheNextLoad) {
    SCOPED_TRACE("the course's save cut before " + std::string(zuk::content::StepName(static_cast<Step>(cutStep_))));
    ExpectRan(Cut());
    EXPECT_TRUE(Noted(Cut(), kLoadRead)) << Cut().notes;
    const RoadSeen& next = After(2);
    ExpectRan(next);
    EXPECT_TRUE(Noted(next, kLoadRead)) << next.notes;
    EXPECT_TRUE(Noted(next, SlotLoaded(game::progress::kNew)) || Noted(next, SlotLoaded(game::progress::kSeen)))
        << next.notes;
    EXPECT_FALSE(NotedStart(next, "storage job: a message box")) << next.notes;
}

// A first save cut short at each step: the save fails with the game's
// create-error box (the flow then goes to the front end without its title),
// or, at a step only a save over an earlier one takes, is whole; the next run
// finds either the whole save or none (and makes one), never a damaged one.
TEST_F(SaveRoads, AFirstSaveCutShortAtEachStepLeavesNoDamagedSave) {
    for (uint32_t step = 0; step < kNoCut; ++step) {
        SCOPED_TRACE(zuk::content::StepName(static_cast<Step>(step)));
        const RoadSeen& first = FirstCut(step);
        EXPECT_TRUE(first.ran);
        const bool over = static_cast<Step>(step) == Step::MoveAsideBad ||
                          static_cast<Step>(step) == Step::LinkBackupTemp ||
                          static_cast<Step>(step) == Step::RenameBackup;
        EXPECT_TRUE(Noted(first, over ? kNewSaveAtStart : "storage job: load 3 8 13 1 2 12 16 20")) << first.notes;
        const RoadSeen& next = After(3 + step);
        ExpectRan(next);
        EXPECT_TRUE(Noted(next, kLoadRead) || Noted(next, kNewSaveAtStart)) << next.notes;
        EXPECT_TRUE(FilesUnder(*root_ / ("first-cut-" + std::to_string(step)), ".bad").empty());
    }
}

}  // namespace save_road_testing
