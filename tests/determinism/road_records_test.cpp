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
#include <string>
#include <vector>

#include "game/records/game_modes.h"
#include "programs/matchrun/road_run.h"
#include "tests/determinism/road_kit.h"

namespace records_road_testing {

namespace flow = game::flow;
using namespace road_kit;

constexpr uint32_t kMaxFrames = 9'000;
constexpr uint32_t kMaxSteps = 64;
constexpr uint32_t kMaxNotes = 48;
constexpr uint32_t kNoteChars = 240;

// The notes kept are the records' own (those that begin "records:").
struct RoadSeen : RunSeen<kMaxFrames>, ModesSeen<kMaxSteps>, NotesSeen<kMaxNotes, kNoteChars> {
    uint32_t boutCount = 0;
};

RoadSeen RunRoad(const char* name, int fill) {
    RoadSeen s;
    const matchrun::RoadResult road = matchrun::RunRoad(RoadOptions(name, fill, kMaxFrames));
    Keep(road, s, "records:");
    s.boutCount = static_cast<uint32_t>(road.bouts.size());
    return s;
}

// Both fills' roads: one hash stream all the way, the same notes.
void ExpectTheFillsAgree(const RoadSeen& a, const RoadSeen& b) {
    road_kit::ExpectTheFillsAgree(a, b, {.modes = true, .notes = true});
}

using RoadSuite = road_kit::RoadSuite<RoadSeen, RunRoad>;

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
