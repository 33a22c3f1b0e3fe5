// The practice and watching roads on the fixture game, from the image's entry
// point: practice with its pause menu, its move list and its hit markers, left
// for the title; the character viewer with its pages and its free look, left
// for the selection; a watched bout to its outcome; sparring through its
// stage list into the fight and out by its pause menu; and the showcase up to
// its own scene state. Each road runs twice at once, one run per heap and stack fill,
// each in a process of its own, shared by its suite's checks.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/flow/move_list/move_list_screen.h"
#include "game/flow/practice/practice_mode.h"
#include "game/flow/viewer/character_viewer.h"
#include "game/flow/scene_records.h"
#include "game/flow/modes/job_modes.h"
#include "game/flow/modes/mode_control.h"
#include "game/frontend/hub/menu_hub.h"
#include "game/frontend/in_match/match_screens.h"
#include "game/frontend/in_match/mode_choice.h"
#include "game/frontend/in_match/mode_choice_notices.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/records/fighter_record.h"
#include "game/records/game_modes.h"
#include "game/records/image_constants.h"
#include "programs/matchrun/match_world.h"
#include "programs/matchrun/road_plan.h"
#include "programs/matchrun/road_run.h"
#include "tests/determinism/image_file.h"
#include "tests/determinism/mode_table.h"
#include "tests/determinism/road_kit.h"
#include "tools/fixture_game/extras_files.h"
#include "tools/fixture_game/gallery_files.h"
#include "tools/fixture_game/menu_files.h"
#include "tools/fixture_game/pause_files.h"
#include "tools/fixture_game/practice_files.h"
#include "tools/fixture_game/viewer_files.h"

