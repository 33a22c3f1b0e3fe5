// The character code road, on the fixture game from the image's entry point:
// the hub's extras start character code mode on a record naming the code
// slot of the roster's first character. The first start leaves the slot
// pending (read as locked); side 1 leaves the selection through its
// overlay's exit and starts the record again, which opens the slot; the
// character is chosen and the selection's exit steps its code on to seen.
// The road runs twice at once, one run per heap and stack fill, each in a
// process of its own, shared by the suite's checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/frontend/hub/menu_hub.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/records/game_modes.h"
#include "programs/matchrun/match_run.h"
#include "programs/matchrun/match_world.h"
#include "programs/matchrun/road_run.h"
#include "support/child_run.h"
#include "tests/determinism/image_file.h"
#include "tools/fixture_game/code_mode_files.h"
#include "tools/fixture_game/extras_files.h"
#include "tools/fixture_game/selection_overlay_files.h"

namespace code_mode_road_testing {

namespace flow = game::flow;
namespace fe = game::frontend;
using guest::GuestAddress;

constexpr uint32_t kMaxFrames = 3'000;
constexpr uint32_t kMaxModes = 24;
constexpr uint32_t kMaxNotes = 16;
constexpr uint32_t kNoteLength = 96;
constexpr int kFills[2] = {0xA5, 0x5A};

// What a child hands back (each frame's hash cut to its low 32 bits).
struct RoadSeen {
    bool ran = false;
    bool reachedEnd = false;
    char failure[160] = {};
    uint32_t frames = 0;
    uint32_t hashes[kMaxFrames] = {};
    int32_t modes[kMaxModes] = {};
    uint32_t modeCount = 0;
    int32_t gameMode = -1;
    uint32_t bouts = 0;
    char notes[kMaxNotes][kNoteLength] = {};
    uint32_t noteCount = 0;
};

RoadSeen RunRoad(int fill) {
    RoadSeen s;
    matchrun::RunOptions run;
    run.seed = 3;
    run.road = true;
    run.roadName = "code-mode";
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
    s.modeCount = static_cast<uint32_t>(std::min<size_t>(road.modes.size(), kMaxModes));
    for (uint32_t i = 0; i < s.modeCount; ++i) s.modes[i] = road.modes[i].value;
    s.gameMode = road.gameMode;
    s.bouts = static_cast<uint32_t>(road.bouts.size());
    for (const auto& note : road.notes)
        if (note.second.rfind("code mode: ", 0) == 0 && s.noteCount < kMaxNotes)
            note.second.copy(s.notes[s.noteCount++], kNoteLength - 1);
    return s;
}

std::vector<int32_t> Modes(const RoadSeen& s) { return {s.modes, s.modes + s.modeCount}; }
std::vector<std::string> Notes(const RoadSeen& s) { return {s.notes, s.notes + s.noteCount}; }

// The extras hold an always-open entry whose record begins character code
// mode and names the code slot; the selection's overlay page holds its back
// row, then the row that calls the front end's exit request.
TEST(CodeModeRoadData, TheExtrasEntryAndTheOverlayPageAreInTheImage) {
    fixture_image::ImageFile image;
    ASSERT_TRUE(image.Load(std::filesystem::path(matchrun::DefaultDataFolder()) / "default.xex"));
    const GuestAddress extras = image.Word(fe::kMenuHubSubTablesAddress + 4u * uint32_t(fixture::kExtrasList));
    const GuestAddress actions = image.Word(fe::kMenuHubActionTableWord);
    ASSERT_NE(extras, 0u);
    int found = 0;
    for (uint32_t i = 0; i < 32 && image.Word(extras + sizeof(fe::MenuHubEntry) * i) != 0; ++i) {
        const GuestAddress entry = extras + sizeof(fe::MenuHubEntry) * i;
        const uint16_t action = image.Half(entry + offsetof(fe::MenuHubEntry, action));
        const GuestAddress record = actions + sizeof(fe::MenuHubAction) * action;
        if (action > 12 &&
            int16_t(image.Half(record + offsetof(fe::MenuHubAction, kind))) == flow::kGameModeCharacterCode) {
            ++found;
            EXPECT_EQ(int16_t(image.Half(record + offsetof(fe::MenuHubAction, unlockSlot))), fixture::kCodeModeSlot);
        }
    }
    EXPECT_EQ(found, 1);
    const GuestAddress page = fe::kPage35Screen;
    EXPECT_EQ(image.Word(page + offsetof(fe::ScreenDescriptor, rowCount)), uint32_t(fixture::kSelectionOverlayRows));
    const GuestAddress rows = image.Word(page + offsetof(fe::ScreenDescriptor, entries));
    const auto kind = [&](int32_t row) {
        return image.Word(rows + sizeof(fe::MenuEntry) * uint32_t(row) + offsetof(fe::MenuEntry, kind));
    };
    EXPECT_EQ(kind(fixture::kSelectionOverlayContinueRow), uint32_t(fe::kRowBack));
    EXPECT_EQ(kind(fixture::kSelectionOverlayExitRow), uint32_t(fe::kRowCall));
    EXPECT_EQ(kind(fixture::kSelectionOverlayRows), uint32_t(fe::kRowEnd));
}

class CodeModeRoad : public ::testing::Test {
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
std::vector<RoadSeen>* CodeModeRoad::runs_ = nullptr;

// The code slot steps once a start of the record (locked, pending), the
// selection is left through its overlay's exit while the code reads locked,
// the second start opens it, and the chosen character's code is seen.
TEST_F(CodeModeRoad, TheSecondStartOpensTheCodeAndTheChoiceMarksItSeen) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    EXPECT_EQ(a.gameMode, flow::kGameModeCharacterCode);
    const std::vector<std::string> expected = {
        "code mode: the code slot's status is 0", "code mode: the hub's entry is started (start 1)",
        "code mode: the code slot's status is 1", "code mode: the selection's overlay opens",
        "code mode: the title is back",           "code mode: the hub's entry is started (start 2)",
        "code mode: the code slot's status is 2", "code mode: the code slot's status is 3",
    };
    EXPECT_EQ(Notes(a), expected);
    EXPECT_EQ(a.bouts, 0u) << "the choice leads to the character's presentation, not a match";
}

// The modes: the selection twice, the first left through the front end to
// the title, the second followed by the menu mode's presentation.
TEST_F(CodeModeRoad, TheSelectionIsLeftForTheTitleThenForThePresentation) {
    using namespace flow;
    const std::vector<int32_t> modes = Modes(A());
    const auto selection = std::find(modes.begin(), modes.end(), kFlowModeSelection);
    ASSERT_NE(selection, modes.end());
    EXPECT_EQ(std::vector<int32_t>(selection, modes.end()),
              (std::vector<int32_t>{kFlowModeSelection, kFlowModeFrontEnd, kFlowModeTitle, kFlowModeFrontEndEntry,
                                    kFlowModeSelection, kFlowModeMenu, kFlowModeSelection}));
}

TEST_F(CodeModeRoad, TwoFillsHashAlikeEveryFrame) {
    const RoadSeen& a = (*runs_)[0];
    const RoadSeen& b = (*runs_)[1];
    ASSERT_TRUE(a.ran && b.ran);
    ASSERT_EQ(a.frames, b.frames);
    for (uint32_t f = 0; f < a.frames; ++f) ASSERT_EQ(a.hashes[f], b.hashes[f]) << "frame " << f + 1;
    EXPECT_EQ(Notes(a), Notes(b));
}

}  // namespace code_mode_road_testing
