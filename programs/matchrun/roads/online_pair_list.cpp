// Pair roads (road_pair.h) through the hub's HOST A MATCH and FIND A MATCH:
// both sides go from the title through the start menu's START (its sign-in
// job marks the player online) into list 0's ONLINE entry (the sign-in, the
// online list); the host starts HOST A MATCH (its session is made and listed
// in the service's folder, the wait behind the invitation prompt) and the
// joiner, once the host's session is listed and some frames later, FIND A
// MATCH (the list search with its probes of each host, then the search
// result list, a row a session):
//   - online-host-list-join: the joiner reads the host's row (its connection
//     bars, the host's name and rating), moves over the list and confirms
//     the row; the join of a listed session, the card exchange, and both
//     sides into the selection.
//   - online-list-leave: the host cancels its session while the joiner's
//     list shows it; the joiner confirms the row of a session that is gone,
//     the game tells it so, and both come back to the hub's online list with
//     no session left in the service's folder.
//   - online-list-card: the joiner opens the gamer card of the host's row
//     from the list, closes it and searches again (the list's refresh), then
//     backs out of the list; the host cancels once the joiner has left.
#include "programs/matchrun/road_plan.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "game/doors/online.h"
#include "game/framework/fade.h"
#include "game/framework/task.h"
#include "game/frontend/hub/menu_hub.h"
#include "game/frontend/hub/menu_hub_lists.h"
#include "game/frontend/hub/start_menu.h"
#include "game/frontend/lobby/notices.h"
#include "game/frontend/lobby/online_operation.h"
#include "game/frontend/lobby/search_results.h"
#include "game/main/game_main.h"
#include "game/online/session/online_context.h"
#include "game/online/session/online_manager.h"
#include "game/online/session/session_record.h"
#include "game/progress/storage_job.h"
#include "game/records/game_modes.h"
#include "game/records/image_constants.h"
#include "programs/matchrun/road_pair.h"
#include "programs/matchrun/road_run.h"
#include "programs/matchrun/roads/online_walk.h"
#include "standins/xapi/content.h"
#include "standins/xapi/net.h"
#include "standins/xapi/notify.h"
#include "standins/xapi/online.h"
#include "standins/xapi/stats_service.h"
#include "tools/fixture_game/leaderboard_files.h"
#include "tools/fixture_game/online_menu_files.h"
#include "tools/fixture_game/start_menu_files.h"

