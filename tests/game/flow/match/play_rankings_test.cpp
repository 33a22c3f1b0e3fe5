// The play record's rankings (by win rate, by usage) and the usage-weighted
// pick: tie-breaks, unavailable and locked characters, character 19, ranks no
// character holds, and the inverse weights.
#include <cstring>
#include <set>

#include <gtest/gtest.h>

#include "../flow_fixture.h"
#include "game/fight/tasks/character_setup.h"
#include "game/flow/match/character_tables.h"
#include "game/flow/match/play_rankings.h"
#include "game/flow/play_record.h"
#include "game/framework/random.h"
#include "game/progress/slot_maps.h"
#include "game/progress/unlocks/unlock_table.h"
#include "support/fake_routine.h"

using namespace flow_testing;
using guest::testing::FakeRoutine;

namespace {

using flow::RankEntryRecord;

constexpr float kUnavailable = -1.0f;
constexpr float kScale = 100.0f;

class RankingTest : public FlowTest {
protected:
    RankingTest() {
        // Character index k has code k; the order table reverses the indices.
        for (uint32_t k = 0; k < 25; ++k) {
            Store16(flow::kCharacterCodeTableAddress + 2 * k, static_cast<uint16_t>(k));
            Store8(flow::kCharacterOrderTableAddress + k, static_cast<uint8_t>(24 - k));
        }
        StoreFloat(flow::kUnavailableRankValueAddress, kUnavailable);
        StoreFloat(flow::kRankPercentScaleAddress, kScale);
        available_.Invokes([this](int32_t code, int32_t, int32_t) { return unavailable_.count(code) ? 0 : 1; });
        status_.Invokes([this](int32_t code) { return locked_.count(code) ? 1 : 2; });
        record_ = flow::GetPlayRecord();
        out_ = GuestPtr<RankEntryRecord>(Alloc(sizeof(RankEntryRecord)));
    }
    flow::CharacterPlayCounts& C(int k) { return record_.Get()->characters[k]; }
    RankEntryRecord WinRate(int32_t kind, int32_t rank) {
        std::memset(HostPtr(out_.Address()), 0xCC, sizeof(RankEntryRecord));
        flow::GetWinRateRankEntry(record_, out_, kind, rank);
        return *out_.Get();
    }
    RankEntryRecord Usage(int32_t rank) {
        std::memset(HostPtr(out_.Address()), 0xCC, sizeof(RankEntryRecord));
        flow::GetUsageRankEntry(record_, out_, rank);
        return *out_.Get();
    }

