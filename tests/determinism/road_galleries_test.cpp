// The gallery screens' roads on the fixture game from the image's entry
// point: from the hub's galleries entry into the picture gallery (its grid,
// cursor and viewer), the item gallery (its list and item view) and the page
// viewer, and out to the front end. Each road runs twice at once,
// one run per heap and stack fill, each in a process of its own, shared by
// the suite's checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/records/game_modes.h"
#include "game/records/game_state.h"
#include "programs/matchrun/match_run.h"
#include "programs/matchrun/road_run.h"
#include "standins/crt/heap.h"
#include "support/child_run.h"
#include "tools/fixture_game/gallery_screen_files.h"

namespace galleries_road_testing {

namespace flow = game::flow;

constexpr uint32_t kMaxFrames = 3'000;
constexpr uint32_t kMaxSteps = 16;
constexpr uint32_t kMaxNotes = 16;
constexpr uint32_t kNoteLength = 160;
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
    char notes[kMaxNotes][kNoteLength] = {};
    uint32_t noteCount = 0;
    // The game's heap blocks when the hub's screen mode (40) started and
    // when the mode after the gallery (16) started.
    uint32_t heapBefore = 0, heapAfter = 0;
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
    int32_t mode = -1;
    run.afterFrame = [&s, &mode](uint32_t) {
        const int32_t now = flow::GetModeControl()->currentMode;
        if (now == mode) return;
        mode = now;
        if (now == flow::kFlowModeFrontEndEntry && s.heapBefore == 0) s.heapBefore = crt::GetHeapStats().blocksInUse;
        if (now == flow::kFlowModeFrontEnd && s.heapAfter == 0) s.heapAfter = crt::GetHeapStats().blocksInUse;
    };
    const matchrun::RoadResult road = matchrun::RunRoad(run);
    s.ran = road.ran;
    s.reachedEnd = road.reachedEnd;
    road.failure.copy(s.failure, sizeof s.failure - 1);
    s.frames = static_cast<uint32_t>(std::min<size_t>(road.hashes.size(), kMaxFrames));
    for (uint32_t f = 0; f < s.frames; ++f) s.hashes[f] = static_cast<uint32_t>(road.hashes[f]);
    s.modeCount = static_cast<uint32_t>(std::min<size_t>(road.modes.size(), kMaxSteps));
    for (uint32_t i = 0; i < s.modeCount; ++i) s.modes[i] = road.modes[i].value;
    s.noteCount = static_cast<uint32_t>(std::min<size_t>(road.notes.size(), kMaxNotes));
    for (uint32_t i = 0; i < s.noteCount; ++i) road.notes[i].second.copy(s.notes[i], kNoteLength - 1);
    return s;
}

std::vector<int32_t> Modes(const RoadSeen& s) { return {s.modes, s.modes + s.modeCount}; }
std::vector<std::string> Notes(const RoadSeen& s) { return {s.notes, s.notes + s.noteCount}; }
// Whether a note begins with `text`.
bool Noted(const RoadSeen& s, const std::string& text) {
    const std::vector<std::string> notes = Notes(s);
    return std::any_of(notes.begin(), notes.end(), [&text](const std::string& n) { return n.rfind(text, 0) == 0; });
}

// The modes of a gallery screen's road: the boot, the title, the hub, the
// screen's mode, the front end it asks for, and mode 6 after it.
std::vector<int32_t> ScreenRoadModes(int32_t screen) {
    return {flow::kFlowModeBootLoad,
            flow::kFlowModeStartupScreen,
            flow::kFlowModeAfterStartup,
            flow::kFlowModeDefaultA,
            flow::kFlowModeTitle,
            flow::kFlowModeFrontEndEntry,
            screen,
            flow::kFlowModeFrontEnd,
            flow::kFlowModeChallengerEntry};
}

// A road's two runs, one a fill, made once for its suite.
template <const char* kName>
class GalleryRoad : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::vector<std::function<RoadSeen()>> runs;
        for (int fill : kFills) runs.push_back([fill] { return RunRoad(kName, fill); });
        runs_ = new std::vector<RoadSeen>(guest::testing::RunInChildProcessesAtOnce<RoadSeen>(runs, 240));
    }
    static void TearDownTestSuite() {
        delete runs_;
        runs_ = nullptr;
    }
    static const RoadSeen& A() { return (*runs_)[0]; }
    static void ExpectTwoFillsAlike() {
        const RoadSeen& a = (*runs_)[0];
        const RoadSeen& b = (*runs_)[1];
        ASSERT_TRUE(a.ran && b.ran);
        ASSERT_EQ(a.frames, b.frames);
        for (uint32_t f = 0; f < a.frames; ++f) ASSERT_EQ(a.hashes[f], b.hashes[f]) << "frame " << f + 1;
        EXPECT_EQ(Modes(a), Modes(b));
        EXPECT_EQ(Notes(a), Notes(b));
    }
    // A gallery's pictures are task elements that own their texture sets and
    // free them when their tasks end: leaving the gallery gives the heap back
    // all the blocks its pictures took (the one more block the heap holds
    // then is the front end's own, kept as it starts again).
    static void ExpectThePicturesGiveTheirTexturesBack() {
        const RoadSeen& a = (*runs_)[0];
        ASSERT_TRUE(a.ran);
        ASSERT_NE(a.heapBefore, 0u);
        ASSERT_NE(a.heapAfter, 0u);
        EXPECT_LE(a.heapAfter, a.heapBefore + 1) << "blocks when the hub started " << a.heapBefore;
    }
    static std::vector<RoadSeen>* runs_;
};
template <const char* kName>
std::vector<RoadSeen>* GalleryRoad<kName>::runs_ = nullptr;

