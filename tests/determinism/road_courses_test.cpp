// The course roads on the fixture game, from the image's entry point: the
// whole arcade course against the computer to its ending pictures, and the
// course a second player joins, through the challenger's match and back. Each road runs twice at once, one run per
// heap and stack fill, each in a process of its own, shared by its suite's
// checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/flow/match_rules/opponent_rules.h"
#include "game/opponent/cpu_records.h"
#include "game/records/game_state.h"
#include "game/flow/match/load_screen.h"
#include "game/flow/modes/attract_modes.h"
#include "game/flow/modes/element_screens.h"
#include "game/flow/modes/load_screens.h"
#include "game/flow/modes/picture_modes.h"
#include "game/flow/scene_records.h"
#include "game/flow/scenes/change_scenes.h"
#include "game/flow/scenes/character_scene.h"
#include "game/flow/scenes/countdown.h"
#include "game/flow/scenes/series_scenes.h"
#include "game/framework/framework_data.h"
#include "game/framework/task.h"
#include "game/frontend/hub/menu_hub.h"
#include "game/frontend/records/records_roll.h"
#include "game/main/game_main.h"
#include "game/records/image_constants.h"
#include "game/progress/unlocks/unlock_scene.h"
#include "game/records/fighter_record.h"
#include "game/records/game_modes.h"
#include "game/text/presentations/presentation_data.h"
#include "runtime/input/system_services.h"
#include "programs/matchrun/match_world.h"
#include "programs/matchrun/road_plan.h"
#include "programs/matchrun/road_run.h"
#include "tests/determinism/image_file.h"
#include "tests/determinism/mode_table.h"
#include "tests/determinism/road_kit.h"
#include "tools/fixture_game/course_files.h"
#include "game/progress/unlocks/unlock_table.h"
#include "tools/fixture_game/fight_files.h"
#include "tools/fixture_game/opponent_values.h"
#include "tools/fixture_game/locked_entries.h"
#include "tools/fixture_game/menu_files.h"
#include "tools/fixture_game/picture_files.h"
#include "tools/fixture_game/unlock_files.h"

