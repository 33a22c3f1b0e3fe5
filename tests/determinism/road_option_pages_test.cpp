// The option pages' road on the fixture game from the image's entry point:
// versus with the second value set from the hub's extras' entry, each side
// taken through its information panel's option page and its level to the
// match's start. The road runs twice at once, one run per heap and stack
// fill, each in a process of its own, shared by the suite's checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/records/game_modes.h"
#include "programs/matchrun/road_run.h"
#include "tests/determinism/road_kit.h"

namespace option_pages_road_testing {

namespace flow = game::flow;
using namespace road_kit;

constexpr uint32_t kMaxFrames = 2'000;
constexpr uint32_t kMaxSteps = 16;
constexpr uint32_t kMaxNotes = 16;
constexpr uint32_t kNoteLength = 160;

struct RoadSeen : RunSeen<kMaxFrames>, ModesSeen<kMaxSteps>, NotesSeen<kMaxNotes, kNoteLength> {};

class OptionPagesRoad : public RoadSuite<RoadSeen, RunRoadKept<RoadSeen>> {
protected:
    static void SetUpTestSuite() { Run("option-pages"); }
};

// The hub's entry starts versus as a match from the hub: the selection, then
// the match.
TEST_F(OptionPagesRoad, TheHubsEntryLeadsThroughTheSelectionToTheMatch) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    EXPECT_EQ(Modes(a),
              (std::vector<int32_t>{flow::kFlowModeBootLoad, flow::kFlowModeStartupScreen, flow::kFlowModeAfterStartup,
                                    flow::kFlowModeDefaultA, flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry,
                                    flow::kFlowModeSelection, flow::kFlowModeMatch}));
}

// With the second value set each side's character confirm opens its option
// page (step 2), where its information panel slides in, and the page's
// confirm leads on to the level (step 5), which versus asks for; without the
// value set (the versus road) a side goes from its character to its level.
TEST_F(OptionPagesRoad, EachSideGoesThroughItsOptionPageToItsLevel) {
    const RoadSeen& a = A();
    for (int side = 1; side <= 2; ++side) {
        const std::string who = "option pages: side " + std::to_string(side);
        EXPECT_TRUE(Noted(a, who + "'s information panel shows, at step 2")) << side;
        EXPECT_TRUE(Noted(a, who + " confirms its page and goes on to its level")) << side;
    }
}

TEST_F(OptionPagesRoad, TwoFillsHashAlikeEveryFrame) {
    ExpectTheFillsAgree((*runs_)[0], (*runs_)[1], {.modes = true, .notes = true});
}

}  // namespace option_pages_road_testing
