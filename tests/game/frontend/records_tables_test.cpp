// The ranking tables: lookup, the per-character and team rankings, the
// default contents, the save stream with its checks and the row fill.
#include <cstring>
#include <string>
#include <vector>

#include "game/fight/tasks/character_setup.h"
#include "game/flow/match/character_tables.h"
#include "game/flow/match/play_rankings.h"
#include "game/flow/play_record.h"
#include "game/frontend/menu_flow/frontend_startup.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/records_tables.h"
#include "game/progress/unlocks/unlock_table.h"
#include "records/records_fixture.h"
#include "support/fake_routine.h"
#include "support/log_capture.h"

using namespace guest;
using namespace game;
using namespace game::frontend;
using game::frontend::testing::IndexOfTestCode;
using game::frontend::testing::kDefaultOrder;
using game::frontend::testing::RecordsTest;
using guest::testing::FakeRoutine;
using guest::testing::LogCapture;

namespace {

RecordEntry& Entry(int32_t kind, int32_t i) {
    return *GuestPtr<RecordEntry>(GetRecordTable(Records(), kind) + 28 * static_cast<uint32_t>(i));
}

void SetTime(RecordEntry& e, uint8_t m, uint8_t s, uint8_t h) {
    e.minutes = m;
    e.seconds = s;
    e.hundredths = h;
}

std::vector<uint8_t> TableBytes(int32_t kind) {
    const uint8_t* p = HostPtr(GetRecordTable(Records(), kind));
    return std::vector<uint8_t>(p, p + kRecordTableSize);
}

}  // namespace

TEST_F(RecordsTest, TablesByKind) {
    const uint32_t offsets[] = {4, 1180, 1768, 2356, 4708, 7060, 592, 2944, 3532, 4120, 5296, 5884, 6472, 7648};
    for (int32_t kind = 0; kind < 14; ++kind)
        EXPECT_EQ(GetRecordTable(Records(), kind), kRecordsBlockAddress + offsets[kind]) << kind;
    for (int32_t kind : {14, 15, 16, 17, -1, 255}) EXPECT_EQ(GetRecordTable(Records(), kind), 0u) << kind;
}

TEST_F(RecordsTest, CompareTimes) {
    struct Case {
        uint8_t a[3], b[3];
        int32_t earlierOrEqual;
    } cases[] = {
        {{1, 2, 50}, {1, 2, 50}, 1},   {{1, 2, 49}, {1, 2, 50}, 1}, {{1, 2, 51}, {1, 2, 50}, 0},
        {{0, 59, 99}, {1, 0, 0}, 1},   {{2, 0, 0}, {1, 59, 99}, 0}, {{1, 3, 0}, {1, 2, 99}, 0},
        {{200, 0, 0}, {100, 0, 0}, 0},  // unsigned bytes
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareRecordTimes(0, PlaceBytes(c.a, 3), PlaceBytes(c.b, 3)), c.earlierOrEqual)
            << int(c.a[0]) << ":" << int(c.a[1]) << "." << int(c.a[2]);
}

TEST_F(RecordsTest, ResetBuildsTheDefaults) {
    Records()->changed = 0;
    ResetRecordsBlock(Records());
    EXPECT_EQ(Records()->changed, kRecordsChanged);
    for (int32_t kind : {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12}) {
        for (int32_t i = 0; i < 21; ++i) {
            const RecordEntry& e = Entry(kind, i);
            EXPECT_EQ(e.character, IndexOfTestCode(kDefaultOrder[i])) << kind << " " << i;
            EXPECT_EQ(e.members[0], i);
            EXPECT_EQ(e.members[2], i);
            EXPECT_EQ(e.teamSize, 3);
            EXPECT_EQ(e.name[0], 'Q');
            EXPECT_EQ(e.name[1], 'Z');
            EXPECT_EQ(e.name[2], 0);
            EXPECT_EQ(e.minutes, 20 + i);
            EXPECT_EQ(e.seconds, 7);
            EXPECT_EQ(e.hundredths, 65);
            EXPECT_EQ(e.score, 0u);
        }
    }
    for (int32_t kind : {5, 13}) {
        EXPECT_EQ(Entry(kind, 0).members[0], IndexOfTestCode(21));
        EXPECT_EQ(Entry(kind, 0).members[1], IndexOfTestCode(22));
        EXPECT_EQ(Entry(kind, 13).members[0], IndexOfTestCode(28));
        EXPECT_EQ(Entry(kind, 14).members[2], IndexOfTestCode(5));
        EXPECT_EQ(Entry(kind, 15).members[0], 0xFF);
        EXPECT_EQ(Entry(kind, 20).members[2], 0xFF);
        EXPECT_EQ(Entry(kind, 20).teamSize, 3);
        EXPECT_EQ(Entry(kind, 7).score, 3u);
        EXPECT_EQ(Entry(kind, 7).minutes, 27);
        EXPECT_EQ(Entry(kind, 7).character, IndexOfTestCode(kDefaultOrder[20]));
    }
}