namespace course_road_testing {

namespace flow = game::flow;
using guest::GuestAddress;
using guest::GuestPtr;
using namespace road_kit;

constexpr uint32_t kMaxFrames = 20'000;
constexpr uint32_t kMaxSteps = 64;
constexpr uint32_t kMaxSceneStates = 160;
constexpr uint32_t kMaxBouts = 10;
constexpr uint32_t kMaxRounds = 4;
// The stages the game fixes for the course's seventh step and for its
// special bout.
constexpr int32_t kStepSevenStage = 4;
constexpr int32_t kSpecialBoutStage = 11;

using BoutSeen = road_kit::BoutSeen<kMaxRounds>;

struct RoadSeen : RunSeen<kMaxFrames>,
                  ModesSeen<kMaxSteps>,
                  SceneStatesSeen<kMaxSceneStates>,
                  SelectionStatesSeen<kMaxSteps>,
                  BoutsSeen<kMaxBouts, kMaxRounds> {
    int32_t gameMode = -1;
    uint32_t joinCount = 0, joinFrame = 0, restartCount = 0, restartFrame = 0;
    int32_t joinSide = -1;
    // Side 2's computer opponent in the fights (scene state 2): the frames
    // its data was bound, the actions it started, the frames it walked in.
    uint32_t computerFrames = 0, computerActions = 0, computerWalkingIn = 0;
    bool computerValuesWritten = false;
    // The pictures mode's runs: what each was asked to show, when it showed
    // and whether it ran to its end.
    matchrun::RoadPictures pictures[4];
    uint32_t pictureCount = 0;
    matchrun::RoadUnlock unlocks[4];
    uint32_t unlockCount = 0;
    // The raw status of the course's unlock slot as the road ended.
    int32_t unlockStatusAtEnd = -1;
    // The opponent's values as the image's block gave them, the directory the
    // boot load resolved, and the computer's level in each step's fight.
    bool valuesFromImage = false;
    bool directoryResolved = false;
    int32_t computerLevels[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    // The character presentations that showed: the first one's character,
    // what it made, the first line of each text, the frames it showed and
    // finished in; and the most captions and sprites of its timeline
    // running at once in its mode, and the frames any ran.
    uint32_t presentationCount = 0;
    int32_t presentationCharacter = -1;
    bool presentationPicture = false, presentationTimeline = false;
    char presentationLines[4][48] = {};
    uint32_t presentationFrame = 0, presentationFinished = 0;
    uint32_t mostCaptions = 0, mostSprites = 0, captionFrames = 0, spriteFrames = 0;
    // The local date and time the game read in the road's first frame.
    bool localTimeSeen = false;
    zuk::input::LocalTime localTime;
};

// The presentation timeline's captions and sprites running in the task pool
// (in the character presentation's mode).
void CountPresentationTasks(RoadSeen& s) {
    const GuestAddress pool = guest::Load32(game::framework::kTaskPoolBlockWord);
    if (pool == 0) return;
    uint32_t captions = 0, sprites = 0;
    for (uint32_t i = 0; i < game::main::kMainTaskNodeCount; ++i) {
        const game::framework::TaskNode& node = *GuestPtr<game::framework::TaskNode>(
            pool + (i + 1) * static_cast<GuestAddress>(sizeof(game::framework::TaskNode)));
        if (game::framework::IsFreeTask(node)) continue;
        if (node.descriptor.Address() == game::text::kCaptionDescriptorAddress) ++captions;
        if (node.descriptor.Address() == game::text::kSpriteDescriptorAddress) ++sprites;
    }
    s.mostCaptions = std::max(s.mostCaptions, captions);
    s.mostSprites = std::max(s.mostSprites, sprites);
    if (captions != 0) ++s.captionFrames;
    if (sprites != 0) ++s.spriteFrames;
}

RoadSeen RunCourseRoad(const char* name, int fill) {
    RoadSeen s;
    matchrun::RunOptions run = RoadOptions(name, fill, kMaxFrames);
    bool sequenceRunning = false;
    run.afterFrame = [&s, &sequenceRunning](uint32_t) {
        constexpr int32_t kTowardOpponent = 4;
        if (!s.localTimeSeen) {
            s.localTimeSeen = true;
            s.localTime = zuk::input::GetLocalTime();
        }
        if (flow::GetModeControl()->currentMode == flow::kFlowModeMenu) CountPresentationTasks(s);
        const game::fight::FighterRecord& f = *game::fight::GetFighterRecord(1);
        const game::opponent::CpuControlRecord& r = *game::opponent::CpuRecordOf(1);
        if (flow::GetGameState()->sceneState != flow::kSceneStateFight || f.cpuDataLoaded == 0u) return;
        const int32_t bout = flow::GetGameState()->boutNumber;
        if (bout >= 1 && bout <= 8 && s.computerLevels[bout - 1] < 0) s.computerLevels[bout - 1] = r.level;
        ++s.computerFrames;
        const bool running = r.sequencePhase != 0;
        if (running && !sequenceRunning) ++s.computerActions;
        sequenceRunning = running;
        if (r.moveDirection == kTowardOpponent) ++s.computerWalkingIn;
    };
    const matchrun::RoadResult road = matchrun::RunRoad(run);
    for (const std::string& w : road.written)
        if (w.find("the computer opponent's values") != std::string::npos) s.computerValuesWritten = true;
    s.valuesFromImage = game::opponent::g_cpuImageData.bandLimitTable == fixture::kOpponentBandTableAddress;
    s.directoryResolved = guest::Load32(game::opponent::kCpuDataDirectoryAddress) != 0u;
    Keep(road, s);
    s.gameMode = road.gameMode;
    s.unlockCount = static_cast<uint32_t>(std::min<size_t>(road.unlocks.size(), 4));
    std::copy(road.unlocks.begin(), road.unlocks.begin() + s.unlockCount, s.unlocks);
    s.unlockStatusAtEnd = game::progress::GetSlotStatus(fixture::kCourseUnlockSlot, 1);
    s.pictureCount = static_cast<uint32_t>(std::min<size_t>(road.pictures.size(), 4));
    std::copy(road.pictures.begin(), road.pictures.begin() + s.pictureCount, s.pictures);
    s.presentationCount = static_cast<uint32_t>(road.presentations.size());
    if (!road.presentations.empty()) {
        const matchrun::RoadPresentation& p = road.presentations[0];
        s.presentationCharacter = p.character;
        s.presentationPicture = p.picture;
        s.presentationTimeline = p.timeline;
        s.presentationFrame = p.frame;
        s.presentationFinished = p.finishedFrame;
        for (size_t k = 0; k < p.firstLines.size() && k < 4; ++k)
            p.firstLines[k].copy(s.presentationLines[k], sizeof s.presentationLines[k] - 1);
    }
    s.joinCount = static_cast<uint32_t>(road.joins.size());
    if (!road.joins.empty()) {
        s.joinFrame = road.joins[0].frame;
        s.joinSide = road.joins[0].value;
    }
    s.restartCount = static_cast<uint32_t>(road.restarts.size());
    if (!road.restarts.empty()) s.restartFrame = road.restarts[0].frame;
    return s;
}

bool Passed(const RoadSeen& s, int32_t state) {
    return std::find(s.sceneStates, s.sceneStates + s.sceneStateCount, state) != s.sceneStates + s.sceneStateCount;
}

// Both fills' roads: one hash stream all the way, the same steps.
void ExpectTheFillsAgree(const RoadSeen& a, const RoadSeen& b) {
    road_kit::ExpectTheFillsAgree(a, b, {.modes = true, .sceneStates = true});
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(a.boutCount, b.boutCount);
    EXPECT_EQ(a.joinFrame, b.joinFrame);
}

// ---- what the fixture's data says ---------------------------------------------------------

// The hub's game modes' list holds an entry for every game mode a player
// starts from the hub, each naming a record of the action table that begins
// that game mode; no entry takes an action id the hub keeps for the online
// service's entries (12, 18..22), which would open the online dialog over it.
TEST(CourseRoadData, TheHubsGameModesListStartsEveryGameModeThroughItsOwnRecord) {
    const fixture_image::ImageFile& image = FixtureImage();
    using game::frontend::MenuHubAction;
    using game::frontend::MenuHubEntry;
    const GuestAddress list =
        image.Word(game::frontend::kMenuHubSubTablesAddress + 4 * static_cast<uint32_t>(fixture::kGameModesList));
    const GuestAddress actions = image.Word(game::frontend::kMenuHubActionTableWord);
    ASSERT_NE(list, 0u);
    ASSERT_NE(actions, 0u);
    std::vector<int32_t> modes;
    int locked = 0;
    for (uint32_t i = 0; i < 64; ++i) {
        const GuestAddress entry = list + sizeof(MenuHubEntry) * i;
        if (image.Word(entry + offsetof(MenuHubEntry, text)) == 0u) break;
        SCOPED_TRACE("entry " + std::to_string(i));
        const int16_t id = static_cast<int16_t>(image.Half(entry + offsetof(MenuHubEntry, action)));
        EXPECT_GT(id, 12) << "an action, not a sub-list";
        EXPECT_FALSE(id >= fixture::kFirstOnlineAction && id <= fixture::kLastOnlineAction) << id;
        const GuestAddress record = actions + sizeof(MenuHubAction) * static_cast<uint32_t>(id);
        const int16_t kind = static_cast<int16_t>(image.Half(record + offsetof(MenuHubAction, kind)));
        const int16_t mode = static_cast<int16_t>(image.Half(record + offsetof(MenuHubAction, mode)));
        if (i >= static_cast<uint32_t>(fixture::kGameModeEntryCount)) {
            // The locked entries past the game modes' own: each its unlock's
            // test, and the record of a game mode of the list.
            const uint32_t test = image.Word(entry + offsetof(MenuHubEntry, available));
            EXPECT_NE(test, fixture::kEntryAlwaysOpen);
            EXPECT_NE(test, 0u);
            EXPECT_GE(fixture::GameModeEntryIndex(static_cast<flow::GameMode>(kind)), 0) << "game mode " << kind;
            ++locked;
            continue;
        }
        EXPECT_EQ(image.Word(entry + offsetof(MenuHubEntry, available)), fixture::kEntryAlwaysOpen);
        EXPECT_EQ(kind, fixture::kGameModeEntries[i].mode);
        EXPECT_EQ(mode, fixture::kGameModeEntries[i].flowMode);
        // The arcade record names the unlock its course leads to; the team and
        // showcase records theirs, no other one.
        EXPECT_EQ(static_cast<int16_t>(image.Half(record + offsetof(MenuHubAction, unlockSlot))),
                  fixture::RecordUnlockSlot(fixture::kGameModeEntries[i].mode));
        modes.push_back(kind);
    }
    EXPECT_EQ(locked, fixture::LockedEntryCount());
    ASSERT_FALSE(modes.empty());
    EXPECT_EQ(modes[0], flow::kGameModeVersus) << "versus stays the first entry, where the versus road finds it";
    for (flow::GameMode m :
         {flow::kGameModeArcade, flow::kGameModeTimeAttack, flow::kGameModeVersus, flow::kGameModeTeam,
          flow::kGameModeTeamVersus, flow::kGameModeSurvival, flow::kGameModePractice, flow::kGameModeWatch,
          flow::kGameModeSparring, flow::kGameModeViewer, flow::kGameModeShowcase, flow::kGameModeCharacterCode,
          flow::kGameModeMap})
        EXPECT_NE(std::find(modes.begin(), modes.end(), m), modes.end()) << "game mode " << m;
}

// The scene states' handler table and the mode table's closing modes name
// the routines registered for those roles.
TEST(CourseRoadData, TheHandlerAndModeTablesNameTheRegisteredRoutines) {
    const fixture_image::ImageFile& image = FixtureImage();
    const struct {
        int32_t state;
        GuestAddress routine;
    } handlers[] = {
        {flow::kSceneStateCountdown, GUEST_ADDRESS_OF(flow::SceneStateCountdown)},
        {flow::kSceneStateGameEnd, GUEST_ADDRESS_OF(flow::RunLoadScreenScene)},
        {flow::kSceneStateCharacterScene, GUEST_ADDRESS_OF(flow::SceneStateCharacterScene)},
        {flow::kSceneStateFighterChange, GUEST_ADDRESS_OF(flow::SceneStateFighterChange)},
        {flow::kSceneStateSpecialBout, GUEST_ADDRESS_OF(flow::SceneStateSpecialBout)},
        {flow::kSceneState14, GUEST_ADDRESS_OF(flow::SceneStateFinale)},
        {flow::kSceneState15, GUEST_ADDRESS_OF(flow::SceneStatePlayerSpotlight)},
        {flow::kSceneStateModeEnd, GUEST_ADDRESS_OF(flow::SceneStateFixedStageLoad)},
        {flow::kSceneStatePresetEntrance, GUEST_ADDRESS_OF(flow::SceneStatePresetEntrance)},
    };
    for (const auto& h : handlers)
        EXPECT_EQ(image.Word(flow::kSceneStateHandlerTableAddress + 4 * static_cast<uint32_t>(h.state)), h.routine)
            << "scene state " << h.state;
    const fixture_image::ExpectedMode modes[] = {
        {flow::kFlowModeFrontEnd, GUEST_ADDRESS_OF(game::progress::UnlockSceneStart),
         GUEST_ADDRESS_OF(game::progress::UnlockSceneUpdate), GUEST_ADDRESS_OF(game::progress::UnlockSceneEnd)},
        {flow::kFlowModePictures, GUEST_ADDRESS_OF(flow::StartFrontEndLoad),
         GUEST_ADDRESS_OF(flow::UpdatePictureSequence), GUEST_ADDRESS_OF(flow::EndTextureSetPair)},
        {flow::kFlowModeMenu, GUEST_ADDRESS_OF(flow::StartElementScreenE), GUEST_ADDRESS_OF(flow::UpdateElementScreenE),
         0},
        {flow::kFlowModeAfterScreenE, GUEST_ADDRESS_OF(flow::StartMatchLoadScreen),
         GUEST_ADDRESS_OF(flow::UpdateLoadScreen), GUEST_ADDRESS_OF(flow::EndLoadScreen)},
        // The second default mode, which the pictures' end asks for: the
        // attract showcase (one entry: the closing modes add none for it).
        {flow::kFlowModeDefaultB, GUEST_ADDRESS_OF(flow::StartAttractShowcase),
         GUEST_ADDRESS_OF(flow::UpdateAttractShowcase), 0},
    };
    fixture_image::ExpectModeEntries(image, modes);
}

// The course's end in the image: the records screen's task classes name the
// routines registered for them (the roll's step, its header's slide and
// title, its time rows' window), the roll's values block is there with a
// pace that ends (its sweep rate and scroll speed above 0), and unlock slot
// 62's entry is of the fixture's kind and named by its text.
TEST(CourseRoadData, TheRecordsScreensClassesTheRollsValuesAndTheUnlocksEntryAreInTheImage) {
    const fixture_image::ImageFile& image = FixtureImage();
    namespace image_constants = game::image;
    const struct {
        GuestAddress at;
        uint32_t slot;
        GuestAddress routine;
    } classes[] = {
        {image_constants::kRecordsScreenDescriptor, 1, GUEST_ADDRESS_OF(game::frontend::UpdateRecordsRoll)},
        {image_constants::kScreenHeaderDescriptor, 1, GUEST_ADDRESS_OF(game::frontend::UpdateScreenHeaderSlide)},
        {image_constants::kScreenHeaderDescriptor, 3, GUEST_ADDRESS_OF(game::frontend::DrawScreenHeader)},
        {image_constants::kTimeRowDescriptor, 3, GUEST_ADDRESS_OF(game::frontend::DrawCaptionWindowWithCounts)},
    };
    for (const auto& c : classes)
        EXPECT_EQ(image.Word(c.at + 4 * c.slot), c.routine) << std::hex << c.at << " slot " << c.slot;
    ASSERT_EQ(image.Word(fixture::kPictureValuesAddress), fixture::kPictureValuesMagic);
    const auto rollFloat = [&image](size_t i) {
        const uint32_t w =
            image.Word(fixture::kPictureValuesAddress + fixture::kPictureValuesOffset + 4 * static_cast<uint32_t>(i));
        float f = 0.0f;
        std::memcpy(&f, &w, 4);
        return f;
    };
    EXPECT_GT(rollFloat(0), 0.0f) << "the sweep rate";
    EXPECT_GT(rollFloat(27), 0.0f) << "the scroll speed";
    const GuestAddress entry = game::progress::kUnlockEntryTableAddress +
                               sizeof(game::progress::UnlockEntry) * static_cast<uint32_t>(fixture::kCourseUnlockSlot);
    EXPECT_EQ(static_cast<int16_t>(image.Half(entry + offsetof(game::progress::UnlockEntry, kind))),
              fixture::kCourseUnlockKind);
    EXPECT_EQ(image.Word(entry + offsetof(game::progress::UnlockEntry, textId)), fixture::kCourseUnlockNameText);
}

// The arcade course's tables: a candidate row a drawn step with its one
// opponent, every fixture character's record naming the seventh step's
// character, and the opponents' home stages.
TEST(CourseRoadData, TheCourseTablesNameTheCoursesOpponentsAndStages) {
    const fixture_image::ImageFile& image = FixtureImage();
    using game::fight::CharacterInfoRecord;
    for (GuestAddress rows : {game::flow::kCourseCandidateRowsAddress, game::flow::kCourseCandidateRowsExtendedAddress})
        for (int step = 0; step < fixture::kArcadeDrawnSteps; ++step) {
            const GuestAddress row = rows + static_cast<uint32_t>(game::flow::kCourseCandidateRowLength * step);
            EXPECT_EQ(image.Byte(row), fixture::kArcadeOpponents[step]) << "step " << step + 1;
            for (int i = 1; i < game::flow::kCourseCandidateRowLength; ++i)
                EXPECT_GE(image.Byte(row + static_cast<uint32_t>(i)), game::flow::kSelectableCharacters);
        }
    for (int16_t id : fixture::kArcadeOpponents) {
        const GuestAddress info =
            game::fight::kCharacterInfoTableAddress + sizeof(CharacterInfoRecord) * static_cast<uint32_t>(id);
        EXPECT_NE(image.Word(info + offsetof(CharacterInfoRecord, present)), 0u) << id;
        EXPECT_EQ(static_cast<int16_t>(image.Half(info + offsetof(CharacterInfoRecord, courseStep7Character))),
                  fixture::kArcadeStepSevenCharacter);
        EXPECT_EQ(static_cast<int16_t>(image.Half(info + offsetof(CharacterInfoRecord, modeSetA))),
                  fixture::HomeStageOf(id));
    }
    EXPECT_EQ(image.Word(flow::kCharacterSceneTableAddress + offsetof(flow::CharacterSceneEntry, length)),
              static_cast<uint32_t>(fixture::kCharacterSceneFrames));
}

// The frame the first start of `mode` ran in, or 0.
uint32_t ModeStarted(const RoadSeen& s, int32_t mode) {
    for (uint32_t i = 0; i < s.modeCount; ++i)
        if (s.modes[i] == mode) return s.modeFrames[i];
    return 0;
}

// ---- the arcade course -------------------------------------------------------------------

class ArcadeRoad : public RoadSuite<RoadSeen, RunCourseRoad> {
protected:
    static void SetUpTestSuite() { Run("arcade"); }
};

// The hub's arcade entry begins game mode 1 and the course's selection; the
// course's bouts run in the match mode, bout after bout without the
// selection, until the character scene asks for it again; that selection
// takes side 1's presses (the match left behind none of its link pads), the
// match goes on to the course's end: the load screen, the front end's
// hand-over, the ending pictures, the default mode they ask for and, on
// side 1's press there, the title.
TEST_F(ArcadeRoad, TheHubsArcadeEntryLeadsThroughTheWholeCourseToItsEndingPictures) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    EXPECT_STREQ(a.failure, "");
    EXPECT_EQ(
        Modes(a),
        (std::vector<int32_t>{
            flow::kFlowModeBootLoad, flow::kFlowModeStartupScreen, flow::kFlowModeAfterStartup, flow::kFlowModeDefaultA,
            flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry, flow::kFlowModeSelection, flow::kFlowModeMatch,
            flow::kFlowModeSelection, flow::kFlowModeMatch, flow::kFlowModeMenu, flow::kFlowModeAfterScreenE,
            flow::kFlowModeFrontEnd, flow::kFlowModePictures, flow::kFlowModeDefaultB, flow::kFlowModeTitle}));
    EXPECT_EQ(a.gameMode, flow::kGameModeArcade);
    // The course's selections: side 1 alone chooses, the computer's side and
    // the stage are the course's (no stage list, states 4 and 5), the second
    // as the first.
    EXPECT_EQ(std::vector<int32_t>(a.selectionStates, a.selectionStates + a.selectionStateCount),
              (std::vector<int32_t>{0, 1, 2, 3, 8, 0, 1, 2, 3, 8}));
}

// The ending pictures: the arcade course's pair (0 to 0), both texture sets
// made of the front-end file's sections once the file is read (no stage
// holds them: the pictures' memory mode has no stage arena), and the records
// roll run through its rows to its end, which ends the run by itself and
// asks for the next default mode.
// Starting the course advanced the arcade record's unlock slot to pending;
// the unlock scene after the course announces it (its entry descriptor of
// the fixture's kind), side 1 confirms the announcement, the progress is
// saved and the scene leaves for the pictures.
TEST_F(ArcadeRoad, TheUnlockSceneAnnouncesTheSlotTheCourseLedTo) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.ran);
    ASSERT_EQ(a.unlockCount, 1u);
    EXPECT_EQ(a.unlocks[0].slot, fixture::kCourseUnlockSlot);
    const uint32_t scene = ModeStarted(a, flow::kFlowModeFrontEnd), pictures = ModeStarted(a, flow::kFlowModePictures);
    ASSERT_NE(scene, 0u);
    EXPECT_GE(a.unlocks[0].frame, scene);
    EXPECT_LT(a.unlocks[0].frame, pictures);
    EXPECT_GT(pictures - scene, 150u) << "the announcement's 140 frames and the confirm";
    EXPECT_EQ(a.unlockStatusAtEnd, 2) << "the announcement's start unlocked it";
}

