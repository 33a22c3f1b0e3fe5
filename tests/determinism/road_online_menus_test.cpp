// The online menu roads on the fixture game, one console alone on the online
// service: from the title into the hub's ONLINE entry (the online list and
// the sign-in), then one operation of the online list: the quick match with
// nobody hosting (it hosts and waits; cancelled), hosting (the session listed,
// then gone), the session list with nobody there (its confirm), the
// leaderboards, the ranked match, and the service's trouble (a refused
// session, a lost connection) told by the operation's notices. Each road runs twice at once, one run per heap and stack fill,
// each in a process of its own, shared by the suite's checks.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "game/frontend/hub/menu_hub.h"
#include "game/frontend/lobby/leaderboard_browser.h"
#include "game/frontend/lobby/notices.h"
#include "game/frontend/lobby/online_operation.h"
#include "game/frontend/lobby/player_cards.h"
#include "game/frontend/lobby/wait_panels.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/online/session/game_data.h"
#include "game/records/game_modes.h"
#include "game/records/game_state.h"
#include "game/records/image_constants.h"
#include "programs/matchrun/road_run.h"
#include "tests/determinism/road_kit.h"
#include "tools/fixture_game/menu_files.h"
#include "tools/fixture_game/online_menu_files.h"

namespace online_menus_road_testing {

namespace flow = game::flow;
namespace fe = game::frontend;
namespace image_at = game::image;
using namespace road_kit;

constexpr uint32_t kMaxFrames = 3'000;
constexpr uint32_t kMaxSteps = 16;
constexpr uint32_t kMaxNotes = 48;

struct RoadSeen : RunSeen<kMaxFrames>, ModesSeen<kMaxSteps>, NotesSeen<kMaxNotes, 120> {
    uint32_t bouts = 0;
};

RoadSeen RunOnlineMenuRoad(const char* name, int fill) {
    RoadSeen s;
    const matchrun::RoadResult road = matchrun::RunRoad(RoadOptions(name, fill, kMaxFrames));
    Keep(road, s);
    s.bouts = static_cast<uint32_t>(road.bouts.size());
    return s;
}

// ---- what the fixture's data says ---------------------------------------------------------

// list 0's ONLINE entry names the online sub-list (action 1, which also
// starts the sign-in); the sub-list holds an entry for each online action
// (18..22), and each action's record is one of the online game mode that
// sets the operation kind word to its kind, which the hub opens through the
// outcome wait.
TEST(OnlineMenusRoadData, TheOnlineEntriesRecordsSetTheirOperationKinds) {
    const fixture_image::ImageFile& image = FixtureImage();
    const guest::GuestAddress online =
        image_at::kMenuHubTopTable + sizeof(fe::MenuHubEntry) * fixture::kOnlineListZeroEntry;
    EXPECT_EQ(static_cast<int16_t>(image.Half(online + offsetof(fe::MenuHubEntry, action))), fixture::kOnlineList);
    EXPECT_EQ(image.Word(online + sizeof(fe::MenuHubEntry)), 0u) << "the end entry follows";
    const guest::GuestAddress list = image.Word(fe::kMenuHubSubTablesAddress + 4 * fixture::kOnlineList);
    ASSERT_NE(list, 0u);
    const guest::GuestAddress actions = image.Word(fe::kMenuHubActionTableWord);
    for (int i = 0; i < fixture::kOnlineMenuEntryCount; ++i) {
        const fixture::OnlineMenuEntry& e = fixture::kOnlineMenuEntries[i];
        SCOPED_TRACE(e.label);
        const guest::GuestAddress entry = list + sizeof(fe::MenuHubEntry) * static_cast<uint32_t>(i);
        EXPECT_EQ(static_cast<int16_t>(image.Half(entry + offsetof(fe::MenuHubEntry, action))), e.action);
        const guest::GuestAddress record = actions + sizeof(fe::MenuHubAction) * static_cast<uint32_t>(e.action);
        EXPECT_EQ(static_cast<int16_t>(image.Half(record + offsetof(fe::MenuHubAction, kind))), flow::kGameModeOnline);
        EXPECT_EQ(image.Word(record + offsetof(fe::MenuHubAction, variable)), fixture::kCourseWordAddress);
        EXPECT_EQ(static_cast<int32_t>(image.Word(record + offsetof(fe::MenuHubAction, value))), e.kind);
        EXPECT_EQ(static_cast<int16_t>(image.Half(record + offsetof(fe::MenuHubAction, unlockSlot))), -1);
    }
    EXPECT_EQ(image.Word(list + sizeof(fe::MenuHubEntry) * fixture::kOnlineMenuEntryCount), 0u) << "the end entry";
}

// The outcome wait's class starts the launcher; each operation kind's class
// starts with the reset and step result 1 and names its update, end, begin,
// per-frame and complete routines; the operation listener's class names a
// routine in every slot.
TEST(OnlineMenusRoadData, TheOperationsClassesNameTheirRoutines) {
    const fixture_image::ImageFile& image = FixtureImage();
    EXPECT_EQ(image.Word(image_at::kOutcomeWaitDescriptor), GUEST_ADDRESS_OF(fe::LaunchOnlineOperation));
    EXPECT_EQ(image.Word(image_at::kOutcomeWaitDescriptor + 4), GUEST_ADDRESS_OF(fe::UpdateOutcomeWaitTask));
    const guest::GuestAddress update = GUEST_ADDRESS_OF(fe::UpdateOperationTask);
    const guest::GuestAddress end = GUEST_ADDRESS_OF(fe::EndOperationTask);
    const guest::GuestAddress result4 = GUEST_ADDRESS_OF(fe::CompleteWithResult4);
    const struct {
        guest::GuestAddress table, update, end, begin, perFrame, complete;
        const char* what;
    } kinds[] = {
        {image_at::kOnlineKind17Table, update, end, GUEST_ADDRESS_OF(fe::BeginQuickMatch),
         GUEST_ADDRESS_OF(fe::PollCancel), GUEST_ADDRESS_OF(fe::CompleteToScreenA), "the ranked match"},
        {image_at::kOnlineKind18Table, update, end, GUEST_ADDRESS_OF(fe::BeginQuickMatchDefault),
         GUEST_ADDRESS_OF(fe::PollCancel), result4, "the quick match"},
        {image_at::kOnlineKind19Table, update, GUEST_ADDRESS_OF(fe::EndBrowseTask),
         GUEST_ADDRESS_OF(fe::BeginListOrJoin), GUEST_ADDRESS_OF(fe::PollCancelUnlessListShown),
         GUEST_ADDRESS_OF(fe::CompleteBrowse), "the session list"},
        {image_at::kOnlineKind20Table, GUEST_ADDRESS_OF(fe::UpdateWatchingInvite), end,
         GUEST_ADDRESS_OF(fe::BeginHostSession), GUEST_ADDRESS_OF(fe::PollInviteFriends), result4, "hosting"},
        {image_at::kOnlineKind22Table, update, end, GUEST_ADDRESS_OF(fe::BeginInviteJoin),
         GUEST_ADDRESS_OF(fe::PollCancelKeepOperation), result4, "the invitation's join"},
        {image_at::kOnlineKind23Table, update, GUEST_ADDRESS_OF(fe::EndBrowseTask),
         GUEST_ADDRESS_OF(fe::BeginInviteJoin), GUEST_ADDRESS_OF(fe::PollCancelKeepOperation), result4,
         "the resumed join"},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(image.Word(k.table), GUEST_ADDRESS_OF(fe::CompleteWithResult1));
        EXPECT_EQ(image.Word(k.table + 4), k.update);
        EXPECT_EQ(image.Word(k.table + 8), k.end);
        EXPECT_EQ(image.Word(k.table + 20), k.begin);
        EXPECT_EQ(image.Word(k.table + 24), k.perFrame);
        EXPECT_EQ(image.Word(k.table + 28), k.complete);
    }
    const guest::GuestAddress ignore = GUEST_ADDRESS_OF(game::online::IgnoreListenerCall);
    const guest::GuestAddress slots[10] = {GUEST_ADDRESS_OF(fe::DeleteOnlineOperationFromListener),
                                           GUEST_ADDRESS_OF(fe::OnOperationEvent),
                                           ignore,
                                           GUEST_ADDRESS_OF(fe::BeginMatchSetup),
                                           GUEST_ADDRESS_OF(fe::OnOperationStarted),
                                           GUEST_ADDRESS_OF(fe::OnResultsReady),
                                           GUEST_ADDRESS_OF(fe::OnOperationStarted),
                                           GUEST_ADDRESS_OF(fe::OnOperationPeerLost),
                                           ignore,
                                           GUEST_ADDRESS_OF(fe::OnMatchSetupMessage)};
    for (uint32_t s = 0; s < 10; ++s) EXPECT_EQ(image.Word(image_at::kOperationListenerVtable + 4 * s), slots[s]) << s;
    EXPECT_EQ(image.Word(image_at::kWaitCaptionDescriptor + 4), GUEST_ADDRESS_OF(fe::UpdateWaitCaption));
    EXPECT_EQ(image.Word(image_at::kPromptPanelDescriptor + 4), GUEST_ADDRESS_OF(fe::UpdatePromptPanel));
    // The player's card the hub shows over an online entry: with no end routine its texture set and text
    // sprites would stay behind each time it closes.
    EXPECT_EQ(image.Word(image_at::kPlayerStatsCardDescriptor), GUEST_ADDRESS_OF(fe::MarkCardStarted));
    EXPECT_EQ(image.Word(image_at::kPlayerStatsCardDescriptor + 4), GUEST_ADDRESS_OF(fe::DrawPlayerStatsCardLabels));
    EXPECT_EQ(image.Word(image_at::kPlayerStatsCardDescriptor + 8), GUEST_ADDRESS_OF(fe::EndPlayerStatsCard));
    // The ranked match's page, which the ranked kind's end opens: one row, a call of the operation's result 4
    // (the fighters start) whose action code closes the page, then the list's end.
    const guest::GuestAddress rows = image.Word(fe::kPage31Screen + offsetof(fe::ScreenDescriptor, entries));
    ASSERT_NE(rows, 0u);
    EXPECT_EQ(image.Word(rows + offsetof(fe::MenuEntry, kind)), uint32_t{fe::kRowCall});
    const guest::GuestAddress item = image.Word(rows + offsetof(fe::MenuEntry, item));
    EXPECT_EQ(image.Word(item + offsetof(fe::MenuCallItem, routine)), result4);
    EXPECT_EQ(image.Word(item + offsetof(fe::MenuCallItem, action)), 2u);
    EXPECT_EQ(image.Word(rows + sizeof(fe::MenuEntry) + offsetof(fe::MenuEntry, kind)), uint32_t{fe::kRowEnd});
    // The rating result card's and the name plate's classes: without their ends a card's or plate's texture
    // set and text sprites would stay behind.
    EXPECT_EQ(image.Word(image_at::kResultCardDescriptor + 4), GUEST_ADDRESS_OF(fe::DrawResultCard));
    EXPECT_EQ(image.Word(image_at::kResultCardDescriptor + 8), GUEST_ADDRESS_OF(fe::EndResultCard));
    EXPECT_EQ(image.Word(image_at::kNamePlateDescriptor + 8), GUEST_ADDRESS_OF(fe::EndNamePlate));
}

// ---- the roads ------------------------------------------------------------------------------

constexpr const char* kRoads[] = {"online-quick-alone",       "online-host-cancel",  "online-list-empty",
                                  "online-leaderboards",      "online-ranked-alone", "online-host-refused",
                                  "online-quick-disconnected"};
enum Road : size_t { kQuick = 0, kHost = 1, kList = 2, kBoards = 3, kRanked = 4, kRefused = 5, kDisconnected = 6 };

class OnlineMenusRoad : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        runs_ = new std::vector<RoadSeen>(
            RunWithBothFills<RoadSeen>(RunOnlineMenuRoad, {std::begin(kRoads), std::end(kRoads)}));
    }
    static void TearDownTestSuite() {
        delete runs_;
        runs_ = nullptr;
    }
    static const RoadSeen& A(Road road) { return (*runs_)[2 * road]; }
    static const RoadSeen& B(Road road) { return (*runs_)[2 * road + 1]; }
    static std::vector<RoadSeen>* runs_;
};
std::vector<RoadSeen>* OnlineMenusRoad::runs_ = nullptr;

