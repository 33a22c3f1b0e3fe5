// The leaderboard screen: its ring cursor, column layout, cells, frame
// routine over the statistics object and the fake statistics service, its
// construction, end, listener and gamer card.
#include "game/render/debugtext/debug_print.h"
#include "game/frontend/lobby/leaderboard_screen.h"

#include <cstring>
#include <string>
#include <vector>

#include "game/render/debugtext/debug_text.h"
#include "game/frontend/lobby/online_operation.h"
#include "game/online/session/online_manager.h"
#include "game/online/session/online_stats.h"
#include "game/online/session/player_services.h"
#include "game/records/image_constants.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_sprite.h"
#include "game/text/text_tables.h"
#include "screens_fixture.h"
#include "standins/xapi/online.h"
#include "standins/xapi/stats_service.h"
#include "support/fake_routine.h"
#include "support/online_world.h"

namespace game::frontend::lobby_testing {
namespace {

using guest::testing::FakeRoutine;

constexpr uint32_t kView = 0x6101;
constexpr GuestAddress kPadButtonsWord = 0x825B3354;

class LeaderboardTest : public ScreensTest {
protected:
    LeaderboardTest() {
        xapi::ResetOnlineServices();
        xapi::SetOnlineProfiles({0});
        world = guest::testing::PlaceOnlineWorld(2, true);
        stats = guest::testing::ZeroedGuestBlock(online::kOnlineStatsBytes);
        online::ConstructOnlineStats(stats, world.manager, world.context);
        GuestPtr<online::OnlineManager>(world.manager)->stats = stats;
        for (uint32_t b = 0; b < 3; ++b) Store32(image::kLeaderboardViewTable + 8 * b, kView + b);
        // The row drawer in the derived descriptor's word +20.
        std::memset(HostPtr(image::kDerivedLeaderboardDescriptor), 0, 24);
        Store32(image::kDerivedLeaderboardDescriptor + 20, GUEST_ADDRESS_OF(DrawLeaderboardRow));
        PlaceAt(0x82011084, "A:%s");
        PlaceAt(0x82011074, "B:%s");
        PlaceAt(0x8201107C, "C:%s");
        PlaceAt(0x8200E2C0, "%d");
        lookup.Invokes([this](uint32_t id, int32_t) {
            if (id == 0x0F000044) return loadingText;
            return GuestAddress{0};
        });
        sprites.Invokes([this](GuestPtr<text::TextSprite> s, GuestAddress t, float, float, float, float, uint32_t) {
            drawn.push_back({s.Address(), GuestString(t)});
        });
        anchor = Alloc(16);
        for (uint32_t p = 0; p < 4; ++p) Store32(kPadButtonsWord + 136 * p, 0);
    }
    ~LeaderboardTest() override { xapi::ResetOnlineServices(); }

    static std::vector<xapi::StatsBoardRow> Rows(uint32_t n) {
        std::vector<xapi::StatsBoardRow> rows;
        for (uint32_t i = 0; i < n; ++i) {
            xapi::StatsBoardRow r;
            r.xuid = 0x3000 + i;
            r.rating = 900000 - static_cast<int64_t>(i);
            r.name = "N" + std::to_string(i + 1);
            rows.push_back(r);
        }
        return rows;
    }
    GuestAddress NewScreen(int32_t board, int32_t filter) {
        GuestAddress node = framework::SpawnTask(root_, 0, 0, 0, 0, 0, 0).Address();
        CreateLeaderboardScreen(node, anchor, 0, board, filter);
        GuestPtr<LeaderboardScreen>(node)->pad = 0;
        return node;
    }
    static void PlaceAt(GuestAddress at, const char* text) { std::memcpy(HostPtr(at), text, std::strlen(text) + 1); }
    GuestPtr<LeaderboardScreen> S(GuestAddress node) { return GuestPtr<LeaderboardScreen>(node); }
    // Frames until the screen browses (pumping the service).
    void LoadRows(GuestAddress node) {
        for (int i = 0; i < 20 && S(node)->state != kBoardBrowsing; ++i) {
            UpdateLeaderboardScreen(node);
            xapi::PumpOnlineService();
        }
        ASSERT_EQ(S(node)->state, kBoardBrowsing);
    }
    std::vector<std::string> RankTexts(GuestAddress node) {
        std::vector<std::string> out;
        for (auto& [sprite, text] : drawn)
            for (int r = 0; r < 10; ++r)
                if (sprite == S(node)->texts[3 * r]) out.push_back(text);
        return out;
    }
    void Press(uint32_t keys) { Store32(kPadButtonsWord, keys); }