namespace practice_road_testing {

namespace flow = game::flow;
namespace fe = game::frontend;
using guest::GuestAddress;
using namespace road_kit;

constexpr uint32_t kMaxFrames = 9'000;
constexpr uint32_t kMaxSteps = 48;
constexpr uint32_t kMaxSceneStates = 48;
constexpr uint32_t kMaxBouts = 4;
constexpr uint32_t kMaxRounds = 4;
constexpr uint32_t kMaxNotes = 128;
constexpr uint32_t kNoteChars = 200;

using BoutSeen = road_kit::BoutSeen<kMaxRounds>;

struct RoadSeen : RunSeen<kMaxFrames>,
                  ModesSeen<kMaxSteps>,
                  SceneStatesSeen<kMaxSceneStates>,
                  SelectionStatesSeen<kMaxSteps>,
                  BoutsSeen<kMaxBouts, kMaxRounds>,
                  NotesSeen<kMaxNotes, kNoteChars> {
    int32_t gameMode = -1;
};

RoadSeen RunPracticeRoad(const char* name, int fill) {
    RoadSeen s;
    const matchrun::RoadResult road = matchrun::RunRoad(RoadOptions(name, fill, kMaxFrames));
    Keep(road, s);
    s.gameMode = road.gameMode;
    return s;
}

// Both fills' roads: one hash stream all the way, the same steps.
void ExpectTheFillsAgree(const RoadSeen& a, const RoadSeen& b) {
    road_kit::ExpectTheFillsAgree(a, b, {.modes = true, .sceneStates = true, .notes = true});
}

const std::vector<int32_t> kToTheMatch = {
    flow::kFlowModeBootLoad, flow::kFlowModeStartupScreen, flow::kFlowModeAfterStartup, flow::kFlowModeDefaultA,
    flow::kFlowModeTitle,    flow::kFlowModeFrontEndEntry, flow::kFlowModeSelection,    flow::kFlowModeMatch};
std::vector<int32_t> ToTheMatchThen(std::vector<int32_t> more) {
    std::vector<int32_t> modes = kToTheMatch;
    modes.insert(modes.end(), more.begin(), more.end());
    return modes;
}

// ---- what the fixture's data says ---------------------------------------------------------

struct RowSeen {
    uint32_t kind, item, text;
};
std::vector<RowSeen> RowsOf(GuestAddress page) {
    const fixture_image::ImageFile& image = FixtureImage();
    std::vector<RowSeen> rows;
    const GuestAddress entries = image.Word(page + offsetof(fe::ScreenDescriptor, entries));
    for (uint32_t r = 0; r < 32; ++r) {
        const GuestAddress e = entries + r * sizeof(fe::MenuEntry);
        const uint32_t kind = image.Word(e + offsetof(fe::MenuEntry, kind));
        if (kind == fe::kRowEnd) break;
        rows.push_back(
            {kind, image.Word(e + offsetof(fe::MenuEntry, item)), image.Word(e + offsetof(fe::MenuEntry, text))});
    }
    return rows;
}

// The practice pause menu (the page screen set 6 gives while the game mode's
// set A is on) holds the move list's task row, whose routines are the move
// list screen's start and update and whose action suspends the menu under
// it, the hit counter's row and the exit's, in that order; its panel takes
// the pad's input.
TEST(PracticeRoadData, ThePracticeMenuNamesTheMoveListScreenTheHitCounterAndTheExit) {
    const fixture_image::ImageFile& image = FixtureImage();
    EXPECT_EQ(image.Word(fe::kPage6Screen + offsetof(fe::ScreenDescriptor, inputEnableValue)), 1u);
    const std::vector<RowSeen> rows = RowsOf(fe::kPage6Screen);
    ASSERT_EQ(rows.size(), static_cast<size_t>(fixture::kPracticeMenuRows));
    const RowSeen& list = rows[fixture::kPracticeMoveListRow];
    EXPECT_EQ(list.kind, fe::kRowTask);
    EXPECT_EQ(image.Word(list.item + offsetof(fe::MenuTaskItem, start)),
              GUEST_ADDRESS_OF(game::flow::ResetMoveListStates));
    EXPECT_EQ(image.Word(list.item + offsetof(fe::MenuTaskItem, update)),
              GUEST_ADDRESS_OF(game::flow::RunMoveListTask));
    EXPECT_EQ(image.Word(list.item + offsetof(fe::MenuTaskItem, action)), 7u) << "the menu suspended under it";
    const RowSeen& count = rows[fixture::kPracticeHitCountRow];
    EXPECT_EQ(count.kind, fe::kRowCall);
    EXPECT_EQ(image.Word(count.item + offsetof(fe::MenuCallItem, routine)), GUEST_ADDRESS_OF(fe::ChooseModeEntry26));
    const RowSeen& exit = rows[fixture::kPracticeExitRow];
    EXPECT_EQ(exit.kind, fe::kRowCall);
    EXPECT_EQ(image.Word(exit.item + offsetof(fe::MenuCallItem, routine)), GUEST_ADDRESS_OF(flow::RaiseModeFlowEvent2));
    EXPECT_EQ(rows[fixture::kPracticeDummyModesRow].kind, fe::kRowSubPage);
    EXPECT_EQ(rows[fixture::kPracticeDummyPadRow].kind, fe::kRowSubPage);
    const RowSeen& control = rows[fixture::kPracticeDummyControlRow];
    EXPECT_EQ(control.kind, fe::kRowSwitch);
    EXPECT_EQ(image.Word(control.item + offsetof(fe::MenuValueItem, variable)),
              flow::kPracticeModeStateAddress + offsetof(flow::PracticeModeState, controlMode));
    const RowSeen& notice = rows[fixture::kPracticeNoticeRow];
    EXPECT_EQ(notice.kind, fe::kRowTask);
    EXPECT_EQ(image.Word(notice.item + offsetof(fe::MenuTaskItem, start)), GUEST_ADDRESS_OF(fe::StartMenuHostTask));
    EXPECT_EQ(image.Word(notice.item + offsetof(fe::MenuTaskItem, update)), GUEST_ADDRESS_OF(fe::UpdateMenuHostTask));
    EXPECT_EQ(image.Word(notice.item + offsetof(fe::MenuTaskItem, end)), GUEST_ADDRESS_OF(fe::EndMenuHostTask));
    for (const RowSeen& r : rows) EXPECT_NE(r.text & 0xFFFFu, 0u) << "each row has its label";
}

// The mode-choice handlers (entry, handler, control mode), as the in-match
// menus' page names them.
struct ModeChoice {
    int32_t entry;
    GuestAddress handler;
    int32_t mode;
};
const std::vector<ModeChoice>& ModeChoices() {
    static const std::vector<ModeChoice> choices = {
        {0, GUEST_ADDRESS_OF(fe::ChooseModeEntry0), 5},    {1, GUEST_ADDRESS_OF(fe::ChooseModeEntry1), 7},
        {2, GUEST_ADDRESS_OF(fe::ChooseModeEntry2), 9},    {3, GUEST_ADDRESS_OF(fe::ChooseModeEntry3), 11},
        {4, GUEST_ADDRESS_OF(fe::ChooseModeEntry4), 6},    {5, GUEST_ADDRESS_OF(fe::ChooseModeEntry5), 8},
        {6, GUEST_ADDRESS_OF(fe::ChooseModeEntry6), 10},   {7, GUEST_ADDRESS_OF(fe::ChooseModeEntry7), 12},
        {8, GUEST_ADDRESS_OF(fe::ChooseModeEntry8), 13},   {9, GUEST_ADDRESS_OF(fe::ChooseModeEntry9), 14},
        {10, GUEST_ADDRESS_OF(fe::ChooseModeEntry10), 26}, {11, GUEST_ADDRESS_OF(fe::ChooseModeEntry11), 27},
        {12, GUEST_ADDRESS_OF(fe::ChooseModeEntry12), 28}, {13, GUEST_ADDRESS_OF(fe::ChooseModeEntry13), 21},
        {14, GUEST_ADDRESS_OF(fe::ChooseModeEntry14), 22}, {15, GUEST_ADDRESS_OF(fe::ChooseModeEntry15), 23},
        {16, GUEST_ADDRESS_OF(fe::ChooseModeEntry16), 24}, {17, GUEST_ADDRESS_OF(fe::ChooseModeEntry17), 25},
        {18, GUEST_ADDRESS_OF(fe::ChooseModeEntry18), 31}, {19, GUEST_ADDRESS_OF(fe::ChooseModeEntry19), 32},
        {20, GUEST_ADDRESS_OF(fe::ChooseModeEntry20), 33}, {22, GUEST_ADDRESS_OF(fe::ChooseModeEntry22), 34},
        {25, GUEST_ADDRESS_OF(fe::ChooseModeEntry25), 37}, {26, GUEST_ADDRESS_OF(fe::ChooseModeEntry26), 38},
    };
    return choices;
}

// The dummy's control-mode page (the practice menu's sub-page) names the
// mode-choice handlers in the order of the fixture's entries, one a row; the
// pad page's rows lie where the game keeps them, name the four pad handlers,
// and its opening routine enables them by the pads present.
TEST(PracticeRoadData, TheDummysPagesNameTheModeChoiceHandlers) {
    const fixture_image::ImageFile& image = FixtureImage();
    const std::vector<RowSeen> menu = RowsOf(fe::kPage6Screen);
    ASSERT_EQ(menu.size(), static_cast<size_t>(fixture::kPracticeMenuRows));
    const std::vector<RowSeen> modes = RowsOf(menu[fixture::kPracticeDummyModesRow].item);
    ASSERT_EQ(modes.size(), ModeChoices().size());
    for (size_t r = 0; r < modes.size(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        EXPECT_EQ(fixture::kDummyModeEntries[r], ModeChoices()[r].entry);
        EXPECT_EQ(modes[r].kind, fe::kRowCall);
        EXPECT_EQ(image.Word(modes[r].item + offsetof(fe::MenuCallItem, routine)), ModeChoices()[r].handler);
        EXPECT_NE(modes[r].text & 0xFFFFu, 0u);
    }
    const GuestAddress modesPage = menu[fixture::kPracticeDummyModesRow].item;
    EXPECT_EQ(image.Word(modesPage + offsetof(fe::ScreenDescriptor, routine)),
              GUEST_ADDRESS_OF(fe::DrawCentredNoticeRoutine));
    EXPECT_NE(image.Word(modesPage + offsetof(fe::ScreenDescriptor, flags)) & fe::kPageNotifyOnOpen, 0u);
    const GuestAddress pads = menu[fixture::kPracticeDummyPadRow].item;
    EXPECT_EQ(image.Word(pads + offsetof(fe::ScreenDescriptor, entries)), fixture::kDummyPadRowsAddress);
    EXPECT_EQ(image.Word(pads + offsetof(fe::ScreenDescriptor, routine)), GUEST_ADDRESS_OF(fe::EnablePadEntries));
    EXPECT_NE(image.Word(pads + offsetof(fe::ScreenDescriptor, flags)) & fe::kPageNotifyOnOpen, 0u);
    const GuestAddress handlers[fixture::kDummyPadRows] = {
        GUEST_ADDRESS_OF(fe::ChooseModeEntry27), GUEST_ADDRESS_OF(fe::ChooseModeEntry28),
        GUEST_ADDRESS_OF(fe::ChooseModeEntry29), GUEST_ADDRESS_OF(fe::ChooseModeEntry30)};
    const std::vector<RowSeen> padRows = RowsOf(pads);
    ASSERT_EQ(padRows.size(), static_cast<size_t>(fixture::kDummyPadRows));
    for (size_t k = 0; k < padRows.size(); ++k)
        EXPECT_EQ(image.Word(padRows[k].item + offsetof(fe::MenuCallItem, routine)), handlers[k]) << "pad " << k;
    // The word the opening routine writes for pad k is row k's availability.
    EXPECT_EQ(fe::kPadEntryEnableAddress,
              fixture::kDummyPadRowsAddress + static_cast<uint32_t>(offsetof(fe::MenuEntry, availability)));
}

// The pause menu of screen set 0 (both its forms): back to the fight, and
// the front end's exit.
TEST(PracticeRoadData, TheSetZeroPauseMenuGoesBackOrLeaves) {
    const fixture_image::ImageFile& image = FixtureImage();
    for (GuestAddress page : {fe::kPage0Screen, fe::kPage0ScreenB}) {
        const std::vector<RowSeen> rows = RowsOf(page);
        ASSERT_EQ(rows.size(), static_cast<size_t>(fixture::kPauseMenuRows));
        EXPECT_EQ(rows[fixture::kPauseContinueRow].kind, fe::kRowBack);
        EXPECT_EQ(rows[fixture::kPauseExitRow].kind, fe::kRowCall);
        EXPECT_EQ(image.Word(rows[fixture::kPauseExitRow].item + offsetof(fe::MenuCallItem, routine)),
                  GUEST_ADDRESS_OF(flow::RaiseModeFlowEvent2));
    }
}

// The viewer's menu (screen set 9) names the viewer's five item callbacks in
// order, each closing the menu; the viewer's scene state has the viewer's
// handler; the viewer's values block holds the free look's rates.
TEST(PracticeRoadData, TheViewersMenuHandlerAndValuesAreTheViewers) {
    const fixture_image::ImageFile& image = FixtureImage();
    const std::vector<RowSeen> rows = RowsOf(fe::kPage9Screen);
    ASSERT_EQ(rows.size(), static_cast<size_t>(fixture::kViewerMenuRows));
    const GuestAddress items[] = {
        GUEST_ADDRESS_OF(game::flow::ChooseViewerItem1), GUEST_ADDRESS_OF(game::flow::ChooseViewerItem2),
        GUEST_ADDRESS_OF(game::flow::ChooseViewerItem3), GUEST_ADDRESS_OF(game::flow::ChooseViewerItem4),
        GUEST_ADDRESS_OF(game::flow::ChooseViewerItem5)};
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(rows[i].kind, fe::kRowCall);
        EXPECT_EQ(image.Word(rows[i].item + offsetof(fe::MenuCallItem, routine)), items[i]);
        EXPECT_EQ(image.Word(rows[i].item + offsetof(fe::MenuCallItem, action)), 2u) << "the menu closes";
    }
    EXPECT_EQ(
        image.Word(flow::kSceneStateHandlerTableAddress + 4 * static_cast<uint32_t>(flow::kSceneStateCharacterViewer)),
        GUEST_ADDRESS_OF(game::flow::RunCharacterViewer));
    EXPECT_EQ(image.Word(fixture::kViewerValuesAddress), fixture::kViewerValuesMagic);
    EXPECT_EQ(image.Word(fixture::kViewerValuesAddress + 4), sizeof(game::flow::ViewerPagesImageData));
    EXPECT_EQ(image.Word(fixture::kViewerValuesAddress + 8), sizeof(game::flow::ViewerFreeLookImageData));
    const GuestAddress look =
        fixture::kViewerValuesAddress + fixture::kViewerValuesHeader + sizeof(game::flow::ViewerPagesImageData);
    const uint32_t yaw = image.Word(look + offsetof(game::flow::ViewerFreeLookImageData, yawRate));
    float rate;
    std::memcpy(&rate, &yaw, 4);
    EXPECT_EQ(rate, fixture::kFreeLookYawRate);
}

// The showcase offers every fixture character (availability column 3, in
// both tables), and its scene state has the character scene handler of the
// fighter skeleton's services.
TEST(PracticeRoadData, TheShowcaseOffersTheFixtureCharactersAndHasItsSceneHandler) {
    const fixture_image::ImageFile& image = FixtureImage();
    for (int id : {3, 4, 6, 10, 5, 7, 8, 9, 19, 23})
        for (GuestAddress table :
             {game::fight::kAvailabilityTableAddress, game::fight::kAlternateAvailabilityTableAddress})
            EXPECT_EQ(image.Byte(table + static_cast<uint32_t>(game::fight::kAvailabilityColumns * id +
                                                               fixture::kShowcaseColumn)),
                      1u)
                << id;
    EXPECT_EQ(image.Word(flow::kSceneStateHandlerTableAddress + 4 * static_cast<uint32_t>(flow::kSceneStateShowcase)),
              fixture::kShowcaseSceneHandler);
}

// The stand-in character (the one a side gets whose character is not
// available) is a fixture fighter, and the computer may draw every fixture
// character for itself (availability column 1).
TEST(PracticeRoadData, TheStandInIsAFixtureFighterAndTheComputerDrawsTheFixtureCharacters) {
    const fixture_image::ImageFile& image = FixtureImage();
    using game::fight::CharacterInfoRecord;
    // The grid's three, the course's opponents, and the stand-in.
    for (int id : {3, 4, 6, 10, 5, 7, 8, 9, 19, 23}) {
        const GuestAddress info =
            game::fight::kCharacterInfoTableAddress + sizeof(CharacterInfoRecord) * static_cast<uint32_t>(id);
        EXPECT_NE(image.Word(info + offsetof(CharacterInfoRecord, present)), 0u) << id;
        for (GuestAddress table :
             {game::fight::kAvailabilityTableAddress, game::fight::kAlternateAvailabilityTableAddress}) {
            const GuestAddress row = table + static_cast<uint32_t>(game::fight::kAvailabilityColumns * id);
            EXPECT_EQ(image.Byte(row), 1u) << id;
            EXPECT_EQ(image.Byte(row + 1), 1u) << id;
        }
    }
}

// The hub's extras: list 0's second entry opens the extras' sub-list, whose
// entries name records of kind 0 (no game mode begun) that ask for the
// rating check's, the boot pictures' and the short system job's modes, and a
// record of kind -8, the unlock gallery over the hub, whose values the image
// holds; the mode table gives those modes the system job modes' routines (A,
// F and E) and mode 39, which the rating check asks for, the forward to the
// hub.
TEST(PracticeRoadData, TheHubsExtrasAskForTheSystemJobModes) {
    const fixture_image::ImageFile& image = FixtureImage();
    const GuestAddress zero = game::image::kMenuHubTopTable + sizeof(fe::MenuHubEntry) * fixture::kExtrasListZeroEntry;
    EXPECT_EQ(image.Word(zero + offsetof(fe::MenuHubEntry, action)) >> 16, static_cast<uint32_t>(fixture::kExtrasList));
    const GuestAddress list =
        image.Word(fe::kMenuHubSubTablesAddress + 4 * static_cast<uint32_t>(fixture::kExtrasList));
    ASSERT_NE(list, 0u);
    const GuestAddress actions = image.Word(fe::kMenuHubActionTableWord);
    const int32_t modes[fixture::kExtrasJobEntryCount] = {fixture::kRatingCheckMode, fixture::kBootPicturesMode,
                                                          fixture::kShortJobMode, fixture::kStorageNoticeMode};
    for (int32_t i = 0; i < fixture::kExtrasJobEntryCount; ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        const GuestAddress entry = list + sizeof(fe::MenuHubEntry) * static_cast<uint32_t>(i);
        EXPECT_NE(image.Word(entry + offsetof(fe::MenuHubEntry, text)), 0u);
        const uint32_t id = image.Word(entry + offsetof(fe::MenuHubEntry, action)) >> 16;
        EXPECT_GT(id, 12u) << "an action record, not a sub-list";
        const GuestAddress record = actions + sizeof(fe::MenuHubAction) * id;
        EXPECT_EQ(image.Word(record + offsetof(fe::MenuHubAction, kind)) >> 16, 0u);
        EXPECT_EQ(image.Word(record + offsetof(fe::MenuHubAction, mode)) >> 16, static_cast<uint32_t>(modes[i]));
    }
    {
        SCOPED_TRACE("the gallery's entry");
        const GuestAddress entry = list + sizeof(fe::MenuHubEntry) * static_cast<uint32_t>(fixture::kExtrasGallery);
        const uint32_t id = image.Word(entry + offsetof(fe::MenuHubEntry, action)) >> 16;
        EXPECT_GT(id, 12u);
        const GuestAddress record = actions + sizeof(fe::MenuHubAction) * id;
        EXPECT_EQ(static_cast<int16_t>(image.Word(record + offsetof(fe::MenuHubAction, kind)) >> 16),
                  fixture::kGalleryActionKind);
        const GuestAddress values = image.Word(fixture::kGalleryValuesWord);
        ASSERT_NE(values, 0u);
        EXPECT_EQ(image.Word(values), fixture::kGalleryValuesMagic);
        EXPECT_NE(image.Word(values + offsetof(fixture::GalleryValues, rate)), 0u) << "a fade that moves";
    }
    // Other pieces append their entries past the extras' own (each an action
    // record); the list still ends in its end entry.
    uint32_t end = static_cast<uint32_t>(fixture::kExtrasEntryCount);
    while (end < 32u && image.Word(list + sizeof(fe::MenuHubEntry) * end) != 0u) {
        EXPECT_GT(image.Word(list + sizeof(fe::MenuHubEntry) * end + offsetof(fe::MenuHubEntry, action)) >> 16, 12u)
            << "appended entry " << end;
        ++end;
    }
    EXPECT_EQ(image.Word(list + sizeof(fe::MenuHubEntry) * end), 0u) << "the end entry";
    const fixture_image::ExpectedMode table[] = {
        {fixture::kRatingCheckMode, GUEST_ADDRESS_OF(flow::StartSystemJobModeA),
         GUEST_ADDRESS_OF(flow::UpdateSystemJobModeA), GUEST_ADDRESS_OF(flow::EmptyModeRoutine)},
        {fixture::kAfterRatingCheckMode, 0, GUEST_ADDRESS_OF(flow::RequestModeForty), 0},
        {fixture::kBootPicturesMode, GUEST_ADDRESS_OF(flow::StartSystemJobModeF),
         GUEST_ADDRESS_OF(flow::UpdateSystemJobModeF), GUEST_ADDRESS_OF(flow::EndSystemJobModeF)},
        {fixture::kShortJobMode, GUEST_ADDRESS_OF(flow::StartSystemJobModeE),
         GUEST_ADDRESS_OF(flow::UpdateSystemJobModeE), GUEST_ADDRESS_OF(flow::EndSystemJobModeE)},
        {fixture::kStorageNoticeMode, GUEST_ADDRESS_OF(flow::StartSystemJobModeB),
         GUEST_ADDRESS_OF(flow::UpdateSystemJobModeB), GUEST_ADDRESS_OF(flow::EndSystemJobModeB)},
        {fixture::kAfterStorageNoticeMode, 0, GUEST_ADDRESS_OF(flow::RequestModeForty), 0},
    };
    fixture_image::ExpectModeEntries(image, table);
}

// ---- practice ------------------------------------------------------------------------------

class PracticeRoad : public RoadSuite<RoadSeen, RunPracticeRoad> {
protected:
    static void SetUpTestSuite() { Run("practice"); }
};

// The hub's practice entry: the selection (side 1 chooses both sides and
// the stage, once back from the stage list to the dummy's choice), the match from its round start (practice has no bout opening)
// with the dummy the computer's, and, after the exit, the front end's mode 16
// and the title.
TEST_F(PracticeRoad, TheHubsPracticeEntryLeadsIntoTheFightAndTheExitBackToTheTitle) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    EXPECT_STREQ(a.failure, "");
    EXPECT_EQ(Modes(a), ToTheMatchThen({flow::kFlowModeFrontEnd, flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry,
                                        fixture::kShortJobMode}));
    // Back from the stage list (6) to the dummy's choice (2, 3), then the
    // stage list again.
    EXPECT_EQ(SelectionStates(a), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 2, 3, 4, 5, 8}));
    EXPECT_EQ(SceneStates(a), (std::vector<int32_t>{flow::kSceneStateIdle, flow::kSceneStateRoundStart,
                                                    flow::kSceneStateFight, flow::kSceneStateIdle}));
    ASSERT_EQ(a.boutCount, 1u);
    EXPECT_EQ(a.bouts[0].gameMode, flow::kGameModePractice);
    EXPECT_FALSE(a.bouts[0].computer[0]);
    EXPECT_TRUE(a.bouts[0].computer[1]) << "the dummy is the computer's";
    EXPECT_EQ(a.bouts[0].roundCount, 0u) << "practice has no time-up and no decision";
}

