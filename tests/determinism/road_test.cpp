// The whole road on the fixture game, from the image's entry point: the boot
// modes, the title, the hub's versus entry, the selection with side 1 on pad
// 0 and side 2 joining on pad 1, and the match's start with what the pads
// chose, to the bout's opening. Two roads, one per heap and stack fill, each
// in a process of its own, shared by every check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/records/game_modes.h"
#include "programs/matchrun/road_run.h"
#include "support/child_run.h"
#include "tools/fixture_game/select_files.h"

namespace road_testing {

namespace flow = game::flow;

// The road's bound: a few frames past the bout's opening.
constexpr uint32_t kRoadFrames = 855;
constexpr uint32_t kMaxSteps = 64;

// What a child hands back.
struct RoadSeen {
    bool ran = false;
    bool stopped = false;
    uint32_t frames = 0;
    uint64_t hashes[kRoadFrames] = {};
    int32_t modes[kMaxSteps] = {};
    uint32_t modeCount = 0;
    int32_t sceneStates[kMaxSteps] = {};
    uint32_t sceneStateCount = 0;
    int32_t selectionStates[kMaxSteps] = {};
    uint32_t selectionStateCount = 0;
    uint32_t boutCount = 0;
    uint32_t boutFrame = 0;
    uint32_t matchFrame = 0;  // the frame mode 7 started in
    int32_t characters[2] = {-1, -1};
    int32_t stage = -1;
    int32_t gameMode = -1;
    uint32_t writtenCount = 0;
    char firstWritten[160] = {};
    // With a step callback: how often it was told a frame's work begins and
    // ends, and whether each call came in order (the end of frame n, then
    // the beginning of frame n + 1).
    uint32_t begins = 0, ends = 0;
    bool bracketsInOrder = true;
};

template <size_t N>
void CopySteps(int32_t (&to)[N], uint32_t& count, const std::vector<matchrun::RoadStep>& from) {
    count = static_cast<uint32_t>(std::min<size_t>(from.size(), N));
    for (uint32_t i = 0; i < count; ++i) to[i] = from[i].value;
}

// With `bracket`, the road's step callback notes each frame's beginning and end.
RoadSeen RunRoadInChild(int fill, bool bracket) {
    return guest::testing::RunInChildProcess<RoadSeen>([fill, bracket] {
        RoadSeen s;
        matchrun::RunOptions run;
        run.seed = 3;
        run.frames = kRoadFrames;
        run.road = true;
        run.world.fillByte = fill;
        run.marks = {0xA5, 0x5A};
        uint32_t last = 0;  // the last frame told
        bool lastWasEnd = false;
        if (bracket)
            run.aroundStep = [&](uint32_t frame, bool after) {
                // Frame 1 begins with the thread: its end comes first.
                const bool due =
                    after ? (lastWasEnd ? false : frame == (last == 0 ? 1 : last)) : lastWasEnd && frame == last + 1;
                if (!due) s.bracketsInOrder = false;
                (after ? s.ends : s.begins)++;
                last = frame;
                lastWasEnd = after;
            };
        const matchrun::RoadResult road = matchrun::RunRoad(run);
        s.ran = road.ran;
        s.stopped = !road.failure.empty();
        s.frames = static_cast<uint32_t>(std::min<size_t>(road.hashes.size(), kRoadFrames));
        std::copy(road.hashes.begin(), road.hashes.begin() + s.frames, s.hashes);
        CopySteps(s.modes, s.modeCount, road.modes);
        CopySteps(s.sceneStates, s.sceneStateCount, road.sceneStates);
        CopySteps(s.selectionStates, s.selectionStateCount, road.selectionStates);
        for (const matchrun::RoadStep& m : road.modes)
            if (m.value == flow::kFlowModeMatch && s.matchFrame == 0) s.matchFrame = m.frame;
        s.boutCount = static_cast<uint32_t>(road.bouts.size());
        if (!road.bouts.empty()) {
            s.boutFrame = road.bouts[0].frame;
            s.characters[0] = road.bouts[0].characters[0];
            s.characters[1] = road.bouts[0].characters[1];
            s.stage = road.bouts[0].stage;
        }
        s.gameMode = road.gameMode;
        s.writtenCount = static_cast<uint32_t>(road.written.size());
        if (!road.written.empty()) road.written[0].copy(s.firstWritten, sizeof s.firstWritten - 1);
        return s;
    });
}

class Road : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        a_ = new RoadSeen(RunRoadInChild(0xA5, false));
        b_ = new RoadSeen(RunRoadInChild(0x5A, true));
    }
    static void TearDownTestSuite() {
        delete a_;
        delete b_;
        a_ = b_ = nullptr;
    }
    static RoadSeen* a_;
    static RoadSeen* b_;
};
RoadSeen* Road::a_ = nullptr;
RoadSeen* Road::b_ = nullptr;