// The finale's mode presents the player's character: once its picture file
// and text file are in, it shows character 3 (side 1's) with its picture and
// the first line of each of its four texts, its timeline runs the picture's
// sprite, the emblem's and the texts' lines as captions, and it plays to its
// end by itself, whereupon the screen leaves for the load screen (mode 15)
// within a few frames.
TEST_F(ArcadeRoad, TheFinalesModePresentsThePlayersCharacterWithItsPictureAndTexts) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.ran);
    ASSERT_EQ(a.presentationCount, 1u);
    EXPECT_EQ(a.presentationCharacter, 3);
    EXPECT_TRUE(a.presentationPicture);
    EXPECT_TRUE(a.presentationTimeline);
    EXPECT_STREQ(a.presentationLines[0], "A fighter of the fixture game");
    EXPECT_STREQ(a.presentationLines[1], "Its kick");
    EXPECT_STREQ(a.presentationLines[2], "It won the course");
    EXPECT_STREQ(a.presentationLines[3], "The end");
    const uint32_t mode = ModeStarted(a, flow::kFlowModeMenu), next = ModeStarted(a, flow::kFlowModeAfterScreenE);
    ASSERT_NE(mode, 0u);
    EXPECT_GT(a.presentationFrame, mode);
    EXPECT_GT(a.presentationFinished, a.presentationFrame + 270) << "it plays past its end time";
    EXPECT_LE(next, a.presentationFinished + 5);
    // Text 1's three lines run at once (from frames 10, 20 and 30); the
    // picture and the emblem run together from frame 100 to 150.
    EXPECT_GE(a.mostCaptions, 3u);
    EXPECT_EQ(a.mostSprites, 2u);
    EXPECT_GT(a.captionFrames, 150u);
    EXPECT_GT(a.spriteFrames, 150u);
}