namespace matchrun {

namespace {

namespace flow = game::flow;
namespace fe = game::frontend;
using guest::GuestAddress;
using guest::GuestPtr;
using namespace zuk::input;

// What the joiner does with the search result list, and the host with its session.
enum class Ending : uint8_t { kJoin, kHostLeaves, kCardAndRefresh };

using namespace online_walk;

// The watch's memory past the walk's: the lists the joiner has seen, and
// what it did on the list.
constexpr size_t kListsSeen = kWalkWords, kListDone = kWalkWords + 1, kLastList = kWalkWords + 2;
// The lines this road notes once (past the walk's own).
constexpr int32_t kNotedRow = kFirstRoadBit, kNotedGone = kFirstRoadBit << 1, kNotedBack = kFirstRoadBit << 2,
                  kNotedCancel = kFirstRoadBit << 3, kNotedOpNotice = kFirstRoadBit << 4,
                  kNotedCardShown = kFirstRoadBit << 5;
// What the joiner has done on a list (kListDone).
constexpr int32_t kListMoved = 2, kListCard = 3, kListRefreshed = 4, kListLeft = 5;
// The frames the host's session stays listed before it cancels on
// online-list-leave (the joiner's list is up by then, and reads the row
// for kReadFrames before it moves over it and waits for the session to go).
constexpr int32_t kHostLeavesAfter = 400;
// The search result list's buttons: Y asks for the host's gamer card, X
// searches again (the game's own button bits, as the list reads them).
constexpr uint16_t kCardButton = kButtonY, kRefreshButton = kButtonX;

// A notice the operation shows, noted once.
void NoteTheNotice(RoadWatch& w, GuestPtr<fe::OnlineOperationTask> op) {
    if (op->outcome == 2 && op->dialog != 0u)
        Once(w, kNotedOpNotice, true,
             fmt::format("online: the notice \"{}\" is shown",
                         GuestText(GuestPtr<fe::MessageDialogTask>(op->dialog)->message)));
}

// The host's part in its operation: on online-list-leave it cancels its
// session some frames after the service lists it; on online-list-card once
// the joiner has left the list (the joiner's search ends: its probe of the
// host's session has come and gone, and the list is no longer in front of it;
// the host counts the frames as the joiner does).
void HostInTheOperation(RoadWatch& w, Ending ending, GuestPtr<fe::OnlineOperationTask> op) {
    const bool waiting = op->outcome == 0 && op->phase == 2;
    if (!waiting || ending == Ending::kJoin) return Still(w);
    if (AllSessions() == 0) return Still(w);
    const int32_t after = ending == Ending::kHostLeaves ? kHostLeavesAfter : kHostLeavesAfter + 400;
    if (++w.memory[kWaitFrames] < after) return Still(w);
    if (Press(w, kButtonB)) Once(w, kNotedCancel, true, "online: the host cancels its session");
}

// The joiner on the search result list.
void JoinerOnTheList(RoadWatch& w, Ending ending, GuestPtr<fe::OnlineOperationTask> op) {
    const GuestPtr<fe::SearchResultList> list(op->resultList);
    if (op->outcome != 3 || !list || list->result != 2u) return Still(w);
    if (w.memory[kLastList] != static_cast<int32_t>(list.Address())) {
        w.memory[kLastList] = static_cast<int32_t>(list.Address());
        ++w.memory[kListsSeen];
        w.memory[kWaitFrames] = 0;
        const uint32_t begin = list->entriesBegin, end = list->entriesEnd;
        w.Note(fmt::format("online: the search result list is up ({} row(s), list {})",
                           end > begin ? (end - begin) / 4 : 0, w.memory[kListsSeen]));
    }
    const GuestPtr<fe::SearchResultRow> row(list->rows[0]);
    if (row && (w.memory[kNoted] & kNotedRow) == 0 && row->name != 0u)
        Once(w, kNotedRow, true,
             fmt::format("online: the host's row: {} bar(s), \"{}\", rating {}, highlight {}", uint32_t(row->barCount),
                         GuestText(row->name), int32_t(row->rating), uint32_t(row->highlight)));
    if (++w.memory[kWaitFrames] < kReadFrames) return Still(w);
    switch (ending) {
        case Ending::kJoin:
            if (w.memory[kListDone] < kListMoved) {
                // Down over a list of one row moves nothing; up again.
                if (w.memory[kListDone] > 0 && w.now.frame == uint32_t(w.memory[kPressFrame]) + 1)
                    w.Note(fmt::format("online: the cursor is on row {}", int32_t(list->selected)));
                if (Press(w, w.memory[kListDone] == 0 ? kDpadDown : kDpadUp)) ++w.memory[kListDone];
                return;
            }
            if (Press(w, kButtonA)) w.Note(fmt::format("online: the joiner confirms row {}", int32_t(list->selected)));
            return;
        case Ending::kHostLeaves:
            // The host's session goes while the list shows it; then the row is confirmed.
            if (OthersSessions() != 0) return Still(w);
            Once(w, kNotedGone, true, "online: the host's session is gone from the service; the list still shows it");
            if (Press(w, kButtonA)) w.Note(fmt::format("online: the joiner confirms row {}", int32_t(list->selected)));
            return;
        case Ending::kCardAndRefresh: {
            const std::vector<xapi::SystemScreenCall> screens = xapi::GetSystemScreenCalls();
            Once(
                w, kNotedCardShown, !screens.empty() && screens.back().kind == xapi::SystemScreenCall::kGamerCard,
                fmt::format("online: the system shows the gamer card of {:016X} for user {} (the host's: {})",
                            screens.empty() ? 0 : screens.back().xuid, screens.empty() ? 0 : screens.back().user,
                            !screens.empty() && screens.back().xuid == UserOfConsole(kPairHostAddress) ? "yes" : "no"));
            if (w.memory[kListDone] < kListCard) {
                if (Press(w, kCardButton)) {
                    w.memory[kListDone] = kListCard;
                    w.Note("online: the joiner asks for the host's gamer card");
                }
                return;
            }
            if (w.memory[kListsSeen] < 2) {
                if (w.memory[kListDone] < kListRefreshed && Press(w, kRefreshButton)) {
                    w.memory[kListDone] = kListRefreshed;
                    w.Note("online: the joiner searches again");
                }
                return;
            }
            if (Press(w, kButtonB)) {
                w.memory[kListDone] = kListLeft;
                w.Note("online: the joiner backs out of the list");
            }
            return;
        }
    }
}

// In the operation: a notice is read, then closed; else the host's part
// or the joiner's.
void InTheOperation(RoadWatch& w, bool host, Ending ending, GuestPtr<fe::OnlineOperationTask> op) {
    NoteTheNotice(w, op);
    if (op->outcome == 2 && op->dialog != 0u) {
        if (++w.memory[kWaitFrames] >= kReadFrames) Press(w, kButtonA);
        else Still(w);
    } else if (host) {
        HostInTheOperation(w, ending, op);
    } else {
        JoinerOnTheList(w, ending, op);
    }
}

// After the operation: the hub back, and the sessions the service lists then.
void BackInTheHub(RoadWatch& w) {
    const GuestPtr<fe::MenuHubTask> hub = HubTask();
    if (w.now.mode == flow::kFlowModeFrontEndEntry && hub && hub->state == kHubInput &&
        game::framework::IsFadeActive() == 0)
        Once(w, kNotedBack, true,
             fmt::format("online: the hub is back (depth {}, result {}), the service lists {} session(s)",
                         int32_t(fe::Hub()->depth), int32_t(hub->result), AllSessions()));
}

RoadPlan ListSide(const char* road, bool host, Ending ending) {
    RoadPlan plan;
    plan.name = fmt::format("{}-{}", road, host ? "host" : "joiner");
    plan.about = fmt::format("the {}'s side of {}", host ? "host" : "joiner", road);
    plan.pairSideOnly = true;
    plan.gameMode = flow::kGameModeOnline;
    plan.match = MatchPads::kPeoplesSides;
    plan.consoleSettings = SignInForThePair;
    OnlineWalk walk;
    walk.host = host;
    walk.kind = host ? fixture::kHostKind : fixture::kSessionListKind;
    walk.inOperation = [host, ending](RoadWatch& w, GuestPtr<fe::OnlineOperationTask> op) {
        InTheOperation(w, host, ending, op);
    };
    walk.afterOperation = BackInTheHub;
    plan.watch = [walk](RoadWatch& w) { WalkTheOnlineList(w, walk); };
    if (ending == Ending::kJoin) {
        plan.stop = [](const RoadResult& r, const RoadFrame&) { return Noted(r, "online: the selection starts"); };
        plan.stopLine = "the selection starts";
        plan.stopGoal = "the selection";
    } else if (host == (ending == Ending::kCardAndRefresh)) {
        // The side that comes back last ends the road (the joiner after the
        // host's cancel, the host after the joiner has left the list).
        plan.stop = [](const RoadResult& r, const RoadFrame&) {
            return Noted(r, "online: the hub is back") && AllSessions() == 0;
        };
        plan.stopLine = "the hub is back and the service lists no session";
        plan.stopGoal = "the hub back with no session listed";
    }
    plan.frameBound = 6'000;
    plan.expect.modes = {flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry};
    plan.expect.notes = {"online: the ONLINE entry starts the sign-in", "online: signed in"};
    plan.expect.notes.push_back(host ? "online: the hub starts operation kind 20"
                                     : "online: the hub starts operation kind 19");
    if (!host) plan.expect.notes.push_back("online: the search result list is up (1 row(s)");
    return plan;
}

void AddListRoad(RoadList& roads, const char* name, Ending ending, const char* about) {
    roads.Add(ListSide(name, true, ending));
    roads.Add(ListSide(name, false, ending));
    RoadPlan pair;
    pair.name = name;
    pair.about = about;
    pair.pairHost = fmt::format("{}-host", name);
    pair.pairJoiner = fmt::format("{}-joiner", name);
    pair.stopGoal = ending == Ending::kJoin ? "the selection on one side" : "the hub back on one side";
    pair.pairUserData = false;
    pair.frameBound = 6'000;
    roads.Add(std::move(pair));
}

}  // namespace

void AddRoads_online_pair_list(RoadList& roads) {
    AddListRoad(roads, "online-host-list-join", Ending::kJoin,
                "two programs in lock step, each from the title through the start menu's START into the hub's ONLINE "
                "entry: the host's HOST A MATCH makes and lists its session and waits behind the invitation prompt; "
                "the joiner's FIND A MATCH searches the list, shows the host's row (bars, name, rating), moves over "
                "it and confirms it; the join, the card exchange, both into the selection");
    AddListRoad(roads, "online-list-leave", Ending::kHostLeaves,
                "as online-host-list-join, but the host cancels its session while the joiner's list shows it; the "
                "joiner confirms the row of a session that is gone, the game tells it so, and both come back to "
                "the hub with no session left in the service's folder");
    AddListRoad(roads, "online-list-card", Ending::kCardAndRefresh,
                "as online-host-list-join, but the joiner opens the host's gamer card from the list's row, searches "
                "again and backs out of the list; the host then cancels, both back in the hub, no session left");
}

}  // namespace matchrun