// ---- the per-character ranking ----------------------------------------------------------

class InsertRecordTest : public RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        ResetRecordsBlock(Records());
        Records()->changed = 0;
        UnlockAll();
    }
    // Code of the character whose entry stands at rank i of `kind`.
    int32_t CodeAtRank(int32_t kind, int32_t i) { return flow::GetCharacterCode(Entry(kind, i).character); }
};

TEST_F(InsertRecordTest, ALockedCharacterBelowItsEntryIsNotRanked) {
    // Twelve unlocked characters: only ranks 0..11 take part.
    LockFrom(12);
    const auto before = TableBytes(0);
    EXPECT_EQ(InsertRecordEntry(Records(), 0, 0, CodeAtRank(0, 12), 0, 0, 0, 0, 1, 0), -1);
    EXPECT_EQ(TableBytes(0), before);
    EXPECT_EQ(Records()->changed, 0u);
    EXPECT_GE(InsertRecordEntry(Records(), 0, 0, CodeAtRank(0, 11), 0, 0, 0, 0, 1, 0), 0);
}

TEST_F(InsertRecordTest, TimeRanking) {
    struct Case {
        const char* what;
        uint8_t m, s, h;
        int32_t fromRank;
        int32_t rank;
    } cases[] = {
        {"worse than its own", 40, 0, 0, 5, -1},
        {"better than its own, worse than rank 4", 24, 7, 66, 5, 5},  // j = k: replaced in place
        {"ties rank 2", 22, 7, 65, 5, 2},                             // an equal time goes in above
        {"best of all", 0, 1, 0, 20, 0},
        {"ties its own", 25, 7, 65, 5, 5},
    };
    for (const Case& c : cases) {
        ResetRecordsBlock(Records());
        Records()->changed = 0;
        const int32_t code = CodeAtRank(1, c.fromRank);
        const auto before = TableBytes(1);
        EXPECT_EQ(InsertRecordEntry(Records(), 0, 1, code, 4, PlaceString("NEW"), c.m, c.s, c.h, 0), c.rank) << c.what;
        if (c.rank < 0) {
            EXPECT_EQ(TableBytes(1), before) << c.what;
            continue;
        }
        const RecordEntry& e = Entry(1, c.rank);
        EXPECT_EQ(CodeAtRank(1, c.rank), code) << c.what;
        EXPECT_EQ(e.variant, 4);
        EXPECT_STREQ(e.name, "NEW");
        EXPECT_EQ(e.minutes, c.m);
        EXPECT_EQ(Records()->changed, kRecordsChanged);
        // One entry per character, the others moved down in order.
        for (int32_t i = 0; i < 21; ++i) {
            if (i != c.rank) {
                EXPECT_NE(CodeAtRank(1, i), code) << c.what << " " << i;
            }
        }
        if (c.rank < c.fromRank) {
            EXPECT_EQ(Entry(1, c.rank + 1).minutes, 20 + c.rank) << c.what;
        }
    }
}

TEST_F(InsertRecordTest, EqualTimesGoInAboveTheOldOne) {
    SetTime(Entry(0, 0), 1, 2, 50);
    SetTime(Entry(0, 1), 1, 2, 50);
    SetTime(Entry(0, 2), 1, 2, 50);
    const int32_t code = CodeAtRank(0, 2);
    EXPECT_EQ(InsertRecordEntry(Records(), 0, 0, code, 0, 0, 1, 2, 50, 0), 0);
    EXPECT_EQ(CodeAtRank(0, 0), code);
    EXPECT_EQ(Entry(0, 0).name[0], 0);  // no name
}