// The local date and time the game reads on the road are the road's own
// (noon of Thursday the 31st of December 2026), not the host's: a date the
// game stamps would otherwise make two runs started a second apart hash apart.
TEST_F(ArcadeRoad, TheGameReadsTheRoadsOwnLocalTime) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.ran);
    ASSERT_TRUE(a.localTimeSeen);
    const zuk::input::LocalTime& t = a.localTime;
    EXPECT_EQ(t.year, 2026);
    EXPECT_EQ(t.month, 12);
    EXPECT_EQ(t.dayOfWeek, 4);
    EXPECT_EQ(t.day, 31);
    EXPECT_EQ(t.hour, 12);
    EXPECT_EQ(t.minute, 0);
    EXPECT_EQ(t.second, 0);
}

TEST_F(ArcadeRoad, TheEndingPicturesShowTheirSetsAndRunToTheirEnd) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.ran);
    ASSERT_EQ(a.pictureCount, 1u);
    const matchrun::RoadPictures& p = a.pictures[0];
    EXPECT_EQ(p.first, 0);
    EXPECT_EQ(p.last, 0);
    EXPECT_GT(p.shownFrame, p.frame);
    EXPECT_EQ(p.setsMade, 2);
    EXPECT_TRUE(p.runEnded);
}

// Each bout of the course: the opening, the entrance, one round fought to a
// knock-out, the finishing blow's replay, the decision, and the next bout
// prepared at once (scene state 0);
// after the sixth, the seventh step's bout opens with the character scene,
// which lasts its table's frames, once: after the selection the step's bout
// is fought, its win brings the fighter change and the last step's round,
// whose win sets up the special bout; the special bout's win closes the
// course (the preset entrance, the finale).
TEST_F(ArcadeRoad, EachBoutRunsItsStatesAndTheCourseEndsInTheFinale) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.ran);
    using namespace flow;
    const std::vector<int32_t> bout = {kSceneStateBoutOpening,  kSceneStateFighterEntrance, kSceneStateRoundStart,
                                       kSceneStateFight,        kSceneStateRoundResult,     kSceneStateReplay,
                                       kSceneStateRoundDecision};
    std::vector<int32_t> expected = {kSceneStateIdle};
    for (int b = 0; b < fixture::kArcadeDrawnSteps; ++b) {
        expected.insert(expected.end(), bout.begin(), bout.end());
        expected.push_back(kSceneStateIdle);
    }
    expected.push_back(kSceneStateCharacterScene);
    expected.push_back(kSceneStateIdle);
    expected.insert(expected.end(), bout.begin(), bout.end());
    for (int32_t s : {kSceneStateFighterChange, kSceneStateRoundStart, kSceneStateFight, kSceneStateRoundResult,
                      kSceneStateSpecialBout, kSceneStateIdle})
        expected.push_back(s);
    // The special bout's round goes to the clock: no replay, and its win leads
    // on at the round's result.
    expected.insert(expected.end(), bout.begin(), bout.begin() + 5);
    for (int32_t s : {kSceneStatePresetEntrance, kSceneState14, kSceneStateIdle}) expected.push_back(s);
    EXPECT_EQ(SceneStates(a), expected);
    const int32_t* scene = std::find(a.sceneStates, a.sceneStates + a.sceneStateCount, kSceneStateCharacterScene);
    ASSERT_LT(scene + 1, a.sceneStates + a.sceneStateCount);
    const size_t at = static_cast<size_t>(scene - a.sceneStates);
    EXPECT_EQ(a.sceneStateFrames[at + 1] - a.sceneStateFrames[at],
              static_cast<uint32_t>(fixture::kCharacterSceneFrames) + 1)
        << "the scene's length";
}

