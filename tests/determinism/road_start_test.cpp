// The road's start on the fixture game: the image's mode table names, for
// each mode of the leg, the routines registered for that mode's role; and the
// road from the image's entry point passes the boot, the saved progress's
// load, the opening movie and the title, and on side 1's presses reaches the
// menu hub and opens the hub's first entry, as a later leg's start from the
// hub does too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "game/flow/modes/attract_modes.h"
#include "game/flow/modes/boot_modes.h"
#include "game/flow/modes/job_modes.h"
#include "game/flow/modes/mode_control.h"
#include "game/flow/modes/movie_mode.h"
#include "game/flow/modes/picture_modes.h"
#include "game/flow/modes/front_modes.h"
#include "game/flow/scene_records.h"
#include "game/records/image_constants.h"
#include "game/frontend/hub/menu_hub.h"
#include "game/frontend/hub/menu_hub_lists.h"
#include "game/progress/session.h"
#include "game/records/game_modes.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "programs/matchrun/match_world.h"
#include "programs/matchrun/road_run.h"
#include "support/child_run.h"
#include "tests/determinism/image_file.h"
#include "tests/determinism/mode_table.h"

namespace road_start_testing {

using guest::GuestAddress;
namespace flow = game::flow;
namespace frontend = game::frontend;
namespace progress = game::progress;

using fixture_image::ImageFile;

TEST(RoadStart, TheModeTableNamesTheRegisteredRoutinesOfEachModeOnTheLeg) {
    ImageFile image;
    ASSERT_TRUE(image.Load(std::filesystem::path(matchrun::DefaultDataFolder()) / "default.xex"));
    const fixture_image::ExpectedMode expected[] = {
        {flow::kFlowModeBootLoad, 0, GUEST_ADDRESS_OF(flow::UpdateBootLoad), 0},
        {flow::kFlowModeStartupScreen, GUEST_ADDRESS_OF(flow::StartStartupScreen),
         GUEST_ADDRESS_OF(flow::UpdateStartupScreen), 0},
        {flow::kFlowModeAfterStartup, GUEST_ADDRESS_OF(flow::StartSystemJobModeD),
         GUEST_ADDRESS_OF(flow::UpdateSystemJobModeD), GUEST_ADDRESS_OF(flow::ChooseModeAfterJobD)},
        {flow::kFlowModeDefaultA, GUEST_ADDRESS_OF(flow::StartMovieMode), GUEST_ADDRESS_OF(flow::UpdateMovieMode),
         GUEST_ADDRESS_OF(flow::EndMovieMode)},
        {flow::kFlowModeTitle, GUEST_ADDRESS_OF(flow::StartTitle), GUEST_ADDRESS_OF(flow::UpdateTitle),
         GUEST_ADDRESS_OF(flow::EndTitle)},
        {flow::kFlowModeDefaultB, GUEST_ADDRESS_OF(flow::StartAttractShowcase),
         GUEST_ADDRESS_OF(flow::UpdateAttractShowcase), 0},
        {flow::kFlowModeFrontEndEntry, GUEST_ADDRESS_OF(frontend::MenuHubStartEntry),
         GUEST_ADDRESS_OF(frontend::MenuHubUpdateEntry), GUEST_ADDRESS_OF(frontend::MenuHubEndEntry)},
    };
    fixture_image::ExpectModeEntries(image, expected);
}

// What a road left at its last frame.
struct RoadEnd {
    bool ran = false;
    bool stopped = false;
    uint32_t frames = 0;
    int32_t modes[16] = {};
    uint32_t modeCount = 0;
    uint32_t hubFrame = 0;       // the frame mode 40 started in
    uint32_t progressReady = 0;  // the saved progress's load set it
    int32_t hubState = -1;       // the hub task's state
    int32_t hubDepth = -1;       // the list the hub shows (0: list 0)
    uint32_t list0Table = 0;     // list 0's entry table
    int32_t list0Cursor = -2;    // list 0's cursor
    int16_t cursorAction = -1;   // the action id of list 0's entry under the cursor
    int32_t gameMode = -1;
    int8_t side1Pad = -1;      // fighter 0's pad, on the selection's first frame
    uint8_t side1Person = 0;   // fighter 0 played by a person, on the selection's first frame
    bool hubRanLists = false;  // the hub task reached its lists' state
    int32_t deepestHub = -1;   // the deepest list the hub showed
};

RoadEnd RunRoadTo(uint32_t frames, std::optional<int32_t> from) {
    return guest::testing::RunInChildProcess<RoadEnd>([&] {
        RoadEnd r;
        matchrun::RunOptions run;
        run.seed = 3;
        run.frames = frames;
        run.road = true;
        run.roadFrom = from;
        // The last frame's state, read on the game's thread as the frame ends.
        // The hub's state is read on each of its frames (on the joined data
        // its versus entry leads on to the selection), and side 1's record as
        // the selection is asked for, before the selection's own states.
        bool inSelection = false;
        run.afterFrame = [&](uint32_t frame) {
            const flow::ModeControl& mode = *flow::GetModeControl();
            if (mode.currentMode == flow::kFlowModeFrontEndEntry && mode.modeTask) {
                const int32_t state = static_cast<int32_t>(guest::Load32(mode.modeTask.Address() + 80));
                if (state == 2) r.hubRanLists = true;
                r.deepestHub = std::max<int32_t>(r.deepestHub, frontend::Hub()->depth);
            }
            if (mode.currentMode == flow::kFlowModeSelection) inSelection = true;
            if (!inSelection) {
                r.side1Pad = game::fight::GetFighterRecord(0)->padNumber;
                r.side1Person = game::fight::GetFighterRecord(0)->humanControlled;
            }
            if (frame != frames) return;
            r.progressReady = guest::Load32(progress::kProgressReadyAddress);
            if (mode.currentMode == flow::kFlowModeFrontEndEntry && mode.modeTask)
                r.hubState = static_cast<int32_t>(guest::Load32(mode.modeTask.Address() + 80));
            r.hubDepth = frontend::Hub()->depth;
            const auto list0 = frontend::MenuHubListAt(0);
            r.list0Table = list0->entryTable;
            r.list0Cursor = list0->cursor;
            if (r.list0Table != 0 && r.list0Cursor >= 0)
                r.cursorAction = static_cast<int16_t>(
                    guest::Load16(r.list0Table + sizeof(frontend::MenuHubEntry) * uint32_t(r.list0Cursor) +
                                  offsetof(frontend::MenuHubEntry, action)));
        };
        const matchrun::RoadResult road = matchrun::RunRoad(run);
        r.ran = road.ran;
        r.stopped = !road.failure.empty();
        r.frames = static_cast<uint32_t>(road.hashes.size());
        r.gameMode = road.gameMode;
        for (const matchrun::RoadStep& s : road.modes) {
            if (r.modeCount < std::size(r.modes)) r.modes[r.modeCount++] = s.value;
            if (s.value == flow::kFlowModeFrontEndEntry && r.hubFrame == 0) r.hubFrame = s.frame;
        }
        return r;
    });
}

std::vector<int32_t> Modes(const RoadEnd& r) { return std::vector<int32_t>(r.modes, r.modes + r.modeCount); }

TEST(RoadStart, FromTheEntryPointTheRoadReachesTheHubAndOpensItsFirstEntry) {
    const RoadEnd r = RunRoadTo(560, std::nullopt);
    ASSERT_TRUE(r.ran);
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(r.frames, 560u);
    EXPECT_EQ(Modes(r), (std::vector<int32_t>{0, 1, 38, 11, 5, 40, 10}))
        << "the boot, the progress's load, the opening movie, the title, the hub, and from its versus entry the "
           "selection";
    EXPECT_EQ(r.progressReady, 1u) << "the storage job of mode 38 loaded the progress the title waits for";
    // Side 1 pressed on the title after its opening, then twice confirmed in
    // the hub: into its first entry's list, then on that list's versus entry.
    EXPECT_GT(r.hubFrame, 0u);
    EXPECT_TRUE(r.hubRanLists) << "the hub runs its lists";
    EXPECT_EQ(r.list0Table, game::image::kMenuHubTopTable);
    EXPECT_EQ(r.list0Cursor, 0);
    EXPECT_LE(r.cursorAction, 12) << "list 0's entry under the cursor opens a sub-list";
    EXPECT_GE(r.deepestHub, 1) << "the confirm opened it";
    EXPECT_EQ(r.gameMode, flow::kGameModeVersus);
}

TEST(RoadStart, ALegThatStartsAtTheHubRunsTheStartUpThenTheHub) {
    const RoadEnd r = RunRoadTo(380, flow::kFlowModeFrontEndEntry);
    ASSERT_TRUE(r.ran);
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(Modes(r), (std::vector<int32_t>{0, 1, 38, 11, 5, 40})) << "the hub is asked for as the title starts";
    EXPECT_EQ(r.progressReady, 1u) << "the saved progress was loaded before the leg's start";
    EXPECT_EQ(r.hubState, 2);
    EXPECT_EQ(r.list0Table, game::image::kMenuHubTopTable);
}

TEST(RoadStart, ALegThatStartsAtTheSelectionStartsVersusAsTheHubsEntryDoes) {
    const RoadEnd r = RunRoadTo(330, flow::kFlowModeSelection);
    ASSERT_TRUE(r.ran);
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(Modes(r), (std::vector<int32_t>{0, 1, 38, 11, 5, 10}));
    EXPECT_EQ(r.gameMode, flow::kGameModeVersus);
    EXPECT_EQ(r.side1Pad, 0);
    EXPECT_EQ(r.side1Person, 1u);
}

TEST(RoadStart, TwoRoadsOfOneSeedHashEveryFrameAlike) {
    matchrun::RunOptions run;
    run.seed = 3;
    run.frames = 460;
    run.road = true;
    const matchrun::Comparison c = matchrun::CompareFillPatterns(run, 0xA5, 0x5A);
    EXPECT_EQ(c.frames, 460u);
    EXPECT_EQ(c.desyncs, 0u) << c.report;
}

}  // namespace road_start_testing
