// The movement choice: the parameter row, the bar of a new movement, the
// running movement's stop rules, the escape from the stage edge and the
// weighted draw of the direction.
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "cpu_fixture.h"
#include "edge_query.h"
#include "game/opponent/cpu_movement.h"
#include "game/opponent/cpu_session.h"

namespace game::opponent {
namespace {

using testing::CpuTest;
using testing::EdgeQuery;

class MovementTest : public CpuTest {
protected:
    MovementTest() {
        CpuImageData& image = g_cpuImageData;
        image.moveUrgeAfterEscape = 0.75f;
        image.moveUrgeStep = 0.125f;
        image.edgeThreshold = 1.0f;
        for (int k = 0; k < kCpuMoveWeightSlots; ++k) image.moveDirections[k] = 11 + k;
        f0->characterNumber = 3;
        r0->distanceBand = 3;
    }
    GuestAddress Rec() const { return r0.Address(); }
    void Choose() { ChooseCpuMovement(Rec()); }
    // Every bar column of every row: a new movement always starts (high) or
    // never does (low); the draw of the bar is below 1 + the urge.
    static void Bars(float value) {
        for (auto& row : g_cpuImageData.moveParams)
            for (int c = 0; c <= 4; ++c) row[c] = value;
    }
    // The draws a new choice makes before its weighted draw, then that draw.
    int32_t NextWeightDraw() {
        return Peek([] {
            RandomRoundRobin();
            return RandomIntRoundRobin(100);
        });
    }
    // Draws until the new choice's weighted draw is at least `low`.
    int32_t WeightDrawAtLeast(int32_t low) {
        int32_t n = NextWeightDraw();
        while (n < low) {
            RandomIntRoundRobin(100);
            n = NextWeightDraw();
        }
        return n;
    }
    std::vector<uint8_t> Snapshot() const {
        std::vector<uint8_t> bytes(sizeof(CpuControlRecord));
        std::memcpy(bytes.data(), HostPtr(Rec()), bytes.size());
        return bytes;
    }

