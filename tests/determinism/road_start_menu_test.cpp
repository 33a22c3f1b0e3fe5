// The start menu roads on the fixture game, from the image's entry point: the
// title, the hub's start menu entry and the start menu's list; then its
// achievements viewer, its online entry's notice and START (the sign-in of
// the console's local profile, the rating check, the fade out, the hub again
// on its list 0); its LEAVE entry; START on a console whose family
// settings refuse the game; and its online entry for a player signed in to
// the online service: the leaderboard browser over the service's boards. Each road runs twice at once, one run per heap and
// stack fill, each in a process of its own, shared by the suite's checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "game/flow/modes/job_modes.h"
#include "game/flow/modes/picture_modes.h"
#include "game/frontend/hub/menu_hub.h"
#include "game/frontend/hub/menu_hub_draw.h"
#include "game/frontend/hub/start_menu.h"
#include "game/frontend/hub/start_menu_draw.h"
#include "game/frontend/lobby/leaderboard_browser.h"
#include "game/frontend/lobby/leaderboard_screen.h"
#include "game/frontend/lobby/notices.h"
#include "game/records/game_modes.h"
#include "game/records/image_constants.h"
#include "programs/matchrun/road_run.h"
#include "tests/determinism/mode_table.h"
#include "tests/determinism/road_kit.h"
#include "tools/fixture_game/leaderboard_files.h"
#include "tools/fixture_game/start_menu_files.h"