void ExpectInOrder(const RoadSeen& a, const std::vector<std::string>& order) {
    uint32_t last = 0;
    for (const std::string& note : order) {
        SCOPED_TRACE(note);
        const uint32_t frame = NoteFrame(a, note);
        ASSERT_NE(frame, 0u);
        EXPECT_GE(frame, last);
        last = frame;
    }
}

// The quick match with nobody hosting: the search finds nothing, so the
// console hosts a session (the service lists it) and waits behind the
// operation's cancel prompt; side 1's cancel stops it, the operation ends
// with result 1 and the hub comes back on the online list with the session
// deleted, showing the player's card over the online entry until side 1 goes
// back to list 0.
TEST_F(OnlineMenusRoad, AQuickMatchWithNobodyHostingHostsAndACancelDeletesTheSession) {
    const RoadSeen& a = A(kQuick);
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    EXPECT_STREQ(a.failure, "");
    ExpectInOrder(
        a, {"online: the ONLINE entry starts the sign-in", "online: signed in (manager status 1)",
            "online: the hub starts operation kind 18 (\"QUICK MATCH\")", "online: the wait caption 0F000014 is up",
            "online: the service lists 1 session(s)", "online: the operation's mode 0, phase 2",
            "online: side 1 cancels the wait (1 session(s) listed)", "online: the operation ends with result 1",
            "online: the hub is back on list 1 (depth 1)", "online: the player's card is up over the online list",
            "online: on list 0 the card is closed", "online: the service lists no session"});
    EXPECT_EQ(a.bouts, 0u);
}