// The course's opponents are the course tables': one a step from the
// candidate rows, each on its own home stage, the computer on side 2; side 1
// (the grid's first character) presses on and wins every bout by a knock-out
// (round results 1 and 2) against the computer's play (outcome 3: the
// course goes on); the seventh step's character and the game's last
// character follow, the last on its fixed stage (the special bout, outcome 5:
// the course is won).
TEST_F(ArcadeRoad, TheCourseMeetsItsOpponentsOnTheirStagesAndSideOneWinsEachBout) {
    const RoadSeen& a = A();
    ASSERT_EQ(a.boutCount, static_cast<uint32_t>(fixture::kArcadeBouts));
    for (uint32_t i = 0; i < a.boutCount; ++i) {
        const BoutSeen& b = a.bouts[i];
        SCOPED_TRACE("bout " + std::to_string(i + 1));
        EXPECT_FALSE(b.computer[0]);
        EXPECT_TRUE(b.computer[1]);
        EXPECT_EQ(b.gameMode, flow::kGameModeArcade);
        if (i < static_cast<uint32_t>(fixture::kArcadeDrawnSteps)) {
            EXPECT_TRUE(b.rounds[0] == flow::kRoundResultEndOne || b.rounds[0] == flow::kRoundResultEndOneHealthy)
                << b.rounds[0];
            EXPECT_EQ(b.characters[1], fixture::kArcadeOpponents[i]);
            EXPECT_EQ(b.stage, fixture::HomeStageOf(fixture::kArcadeOpponents[i]));
            EXPECT_EQ(b.roundCount, 1u);
            EXPECT_EQ(b.outcome, 3);
        }
    }
    const BoutSeen& seventh = a.bouts[fixture::kArcadeDrawnSteps];
    EXPECT_EQ(seventh.characters[1], fixture::kArcadeStepSevenCharacter);
    EXPECT_EQ(seventh.stage, kStepSevenStage);
    EXPECT_EQ(seventh.roundCount, 2u) << "the step's round and the round after the fighter change";
    EXPECT_EQ(seventh.outcome, 3);
    const BoutSeen& special = a.bouts[fixture::kArcadeBouts - 1];
    EXPECT_EQ(special.characters[1], fixture::kArcadeLastCharacter);
    EXPECT_EQ(special.stage, kSpecialBoutStage);
    EXPECT_EQ(special.outcome, 5);
    EXPECT_EQ(special.rounds[0], flow::kRoundResultTimeUp) << "the special bout's round goes to the clock";
    EXPECT_NE(a.bouts[0].characters[0], -1);
    for (uint32_t i = 1; i < a.boutCount; ++i) EXPECT_EQ(a.bouts[i].characters[0], a.bouts[0].characters[0]);
}

