// The online statistics object over the fake statistics service: reads by
// rank, of the friends and of the player's own row, the ring the screens page
// through, the match's write, the manager's entries, and results that fail or
// do not hold what they claim.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "game/online/session/online_context.h"
#include "game/online/session/online_manager.h"
#include "game/online/session/online_stats.h"
#include "game/records/image_constants.h"
#include "game/frontend/hub/start_menu.h"
#include "standins/xapi/content.h"
#include "standins/xapi/online.h"
#include "standins/xapi/stats_service.h"
#include "standins/xapi/voice.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "support/online_world.h"

namespace game::online::stats_testing {
namespace {

using guest::testing::FakeRoutine;
using guest::testing::OnlineWorld;
using guest::testing::PlaceOnlineWorld;

constexpr uint32_t kViews[3] = {0x5101, 0x5202, 0x5303};  // the image's view ids, our own

class StatsTest : public guest::testing::GuestTest {
protected:
    StatsTest() {
        xapi::ResetOnlineServices();
        xapi::ResetVoiceServices();
        xapi::SetOnlineProfiles({0});
        for (uint32_t b = 0; b < 3; ++b) {
            Store32(image::kLeaderboardViewTable + 8 * b, kViews[b]);
            Store32(image::kLeaderboardViewTable + 8 * b + 4, 0xDEAD0000 + b);
        }
        world = PlaceOnlineWorld(2, true);
        stats = guest::testing::ZeroedGuestBlock(kOnlineStatsBytes);
        ConstructOnlineStats(stats, world.manager, world.context);
        GuestPtr<OnlineManager>(world.manager)->stats = stats;
        GuestPtr<OnlineContext>(world.context)->handle = 77;
        Store8(frontend::kStartMenuFinishedAddress, 1);  // events nobody hears are kept in the ring
    }
    ~StatsTest() override { xapi::ResetOnlineServices(); }

    // A board of `n` rows, ratings falling from 1000 by 10 (ranks 1..n), ids 0x1000 + rank.
    static std::vector<xapi::StatsBoardRow> Board(uint32_t n) {
        std::vector<xapi::StatsBoardRow> rows;
        for (uint32_t i = 0; i < n; ++i) {
            xapi::StatsBoardRow r;
            r.xuid = 0x1000 + i + 1;
            r.rating = 1000 - 10 * static_cast<int64_t>(i);
            r.name = "P" + std::to_string(i + 1);
            rows.push_back(r);
        }
        return rows;
    }
    GuestPtr<LeaderboardSlot> Slot(uint32_t board, uint32_t filter) {
        return GuestPtr<LeaderboardSlot>(stats + offsetof(OnlineStats, slots) + (board * 3 + filter) * 14424);
    }
    // Polls until the read is over, pumping the service between polls.
    uint32_t PollDone(int32_t board, int32_t filter, int32_t first, int32_t most) {
        for (int i = 0; i < 10; ++i) {
            if (PollLeaderboardRows(stats, board, filter, first, most) == 1) return static_cast<uint32_t>(i);
            xapi::PumpOnlineService();
        }
        ADD_FAILURE() << "the read never ended";
        return 99;
    }
    uint32_t Count(int32_t board, int32_t filter) {
        GuestAddress n = Alloc(4);
        EXPECT_EQ(GetLeaderboardSlot(stats, board, filter, n), Slot(board, filter).Address());
        return Load32(n);
    }