    std::set<int32_t> unavailable_, locked_;
    FakeRoutine<int32_t(int32_t, int32_t, int32_t)> available_{&fight::IsVariantAvailable};
    FakeRoutine<int32_t(int32_t)> status_{&progress::GetCharacterUnlockStatus};
    FakeRoutine<float()> random_{&framework::RandomFloatB};
    GuestPtr<flow::PlayRecord> record_;
    GuestPtr<RankEntryRecord> out_;
};

TEST_F(RankingTest, WithNoMatchesTheOrderTableDecides) {
    for (int32_t rank = 0; rank < 25; ++rank) {
        const RankEntryRecord e = WinRate(0, rank);
        EXPECT_EQ(e.character, 24 - rank) << rank;
        EXPECT_EQ(e.byte02, 0);
        EXPECT_EQ(float(e.percentage), 0.0f);
        EXPECT_EQ(uint32_t(e.wins), 0u);
    }
}

TEST_F(RankingTest, WinRateThenWinsLossesDrawsAndOrder) {
    // Kind 1's counters; kind 0 stays empty.
    C(3).wins[1] = 3, C(3).losses[1] = 1;                        // 0.75
    C(5).wins[1] = 6, C(5).losses[1] = 2;                        // 0.75, more wins
    C(7).wins[1] = 1;                                            // 1.0
    C(9).wins[1] = 3, C(9).draws[1] = 1;                         // 0.75, 3 wins, no losses
    C(11).wins[1] = 3, C(11).losses[1] = 1;                      // the same as 3: the order table
    C(13).wins[1] = 0x80000000u, C(13).losses[1] = 0x80000000u;  // unsigned counters
    unavailable_ = {20};
    EXPECT_EQ(WinRate(1, 0).character, 7);
    EXPECT_EQ(WinRate(1, 1).character, 5);
    EXPECT_EQ(WinRate(1, 2).character, 9);   // fewer losses than 3 and 11
    EXPECT_EQ(WinRate(1, 3).character, 11);  // ties 3: order byte 13 < 21
    const RankEntryRecord e = WinRate(1, 4);
    EXPECT_EQ(e.character, 3);
    EXPECT_EQ(uint32_t(e.wins), 3u);
    EXPECT_EQ(uint32_t(e.losses), 1u);
    EXPECT_EQ(uint32_t(e.draws), 0u);
    EXPECT_FLOAT_EQ(float(e.percentage), 75.0f);
    // The unavailable character takes the unavailable value: last.
    EXPECT_EQ(WinRate(1, 24).character, 20);
    EXPECT_FLOAT_EQ(float(WinRate(1, 24).percentage), kUnavailable * kScale);
    // Kind 0 is untouched by kind 1's counters.
    EXPECT_EQ(WinRate(0, 0).character, 24);
}

TEST_F(RankingTest, ARankNoCharacterHoldsNamesTwentyFiveWithZeroFields) {
    C(2).wins[0] = 5;
    for (int32_t rank : {25, 40, -1}) {
        SCOPED_TRACE(rank);
        const RankEntryRecord w = WinRate(0, rank);
        EXPECT_EQ(w.character, flow::kNoRankedCharacter);
        EXPECT_EQ(uint32_t(w.wins), 0u);
        EXPECT_EQ(uint32_t(w.losses), 0u);
        EXPECT_EQ(uint32_t(w.draws), 0u);
        EXPECT_EQ(float(w.percentage), 0.0f);
        const RankEntryRecord u = Usage(rank);
        EXPECT_EQ(u.character, flow::kNoRankedCharacter);
        EXPECT_EQ(uint32_t(u.chosen), 0u);
        EXPECT_EQ(float(u.percentage), 0.0f);
    }
}

TEST_F(RankingTest, UsageRanksUnlockedByShareCharacterNineteenLastLockedAfter) {
    C(4).chosen = 6;
    C(8).chosen = 3;
    C(19).chosen = 100;  // the most played
    C(12).chosen = 1;
    unavailable_ = {8};
    // Character 19 unlocked: it holds 24, and it counts before the others, so
    // rank 0 is nobody's.
    EXPECT_EQ(Usage(0).character, flow::kNoRankedCharacter);
    RankEntryRecord e = Usage(1);
    EXPECT_EQ(e.character, 4);
    EXPECT_FLOAT_EQ(float(e.percentage), 6.0f * kScale / 110.0f);
    EXPECT_EQ(uint32_t(e.chosen), 6u);
    // Character 19 locked: it still holds 24 and nobody else does; the
    // locked character 12 comes after every unlocked one; the unavailable
    // character's share is the unavailable value, the last of the unlocked.
    locked_ = {12, 19};
    EXPECT_EQ(Usage(0).character, 4);
    e = Usage(22);
    EXPECT_EQ(e.character, 8);
    EXPECT_FLOAT_EQ(float(e.percentage), kUnavailable);
    EXPECT_EQ(Usage(23).character, 12);
    e = Usage(24);
    EXPECT_EQ(e.character, 19);
    EXPECT_EQ(uint32_t(e.chosen), 100u);
    EXPECT_EQ(Usage(25).character, flow::kNoRankedCharacter);
}

TEST_F(RankingTest, UsageRanksWithFullTiesFollowTheOrderTable) {
    for (int k = 0; k < 25; ++k) C(k).chosen = 2;
    for (int32_t rank = 0; rank < 25; ++rank) {
        const RankEntryRecord e = Usage(rank);
        // 19's own rank (5) is free; 24 is held by 0 and 19, and the lower index answers.
        EXPECT_EQ(e.character, rank == 5 ? flow::kNoRankedCharacter : 24 - rank) << rank;
        if (rank != 5) {
            EXPECT_FLOAT_EQ(float(e.percentage), kScale / 25.0f);
        }
    }
}

TEST_F(RankingTest, ThePickWithNoPlaysOrNoUnlockedCharacterIsNone) {
    EXPECT_EQ(flow::PickCharacterByUsage(record_, 0), 0);
    EXPECT_EQ(flow::PickCharacterByUsage(record_, 1), 0);
    EXPECT_EQ(random_.callCount(), 0u);
    C(3).chosen = 4;
    for (int k = 0; k < 25; ++k) locked_.insert(k);
    EXPECT_EQ(flow::PickCharacterByUsage(record_, 0), 0);
    EXPECT_EQ(random_.callCount(), 0u);
}

TEST_F(RankingTest, ThePickFollowsTheSharesOrTheirInverse) {
    for (int k = 3; k < 25; ++k) locked_.insert(k);
    C(0).chosen = 3;
    C(1).chosen = 1;  // shares 75, 25, 0
    struct Case {
        int32_t inverse;
        float random;
        int32_t code;
    };
    for (const Case& c : {Case{0, 0.5f, 0}, Case{0, 0.8f, 1}, Case{0, 0.9999f, 1}, Case{1, 0.5f, 2}, Case{1, 0.001f, 0},
                          Case{1, 0.35f, 1}}) {
        SCOPED_TRACE(::testing::Message() << c.inverse << " " << c.random);
        random_.Returns(c.random);
        EXPECT_EQ(flow::PickCharacterByUsage(record_, c.inverse), c.code);
    }
    // The walk that never reaches the draw takes the last unlocked rank.
    random_.Returns(1.5f);
    EXPECT_EQ(flow::PickCharacterByUsage(record_, 0), 2);
}

}  // namespace