namespace start_menu_road_testing {

namespace flow = game::flow;
using namespace road_kit;

constexpr uint32_t kMaxFrames = 1'800;
constexpr uint32_t kMaxSteps = 16;
constexpr uint32_t kMaxNotes = 48;

// What a child hands back (each frame's hash cut to its low 32 bits: the
// result goes through a pipe in one piece).
struct RoadSeen : RunSeen<kMaxFrames>, ModesSeen<kMaxSteps>, NotesSeen<kMaxNotes, 120> {
    uint32_t bouts = 0, selectionStates = 0;
};

RoadSeen RunStartMenuRoad(const char* name, int fill) {
    RoadSeen s;
    const matchrun::RoadResult road = matchrun::RunRoad(RoadOptions(name, fill, kMaxFrames));
    Keep(road, s);
    s.bouts = static_cast<uint32_t>(road.bouts.size());
    s.selectionStates = static_cast<uint32_t>(road.selectionStates.size());
    return s;
}

// ---- what the fixture's data says ---------------------------------------------------------

// The start menu's mode is system job mode C, whose own update ends the mode
// without asking for another: its entry's end routine asks for mode 34, or
// the manager would start the start menu again for ever. Mode 34 is system
// job mode D, the load of the progress of the player the start menu chose
// (the start menu resets the progress), whose end goes on by the load's
// result: the default modes after a load, the hub when it failed. The task classes
// the start menu and the hub read name their routines: the start menu's
// update and end, its background's start, the hub's backdrop's start and
// end, and the hub listener's deleting destructor (slot 0, through which the
// hub frees its listener as it ends: with the slot empty every hub left its
// listener behind) and its event slot.
TEST(StartMenuRoadData, TheStartMenusModeEndsIntoTheLoadAndItsClassesNameTheirRoutines) {
    const fixture_image::ImageFile& image = FixtureImage();
    const fixture_image::ExpectedMode modes[] = {
        {fixture::kStartMenuMode, GUEST_ADDRESS_OF(flow::StartSystemJobModeC),
         GUEST_ADDRESS_OF(flow::UpdateSystemJobModeC), GUEST_ADDRESS_OF(flow::RequestModeThirtyFour)},
        {fixture::kStartMenuLoadMode, GUEST_ADDRESS_OF(flow::StartSystemJobModeD),
         GUEST_ADDRESS_OF(flow::UpdateSystemJobModeD), GUEST_ADDRESS_OF(flow::ChooseModeAfterJobD)},
    };
    fixture_image::ExpectModeEntries(image, modes);
    namespace fe = game::frontend;
    namespace image_at = game::image;
    const struct {
        guest::GuestAddress at, routine;
        const char* what;
    } slots[] = {
        {image_at::kStartMenuDescriptor + 4, GUEST_ADDRESS_OF(fe::UpdateStartMenuTask), "the start menu's update"},
        {image_at::kStartMenuDescriptor + 8, GUEST_ADDRESS_OF(fe::EndStartMenuTask), "the start menu's end"},
        {image_at::kStartMenuBackgroundDescriptor, GUEST_ADDRESS_OF(fe::StartMenuBackgroundStart),
         "the background's start"},
        {image_at::kHubBackdropDescriptor, GUEST_ADDRESS_OF(fe::StartHubBackdropTask), "the backdrop's start"},
        {image_at::kHubBackdropDescriptor + 8, GUEST_ADDRESS_OF(fe::EndHubBackdropTask), "the backdrop's end"},
        {image_at::kMenuHubListenerClass, GUEST_ADDRESS_OF(fe::DeleteMenuHubListener), "the listener's destructor"},
        {image_at::kMenuHubListenerClass + 4, GUEST_ADDRESS_OF(fe::NotifyMenuHubListener), "the listener's events"},
    };
    for (const auto& s : slots) EXPECT_EQ(image.Word(s.at), s.routine) << s.what;
    // The entry table: START first (the hub's road takes it last), each
    // action the menu acts on, then the end.
    const int16_t actions[] = {fixture::kStartMenuStartAction, fixture::kStartMenuOnlineAction,
                               fixture::kStartMenuAchievementsAction, fixture::kStartMenuLeaveAction};
    for (uint32_t i = 0; i < std::size(actions); ++i) {
        const guest::GuestAddress entry = image_at::kStartMenuEntryTable + sizeof(fe::StartMenuEntry) * i;
        EXPECT_NE(image.Word(entry + offsetof(fe::StartMenuEntry, text)), 0u) << "entry " << i;
        EXPECT_EQ(static_cast<int16_t>(image.Half(entry + offsetof(fe::StartMenuEntry, action))), actions[i])
            << "entry " << i;
    }
    EXPECT_EQ(image.Word(image_at::kStartMenuEntryTable + sizeof(fe::StartMenuEntry) * std::size(actions)), 0u)
        << "the table ends after its four entries";
}

// The classes the start menu's online entry leads to name their routines: the
// leaderboard browser's task class and its listener's event slot, the
// leaderboard screen's derived class (the browser's boards), whose sixth word
// is the row drawer, its listener's deleting destructor, and the message
// dialog's class (the notices of the browser and of the start menu). The
// image's view table names the service's board of each of the three boards,
// and each board's column samples are there for the layout to measure.
TEST(StartMenuRoadData, TheBrowsersBoardsAndDialogsClassesNameTheirRoutines) {
    const fixture_image::ImageFile& image = FixtureImage();
    namespace fe = game::frontend;
    namespace image_at = game::image;
    const struct {
        guest::GuestAddress at, routine;
        const char* what;
    } slots[] = {
        {image_at::kLeaderboardBrowserDescriptor, GUEST_ADDRESS_OF(fe::StartLeaderboardBrowser), "the browser's start"},
        {image_at::kLeaderboardBrowserDescriptor + 4, GUEST_ADDRESS_OF(fe::UpdateLeaderboardBrowser),
         "the browser's update"},
        {image_at::kLeaderboardBrowserDescriptor + 8, GUEST_ADDRESS_OF(fe::EndLeaderboardBrowser), "the browser's end"},
        {image_at::kLeaderboardBrowserListener + 4, GUEST_ADDRESS_OF(fe::OnBrowserEvent), "the browser's events"},
        {image_at::kDerivedLeaderboardDescriptor + 4, GUEST_ADDRESS_OF(fe::UpdateLeaderboardScreen),
         "the board's update"},
        {image_at::kDerivedLeaderboardDescriptor + 8, GUEST_ADDRESS_OF(fe::EndLeaderboardScreen), "the board's end"},
        {image_at::kDerivedLeaderboardDescriptor + 20, GUEST_ADDRESS_OF(fe::DrawLeaderboardRow),
         "the board's row drawer"},
        {image_at::kLeaderboardListenerTable, GUEST_ADDRESS_OF(fe::DeleteLeaderboardListener),
         "the board listener's destructor"},
        {image_at::kMessageDialogDescriptor, GUEST_ADDRESS_OF(fe::StartMessageDialog), "the dialog's start"},
        {image_at::kMessageDialogDescriptor + 4, GUEST_ADDRESS_OF(fe::UpdateMessageDialog), "the dialog's update"},
    };
    for (const auto& s : slots) EXPECT_EQ(image.Word(s.at), s.routine) << s.what;
    for (uint32_t b = 0; b < 3; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(image.Word(image_at::kLeaderboardViewTable + 8 * b), fixture::kLeaderboardViewIds[b]);
        for (uint32_t c = 0; c < fe::kLeaderboardTableColumns; ++c)
            EXPECT_NE(image.Word(fe::kLeaderboardColumnDescriptors + 24 + 48 * b + 4 * c), 0u) << "sample " << c;
        EXPECT_EQ(image.Word(fe::kLeaderboardColumnDescriptors + 24 + 48 * b + 12), 0u) << "three columns";
    }
}

std::string Note(const RoadSeen& s, const std::string& text) { return NoteOf(s, text); }

// The roads, each run with both fills.
constexpr const char* kRoads[] = {"start-menu", "start-menu-leave", "start-menu-refused", "start-menu-online"};
enum Road : size_t { kMenu = 0, kLeave = 1, kRefused = 2, kOnline = 3 };

class StartMenuRoad : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        runs_ = new std::vector<RoadSeen>(
            RunWithBothFills<RoadSeen>(RunStartMenuRoad, {std::begin(kRoads), std::end(kRoads)}));
    }
    static void TearDownTestSuite() {
        delete runs_;
        runs_ = nullptr;
    }
    // The road's run with the first fill, and with the second.
    static const RoadSeen& A(Road road = kMenu) { return (*runs_)[2 * road]; }
    static const RoadSeen& B(Road road) { return (*runs_)[2 * road + 1]; }
    static std::vector<RoadSeen>* runs_;
};
std::vector<RoadSeen>* StartMenuRoad::runs_ = nullptr;

