// The roads played by two programs (road_pair.h): a host and a joiner, each
// the whole game from the console start-up, signed in to the one online
// service their run shares.
#include "programs/matchrun/road_plan.h"

#include <vector>

#include "programs/matchrun/road_pair.h"
#include "standins/xapi/online.h"
#include "standins/xapi/stats_service.h"
#include "tools/fixture_game/leaderboard_files.h"

namespace matchrun {

namespace {

// The user id of the console's first profile on the other side's console
// (user ids differ between consoles by their address, as the service has it).
uint64_t OtherSidesUser() {
    const uint32_t mine = xapi::OnlineInstance();
    const uint32_t other =
        (mine == (kPairHostAddress & 0x00FFFFFFu) ? kPairJoinerAddress : kPairHostAddress) & 0x00FFFFFFu;
    return (xapi::OnlineXuidOf(0) & ~(uint64_t{0x00FFFFFF} << 8)) | uint64_t{other} << 8;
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
}

}  // namespace matchrun
