// The pair roads on which one side leaves: the joiner's console loses its
// network cable (the socket stand-in's cable out, the console's link status
// and its link-state notification), in the bout or as the session starts,
// and each side's game goes its own way from there: the leaver hears of its
// lost link at once, the host only through its peer's silence.
#include "programs/matchrun/road_plan.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "game/flow/match/online_hooks.h"
#include "game/online/session/online_context.h"
#include "game/online/session/online_manager.h"
#include "game/online/session/session_record.h"
#include "game/records/game_modes.h"
#include "programs/matchrun/road_run.h"
#include "programs/matchrun/roads/online_walk.h"
#include "standins/xapi/net.h"
#include "standins/xapi/notify.h"
#include "standins/xapi/online.h"
#include "tools/fixture_game/online_menu_files.h"

namespace matchrun {

namespace {

namespace flow = game::flow;
namespace fe = game::frontend;
using guest::GuestPtr;
using namespace zuk::input;
using namespace online_walk;

// When the joiner's cable comes out.
enum class Leave : uint8_t {
    kInTheBout,           // as the bout's first round starts
    kAsTheSessionStarts,  // as both consoles' session starts, before the card exchange
    kInTheSelection,      // early in the selection, before its online exchange
    kInTheWrapUp,         // as the online wrap-up starts, before its result exchange
};

// The watch's words past the walk's: whether the cable is out, and the most
// entries the session's record has held.
constexpr size_t kCableOut = kWalkWords, kMostPeers = kWalkWords + 1;
// The lines this road notes once (past the walk's own).
constexpr int32_t kNotedSessionEnded = kFirstRoadBit, kNotedTornDown = kFirstRoadBit << 1,
                  kNotedOpNotice = kFirstRoadBit << 2, kNotedNoOpponent = kFirstRoadBit << 3,
                  kNotedBack = kFirstRoadBit << 4, kNotedWrapUpGivenUp = kFirstRoadBit << 5;
// The frame of the first round's start at which the cable comes out, and
// the frame of the selection's.
constexpr int32_t kLeaveFrame = 60;
constexpr uint32_t kSelectionLeaveFrame = 40;
// The console's link state changed (its parameter 0: the link is down).
constexpr uint32_t kNotifyLinkState = 0x02000003;

// The joiner's console loses its cable: nothing it sends leaves it, nothing
// reaches it, its link status reads down and the system tells the title so.
void PullTheCable(RoadWatch& w) {
    xapi::SetNetCableConnected(false);
    xapi::SetEthernetLinkStatus(0);
    xapi::PostNotification(kNotifyLinkState, 0);
    w.memory[kCableOut] = 1;
    w.Note(fmt::format("online: the cable is pulled (session state {}, scene state {})", SessionState(),
                       w.now.sceneState));
}

// The entries of the session's current record (-1 without one), read as the
// game keeps them.
int32_t SessionPeers() {
    const guest::GuestAddress manager = guest::Load32(game::online::kOnlineManagerWord);
    const guest::GuestAddress context =
        manager != 0 ? guest::Load32(manager + offsetof(game::online::OnlineManager, context)) : 0;
    const guest::GuestAddress record =
        context != 0 ? uint32_t(GuestPtr<game::online::OnlineContext>(context)->current) : 0;
    return record != 0 ? int32_t(game::online::PeerCount(*GuestPtr<game::online::SessionRecord>(record))) : -1;
}

bool TimeToLeave(const RoadWatch& w, Leave leave) {
    if (leave == Leave::kAsTheSessionStarts) return SessionState() == 7;
    if (leave == Leave::kInTheWrapUp) return w.now.sceneState == flow::kSceneStateOnlineWrapUp;
    if (leave == Leave::kInTheSelection)
        return w.now.mode == flow::kFlowModeSelection && w.now.inMode >= kSelectionLeaveFrame;
    return w.now.mode == flow::kFlowModeMatch && w.now.sceneState == flow::kSceneStateRoundStart &&
           w.now.stateFrames >= kLeaveFrame;
}

// In the operation: a notice it shows is noted, read, then closed.
void InTheOperation(RoadWatch& w, GuestPtr<fe::OnlineOperationTask> op) {
    if (op->outcome != 2 || op->dialog == 0u) return Still(w);
    Once(w, kNotedOpNotice, true, fmt::format("online: the operation shows notice {}", ShownNotice()));
    if (++w.memory[kWaitFrames] >= kReadFrames && Press(w, kButtonA)) w.memory[kWaitFrames] = 0;
}

// What each side's game does once one side has left: the session without its
// opponent, the session's end in the match (the lost-connection notice
// queued), the match torn down before any outcome, the hub back.
void WatchTheLeave(RoadWatch& w, bool host, Leave leave) {
    if (!host && w.memory[kCableOut] == 0 && w.memory[kStep] >= kInOperation && TimeToLeave(w, leave)) PullTheCable(w);
    const int32_t peers = SessionPeers();
    if (peers > w.memory[kMostPeers]) w.memory[kMostPeers] = peers;
    Once(
        w, kNotedNoOpponent, w.memory[kMostPeers] == 2 && peers == 1,
        fmt::format("online: the session has lost its opponent (its entry dropped; session state {})", SessionState()));
    Once(w, kNotedSessionEnded,
         w.now.mode == flow::kFlowModeMatch && guest::Load8(flow::kOnlineSessionEndedAddress) != 0,
         fmt::format("online: the session ends in the match (notice {} queued, scene state {})", ShownNotice(),
                     w.now.sceneState));
    Once(w, kNotedTornDown, w.now.mode == flow::kFlowModeFrontEnd && w.now.bouts > 0,
         fmt::format("online: the match is torn down (outcome {})", w.now.outcome));
    Once(w, kNotedWrapUpGivenUp,
         w.now.sceneState == flow::kSceneStateOnlineWrapUp && guest::Load32(flow::kWrapUpStepAddress) == 3,
         fmt::format("online: the wrap-up gives the result exchange up (sync flags {})",
                     uint32_t(guest::Load8(flow::kSceneSyncFlagsAddress))));
    const GuestPtr<fe::MenuHubTask> hub = HubTask();
    Once(w, kNotedBack,
         w.memory[kStep] == kAfterOperation && w.now.mode == flow::kFlowModeFrontEndEntry && hub &&
             hub->state == kHubInput && game::framework::IsFadeActive() == 0,
         fmt::format("online: the hub is back (depth {}, result {})", int32_t(fe::Hub()->depth),
                     int32_t(hub ? int32_t(hub->result) : -1)));
}

RoadPlan LeaveSide(const std::string& road, bool host, Leave leave) {
    RoadPlan plan = OnlineMatchSide(road, host, fixture::kQuickMatchKind);
    OnlineWalk walk;
    walk.host = host;
    walk.kind = fixture::kQuickMatchKind;
    walk.inOperation = InTheOperation;
    plan.watch = [walk, host, leave](RoadWatch& w) {
        WalkTheOnlineList(w, walk);
        WatchTheLeave(w, host, leave);
    };
    plan.expect.notes = {"online: the ONLINE entry starts the sign-in", "online: signed in",
                         "online: the hub starts operation kind 18", "online: session state 7"};
    if (!host) plan.expect.notes.push_back("online: the cable is pulled");
    // The host hears of the leave last: its end ends both; the joiner's plan
    // only checks what it passed.
    if (leave == Leave::kInTheBout) {
        if (!host) plan.stop = [](const RoadResult&, const RoadFrame&) { return false; };
        plan.stopGoal = "the match torn down mid-bout and the mode after the teardown";
        plan.frameBound = 4'000;
        plan.expect.modes = {flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry, flow::kFlowModeSelection,
                             flow::kFlowModeMatch, flow::kFlowModeFrontEnd,      flow::kFlowModeChallengerEntry};
        plan.expect.sceneStates = {flow::kSceneStateBoutOpening, flow::kSceneStateRoundStart};
        plan.expect.resultScreens = 0;
        for (const char* line :
             {"online: session state 11", "online: the operation has ended", "online: the selection starts",
              "online: the session ends in the match", "online: session state 12", "online: the match is torn down"})
            plan.expect.notes.push_back(line);
    } else if (leave == Leave::kInTheWrapUp) {
        if (!host) plan.stop = [](const RoadResult&, const RoadFrame&) { return false; };
        plan.stopGoal = "the wrap-up given up and the mode after the teardown";
        plan.frameBound = 4'000;
        plan.expect.sceneStates = {flow::kSceneStateBoutOpening, flow::kSceneStateFight, flow::kSceneStateRoundDecision,
                                   flow::kSceneStateOnlineWrapUp};
        plan.expect.resultScreens = 0;
        for (const char* line : {"online: the selection starts", "online: the session ends in the match",
                                 "online: the wrap-up gives the result exchange up", "online: session state 12",
                                 "online: the match is torn down"})
            plan.expect.notes.push_back(line);
    } else if (leave == Leave::kInTheSelection) {
        plan.stop = [host](const RoadResult& r, const RoadFrame&) {
            return host && Noted(r, "online: the session has lost its opponent");
        };
        plan.stopLine = "the selection's session has dropped the silent joiner";
        plan.stopGoal = "the joiner dropped from the session in the selection";
        plan.frameBound = 3'000;
        plan.expect.modes = {flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry, flow::kFlowModeSelection};
        plan.expect.sceneStates = {};
        plan.expect.bouts = 0;
        plan.expect.resultScreens = 0;
        for (const char* line : {"online: session state 11", "online: the operation has ended",
                                 "online: the selection starts", "online: the session has lost its opponent"})
            plan.expect.notes.push_back(line);
    } else {
        plan.stop = [host](const RoadResult& r, const RoadFrame&) {
            return host && Noted(r, "online: the hub is back");
        };
        plan.stopLine = "the hub is back after the operation's notice";
        plan.stopGoal = "the operation's notice and the hub back";
        plan.frameBound = 3'000;
        plan.expect.modes = {flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry};
        plan.expect.sceneStates = {};
        plan.expect.bouts = 0;
        plan.expect.resultScreens = 0;
        for (const char* line : {"online: session state 12", "online: the operation shows notice 13",
                                 "online: the operation has ended", "online: the hub is back"})
            plan.expect.notes.push_back(line);
        if (host) plan.expect.notes.push_back("online: the session has lost its opponent");
    }
    return plan;
}

void AddLeaveRoad(RoadList& roads, const std::string& name, Leave leave, const std::string& about) {
    roads.Add(LeaveSide(name, true, leave));
    roads.Add(LeaveSide(name, false, leave));
    RoadPlan pair;
    pair.name = name;
    pair.about = about;
    pair.pairHost = name + "-host";
    pair.pairJoiner = name + "-joiner";
    const bool inTheMatch = leave == Leave::kInTheBout || leave == Leave::kInTheWrapUp;
    pair.stopGoal = inTheMatch                        ? "the mode after the torn-down match on the host's side"
                    : leave == Leave::kInTheSelection ? "the joiner dropped on the host's side"
                                                      : "the hub back after the notice on the host's side";
    pair.pairUserData = false;
    pair.frameBound = inTheMatch ? 4'000 : 3'000;
    roads.Add(std::move(pair));
}

}  // namespace

void AddRoads_online_leave(RoadList& roads) {
    AddLeaveRoad(roads, "online-quick-leave", Leave::kInTheBout,
                 "as online-quick-match until the bout's first round starts, when the joiner's cable is pulled: the "
                 "joiner's game hears its link go down (the session's end, notice 13) and tears the match down at "
                 "once; the host's waits for its peer's input until the link's loss time-out reports the peer lost, "
                 "ends the session with notice 13 and tears the match down too; both hand over to the mode the "
                 "teardown names");
    AddLeaveRoad(roads, "online-quick-leave-early", Leave::kAsTheSessionStarts,
                 "as online-quick-match until both consoles' session starts, when the joiner's cable is pulled: the "
                 "joiner's operation hears its link go down and shows notice 13; the host's waits for the card "
                 "exchange until its keep-alive finds the joiner silent and drops it (the peer lost), shows notice "
                 "13 too; each side's player closes the notice and both hubs come back");
    AddLeaveRoad(roads, "online-quick-leave-selection", Leave::kInTheSelection,
                 "as online-quick-match until the selection starts, when the joiner's cable is pulled: the joiner's "
                 "selection hears of its lost link as an event of the online layer; each side's session stays, "
                 "until its keep-alive finds the other side silent and drops it, which its selection hears as the "
                 "peer lost; the road ends as the host's drops the joiner");
    AddLeaveRoad(roads, "online-quick-leave-wrap-up", Leave::kInTheWrapUp,
                 "as online-quick-match until the bout's online wrap-up starts, when the joiner's cable is pulled: "
                 "neither side hears the other's result; the joiner's game hears its link go down, the host's its "
                 "peer lost; each gives the exchange up, skips the wrap-up without its result task and tears the "
                 "match down");
}

}  // namespace matchrun
