#include <cmath>

#include "fighter_fixture.h"
#include "game/fight/records/fighter_variables.h"
#include "game/records/fighter_record.h"

using namespace guest;
using namespace game::fight;
using game::fight::testing::FighterTest;

namespace {

class FighterVariablesTest : public FighterTest {
protected:
    uint8_t Byte(int n) { return f0->byteVariables[n]; }
    int16_t Short(int n) { return f0->shortVariables[n]; }
};

TEST_F(FighterVariablesTest, CombinedFlagIsTheOrOfItsCausesAndClearsShortNineOnReturnToZero) {
    struct Step {
        int slot, value;
        int combined, short9, word1604;
    };
    // short 9 starts at 5, +5636 at 77.
    const Step steps[] = {
        {15, 3, 3, 5, 77}, {45, 4, 7, 5, 77}, {15, 0, 4, 5, 77},
        {45, 0, 0, 0, -1}, {65, 0, 0, 5, 77},  // already 0: nothing else changes
    };
    f0->shortVariables[9] = 5;
    f0->word1604 = 77;
    for (const Step& s : steps) {
        if (s.slot == 65) {
            f0->shortVariables[9] = 5;
            f0->word1604 = 77;
        }
        EXPECT_EQ(SetFighterByteVariable(f0, s.slot, s.value, kSourceFighter), 1);
        EXPECT_EQ(Byte(14), s.combined) << "slot " << s.slot;
        EXPECT_EQ(Short(9), s.short9) << "slot " << s.slot;
        EXPECT_EQ(f0->word1604, s.word1604) << "slot " << s.slot;
    }
}

TEST_F(FighterVariablesTest, ShortNineAt22SurvivesTheCombinedFlagClearing) {
    f0->shortVariables[9] = 22;
    SetFighterByteVariable(f0, 20, 1, kSourceFighter);
    SetFighterByteVariable(f0, 20, 0, kSourceFighter);
    EXPECT_EQ(Short(9), 22);
    EXPECT_EQ(f0->word1604, -1);
}

TEST_F(FighterVariablesTest, DirectWriteOfTheCombinedFlagRunsNoRule) {
    SetFighterByteVariable(f0, 16, 2, kSourceFighter);
    f0->shortVariables[9] = 5;
    SetFighterByteVariable(f0, 14, 0, kSourceFighter);
    EXPECT_EQ(Byte(14), 0);
    EXPECT_EQ(Short(9), 5);
    EXPECT_EQ(f0->word1604, 0);
    SetFighterByteVariable(f0, 18, 0, kSourceFighter);  // any cause restores the OR
    EXPECT_EQ(Byte(14), 2);
}

TEST_F(FighterVariablesTest, RaisingFiftyOneLatchesTheSlotOneClockOnlyWhileFortyOneIsClear) {
    struct Case {
        uint8_t byte41;
        int value;
        bool latched;
    };
    const Case cases[] = {{0, 1, true}, {0, 0x100, true}, {1, 1, false}, {0, 0, false}};
    for (const Case& c : cases) {
        f0->latchedSlot1Clock = -5.0f;
        f0->slots[1].clock = 12.5f;
        f0->byteVariables[41] = c.byte41;
        SetFighterByteVariable(f0, 51, c.value, kSourceFighter);
        EXPECT_EQ(f0->latchedSlot1Clock, c.latched ? 12.5f : -5.0f) << int(c.byte41) << " " << c.value;
    }
}

TEST_F(FighterVariablesTest, ShortNineAt22IsKeptOnlyAgainstAZeroFromSlotOneCommands) {
    struct Case {
        int value, source, expect;
    };
    const Case cases[] = {{0, 2, 22}, {0, 1, 0}, {0, 3, 0}, {0, 4, 0}, {0, 8, 0}, {0, 15, 0}, {7, 2, 7}};
    for (const Case& c : cases) {
        f0->shortVariables[9] = 22;
        EXPECT_EQ(SetFighterShortVariable(f0, 9, c.value, c.source), 1);
        EXPECT_EQ(Short(9), c.expect) << "source " << c.source << " value " << c.value;
    }
}

TEST_F(FighterVariablesTest, ShortTenKeepsItsPreviousValueInShortEighteen) {
    f0->shortVariables[10] = 3;
    SetFighterShortVariable(f0, 10, 0x10005, kSourceFighter);  // truncated to 16 bits
    SetFighterShortVariable(f0, 10, 9, kSourceFighter);
    EXPECT_EQ(Short(10), 9);
    EXPECT_EQ(Short(18), 5);
}

TEST_F(FighterVariablesTest, FloatPairsSetAtOnceOrEaseWithAFusedStep) {
    SetFighterFloatPair(f0, 0, 4.0f, kSourceFighter, -1.0f);
    SetFighterFloatPair(f0, 1, 8.0f, kSourceFighter, 0.25f);
    SetFighterFloatPair(f0, 2, 1.0f, kSourceFighter, 0.1f);
    f0->floatCurrent[2] = 0.3f;
    EXPECT_EQ(f0->floatCurrent[0], 4.0f);
    StepFighterFloatPairs(f0);
    StepFighterFloatPairs(f0);
    EXPECT_EQ(f0->floatCurrent[0], 4.0f);  // not eased
    EXPECT_EQ(f0->floatCurrent[1], 3.5f);  // 2.0, then 3.5
    float d = 1.0f - 0.3f;
    float first = static_cast<float>(std::fma(double(d), double(0.1f), double(0.3f)));
    d = 1.0f - first;
    float second = static_cast<float>(std::fma(double(d), double(0.1f), double(first)));
    EXPECT_EQ(f0->floatCurrent[2], second);
}

TEST_F(FighterVariablesTest, QueuedWritesLandOnTheOpponentOnceWithTheirRules) {
    QueueOpponentByteVariable(f0, 17, 1);
    QueueOpponentByteVariable(f0, 17, 6);
    QueueOpponentByteVariable(f0, 3, 0x1FF);
    EXPECT_EQ(f1->byteVariables[17], 0);
    ApplyPendingByteVariables(f1);  // applies what f1's opponent (f0) queued... on f0: nothing
    EXPECT_EQ(f1->byteVariables[17], 0);
    ApplyPendingByteVariables(f0);
    EXPECT_EQ(f1->byteVariables[17], 6);
    EXPECT_EQ(f1->byteVariables[14], 6);
    EXPECT_EQ(f1->byteVariables[3], 0xFF);
    EXPECT_EQ(f1->pendingFlags[17], 0);
    f1->byteVariables[17] = 0;
    ApplyPendingByteVariables(f0);
    EXPECT_EQ(f1->byteVariables[17], 0);  // applied once
}

TEST_F(FighterVariablesTest, ClearingByteVariablesClearsQueuesArraysAndOverrideMasks) {
    for (int n = 0; n < kByteVariableCount; ++n) {
        f0->byteVariables[n] = 1;
        f0->variableBytesA[n] = f0->variableBytesB[n] = f0->variableBytesC[n] = 2;
        f0->pendingFlags[n] = f0->pendingValues[n] = 3;
    }
    f0->shortVariables[9] = 4;
    f0->slots[0].overrideMask = ~0ull;
    f0->slots[1].overrideMask = ~0ull;
    ClearFighterByteVariables(f0);
    for (int n = 0; n < kByteVariableCount; ++n) {
        EXPECT_EQ(f0->byteVariables[n] | f0->variableBytesA[n] | f0->variableBytesB[n] | f0->variableBytesC[n] |
                      f0->pendingFlags[n] | f0->pendingValues[n],
                  0)
            << n;
    }
    EXPECT_EQ(f0->slots[0].overrideMask.get() | f0->slots[1].overrideMask.get(), 0u);
    EXPECT_EQ(Short(9), 0);  // the combined flag returned to zero at slot 65
    EXPECT_EQ(f0->word1604, -1);
}

TEST_F(FighterVariablesTest, CommandLeavesUseTheSlotMaskAndRefuseSlotsOutsideTheVariables) {
    GuestAddress p = Alloc(8);
    f0->currentSlotBit = 2;
    struct Case {
        int32_t (*leaf)(GuestPtr<FighterRecord>, int32_t, GuestPtr<be<int16_t>>);
        int16_t slot, value;
        int32_t result;
    };
    const Case cases[] = {
        {SetByteVariableCommand, 71, 0, 0},  {SetByteVariableCommand, -1, 0, 0},  {ClearByteVariableCommand, 300, 0, 0},
        {SetShortVariableCommand, 31, 5, 0}, {SetShortVariableCommand, -2, 5, 0},
    };
    std::vector<uint8_t> before(reinterpret_cast<uint8_t*>(f0.Get()),
                                reinterpret_cast<uint8_t*>(f0.Get()) + sizeof(FighterRecord));
    for (const Case& c : cases) {
        Store16(p, static_cast<uint16_t>(c.slot));
        Store16(p + 2, static_cast<uint16_t>(c.value));
        EXPECT_EQ(c.leaf(f0, 2, GuestPtr<be<int16_t>>(p)), c.result) << c.slot;
    }
    EXPECT_EQ(std::memcmp(before.data(), f0.Get(), sizeof(FighterRecord)), 0);

    Store16(p, 40);
    EXPECT_EQ(SetByteVariableCommand(f0, 1, GuestPtr<be<int16_t>>(p)), 1);
    EXPECT_EQ(Byte(40), 1);
    EXPECT_EQ(ClearByteVariableCommand(f0, 1, GuestPtr<be<int16_t>>(p)), 1);
    EXPECT_EQ(Byte(40), 0);
    // Slot 1's command (mask 2) cannot clear short 9 at 22.
    f0->shortVariables[9] = 22;
    Store16(p, 9);
    Store16(p + 2, 0);
    EXPECT_EQ(SetShortVariableCommand(f0, 2, GuestPtr<be<int16_t>>(p)), 1);
    EXPECT_EQ(Short(9), 22);
    f0->currentSlotBit = 1;
    SetShortVariableCommand(f0, 2, GuestPtr<be<int16_t>>(p));
    EXPECT_EQ(Short(9), 0);
}

TEST_F(FighterVariablesTest, ColourPairSetsBothKindsAndItsShorts) {
    f0->shortVariables[28] = 9;
    EXPECT_EQ(SetFighterColourPair(f0, 0x10007), 1);
    EXPECT_EQ(f0->colourA, 7);
    EXPECT_EQ(f0->colourB, 7);
    EXPECT_EQ(Short(26), 7);
    EXPECT_EQ(Short(28), 0);
}

TEST_F(FighterVariablesTest, HistoryRingWrapsAfterThreeHundredTwentyAppends) {
    ClearFighterHistory(f0);
    for (int i = 1; i <= 320; ++i) {
        f0->buttonsA = static_cast<uint32_t>(i);
        f0->directionMaskB = 0x12340000u + static_cast<uint32_t>(i);
        AppendFighterHistory(f0);
    }
    EXPECT_EQ(f0->historyNewest, 0u);
    EXPECT_EQ(f0->historyCount, 320u);
    EXPECT_EQ(f0->history[0].buttonsA, 320);
    EXPECT_EQ(f0->history[0].directionMaskB, 320);  // low 16 bits
    EXPECT_EQ(f0->history[1].buttonsA, 1);
    EXPECT_EQ(f0->history[319].buttonsA, 319);
    f0->directionA = 0xFFFF8001u;
    AppendFighterHistory(f0);
    EXPECT_EQ(f0->historyNewest, 1u);
    EXPECT_EQ(f0->history[1].directionA, -32767);
    ClearFighterHistory(f0);
    EXPECT_EQ(f0->historyCount, 0u);
    EXPECT_EQ(f0->history[1].directionA, 0);
}

TEST_F(FighterVariablesTest, PadButtonsBecomeFiveActionBits) {
    struct Case {
        uint32_t pad, bits;
    };
    const Case cases[] = {{0x8020, 0x14}, {0x03FF, 0x0F}, {0x001F, 0},    {0x7C00, 0},    {0x0200, 0x01},
                          {0x0100, 0x02}, {0x0080, 0x04}, {0x0040, 0x08}, {0xFFFF0000, 0}};
    for (const Case& c : cases) EXPECT_EQ(TranslatePadButtons(c.pad), c.bits) << std::hex << c.pad;
}

TEST_F(FighterVariablesTest, PatternCountersClear) {
    for (int i = 0; i < kPatternCounterCount; ++i) f0->patternCounters[i] = 32767;
    f0->historyNewest = 5;
    ClearFighterShortTable(f0);
    for (int i = 0; i < kPatternCounterCount; ++i) EXPECT_EQ(f0->patternCounters[i], 0);
    EXPECT_EQ(f0->historyNewest, 5u);
}

}  // namespace