// Hosting: the session is made and listed; the wait runs behind the host's
// invitation prompt until side 1 cancels; the session goes with the cancel.
TEST_F(OnlineMenusRoad, HostingListsTheSessionUntilTheCancel) {
    const RoadSeen& a = A(kHost);
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    ExpectInOrder(
        a, {"online: signed in (manager status 1)", "online: the hub starts operation kind 20 (\"HOST A MATCH\")",
            "online: the wait caption 100000B6 is up", "online: the service lists 1 session(s)",
            "online: side 1 cancels the wait (1 session(s) listed)", "online: the operation ends with result 1",
            "online: the hub is back on list 1 (depth 1)", "online: the service lists no session"});
}

// The session list with nobody hosting: the search finds no session, the
// operation asks for a confirm (its prompt panel) and side 1's confirm ends
// it with result 1.
TEST_F(OnlineMenusRoad, AnEmptySessionListAsksForAConfirm) {
    const RoadSeen& a = A(kList);
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    ExpectInOrder(
        a, {"online: signed in (manager status 1)", "online: the hub starts operation kind 19 (\"FIND A MATCH\")",
            "online: the wait caption 0F000014 is up", "online: the operation asks for a confirm",
            "online: the search found 0 session(s)", "online: the operation ends with result 1",
            "online: the hub is back on list 1 (depth 1)"});
    EXPECT_EQ(NoteFrame(a, "online: the service lists 1 session(s)"), 0u) << "nothing is hosted";
}

