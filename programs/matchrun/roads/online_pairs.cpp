// The roads played by two programs (road_pair.h): a host and a joiner, each
// the whole game from the console start-up, signed in to the one online
// service their run shares.
#include "programs/matchrun/road_plan.h"

#include <cstddef>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "game/doors/online.h"
#include "game/framework/fade.h"
#include "game/flow/match/online_hooks.h"
#include "game/flow/scenes/round_states.h"
#include "game/framework/task.h"
#include "game/frontend/hub/menu_hub.h"
#include "game/frontend/hub/menu_hub_lists.h"
#include "game/frontend/hub/start_menu.h"
#include "game/frontend/lobby/notices.h"
#include "game/frontend/lobby/online_operation.h"
#include "game/frontend/results/online_result.h"
#include "game/main/game_main.h"
#include "game/online/session/online_context.h"
#include "game/online/session/online_manager.h"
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

using namespace online_walk;

// The lines this road notes once (past the walk's own).
constexpr int32_t kNotedWrapUpExchange = kFirstRoadBit, kNotedResultSpawned = kFirstRoadBit << 1,
                  kNotedResultFinished = kFirstRoadBit << 2;
// How far into the online wrap-up each side presses its skip (its result
// task settles in its first frames).
constexpr int32_t kWrapUpSkipFrame = 180;

// After the operation: the online wrap-up's result exchange, its result
// task spawned and finished.
void WatchTheWrapUp(RoadWatch& w) {
    if (w.now.sceneState != flow::kSceneStateOnlineWrapUp) return;
    Once(w, kNotedWrapUpExchange, guest::Load8(flow::kSceneSyncFlagsAddress) == 3,
         "online: the wrap-up's result exchange is done (sync flags 3)");
    const GuestAddress result = guest::Load32(flow::kDecisionTaskWordAddress);
    Once(w, kNotedResultSpawned, result != 0 && guest::Load32(result) == game::image::kOnlineResultDescriptor,
         "online: the wrap-up spawns the online result task");
    Once(w, kNotedResultFinished, guest::Load8(game::frontend::kOnlineResultFinishedAddress) != 0,
         "online: the online result task has finished");
}

}  // namespace

// One side of the quick match (online_walk.h).
RoadPlan online_walk::OnlineMatchSide(const std::string& road, bool host, int32_t kind) {
    RoadPlan plan;
    plan.name = road + (host ? "-host" : "-joiner");
    plan.about = (host ? "the host's side of " : "the joiner's side of ") + road;
    plan.pairSideOnly = true;
    plan.gameMode = flow::kGameModeOnline;
    plan.match = MatchPads::kPeoplesSides;
    plan.consoleSettings = SignInForThePair;
    OnlineWalk walk;
    walk.host = host;
    walk.kind = kind;
    walk.afterOperation = WatchTheWrapUp;
    plan.watch = [walk](RoadWatch& w) { WalkTheOnlineList(w, walk); };
    // Each console's player is on its pad 0: a confirm on the cell it stands
    // on, one on its level, then the stage's page and confirm.
    plan.selection = {
        {80, 1, 0, kButtonA, 0},   {100, 1, 0, kButtonA, 0}, {140, 1, 0, kButtonA, 0},
        {190, 1, 0, kDpadDown, 0}, {260, 1, 0, kButtonA, 0}, {320, 1, 0, kButtonA, 0},
    };
    // In the match each console's player plays its own side's script on its
    // pad 0 (the host side 1's, the joiner side 2's); nobody is at pad 1.
    plan.ownPresses = [host](const RoadResult&, const RoadFrame& now, Gamepad pads[2]) {
        if (now.mode != flow::kFlowModeMatch) return;
        if (!host) pads[0] = pads[1];
        pads[1] = Gamepad{};
        // The fight: the host's player walks in and strikes, the joiner's
        // stands, so that each round ends by a knock-out in a few hundred
        // frames.
        if (now.sceneState == flow::kSceneStateFight) {
            pads[0] = Gamepad{};
            if (host) {
                pads[0].thumbLX = 32767;
                if (now.stateFrames % 12 < 4) pads[0].buttons = kButtonX;
            }
        }
        // The wrap-up: once its result is settled, each console's player skips
        // it with start, a press every few frames.
        if (now.sceneState == flow::kSceneStateOnlineWrapUp) {
            pads[0] = Gamepad{};
            if (now.stateFrames >= kWrapUpSkipFrame && now.stateFrames % 4 < 2) pads[0].buttons = kStart;
        }
    };
    // The road goes as far as the game goes today: after the online wrap-up
    // the match is torn down and the front end hands over to the mode the
    // teardown names.
    plan.stop = [](const RoadResult&, const RoadFrame& now) {
        return now.bouts > 0 && now.mode == flow::kFlowModeChallengerEntry;
    };
    plan.stopLine = "the mode after the online match's teardown starts";
    plan.stopGoal = "the online wrap-up, its result task and the mode after the teardown";
    plan.frameBound = 12'000;
    plan.expect.modes = {flow::kFlowModeTitle, flow::kFlowModeFrontEndEntry, flow::kFlowModeSelection,
                         flow::kFlowModeMatch, flow::kFlowModeFrontEnd,      flow::kFlowModeChallengerEntry};
    plan.expect.sceneStates = {flow::kSceneStateBoutOpening, flow::kSceneStateFight, flow::kSceneStateRoundDecision,
                               flow::kSceneStateOnlineWrapUp};
    plan.expect.bouts = 1;
    plan.expect.resultScreens = 1;
    plan.expect.notes = {"online: the ONLINE entry starts the sign-in",
                         "online: signed in",
                         fmt::format("online: the hub starts operation kind {}", kind),
                         "online: session state 11",
                         "online: the operation has ended",
                         "online: the selection starts",
                         "online: the wrap-up's result exchange is done",
                         "online: the wrap-up spawns the online result task",
                         "online: the online result task has finished",
                         "online: session state 12"};
    return plan;
}

