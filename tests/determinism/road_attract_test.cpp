// The title left alone on the fixture game, from the image's entry point:
// the title's demo match of two computer fighters, the attract pictures its
// time limit leads to, side 1's press there bringing the title back, and a
// second demo that side 1's press during its fight leaves for the title. The
// road runs twice at once, one run per heap and stack fill, each in a process
// of its own, shared by the suite's checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/flow/match/character_tables.h"
#include "game/records/fighter_record.h"
#include "game/records/game_modes.h"
#include "game/records/image_constants.h"
#include "programs/matchrun/road_run.h"
#include "tests/determinism/image_file.h"
#include "tests/determinism/road_kit.h"
#include "tools/fixture_game/attract_files.h"
#include "tools/fixture_game/lancer_move_rules.h"

namespace attract_road_testing {

namespace flow = game::flow;
using guest::GuestAddress;
using namespace road_kit;

constexpr uint32_t kMaxFrames = 6'000;
constexpr uint32_t kMaxSteps = 32;
constexpr uint32_t kMaxBouts = 4;

using BoutSeen = road_kit::BoutSeen<>;

struct RoadSeen : RunSeen<kMaxFrames>, ModesSeen<kMaxSteps>, SceneStatesSeen<kMaxSteps>, BoutsSeen<kMaxBouts> {
    matchrun::RoadPictures pictures[kMaxSteps];
    uint32_t pictureCount = 0;
    uint32_t resultScreens = 0, selectionStates = 0, joins = 0;
};

RoadSeen RunAttractRoad(const char* name, int fill) {
    RoadSeen s;
    const matchrun::RoadResult road = matchrun::RunRoad(RoadOptions(name, fill, kMaxFrames));
    Keep(road, s);
    s.pictureCount = static_cast<uint32_t>(std::min<size_t>(road.pictures.size(), kMaxSteps));
    std::copy(road.pictures.begin(), road.pictures.begin() + s.pictureCount, s.pictures);
    s.resultScreens = static_cast<uint32_t>(road.resultScreens.size());
    s.selectionStates = static_cast<uint32_t>(road.selectionStates.size());
    s.joins = static_cast<uint32_t>(road.joins.size());
    return s;
}

// The frame mode `mode` started in for the `n`th time (1-based), or 0.
uint32_t ModeStart(const RoadSeen& s, int32_t mode, int n) {
    for (uint32_t i = 0; i < s.modeCount; ++i)
        if (s.modes[i] == mode && --n == 0) return s.modeFrames[i];
    return 0;
}
// The frame the `n`th fight (scene state 2) began in, or 0.
uint32_t FightStart(const RoadSeen& s, int n) {
    for (uint32_t i = 0; i < s.sceneStateCount; ++i)
        if (s.sceneStates[i] == flow::kSceneStateFight && --n == 0) return s.sceneStateFrames[i];
    return 0;
}

// ---- what the fixture's data says ---------------------------------------------------------

// The roster the demo cursors walk (read from the image).
std::vector<int16_t> Roster() {
    std::vector<int16_t> roster;
    for (int32_t i = 0; i < flow::kRosterSize; ++i)
        roster.push_back(
            static_cast<int16_t>(FixtureImage().Half(flow::kCharacterCodeTableAddress + 2 * static_cast<uint32_t>(i))));
    return roster;
}

bool HasInfoRecord(int16_t id) {
    using game::fight::CharacterInfoRecord;
    const GuestAddress info =
        game::fight::kCharacterInfoTableAddress + sizeof(CharacterInfoRecord) * static_cast<uint32_t>(id);
    return FixtureImage().Word(info + offsetof(CharacterInfoRecord, present)) != 0u;
}

// The roster holds each of its 25 character codes once, the characters with
// files first (the places a demo starts from); each of them is available in
// the title demo's and the showcase's columns of both availability tables,
// and the demo's times are in the image.
TEST(AttractRoadData, TheRosterTheAvailabilityAndTheDemosTimesAreInTheImage) {
    const fixture_image::ImageFile& image = FixtureImage();
    const std::vector<int16_t> roster = Roster();
    std::vector<int16_t> sorted = roster;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "each code once";
    EXPECT_GE(sorted.front(), 0);
    size_t withFiles = 0;
    while (withFiles < roster.size() && HasInfoRecord(roster[withFiles])) ++withFiles;
    EXPECT_GE(withFiles, 2u) << "a demo needs two characters";
    // After them only ids without files, or a character no demo draws (the
    // lancer, whom only its own road plays): in neither demo column.
    for (size_t i = withFiles; i < roster.size(); ++i) {
        if (!HasInfoRecord(roster[i])) continue;
        EXPECT_EQ(roster[i], fixture::kLancerCharacter) << "place " << i << ": the characters with files come first";
        for (GuestAddress table :
             {game::fight::kAvailabilityTableAddress, game::fight::kAlternateAvailabilityTableAddress})
            for (int column : {2, 3})
                EXPECT_EQ(
                    image.Byte(table + static_cast<uint32_t>(game::fight::kAvailabilityColumns * roster[i] + column)),
                    0u)
                    << "the lancer in column " << column;
    }
    for (size_t i = 0; i < withFiles; ++i) {
        SCOPED_TRACE("character " + std::to_string(roster[i]));
        for (GuestAddress table :
             {game::fight::kAvailabilityTableAddress, game::fight::kAlternateAvailabilityTableAddress})
            for (int column : {2, 3})
                EXPECT_EQ(
                    image.Byte(table + static_cast<uint32_t>(game::fight::kAvailabilityColumns * roster[i] + column)),
                    1u)
                    << "column " << column;
    }
    const fixture::DemoTimes& t = fixture::kAttractDemoTimes;
    const auto at = [&image](GuestAddress a) { return std::bit_cast<float>(image.Word(a)); };
    EXPECT_EQ(at(game::image::kAttractTimeLimit), t.limit);
    EXPECT_EQ(at(game::image::kAttractTimeStage5), t.lastLevels);
    EXPECT_EQ(at(game::image::kAttractTimeJump), t.decisionJump);
    EXPECT_LT(t.lastLevels, t.limit);
    EXPECT_LT(t.decisionJump, t.limit);
}

// ---- the title left alone ----------------------------------------------------------------

class AttractRoad : public RoadSuite<RoadSeen, RunAttractRoad> {
protected:
    static void SetUpTestSuite() { Run("attract"); }
};

// Nobody presses at the title: it sets up a demo match (no hub, no
// selection); the demo's time limit leads to the attract pictures, side 1's
// press there brings the title back, the title's next demo follows, and side
// 1's press during that demo's fight brings the title back a third time.
TEST_F(AttractRoad, TheTitleLeftAloneRunsItsDemoThePicturesAndComesBackOnAPress) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    EXPECT_STREQ(a.failure, "");
    using namespace flow;
    EXPECT_EQ(Modes(a), (std::vector<int32_t>{kFlowModeBootLoad, kFlowModeStartupScreen, kFlowModeAfterStartup,
                                              kFlowModeDefaultA, kFlowModeTitle, kFlowModeMatch, kFlowModePictures,
                                              kFlowModeTitle, kFlowModeMatch, kFlowModeTitle}));
    // A demo starts at its round start: no opening, no entrance, no round
    // decided, no result screen.
    EXPECT_EQ(SceneStates(a),
              (std::vector<int32_t>{kSceneStateIdle, kSceneStateRoundStart, kSceneStateFight, kSceneStateIdle,
                                    kSceneStateRoundStart, kSceneStateFight, kSceneStateIdle}));
    EXPECT_EQ(a.selectionStates, 0u);
    EXPECT_EQ(a.resultScreens, 0u);
    EXPECT_EQ(a.joins, 0u) << "a press in a demo seats nobody";
}

