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
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "game/frontend/hub/menu_hub.h"
#include "game/frontend/text_entry/blocked_words.h"
#include "game/records/game_modes.h"
#include "game/records/image_constants.h"
#include "programs/matchrun/road_run.h"
#include "tests/determinism/image_file.h"
#include "tests/determinism/road_kit.h"
#include "tools/fixture_game/extras_files.h"
#include "tools/fixture_game/text_entry_files.h"

namespace text_entry_road_testing {

namespace flow = game::flow;
namespace fe = game::frontend;
using guest::GuestAddress;
using namespace road_kit;

constexpr uint32_t kMaxFrames = 3'000;
constexpr uint32_t kMaxSteps = 16;
constexpr uint32_t kMaxNotes = 16;
constexpr uint32_t kNoteChars = 120;

struct RoadSeen : RunSeen<kMaxFrames>, ModesSeen<kMaxSteps>, NotesSeen<kMaxNotes, kNoteChars> {
    uint32_t boutCount = 0;
    int32_t gameMode = -1;
};

RoadSeen RunRoad(const char* name, int fill) {
    RoadSeen s;
    const matchrun::RoadResult road = matchrun::RunRoad(RoadOptions(name, fill, kMaxFrames, 1));
    Keep(road, s);
    s.boutCount = static_cast<uint32_t>(road.bouts.size());
    s.gameMode = road.gameMode;
    return s;
}

// The name entry's data as the image holds it: an entry of the extras' list,
// always open, whose record is of kind -7 (other pieces' records of the
// action table must leave it so), the keyboard's values block in its place
// and sizes, and the blocked word in the second list, that list ended.
TEST(TextEntryRoadData, TheExtrasHoldTheNameEntryAndTheKeyboardsValues) {
    const fixture_image::ImageFile& image = FixtureImage();
    const GuestAddress list =
        image.Word(fe::kMenuHubSubTablesAddress + 4 * static_cast<uint32_t>(fixture::kExtrasList));
    const GuestAddress actions = image.Word(fe::kMenuHubActionTableWord);
    ASSERT_NE(list, 0u);
    ASSERT_NE(actions, 0u);
    uint32_t found = 0;
    for (uint32_t i = 0; i < 32 && image.Word(list + sizeof(fe::MenuHubEntry) * i) != 0u; ++i) {
        const GuestAddress entry = list + sizeof(fe::MenuHubEntry) * i;
        if (image.Word(entry + offsetof(fe::MenuHubEntry, text)) != fixture::kTextEntryLabel) continue;
        ++found;
        const uint32_t id = image.Word(entry + offsetof(fe::MenuHubEntry, action)) >> 16;
        EXPECT_GT(id, 12u) << "an action record, not a sub-list";
        EXPECT_NE(image.Word(entry + offsetof(fe::MenuHubEntry, available)), 0u);
        const GuestAddress record = actions + sizeof(fe::MenuHubAction) * id;
        EXPECT_EQ(static_cast<int16_t>(image.Half(record + offsetof(fe::MenuHubAction, kind))),
                  fixture::kTextEntryActionKind);
        EXPECT_EQ(static_cast<int16_t>(image.Half(record + offsetof(fe::MenuHubAction, unlockSlot))), -1);
    }
    EXPECT_EQ(found, 1u) << "one name entry in the extras";

    const GuestAddress values = image.Word(fixture::kTextEntryValuesWord);
    ASSERT_NE(values, 0u);
    EXPECT_EQ(image.Word(values), fixture::kTextEntryValuesMagic);
    EXPECT_EQ(image.Word(values + 4), sizeof(fe::EntryScreenImageData));
    EXPECT_EQ(image.Word(values + 8), sizeof(fe::TextEntryImageData));
    EXPECT_EQ(image.Word(values + 12), sizeof(fe::KeyboardPanelImageData));
    EXPECT_EQ(image.Word(values + 16), sizeof(fe::TextFieldImageData));
    EXPECT_EQ(image.Word(values + 20), sizeof(fe::ScreenSpriteImageData));

    const GuestAddress word = image.Word(fe::kBlockedWordList2Address);
    ASSERT_NE(word, 0u);
    std::string blocked;
    for (uint32_t k = 0; k < 16 && image.Byte(word + k) != 0; ++k) blocked += static_cast<char>(image.Byte(word + k));
    EXPECT_EQ(blocked, fixture::kTextEntryBlockedWord);
    EXPECT_EQ(image.Word(fe::kBlockedWordList2Address + 4), 0u) << "the list's end";
}

class TextEntryRoad : public RoadSuite<RoadSeen, RunRoad> {
protected:
    static void SetUpTestSuite() { Run("text-entry"); }
};

// The keyboard opens only once its textures are in (the screen's resource
// has loaded archive 3's entry), takes a text, refuses the fixture's blocked
// word with its notice and takes the name after it, asks whether to keep it
// and closes on the answer, in that order, all over the hub (mode 40).
TEST_F(TextEntryRoad, TheKeyboardOpensTakesTheNameAndClosesInOrder) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    const char* steps[] = {"text entry: the keyboard's textures are loaded",
                           "text entry: the keyboard takes the name",
                           "text entry: the blocked word is refused",
                           "text entry: the name is asked to be kept",
                           "text entry: the name is kept",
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
    ExpectTheFillsAgree(a, b, {.modes = true});
    if (HasFatalFailure()) return;
    ASSERT_EQ(a.noteCount, b.noteCount);
    for (uint32_t i = 0; i < a.noteCount; ++i) EXPECT_STREQ(a.notes[i], b.notes[i]);
}

class TextEntryDefaultRoad : public RoadSuite<RoadSeen, RunRoad> {
protected:
    static void SetUpTestSuite() { Run("text-entry-default"); }
};

// The entry ended with nothing typed: no refusal, the screen gives the
// entry its default name (the buffer cleared and refilled) before it asks,
// the answer keeps it, and the hub goes on to the map mode as after a
// typed name.
TEST_F(TextEntryDefaultRoad, TheEmptyEntryIsGivenTheDefaultNameAndKept) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    EXPECT_EQ(NoteFrame(a, "text entry: the blocked word is refused"), 0u);
    const uint32_t offered = NoteFrame(a, "text entry: the empty name is given the screen's default name");
    ASSERT_NE(offered, 0u);
    EXPECT_GT(offered, NoteFrame(a, "text entry: the keyboard takes the name"));
    EXPECT_GE(NoteFrame(a, "text entry: the name is asked to be kept"), offered);
    EXPECT_GT(NoteFrame(a, "text entry: the name is kept"), offered);
    EXPECT_EQ(a.gameMode, flow::kGameModeMap);
    EXPECT_EQ(a.boutCount, 0u);
}

TEST_F(TextEntryDefaultRoad, TwoFillsHashAlikeEveryFrame) {
    const RoadSeen& a = (*runs_)[0];
    const RoadSeen& b = (*runs_)[1];
    ExpectTheFillsAgree(a, b, {.modes = true});
    if (HasFatalFailure()) return;
    ASSERT_EQ(a.noteCount, b.noteCount);
    for (uint32_t i = 0; i < a.noteCount; ++i) EXPECT_STREQ(a.notes[i], b.notes[i]);
}

}  // namespace text_entry_road_testing
