// The records roads on the fixture game from the image's entry point: the
// records browser from the hub's list 0, paged through every category a
// fresh progress shows and closed; and survival's course to its end, the
// ranking's name entry typed by pad, the result in the course's table, the
// records roll over the pictures and the browser showing the table. Each road
// runs twice at once, one run per heap and stack fill, each in a process of
// its own, shared by its suite's checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/records/game_modes.h"
#include "programs/matchrun/match_run.h"
#include "programs/matchrun/road_run.h"
#include "support/child_run.h"

namespace records_road_testing {

namespace flow = game::flow;

constexpr uint32_t kMaxFrames = 9'000;
constexpr uint32_t kMaxSteps = 64;
constexpr uint32_t kMaxNotes = 48;
constexpr uint32_t kNoteChars = 240;
constexpr int kFills[2] = {0xA5, 0x5A};

// What a child hands back (each frame's hash cut to its low 32 bits).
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
};

RoadSeen RunRoad(const char* name, int fill) {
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
    for (const auto& [frame, line] : road.notes) {
        if (line.compare(0, 8, "records:") != 0 || s.noteCount == kMaxNotes) continue;
        line.copy(s.notes[s.noteCount++], kNoteChars - 1);
    }
    return s;
}

std::vector<RoadSeen> RunWithBothFills(const char* name) {
    std::vector<std::function<RoadSeen()>> runs;
    for (int fill : kFills) runs.push_back([name, fill] { return RunRoad(name, fill); });
    return guest::testing::RunInChildProcessesAtOnce<RoadSeen>(runs, 240);
}

std::vector<int32_t> Modes(const RoadSeen& s) { return {s.modes, s.modes + s.modeCount}; }
std::vector<std::string> Notes(const RoadSeen& s) { return {s.notes, s.notes + s.noteCount}; }
bool StartsWith(const std::string& line, const std::string& text) { return line.compare(0, text.size(), text) == 0; }
// The first note beginning with `text`, or empty.
std::string NoteOf(const RoadSeen& s, const std::string& text) {
    for (const std::string& n : Notes(s))
        if (StartsWith(n, text)) return n;
    return {};
}

// Both fills' roads: one hash stream all the way, the same notes.
void ExpectTheFillsAgree(const RoadSeen& a, const RoadSeen& b) {
    ASSERT_TRUE(a.ran && b.ran);
    ASSERT_EQ(a.frames, b.frames);
    for (uint32_t f = 0; f < a.frames; ++f) ASSERT_EQ(a.hashes[f], b.hashes[f]) << "frame " << f + 1;
    EXPECT_EQ(Modes(a), Modes(b));
    EXPECT_EQ(Notes(a), Notes(b));
}

class RoadSuite : public ::testing::Test {
protected:
    static void RunOnce(const char* name) {
        if (!runs_) runs_ = new std::vector<RoadSeen>(RunWithBothFills(name));
    }
    static void TearDownTestSuite() {
        delete runs_;
        runs_ = nullptr;
    }
    static const RoadSeen& A() { return (*runs_)[0]; }
    static const RoadSeen& B() { return (*runs_)[1]; }
    static std::vector<RoadSeen>* runs_;
};
std::vector<RoadSeen>* RoadSuite::runs_ = nullptr;

// ---- the browser from the hub ---------------------------------------------------------------

class RecordsRoad : public RoadSuite {
protected:
    static void SetUpTestSuite() { RunOnce("records"); }
};

TEST_F(RecordsRoad, TheTwoFillsAgreeEveryFrame) {
    ExpectTheFillsAgree(A(), B());
    EXPECT_TRUE(A().reachedEnd) << A().failure;
}

// The hub's list 0 entry opens the browser over the hub (no mode change):
// the title, the hub, and nothing after it.
TEST_F(RecordsRoad, TheBrowserOpensOverTheHubWithoutAModeOfItsOwn) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.reachedEnd) << a.failure;
    ASSERT_GE(a.modeCount, 2u);
    EXPECT_EQ(a.modes[a.modeCount - 2], flow::kFlowModeTitle);
    EXPECT_EQ(a.modes[a.modeCount - 1], flow::kFlowModeFrontEndEntry);
    EXPECT_EQ(a.boutCount, 0u);
    EXPECT_EQ(NoteOf(a, "records: the browser opens"),
              "records: the browser opens over the hub on category 0 (kind 14, 4 columns, its last scroll 8)");
}

