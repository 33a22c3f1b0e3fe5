// The condition tests and the action-sequence interpreter, step by step.
#include <gtest/gtest.h>

#include "cpu_fixture.h"
#include "game/effects/fighters/fighter_script.h"
#include "game/opponent/cpu_sequence.h"
#include "support/fake_routine.h"
#include "support/log_capture.h"

namespace game::opponent {
namespace {

using guest::testing::FakeRoutine;
using testing::CpuTest;

// ---- condition tests -------------------------------------------------------------------

class ConditionTest : public CpuTest {
protected:
    ConditionTest() {
        CpuImageData& image = g_cpuImageData;
        image.statusWordOffset = 0x4C00;  // places the tests choose
        image.motionRecordOffset = 0x4C04;
        image.motionNumberOffset = 0;
        image.keyFrameOffset = 2;
        image.endFrameOffset = 4;
        image.leadMargin = 3.0f;
        motion_ = Alloc(16);
    }
    int32_t Test(int32_t n) { return TestCpuCondition(r0.Address(), f0.Address(), n); }
    void SetMotion(int16_t number, int16_t key = 0, int16_t end = 0) {
        Store32(f0.Address() + 0x4C04, motion_);
        Store16(motion_, static_cast<uint16_t>(number));
        Store16(motion_ + 2, static_cast<uint16_t>(key));
        Store16(motion_ + 4, static_cast<uint16_t>(end));
    }
    GuestAddress motion_ = 0;
};

TEST_F(ConditionTest, OutOfRangeAndNeverTests) {
    for (int k = 0; k < 71; ++k) f0->byteVariables[k] = 1;
    for (int32_t n : {35, 100, -1, 24, 25, 26}) EXPECT_EQ(Test(n), 0) << n;
    EXPECT_EQ(Test(0), 1);
}

TEST_F(ConditionTest, VariablesAndStatus) {
    struct Case {
        int32_t n;
        int16_t sv0, sv1, sv3;
        std::initializer_list<int> bytes;
        int32_t status, opponentStatus;
        uint8_t opponentBv3;
        int32_t expected;
    };
    const Case cases[] = {
        {1, 1, 4, 0, {3}, 0, 0, 0, 0},   {1, 1, 0, 0, {3}, 0, 0, 0, 1},      {3, 1, 0, 0, {}, 0, 0, 0, 1},
        {3, 3, 4, 0, {}, 0, 0, 0, 0},    {2, 3, 0, 0, {}, 0, 0, 0, 1},       {4, 2, 0, 0, {}, 0, 0, 0, 1},
        {5, 4, 0, 0, {}, 0, 0, 0, 1},    {6, 0, 0, 0, {2}, 0, 0, 0, 1},      {7, 0, 0, 0, {3}, 0, 0, 0, 1},
        {8, 0, 0, 0, {6}, 0, 0, 0, 1},   {9, 5, 0, 0, {}, 0, 0, 0, 1},       {10, 0, 0, 0, {32}, 0, 0, 0, 1},
        {11, 0, 0, 0, {27}, 0, 0, 0, 0}, {11, 0, 0, 0, {27, 0}, 0, 0, 0, 1}, {12, 0, 0, 0, {35}, 0, 0, 0, 1},
        {14, 0, 0, 0, {34}, 0, 0, 0, 1}, {14, 0, 0, 0, {34}, 0, 0, 1, 0},    {15, 0, 0, 0, {34}, 0, 6, 0, 1},
        {15, 0, 0, 0, {34}, 0, 7, 0, 0}, {16, 0, 0, 0, {57}, 0, 0, 0, 1},    {17, 0, 0, 0, {}, 6, 0, 0, 0},
        {17, 0, 0, 0, {}, 5, 0, 0, 1},   {27, 0, 0, 0, {10}, 0, 0, 0, 1},    {28, 6, 0, 0, {}, 0, 0, 0, 1},
        {29, 7, 0, 0, {}, 0, 0, 0, 1},   {31, 0, 0, 32, {}, 0, 0, 0, 1},     {32, 0, 0, 34, {}, 0, 0, 0, 1},
        {33, 0, 0, 35, {}, 0, 0, 0, 1},  {34, 0, 0, 37, {}, 0, 0, 0, 1},     {34, 0, 0, 36, {}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        for (int k = 0; k < 71; ++k) f0->byteVariables[k] = 0;
        for (int b : c.bytes) f0->byteVariables[b] = 1;
        f0->shortVariables[0] = c.sv0, f0->shortVariables[1] = c.sv1, f0->shortVariables[3] = c.sv3;
        Store32(f0.Address() + 0x4C00, static_cast<uint32_t>(c.status));
        Store32(f1.Address() + 0x4C00, static_cast<uint32_t>(c.opponentStatus));
        f1->byteVariables[3] = c.opponentBv3;
        EXPECT_EQ(Test(c.n), c.expected) << "test " << c.n;
    }
}

TEST_F(ConditionTest, MotionNumbersAndTheMotionWindow) {
    for (int32_t n = 18; n <= 23; ++n) EXPECT_EQ(Test(n), 0) << "no motion, test " << n;
    struct Case {
        int16_t number;
        int32_t n, expected;
    };
    for (const Case& c : {Case{65, 18, 1}, Case{109, 18, 1}, Case{66, 18, 0}, Case{127, 19, 1}, Case{65, 19, 0},
                          Case{109, 20, 1}, Case{55, 21, 1}, Case{130, 22, 1}, Case{71, 23, 1}, Case{19, 23, 0}}) {
        SetMotion(c.number);
        EXPECT_EQ(Test(c.n), c.expected) << c.number << " test " << c.n;
    }
    // Test 13: without a motion the byte variable answers.
    Store32(f0.Address() + 0x4C04, 0);
    f0->byteVariables[33] = 1;
    EXPECT_EQ(Test(13), 1);
    f0->byteVariables[33] = 0;
    EXPECT_EQ(Test(13), 0);
    // Past the key frame: 0 even with the byte set; within the lead margin of the end: 1.
    SetMotion(1, 20, 30);
    f0->byteVariables[33] = 1;
    f0->slots[1].clock = 21.0f;
    EXPECT_EQ(Test(13), 0);
    SetMotion(1, 40, 30);
    f0->byteVariables[33] = 0;
    f0->slots[1].clock = 28.0f;
    EXPECT_EQ(Test(13), 1);
    f0->slots[1].clock = 26.0f;
    EXPECT_EQ(Test(13), 0);
}

TEST_F(ConditionTest, TestThirtyReadsTheRecordsOwnFighter) {
    f0->shortVariables[3] = 33;
    f1->shortVariables[3] = 0;
    EXPECT_EQ(TestCpuCondition(r0.Address(), f1.Address(), 30), 1);
    EXPECT_EQ(TestCpuCondition(r0.Address(), f0.Address(), 30), 1);
    f0->shortVariables[3] = 38;
    EXPECT_EQ(TestCpuCondition(r0.Address(), f0.Address(), 30), 0);
}

TEST_F(CpuTest, BandIndexAndBusyCodes) {
    CpuImageData& image = g_cpuImageData;
    image.bandValueOffset = 0x4C10;
    image.bandNegativeScale = -1.0f;
    image.bandFirst = 0.1f;
    image.bandStep = 0.1f;
    struct Case {
        float band;
        int32_t expected;
    };
    for (const Case& c : {Case{0.0f, 0}, Case{1.0f, 0}, Case{0.95f, 0}, Case{0.85f, 1}, Case{0.45f, 5}, Case{-0.25f, 2},
                          Case{0.25f, 7}}) {
        StoreFloat(f0.Address() + 0x4C10, c.band);
        EXPECT_EQ(GetFighterBandIndex(0, f0.Address()), c.expected) << c.band;
    }
    r0->conditionSampling = 0;
    StoreFloat(f0.Address() + 0x4C10, 0.45f);
    EXPECT_EQ(GetOwnBandIndex(r0.Address()), 0);
    r0->conditionSampling = 1;
    EXPECT_EQ(GetOwnBandIndex(r0.Address()), 5);
    for (int16_t v : {34, 35, 37}) {
        f0->shortVariables[3] = v;
        EXPECT_EQ(GetOwnBusyActionCode(r0.Address()), v);
    }
    for (int16_t v : {33, 36, 74}) {
        f0->shortVariables[3] = v;
        EXPECT_EQ(GetOwnBusyActionCode(r0.Address()), 0);
    }
}

// ---- the interpreter -------------------------------------------------------------------

class SequenceTest : public CpuTest {
protected:
    SequenceTest() {
        input::PadTime()->frameStepFactor = 1.0f;
        CpuImageData& image = g_cpuImageData;
        image.halfFrame = 0.5f;
        image.reachScale = 2.0f;
    }
    // Places the words as the sequence and one action per start.
    void Load(const std::vector<uint32_t>& words, std::initializer_list<uint16_t> starts = {0}) {
        const GuestAddress at = Alloc(4 * static_cast<uint32_t>(words.size()) + 4);
        for (size_t i = 0; i < words.size(); ++i) Store32(at + 4 * static_cast<uint32_t>(i), words[i]);
        r0->sequenceWords = at;
        r0->sequenceLength = static_cast<int32_t>(words.size());
        const GuestAddress table = Alloc(48 * static_cast<uint32_t>(starts.size()));
        uint32_t n = 0;
        for (uint16_t s : starts) Store16(table + 48 * n++ + 2, s);
        r0->actionTable = table;
        r0->actionCount = n;
    }
    void Start(int32_t action = 0) {
        LinkCpuRecord(r0.Address(), f0.Address());
        SelectCpuAction(r0.Address(), action);
        MarkCpuSequenceRunning(r0.Address());
    }
    int32_t Step(uint32_t frame) {
        SetFrame(frame);
        return RunCpuSequence(r0.Address());
    }
    uint32_t Held() const { return f0->rawPadWords[0]; }
    static constexpr uint32_t Op(uint32_t op, uint32_t operand) { return op << 16 | operand; }
};

TEST_F(SequenceTest, AnInputIsHeldForItsFrames) {
    Load({Op(1, 1u << 2 | 1u << 13), 3, Op(1, 1u << 1), 1, Op(5, 5)});
    Start();
    std::vector<uint32_t> held;
    for (uint32_t frame = 1; frame <= 4; ++frame) {
        EXPECT_EQ(Step(frame), 0);
        held.push_back(Held());
    }
    EXPECT_EQ(held, (std::vector<uint32_t>{0x1040, 0x1040, 0x1040, 0x1800}));
    EXPECT_EQ(Step(5), 1);  // the end word: the same step answers 1
    EXPECT_EQ(r0->sequenceCursor, 0u);
    EXPECT_EQ(r0->sequencePhase, 0);
    EXPECT_EQ(Step(6), 0);  // idle
}

TEST_F(SequenceTest, InputMasks) {
    struct Case {
        uint32_t operand, mask;
    };
    for (const Case& c : {Case{1u << 1, 0x1800}, Case{1u << 4 | 1u << 6, 0x0C00}, Case{1u << 0 | 1u << 5 | 1u << 14, 0},
                          Case{1u << 10 | 1u << 11 | 1u << 12, 0x0320}, Case{1u << 8 | 1u << 9, 0x2400}}) {
        Load({Op(1, c.operand), 2, Op(5, 7)});
        Start();
        Step(1);
        EXPECT_EQ(r0->inputMask, c.mask) << std::hex << c.operand;
        EXPECT_EQ(Held(), c.mask) << std::hex << c.operand;
    }
}

TEST_F(SequenceTest, BranchesOnTheBehaviourSelector) {
    // begin; branch 6:1 (greater) on 6:12 against 4, by +4 from the offset
    // word to the second input; else on to the first.
    const std::vector<uint32_t> words = {Op(5, 1),       Op(5, 2), Op(6, 1), Op(6, 12),      4, 4,
                                         Op(1, 1u << 2), 1,        Op(5, 5), Op(1, 1u << 8), 1, Op(5, 5)};
    for (int32_t selector : {5, 4}) {
        Load(words);
        r0->behaviourSelector = selector;
        Start();
        Step(1);
        EXPECT_EQ(Held(), selector > 4 ? 0x2000u : 0x1000u) << selector;
    }
    // Selector 6:15 decides nothing: the offset word runs next as a word of
    // its own (a small offset is operation 0 and ends the step).
    Load({Op(5, 2), Op(6, 1), Op(6, 15), 4, 2, Op(1, 1u << 2), 1, Op(5, 5)});
    r0->inputMask = 0;
    Start();
    EXPECT_EQ(Step(1), 0);
    EXPECT_EQ(r0->sequenceCursor, 5u);
    EXPECT_EQ(r0->inputMask, 0u);
}

TEST_F(SequenceTest, FlagBranchesClearTheSamples) {
    for (uint32_t code : {7u, 8u, 9u, 11u}) {
        Load({Op(5, 2), Op(6, code), 0, 0, 2, Op(5, 5), Op(1, 1u << 8), 1, Op(5, 5)});
        Start();
        r0->conditionSampling = 0;  // keep the samples as set
        r0->sampledFlags[code == 11 ? 3 : code - 7] = 1;
        r0->sampledBand = 3;
        Step(1);
        EXPECT_EQ(Held(), 0x2000u) << code;
        for (int k = 0; k < 5; ++k) EXPECT_EQ(r0->sampledFlags[k], 0u) << code;
        EXPECT_EQ(r0->sampledBand, 0) << code;
    }
    for (uint32_t code : {10u, 12u, 13u, 14u}) {
        Load({Op(5, 2), Op(6, code), 0, 0, 2, Op(5, 5), Op(1, 1u << 8), 1, Op(5, 5)});
        Start();
        EXPECT_EQ(Step(1), 0) << code;  // no decision: the offset word 2 ends the step
        EXPECT_EQ(r0->sequenceEnded, 0u) << code;
    }
}

TEST_F(SequenceTest, EndWordAndNextStep) {
    Load({Op(8, 0), Op(5, 5)});
    Start();
    EXPECT_EQ(Step(1), 1);
    EXPECT_EQ(r0->sequenceCursor, 0u);
    EXPECT_EQ(r0->sequencePhase, 0);
    EXPECT_EQ(Step(2), 0);
}

TEST_F(SequenceTest, SetupPassIgnoresPhaseAndWindsDown) {
    Load({Op(1, 1u << 8), 1, Op(5, 5)}, {0, 0});
    SelectCpuSetupSequence(f0.Address(), 1);
    EXPECT_EQ(r0->selectedAction, 1);
    EXPECT_EQ(r0->sequencePhase, 0);
    f0->rawPadWords[1] = 7;
    EXPECT_EQ(RunCpuSetupSequence(f0.Address()), 0);
    EXPECT_EQ(Held(), 0x2000u);
    EXPECT_EQ(RunCpuSetupSequence(f0.Address()), 1);  // the end word's pass
    EXPECT_EQ(r0->sequencePhase, 0);
    EXPECT_EQ(RunCpuSetupSequence(f0.Address()), 1);  // ended already: wind-down
    EXPECT_EQ(r0->sequencePhase, 2);
    EXPECT_EQ(r0->setupPass, 0u);
    EXPECT_EQ(Held(), 0u);
    // Wind-down: a busy action waits 21 steps.
    f0->shortVariables[3] = 8;
    EXPECT_EQ(RunCpuSequence(r0.Address()), 0);
    EXPECT_EQ(r0->windDownCountdown, 21);
    for (int i = 0; i < 20; ++i) RunCpuSequence(r0.Address());
    EXPECT_EQ(r0->sequencePhase, 2);
    RunCpuSequence(r0.Address());  // the countdown reaches 0
    EXPECT_EQ(r0->sequencePhase, 0);
}

TEST_F(SequenceTest, InterruptStopsARunningSequence) {
    Load({Op(1, 1u << 8), 5, Op(5, 5)});
    Start();
    Step(1);
    f0->byteVariables[14] = 1;
    NoteCpuSequenceInterrupt(r0.Address());
    EXPECT_EQ(Step(2), 0);
    EXPECT_EQ(r0->sequencePhase, 0);
    EXPECT_EQ(r0->sequenceInterrupt, 0u);
}

TEST_F(SequenceTest, SkipWordsAndJumps) {
    // 4:1 skips to the next control word; 4:2 skips its two parameters; a jump
    // by +3 from its offset word.
    Load({Op(4, 1), 0, Op(1, 1u << 8), 1, Op(8, 0), Op(4, 2), 9, 9, Op(5, 3), 3, Op(1, 1u << 2), 1, Op(1, 1u << 6), 1,
          Op(5, 5)});
    Start();
    Step(1);
    EXPECT_EQ(Held(), 0x0400u);
}

// Mended: a self-jump, no-op loops and other operation-4 words end the step
// within the budget; an index outside the sequence reads the word at 0.
TEST_F(SequenceTest, LoopsEndWithinTheBudget) {
    guest::testing::LogCapture log("cpu");
    Load({Op(5, 1), Op(5, 3), 0xFFFFFFFEu, Op(8, 0)});  // begin, then a jump back to it
    Start();
    EXPECT_EQ(Step(1), 0);
    EXPECT_EQ(r0->sequenceStatus, 0);
    EXPECT_EQ(log.CategoryLines().size(), 1u);
    Load({Op(8, 0), Op(8, 0), Op(8, 0)});  // no-ops that wrap round
    Start();
    EXPECT_EQ(Step(2), 0);
    Load({Op(4, 3), Op(1, 1u << 8), 1});
    Start();
    EXPECT_EQ(Step(3), 0);
    EXPECT_EQ(r0->sequenceCursor, 1u);
    Load({Op(5, 3), 100, Op(5, 5)});  // jumps far past the end: lands on word 0
    Start();
    Step(4);
    EXPECT_LT(r0->sequenceCursor, 3u);
}

TEST_F(SequenceTest, ActionNumbersOutsideTheTableSelectNothing) {
    Load({Op(5, 5)}, {0, 0});
    for (int32_t n : {-1, 2, 1000}) {
        r0->selectedAction = 9;
        r0->sequenceEnded = 0;
        SelectCpuAction(r0.Address(), n);
        EXPECT_EQ(r0->selectedAction, 9) << n;
        EXPECT_EQ(r0->sequenceEnded, 1u) << n;
    }
}

}  // namespace
}  // namespace game::opponent