    OnlineWorld world;
    GuestAddress stats = 0;
};

TEST_F(StatsTest, ConstructionKeepsItsOwnersAndTheThreeColumns) {
    GuestPtr<OnlineStats> st(stats);
    EXPECT_EQ(st->manager, world.manager);
    EXPECT_EQ(st->context, world.context);
    EXPECT_EQ(st->requestColumnCount, 3u);
    EXPECT_EQ(st->requestColumnIds[0], 1);
    EXPECT_EQ(st->requestColumnIds[1], 2);
    EXPECT_EQ(st->requestColumnIds[2], 3);
    for (uint32_t s = 0; s < kLeaderboardSlots; ++s) {
        EXPECT_EQ(st->slots[s].result, 0u);
        EXPECT_EQ(Load8(kStatsReadBusyBytes + s), 0u);
    }
    EXPECT_EQ(Count(0, 0), 0u) << "no result: no rows";
}

TEST_F(StatsTest, RingCountsAndEntries) {
    struct Case {
        int32_t first, end, count;
    };
    GuestAddress cursor = Alloc(16);
    for (Case c : {Case{7, 7, 300}, Case{0, 0, 300}, Case{10, 250, 240}, Case{250, 50, 100}, Case{100, 30, 230}}) {
        Store32(cursor, static_cast<uint32_t>(c.first));
        Store32(cursor + 4, static_cast<uint32_t>(c.end));
        EXPECT_EQ(RingRowCount(cursor), c.count) << c.first << "/" << c.end;
    }
    Store32(cursor + 8, 5);
    Store32(cursor + 12, 6);
    ClearRingCursor(cursor);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(Load32(cursor + 4 * i), 0u);

    GuestPtr<LeaderboardSlot> slot = Slot(0, 0);
    for (uint32_t i = 0; i < 300; ++i) {
        slot->rows[i].rank = i + 1;
        slot->rows[i].rating = int64_t{0x100000000} * 3 + i;
        slot->rows[i].xuid = 0xAB00 + i;
    }
    struct Entry {
        int32_t index, row;
    };
    GuestPtr<RingEntrySummary> out(Alloc(24));
    for (Entry e : {Entry{5, 5}, Entry{305, 5}, Entry{299, 299}, Entry{-1, 299}, Entry{-650, 250}, Entry{600, 0}}) {
        ReadRing300Entry(out.Address(), slot.Address(), e.index);
        EXPECT_EQ(out->rank, static_cast<uint32_t>(e.row + 1)) << e.index;
        EXPECT_EQ(out->name, slot.Address() + 24 + 48 * e.row + 24) << e.index;
        EXPECT_EQ(out->rating, static_cast<uint32_t>(e.row)) << "the low word of the rating";
        EXPECT_EQ(out->xuid, 0xAB00u + e.row);
    }
}

TEST_F(StatsTest, ARankReadFillsTheRingFromItsPositionOnceTheServiceAnswers) {
    xapi::SetStatsBoard(kViews[1], Board(40));
    RequestLeaderboardRows(stats, 1, 0, 11, 0, 0, 0, 10);
    EXPECT_EQ(GuestPtr<OnlineStats>(stats)->requestViewId, kViews[1]);
    EXPECT_EQ(PollLeaderboardRows(stats, 1, 0, 20, 10), 0u) << "pending";
    EXPECT_GT(PollDone(1, 0, 20, 10), 0u);
    GuestPtr<LeaderboardSlot> slot = Slot(1, 0);
    for (uint32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(slot->rows[20 + i].rank, 11 + i);
        EXPECT_EQ(slot->rows[20 + i].xuid, 0x1000u + 11 + i);
        EXPECT_EQ(slot->rows[20 + i].rating, 1000 - 10 * int64_t(10 + i));
    }
    EXPECT_EQ(std::string(slot->rows[20].name), "P11");
    EXPECT_EQ(slot->rows[30].rank, 0u) << "nothing past the rows read";
    EXPECT_EQ(Count(1, 0), 40u) << "by rank: the board's total";
}

TEST_F(StatsTest, TheRingWrapsAndNeverTakesMoreThanItHolds) {
    xapi::SetStatsBoard(kViews[0], Board(400));
    struct Case {
        int32_t first, most, rows, firstRow;  // rows copied, the ring position of the first
    };
    for (Case c : {Case{250, 100, 100, 250}, Case{-650, 10, 10, 250}, Case{0, 400, 300, 0}, Case{30, -100, 0, 30}}) {
        std::memset(HostPtr(Slot(0, 0).Address() + 24), 0, 300 * 48);
        RequestLeaderboardRows(stats, 0, 0, 1, 0, 0, 0, 350);
        PollDone(0, 0, c.first, c.most);
        GuestPtr<LeaderboardSlot> slot = Slot(0, 0);
        uint32_t filled = 0;
        for (uint32_t i = 0; i < 300; ++i) filled += slot->rows[i].rank != 0 ? 1 : 0;
        EXPECT_EQ(filled, static_cast<uint32_t>(c.rows)) << c.first << " + " << c.most;
        if (c.rows > 0) {
            EXPECT_EQ(slot->rows[c.firstRow].rank, 1u) << c.first;
            EXPECT_EQ(slot->rows[(c.firstRow + c.rows - 1) % 300].rank, static_cast<uint32_t>(c.rows)) << c.first;
        }
    }
}

TEST_F(StatsTest, TheFriendsReadTakesTheUserAndTheFriendsAndSkipsUnrankedRows) {
    const uint64_t self = xapi::OnlineXuidOf(0);
    auto rows = Board(5);
    rows[3].xuid = self;
    xapi::SetStatsBoard(kViews[2], rows);
    xapi::SetVoiceFriends({0x1002, 0x7777, 0x1005});  // 0x7777 is not on the board
    RequestLeaderboardRows(stats, 2, 1, 0, 0, 0, 0, 0);
    GuestPtr<OnlineStats> st(stats);
    EXPECT_EQ(st->friendsCount, 3u);
    EXPECT_EQ(st->xuids[0], self);
    EXPECT_EQ(st->xuids[1], 0x1002u);
    EXPECT_EQ(st->xuids[3], 0x1005u);
    PollDone(2, 1, 0, 100);
    GuestPtr<LeaderboardSlot> slot = Slot(2, 1);
    EXPECT_EQ(slot->rows[0].rank, 4u) << "the user first";
    EXPECT_EQ(slot->rows[1].rank, 2u);
    EXPECT_EQ(slot->rows[2].rank, 5u) << "the unranked friend took no place";
    EXPECT_EQ(slot->rows[3].rank, 0u);
    EXPECT_EQ(Count(2, 1), 3u) << "friends: the ranked rows";
}

TEST_F(StatsTest, AFailedFriendsListReadsTheUsersOwnRowAndALongOneStopsAtAHundred) {
    xapi::SetStatsBoard(kViews[0], Board(3));
    xapi::FailOnlineCall(xapi::OnlineCall::kFriends, 0x80004005);
    RequestLeaderboardRows(stats, 0, 1, 0, 0, 0, 0, 0);
    EXPECT_EQ(GuestPtr<OnlineStats>(stats)->friendsCount, 0u);
    PollDone(0, 1, 0, 100);
    EXPECT_EQ(Count(0, 1), 0u) << "the user is not on the board";

    // A platform that claims more friends than the buffer holds.
    FakeRoutine enumerate(&xapi::EnumerateItems);
    enumerate.Invokes([](uint32_t, GuestAddress buffer, uint32_t size, GuestAddress count, GuestAddress) {
        for (uint32_t i = 0; i < size / 196; ++i) Store64(buffer + 196 * i, 0x2000 + i);
        Store32(count, 5000);
        return 0u;
    });
    RequestLeaderboardRows(stats, 0, 1, 0, 0, 0, 0, 0);
    GuestPtr<OnlineStats> st(stats);
    EXPECT_EQ(st->friendsCount, 100u);
    EXPECT_EQ(st->xuids[100], 0x2000u + 99);
}

TEST_F(StatsTest, OwnRowsByFlagOrByRankAndTheOwnRankRestart) {
    const uint64_t self = xapi::OnlineXuidOf(0);
    auto rows = Board(60);
    rows[41].xuid = self;  // rank 42
    xapi::SetStatsBoard(kViews[0], rows);
    RequestLeaderboardRows(stats, 0, 2, 0, 0, 1, 0, 0);
    PollDone(0, 2, 0, 100);
    GuestPtr<LeaderboardSlot> slot = Slot(0, 2);
    EXPECT_EQ(slot->rows[0].rank, 42u);
    EXPECT_EQ(slot->rows[0].xuid, self);
    EXPECT_EQ(Count(0, 2), 60u);

    slot->first = 9;
    slot->end = 12;
    RequestLeaderboardFromOwnRank(stats, 0, 2);
    EXPECT_EQ(slot->first, 0);
    EXPECT_EQ(slot->end, 0);
    EXPECT_EQ(slot->top, 41);
    PollDone(0, 2, 0, 100);
    EXPECT_EQ(slot->rows[0].rank, 42u) << "a read by rank from the user's own";
    EXPECT_EQ(slot->rows[18].rank, 60u);
    EXPECT_EQ(slot->rows[19].rank, 0u);

    // Without the flag, by rank from the start given.
    RequestLeaderboardRows(stats, 0, 2, 3, 0, 0, 0, 2);
    std::memset(HostPtr(slot.Address() + 24), 0, 300 * 48);
    PollDone(0, 2, 0, 100);
    EXPECT_EQ(slot->rows[0].rank, 3u);
    EXPECT_EQ(slot->rows[1].rank, 4u);
    EXPECT_EQ(slot->rows[2].rank, 0u);
}

TEST_F(StatsTest, TheOwnRankRestartWithoutARankEmptiesTheBoardsTotal) {
    xapi::SetStatsBoard(kViews[1], Board(8));
    RequestLeaderboardRows(stats, 1, 2, 0, 0, 1, 0, 0);  // the user has no row
    PollDone(1, 2, 0, 100);
    EXPECT_EQ(Count(1, 2), 8u);
    RequestLeaderboardFromOwnRank(stats, 1, 2);
    EXPECT_EQ(Count(1, 2), 0u);
}

TEST_F(StatsTest, AFailedReadPostsEvent23AndLeavesTheRows) {
    struct Case {
        xapi::OnlineCall call;
        int32_t filter;
    };
    for (Case c : {Case{xapi::OnlineCall::kStatsEnumerate, 0}, Case{xapi::OnlineCall::kStatsRead, 2}}) {
        xapi::SetStatsBoard(kViews[0], Board(3));
        Slot(0, c.filter)->rows[0].rank = 77;
        xapi::FailOnlineCall(c.call, 0x80151000);
        GuestPtr<OnlineManager>(world.manager)->ringRead = 0;
        GuestPtr<OnlineManager>(world.manager)->ringWrite = 0;
        RequestLeaderboardRows(stats, 0, c.filter, 1, 0, 1, 0, 3);
        PollDone(0, c.filter, 0, 100);
        EXPECT_EQ(guest::testing::RingedOnlineEvents(world.manager), std::vector<uint32_t>{23});
        EXPECT_EQ(Slot(0, c.filter)->rows[0].rank, 77u);
    }
}

TEST_F(StatsTest, AResultThatPointsOutsideItsBufferIsAFailedRead) {
    xapi::SetStatsBoard(kViews[0], Board(4));
    RequestLeaderboardRows(stats, 0, 0, 1, 0, 0, 0, 4);
    GuestPtr<LeaderboardSlot> slot = Slot(0, 0);
    const GuestAddress result = slot->result;
    const GuestAddress view = Load32(result + 4);
    struct Bad {
        const char* what;
        GuestAddress at;
        uint32_t value;
    };
    for (Bad b :
         {Bad{"view before the buffer", result + 4, result - 64}, Bad{"view past it", result + 4, result + 100000},
          Bad{"rows claimed", view + 8, 5000}, Bad{"rows elsewhere", view + 12, 0x10}}) {
        const uint32_t saved = Load32(b.at);
        Store32(b.at, b.value);
        GuestPtr<OnlineManager>(world.manager)->ringWrite = GuestPtr<OnlineManager>(world.manager)->ringRead;
        PollDone(0, 0, 0, 100);
        EXPECT_EQ(guest::testing::RingedOnlineEvents(world.manager), std::vector<uint32_t>{23}) << b.what;
        EXPECT_EQ(slot->rows[0].rank, 0u) << b.what;
        EXPECT_EQ(Count(0, 0), 0u) << b.what;
        Store32(b.at, saved);
    }
    PollDone(0, 0, 0, 100);
    EXPECT_EQ(slot->rows[3].rank, 4u) << "the whole result reads";
}

TEST_F(StatsTest, OneReadPerSlotAndNoneWhileItsByteIsSet) {
    xapi::SetStatsBoard(kViews[0], Board(4));
    Store8(kStatsReadBusyBytes + 3, 1);  // board 1, filter 0
    RequestLeaderboardRows(stats, 1, 0, 1, 0, 0, 0, 4);
    EXPECT_EQ(Slot(1, 0)->result, 0u);
    RequestLeaderboardRows(stats, 0, 0, 1, 0, 0, 0, 4);
    const GuestAddress first = Slot(0, 0)->result;
    RequestLeaderboardRows(stats, 0, 0, 2, 0, 0, 0, 4);
    EXPECT_EQ(Slot(0, 0)->result, first) << "a second read waits for the first";
    RequestLeaderboardRows(stats, 0, 3, 1, 0, 0, 0, 4);  // no such filter
    EXPECT_EQ(PollLeaderboardRows(stats, 5, 0, 0, 10), 1u) << "no such board: nothing to wait for";
    ResetOnlineStats(stats);
    EXPECT_EQ(Load8(kStatsReadBusyBytes + 3), 0u);
}

TEST_F(StatsTest, TheMatchWriteGoesToTheSessionInThreeViews) {
    WriteMatchStats(stats, 11, 22, 33);
    auto writes = xapi::GetStatsWrites();
    ASSERT_EQ(writes.size(), 3u);
    const uint32_t views[3] = {2, 6, 5};
    const int64_t values[3] = {33, 11, 22};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(writes[i].session, 77);
        EXPECT_EQ(writes[i].xuid, xapi::OnlineXuidOf(0));
        EXPECT_EQ(writes[i].viewId, views[i]);
        EXPECT_EQ(writes[i].propertyId, kStatsRatingProperty);
        EXPECT_EQ(writes[i].type, 2);
        EXPECT_EQ(writes[i].value, values[i]);
    }
    int64_t v = 0;
    ASSERT_TRUE(xapi::GetWrittenStat(xapi::OnlineXuidOf(0), 6, &v));
    EXPECT_EQ(v, 11);
    xapi::FailOnlineCall(xapi::OnlineCall::kStatsWrite, 0x80004005);
    WriteMatchStats(stats, 1, 2, 3);  // not reported further
    EXPECT_EQ(xapi::GetStatsWrites().size(), 3u);
}

// A player the board does not hold yet joins it under the name of the
// console's profile with that user id, ranked by the written rating; a row the
// board holds keeps its name.
TEST_F(StatsTest, APlayerNewToABoardJoinsItUnderItsProfilesName) {
    xapi::SetProfiles({"Ranked One"});
    xapi::SetStatsBoard(2, Board(2));
    WriteMatchStats(stats, 1, 1, 995);
    auto board = xapi::GetStatsBoard(2);
    ASSERT_EQ(board.size(), 3u);
    EXPECT_EQ(board[1].xuid, xapi::OnlineXuidOf(0));
    EXPECT_EQ(board[1].name, "Ranked One");
    EXPECT_EQ(board[1].rating, 995);
    board[1].name = "Kept";
    xapi::SetStatsBoard(2, board);
    WriteMatchStats(stats, 0, 0, 1005);
    board = xapi::GetStatsBoard(2);
    ASSERT_EQ(board.size(), 3u);
    EXPECT_EQ(board[0].xuid, xapi::OnlineXuidOf(0)) << "1005 ranks first";
    EXPECT_EQ(board[0].name, "Kept");
    xapi::SetProfiles({});
}

TEST_F(StatsTest, TheManagersEntriesForwardAndManagerZeroDoesNothing) {
    xapi::SetStatsBoard(kViews[0], Board(12));
    RequestManagerLeaderboardRows(world.manager, 0, 0, 1, 5, 1, 1, 12);
    EXPECT_EQ(PollManagerLeaderboardRows(world.manager, 0, 0, 0, 12), 0u);
    for (int i = 0; i < 3; ++i) xapi::PumpOnlineService();
    EXPECT_EQ(PollManagerLeaderboardRows(world.manager, 0, 0, 0, 12), 1u);
    GuestAddress n = Alloc(4);
    EXPECT_EQ(ForwardLinkField28(world.manager, 0, 0, n), Slot(0, 0).Address());
    EXPECT_EQ(Load32(n), 12u);
    RequestManagerLeaderboardFromOwnRank(world.manager, 0, 0);
    EXPECT_EQ(Slot(0, 0)->top, 0) << "restarted from rank 1";
    WriteManagerMatchStats(world.manager, 1, 2, 3);
    EXPECT_EQ(xapi::GetStatsWrites().size(), 3u);
    Store8(kStatsReadBusyBytes, 1);
    ResetManagerStats(world.manager);
    EXPECT_EQ(Load8(kStatsReadBusyBytes), 0u);

    Store32(n, 9);
    EXPECT_EQ(ForwardLinkField28(0, 0, 0, n), 0u);
    EXPECT_EQ(Load32(n), 0u);
    EXPECT_EQ(PollManagerLeaderboardRows(0, 0, 0, 0, 1), 1u);
    RequestManagerLeaderboardRows(0, 0, 0, 1, 0, 0, 0, 1);
    WriteManagerMatchStats(0, 1, 2, 3);
    ResetManagerStats(0);
    EXPECT_EQ(xapi::GetStatsWrites().size(), 3u);
}

TEST_F(StatsTest, BoardsAreSharedThroughTheServiceFolder) {
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("stats-test-" + std::to_string(getpid()))).string();
    ASSERT_TRUE(xapi::SetOnlineServiceFolder(folder));
    xapi::SetStatsBoard(kViews[0], Board(5));
    xapi::ResetStatsService();  // as another console sees it: only the folder holds the board
    RequestLeaderboardRows(stats, 0, 0, 1, 0, 0, 0, 5);
    PollDone(0, 0, 0, 5);
    EXPECT_EQ(Count(0, 0), 5u);
    EXPECT_EQ(Slot(0, 0)->rows[4].rank, 5u);
    // A written rating moves the user up for every console.
    xapi::SetStatsBoard(2, Board(3));
    WriteMatchStats(stats, 0, 0, 995);
    xapi::ResetStatsService();
    auto board = xapi::GetStatsBoard(2);
    ASSERT_EQ(board.size(), 4u);
    EXPECT_EQ(board[1].xuid, xapi::OnlineXuidOf(0)) << "995 ranks second after 1000";
    // A file that is not a board is not read.
    std::ofstream(folder + "/stats-00005101", std::ios::binary) << "not a board";
    EXPECT_TRUE(xapi::GetStatsBoard(kViews[0]).empty());
    xapi::SetOnlineServiceFolder("");
    std::filesystem::remove_all(folder);
}

