// The ranked match whose result goes to the statistics service's boards: a
// pair road whose two consoles play the online list's RANKED MATCH (the
// operation's page confirmed, which marks the match as one that counts), the
// bout, the result screen's rating cards and the statistics post of each
// side, and the boards the two share afterwards.
#include "programs/matchrun/road_plan.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "game/frontend/lobby/player_cards.h"
#include "game/records/game_modes.h"
#include "game/records/image_constants.h"
#include "game/records/online_match_state.h"
#include "programs/matchrun/roads/online_walk.h"
#include "standins/xapi/online.h"
#include "standins/xapi/stats_service.h"
#include "tools/fixture_game/leaderboard_files.h"
#include "tools/fixture_game/online_menu_files.h"

namespace matchrun {

namespace {

namespace flow = game::flow;
namespace fe = game::frontend;
using guest::GuestAddress;
using guest::GuestPtr;
using namespace online_walk;

// The road's own noted lines.
constexpr int32_t kNotedCounts = kFirstRoadBit << 3, kNotedCards = kFirstRoadBit << 4, kNotedPost = kFirstRoadBit << 5,
                  kNotedBoards = kFirstRoadBit << 6, kNotedLeft = kFirstRoadBit << 7;

// The boards the service holds before the match: a few players ranked
// around the rating the two consoles' players start from, the same rows on
// both consoles (each writes them into the folder the two share).
constexpr int64_t kBoardRatings[] = {1'500, 900, 400, 100};
const char* const kBoardNames[] = {"TOP SEED", "SECOND SEED", "THIRD SEED", "LAST SEED"};

void BoardsAroundThePlayers() {
    SignInForThePair();
    for (uint32_t b = 0; b < 3; ++b) {
        std::vector<xapi::StatsBoardRow> rows;
        for (size_t i = 0; i < std::size(kBoardRatings); ++i) {
            xapi::StatsBoardRow r;
            r.xuid = 0x0009'0000'0000'0100ull + i + 1;
            r.rating = b == 0 ? kBoardRatings[i] : int64_t(std::size(kBoardRatings) - i);
            r.name = kBoardNames[i];
            rows.push_back(r);
        }
        xapi::SetStatsBoard(fixture::kLeaderboardViewIds[b], std::move(rows));
    }
}

// The rank (1-based), name and rating of this console's player on the board
// of `view`, or that the board does not hold it.
std::string PlayerOnBoard(uint32_t view) {
    const std::vector<xapi::StatsBoardRow> rows = xapi::GetStatsBoard(view);
    const uint64_t me = xapi::OnlineXuidOf(0);
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].xuid == me)
            return fmt::format("rank {} of {}, \"{}\", rating {}", i + 1, rows.size(), rows[i].name, rows[i].rating);
    return fmt::format("not ranked among {}", rows.size());
}

// What the road looks at beyond the match's walk: the match marked as one
// that counts, the result screen's two rating cards, the statistics this
// console posted, and the shared boards once the match has been torn down.
void WatchThePost(RoadWatch& w) {
    Once(w, kNotedCounts, game::online::MatchState()->countsForStats != 0u,
         "stats: the match counts for the statistics");
    if ((w.memory[kNoted] & kNotedCards) == 0) {
        std::vector<GuestAddress> cards = TasksOfClass(game::image::kResultCardDescriptor);
        if (cards.size() == 2) {
            // Side by side, whichever order the task list holds them in.
            if (GuestPtr<fe::ResultCard>(cards[0])->side > GuestPtr<fe::ResultCard>(cards[1])->side)
                std::swap(cards[0], cards[1]);
            std::string line = "stats: the result screen's rating cards:";
            for (const GuestAddress at : cards) {
                const GuestPtr<fe::ResultCard> card(at);
                line += fmt::format(" side {} rating {} change {};", uint32_t(card->side), uint32_t(card->info.figureA),
                                    int32_t(card->change));
            }
            line.pop_back();
            Once(w, kNotedCards, true, line);
        }
    }
    if ((w.memory[kNoted] & kNotedPost) == 0) {
        const std::vector<xapi::StatsWrite> writes = xapi::GetStatsWrites();
        if (writes.size() >= 3) {
            std::string line = "stats: the match's statistics are posted:";
            for (const xapi::StatsWrite& s : writes) line += fmt::format(" view {} value {};", s.viewId, s.value);
            line.pop_back();
            Once(w, kNotedPost, true, line);
        }
    }
    // Both sides posted in the wrap-up; the front end after the teardown
    // reads the boards as the service shares them.
    if (w.now.bouts > 0 && w.now.mode == flow::kFlowModeFrontEnd && (w.memory[kNoted] & kNotedBoards) == 0) {
        for (uint32_t b = 0; b < 3; ++b)
            w.Note(fmt::format("stats: board {} (view {}): this console's player {}", b,
                               fixture::kLeaderboardViewIds[b], PlayerOnBoard(fixture::kLeaderboardViewIds[b])));
        w.memory[kNoted] |= kNotedBoards;
    }
    Once(w, kNotedLeft, w.now.bouts > 0 && w.now.mode == flow::kFlowModeChallengerEntry && SessionState() == 1,
         fmt::format("stats: the session has left after the teardown (the service lists {} sessions)", AllSessions()));
}

RoadPlan PostSide(bool host) {
    RoadPlan plan = OnlineMatchSide("online-ranked-post", host, fixture::kRankedMatchKind);
    plan.about += ": the ranked match whose result goes to the boards";
    plan.consoleSettings = BoardsAroundThePlayers;
    // The road goes on in the mode after the teardown until the session has
    // left (its state back to 1, signed in).
    plan.stop = [](const RoadResult&, const RoadFrame& now) {
        return now.bouts > 0 && now.mode == flow::kFlowModeChallengerEntry && SessionState() == 1;
    };
    plan.stopLine = "the session has left after the online match's teardown";
    plan.stopGoal = "the online wrap-up, its statistics post, the teardown and the session's leave";
    const std::function<void(RoadWatch&)> walk = plan.watch;
    plan.watch = [walk](RoadWatch& w) {
        walk(w);
        WatchThePost(w);
    };
    for (const char* line :
         {"online: the operation's page is up", "stats: the match counts for the statistics",
          "stats: the result screen's rating cards", "stats: the match's statistics are posted",
          "stats: board 0 (view 2): this console's player rank", "stats: the session has left after the teardown"})
        plan.expect.notes.push_back(line);
    return plan;
}

}  // namespace

void AddRoads_online_stats(RoadList& roads) {
    roads.Add(PostSide(true));
    roads.Add(PostSide(false));
    RoadPlan post;
    post.name = "online-ranked-post";
    post.about =
        "as online-ranked-match over boards that hold other players: the ranked operation's page confirmed (the "
        "match counts for the statistics), the bout, the result screen's rating cards, each side's statistics "
        "post after the wrap-up and the shared boards ranking both players by their new ratings";
    post.pairHost = "online-ranked-post-host";
    post.pairJoiner = "online-ranked-post-joiner";
    post.stopGoal = "the session's leave after the online match's teardown on one side";
    post.pairUserData = false;
    post.frameBound = 12'000;
    roads.Add(std::move(post));
}

}  // namespace matchrun
