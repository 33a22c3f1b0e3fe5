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
#include <string>
#include <vector>

#include "game/records/game_modes.h"
#include "game/records/game_state.h"
#include "programs/matchrun/road_run.h"
#include "standins/crt/heap.h"
#include "tests/determinism/road_kit.h"
#include "tools/fixture_game/gallery_screen_files.h"

namespace galleries_road_testing {

namespace flow = game::flow;
using namespace road_kit;

constexpr uint32_t kMaxFrames = 3'000;
constexpr uint32_t kMaxSteps = 16;
constexpr uint32_t kMaxNotes = 16;
constexpr uint32_t kNoteLength = 160;

struct RoadSeen : RunSeen<kMaxFrames>, ModesSeen<kMaxSteps>, NotesSeen<kMaxNotes, kNoteLength> {
    // The game's heap blocks when the hub's screen mode (40) started and
    // when the mode after the gallery (16) started.
    uint32_t heapBefore = 0, heapAfter = 0;
};

RoadSeen RunRoad(const char* name, int fill) {
    RoadSeen s;
    matchrun::RunOptions run = RoadOptions(name, fill, kMaxFrames);
    int32_t mode = -1;
    run.afterFrame = [&s, &mode](uint32_t) {
        const int32_t now = flow::GetModeControl()->currentMode;
        if (now == mode) return;
        mode = now;
        if (now == flow::kFlowModeFrontEndEntry && s.heapBefore == 0) s.heapBefore = crt::GetHeapStats().blocksInUse;
        if (now == flow::kFlowModeFrontEnd && s.heapAfter == 0) s.heapAfter = crt::GetHeapStats().blocksInUse;
    };
    Keep(matchrun::RunRoad(run), s);
    return s;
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
class GalleryRoad : public RoadSuite<RoadSeen, RunRoad> {
protected:
    static void SetUpTestSuite() { Run(kName); }
    static void ExpectTwoFillsAlike() { ExpectTheFillsAgree((*runs_)[0], (*runs_)[1], {.modes = true, .notes = true}); }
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
};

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