constexpr int32_t kStartModes[] = {flow::kFlowModeBootLoad, flow::kFlowModeStartupScreen, flow::kFlowModeAfterStartup,
                                   flow::kFlowModeDefaultA, flow::kFlowModeTitle,         flow::kFlowModeFrontEndEntry,
                                   fixture::kStartMenuMode};

// The hub's entry asks for the start menu's mode; once the menu has
// finished, its mode's end asks for the load of the player's progress, which
// finds no device here and fails, so the hub follows, with no fight between.
TEST_F(StartMenuRoad, TheHubsEntryLeadsToTheStartMenuAndItsEndThroughTheLoadBackToTheHub) {
    const RoadSeen& a = A();
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    EXPECT_STREQ(a.failure, "");
    using namespace flow;
    std::vector<int32_t> modes(std::begin(kStartModes), std::end(kStartModes));
    modes.push_back(fixture::kStartMenuLoadMode);
    modes.push_back(kFlowModeFrontEndEntry);
    EXPECT_EQ(Modes(a), modes);
    EXPECT_EQ(a.bouts, 0u);
    EXPECT_EQ(a.selectionStates, 0u);
}

// Each entry but LEAVE first signs in the confirming pad's user. START on pad
// 1, whose user has no profile, fails its sign-in (the console's sign-in UI
// opens and closes with nobody signed in) and the menu comes back; the
// achievements entry on pad 0 signs in user 0, the console's local
// profile (sign-in state 1), the rating check lets the game go on, and the
// viewer is shown to that user; the menu comes back. Then the online entry
// shows its notice (the player is not signed in to the online service) until
// a confirm closes it, and START ends the menu: each in that order, while the
// start menu's mode runs.
TEST_F(StartMenuRoad, EachEntrySignsInTheConfirmingPadsUserAndComesBackUntilStartEndsTheMenu) {
    const RoadSeen& a = A();
    // The notes in the order they must come.
    const char* const order[] = {
        "start menu: its list is up",
        "start menu: user 1's sign-in failed",
        "start menu: user 0 signed in",
        "start menu: the rating check lets the game go on",
        "start menu: the achievements viewer is shown to user 0",
        "start menu: back on its list after the viewer",
        "start menu: the online entry shows its notice",
        "start menu: the notice closed; back on its list",
        "start menu: finished through START",
    };
    uint32_t last = 0;
    for (const char* note : order) {
        SCOPED_TRACE(note);
        const uint32_t frame = NoteFrame(a, note);
        ASSERT_NE(frame, 0u);
        EXPECT_GT(frame, last);
        last = frame;
    }
    EXPECT_EQ(Note(a, "start menu: user 1's sign-in failed"),
              "start menu: user 1's sign-in failed (sign-in state 0); back on its list");
    EXPECT_EQ(Note(a, "start menu: user 0 signed in"), "start menu: user 0 signed in (sign-in state 1)");
    EXPECT_EQ(Note(a, "start menu: the online entry shows its notice"),
              "start menu: the online entry shows its notice (user 0 is not signed in to the online service)");
    uint32_t menuStart = 0, hubAgain = 0;
    for (uint32_t i = 0; i + 1 < a.modeCount; ++i)
        if (a.modes[i] == fixture::kStartMenuMode) {
            menuStart = a.modeFrames[i];
            hubAgain = a.modeFrames[i + 1];
        }
    EXPECT_LT(menuStart, NoteFrame(a, "start menu: its list is up"));
    EXPECT_LT(NoteFrame(a, "start menu: finished through START"), hubAgain);
    // START's fade out over 30 frames comes between the notice's close and
    // the end.
    EXPECT_GE(NoteFrame(a, "start menu: finished through START") -
                  NoteFrame(a, "start menu: the notice closed; back on its list"),
              30u);
}