// The computer plays side 2 in the course's fights on the opponent's values
// the window program and the headless world read from the image's block
// before the boot (the road writes none), at the level the course's table
// gives each step (the boot load resolves the opponent's directory from the
// resident file): with them it walks in and starts actions of its own.
TEST_F(ArcadeRoad, TheComputerPlaysSideTwoInTheFights) {
    const RoadSeen& a = A();
    EXPECT_FALSE(a.computerValuesWritten);
    EXPECT_TRUE(a.valuesFromImage);
    EXPECT_TRUE(a.directoryResolved);
    for (int step = 1; step <= 6; ++step)
        EXPECT_EQ(a.computerLevels[step - 1], fixture::OpponentLevelByRole(0, step - 1)) << "step " << step;
    EXPECT_GT(a.computerFrames, 0u);
    EXPECT_GT(a.computerActions, 0u);
    EXPECT_GT(a.computerWalkingIn, 0u);
}

TEST_F(ArcadeRoad, TwoFillsHashAlikeEveryFrame) { ExpectTheFillsAgree((*runs_)[0], (*runs_)[1]); }

// ---- a second player joins the course --------------------------------------------------------

class ChallengerRoad : public RoadSuite<RoadSeen, RunCourseRoad> {
protected:
    static void SetUpTestSuite() { Run("arcade-challenger"); }
};