TEST_F(InsertRecordTest, ScoreRanking) {
    for (int32_t i = 0; i < 21; ++i) Entry(4, i).score = 200 - 5 * static_cast<uint32_t>(i);
    struct Case {
        const char* what;
        int32_t score;
        uint8_t m, s, h;
        int32_t rank;
    } cases[] = {
        {"lower score", 169, 0, 0, 0, -1},
        {"equal score, worse time", 170, 30, 0, 0, -1},
        {"equal score, equal time", 170, 26, 7, 65, 6},
        {"equal score, better time", 170, 1, 0, 0, 6},
        {"higher score", 186, 59, 0, 0, 3},
        {"the score enters as one byte", 256 + 171, 59, 0, 0, 6},
    };
    for (const Case& c : cases) {
        const auto before = TableBytes(4);
        const int32_t code = CodeAtRank(4, 6);
        EXPECT_EQ(InsertRecordEntry(Records(), 1, 4, code, 0, 0, c.m, c.s, c.h, c.score), c.rank) << c.what;
        EXPECT_EQ(TableBytes(4), before) << "rank-only: " << c.what;
        EXPECT_EQ(Records()->changed, 0u);
    }
    const int32_t code = CodeAtRank(4, 6);
    EXPECT_EQ(InsertRecordEntry(Records(), 0, 4, code, 0, 0, 1, 0, 0, 186), 3);
    EXPECT_EQ(CodeAtRank(4, 3), code);
    EXPECT_EQ(Entry(4, 3).score, 186u);
    EXPECT_EQ(Entry(4, 4).score, 185u);
    EXPECT_EQ(Entry(4, 6).score, 175u);
    EXPECT_EQ(Records()->changed, kRecordsChanged);
}

TEST_F(InsertRecordTest, TimesAreClampedAndTheNameIsCut) {
    const int32_t code = CodeAtRank(2, 20);
    SetTime(Entry(2, 20), 99, 59, 99);
    EXPECT_EQ(InsertRecordEntry(Records(), 0, 2, code, 0, PlaceString("ABCDEFGHIJKLMNOP"), 120, 75, 250, 0), 20);
    const RecordEntry& e = Entry(2, 20);
    EXPECT_EQ(e.minutes, 99);
    EXPECT_EQ(e.seconds, 59);
    EXPECT_EQ(e.hundredths, 99);
    EXPECT_STREQ(e.name, "ABCDEFGHIJ");
}

TEST_F(InsertRecordTest, KindsWithoutAPerCharacterRanking) {
    for (int32_t kind : {5, 13, 14, 15, 16, 17, -1})
        EXPECT_EQ(InsertRecordEntry(Records(), 0, kind, CodeAtRank(0, 3), 0, 0, 0, 0, 0, 0), -1) << kind;
    EXPECT_EQ(Records()->changed, 0u);
}

TEST_F(InsertRecordTest, MoveWithRanksOutsideTheTableDoesNothing) {
    const auto before = TableBytes(0);
    const GuestAddress e = Alloc(28);
    for (auto [j, k] : {std::pair{-1, 3}, {0, 21}, {22, 2}}) MoveRecordEntry(0, GetRecordTable(Records(), 0), e, j, k);
    EXPECT_EQ(TableBytes(0), before);
}

// ---- the team ranking -------------------------------------------------------------------

class SubmitTimeRecordTest : public RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        ResetRecordsBlock(Records());
        Records()->changed = 0;
        codes_ = PlaceBytes(std::vector<uint8_t>{21, 22, 26}.data(), 3);
        bytes_ = PlaceBytes(std::vector<uint8_t>{7, 8, 9}.data(), 3);
    }
    // Empty entries keep a time; these keep the latest one.
    void Empty(int32_t kind) {
        for (int32_t i = 0; i < 21; ++i) {
            Entry(kind, i).members[0] = 0xFF;
            SetTime(Entry(kind, i), 99, 59, 99);
        }
    }
    int32_t Submit(int32_t query, int32_t kind, int32_t n, uint8_t m, uint8_t s, uint8_t h) {
        return SubmitTimeRecord(Records(), query, kind, n, codes_, bytes_, PlaceString("TEAM"), m, s, h);
    }
    GuestAddress codes_ = 0, bytes_ = 0;
};