// The road walked the hub's list 0 down to the start menu's entry; the hub
// that follows the start menu's mode starts again from list 0's top.
TEST_F(StartMenuRoad, TheHubAfterTheStartMenuStartsFromTheTopOfItsFirstList) {
    const RoadSeen& a = A();
    EXPECT_EQ(Note(a, "start menu: the hub follows it on list 0"),
              "start menu: the hub follows it on list 0 (depth 0, cursor 0)");
}

// LEAVE asks the console to launch the title the image names, with no
// sign-in and no rating check: the game ends there, in the start menu's mode.
TEST_F(StartMenuRoad, LeaveAsksTheConsoleToLaunchTheImagesTitleWithNoSignIn) {
    const RoadSeen& a = A(kLeave);
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    EXPECT_EQ(Modes(a), std::vector<int32_t>(std::begin(kStartModes), std::end(kStartModes)));
    EXPECT_EQ(Note(a, "start menu: the console is asked to launch"),
              "start menu: the console is asked to launch game:\\launcher");
    EXPECT_EQ(NoteFrame(a, "start menu: user 0 signed in"), 0u);
    EXPECT_EQ(NoteFrame(a, "start menu: the rating check lets the game go on"), 0u);
    EXPECT_EQ(NoteFrame(a, "start menu: finished through START"), 0u);
}

// On a console whose family settings put the player's limit below the game's
// rating and refuse access, START signs the player in, then the rating check
// asks for access and, refused, asks the console to launch the image's title:
// the menu neither goes on nor finishes.
TEST_F(StartMenuRoad, ARefusedRatingCheckAfterTheSignInAsksToLaunchTheImagesTitle) {
    const RoadSeen& a = A(kRefused);
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    EXPECT_EQ(Modes(a), std::vector<int32_t>(std::begin(kStartModes), std::end(kStartModes)));
    const uint32_t signedIn = NoteFrame(a, "start menu: user 0 signed in");
    const uint32_t launch = NoteFrame(a, "start menu: the console is asked to launch");
    ASSERT_NE(signedIn, 0u);
    ASSERT_NE(launch, 0u);
    EXPECT_LT(signedIn, launch);
    EXPECT_EQ(Note(a, "start menu: the console is asked to launch"),
              "start menu: the console is asked to launch game:\\launcher");
    EXPECT_EQ(NoteFrame(a, "start menu: the rating check lets the game go on"), 0u);
    EXPECT_EQ(NoteFrame(a, "start menu: finished through START"), 0u);
}