// Pad 1's start during the course's first fight seats a second player on
// side 2 (the computer's until then): the game becomes a challenger's match
// (game mode 12) and, after the restart sequence, asks for the selection; no
// decision is booked for the bout left. The selection takes both pads'
// presses (side 2 chooses its cell, its level and the stage), the two people
// fight the challenger's match (its first round drawn, both standing), and its
// winner, side 1, goes back into the course against the computer, from the
// course's first opponent.
TEST_F(ChallengerRoad, ASecondPlayersStartTurnsTheCourseIntoAChallengersMatchAndBack) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    EXPECT_EQ(Modes(a),
              (std::vector<int32_t>{flow::kFlowModeBootLoad, flow::kFlowModeStartupScreen, flow::kFlowModeAfterStartup,
                                    flow::kFlowModeDefaultA, flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry,
                                    flow::kFlowModeSelection, flow::kFlowModeMatch, flow::kFlowModeSelection,
                                    flow::kFlowModeMatch}));
    EXPECT_EQ(a.gameMode, flow::kGameModeArcade);
    ASSERT_EQ(a.boutCount, 3u);
    const BoutSeen& left = a.bouts[0];
    EXPECT_TRUE(left.computer[1]) << "side 2 was the computer's when the bout opened";
    EXPECT_EQ(left.outcome, 0);
    EXPECT_EQ(left.roundCount, 0u);
    ASSERT_EQ(a.joinCount, 1u);
    EXPECT_EQ(a.joinSide, 1);
    EXPECT_GT(a.joinFrame, left.frame);
    EXPECT_LT(a.joinFrame, a.bouts[1].frame);
    EXPECT_EQ(a.restartCount, 1u);
    EXPECT_EQ(a.restartFrame, a.joinFrame) << "the join starts the restart sequence";
    // The challenger's selection: side 2's presses reach it, and the
    // challenger's match chooses its stage by pad (states 4 and 5).
    EXPECT_EQ(std::vector<int32_t>(a.selectionStates, a.selectionStates + a.selectionStateCount),
              (std::vector<int32_t>{0, 1, 2, 3, 8, 0, 1, 2, 3, 4, 5, 8}));
    const BoutSeen& match = a.bouts[1];
    EXPECT_EQ(match.gameMode, flow::kGameModeChallenger);
    EXPECT_FALSE(match.computer[0]);
    EXPECT_FALSE(match.computer[1]) << "both sides people's";
    EXPECT_EQ(match.outcome, 1) << "side 1 won the challenger's match";
    // Both stood through the first round: a draw on equal health, fought again.
    ASSERT_EQ(match.roundCount, 2u);
    EXPECT_EQ(match.rounds[0], flow::kRoundResultDrawTimeUp);
    EXPECT_EQ(match.rounds[1], flow::kRoundResultEndOne);
    EXPECT_TRUE(Passed(a, flow::kSceneStateTransition)) << "the match's second round";
    EXPECT_TRUE(Passed(a, flow::kSceneStateRoundDecision));
    const BoutSeen& back = a.bouts[2];
    EXPECT_EQ(back.gameMode, flow::kGameModeArcade);
    EXPECT_TRUE(back.computer[1]);
    EXPECT_EQ(back.characters[1], fixture::kArcadeOpponents[0]);
}

TEST_F(ChallengerRoad, TwoFillsHashAlikeEveryFrame) { ExpectTheFillsAgree((*runs_)[0], (*runs_)[1]); }

}  // namespace course_road_testing