TEST_F(SubmitTimeRecordTest, AnEmptyTableTakesTheFirstTimeAtRankZero) {
    Empty(5);
    EXPECT_EQ(Submit(0, 5, 3, 59, 0, 0), 0);
    const RecordEntry& e = Entry(5, 0);
    EXPECT_EQ(e.members[0], IndexOfTestCode(21));
    EXPECT_EQ(e.members[2], IndexOfTestCode(26));
    EXPECT_EQ(e.memberBytes[1], 8);
    EXPECT_EQ(e.teamSize, 3);
    EXPECT_STREQ(e.name, "TEAM");
    EXPECT_EQ(Records()->changed, kRecordsChanged);
    EXPECT_EQ(Entry(5, 1).members[0], 0xFF);
}

TEST_F(SubmitTimeRecordTest, AFullTable) {
    for (int32_t i = 15; i < 21; ++i) Entry(13, i).members[0] = 1;
    // Worse than entry 20 (40:07.65): not ranked.
    auto before = TableBytes(13);
    EXPECT_EQ(Submit(0, 13, 3, 41, 0, 0), -1);
    EXPECT_EQ(TableBytes(13), before);
    EXPECT_EQ(Records()->changed, 0u);
    // Better than entry 3 (23:07.65): 3..19 move to 4..20 and the old 20 is lost.
    EXPECT_EQ(Submit(0, 13, 3, 23, 0, 0), 3);
    EXPECT_EQ(Entry(13, 3).minutes, 23);
    EXPECT_EQ(Entry(13, 3).seconds, 0);
    for (int32_t i = 4; i < 21; ++i) EXPECT_EQ(Entry(13, i).minutes, 20 + i - 1) << i;
    EXPECT_EQ(Records()->changed, kRecordsChanged);
}

TEST_F(SubmitTimeRecordTest, TiesGoBehindSmallerTeams) {
    Empty(5);
    auto put = [](int32_t i, uint8_t m, uint8_t size) {
        RecordEntry& e = Entry(5, i);
        e.members[0] = 1;
        SetTime(e, m, 0, 0);
        e.teamSize = size;
    };
    put(0, 1, 3);
    put(1, 2, 1);
    put(2, 3, 3);
    EXPECT_EQ(Submit(1, 5, 2, 2, 0, 0), 2) << "more characters than entry 1: after it";
    EXPECT_EQ(Submit(1, 5, 1, 2, 0, 0), 1) << "as many: before it";
    EXPECT_EQ(Submit(1, 5, 0, 2, 0, 0), 1) << "fewer: before it";
    put(2, 2, 1);
    put(3, 2, 1);
    EXPECT_EQ(Submit(1, 5, 3, 2, 0, 0), 4) << "past every tie into the empty slot";
    EXPECT_EQ(Records()->changed, 0u) << "the query flag changes nothing";
}

TEST_F(SubmitTimeRecordTest, TiesRunningOffTheEndAreNotRanked) {
    for (int32_t i = 0; i < 21; ++i) {
        SetTime(Entry(5, i), 5, 0, 0);
        Entry(5, i).teamSize = 1;
    }
    EXPECT_EQ(Submit(0, 5, 2, 5, 0, 0), -1);
    EXPECT_EQ(Records()->changed, 0u);
}

TEST_F(SubmitTimeRecordTest, KindsWithoutATeamRanking) {
    for (int32_t kind : {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 14, 16, -3}) {
        const auto before = TableBytes(kind >= 0 && kind < 14 ? kind : 0);
        EXPECT_EQ(Submit(0, kind, 3, 0, 0, 1), -1) << kind;
        EXPECT_EQ(TableBytes(kind >= 0 && kind < 14 ? kind : 0), before) << kind;
    }
    EXPECT_EQ(Records()->changed, 0u);
}

