// The settings roads on the fixture game, from the image's entry point: side
// 1 opens the hub's settings screens one after another, changes each one's
// setting and leaves it, then plays a versus bout under what it changed (the
// round time chosen on the option list; the preset chosen on the pad
// configuration, which gives X the kick). Each road runs twice at once, one
// run per heap and stack fill, each in a process of its own, shared by the
// suite's checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "game/frontend/hub/menu_hub.h"
#include "game/frontend/list_records.h"
#include "game/frontend/settings/pad_config.h"
#include "game/records/game_modes.h"
#include "programs/matchrun/match_world.h"
#include "programs/matchrun/road_run.h"
#include "tests/determinism/image_file.h"
#include "tests/determinism/road_kit.h"
#include "tools/fixture_game/settings_files.h"

namespace settings_road_testing {

namespace flow = game::flow;
namespace fe = game::frontend;
using guest::GuestAddress;
using namespace road_kit;

constexpr uint32_t kMaxFrames = 2'500;
constexpr uint32_t kMaxModes = 16;
constexpr uint32_t kNoteBytes = 4'096;

struct RoadSeen : RunSeen<kMaxFrames>, ModesSeen<kMaxModes>, NoteTextSeen<kNoteBytes> {
    uint32_t bouts = 0;
};

RoadSeen RunSettingsRoad(const char* name, int fill) {
    RoadSeen s;
    const matchrun::RoadResult road = matchrun::RunRoad(RoadOptions(name, fill, kMaxFrames));
    Keep(road, s);
    s.bouts = static_cast<uint32_t>(road.bouts.size());
    return s;
}

std::vector<std::string> Notes(const RoadSeen& s) {
    std::vector<std::string> lines;
    std::string all(s.notes);
    for (size_t at = 0; at < all.size();) {
        const size_t end = all.find('\n', at);
        lines.push_back(all.substr(at, end - at));
        at = end == std::string::npos ? all.size() : end + 1;
    }
    return lines;
}
// The position of the first note that begins with `text`, or -1.
int NoteAt(const RoadSeen& s, const std::string& text) {
    const std::vector<std::string> lines = Notes(s);
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind(text, 0) == 0) return static_cast<int>(i);
    return -1;
}

// ---- what the fixture's data says ---------------------------------------------------------

// The settings' sub-list names an action record of each screen's kind, in
// order; the option list's first record publishes the versus time setting,
// starting at the fixture's versus time; the preset the controller road picks
// gives X the kick where preset 0 gives it the jab.
TEST(SettingsRoadData, TheSubListTheRoundTimeAndThePresetsAreInTheImage) {
    const fixture_image::ImageFile& image = FixtureImage();
    const GuestAddress list = image.Word(fe::kMenuHubSubTablesAddress + 4u * uint32_t(fixture::kSettingsList));
    ASSERT_NE(list, 0u);
    const GuestAddress actions = image.Word(fe::kMenuHubActionTableWord);
    for (int32_t i = 0; i < fixture::kSettingsEntryCount; ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        const GuestAddress entry = list + sizeof(fe::MenuHubEntry) * uint32_t(i);
        const int16_t action = static_cast<int16_t>(image.Half(entry + offsetof(fe::MenuHubEntry, action)));
        ASSERT_GT(action, 12);
        EXPECT_EQ(static_cast<int16_t>(image.Half(actions + sizeof(fe::MenuHubAction) * uint32_t(action) +
                                                  offsetof(fe::MenuHubAction, kind))),
                  fixture::kSettingsKinds[i]);
    }
    EXPECT_EQ(image.Word(list + sizeof(fe::MenuHubEntry) * fixture::kSettingsEntryCount), 0u) << "the end entry";
    const GuestAddress record = fe::kOptionRecordTableAddress + fe::kListRecordSize * fixture::kRoundTimeRecord;
    const GuestAddress values = image.Word(record + offsetof(fe::ListRecord, valueSource));
    const GuestAddress targets = image.Word(record + offsetof(fe::ListRecord, targetList));
    EXPECT_EQ(image.Word(values), static_cast<uint32_t>(fixture::kRoundTimeValues[0]));
    EXPECT_EQ(image.Word(values + 4), static_cast<uint32_t>(fixture::kRoundTimeValues[1]));
    const GuestAddress versusTimer = image.Word(targets);
    EXPECT_EQ(image.Word(targets + 4), 0u);
    EXPECT_EQ(image.Word(versusTimer), static_cast<uint32_t>(fixture::kRoundTimeValues[0]))
        << "index 0 is the time the versus road plays";
    const auto xButton = [&image](int32_t preset) { return image.Byte(fe::PadPreset(0, preset).Address() + 2); };
    EXPECT_EQ(xButton(0), 4u) << "preset 0: X jabs";
    EXPECT_EQ(xButton(fixture::kSwappedPreset), 1u) << "the road's preset: X kicks";
}