constexpr char kPictureGallery[] = "picture-gallery";
constexpr char kItemGallery[] = "item-gallery";
constexpr char kPageViewer[] = "page-viewer";
using PictureGalleryRoad = GalleryRoad<kPictureGallery>;
using ItemGalleryRoad = GalleryRoad<kItemGallery>;
using PageViewerRoad = GalleryRoad<kPageViewer>;

// The hub's galleries entry starts element screen A, which hands on to the
// front end once the gallery is left, and the front end to mode 6.
TEST_F(PictureGalleryRoad, TheHubsEntryLeadsThroughTheGalleryToTheFrontEnd) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    EXPECT_EQ(Modes(a), ScreenRoadModes(fixture::kPictureGalleryMode));
}

// The grid shows the group's four thumbnails; the cursor moves right to the
// second cell, whose picture the viewer shows; paging passes over the third
// cell (a thumbnail with no picture) to the fourth.
TEST_F(PictureGalleryRoad, TheGridAndTheViewerShowTheGroupsPictures) {
    auto has = [](const std::string& text) { return Noted(A(), text); };
    EXPECT_TRUE(has("picture gallery: its grid shows " + std::to_string(fixture::kGalleryThumbnailCount) +
                    " thumbnails of group 0, the cursor on cell 0"));
    EXPECT_TRUE(has("picture gallery: the cursor moves to cell 1"));
    EXPECT_TRUE(has("picture gallery: the viewer shows cell 1's picture"));
    ASSERT_EQ(fixture::kGalleryPictureFiles[2], -1);
    EXPECT_TRUE(has("picture gallery: the viewer pages to cell 3"));
    EXPECT_TRUE(has("picture gallery: back in the grid; back leaves the gallery"));
}

TEST_F(PictureGalleryRoad, ThePicturesGiveTheirTexturesBack) { ExpectThePicturesGiveTheirTexturesBack(); }

TEST_F(PictureGalleryRoad, TwoFillsHashAlikeEveryFrame) { ExpectTwoFillsAlike(); }

// The hub's galleries entry starts element screen B, which hands on to the
// front end once the gallery is left.
TEST_F(ItemGalleryRoad, TheHubsEntryLeadsThroughTheGalleryToTheFrontEnd) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    EXPECT_EQ(Modes(a), ScreenRoadModes(fixture::kItemGalleryMode));
}

// The list holds the characters the progress has unlocked: the fixture's
// four but the wrestler (code 6, a special character locked on a fresh
// progress), a row each. The second row's second item opens the item view
// with its caption (three lines of the gallery text file), and a step there
// goes on to the next item.
TEST_F(ItemGalleryRoad, TheListAndTheItemViewShowTheUnlockedCharactersItems) {
    const RoadSeen& a = A();
    EXPECT_TRUE(Noted(a, "item gallery: its list shows 3 characters in 3 rows, the cursor on row 0"));
    EXPECT_TRUE(Noted(a, "item gallery: the cursor moves to row 1 (character 4)"));
    EXPECT_TRUE(Noted(a, "item gallery: the highlight moves to item 1; confirm opens the item view"));
    EXPECT_TRUE(Noted(a, "item gallery: the item view shows item 1 of character 4, its caption 3 lines"));
    EXPECT_TRUE(Noted(a, "item gallery: the view steps to item 2"));
    EXPECT_TRUE(Noted(a, "item gallery: back in the list; back leaves the gallery"));
}

TEST_F(ItemGalleryRoad, ThePicturesGiveTheirTexturesBack) { ExpectThePicturesGiveTheirTexturesBack(); }

TEST_F(ItemGalleryRoad, TwoFillsHashAlikeEveryFrame) { ExpectTwoFillsAlike(); }

// The hub's page viewer entry opens the viewer over the hub (no mode of its
// own): its page file's first page, right to the second, and back, which
// closes its panel and asks for the front end.
TEST_F(PageViewerRoad, ThePagesAreShownTurnedAndClosed) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    EXPECT_EQ(Modes(a),
              (std::vector<int32_t>{flow::kFlowModeBootLoad, flow::kFlowModeStartupScreen, flow::kFlowModeAfterStartup,
                                    flow::kFlowModeDefaultA, flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry,
                                    flow::kFlowModeFrontEnd, flow::kFlowModeChallengerEntry}));
    EXPECT_TRUE(Noted(a, "page viewer: page 1 of " + std::to_string(fixture::kPageViewerPages) + " shows"));
    EXPECT_TRUE(Noted(a, "page viewer: right turns to page 2; back closes it"));
    EXPECT_TRUE(Noted(a, "page viewer: it has closed"));
}

TEST_F(PageViewerRoad, TwoFillsHashAlikeEveryFrame) { ExpectTwoFillsAlike(); }

}  // namespace galleries_road_testing