TEST_F(SubmitTimeRecordTest, ACountAboveThreeTakesThreeMembers) {
    Empty(5);
    EXPECT_EQ(Submit(0, 5, 7, 120, 75, 250), 0);
    const RecordEntry& e = Entry(5, 0);
    EXPECT_EQ(e.teamSize, 3);
    EXPECT_STREQ(e.name, "TEAM");  // the member bytes did not run into the name
    EXPECT_EQ(e.minutes, 99);
    EXPECT_EQ(e.seconds, 59);
    EXPECT_EQ(e.hundredths, 99);
}

TEST_F(SubmitTimeRecordTest, CopyRecordEntry) {
    const GuestAddress to = Alloc(32);
    std::memset(HostPtr(to), 0xAB, 32);
    CopyRecordEntry(Records(), to, 13, 4);
    EXPECT_EQ(std::memcmp(HostPtr(to), &Entry(13, 4), 28), 0);
    EXPECT_EQ(Load8(to + 28), 0xAB);
    std::memset(HostPtr(to), 0xAB, 32);
    for (auto [kind, index] : {std::pair{14, 0}, {-1, 0}, {0, 21}, {0, -1}})
        CopyRecordEntry(Records(), to, kind, index);
    EXPECT_EQ(Load8(to), 0xAB);
}

// ---- the stream -------------------------------------------------------------------------

class RecordsStreamTest : public RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        ResetRecordsBlock(Records());
        stream_ = Alloc(kRecordsStreamSize + 64);
        std::memset(HostPtr(stream_), 0xCC, kRecordsStreamSize + 64);
    }
    // Offset in the stream of entry i of a kind's table.
    static uint32_t StreamOffset(int32_t kind, int32_t i) {
        uint32_t at = 0;
        for (int32_t k = 0; k < kind; ++k) at += IsTeamRecordKind(k) ? 420 : IsScoreRecordKind(k) ? 420 : 336;
        return at + static_cast<uint32_t>(i) * (IsTeamRecordKind(kind) ? 20 : 16);
    }
    GuestAddress stream_ = 0;
};

TEST_F(RecordsStreamTest, AResetBlockWritesAndReadsBack) {
    Entry(4, 3).score = 0x01020304;
    EXPECT_EQ(WriteRecordsBlock(Records(), stream_), stream_ + kRecordsStreamSize);
    EXPECT_EQ(Records()->changed & kRecordsChanged, 0u);
    EXPECT_EQ(Load8(stream_ + kRecordsStreamSize), 0xCC);
    EXPECT_EQ(Load32(stream_ + StreamOffset(4, 21) + 12), 0x01020304u);  // the scores follow the entries
    EXPECT_EQ(Load8(stream_ + StreamOffset(5, 1) + 17), 21);             // a team entry's minutes

    std::vector<uint8_t> saved(HostPtr(kRecordsBlockAddress), HostPtr(kRecordsBlockAddress) + sizeof(RecordsBlock));
    std::memset(HostPtr(kRecordsBlockAddress + 4), 0x00, 8232);
    EXPECT_EQ(ReadRecordsBlock(Records(), stream_), stream_ + kRecordsStreamSize);
    EXPECT_EQ(Records()->changed & kRecordsChanged, 0u);
    for (int32_t kind = 0; kind < 14; ++kind) {
        for (int32_t i = 0; i < 21; ++i) {
            const RecordEntry& e = Entry(kind, i);
            const RecordEntry& was = *reinterpret_cast<const RecordEntry*>(
                saved.data() + (GetRecordTable(Records(), kind) - kRecordsBlockAddress) + 28 * i);
            EXPECT_EQ(std::memcmp(e.name, was.name, 11), 0);
            EXPECT_EQ(e.minutes, was.minutes);
            EXPECT_EQ(e.hundredths, was.hundredths);
            if (IsTeamRecordKind(kind)) {
                EXPECT_EQ(std::memcmp(e.members, was.members, 6), 0);
                EXPECT_EQ(e.teamSize, i < 15 ? 3 : 0) << kind << " " << i;
            } else {
                EXPECT_EQ(e.character, was.character);
                EXPECT_EQ(e.variant, was.variant);
                EXPECT_EQ(e.score, IsScoreRecordKind(kind) ? uint32_t(was.score) : 0u);
            }
        }
    }
}