// The fight: hits on the dummy with their readout, the hit markers' holder
// started; then the pause menu twice (the hit counter's row, the move list's
// row) and the exit's row; the move list opens over the suspended menu,
// goes a page back from the first onto its extra page and on again, turns
// two pages and a row with the pad, demonstrates the row's move (the
// computer plays it on side 1's fighter through its set-up sequences, until
// back stops it), and closes back into the menu.
TEST_F(PracticeRoad, TheMenuOpensTheHitCounterAndTheMoveListWhosePagesTurnAndWhoseMoveIsShownThenTheExit) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(NotedInOrder(a, {"practice: the hit markers start", "practice: the pause menu opens",
                                 "practice: the menu's row 1 (HIT COUNT) is chosen", "practice: the pause menu closes",
                                 "practice: the dummy's action option 26", "practice: the pause menu opens",
                                 "practice: the menu's row 0 (MOVE LIST) is chosen", "practice: the move list opens",
                                 "practice: the move list's extra page opens, a page back from the first",
                                 "practice: the move list demonstrates", "practice: the move list closes",
                                 "practice: the menu's row 2 (EXIT) is chosen"}));
    const std::string shown = NoteOf(a, "practice: the move list demonstrates");
    EXPECT_EQ(NumberAfter(shown, "page "), 2.0) << shown;
    EXPECT_EQ(NumberAfter(shown, "row "), 1.0) << shown;
    const std::string hit = NoteOf(a, "practice: the first hit on the dummy");
    EXPECT_GT(NumberAfter(hit, "readout "), 0.0) << hit;
    double combos = -1;
    for (const std::string& n : Notes(a))
        if (n.find(" combos on the dummy so far, ") != std::string::npos) combos = NumberAfter(n, "practice: ");
    EXPECT_GT(combos, 0.0) << "combos landed before the pause";
    const std::string opened = NoteOf(a, "practice: the move list opens");
    EXPECT_EQ(NumberAfter(opened, "page "), 0.0) << opened;
    const std::string closed = NoteOf(a, "practice: the move list closes");
    EXPECT_EQ(NumberAfter(closed, "on page "), 2.0) << closed;
    EXPECT_EQ(NumberAfter(closed, "row "), 1.0) << closed;
    EXPECT_EQ(NumberAfter(closed, "extra page "), 0.0) << closed;
}

