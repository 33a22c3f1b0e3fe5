// The control record's set-up: style, level, behaviour, the per-mode choice
// from the opponent data, the work areas, the resets and the round-robin draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "cpu_fixture.h"
#include "game/effects/stage/stage_edges.h"
#include "game/framework/offset_table.h"
#include "game/opponent/cpu_records.h"
#include "game/records/fighter_record.h"
#include "support/fake_routine.h"
#include "game/opponent/cpu_session.h"

namespace game::opponent {
namespace {

using guest::testing::FakeRoutine;
using testing::CpuTest;

class CpuSetupTest : public CpuTest {
protected:
    GuestAddress Record() const { return r0.Address(); }
};

TEST_F(CpuSetupTest, StyleZeroStoresThreeAndClearsTheAdjustments) {
    for (auto& a : r0->areaAdjust) a = 4;
    game->gameMode = 2;
    InitCpuController(Record(), 0);
    EXPECT_EQ(f0->controlMode, 3);
    EXPECT_EQ(r0->styleCopy, 3);
    for (auto& a : r0->areaAdjust) EXPECT_EQ(a, 0);
}

TEST_F(CpuSetupTest, GameModeFourteenStyles) {
    struct Case {
        int16_t mode;
        int32_t style;
        int32_t behaviour;  // -1: unchanged
        int32_t adjust[3];
    };
    const Case cases[] = {
        {14, 44, 10, {0, 0, 0}}, {14, 45, 11, {0, 0, 0}}, {14, 46, 12, {0, 0, 0}}, {14, 47, 12, {0, 0, 0}},
        {14, 48, -1, {3, 0, 0}}, {14, 50, -1, {8, 0, 0}}, {14, 52, -1, {0, 7, 0}}, {14, 53, -1, {0, 9, 0}},
        {14, 56, -1, {0, 0, 8}}, {2, 44, -1, {0, 0, 0}},  {2, 53, -1, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        game->gameMode = c.mode;
        r0->behaviourSet = 1;
        r0->behaviourSelector = 1;
        InitCpuController(Record(), c.style);
        EXPECT_EQ(r0->behaviourSet, c.behaviour < 0 ? 1 : c.behaviour) << c.style;
        EXPECT_EQ(r0->behaviourSelector, c.behaviour < 0 ? 1 : c.behaviour) << c.style;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(r0->areaAdjust[k], c.adjust[k]) << c.style << " " << k;
    }
}

TEST_F(CpuSetupTest, LevelClampsAndWins) {
    struct Case {
        int16_t mode;
        int32_t difficulty, wins, before, base, after;
    };
    const Case cases[] = {
        {2, 0, 0, 5, 7, 7},    {2, 0, 2, 5, 7, 7},   {1, 3, 2, 5, 7, 5},   {1, 3, 1, 5, 7, 6},
        {4, 3, 2, 5, 1, 0},    {1, 5, 2, 5, 7, 7},   {2, 0, 0, 5, 14, 5},  {2, 0, 0, 5, -1, 5},
        {2, 0, 0, 20, 14, 13}, {2, 0, 0, -4, -1, 0}, {2, 0, 0, 5, 13, 13},
    };
    for (const Case& c : cases) {
        game->gameMode = c.mode;
        CpuData()->game.difficulty = c.difficulty;
        r0->wins = c.wins;
        r0->level = c.before;
        SetCpuLevel(Record(), c.base);
        EXPECT_EQ(r0->level, c.after) << c.mode << " " << c.wins << " " << c.base;
    }
}

TEST_F(CpuSetupTest, LevelAddsTheOpponentsCharacterAdjustment) {
    g_cpuImageData.characterLevelAdjustOffset = 6;
    const GuestAddress data = Alloc(64);
    Store16(data + 6, static_cast<uint16_t>(-3));
    f1->characterData = GuestPtr<fight::CharacterDataRecord>(data);
    game->gameMode = 2;
    SetCpuLevel(Record(), 5);
    EXPECT_EQ(r0->level, 2);
    SetCpuLevel(Record(), 1);
    EXPECT_EQ(r0->level, 0);
}

TEST_F(CpuSetupTest, BehaviourSetClampsAndWinsCount) {
    game->gameMode = 2;
    SelectCpuBehaviourSet(Record(), -3);
    EXPECT_EQ(r0->behaviourSet, 0);
    SelectCpuBehaviourSet(Record(), 20);
    EXPECT_EQ(r0->behaviourSet, 12);
    EXPECT_EQ(r0->behaviourSelector, 12);
    game->gameMode = 14;
    f0->controlMode = 46;
    SelectCpuBehaviourSet(Record(), 2);
    EXPECT_EQ(r0->behaviourSet, 12);
    f0->controlMode = 45;
    SelectCpuBehaviourSet(Record(), 2);
    EXPECT_EQ(r0->behaviourSet, 11);

    r0->wins = 1;
    CountCpuWin(Record());
    CountCpuWin(Record());
    EXPECT_EQ(r0->wins, 2);
    SetCpuModeLevelOffset(Record(), 6);
    r0->progressWord = 9;
    ClearCpuProgressWords(Record());
    EXPECT_EQ(r0->wins, 0);
    EXPECT_EQ(r0->modeLevelOffset, 0);
    EXPECT_EQ(r0->progressWord, 0);
    SetCpuProgressCounters(Record(), 3, 10);
    EXPECT_EQ(r0->progressA, 3);
    EXPECT_EQ(r0->progressBMinusA, 7);
}

// Ease x = (B - A) - 10 A; the ease table row min(x, 20) - 1.
TEST_F(CpuSetupTest, WorkAreasInterpolateAtTheEasedPosition) {
    game->gameMode = 14;
    CpuImageData& image = g_cpuImageData;
    f1->characterId = 2;
    ResetCpuControlRecord(Record(), f0.Address());
    auto level = [&](int row, int k) {
        return LoadFloat(kCpuDataPage + offsetof(CpuDataPage, characterLevels) + 4u * ((2 * 16 + row) * 7 + k));
    };
    // Ease 0: row N exactly.
    r0->level = 5;
    r0->progressA = 0;
    r0->progressBMinusA = 0;
    EXPECT_EQ(GetCpuEase0(Record()), 0.0f);
    ResetCpuWorkAreas(Record());
    for (int j = 0; j < kCpuAttackRowFloats; ++j) EXPECT_EQ(r0->workArea1[j], image.attackParams[5][j]);
    // An ease of 2.25 with N = 5: rows 2 and 3, weight 0.75.
    image.easeTable[3][0] = 2.25f;
    image.easeTable[3][1] = 2.25f;
    r0->progressBMinusA = 4;  // x = 4: row 3
    EXPECT_EQ(GetCpuEase0(Record()), 2.25f);
    ResetCpuWorkAreas(Record());
    for (int j = 0; j < kCpuAttackRowFloats; ++j) {
        const float a = image.attackParams[2][j], b = image.attackParams[3][j];
        EXPECT_FLOAT_EQ(r0->workArea1[j], a + (b - a) * 0.75f) << j;
    }
    for (int k = 0; k < kCpuLevelRowFloats; ++k) {
        const float a = level(2, k), b = level(3, k);
        float v = (a + (b - a) * 0.75f) * 0.5f;  // halved outside styles 51..53
        EXPECT_FLOAT_EQ(r0->workArea2[k], v > 0.0f ? v : 0.0f) << k;
    }
    // An ease of 6.0 with N = 5: a copy of row 0, neither halved nor floored.
    image.easeTable[3][0] = 6.0f;
    image.easeTable[3][1] = 6.0f;
    ResetCpuWorkAreas(Record());
    for (int j = 0; j < kCpuAttackRowFloats; ++j) EXPECT_EQ(r0->workArea1[j], image.attackParams[0][j]);
    for (int k = 0; k < kCpuLevelRowFloats; ++k) EXPECT_EQ(r0->workArea2[k], level(0, k));
    // The area-2 adjustment raises N in game mode 14; style 52 keeps the scale.
    image.easeTable[3][1] = 0.0f;
    r0->areaAdjust[1] = 20;
    f0->controlMode = 52;
    EXPECT_EQ(GetCpuEffectiveLevel2(Record()), 13);
    ResetCpuWorkAreas(Record());
    for (int k = 0; k < kCpuLevelRowFloats; ++k) {
        const float a = level(12, k), b = level(13, k);
        EXPECT_FLOAT_EQ(r0->workArea2[k], a + (b - a) * 1.0f) << k;
    }
}

// The two members of each family, reached by address: the effective level of
// areas 1 and 2 (the area's adjustment in game mode 14 only, then 0..13) and the
// ease of columns 0 and 1 (row min(x, 20) - 1 for x = (B - A) - 10 A above 0).
TEST_F(CpuSetupTest, TheEffectiveLevelAndEaseFamilies) {
    CpuImageData& image = g_cpuImageData;
    for (int row = 0; row < kCpuEaseRows; ++row)
        for (int col = 0; col < 3; ++col) image.easeTable[row][col] = static_cast<float>(row) + 0.25f * col;
    struct Level {
        int32_t mode, level, adjust1, adjust2;
        int32_t area1, area2;
    } levels[] = {
        {14, 5, 3, -2, 8, 3}, {14, 5, 20, -20, 13, 0}, {2, 5, 3, -2, 5, 5}, {14, -4, 1, 2, 0, 0}, {2, 30, 0, 0, 13, 13},
    };
    for (const Level& c : levels) {
        SCOPED_TRACE(::testing::Message() << c.mode << " " << c.level);
        game->gameMode = static_cast<int16_t>(c.mode);
        r0->level = c.level;
        r0->areaAdjust[0] = c.adjust1;
        r0->areaAdjust[1] = c.adjust2;
        r0->areaAdjust[2] = 99;  // the movement choice's own adjustment is not read here
        EXPECT_EQ(CallGuest<int32_t>(GUEST_ADDRESS_OF(GetCpuEffectiveLevel1), Record()), c.area1);
        EXPECT_EQ(CallGuest<int32_t>(GUEST_ADDRESS_OF(GetCpuEffectiveLevel2), Record()), c.area2);
    }
    struct Ease {
        int32_t a, bMinusA;
        int32_t row;  // -1: no ease
    } eases[] = {{0, 0, -1}, {0, 1, 0}, {0, 7, 6}, {1, 15, 4}, {1, 10, -1}, {2, 19, -1}, {0, 40, 19}};
    for (const Ease& c : eases) {
        SCOPED_TRACE(::testing::Message() << c.a << " " << c.bMinusA);
        r0->progressA = c.a;
        r0->progressBMinusA = c.bMinusA;
        EXPECT_EQ(CallGuest<float>(GUEST_ADDRESS_OF(GetCpuEase0), Record()),
                  c.row < 0 ? 0.0f : image.easeTable[c.row][0]);
        EXPECT_EQ(CallGuest<float>(GUEST_ADDRESS_OF(GetCpuEase1), Record()),
                  c.row < 0 ? 0.0f : image.easeTable[c.row][1]);
    }
}

TEST_F(CpuSetupTest, WorkAreaTwoFloorsNegativeValues) {
    game->gameMode = 14;
    CpuImageData& image = g_cpuImageData;
    for (int row = 0; row < kCpuLevelRows; ++row) image.levelBaseRows[row][0] = -0.3f;
    f1->characterId = 0;
    ResetCpuControlRecord(Record(), f0.Address());
    r0->level = 4;
    ResetCpuWorkAreas(Record());
    EXPECT_EQ(r0->workArea2[0], 0.0f);
    r0->level = 0;
    ResetCpuWorkAreas(Record());
    EXPECT_FLOAT_EQ(r0->workArea2[0], -0.3f);  // row 0 is copied as it is
}

TEST_F(CpuSetupTest, CharacterLevelTableBiasAndCap) {
    CpuImageData& image = g_cpuImageData;
    image.characterBias[3] = -0.2f;
    image.characterBias[4] = 0.4f;
    image.levelBaseRows[2][1] = 1.0f;
    ResetCpuControlRecord(Record(), f0.Address());
    auto level = [&](int h, int row, int k) {
        return LoadFloat(kCpuDataPage + offsetof(CpuDataPage, characterLevels) + 4u * ((h * 16 + row) * 7 + k));
    };
    EXPECT_FLOAT_EQ(level(3, 5, 0), image.levelBaseRows[5][0] - 0.2f);
    EXPECT_EQ(level(3, 5, 4), image.levelBaseRows[5][4]);  // no negative bias on value 4
    EXPECT_FLOAT_EQ(level(4, 5, 4), image.levelBaseRows[5][4] + 0.2f);
    EXPECT_EQ(level(4, 2, 1), 1.0f);  // capped at the full chance
    EXPECT_EQ(level(4, 15, 6), std::min(image.levelBaseRows[15][6] + 0.4f, 1.0f));
    EXPECT_EQ(r0->opponentMotionNumber, -1);
    EXPECT_EQ(r0->previousMotionNumber, -1);
    EXPECT_EQ(r0->opponentFighter, f1.Address());
}

TEST_F(CpuSetupTest, DecisionWordsClearKeepsReferencesLevelAndMovement) {
    r0->level = 7;
    r0->moveDirection = 2;
    r0->moveActive = 1;
    r0->tapState = 3;
    r0->commandButtons = 0x40;
    r0->sequencePhase = 1;
    r0->sequenceInterrupt = 1;
    r0->moveUrge = 3.0f;
    r0->opponentMotionNumber = 12;
    ClearCpuDecisionWords(Record());
    EXPECT_EQ(r0->level, 7);
    EXPECT_EQ(r0->moveDirection, 2);
    EXPECT_EQ(r0->moveActive, 1);
    EXPECT_EQ(r0->opponentMotionNumber, 12);
    EXPECT_EQ(r0->ownFighter, f0.Address());
    EXPECT_EQ(r0->tapState, 0);
    EXPECT_EQ(r0->commandButtons, 0u);
    EXPECT_EQ(r0->sequencePhase, 0);
    EXPECT_EQ(r0->sequenceInterrupt, 0u);
    EXPECT_EQ(r0->moveUrge, 0.0f);
}

// ---- the per-mode choice -----------------------------------------------------------------

class ModeChoiceTest : public CpuSetupTest {
protected:
    ModeChoiceTest() {
        // The common data block: entry 5 an offset table of 28 entries, each a
        // byte table: entries 0..3 96 bytes (6 x 16), 24..27 192 (6 x 32),
        // entries 4..23 `kMiddleSize` bytes. Byte i of every table holds the
        // table's number * 10 + i (as a signed byte, wrapping).
        std::vector<uint8_t> inner;
        std::vector<uint32_t> offsets;
        const uint32_t head = 4 + 4 * 29;
        uint32_t at = head;
        for (int e = 0; e < 28; ++e) {
            offsets.push_back(at);
            const uint32_t size = e < 4 ? 96 : e >= 24 ? 192 : kMiddleSize;
            at += size;
        }
        offsets.push_back(at);
        inner.resize(at);
        Store(inner, 0, 28);
        for (int e = 0; e <= 28; ++e) Store(inner, 4 + 4 * e, offsets[e]);
        for (int e = 0; e < 28; ++e)
            for (uint32_t i = offsets[e]; i < offsets[e + 1]; ++i)
                inner[i] = static_cast<uint8_t>((i - offsets[e]) % 100 + (e % 10));
        std::vector<uint8_t> outer(4 + 4 * 7);
        Store(outer, 0, 6);
        for (int e = 0; e <= 6; ++e) Store(outer, 4 + 4 * e, static_cast<uint32_t>(outer.size()));
        Store(outer, 4 + 4 * 6, static_cast<uint32_t>(outer.size() + inner.size()));
        outer.insert(outer.end(), inner.begin(), inner.end());
        outer_ = outer;
        PlaceCommonData(outer);
        Store32(kCpuDataDirectoryAddress, 1);
        ResolveCpuDataDirectory(kCpuDataDirectoryAddress);
        edges_.emplace(&effects::BuildOpponentStageEdges);
    }
    static void Store(std::vector<uint8_t>& v, uint32_t at, uint32_t word) {
        v[at] = static_cast<uint8_t>(word >> 24);
        v[at + 1] = static_cast<uint8_t>(word >> 16);
        v[at + 2] = static_cast<uint8_t>(word >> 8);
        v[at + 3] = static_cast<uint8_t>(word);
    }
    // The block where the boot load leaves the resident file: at named arena
    // 5's base, its bytes taken up to the arena's current word.
    GuestAddress PlaceCommonData(const std::vector<uint8_t>& bytes) {
        GuestPtr<framework::NamedArena> arena = flow::GetNamedArena(5);
        arena->base = bytes.empty() ? 0u : PlaceBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
        arena->current = arena->base + static_cast<uint32_t>(bytes.size());
        return arena->base;
    }
    static GuestAddress CommonData() { return flow::GetNamedArena(5)->base; }
    static GuestAddress Word(uint32_t k) { return Load32(kCpuDataDirectoryAddress + 4 * k); }
    std::vector<uint8_t> outer_;
    static int8_t Byte(uint32_t k, int32_t i) { return static_cast<int8_t>(Load8(Word(k) + i)); }
    static constexpr uint32_t kMiddleSize = 120;
    std::optional<FakeRoutine<void(int32_t)>> edges_;
};

TEST_F(ModeChoiceTest, DirectoryReferences) {
    const GuestAddress block = framework::GetOffsetTableEntry(CommonData(), 5);
    EXPECT_EQ(Word(1), framework::GetOffsetTableEntry(block, 0));
    EXPECT_EQ(Word(6), framework::GetOffsetTableEntry(block, 0) + 80);
    EXPECT_EQ(Word(24), framework::GetOffsetTableEntry(block, 3) + 80);
    EXPECT_EQ(Word(25), framework::GetOffsetTableEntry(block, 4));
    EXPECT_EQ(Word(44), framework::GetOffsetTableEntry(block, 23));
    EXPECT_EQ(Word(46), framework::GetOffsetTableEntry(block, 24) + 32);
    EXPECT_EQ(Word(68), framework::GetOffsetTableEntry(block, 27) + 160);
    EXPECT_EQ(Word(69), 0u);
    // A closed gate resolves nothing.
    Store32(kCpuDataDirectoryAddress + 4, 0);
    Store32(kCpuDataDirectoryAddress, 0);
    ResolveCpuDataDirectory(kCpuDataDirectoryAddress);
    EXPECT_EQ(Word(1), 0u);
}

TEST_F(ModeChoiceTest, WithoutTheCommonDataTheDirectoryStaysClosedAndTheChoiceChangesNothing) {
    // The block not loaded, one without entry 5, one whose entry 5 runs past
    // the loaded bytes, and one whose first level table is short.
    std::vector<uint8_t> noEntryFive(4 + 4 * 4, 0);
    ModeChoiceTest::Store(noEntryFive, 0, 3);
    for (int e = 0; e <= 3; ++e) ModeChoiceTest::Store(noEntryFive, 4 + 4 * e, 20);
    std::vector<uint8_t> cut(outer_.begin(), outer_.end() - 64);
    std::vector<uint8_t> shortTable = outer_;
    const uint32_t inner = 4 + 4 * 7;
    ModeChoiceTest::Store(shortTable, inner + 4 + 4, 4 + 4 * 29 + 4);  // table 0 ends after 4 bytes
    const struct {
        const char* what;
        std::vector<uint8_t> block;
    } cases[] = {{"not loaded", {}}, {"no entry 5", noEntryFive}, {"cut short", cut}, {"a short table", shortTable}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlaceCommonData(c.block);
        for (uint32_t k = 0; k < 70; ++k) Store32(kCpuDataDirectoryAddress + 4 * k, 0);
        Store32(kCpuDataDirectoryAddress, 1);
        ResolveCpuDataDirectory(kCpuDataDirectoryAddress);
        EXPECT_EQ(Load32(kCpuDataDirectoryAddress), 0u);
        for (uint32_t k = 1; k < 70; ++k) EXPECT_EQ(Word(k), 0u) << k;
        game->gameMode = 2;
        game->boutNumber = 3;
        r0->level = 1;
        ChooseCpuLevelForMode(Record());
        EXPECT_EQ(r0->level, 1);
    }
    // Resolved and then the block gone: the choice changes nothing either.
    PlaceCommonData(outer_);
    Store32(kCpuDataDirectoryAddress, 1);
    ResolveCpuDataDirectory(kCpuDataDirectoryAddress);
    ASSERT_NE(Load32(kCpuDataDirectoryAddress), 0u);
    PlaceCommonData({});
    r0->level = 1;
    ChooseCpuLevelForMode(Record());
    EXPECT_EQ(r0->level, 1);
}

TEST_F(ModeChoiceTest, GatesAndModes) {
    game->gameMode = 2;
    game->boutNumber = 3;
    CpuData()->game.modeVariant = 2;
    ChooseCpuLevelForMode(Record());
    EXPECT_EQ(r0->level, std::clamp<int32_t>(Byte(27, 2), 0, 13));
    EXPECT_EQ(r0->behaviourSet, std::clamp<int32_t>(Byte(28, 2), 0, 12));

    for (int gate = 0; gate < 3; ++gate) {
        r0->level = 1;
        CpuData()->game.modeChoiceLock = gate == 0 ? 1 : 0;
        game->gameMode = gate == 1 ? 14 : 2;
        Store32(kCpuDataDirectoryAddress, gate == 2 ? 0 : 1);
        ChooseCpuLevelForMode(Record());
        EXPECT_EQ(r0->level, 1) << gate;
    }
}

TEST_F(ModeChoiceTest, ModeSixWrapsTheSubMode) {
    game->gameMode = 6;
    CpuData()->game.modeVariant = 8;
    game->boutNumber = 125;  // wraps to 95: index 94 of words 39 and 40
    ASSERT_GT(kMiddleSize, 94u);
    ChooseCpuLevelForMode(Record());
    EXPECT_EQ(r0->level, std::clamp<int32_t>(Byte(39, 94), 0, 13));
    EXPECT_EQ(r0->behaviourSet, std::clamp<int32_t>(Byte(40, 94), 0, 12));
    CpuData()->game.modeVariant = 3;
    ChooseCpuLevelForMode(Record());
    EXPECT_EQ(r0->level, 8);
    EXPECT_EQ(r0->behaviourSet, 5);
}

// Mended: an index outside its table changes nothing.
TEST_F(ModeChoiceTest, IndexOutsideItsTableChangesNothing) {
    struct Case {
        int16_t mode;
        int32_t variant, sub, difficulty;
    };
    for (const Case& c : {Case{1, 0, 17, 0}, Case{1, 0, 0, 0}, Case{1, 0, 3, 6}, Case{4, 0, 9, 1}, Case{6, 7, 121, 0},
                          Case{2, 1, 121, 0}, Case{10, 0, 1, -1}}) {
        game->gameMode = c.mode;
        CpuData()->game.modeVariant = c.variant;
        CpuData()->game.difficulty = c.difficulty;
        game->boutNumber = static_cast<int16_t>(c.sub);
        r0->level = 11;
        r0->behaviourSet = 4;
        ChooseCpuLevelForMode(Record());
        EXPECT_EQ(r0->level, 11) << c.mode << " " << c.sub;
        EXPECT_EQ(r0->behaviourSet, 4) << c.mode << " " << c.sub;
    }
    // Inside the table the same modes read it.
    game->gameMode = 4;
    CpuData()->game.difficulty = 1;
    game->boutNumber = 8;  // 4 x 7 = 28 < 32
    ChooseCpuLevelForMode(Record());
    EXPECT_EQ(r0->level, std::clamp<int32_t>(Byte(46, 28), 0, 13));
}

TEST_F(ModeChoiceTest, RoundResetBuildsTheStageEdgesAndChooses) {
    CpuData()->game.stageKind = 4;
    CpuData()->game.stageVariant = 2;
    game->gameMode = 7;
    CpuData()->game.mode7Level = 9;
    CpuData()->game.mode7Behaviour = 3;
    r0->tapState = 5;
    r0->moveUrge = 2.0f;
    r0->sequencePhase = 1;
    r0->progressWord = 3;
    ResetCpuControlForRound(Record());
    ASSERT_EQ(edges_->callCount(), 1u);
    EXPECT_EQ(std::get<0>(edges_->calls()[0]), 2 * 256 + 4);
    EXPECT_EQ(r0->tapState, 0);
    EXPECT_EQ(r0->moveUrge, 0.0f);
    EXPECT_EQ(r0->sequencePhase, 0);
    EXPECT_EQ(r0->progressWord, 0);
    EXPECT_EQ(r0->level, 9);
    EXPECT_EQ(r0->behaviourSet, 3);
}

// ---- the round-robin draws ---------------------------------------------------------------

TEST_F(CpuSetupTest, RoundRobinTakesTheGeneratorsInTurn) {
    const std::vector<float> expected = Peek([] {
        return std::vector<float>{framework::RandomFloatLehmer(), framework::RandomFloatB(),
                                  framework::RandomFloatTaus(), framework::RandomFloatA(),
                                  framework::RandomFloatLehmer()};
    });
    for (float e : expected) EXPECT_EQ(RandomRoundRobin(), e);
    // The integer draw keeps its own counter: it starts with the first generator.
    const float lehmer = Peek([] { return framework::RandomFloatLehmer(); });
    EXPECT_EQ(RandomIntRoundRobin(1000), static_cast<int32_t>(1000.0f * lehmer));
    for (int i = 0; i < 50; ++i) {
        const int32_t v = RandomIntRoundRobin(7);
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 7);
    }
    EXPECT_EQ(CpuData()->roundRobinInt, 51 % 4);
    EXPECT_EQ(CpuData()->roundRobinFloat, 5 % 4);
}

}  // namespace
}  // namespace game::opponent