// The modes in the order the game asks for them, from the boot to the match,
// and the scene flow idle until the match's bout opens.
TEST_F(Road, TheRoadPassesTheModesFromTheBootToTheMatch) {
    ASSERT_TRUE(a_->ran);
    EXPECT_FALSE(a_->stopped);
    EXPECT_EQ(a_->frames, kRoadFrames);
    EXPECT_EQ(std::vector<int32_t>(a_->modes, a_->modes + a_->modeCount),
              (std::vector<int32_t>{flow::kFlowModeBootLoad, flow::kFlowModeStartupScreen, flow::kFlowModeAfterStartup,
                                    flow::kFlowModeDefaultA, flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry,
                                    flow::kFlowModeSelection, flow::kFlowModeMatch}));
    EXPECT_EQ(std::vector<int32_t>(a_->sceneStates, a_->sceneStates + a_->sceneStateCount),
              (std::vector<int32_t>{flow::kSceneStateIdle, flow::kSceneStateBoutOpening}));
    EXPECT_EQ(a_->gameMode, flow::kGameModeVersus);
    ASSERT_EQ(a_->boutCount, 1u);
    EXPECT_EQ(a_->boutFrame, a_->matchFrame + 1) << "the bout opens on the match's first frame";
}

// The selection runs every state of a choice made offline, in order: the
// set-up, the grid, the sides, the confirmation, the stage list, the carousel
// and the exit; never the online exchange.
TEST_F(Road, TheSelectionRunsItsOfflineStatesInOrder) {
    ASSERT_TRUE(a_->ran);
    EXPECT_EQ(std::vector<int32_t>(a_->selectionStates, a_->selectionStates + a_->selectionStateCount),
              (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 8}));
}

// The match brings in what the pads chose: side 2, joined on pad 1, took the
// cell it stood on (the grid's first); side 1 one of the grid's characters;
// the stage the page turned to on the stage list.
TEST_F(Road, TheMatchBringsInWhatThePadsChose) {
    ASSERT_TRUE(a_->ran);
    ASSERT_EQ(a_->boutCount, 1u);
    EXPECT_EQ(a_->characters[1], fixture::kGridCharacters[0]);
    EXPECT_NE(std::find(std::begin(fixture::kGridCharacters), std::end(fixture::kGridCharacters), a_->characters[0]),
              std::end(fixture::kGridCharacters))
        << "side 1's character " << a_->characters[0];
    EXPECT_EQ(a_->stage, 1);
}

// What the road writes itself is named: the motion scripts' host-side place.
TEST_F(Road, TheRoadNamesWhatItWritesItself) {
    ASSERT_TRUE(a_->ran);
    ASSERT_EQ(a_->writtenCount, 1u);
    EXPECT_NE(std::string(a_->firstWritten).find("motion scripts"), std::string::npos) << a_->firstWritten;
}

// A step callback is told the end of every frame and the beginning of
// every frame after the first, in order; the road with it (the second fill's)
// hashes as the road without it (below).
TEST_F(Road, TheStepCallbackBracketsEveryFrameInOrder) {
    ASSERT_TRUE(b_->ran);
    EXPECT_EQ(b_->ends, kRoadFrames);
    EXPECT_EQ(b_->begins, kRoadFrames - 1);
    EXPECT_TRUE(b_->bracketsInOrder);
    EXPECT_EQ(a_->ends + a_->begins, 0u) << "a road without a callback tells nobody";
}

// Two fills: one hash stream all the way, and the same steps.
TEST_F(Road, TwoFillsHashAlikeEveryFrame) {
    ASSERT_TRUE(a_->ran);
    ASSERT_TRUE(b_->ran);
    ASSERT_EQ(a_->frames, b_->frames);
    for (uint32_t f = 0; f < a_->frames; ++f) ASSERT_EQ(a_->hashes[f], b_->hashes[f]) << "frame " << f + 1;
    EXPECT_EQ(a_->matchFrame, b_->matchFrame);
    EXPECT_EQ(a_->selectionStateCount, b_->selectionStateCount);
}

}  // namespace road_testing