// After the move list, each row of the dummy's control-mode page in turn
// (the pause menu opened each time): its handler writes its control mode
// into the dummy's record and closes every screen. Then the pad page: its
// opening enables pad 2's row only (pad 1 holds the player, pads 3 and 4 are
// absent); pad 2's row hands the dummy to pad 2, which then walks it in.
// Then the menu's control switch, to the computer's level and back, and the
// front end's host task row, whose notice back closes.
TEST_F(PracticeRoad, TheDummysPagesSetItsControlModeAndHandItToPadTwo) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.ran);
    std::vector<std::string> order = {"practice: the move list closes"};
    for (size_t r = 0; r < ModeChoices().size(); ++r)
        order.push_back(fmt::format("practice: the dummy's page, row {}: entry {} chosen, the dummy's control mode {}",
                                    r, ModeChoices()[r].entry, ModeChoices()[r].mode));
    order.push_back("practice: the dummy's pad page opens: its pads' rows enabled 0 1 0 0");
    order.push_back("practice: the dummy is a pad's: pad 2 (its own 1), control mode 1");
    order.push_back("practice: pad 2 walked the dummy in");
    // The control switch: the computer's level (the dummy's control mode 3),
    // then back to the action option, which gives the dummy pad 2's again.
    order.push_back("practice: the control switch: practice's control mode 1 (applied 1), the dummy's control mode 3");
    order.push_back("practice: the control switch: practice's control mode 0 (applied 0), the dummy's control mode 1");
    // The front end's host task and its notice, closed with back.
    order.push_back("practice: the menu's row 6 (NOTICE) is chosen");
    order.push_back("practice: the front end's host task runs, its notice shown");
    order.push_back("practice: the notice closes and the host task ends");
    order.push_back("practice: the menu's row 2 (EXIT) is chosen");
    EXPECT_TRUE(NotedInOrder(a, order));
    const std::string walked = NoteOf(a, "practice: pad 2 walked the dummy in");
    EXPECT_LT(NumberAfter(walked, ", then "), NumberAfter(walked, "the fighters ")) << walked;
}