TEST_F(RecordsStreamTest, TeamSizeIsCounted) {
    WriteRecordsBlock(Records(), stream_);
    const uint8_t members[3] = {5, 0xFF, 9};
    std::memcpy(HostPtr(stream_ + StreamOffset(13, 2)), members, 3);
    ReadRecordsBlock(Records(), stream_);
    EXPECT_EQ(Entry(13, 2).teamSize, 2);
    EXPECT_EQ(Entry(13, 2).members[1], 0xFF);
}

TEST_F(RecordsStreamTest, TheSaveEntriesUseTheGlobalBlock) {
    Records()->changed = kRecordsChanged;
    SaveRecordTables(stream_);
    EXPECT_EQ(Records()->changed, 0u);
    Entry(0, 0).minutes = 1;
    ReadTimeRecordTable(Records(), GetRecordTable(Records(), 0), stream_);
    EXPECT_EQ(Entry(0, 0).minutes, 20);
    Store8(stream_ + 13, 3);
    Records()->changed = kRecordsChanged;
    LoadRecordTables(stream_);
    EXPECT_EQ(Entry(0, 0).minutes, 3);
    EXPECT_EQ(Records()->changed, 0u);
}

// The stream comes from a file: its tables are checked before they replace
// the block.
TEST_F(RecordsStreamTest, DamagedTablesTakeTheirDefaults) {
    WriteRecordsBlock(Records(), stream_);
    struct Damage {
        const char* what;
        int32_t kind;
        uint32_t offset;  // from the kind's entry 4
        uint8_t value;
    } damages[] = {
        {"a character index past 24", 1, 0, 25},
        {"a repeated character", 10, 0, 0},  // entry 4 gets entry 0's character below
        {"an index of 0xFF", 7, 0, 0xFF},
    };
    for (const Damage& d : damages) {
        ResetRecordsBlock(Records());
        WriteRecordsBlock(Records(), stream_);
        uint8_t value = d.value;
        if (d.kind == 10) value = Load8(stream_ + StreamOffset(10, 0));
        Store8(stream_ + StreamOffset(d.kind, 4) + d.offset, value);
        Store8(stream_ + StreamOffset(d.kind, 6) + 13, 1);  // a time the default table does not have
        Store8(stream_ + StreamOffset(3, 6) + 13, 2);       // a good table with a changed time
        LogCapture log("io");
        ReadRecordsBlock(Records(), stream_);
        EXPECT_EQ(Entry(d.kind, 6).minutes, 26) << d.what;
        EXPECT_EQ(Entry(d.kind, 4).character, IndexOfTestCode(kDefaultOrder[4])) << d.what;
        EXPECT_EQ(Entry(3, 6).minutes, 2) << d.what;
        EXPECT_EQ(Records()->changed & kRecordsChanged, kRecordsChanged) << d.what;
        ASSERT_EQ(log.CategoryLines().size(), 1u) << d.what;
        EXPECT_NE(log.CategoryLines()[0].text.find(std::to_string(d.kind)), std::string::npos);
    }
}