    EdgeQuery edge{f0};
};

TEST_F(MovementTest, AHoldOrByteVariableFifteenChangesNothing) {
    Bars(100.0f);
    r0->moveTimer = 5;
    r0->moveActive = 1;
    r0->moveDirection = 4;
    r0->escapeMode = 1;
    r0->movementHold = 1;
    const auto before = Snapshot();
    Choose();
    EXPECT_EQ(Snapshot(), before);
    r0->movementHold = 0;
    f0->byteVariables[15] = 1;
    f0->controlMode = 56;
    const auto before15 = Snapshot();
    Choose();
    EXPECT_EQ(Snapshot(), before15);
}

TEST_F(MovementTest, TheRowComesFromTheLevelAndTheStyle) {
    struct Case {
        int32_t level, style, adjust, row;
    } cases[] = {
        {0, 3, 0, 0}, {12, 56, 8, 13}, {5, 54, 3, 8}, {9, 55, 5, 13}, {4, 55, 5, 9}, {13, 57, 0, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Bars(-100.0f);
        g_cpuImageData.moveParams[c.row][2] = 100.0f;  // band 3
        r0->level = c.level;
        f0->controlMode = c.style;
        r0->moveActive = 0;
        Choose();
        EXPECT_EQ(r0->areaAdjust[2], c.adjust);
        EXPECT_EQ(r0->moveActive, 1);
    }
}

TEST_F(MovementTest, TheBandPicksTheBarColumn) {
    struct Case {
        int32_t band, column;
    } cases[] = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {0, 4}};
    for (const Case& c : cases) {
        for (int column = 0; column <= 4; ++column) {
            Bars(-100.0f);
            g_cpuImageData.moveParams[0][column] = 100.0f;
            r0->distanceBand = c.band;
            r0->moveActive = 0;
            Choose();
            EXPECT_EQ(r0->moveActive, column == c.column ? 1 : 0) << c.band << " " << column;
        }
    }
}

TEST_F(MovementTest, TheBarIsTheUrgePlusTheFullChanceTimesADraw) {
    r0->moveUrge = 0.5f;
    const float u = Peek([] { return RandomRoundRobin(); });
    const float bar = (0.5f + 1.0f) * u;
    // The bar itself starts a movement; just below it does not.
    for (float w : {bar, std::nextafter(bar, -1.0f)}) {
        Bars(-100.0f);
        g_cpuImageData.moveParams[0][2] = w;
        r0->moveActive = 0;
        r0->moveDirection = 6;
        r0->moveUrge = 0.5f;
        Choose();
        EXPECT_EQ(r0->moveActive, w == bar ? 1 : 0) << w;
        if (w != bar) {
            EXPECT_EQ(r0->moveDirection, 0);
        }
        // Put the draw back for the second weight.
        framework::ResetRandomState();
        framework::SeedRandomGenerators(12345);
        CpuData()->roundRobinFloat = 0;
        CpuData()->roundRobinInt = 0;
    }
}

TEST_F(MovementTest, ConditionSevenAndByteVariableThirtyTwoRaiseTheWeight) {
    Bars(-100.0f);
    g_cpuImageData.moveParams[0][6] = 200.0f;
    r0->ownStateFlags = 0x80;
    Choose();
    EXPECT_EQ(r0->moveActive, 1);
    EXPECT_EQ(r0->sidestepPending, 0);
    // Byte variable 32 adds the full chance and a pending sidestep from level 3.
    r0->ownStateFlags = 0;
    Bars(-0.5f);
    f0->byteVariables[32] = 1;
    r0->moveActive = 0;
    r0->level = 2;
    Choose();
    EXPECT_EQ(r0->moveActive, 0);
    EXPECT_EQ(r0->sidestepPending, 0);
    r0->level = 3;
    Choose();  // the mark is set before the weight meets the bar
    EXPECT_EQ(r0->sidestepPending, 1);
}

TEST_F(MovementTest, ByteVariableTenLowersTheUrgeExceptForSomeFighters) {
    struct Case {
        int32_t character, level;
        uint8_t variable;
        float urge;
    } cases[] = {
        {3, 4, 1, -0.125f}, {22, 4, 1, 0.0f}, {5, 4, 1, 0.0f}, {3, 0, 1, 0.0f}, {3, 4, 0, 0.0f},
    };
    Bars(-100.0f);
    for (const Case& c : cases) {
        f0->characterNumber = c.character;
        f0->byteVariables[10] = c.variable;
        r0->level = c.level;
        r0->moveUrge = 0.0f;
        Choose();
        EXPECT_FLOAT_EQ(r0->moveUrge, c.urge) << c.character << " " << c.level;
    }
}

TEST_F(MovementTest, RunningMovementsStopByBandTimerAndEdge) {
    struct Case {
        const char* name;
        int32_t direction, band, timer;
        float edgeValue;
        bool goesOn;
    } cases[] = {
        {"toward at band 1", 4, 1, 100, 0.0f, false},
        {"toward at band 2", 4, 2, 100, 0.0f, true},
        {"away at band 4", 8, 4, 100, 0.0f, false},
        {"away at band 5", 8, 5, 100, 0.0f, false},
        {"away at band 3 runs on", 8, 3, 100, 0.0f, true},
        {"the timer runs out", 8, 3, 1, 0.0f, false},
        {"near the edge with 61 left", 4, 3, 62, 0.5f, false},
        {"near the edge with 60 left", 4, 3, 61, 0.5f, true},
        {"a sidestep at band 1", 2, 1, 30, 0.0f, true},
    };
    Bars(-100.0f);  // a new choice stands
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        r0->moveActive = 1;
        r0->moveDirection = c.direction;
        r0->distanceBand = c.band;
        r0->moveTimer = c.timer;
        edge.positionValue = c.edgeValue;
        Choose();
        if (c.goesOn) {
            EXPECT_EQ(r0->moveActive, 1);
            EXPECT_EQ(r0->moveDirection, c.direction);
            EXPECT_EQ(r0->moveTimer, c.timer - 1);
        } else {
            EXPECT_EQ(r0->moveActive, 0);
            EXPECT_EQ(r0->moveDirection, 0);
            EXPECT_EQ(r0->moveTimer, 0);
        }
    }
}

TEST_F(MovementTest, AnEndedMovementChoosesAgainInTheSameStep) {
    Bars(100.0f);
    for (auto& w : g_cpuImageData.moveWeights[1]) w = 0;
    g_cpuImageData.moveWeights[1][3] = 100;  // band 1 always draws slot 3
    r0->moveActive = 1;
    r0->moveDirection = 4;
    r0->distanceBand = 1;
    r0->moveTimer = 100;
    Choose();
    EXPECT_EQ(r0->moveActive, 1);
    EXPECT_EQ(r0->moveDirection, 14);
    EXPECT_EQ(r0->moveTimer, 180);
}

TEST_F(MovementTest, APendingSidestepWaitsForByteVariableThirtyTwo) {
    Bars(-100.0f);
    r0->moveActive = 1;
    r0->sidestepPending = 1;
    r0->moveDirection = 2;
    r0->moveTimer = 10;
    f0->byteVariables[32] = 1;
    Choose();
    EXPECT_EQ(r0->moveTimer, 9);  // the timer still counts
    EXPECT_EQ(r0->sidestepPending, 1);
    EXPECT_EQ(r0->moveActive, 1);
    EXPECT_EQ(r0->moveDirection, 2);
    f0->byteVariables[32] = 0;
    Choose();
    EXPECT_EQ(r0->sidestepPending, 0);
    EXPECT_EQ(r0->moveActive, 0);
    EXPECT_EQ(r0->moveTimer, 0);
}

TEST_F(MovementTest, EscapeDirectionsFromEachFreeDirection) {
    struct Case {
        uint32_t free;
        int32_t direction;
    } cases[] = {{0x01, 0}, {0x02, 2}, {0x04, 2}, {0x08, 10}, {0x10, 8}, {0x20, 9}, {0x40, 1}, {0x80, 1}, {0x00, 0}};
    Bars(100.0f);
    edge.positionValue = 0.25f;  // near the edge
    for (const Case& c : cases) {
        SCOPED_TRACE(c.free);
        r0->freeDirections = c.free;
        r0->moveActive = 0;
        r0->moveDirection = 77;
        r0->escapeMode = 0;
        r0->escapeCounter = 5;
        r0->distanceBand = 2;
        Choose();
        EXPECT_EQ(r0->moveActive, 1);
        EXPECT_EQ(r0->moveDirection, c.direction);
        EXPECT_EQ(r0->escapeDirection, c.direction);
        EXPECT_EQ(r0->escapeMode, c.direction != 0 ? 1 : 0);
        EXPECT_EQ(r0->escapeCounter, 0);
        EXPECT_EQ(r0->moveTimer, 0);
    }
}

TEST_F(MovementTest, EscapeCandidatesInTheirOrder) {
    Bars(100.0f);
    edge.positionValue = 0.25f;
    r0->distanceBand = 2;
    r0->freeDirections = 0x50;  // 0x40 gives 1, then 0x10 gives 8
    const int32_t pick = Peek([] {
        RandomRoundRobin();
        return RandomIntRoundRobin(2);
    });
    Choose();
    EXPECT_EQ(r0->moveDirection, pick == 0 ? 1 : 8);
    EXPECT_EQ(r0->escapeMode, 1);
    // With a pending sidestep the escape does not take over the next steps.
    f0->byteVariables[32] = 1;
    r0->level = 3;
    r0->moveActive = 0;
    r0->escapeMode = 0;
    r0->freeDirections = 0x02;
    Choose();
    EXPECT_EQ(r0->moveDirection, 2);
    EXPECT_EQ(r0->sidestepPending, 1);
    EXPECT_EQ(r0->escapeMode, 0);
}

TEST_F(MovementTest, NoEscapeAtTheFarBandsOrAwayFromTheEdge) {
    Bars(100.0f);
    for (auto& row : g_cpuImageData.moveWeights)
        for (auto& w : row) w = 0;
    for (auto& row : g_cpuImageData.moveWeights) row[0] = 100;
    r0->freeDirections = 0x02;
    for (auto [band, value] : {std::pair{4, 0.25f}, std::pair{5, 0.25f}, std::pair{2, 0.0f}}) {
        r0->distanceBand = band;
        edge.positionValue = value;
        r0->moveActive = 0;
        Choose();
        EXPECT_EQ(r0->moveDirection, 11) << band;  // slot 0 of the weighted draw
        EXPECT_EQ(r0->escapeMode, 0) << band;
        EXPECT_EQ(r0->moveTimer, 180) << band;
    }
}

TEST_F(MovementTest, AnEscapeLastsWhileNearTheEdgeForSixtyMoreSteps) {
    Bars(-100.0f);
    edge.positionValue = 0.25f;
    r0->escapeMode = 1;
    r0->moveActive = 1;
    r0->moveDirection = 9;
    r0->escapeCounter = 0;
    for (int step = 1; step <= 60; ++step) {
        Choose();
        ASSERT_EQ(r0->escapeCounter, step);
        ASSERT_EQ(r0->escapeMode, 1);
    }
    EXPECT_EQ(r0->moveDirection, 9);
    // The 61st step ends it with the full urge; the new choice then stands.
    r0->moveUrge = 0.0f;
    Choose();
    EXPECT_EQ(r0->escapeMode, 0);
    EXPECT_EQ(r0->escapeCounter, 0);
    EXPECT_EQ(r0->moveActive, 0);
    EXPECT_EQ(r0->moveDirection, 0);
    EXPECT_FLOAT_EQ(r0->moveUrge, 1.0f);
}

TEST_F(MovementTest, AnEscapeAwayFromTheEdgeEndsWithTheFarUrge) {
    Bars(-100.0f);
    edge.positionValue = 0.0f;
    r0->escapeMode = 1;
    r0->escapeCounter = 30;
    r0->moveActive = 1;
    r0->moveDirection = 9;
    Choose();
    EXPECT_FLOAT_EQ(r0->moveUrge, 0.75f);
    EXPECT_EQ(r0->escapeMode, 0);
    EXPECT_EQ(r0->escapeCounter, 0);
    EXPECT_EQ(r0->moveActive, 0);
    // Near the edge without a direction: straight to the common steps.
    edge.positionValue = 0.25f;
    r0->escapeMode = 1;
    r0->escapeCounter = 30;
    r0->moveDirection = 0;
    r0->moveUrge = 0.5f;
    Choose();
    EXPECT_EQ(r0->escapeMode, 0);
    EXPECT_EQ(r0->escapeCounter, 0);
    EXPECT_FLOAT_EQ(r0->moveUrge, 0.5f);
}

TEST_F(MovementTest, TheWeightedDrawTakesTheFirstSlotAtOrAboveTheDraw) {
    Bars(100.0f);
    struct Case {
        const char* name;
        int32_t below0, w2, w5;  // weight 0 is the draw less below0
        int32_t direction;       // 0: unchanged
    } cases[] = {
        {"the draw equals slot 0's sum", 0, 30, 50, 11}, {"one past slot 0: slot 2", 1, 30, 50, 13},
        {"equal to slot 2's sum", 30, 30, 50, 13},       {"one past slot 2: slot 5", 31, 30, 50, 16},
        {"past every sum: unchanged", 81, 30, 50, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t n = WeightDrawAtLeast(81);
        auto& row = g_cpuImageData.moveWeights[3];
        for (auto& w : row) w = 0;
        row[0] = static_cast<uint8_t>(n - c.below0);
        row[2] = static_cast<uint8_t>(c.w2);
        row[5] = static_cast<uint8_t>(c.w5);
        r0->moveActive = 0;
        r0->moveDirection = 42;
        Choose();
        EXPECT_EQ(r0->moveDirection, c.direction != 0 ? c.direction : 42);
        EXPECT_EQ(r0->moveTimer, 180);
        EXPECT_EQ(r0->moveActive, 1);
    }
}

TEST_F(MovementTest, TheOpponentsRuleDrawsFromRowSeven) {
    Bars(100.0f);
    for (auto& row : g_cpuImageData.moveWeights)
        for (auto& w : row) w = 0;
    g_cpuImageData.moveWeights[3][1] = 100;
    g_cpuImageData.moveWeights[7][6] = 100;
    struct Case {
        int32_t character, level, state, direction;
    } cases[] = {
        {27, 5, 104, 17}, {27, 13, 106, 17}, {27, 4, 105, 12}, {26, 5, 105, 12}, {27, 5, 103, 12}, {27, 5, 107, 12},
    };
    for (const Case& c : cases) {
        f1->characterNumber = c.character;
        f1->shortVariables[3] = c.state;
        r0->level = c.level;
        r0->moveActive = 0;
        Choose();
        EXPECT_EQ(r0->moveDirection, c.direction) << c.character << " " << c.level << " " << c.state;
    }
}

TEST_F(MovementTest, APendingSidestepTakesTheFreerSideAndTwiceTheTime) {
    Bars(100.0f);
    for (auto& w : g_cpuImageData.moveWeights[3]) w = 0;
    g_cpuImageData.moveWeights[3][0] = 100;
    f0->byteVariables[32] = 1;
    r0->level = 3;
    edge.blocked = 0x0E;  // side A at the edge: sidestep toward side B
    Choose();
    EXPECT_EQ(r0->sidestepPending, 1);
    EXPECT_EQ(r0->moveDirection, 11);
    EXPECT_EQ(r0->escapeDirection, 1);
    EXPECT_EQ(r0->moveTimer, 360);
    EXPECT_EQ(edge.probes.size(), 8u);
}

// Deliberate differences from the console: no fighter, no choice; a level
// outside 0..13 reads the nearest row; a band outside the weight table draws
// nothing.
TEST_F(MovementTest, OutOfRangeWordsReadNothingOutsideTheTables) {
    Bars(100.0f);
    r0->ownFighter = 0;
    const auto before = Snapshot();
    Choose();
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(edge.positionQueries, 0);
    r0->ownFighter = f0.Address();
    Bars(-100.0f);
    g_cpuImageData.moveParams[0][2] = 100.0f;
    r0->level = -3;
    Choose();
    EXPECT_EQ(r0->moveActive, 1);
    Bars(100.0f);
    r0->distanceBand = 9;
    r0->moveActive = 0;
    r0->moveDirection = 42;
    for (auto& row : g_cpuImageData.moveWeights) row[0] = 100;
    Choose();
    EXPECT_EQ(r0->moveActive, 1);
    EXPECT_EQ(r0->moveDirection, 42);
    EXPECT_EQ(r0->moveTimer, 180);
}

}  // namespace
}  // namespace game::opponent