// The leaderboards' entry opens the browser as the operation of kind 21;
// its back ends it with result 1.
TEST_F(OnlineMenusRoad, TheLeaderboardsEntryOpensTheBrowser) {
    const RoadSeen& a = A(kBoards);
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    ExpectInOrder(a, {"online: signed in (manager status 1)", "online: the hub starts operation kind 21 (\"ONLINE\")",
                      "online: the leaderboard browser is up for pad 0 (board 0, 1 rows)",
                      "online: side 1 backs out of the browser", "online: the operation ends with result 1",
                      "online: the hub is back on list 1 (depth 1)"});
}

// The ranked match searches with the player's rating; with nobody there it
// hosts as the quick match does, and the cancel deletes the session.
TEST_F(OnlineMenusRoad, ARankedMatchWithNobodyHostingHostsUntilTheCancel) {
    const RoadSeen& a = A(kRanked);
    ASSERT_TRUE(a.ran);
    EXPECT_TRUE(a.reachedEnd) << a.failure;
    ExpectInOrder(a,
                  {"online: the hub starts operation kind 17 (\"FIGHTS\")", "online: the wait caption 0F000014 is up",
                   "online: the service lists 1 session(s)", "online: side 1 cancels the wait (1 session(s) listed)",
                   "online: the operation ends with result 1", "online: the hub is back on list 1 (depth 1)",
                   "online: the service lists no session"});
}