// Back at the title, side 1 opens the hub's extras and starts the short
// system job: its job is done on the mode's first frame, the mode ends, and
// with nothing else asked for the mode manager starts the same mode again.
TEST_F(PracticeRoad, TheHubsShortSystemJobIsDoneAtOnceAndItsModeStartsAgain) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(NotedInOrder(a, {"practice: the menu's row 2 (EXIT) is chosen",
                                 fmt::format("extras: the hub's extras' entry {} is started", fixture::kExtrasShortJob),
                                 "extras: mode 37 (the short system job) starts",
                                 "extras: the short system job done (its job's done byte 1) after 0 frames",
                                 "extras: mode 37 (the short system job) starts again"}));
}

TEST_F(PracticeRoad, TwoFillsHashAlikeEveryFrame) { ExpectTheFillsAgree((*runs_)[0], (*runs_)[1]); }

// ---- the character viewer ------------------------------------------------------------------

class ViewerRoad : public RoadSuite<RoadSeen, RunPracticeRoad> {
protected:
    static void SetUpTestSuite() { Run("viewer"); }
};

// The hub's viewer entry: side 1 alone on the selection (no stage list: the
// stage is the character's home), the viewer's own scene state, and its last
// item back to the selection.
TEST_F(ViewerRoad, TheHubsViewerEntryLeadsIntoTheViewerAndItsLastItemBackToTheSelection) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    EXPECT_EQ(Modes(a), ToTheMatchThen({flow::kFlowModeSelection}));
    EXPECT_EQ(std::vector<int32_t>(a.selectionStates, a.selectionStates + std::min(a.selectionStateCount, 5u)),
              (std::vector<int32_t>{0, 1, 2, 3, 8}));
    EXPECT_EQ(SceneStates(a),
              (std::vector<int32_t>{flow::kSceneStateIdle, flow::kSceneStateCharacterViewer, flow::kSceneStateIdle}));
    EXPECT_EQ(a.gameMode, flow::kGameModeViewer);
}