    guest::testing::OnlineWorld world;
    GuestAddress stats = 0, anchor = 0;
    GuestAddress loadingText = PlaceString("Loading");
    std::vector<std::pair<GuestAddress, std::string>> drawn;
    FakeRoutine<GuestAddress(uint32_t, int32_t)> lookup{&text::LookupText};
    FakeRoutine<void(GuestPtr<text::TextSprite>, GuestAddress, float, float, float, float, uint32_t)> sprites{
        &text::CreateTextSprite};
    FakeRoutine<int32_t(int32_t, float)> sounds{&sound::PlaySoundEffect};
    FakeRoutine<void(float, float, GuestAddress, GuestAddress, uint32_t)> printAt{&render::DebugPrintAtCounted};
};

TEST_F(LeaderboardTest, RingIndexesWrapIntoTheRing) {
    GuestPtr<online::LeaderboardSlot> slot(Alloc(sizeof(online::LeaderboardSlot)));
    slot->first = 250;
    AdvanceRingStart(slot.Address(), 100);
    EXPECT_EQ(slot->first, 50);
    slot->end = 30;
    RetreatRingEnd(slot.Address(), 100);
    EXPECT_EQ(slot->end, 230);
    AdvanceRingEnd(slot.Address(), 370);
    EXPECT_EQ(slot->end, 0);
    RetreatRingStart(slot.Address(), 651);
    EXPECT_EQ(slot->first, 299);
    EXPECT_EQ(WrapRingIndex(0, -650, 0), 250);
    EXPECT_EQ(WrapRingIndex(0, 299, 2), 1);
    EXPECT_EQ(WrapRingIndex(0, -1, 0), 299);
}

TEST_F(LeaderboardTest, ColumnLayout) {
    FakeRoutine extent(&render::DebugTextExtentCounted);
    extent.Invokes([](GuestAddress w, GuestAddress h, GuestAddress, GuestAddress args, uint32_t n) {
        // The text is the last slot: its first byte gives the width, its second the height.
        const GuestAddress t = static_cast<GuestAddress>(Load64(args + 8 * (n - 1)));
        StoreFloat(w, float(Load8(t)));
        StoreFloat(h, float(Load8(t + 1)));
    });
    GuestAddress node = Alloc(0x1A0);
    GuestPtr<LeaderboardScreen> s(node);
    s->columnsWidth = 300.0f;
    GuestAddress titles = Alloc(24), samples = Alloc(24);
    const GuestAddress t40 = PlaceString("(\x05"), t20 = PlaceString("\x14\x06");
    const GuestAddress t60 = PlaceString("<\x07");
    struct Case {
        uint32_t columns;
        int32_t count;
        std::vector<float> x;
    };
    for (Case c : {Case{0, 0, {0}}, Case{1, 1, {260}}, Case{3, 3, {0, 110, 240}}}) {
        std::memset(HostPtr(titles), 0, 24);
        std::memset(HostPtr(samples), 0, 24);
        std::memset(HostPtr(node + 172), 0xEE, 72);
        const GuestAddress ts[3] = {t40, t20, t60}, ss[3] = {t20, t60, t20};
        for (uint32_t i = 0; i < c.columns; ++i) {
            Store32(titles + 4 * i, ts[i]);
            Store32(samples + 4 * i, ss[i]);
        }
        LayoutLeaderboardColumns(node, titles, samples);
        EXPECT_EQ(s->columnCount, c.count);
        EXPECT_EQ(s->columns, titles);
        for (size_t i = 0; i < c.x.size(); ++i) EXPECT_FLOAT_EQ(float(s->columnX[i]), c.x[i]) << c.columns << "/" << i;
        if (c.columns == 0) {
            EXPECT_EQ(Load32(node + 196), 0xEEEEEEEEu) << "no width written";
        }
    }
    EXPECT_FLOAT_EQ(float(s->columnWidth[0]), 40.0f);
    EXPECT_FLOAT_EQ(float(s->columnWidth[1]), 60.0f);
    EXPECT_FLOAT_EQ(float(s->columnHeight[1]), 7.0f) << "the sample's height";
}

TEST_F(LeaderboardTest, CellsClampTheRatingAndTrimTheName) {
    GuestAddress node = NewScreen(0, 0);
    GuestAddress summary = Alloc(24);
    struct Case {
        int32_t rating;
        const char* name;
        const char* rank;
        const char* wantName;
        const char* wantRating;
    };
    for (Case c : {Case{1000000, "ABC   ", "7", "ABC", "999999"}, Case{-5, "   ", "7", "", "0"},
                   Case{123, "0123456789ABCDEF", "7", "0123456789ABCDEF", "123"}}) {
        drawn.clear();
        GuestAddress name = Alloc(20);
        std::memset(HostPtr(name), 'Z', 20);
        std::memcpy(HostPtr(name), c.name, std::strlen(c.name));
        if (std::strlen(c.name) < 16) Store8(name + std::strlen(c.name), 0);
        Store32(summary, 7);
        Store32(summary + 4, name);
        Store32(summary + 8, static_cast<uint32_t>(c.rating));
        DrawLeaderboardRow(node, summary, 2);
        ASSERT_EQ(drawn.size(), 3u);
        EXPECT_EQ(drawn[0].first, S(node)->texts[6]);
        EXPECT_EQ(drawn[0].second, c.rank);
        EXPECT_EQ(drawn[1].first, S(node)->texts[7]);
        EXPECT_EQ(drawn[1].second, c.wantName) << "at most the row's 16 bytes";
        EXPECT_EQ(drawn[2].second, c.wantRating);
    }
}

TEST_F(LeaderboardTest, ConstructionRegistersAndTheEndReleases) {
    GuestAddress node = NewScreen(2, 1);
    GuestPtr<LeaderboardScreen> s = S(node);
    EXPECT_EQ(Load32(node), image::kDerivedLeaderboardDescriptor);
    EXPECT_EQ(s->listener, image::kLeaderboardListenerTable);
    EXPECT_EQ(s->columns, kLeaderboardColumnDescriptors + 96);
    EXPECT_EQ(Load32(kLeaderboardColumnDescriptors + 96 + 8), 0x825778F0u) << "board 2's third title";
    EXPECT_EQ(s->firstLoad, 1);
    EXPECT_EQ(s->direction, 1);
    EXPECT_EQ(s->pageRows, 10);
    EXPECT_EQ(s->active, 1u);
    for (uint32_t i = 0; i < 30; ++i) EXPECT_NE(s->texts[i], 0u);
    GuestPtr<online::OnlineManager> m(world.manager);
    EXPECT_EQ(Load32(m->listenersBegin), node + 80);
    EndLeaderboardScreen(node);
    EXPECT_EQ(m->listenersEnd, m->listenersBegin);
    for (uint32_t i = 0; i < 30; ++i) EXPECT_EQ(s->texts[i], 0u);
    EndLeaderboardScreen(node);  // nothing twice

    MatchLeaderboardRead(node + 80, 2, 0);
    EXPECT_EQ(s->state, kBoardRequest) << "another filter";
    MatchLeaderboardRead(node + 80, 2, 1);
    EXPECT_EQ(s->state, kBoardRowsIn);
    for (uint32_t state : {0u, 1u, 2u, 3u, 4u}) {
        s->state = state;
        EXPECT_EQ(IsLeaderboardLoading(node), state == 1 || state == 2 ? 1u : 0u);
    }
    EXPECT_EQ(GetLeaderboardChildState(node), -1);
    DeleteLeaderboardListener(node + 80, 1);
    EXPECT_EQ(GuestPtr<framework::TaskNode>(node)->state, framework::kTaskStateFinish);
    EXPECT_EQ(s->listener, kBaseListenerVtable);
}

TEST_F(LeaderboardTest, TheFirstFetchLoadsTheTopTenAndTheLoadingTextCycles) {
    xapi::SetStatsBoard(kView, Rows(250));
    xapi::SetOnlineAsyncPumps(200);
    GuestAddress node = NewScreen(0, 0);
    UpdateLeaderboardScreen(node);
    EXPECT_EQ(S(node)->state, kBoardLoading);
    EXPECT_EQ(S(node)->rankStart, 1);
    EXPECT_EQ(S(node)->rowCount, 100);
    std::vector<std::string> texts;
    printAt.Invokes([&](float, float, GuestAddress, GuestAddress args, uint32_t) {
        texts.push_back(GuestString(static_cast<GuestAddress>(Load64(args + 16))));
    });
    for (int i = 0; i < 180; ++i) UpdateLeaderboardScreen(node);
    ASSERT_EQ(texts.size(), 180u);
    EXPECT_EQ(texts[0], "A:Loading");
    EXPECT_EQ(texts[59], "A:Loading");
    EXPECT_EQ(texts[60], "B:Loading");
    EXPECT_EQ(texts[120], "C:Loading");
    xapi::SetOnlineAsyncPumps(2);
    for (int i = 0; i < 250; ++i) xapi::PumpOnlineService();
    LoadRows(node);
    EXPECT_EQ(RankTexts(node), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    EXPECT_EQ(S(node)->shown, 10);
    EXPECT_EQ(S(node)->maxTop, 240);
}

TEST_F(LeaderboardTest, BrowsingMovesTheCursorThenScrolls) {
    xapi::SetStatsBoard(kView, Rows(250));
    GuestAddress node = NewScreen(0, 0);
    LoadRows(node);
    Press(0x2000);
    UpdateLeaderboardScreen(node);
    EXPECT_EQ(sounds.callCount(), 0u) << "up at the top: nothing";
    EXPECT_EQ(S(node)->cursor, 0);
    Press(0x1000);
    for (int i = 0; i < 9; ++i) UpdateLeaderboardScreen(node);
    EXPECT_EQ(S(node)->cursor, 9);
    EXPECT_EQ(S(node)->top, 0);
    drawn.clear();
    UpdateLeaderboardScreen(node);
    EXPECT_EQ(S(node)->top, 1) << "scrolled";
    EXPECT_EQ(S(node)->cursor, 9);
    EXPECT_EQ(RankTexts(node).front(), "2");
    EXPECT_EQ(sounds.callCount(), 10u);
    EXPECT_EQ(std::get<0>(sounds.calls()[0]), 17);
    Press(0);
    UpdateLeaderboardScreen(node);
    EXPECT_EQ(sounds.callCount(), 10u);
}

// The own rank (the slot's top row) and the board's row count come from the
// statistics service: a rank past the board or a count past the 31-bit range
// leave the table's top row inside the board, and browsing goes on from it.
TEST_F(LeaderboardTest, AnOwnRankOrARowCountPastTheRangeKeepsTheTopRowInTheBoard) {
    struct Case {
        uint32_t total;
        int32_t top;
        int32_t topMost;  // the last row the top may be
    } cases[] = {
        {250, int32_t(0x80000FFFu), 249},  // a rank past 2^31
        {250, 4000, 249},                  // a rank past the board
        {0xFFFFFFF0u, 0x7FFFFFF0, (1 << 30) - 1},
        {0, 77, 0},
    };
    GuestPtr<online::LeaderboardSlot> slot(stats + offsetof(online::OnlineStats, slots));
    for (const Case& c : cases) {
        const GuestAddress node = NewScreen(0, 0);
        const GuestAddress result = Alloc(24);
        Store32(result, 1);
        Store32(result + 4, result + 8);  // the view, its row count at +4
        Store32(result + 12, c.total);
        slot->result = result;
        slot->resultBytes = 24;
        slot->top = c.top;
        S(node)->state = kBoardRowsIn;
        S(node)->firstLoad = 1;
        UpdateLeaderboardScreen(node);
        EXPECT_EQ(S(node)->state, kBoardBrowsing) << c.top;
        EXPECT_GE(S(node)->top, 0) << c.top;
        EXPECT_LE(S(node)->top, c.topMost) << c.top;
        for (uint32_t keys : {0x1000u, 0x2000u}) {
            Press(keys);
            UpdateLeaderboardScreen(node);
            EXPECT_LT(S(node)->cursor, 10) << c.top;
        }
        Press(0);
        slot->result = 0;
        slot->resultBytes = 0;
    }
}

TEST_F(LeaderboardTest, ASmallBoardStopsItsCursorAtTheLastRow) {
    xapi::SetStatsBoard(kView, Rows(7));
    GuestAddress node = NewScreen(0, 0);
    LoadRows(node);
    EXPECT_EQ(S(node)->shown, 7);
    EXPECT_EQ(S(node)->maxTop, 0);
    Press(0x1000);
    for (int i = 0; i < 10; ++i) UpdateLeaderboardScreen(node);
    EXPECT_EQ(S(node)->cursor, 6);
    EXPECT_EQ(sounds.callCount(), 6u) << "no sound at the last row";
}

TEST_F(LeaderboardTest, ABackwardFetchNearTheTopAsksForTheRowsAbove) {
    FakeRoutine request(&online::RequestManagerLeaderboardRows);
    GuestAddress node = NewScreen(0, 0);
    S(node)->top = 50;
    S(node)->direction = 0;
    S(node)->firstLoad = 0;
    UpdateLeaderboardScreen(node);
    ASSERT_EQ(request.callCount(), 1u);
    EXPECT_EQ(std::get<3>(request.calls()[0]), 1) << "from rank 1";
    EXPECT_EQ(std::get<7>(request.calls()[0]), 50) << "50 rows, not 100";
    EXPECT_EQ(std::get<4>(request.calls()[0]), 250) << "the ring position of rank 1";
}

TEST_F(LeaderboardTest, InactiveOrLateStatesDrawLittle) {
    FakeRoutine request(&online::RequestManagerLeaderboardRows);
    FakeRoutine styled(&render::DebugPrintAtStyledText);
    const GuestAddress sample = PlaceString("000000");
    for (uint32_t i = 0; i < 3; ++i) Store32(kLeaderboardColumnDescriptors + 24 + 4 * i, sample);  // image data
    GuestAddress node = NewScreen(0, 0);
    ASSERT_EQ(S(node)->columnCount, 3);
    S(node)->active = 0;
    UpdateLeaderboardScreen(node);
    EXPECT_EQ(request.callCount(), 0u);
    EXPECT_EQ(S(node)->state, kBoardRequest);
    EXPECT_EQ(styled.callCount(), 0u);
    S(node)->active = 1;
    S(node)->state = 5;
    UpdateLeaderboardScreen(node);
    EXPECT_EQ(request.callCount(), 0u);
    EXPECT_EQ(styled.callCount(), 3u) << "the column titles only";
    EXPECT_EQ(printAt.callCount(), 0u);
}

TEST_F(LeaderboardTest, TheGamerCardOfTheCursorRow) {
    FakeRoutine card(&online::ShowGamerCardForPlayer);
    GuestAddress node = NewScreen(0, 0);
    ShowLeaderboardGamerCard(node);
    EXPECT_EQ(card.callCount(), 0u) << "no rows";
    GuestPtr<online::LeaderboardSlot> slot(stats + offsetof(online::OnlineStats, slots));
    // A result with a view of 20 rows total, so the count is 20.
    GuestAddress result = platform::OperatorNew(24);
    Store32(result, 1);
    Store32(result + 4, result + 8);
    Store32(result + 8, kView);
    Store32(result + 12, 20);
    Store32(result + 16, 0);
    Store32(result + 20, 0);
    slot->result = result;
    slot->resultBytes = 24;
    slot->top = 298;
    slot->rows[9].xuid = 0xFEED;
    S(node)->top = 5;
    S(node)->cursor = 2;
    S(node)->pad = 3;
    ShowLeaderboardGamerCard(node);
    ASSERT_EQ(card.callCount(), 1u);
    EXPECT_EQ(std::get<1>(card.calls()[0]), 3u);
    EXPECT_EQ(Load64(std::get<2>(card.calls()[0])), 0xFEEDu) << "ring position 7 + 2";
}

}  // namespace
}  // namespace game::frontend::lobby_testing