namespace {

// The user id of the console's first profile on the other side's console
// (user ids differ between consoles by their address, as the service has it).
uint64_t OtherSidesUser() {
    const uint32_t mine = xapi::OnlineInstance();
    return UserOfConsole(mine == (kPairHostAddress & 0x00FFFFFFu) ? kPairJoinerAddress : kPairHostAddress);
}

// Each side's start-menu-online console sets the service's boards with its own
// player thirteenth; on the boards both share, the other side's player is
// twelfth, so each finds itself on the first board whichever wrote it last.
void BothPlayersOnTheFirstBoard() {
    std::vector<xapi::StatsBoardRow> rows = xapi::GetStatsBoard(fixture::kLeaderboardViewIds[0]);
    if (rows.size() < 12) return;
    rows[11].xuid = OtherSidesUser();
    rows[11].name = "Player";
    xapi::SetStatsBoard(fixture::kLeaderboardViewIds[0], std::move(rows));
}

}  // namespace

void AddRoads_online_pairs(RoadList& roads) {
    RoadPlan boards;
    boards.name = "online-pair-boards";
    boards.about =
        "two programs in lock step, each as start-menu-online: the title, the hub's start menu with the console's "
        "profile signed in to the online service they share, the leaderboard browser, START and the load; both "
        "sides' streams, the same every run";
    boards.pairHost = "start-menu-online";
    boards.pairJoiner = "start-menu-online";
    boards.stopGoal = "the mode after the start menu's load on one side";
    boards.consoleSettings = BothPlayersOnTheFirstBoard;
    boards.frameBound = 3'000;
    roads.Add(std::move(boards));

    roads.Add(OnlineMatchSide("online-quick-match", true, fixture::kQuickMatchKind));
    roads.Add(OnlineMatchSide("online-quick-match", false, fixture::kQuickMatchKind));
    RoadPlan quick;
    quick.name = "online-quick-match";
    quick.about =
        "two programs in lock step, each from the title through the start menu's START into the hub's ONLINE entry "
        "(the sign-in, the online list) and its QUICK MATCH: the host's search finds nothing and it hosts; the "
        "joiner, once the host's session is listed, starts its own quick match, finds the session and joins; the "
        "card exchange, the selection's online exchange, the bout in lock step to its outcome, the online "
        "wrap-up's result exchange, its result task (each side's start skips it), the match's teardown and the "
        "mode it names";
    quick.pairHost = "online-quick-match-host";
    quick.pairJoiner = "online-quick-match-joiner";
    quick.stopGoal = "the mode after the online match's teardown on one side";
    quick.pairUserData = false;
    quick.frameBound = 12'000;
    roads.Add(std::move(quick));

    // The same through RANKED MATCH: the ranked session registers both
    // players before the match.
    roads.Add(OnlineMatchSide("online-ranked-match", true, fixture::kRankedMatchKind));
    roads.Add(OnlineMatchSide("online-ranked-match", false, fixture::kRankedMatchKind));
    RoadPlan ranked;
    ranked.name = "online-ranked-match";
    ranked.about =
        "as online-quick-match through the online list's RANKED MATCH: the ranked search, hosting and joining, the "
        "registration of both players in the ranked session, the bout and the online result task";
    ranked.pairHost = "online-ranked-match-host";
    ranked.pairJoiner = "online-ranked-match-joiner";
    ranked.stopGoal = "the mode after the online match's teardown on one side";
    ranked.pairUserData = false;
    ranked.frameBound = 12'000;
    roads.Add(std::move(ranked));
}

}  // namespace matchrun