// The menu opens at the viewer's frame 10 and again after each page; each
// of the four pages opens its window, and back closes it; the free look
// turns the camera with the stick (yaw up by its rate a frame, pitch within
// its bound); the fifth item leaves.
TEST_F(ViewerRoad, EachPageOpensFromTheMenuAndTheFreeLookTurnsTheCamera) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(NotedInOrder(
        a, {"viewer: the menu opens", "viewer: the menu's item 1 is chosen", "viewer: the character's text is open",
            "viewer: back from the character's text", "viewer: the menu opens", "viewer: the menu's item 2 is chosen",
            "viewer: the stage's text is open", "viewer: back from the stage's text", "viewer: the menu opens",
            "viewer: the menu's item 3 is chosen", "viewer: the voice list is open", "viewer: back from the voice list",
            "viewer: the menu opens", "viewer: the menu's item 4 is chosen", "viewer: the free look is open",
            "viewer: the free look turned the camera", "viewer: back from the free look", "viewer: the menu opens",
            "viewer: the menu's item 5 is chosen"}));
    const std::string before = NoteOf(a, "viewer: the free look is open");
    const std::string after = NoteOf(a, "viewer: the free look turned the camera");
    const double yaw0 = NumberAfter(before, "yaw "), yaw1 = NumberAfter(after, "yaw ");
    EXPECT_GT(yaw1 - yaw0, 0.25) << before << " / " << after;
    EXPECT_LE(NumberAfter(after, "pitch "), fixture::kFreeLookPitchBound + 1e-3) << after;
}

