// The text-entry road on the fixture game, from the image's entry point:
// side 1 finds the hub's name entry by what the hub shows, the keyboard
// loads its textures and opens, a name is typed on its keys by pad and kept,
// and the hub begins the map mode on the named profile. The road runs twice
// at once, one run per heap and stack fill, each in a process of its own,
// shared by the suite's checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/records/game_modes.h"
#include "programs/matchrun/match_run.h"
#include "programs/matchrun/road_run.h"
#include "support/child_run.h"

namespace text_entry_road_testing {

namespace flow = game::flow;

constexpr uint32_t kMaxFrames = 3'000;
constexpr uint32_t kMaxSteps = 16;
constexpr uint32_t kMaxNotes = 16;
constexpr uint32_t kNoteChars = 120;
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
    uint32_t noteFrames[kMaxNotes] = {};
    char notes[kMaxNotes][kNoteChars] = {};
    uint32_t noteCount = 0;
    uint32_t boutCount = 0;
    int32_t gameMode = -1;
};

RoadSeen RunRoad(int fill) {
    RoadSeen s;
    matchrun::RunOptions run;
    run.seed = 1;
    run.road = true;
    run.roadName = "text-entry";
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
    s.noteCount = static_cast<uint32_t>(std::min<size_t>(road.notes.size(), kMaxNotes));
    for (uint32_t i = 0; i < s.noteCount; ++i) {
        s.noteFrames[i] = road.notes[i].first;
        road.notes[i].second.copy(s.notes[i], kNoteChars - 1);
    }
    s.boutCount = static_cast<uint32_t>(road.bouts.size());
    s.gameMode = road.gameMode;
    return s;
}

std::vector<int32_t> Modes(const RoadSeen& s) { return {s.modes, s.modes + s.modeCount}; }
// The frame of the first note that begins with `text`, 0 when none does.
uint32_t NoteFrame(const RoadSeen& s, std::string_view text) {
    for (uint32_t i = 0; i < s.noteCount; ++i)
        if (std::string_view(s.notes[i]).substr(0, text.size()) == text) return s.noteFrames[i];
    return 0;
}

class TextEntryRoad : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::vector<std::function<RoadSeen()>> runs;
        for (int fill : kFills) runs.push_back([fill] { return RunRoad(fill); });
        runs_ = new std::vector<RoadSeen>(guest::testing::RunInChildProcessesAtOnce<RoadSeen>(runs, 240));
    }
    static void TearDownTestSuite() {
        delete runs_;
        runs_ = nullptr;
    }
    static const RoadSeen& A() { return (*runs_)[0]; }
    static std::vector<RoadSeen>* runs_;
};
std::vector<RoadSeen>* TextEntryRoad::runs_ = nullptr;

// The keyboard opens only once its textures are in (the screen's resource
// has loaded archive 3's entry), takes the name, asks whether to keep it and
// closes on the answer, in that order, all over the hub (mode 40).
TEST_F(TextEntryRoad, TheKeyboardOpensTakesTheNameAndClosesInOrder) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    const char* steps[] = {"text entry: the keyboard's textures are loaded", "text entry: the keyboard takes the name",
                           "text entry: the name is asked to be kept", "text entry: the name is kept",
                           "text entry: the profile's name holds"};
    uint32_t last = 0;
    for (const char* step : steps) {
        SCOPED_TRACE(step);
        const uint32_t frame = NoteFrame(a, step);
        ASSERT_NE(frame, 0u);
        EXPECT_GT(frame, last);
        last = frame;
    }
    EXPECT_EQ(a.boutCount, 0u);
}

// The kept name leads on as the game's own way goes: the hub begins the
// map mode (game mode 14) on the profile and asks for the map's system hub,
// where the road ends; the title and the hub came before it.
TEST_F(TextEntryRoad, TheKeptNameBeginsTheMapModeOnTheProfile) {
    const RoadSeen& a = A();
    EXPECT_EQ(a.gameMode, flow::kGameModeMap);
    EXPECT_EQ(Modes(a),
              (std::vector<int32_t>{flow::kFlowModeBootLoad, flow::kFlowModeStartupScreen, flow::kFlowModeAfterStartup,
                                    flow::kFlowModeDefaultA, flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry,
                                    flow::kFlowModeSystemHub}));
    EXPECT_GT(a.modeCount, 0u);
    EXPECT_GT(a.frames, NoteFrame(a, "text entry: the name is kept"));
}

TEST_F(TextEntryRoad, TwoFillsHashAlikeEveryFrame) {
    const RoadSeen& a = (*runs_)[0];
    const RoadSeen& b = (*runs_)[1];
    ASSERT_TRUE(a.ran && b.ran);
    ASSERT_EQ(a.frames, b.frames);
    for (uint32_t f = 0; f < a.frames; ++f) ASSERT_EQ(a.hashes[f], b.hashes[f]) << "frame " << f + 1;
    EXPECT_EQ(Modes(a), Modes(b));
    ASSERT_EQ(a.noteCount, b.noteCount);
    for (uint32_t i = 0; i < a.noteCount; ++i) EXPECT_STREQ(a.notes[i], b.notes[i]);
}

}  // namespace text_entry_road_testing
