// The situation readers: distance band, state flags, motion changes, frames
// to the opponent's window and the busy test.
#include <gtest/gtest.h>

#include <cmath>

#include "cpu_fixture.h"
#include "game/effects/fighters/fighter_script.h"
#include "game/opponent/cpu_readers.h"

namespace game::opponent {
namespace {

using testing::CpuTest;

class ReaderTest : public CpuTest {
protected:
    ReaderTest() {
        CpuImageData& image = g_cpuImageData;
        image.motionRecordOffset = 0x4C04;
        image.windowStartOffset = 8;
        limits_ = Alloc(20 * 8);
        for (int k = 0; k < 4; ++k) StoreFloat(limits_ + 20 * 2 + 4 * k, 2.0f * (k + 1));  // 2, 4, 6, 8
        image.bandLimitTable = limits_;
        f0->characterNumber = 2;
    }
    GuestAddress Rec() const { return r0.Address(); }
    GuestAddress limits_ = 0;
};

TEST_F(ReaderTest, DistanceBands) {
    struct Case {
        float d;
        int32_t band;
    };
    for (const Case& c :
         {Case{1.0f, 1}, Case{3.0f, 2}, Case{4.0f, 0}, Case{5.0f, 3}, Case{7.9f, 4}, Case{8.0f, 0}, Case{8.5f, 5}}) {
        r0->distanceBand = 0;
        f0->fighterDistance = c.d;
        ClassifyCpuDistanceBand(Rec());
        EXPECT_EQ(r0->distanceBand, c.band) << c.d;
    }
    r0->ownFighter = 0;
    r0->distanceBand = 0;
    f0->fighterDistance = 1.0f;
    ClassifyCpuDistanceBand(Rec());
    EXPECT_EQ(r0->distanceBand, 0);
}

TEST_F(ReaderTest, StateFlags) {
    f1->health = 1.0f;
    f1->shortVariables[0] = 3;   // tests 2 and 3
    f1->byteVariables[57] = 1;   // test 16
    f0->shortVariables[0] = 4;   // own test 5
    f0->shortVariables[3] = 33;  // own test 30
    r0->ownStateFlags = 0x1;
    CollectCpuStateFlags(Rec());
    EXPECT_EQ(r0->opponentStateFlags, 0x00000002u | 0x00000011u | 0x00040000u);
    EXPECT_EQ(r0->ownStateFlags, 0x1u | 0x14u | 0x00100000u);
    // No health left, or byte variable 51: the pause bit.
    f1->byteVariables[51] = 1;
    CollectCpuStateFlags(Rec());
    EXPECT_NE(r0->opponentStateFlags & 0x00400000u, 0u);
    f1->byteVariables[51] = 0;
    for (float health : {0.0f, -1.0f, std::nanf("")}) {
        f1->health = health;
        CollectCpuStateFlags(Rec());
        EXPECT_NE(r0->opponentStateFlags & 0x00400000u, 0u) << health;
    }
    // Without an opponent record the pause bit is set too.
    f1->health = 1.0f;
    r0->opponentFighter = 0;
    CollectCpuStateFlags(Rec());
    EXPECT_EQ(r0->opponentStateFlags, 0x00400000u);
}

TEST_F(ReaderTest, MotionChanges) {
    ResetCpuControlRecord(Rec(), f0.Address());
    f1->slots[1].motionId = 0;
    f1->slots[1].clock = 5.0f;
    WatchOpponentMotion(Rec());
    EXPECT_EQ(r0->opponentMotionChanged, 1);  // the previous number was -1
    for (float t : {6.0f, 7.0f, 7.0f}) {
        r0->opponentMotionChanged = 0;
        f1->slots[1].clock = t;
        WatchOpponentMotion(Rec());
        EXPECT_EQ(r0->opponentMotionChanged, 0) << t;
    }
    f1->slots[1].clock = 1.0f;  // the same motion again from its start
    WatchOpponentMotion(Rec());
    EXPECT_EQ(r0->opponentMotionChanged, 1);
    r0->opponentMotionChanged = 0;
    f1->slots[1].motionId = 4;
    WatchOpponentMotion(Rec());
    EXPECT_EQ(r0->opponentMotionChanged, 1);
    EXPECT_EQ(r0->opponentMotionNumber, 4);
    r0->opponentFighter = 0;
    WatchOpponentMotion(Rec());
    EXPECT_EQ(r0->opponentMotionNumber, -1);
    EXPECT_EQ(r0->previousMotionNumber, -1);
}

TEST_F(ReaderTest, FramesToTheWindowAndBusy) {
    EXPECT_EQ(GetOpponentFramesToWindow(Rec()), 0);  // no current motion
    const GuestAddress motion = Alloc(16);
    Store16(motion + 8, 20);
    Store32(f1.Address() + 0x4C04, motion);
    f1->slots[1].clock = 12.7f;
    EXPECT_EQ(GetOpponentFramesToWindow(Rec()), 8);
    f1->slots[1].clock = 25.0f;
    EXPECT_EQ(GetOpponentFramesToWindow(Rec()), -5);

    // The margin: script variable 5 of fighter 0.
    Store16(effects::kScriptVariableTableAddress + 2 * 5, 4);
    EXPECT_EQ(IsCpuFighterBusy(Rec()), 0);
    f0->byteVariables[28] = 1;
    EXPECT_EQ(IsCpuFighterBusy(Rec()), 1);
    f0->byteVariables[28] = 0;
    f0->byteVariables[14] = 1;
    EXPECT_EQ(IsCpuFighterBusy(Rec()), 1);
    f0->shortVariables[3] = 10;  // busy codes 10 and 11 never count
    EXPECT_EQ(IsCpuFighterBusy(Rec()), 0);
    f0->shortVariables[3] = 0;
    f0->byteVariables[14] = 0;
    f0->shortVariables[22] = 30;
    EXPECT_EQ(IsCpuFighterBusy(Rec()), 1);
    f0->shortVariables[22] = 0;
    // With a current motion: busy until the end time less the margin.
    Store32(f0.Address() + 0x4C04, motion);
    f0->slots[1].endFrame = 30.0f;
    f0->slots[1].clock = 25.0f;
    EXPECT_EQ(IsCpuFighterBusy(Rec()), 1);
    f0->slots[1].clock = 26.0f;
    EXPECT_EQ(IsCpuFighterBusy(Rec()), 0);
}

}  // namespace
}  // namespace game::opponent