TEST_F(ViewerRoad, TwoFillsHashAlikeEveryFrame) { ExpectTheFillsAgree((*runs_)[0], (*runs_)[1]); }

// ---- the computer against the computer ---------------------------------------------------

class WatchRoads : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        watch_ = new std::vector<RoadSeen>(RunWithBothFills<RoadSeen>(RunPracticeRoad, "watch"));
        sparring_ = new std::vector<RoadSeen>(RunWithBothFills<RoadSeen>(RunPracticeRoad, "sparring"));
    }
    static void TearDownTestSuite() {
        delete watch_;
        delete sparring_;
        watch_ = sparring_ = nullptr;
    }
    static std::vector<RoadSeen>* watch_;
    static std::vector<RoadSeen>* sparring_;
};
std::vector<RoadSeen>* WatchRoads::watch_ = nullptr;
std::vector<RoadSeen>* WatchRoads::sparring_ = nullptr;

// A watched bout: side 1's fighter against the stand-in (character 23, the
// computer's side), nobody pressing on side 1; every round runs to the clock
// (a time-up decided by life, or drawn), the match ends on watch's outcome
// (16) and the continuation rule (kind 0) asks for the selection again.
TEST_F(WatchRoads, AWatchedBoutRunsToItsOutcomeOnTheClockAndTheSelection) {
    const RoadSeen& a = (*watch_)[0];
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    EXPECT_EQ(Modes(a), ToTheMatchThen({flow::kFlowModeSelection}));
    EXPECT_EQ(a.gameMode, flow::kGameModeWatch);
    ASSERT_EQ(a.boutCount, 1u);
    const BoutSeen& b = a.bouts[0];
    EXPECT_EQ(b.characters[1], 23);
    EXPECT_TRUE(b.computer[1]);
    EXPECT_FALSE(b.computer[0]);
    EXPECT_GE(b.roundCount, 2u);
    for (uint32_t r = 0; r < b.roundCount; ++r)
        EXPECT_TRUE(b.rounds[r] == flow::kRoundResultTimeUp || b.rounds[r] == flow::kRoundResultDrawTimeUp)
            << "round " << r + 1 << ": " << b.rounds[r];
    EXPECT_EQ(b.outcome, 16);
    EXPECT_TRUE(NotedInOrder(a, {"watch: the bout's outcome 16, the next bout by the continuation rule (kind 0)"}));
}

// Sparring: side 1 chooses, the selection opens its stage list for the side
// the single player does not hold, the computer's, whose record reads pad 2;
// pad 2 confirms a stage and the bout opens against the stand-in. Its pause
// menu (screen set 0's) goes back to the fight once, then leaves: the front
// end's mode 16 and the title.
TEST_F(WatchRoads, SparringsStageListIsTheComputersSidesAndItsPauseMenuLeaves) {
    const RoadSeen& a = (*sparring_)[0];
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    EXPECT_EQ(SelectionStates(a), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 8}));
    EXPECT_EQ(Modes(a),
              ToTheMatchThen({flow::kFlowModeFrontEnd, flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry,
                              fixture::kRatingCheckMode, fixture::kAfterRatingCheckMode, flow::kFlowModeFrontEndEntry,
                              fixture::kStorageNoticeMode, fixture::kAfterStorageNoticeMode,
                              flow::kFlowModeFrontEndEntry, fixture::kBootPicturesMode}));
    ASSERT_EQ(a.boutCount, 1u);
    EXPECT_EQ(a.bouts[0].gameMode, flow::kGameModeSparring);
    EXPECT_EQ(a.bouts[0].characters[1], 23);
    EXPECT_TRUE(a.bouts[0].computer[1]);
    EXPECT_FALSE(a.bouts[0].computer[0]);
    EXPECT_TRUE(
        NotedInOrder(a, {"sparring: the stage list is side 2's, control kind 1 (the computer's), its words "
                         "from pad 2",
                         "sparring: the pause menu opens (screen set 0, 2 rows)",
                         "sparring: the pause menu's row 0 (CONTINUE) is chosen", "sparring: the pause menu closes",
                         "sparring: the pause menu opens", "sparring: the pause menu's row 1 (EXIT) is chosen"}));
}