TEST_F(RecordsStreamTest, OutOfRangeFieldsAreMended) {
    WriteRecordsBlock(Records(), stream_);
    // Times past 99:59:99 in a time and a team table.
    const uint8_t bad[3] = {120, 75, 250};
    std::memcpy(HostPtr(stream_ + StreamOffset(2, 0) + 13), bad, 3);
    std::memcpy(HostPtr(stream_ + StreamOffset(5, 0) + 17), bad, 3);
    // An unterminated name.
    std::memset(HostPtr(stream_ + StreamOffset(6, 1) + 2), 'N', 11);
    std::memset(HostPtr(stream_ + StreamOffset(13, 1) + 6), 'T', 11);
    // Team members outside 0..24.
    const uint8_t members[3] = {30, 4, 0xFE};
    std::memcpy(HostPtr(stream_ + StreamOffset(13, 3)), members, 3);
    // Variants and scores stay as saved.
    Store8(stream_ + StreamOffset(8, 0) + 1, 200);
    Store32(stream_ + StreamOffset(11, 21) + 8, 0xFFFFFFFFu);
    LogCapture log("io");
    ReadRecordsBlock(Records(), stream_);
    for (const RecordEntry* e : {&Entry(2, 0), &Entry(5, 0)}) {
        EXPECT_EQ(e->minutes, 99);
        EXPECT_EQ(e->seconds, 59);
        EXPECT_EQ(e->hundredths, 99);
    }
    EXPECT_EQ(std::string(Entry(6, 1).name), std::string(10, 'N'));
    EXPECT_EQ(std::string(Entry(13, 1).name), std::string(10, 'T'));
    EXPECT_EQ(Entry(13, 3).members[0], 0xFF);
    EXPECT_EQ(Entry(13, 3).members[1], 4);
    EXPECT_EQ(Entry(13, 3).members[2], 0xFF);
    EXPECT_EQ(Entry(13, 3).teamSize, 1);
    EXPECT_EQ(Entry(8, 0).variant, 200);
    EXPECT_EQ(Entry(11, 2).score, 0xFFFFFFFFu);
    EXPECT_EQ(Records()->changed & kRecordsChanged, 0u) << "mended fields keep the tables";
    EXPECT_TRUE(log.CategoryLines().empty());
}

// ---- rows -------------------------------------------------------------------------------

class RecordRowTest : public RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        ResetRecordsBlock(Records());
        row_ = Alloc(64);
        std::memset(HostPtr(row_), 0xEE, 64);
    }
    RecordRow& Row() { return *GuestPtr<RecordRow>(row_); }
    GuestAddress row_ = 0;
};

TEST_F(RecordRowTest, ATableRow) {
    RecordEntry& e = Entry(13, 3);
    std::memcpy(e.name, "ABCDEFGHIJ", 11);
    e.variant = 2;
    e.memberBytes[1] = 6;
    e.score = 77;
    FillRecordRow(Records(), row_, 13, 3);
    EXPECT_EQ(Row().character, e.character);
    EXPECT_EQ(Row().variant, 2);
    EXPECT_EQ(std::string(Row().name), "ABCDEFGHIJ");
    EXPECT_EQ(Load8(row_ + 12), 0);
    EXPECT_EQ(Row().minutes, 23);
    EXPECT_EQ(Row().seconds, 7);
    EXPECT_EQ(Row().score, 77u);
    EXPECT_EQ(Row().word14, 0u);
    EXPECT_EQ(Row().word18, 0xEEEEEEEEu) << "+24 is not written";
    EXPECT_EQ(Row().value24, 0.0f);
    EXPECT_EQ(Row().members[0], e.members[0]);
    EXPECT_EQ(Row().memberBytes[1], 6);
    EXPECT_EQ(Row().teamSize, 3);
}

TEST_F(RecordRowTest, AnUnterminatedNameIsEndedAtItsLastByte) {
    // A block written by hand (the loader ends names): 11 letters, no terminator.
    std::memset(Entry(0, 0).name, 'X', 11);
    FillRecordRow(Records(), row_, 0, 0);
    EXPECT_EQ(std::string(Row().name), std::string(10, 'X'));
    EXPECT_EQ(Row().minutes, 20) << "the minutes are not overwritten";
}