// Each demo is the computer's on both sides, in the challenger's game mode
// with the title demo's attract flag, on the first fighter's home stage; the
// second demo starts from the roster's next place.
TEST_F(AttractRoad, EachDemoIsTheComputersAndTheNextStartsFromTheRostersNextPlace) {
    const RoadSeen& a = A();
    ASSERT_EQ(a.boutCount, 2u);
    const std::vector<int16_t> roster = Roster();
    for (uint32_t i = 0; i < a.boutCount; ++i) {
        const BoutSeen& b = a.bouts[i];
        SCOPED_TRACE("demo " + std::to_string(i + 1));
        EXPECT_TRUE(b.computer[0]);
        EXPECT_TRUE(b.computer[1]);
        EXPECT_EQ(b.gameMode, flow::kGameModeChallenger);
        EXPECT_EQ(b.attract, 1);
        EXPECT_EQ(b.characters[0], roster[i]);
        EXPECT_NE(b.characters[1], b.characters[0]);
        EXPECT_EQ(b.roundCount, 0u);
        EXPECT_EQ(b.outcome, 0);
    }
    EXPECT_NE(a.bouts[0].stage, a.bouts[1].stage) << "each first fighter's own home stage";
}

// The first demo's fight runs to the demo's time limit, and the pictures
// follow and show; side 1's press on them brings the title back. The second
// demo's fight is left on side 1's press, long before its limit.
TEST_F(AttractRoad, TheLimitEndsTheFirstDemoAndAPressEndsThePicturesAndTheSecond) {
    const RoadSeen& a = A();
    const float limit = fixture::kAttractDemoTimes.limit;
    const uint32_t fight1 = FightStart(a, 1), pictures = ModeStart(a, flow::kFlowModePictures, 1);
    ASSERT_NE(fight1, 0u);
    ASSERT_NE(pictures, 0u);
    EXPECT_GE(pictures - fight1, static_cast<uint32_t>(limit));
    EXPECT_LT(pictures - fight1, static_cast<uint32_t>(limit) + 30) << "the pictures follow the limit at once";
    ASSERT_EQ(a.pictureCount, 1u);
    EXPECT_EQ(a.pictures[0].frame, pictures);
    EXPECT_EQ(a.pictures[0].first, 0);
    EXPECT_EQ(a.pictures[0].last, 0);
    // They show (both texture sets made of the front-end file's sections,
    // the demo's stage not waited for: the pictures' memory mode has no
    // stage arena) before the press, which leaves them before their end.
    EXPECT_GT(a.pictures[0].shownFrame, pictures);
    EXPECT_EQ(a.pictures[0].setsMade, 2);
    EXPECT_FALSE(a.pictures[0].runEnded);
    EXPECT_GT(ModeStart(a, flow::kFlowModeTitle, 2), a.pictures[0].shownFrame + 120);
    EXPECT_NE(ModeStart(a, flow::kFlowModeTitle, 2), 0u);
    const uint32_t fight2 = FightStart(a, 2), title3 = ModeStart(a, flow::kFlowModeTitle, 3);
    ASSERT_NE(fight2, 0u);
    ASSERT_NE(title3, 0u);
    EXPECT_GT(title3 - fight2, 200u) << "the press comes on the fight's frame 200";
    EXPECT_LT(title3 - fight2, static_cast<uint32_t>(limit)) << "the press, not the limit, ends the second demo";
    EXPECT_EQ(a.frames, title3);
}

TEST_F(AttractRoad, TwoFillsHashAlikeEveryFrame) {
    ExpectTheFillsAgree((*runs_)[0], (*runs_)[1], {.modes = true, .sceneStates = true});
}

}  // namespace attract_road_testing