// Trouble on the service's side: a session the service refuses to make is
// told as the notice of a failed operation (1), which ends the operation
// with result 1 (the hub stays on the online list); a connection lost while
// the quick match waits is the decisive notice 13, which ends it with result
// 2: the hub goes back to its list 0, and the session goes with the stop.
TEST_F(OnlineMenusRoad, TheServicesTroubleIsToldByTheOperationsNotices) {
    const RoadSeen& refused = A(kRefused);
    ASSERT_TRUE(refused.ran);
    EXPECT_TRUE(refused.reachedEnd) << refused.failure;
    ExpectInOrder(refused, {"online: the service will refuse the session",
                            "online: the hub starts operation kind 20 (\"HOST A MATCH\")",
                            "online: the notice \"THE ONLINE OPERATION ENDED\" is shown (notice 1)",
                            "online: the operation ends with result 1", "online: the hub is back on list 1 (depth 1)"});
    EXPECT_EQ(NoteFrame(refused, "online: the service lists 1 session(s)"), 0u);
    const RoadSeen& lost = A(kDisconnected);
    ASSERT_TRUE(lost.ran);
    EXPECT_TRUE(lost.reachedEnd) << lost.failure;
    ExpectInOrder(lost, {"online: the service lists 1 session(s)",
                         "online: the connection to the service drops (1 session(s) listed)",
                         "online: the notice \"THE CONNECTION WAS LOST\" is shown (notice 13)",
                         "online: the operation ends with result 2", "online: the hub is back on list 0 (depth 0)",
                         "online: the service lists no session"});
}

TEST_F(OnlineMenusRoad, TwoFillsHashAlikeEveryFrame) {
    for (Road road : {kQuick, kHost, kList, kBoards, kRanked, kRefused, kDisconnected}) {
        SCOPED_TRACE(kRoads[road]);
        const RoadSeen& a = A(road);
        const RoadSeen& b = B(road);
        ASSERT_TRUE(a.ran && b.ran);
        ASSERT_EQ(a.frames, b.frames);
        ASSERT_GT(a.frames, 0u);
        for (uint32_t f = 0; f < a.frames; ++f) ASSERT_EQ(a.hashes[f], b.hashes[f]) << "frame " << f + 1;
        EXPECT_EQ(Modes(a), Modes(b));
        EXPECT_EQ(Notes(a), Notes(b));
    }
}

}  // namespace online_menus_road_testing