TEST_F(RecordRowTest, StatisticsRows) {
    FakeRoutine usage(&flow::GetUsageRankEntry);
    FakeRoutine winRate(&flow::GetWinRateRankEntry);
    for (int32_t kind : {14, 15, 16}) {
        std::memset(HostPtr(row_), 0xEE, 64);
        FillRecordRow(Records(), row_, kind, 3);
        EXPECT_EQ(Row().character, static_cast<uint8_t>(flow::GetCharacterCode(3))) << kind;
        EXPECT_EQ(Row().variant, 0);
        EXPECT_EQ(Row().name[0], 0);
        EXPECT_EQ(Row().minutes, 0);
        EXPECT_EQ(Row().word1C, 0u);
        EXPECT_EQ(Row().members[0], static_cast<uint8_t>(flow::GetCharacterCode(3)));
        EXPECT_EQ(Row().members[1], 0xFF);
        EXPECT_EQ(Row().members[2], 0xFF);
        EXPECT_EQ(Row().memberBytes[0], 0);
        EXPECT_EQ(Row().teamSize, 1);
    }
    ASSERT_EQ(usage.callCount(), 1u);
    EXPECT_EQ(std::get<0>(usage.calls()[0]).Address(), ::game::flow::kPlayRecordAddress);
    EXPECT_EQ(std::get<1>(usage.calls()[0]), row_);
    EXPECT_EQ(std::get<2>(usage.calls()[0]), 3);
    ASSERT_EQ(winRate.callCount(), 2u);
    EXPECT_EQ(std::get<2>(winRate.calls()[0]), 0);
    EXPECT_EQ(std::get<2>(winRate.calls()[1]), 1);
    EXPECT_EQ(std::get<3>(winRate.calls()[1]), 3);
}

// Run against the real ranking, a statistics row names the character that
// holds the row's rank: the ranking writes that character's index over the
// code the row was started with, and the row's drawers read an index.
TEST_F(RecordRowTest, AStatisticsRowNamesTheRankHoldersIndex) {
    FakeRoutine available(&fight::IsVariantAvailable);
    available.Returns(1);
    GuestPtr<flow::PlayRecord> play = flow::GetPlayRecord();
    std::memset(HostPtr(play.Address()), 0, sizeof(flow::PlayRecord));
    play->characters[7].wins[0] = 5u;  // the only wins of match kind 0: rank 0
    play->characters[7].losses[0] = 1u;
    play->characters[2].wins[0] = 1u;  // rank 1
    play->characters[2].losses[0] = 4u;
    ASSERT_NE(flow::GetCharacterCode(0), 7);
    const struct {
        int32_t rank;
        uint8_t holder;
        uint32_t wins;
    } cases[] = {{0, 7, 5u}, {1, 2, 1u}};
    for (const auto& c : cases) {
        std::memset(HostPtr(row_), 0xEE, 64);
        FillRecordRow(Records(), row_, 15, c.rank);
        EXPECT_EQ(Row().character, c.holder) << c.rank;
        EXPECT_EQ(Load8(row_ + 2), 0) << c.rank;
        EXPECT_EQ(Load32(row_ + 16), c.wins) << c.rank;
        EXPECT_EQ(Row().teamSize, 1) << c.rank;
    }
}

TEST_F(RecordRowTest, RowsOutsideTheTablesAreEmpty) {
    for (auto [kind, index] : {std::pair{0, 21}, {13, -1}, {17, 0}, {-1, 2}}) {
        std::memset(HostPtr(row_), 0xEE, 64);
        FillRecordRow(Records(), row_, kind, index);
        EXPECT_EQ(Row().character, 0xFF) << kind << " " << index;
        EXPECT_EQ(Row().name[0], 0);
        EXPECT_EQ(Row().teamSize, 0);
        EXPECT_EQ(Load8(row_ + 48), 0xEE);
    }
}

// The front end's start-up reads the usage rows through FillRecordRow.
TEST_F(RecordRowTest, TheFrontEndPanelFloatsReadTheUsageRows) {
    FakeRoutine usage(&flow::GetUsageRankEntry);
    usage.Invokes([](GuestPtr<flow::PlayRecord>, GuestPtr<flow::RankEntryRecord> entry, int32_t rank) {
        const GuestAddress out = entry.Address();
        Store8(out, static_cast<uint8_t>(24 - rank));
        StoreFloat(out + 36, static_cast<float>(rank));
    });
    StoreFloat(0x82000958, 2.0f);
    FillCharacterPanelFloats();
    EXPECT_EQ(usage.callCount(), 25u);
    EXPECT_EQ(LoadFloat(kCharacterPanelFloatsAddress + 4 * 24), 0.0f);
    EXPECT_EQ(LoadFloat(kCharacterPanelFloatsAddress + 4 * 0), 48.0f);
    EXPECT_EQ(LoadFloat(kCharacterPanelFloatsAddress + 4 * 10), 28.0f);
}