// ---- the roads ---------------------------------------------------------------------------

class SettingsRoads : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        runs_ = new std::vector<RoadSeen>(
            RunWithBothFills<RoadSeen>(RunSettingsRoad, {"settings", "controller", "controller-back"}));
    }
    static void TearDownTestSuite() {
        delete runs_;
        runs_ = nullptr;
    }
    static const RoadSeen& Settings(int fill = 0) { return (*runs_)[static_cast<size_t>(fill)]; }
    static const RoadSeen& Controller(int fill = 0) { return (*runs_)[2 + static_cast<size_t>(fill)]; }
    static const RoadSeen& ControllerBack(int fill = 0) { return (*runs_)[4 + static_cast<size_t>(fill)]; }
    static std::vector<RoadSeen>* runs_;
};
std::vector<RoadSeen>* SettingsRoads::runs_ = nullptr;

// Both roads end where their plans end them (the versus bout fought a while
// after the settings), from the title through the hub, the selection and the
// match, and the two fills agree every frame.
TEST_F(SettingsRoads, EachRoadEndsInItsVersusBoutAndBothFillsAgreeEveryFrame) {
    for (int road = 0; road < 2; ++road) {
        const RoadSeen& a = road == 0 ? Settings(0) : Controller(0);
        const RoadSeen& b = road == 0 ? Settings(1) : Controller(1);
        SCOPED_TRACE(road == 0 ? "settings" : "controller");
        ASSERT_TRUE(a.ran);
        ASSERT_TRUE(b.ran);
        EXPECT_TRUE(a.reachedEnd) << a.failure;
        EXPECT_STREQ(a.failure, "");
        using namespace flow;
        EXPECT_EQ(
            std::vector<int32_t>(a.modes, a.modes + a.modeCount),
            (std::vector<int32_t>{kFlowModeBootLoad, kFlowModeStartupScreen, kFlowModeAfterStartup, kFlowModeDefaultA,
                                  kFlowModeTitle, kFlowModeFrontEndEntry, kFlowModeSelection, kFlowModeMatch}));
        EXPECT_EQ(a.bouts, 1u);
        ASSERT_EQ(a.frames, b.frames);
        for (uint32_t f = 0; f < a.frames; ++f) ASSERT_EQ(a.hashes[f], b.hashes[f]) << "frame " << f + 1;
    }
}

// Each settings screen opens over the hub, takes a change of its setting and
// closes, in the sub-list's order, each before the next opens; the pages with
// a defaults row (the option list, the pad page, the audio options) run it
// first.
TEST_F(SettingsRoads, EverySettingsScreenOpensTakesAChangeAndClosesInTurn) {
    const RoadSeen& a = Settings();
    const char* const screens[] = {"the option list",   "the single option",       "the pad configuration",
                                   "the audio options", "the confirmation dialog", "the calibration screen"};
    int last = -1;
    for (const char* screen : screens) {
        SCOPED_TRACE(screen);
        const std::string name = std::string("settings: ") + screen;
        const int opens = NoteAt(a, name + " opens over the hub");
        const int changes = NoteAt(a, name + " changes its setting");
        const int closes = NoteAt(a, name + " has closed");
        EXPECT_GT(opens, last);
        EXPECT_GT(changes, opens);
        EXPECT_GT(closes, changes);
        last = closes;
    }
    EXPECT_EQ(NoteAt(a, "settings: the option list changes its setting from 0 to 1"),
              NoteAt(a, "settings: the option list changes"));
    EXPECT_EQ(NoteAt(a, "settings: the calibration screen took no change"), -1);
    // The pages with a defaults row have it confirmed before the change.
    for (const char* screen : {"the option list", "the pad configuration", "the audio options"}) {
        SCOPED_TRACE(screen);
        const int defaults = NoteAt(a, std::string("settings: the defaults row of ") + screen + " is confirmed");
        EXPECT_GT(defaults, NoteAt(a, std::string("settings: ") + screen + " opens over the hub"));
        EXPECT_LT(defaults, NoteAt(a, std::string("settings: ") + screen + " changes its setting"));
    }
}