// With the console's profile signed in to the online service (sign-in state
// 2), ONLINE opens the leaderboard browser for pad 0 over the service's
// boards. The first board shows its fourteen rows (a page of ten and four
// below); the road goes down past the page and up, and the cursor row's
// gamer card is shown (the tenth player's). The friends' read the service
// refuses shows the browser's notice, the table empty, until a confirm
// closes it; the rows from the player's own rank (the thirteenth) start on
// the player's row (list index 12), and up past it fetches the twelve rows
// before. The
// second board holds 320 rows: down to the last of the 300 its first fetch
// counts in, and one more fetches the rows after them (from rank 301). The
// third board holds none. Back leaves the browser and
// the start menu's list comes back; START ends the menu as on the other
// road, and the load and the hub follow.
TEST_F(StartMenuRoad, TheOnlineEntryOpensTheLeaderboardBrowserOverTheServicesBoardsAndBacksOut) {
    const RoadSeen& a = A(kOnline);
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    std::vector<int32_t> modes(std::begin(kStartModes), std::end(kStartModes));
    modes.push_back(fixture::kStartMenuLoadMode);
    modes.push_back(flow::kFlowModeFrontEndEntry);
    EXPECT_EQ(Modes(a), modes);
    const char* const order[] = {
        "start menu: its list is up (",
        "start menu: user 0 signed in (sign-in state 2)",
        "start menu: the rating check lets the game go on",
        "leaderboard: the browser is up for pad 0",
        "leaderboard: board 0, filter 0: 14 rows, 3 columns (top 0, cursor 0)",
        "leaderboard: the gamer card of 0009000000000109 is shown to user 0",
        "leaderboard: board 0, filter 1: 0 rows, 3 columns (top 0, cursor 0)",
        "leaderboard: the notice \"THE ONLINE SERVICE DID NOT ANSWER\" is shown",
        "leaderboard: board 0, filter 2: 14 rows, 3 columns (top 12, cursor 0)",
        "leaderboard: board 0, filter 2 fetches 12 rows from rank 1 (before the shown ones)",
        "leaderboard: board 1, filter 0: 320 rows, 3 columns (top 0, cursor 0)",
        "leaderboard: board 1, filter 0 fetches 100 rows from rank 301 (after the shown ones)",
        "leaderboard: board 2, filter 0: 0 rows, 3 columns (top 0, cursor 0)",
        "start menu: the browser left; back on its list",
        "start menu: finished through START",
        "start menu: the hub follows it on list 0 (depth 0, cursor 0)",
    };
    uint32_t last = 0;
    for (const char* note : order) {
        SCOPED_TRACE(note);
        const uint32_t frame = NoteFrame(a, note);
        ASSERT_NE(frame, 0u);
        EXPECT_GE(frame, last);  // the empty table and its notice come in one frame
        last = frame;
    }
    // The local-only notice of the other road is not shown.
    EXPECT_EQ(NoteFrame(a, "start menu: the online entry shows its notice"), 0u);
}

TEST_F(StartMenuRoad, TwoFillsHashAlikeEveryFrame) {
    for (Road road : {kMenu, kLeave, kRefused, kOnline}) {
        SCOPED_TRACE(kRoads[road]);
        const RoadSeen& a = A(road);
        const RoadSeen& b = B(road);
        ASSERT_TRUE(a.ran && b.ran);
        ASSERT_EQ(a.frames, b.frames);
        ASSERT_GT(a.frames, 0u);
        for (uint32_t f = 0; f < a.frames; ++f) ASSERT_EQ(a.hashes[f], b.hashes[f]) << "frame " << f + 1;
        EXPECT_EQ(Modes(a), Modes(b));
    }
}

}  // namespace start_menu_road_testing