// A fresh progress opens the categories without a status slot: right goes
// 0 1 3 5 6 7 11 15 and round to 0, each its kind's panel with the columns
// of its caption row; then back closes the browser and the hub is back.
TEST_F(RecordsRoad, EachOpenCategorySlidesInWithItsTablesColumnsAndBackClosesIt) {
    const RoadSeen& a = A();
    struct Page {
        int32_t category, kind, columns;
    };
    const Page pages[] = {{1, 0, 4}, {3, 15, 6}, {5, 1, 4}, {6, 2, 4}, {7, 3, 4}, {11, 4, 5}, {15, 5, 4}, {0, 14, 4}};
    std::vector<std::string> slides;
    for (const std::string& n : Notes(a))
        if (StartsWith(n, "records: category ")) slides.push_back(n);
    ASSERT_EQ(slides.size(), std::size(pages));
    for (size_t i = 0; i < std::size(pages); ++i) {
        const std::string want = "records: category " + std::to_string(pages[i].category) + " slides in (kind " +
                                 std::to_string(pages[i].kind) + ", " + std::to_string(pages[i].columns) + " columns";
        EXPECT_TRUE(StartsWith(slides[i], want)) << slides[i];
    }
    EXPECT_EQ(NoteOf(a, "records: back closes"), "records: back closes the browser after 8 pages");
    EXPECT_FALSE(NoteOf(a, "records: the browser has closed").empty());
}

// ---- a course's record, then the browser ------------------------------------------------------

class SurvivalRecordsRoad : public RoadSuite {
protected:
    static void SetUpTestSuite() { RunOnce("survival-records"); }
};

TEST_F(SurvivalRecordsRoad, TheTwoFillsAgreeEveryFrame) {
    ExpectTheFillsAgree(A(), B());
    EXPECT_TRUE(A().reachedEnd) << A().failure;
}

// The course's one opponent beaten outranks every entry of the table (none
// has beaten anyone): the name entry takes the selector for rank 1, and the
// name typed by pad is what it confirms.
TEST_F(SurvivalRecordsRoad, TheNameEntryRanksTheResultFirstAndTakesTheTypedName) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.reachedEnd) << a.failure;
    EXPECT_EQ(a.boutCount, 1u);
    EXPECT_EQ(NoteOf(a, "records: the ranking's name entry"),
              "records: the ranking's name entry takes the selector (rank 1)");
    EXPECT_EQ(NoteOf(a, "records: the name entry is confirmed"), "records: the name entry is confirmed with \"ACE\"");
}

// The result is in the course's table with its name and score, the others
// one place down, and the browser's survival category shows that table after
// the pictures and the way back through the title and the hub.
TEST_F(SurvivalRecordsRoad, TheResultIsInTheCoursesTableAndTheBrowserShowsIt) {
    const RoadSeen& a = A();
    const std::string after = NoteOf(a, "records: after the course, table 4 holds ");
    ASSERT_FALSE(after.empty());
    const std::string rows = after.substr(std::string("records: after the course, table 4 holds ").size());
    EXPECT_NE(rows.find("1: character "), std::string::npos) << rows;
    EXPECT_NE(rows.find(", score 1, "), std::string::npos) << rows;
    EXPECT_NE(rows.find("\"ACE\"; 2: character "), std::string::npos) << rows;
    EXPECT_NE(rows.find("score 0, 21:07.65, \"PIA\"; 3:"), std::string::npos) << rows;
    EXPECT_EQ(NoteOf(a, "records: category 11 shows table 4: "), "records: category 11 shows table 4: " + rows);
    const std::vector<int32_t> modes = Modes(a);
    const auto pictures = std::find(modes.begin(), modes.end(), flow::kFlowModePictures);
    ASSERT_NE(pictures, modes.end());
    EXPECT_EQ(std::vector<int32_t>(pictures, modes.end()),
              (std::vector<int32_t>{flow::kFlowModePictures, flow::kFlowModeDefaultB, flow::kFlowModeTitle,
                                    flow::kFlowModeFrontEndEntry}));
}

}  // namespace records_road_testing