TEST_F(StatsTest, TheBoardFileReadsOnlyWhatItsWriterWrites) {
    auto rows = Board(3);
    rows[1].name = "0123456789ABCDEF";  // 16 bytes: no terminator in the file
    rows[2].columns[2] = -7;
    const std::vector<uint8_t> good = xapi::EncodeStatsBoard(kViews[1], rows);
    std::vector<xapi::StatsBoardRow> back;
    ASSERT_TRUE(xapi::DecodeStatsBoard(good.data(), good.size(), kViews[1], &back));
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[1].name, "0123456789ABCDEF");
    EXPECT_EQ(back[2].columns[2], -7);
    EXPECT_EQ(back[0].rating, rows[0].rating);
    struct Bad {
        const char* what;
        std::vector<uint8_t> bytes;
        uint32_t view;
    };
    auto with = [&](size_t at, uint8_t v) {
        auto b = good;
        b[at] = v;
        return b;
    };
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    const std::vector<Bad> bad = {
        {"empty", {}, kViews[1]},
        {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 8), kViews[1]},
        {"a row cut", std::vector<uint8_t>(good.begin(), good.end() - 1), kViews[1]},
        {"a byte more", longer, kViews[1]},
        {"magic", with(0, 'X'), kViews[1]},
        {"another view", good, kViews[2]},
        {"count", with(11, 4), kViews[1]},
        {"huge count", with(8, 0xFF), kViews[1]},
    };
    for (const Bad& b : bad) {
        std::vector<xapi::StatsBoardRow> out(1);
        EXPECT_FALSE(xapi::DecodeStatsBoard(b.bytes.data(), b.bytes.size(), b.view, &out)) << b.what;
        EXPECT_EQ(out.size(), 1u) << b.what << ": nothing stored";
    }
}

}  // namespace
}  // namespace game::online::stats_testing