// The round time chosen on the option list is the time the next versus
// bout's rounds run; the controller road leaves it at the fixture's time.
TEST_F(SettingsRoads, TheChosenRoundTimeIsTheNextBoutsRoundTime) {
    EXPECT_GE(NoteAt(Settings(), "settings: the versus bout's rounds run " +
                                     std::to_string(fixture::kRoundTimeValues[1]) + " seconds"),
              0);
    EXPECT_GE(NoteAt(Controller(), "settings: the versus bout's rounds run " +
                                       std::to_string(fixture::kRoundTimeValues[0]) + " seconds"),
              0);
}

// The voices' volume chosen on the audio options (a step up from 2 to 3) is
// the level the sound gives its voices' channel (a quarter a step) in the
// next bout; the controller road leaves it at 2.
TEST_F(SettingsRoads, TheChosenVoicesVolumeIsTheVoicesChannelLevel) {
    EXPECT_GE(NoteAt(Settings(), "settings: the audio options changes its setting from 2 to 3"), 0);
    EXPECT_GE(NoteAt(Settings(), "settings: the voices' channel level is 0.75"), 0);
    EXPECT_GE(NoteAt(Controller(), "settings: the voices' channel level is 0.50"), 0);
}

// The preset chosen on the pad configuration is pad 1's in the next bout:
// its X is bound to the kick's button, and side 1's X presses kick; the
// vibration switched on (whose pulse has no pattern here) is stored too.
TEST_F(SettingsRoads, TheChosenPresetIsPadOnesInTheNextBoutAndItsXKicks) {
    for (const RoadSeen* s : {&Settings(), &Controller()}) {
        EXPECT_GE(NoteAt(*s, "settings: pad 1's preset " + std::to_string(fixture::kSwappedPreset) +
                                 ", its X bound to button 1, vibration 1"),
                  0);
        EXPECT_GE(NoteAt(*s, "settings: the pad configuration changes its second row from 0 to 1"), 0);
        EXPECT_GE(NoteAt(*s, "settings: side 1's X gives the kick"), 0);
        EXPECT_EQ(NoteAt(*s, "settings: side 1's X gives the jab"), -1);
    }
}

// A back while the pad page still opens (the menu takes no input yet) is
// answered by the page's own task: with every function bound the page closes
// at once, before any row changed, and the road ends in the hub, where the
// two fills agree every frame.
TEST_F(SettingsRoads, ABackWhileThePadPageOpensClosesItAtOnce) {
    const RoadSeen& a = ControllerBack(0);
    const RoadSeen& b = ControllerBack(1);
    ASSERT_TRUE(a.ran);
    ASSERT_TRUE(b.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    using namespace flow;
    EXPECT_EQ(std::vector<int32_t>(a.modes, a.modes + a.modeCount),
              (std::vector<int32_t>{kFlowModeBootLoad, kFlowModeStartupScreen, kFlowModeAfterStartup, kFlowModeDefaultA,
                                    kFlowModeTitle, kFlowModeFrontEndEntry}));
    const int opens = NoteAt(a, "settings: the pad configuration opens over the hub");
    const int left = NoteAt(a, "settings: the pad configuration is left as it opens");
    const int closes = NoteAt(a, "settings: the pad configuration has closed");
    EXPECT_GE(opens, 0);
    EXPECT_GT(left, opens);
    EXPECT_GT(closes, left);
    EXPECT_EQ(NoteAt(a, "settings: the pad configuration changes"), -1);
    EXPECT_EQ(a.bouts, 0u);
    ASSERT_EQ(a.frames, b.frames);
    for (uint32_t f = 0; f < a.frames; ++f) ASSERT_EQ(a.hashes[f], b.hashes[f]) << "frame " << f + 1;
}

}  // namespace settings_road_testing
