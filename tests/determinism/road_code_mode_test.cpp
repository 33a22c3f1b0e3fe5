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
#include <iterator>
#include <string>
#include <vector>

#include "game/frontend/hub/menu_hub.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/records/game_modes.h"
#include "programs/matchrun/match_run.h"
#include "programs/matchrun/match_world.h"
#include "programs/matchrun/road_run.h"
#include "tests/determinism/image_file.h"
#include "tests/determinism/road_kit.h"
#include "tools/fixture_game/code_mode_files.h"
#include "tools/fixture_game/extras_files.h"
#include "tools/fixture_game/selection_overlay_files.h"

namespace code_mode_road_testing {

namespace flow = game::flow;
namespace fe = game::frontend;
using guest::GuestAddress;
using namespace road_kit;

// What a child hands back (each frame's hash cut to its low 32 bits).
struct RoadSeen : RunSeen<3'000>, ModesSeen<24>, GameModeSeen, NotesSeen<16, 96> {
    uint32_t bouts = 0;
};

RoadSeen RunRoad(const char* name, int fill) {
    RoadSeen s;
    const matchrun::RoadResult road =
        matchrun::RunRoad(RoadOptions(name, fill, static_cast<uint32_t>(std::size(s.hashes))));
    Keep(road, s, "code mode: ");
    s.bouts = static_cast<uint32_t>(road.bouts.size());
    return s;
}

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

class CodeModeRoad : public RoadSuite<RoadSeen, RunRoad> {
protected:
    static void SetUpTestSuite() { Run("code-mode"); }
};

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

TEST_F(CodeModeRoad, TwoFillsHashAlikeEveryFrame) { ExpectTheFillsAgree(A(), B(), {.notes = true}); }

}  // namespace code_mode_road_testing