// The unlock scene after sparring announces the unlock the sparring record
// left pending (side 1 closes it with start). Back at the title, side 1
// opens the hub's extras: the
// rating check (the road's console limits the rating below the game's and
// allows it: the job asks for the access, waits a frame for the answer and
// is done) asks for mode 39, which forwards to the hub, whose extras' list
// is as side 1 left it;
// then the unlock gallery, over the hub, with its arrows built from the
// hub's resident data and the one unlocked entry to show, faded in and
// closed with back, the hub's list back
// after it; then the storage notice (a storage job of kind 2: its notice box,
// answered at once in an unattended run), which asks for mode 29, the forward
// to the hub; then the boot pictures: the picture sequence job reads its file,
// shows its three pictures with their fades and ends, and the mode, with
// nothing else asked for, starts again.
TEST_F(WatchRoads, AfterSparringTheHubsRatingCheckComesBackToTheHubAndTheBootPicturesShow) {
    const RoadSeen& a = (*sparring_)[0];
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(NotedInOrder(
        a, {"sparring: the pause menu's row 1 (EXIT) is chosen",
            fmt::format("sparring: the unlock scene's announcement of slot {} is closed with start",
                        fixture::kSparringUnlockSlot),
            fmt::format("extras: the hub's extras' entry {} is started", fixture::kExtrasRatingCheck),
            "extras: mode 35 (the rating check) starts", "extras: the rating check done (its job's done byte 1)",
            "extras: mode 39 (the forward to the hub) starts",
            fmt::format("extras: the hub's extras' entry {} is started", fixture::kExtrasGallery),
            "extras: the unlock gallery opens over the hub, 1 entries unlocked, its arrows shown",
            "extras: the unlock gallery has faded in; back closes it",
            "extras: the unlock gallery has closed; the hub's list is back",
            fmt::format("extras: the hub's extras' entry {} is started", fixture::kExtrasStorageNotice),
            "extras: mode 31 (the storage notice) starts",
            "extras: mode 29 (the forward to the hub after the notice) starts",
            fmt::format("extras: the hub's extras' entry {} is started", fixture::kExtrasBootPictures),
            "extras: mode 36 (the boot pictures) starts", "extras: the boot pictures done (its job's done byte 1)",
            "extras: mode 36 (the boot pictures) starts again"}));
    // The check's start, its question and its wait: two frames.
    const std::string checked = NoteOf(a, "extras: the rating check done");
    EXPECT_EQ(NumberAfter(checked, "after "), 2.0) << checked;
    // The three pictures, each held, faded and shown: far more than a frame.
    const std::string shown = NoteOf(a, "extras: the boot pictures done");
    EXPECT_GT(NumberAfter(shown, "after "), 600.0) << shown;
}

TEST_F(WatchRoads, TwoFillsHashAlikeEveryFrame) {
    ExpectTheFillsAgree((*watch_)[0], (*watch_)[1]);
    ExpectTheFillsAgree((*sparring_)[0], (*sparring_)[1]);
}

// ---- the showcase ---------------------------------------------------------------------------

class ShowcaseRoad : public RoadSuite<RoadSeen, RunPracticeRoad> {
protected:
    static void SetUpTestSuite() { Run("showcase"); }
};

// The hub's showcase entry: side 1 alone on the selection (the characters
// the showcase offers are open to it; no stage list), and the match opening
// on the showcase's own scene state, where it stays while its handler is not
// built.
TEST_F(ShowcaseRoad, TheHubsShowcaseEntryLeadsIntoTheShowcasesSceneState) {
    const RoadSeen& a = (*runs_)[0];
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    EXPECT_EQ(Modes(a), kToTheMatch);
    EXPECT_EQ(SelectionStates(a), (std::vector<int32_t>{0, 1, 2, 3, 8}));
    EXPECT_EQ(SceneStates(a), (std::vector<int32_t>{flow::kSceneStateIdle, flow::kSceneStateShowcase}));
    EXPECT_EQ(a.gameMode, flow::kGameModeShowcase);
    ASSERT_EQ(a.boutCount, 1u);
    EXPECT_EQ(a.bouts[0].gameMode, flow::kGameModeShowcase);
    EXPECT_FALSE(a.bouts[0].computer[0]);
    const std::string held = NoteOf(a, "showcase: scene state 22 holds for ");
    EXPECT_EQ(NumberAfter(held, "character "), 3.0) << held;
}

TEST_F(ShowcaseRoad, TwoFillsHashAlikeEveryFrame) { ExpectTheFillsAgree((*runs_)[0], (*runs_)[1]); }

}  // namespace practice_road_testing
