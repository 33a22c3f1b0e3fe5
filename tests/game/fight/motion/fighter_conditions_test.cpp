#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "../ground/ground_fixture.h"
#include "../records/fighter_fixture.h"
#include "game/fight/records/fighter_constants.h"
#include "game/effects/fighters/character_effects.h"
#include "game/fight/motion/hit_chain.h"
#include "game/fight/motion/motion_commands.h"
#include "game/fight/motion/motion_conditions.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/records/cycle_counters.h"
#include "game/fight/records/fighter_reset.h"
#include "game/framework/accessors.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"
#include "support/fake_routine.h"

using namespace guest;
using namespace game::fight;
using game::fight::testing::FighterTest;
using guest::testing::FakeRoutine;

namespace {

constexpr float kAngleScale = 0.0625f;  // a parameter of 4 is a quarter turn
constexpr float kHeightScale = 0.5f;
constexpr float kValueScale = 0.25f;
constexpr float kLandingLimit = -0.5f;
constexpr float kBackwardStep = 0.5f;

// The processor time this thread has used, in seconds.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// One history entry: the six snapshots.
struct Snap {
    uint16_t d0 = 0;
    uint16_t d1 = 0;
    uint16_t codeA = 0;  // of +60
    uint16_t maskA = 0;  // of +68
    uint16_t codeB = 0;  // of +40
    uint16_t maskB = 0;  // of +48
};

class FighterConditionTest : public FighterTest {
protected:
    FighterConditionTest() {
        InitFighterMotionSlots(f0);
        InitFighterMotionSlots(f1);
        f0->currentSlot = FighterSlot(f0, 0);
        f1->currentSlot = FighterSlot(f1, 0);
        record = GuestPtr<CommandRecord>(Alloc(sizeof(CommandRecord)));
        StoreFloat(kCommandConstantsAddress + 4 * 8, kAngleScale);
        StoreFloat(kCommandConstantsAddress + 4 * 14, kHeightScale);
        StoreFloat(kCommandConstantsAddress + 4 * 15, kValueScale);
        StoreFloat(game::framework::kWrapLowerBoundAddress, kLandingLimit);
        StoreFloat(kNoValueFloatAddress, kBackwardStep);
        std::memset(f0->patternResults, 0xFF, sizeof(f0->patternResults));
    }

    // Evaluates the words (the number first) with their own count, or `count`.
    int32_t Eval(const std::vector<int16_t>& w, int32_t count = -1, GuestPtr<FighterRecord> f = {}) {
        for (size_t i = 0; i < 8; ++i) record->words[i] = i < w.size() ? w[i] : int16_t{0};
        return EvaluateFighterCondition(f ? f : f0, count < 0 ? static_cast<int32_t>(w.size()) : count, record);
    }

    // The history with newestFirst[0] at `newest`, older entries before it.
    void SetHistory(const std::vector<Snap>& newestFirst, int32_t newest = 100) {
        std::memset(f0->history, 0, sizeof(f0->history));
        f0->historyNewest = static_cast<uint32_t>(newest);
        for (size_t i = 0; i < newestFirst.size(); ++i) {
            const int32_t at = ((newest - static_cast<int32_t>(i)) % kHistorySize + kHistorySize) % kHistorySize;
            InputHistoryEntry& e = f0->history[at];
            const Snap& s = newestFirst[i];
            e.buttonsA = static_cast<int16_t>(s.d0);
            e.buttonsB = static_cast<int16_t>(s.d1);
            e.directionA = static_cast<int16_t>(s.codeA);
            e.directionMaskA = static_cast<int16_t>(s.maskA);
            e.directionB = static_cast<int16_t>(s.codeB);
            e.directionMaskB = static_cast<int16_t>(s.maskB);
        }
    }

    GuestPtr<CommandRecord> record;
};

TEST_F(FighterConditionTest, NumbersWithoutAConditionGiveZeroAndAreStillStored) {
    f0->byteVariables[1] = 1;  // what condition 11 would read
    for (int32_t n : {7, 33, 123, 500, 999, 1002, 1500, 1999, 2004, 3000, 32767, -1, -2, -1000, -32768}) {
        f0->commandNumber = 0;
        EXPECT_EQ(Eval({static_cast<int16_t>(n), 1, 1, 1}), 0) << n;
        EXPECT_EQ(f0->commandNumber, n) << n;
    }
}

TEST_F(FighterConditionTest, CycleCountersAndGroundConditionsAskTheirOwners) {
    // The fighter's character counters: A at 2 of 5, B at 6 of 9.
    f0->colourA = 4;
    Store8(kCycleCountersA + 4, 2);
    Store8(::game::fight::kObjectControlBlockAddress + 4, 6);
    g_objectImageData.cycleLimitsA[4] = 5;
    g_objectImageData.cycleLimitsB[4] = 9;
    EXPECT_EQ(Eval({1000}), 3);
    EXPECT_EQ(Eval({1001}), 7);
    EXPECT_EQ(Load8(kCycleCountersA + 4), 3);
    EXPECT_EQ(Load8(::game::fight::kObjectControlBlockAddress + 4), 7);
    EXPECT_EQ(f0->commandNumber, 1001);

    FakeRoutine point(&game::effects::IsPointOffSurfaceKind12);
    point.ReturnsInOrder({1, 0, 0x1FFFF});
    EXPECT_EQ(Eval({2002, 33}), 1);
    EXPECT_EQ(Eval({2002, 35}), 0);
    EXPECT_EQ(Eval({2002, 35}), -1);  // sign-extended from 16 bits
    ASSERT_EQ(point.callCount(), 3u);
    EXPECT_EQ(std::get<0>(point.calls()[0]), f0.Address());
    EXPECT_EQ(std::get<1>(point.calls()[0]), 33);
}

TEST_F(FighterConditionTest, GroundKindAndGroundValueRanges) {
    ground_testing::GridLayout layout;
    ground_testing::AddSquare(layout, -10, -10, 10, 10, 0.0f, 0.0f, 6);
    layout.tris[0].kind = 0;
    ground_testing::GroundScope ground(layout);
    Stage()->fighterGroundFace[0] = 1;
    EXPECT_EQ(Eval({2000, 6}), 1);
    EXPECT_EQ(Eval({2000, 5}), 0);
    Stage()->fighterGroundFace[0] = 0;
    EXPECT_EQ(Eval({2000, 0}), 1);

    struct Case {
        float value;
        int16_t lo, hi;
        int32_t holds;
    };
    const Case cases[] = {
        {3.9f, 3, 3, 1},     {3.9f, 4, 10, 0},    {10.0f, 4, 10, 1},
        {11.0f, 4, 10, 0},   {-5.0f, -10, 10, 0},  // arrives as 65531: above every 16-bit signed bound
        {-5.0f, -10, -1, 0}, {0.0f, -3, 0, 1},
    };
    for (const Case& c : cases) {
        Stage()->fighterGroundValueA[0] = c.value;
        Stage()->fighterGroundValueB[0] = 0.0f;
        EXPECT_EQ(Eval({2001, c.lo, c.hi}), c.holds) << c.value << " in " << c.lo << ".." << c.hi;
        EXPECT_EQ(Eval({2003, c.lo, c.hi}), c.lo <= 0 && c.hi >= 0 ? 1 : 0) << "the B value is 0";
        Stage()->fighterGroundValueB[0] = c.value;
        EXPECT_EQ(Eval({2003, c.lo, c.hi}), c.holds) << c.value;
    }
}

TEST_F(FighterConditionTest, CodeAndMaskTestsOnEveryInputWord) {
    struct CodeCase {
        uint32_t input;
        int16_t code;
        int32_t passes;
    };
    const CodeCase codes[] = {
        {0, 0, 1},      {4, 0, 0},      {0, 5, 1},           {0x1234, 5, 1},  {0, 10, 0},
        {9, 10, 1},     {9, 9, 1},      {9, 8, 0},           {0x10009, 9, 1},  // only the low 16 bits
        {9, 0x7009, 1},                                                        // the top four bits are not read
        {0, 0x3000, 1}, {3, 0x6005, 1}, {0x0FFF, 0x0FFF, 1},
    };
    for (const CodeCase& c : codes) {
        f0->altDirectionB = c.input;
        f0->altDirectionA = c.input;
        f0->directionB = c.input;
        f0->directionA = c.input;
        EXPECT_EQ(Eval({38, c.code}), c.passes) << c.input << " / " << c.code;
        EXPECT_EQ(Eval({40, c.code}), c.passes) << c.input << " / " << c.code;
        EXPECT_EQ(Eval({0, c.code}), c.passes) << "condition 0 with one parameter";
        EXPECT_EQ(Eval({2, c.code}), c.passes) << "condition 2 with one parameter";
        EXPECT_EQ(Eval({38, c.code, 0}), 0) << "38 needs exactly one parameter";
        EXPECT_EQ(Eval({40}), 0);
    }
    // The mask tests AND the whole 16-bit parameter with the word.
    struct MaskCase {
        int16_t condition;
        be<uint32_t> FighterRecord::*word;
    };
    const MaskCase masks[] = {{1, &FighterRecord::directionMaskB},
                              {3, &FighterRecord::directionMaskA},
                              {39, &FighterRecord::altDirectionMaskB},
                              {41, &FighterRecord::altDirectionMaskA}};
    for (const MaskCase& m : masks) {
        f0->directionMaskA = 0;
        f0->directionMaskB = 0;
        f0->altDirectionMaskA = 0;
        f0->altDirectionMaskB = 0;
        (*f0).*m.word = 0x18010u;
        EXPECT_EQ(Eval({m.condition, 0x0010}), 1) << m.condition;
        EXPECT_EQ(Eval({m.condition, static_cast<int16_t>(0x8000)}), 1) << m.condition;
        EXPECT_EQ(Eval({m.condition, 0x0100}), 0) << m.condition;
        EXPECT_EQ(Eval({m.condition, 0x0001}), 0) << "bit 16 of the word is not tested";
    }
    f0->rawPadWords[1] = 0x1234F0F0u;
    EXPECT_EQ(Eval({4, 0x00FF}), 0xF0);
    EXPECT_EQ(Eval({4, static_cast<int16_t>(0xF000)}), static_cast<int16_t>(0xF000));
}

TEST_F(FighterConditionTest, PressCountScansOnTheCodeHistory) {
    // Condition 0 reads code word +40 and entry field +8; condition 2 code
    // word +60 and entry field +4. Entry 1 frame back is never examined.
    struct Case {
        std::vector<uint16_t> newestFirst;  // the code snapshots, newest first
        std::vector<int16_t> params;        // code, presses, window
        int32_t holds;
    };
    const Case cases[] = {
        {{3, 9, 0, 3}, {3, 2, 10}, 1},          // release, then a press
        {{3, 0, 3, 3}, {3, 2, 10}, 0},          // 1 back is skipped: no release seen before the presses
        {{3, 3, 0, 3}, {3, 2, 2}, 0},           // the press lies past the window
        {{3, 3, 0, 3}, {3, 2, 3}, 1},           //
        {{3, 3, 0, 3}, {3, 0, 4}, 1},           // 0, 1 and 2 presses need one earlier press
        {{3, 3, 0, 3}, {3, 1, 4}, 1},           //
        {{3, 3, 0, 3, 0, 3}, {3, 3, 6}, 1},     // three presses
        {{3, 3, 0, 3, 0, 3}, {3, 3, 4}, 0},     //
        {{3, 3, 0, 3, 3, 0, 3}, {3, 3, 7}, 1},  // a held press counts once
        {{3, 3, 0, 4, 0, 3}, {3, 2, 6}, 1},     // a non-matching entry leaves the wait for a press
        {{3, 3, 0, 0, 4, 0}, {3, 2, 6}, 0},     //
        {{4, 3, 0, 4}, {3, 2, 10}, 0},          // the current input must pass first
        {{3, 3, 0, 3}, {3, 2, 1}, 0},           // window 1 or 0 gives 0
        {{3, 3, 0, 3}, {3, 2, 0}, 0},           //
        {{3, 3, 0, 9}, {10, 2, 5}, 1},          // code 10: any input
    };
    for (const Case& c : cases) {
        for (int16_t condition : {int16_t{0}, int16_t{2}}) {
            std::vector<Snap> h;
            for (uint16_t v : c.newestFirst) {
                Snap s;
                (condition == 0 ? s.codeB : s.codeA) = v;
                h.push_back(s);
            }
            SetHistory(h, 1);  // wraps from entry 0 to 319
            f0->directionB = condition == 0 ? c.newestFirst[0] : 0x77u;
            f0->directionA = condition == 2 ? c.newestFirst[0] : 0x77u;
            EXPECT_EQ(Eval({condition, c.params[0], c.params[1], c.params[2]}), c.holds)
                << "condition " << condition << " case " << (&c - cases);
        }
    }
    // Three words: the window is 10 frames.
    std::vector<Snap> pressedAt(12);
    pressedAt[0].codeB = 3;
    pressedAt[11].codeB = 3;
    SetHistory(pressedAt);
    f0->directionB = 3;
    EXPECT_EQ(Eval({0, 3, 2}), 0);  // the press 11 frames back lies past the window
    pressedAt[10].codeB = 3;
    SetHistory(pressedAt);
    EXPECT_EQ(Eval({0, 3, 2}), 1);
    EXPECT_EQ(Eval({0}), 0);
    // A history position outside the ring scans nothing.
    f0->historyNewest = 320;
    EXPECT_EQ(Eval({0, 3, 2}), 0);
}

TEST_F(FighterConditionTest, DirectionPressScan) {
    // Presses of pattern 0x0104 (bit 0 and then bit 2 or bit 8) separated by
    // frames with no direction held.
    f0->buttonsA = 0x0005;
    SetHistory({{0x0005}, {0x0001}, {0x0000}, {0x0105}}, 50);
    EXPECT_EQ(Eval({5, 0x0104, 2, 5}), 1);
    EXPECT_EQ(Eval({5, 0x0104, 2}), 1);     // window 10
    EXPECT_EQ(Eval({5, 0x0104, 2, 3}), 1);  // entries 2 and 3 back
    EXPECT_EQ(Eval({5, 0x0104, 2, 2}), 0);  // the press 3 back lies outside a window of 2
    SetHistory({{0x0005}, {0x0001}, {0x0002}, {0x0105}}, 50);
    EXPECT_EQ(Eval({5, 0x0104, 2, 5}), 0) << "bit 1 held is no release";
    f0->buttonsA = 0x0004;
    EXPECT_EQ(Eval({5, 0x0104, 2, 5}), 0) << "the current input fails";
    // With one parameter only the current input is tested.
    struct Case {
        uint32_t input;
        int16_t pattern;
        int32_t passes;
    };
    const Case cases[] = {{0x0003, 0x0300, 1},
                          {0x0001, 0x0300, 0},
                          {0x0101, 0x0104, 1},
                          {0x0001, 0x0104, 0},
                          {0x0000, static_cast<int16_t>(0x8000), 1},
                          {0x0010, static_cast<int16_t>(0x8000), 1},
                          {0x0002, static_cast<int16_t>(0x8001), 1},
                          {0x9999, static_cast<int16_t>(0x8002), 1}};
    for (const Case& c : cases) {
        f0->buttonsA = c.input;
        EXPECT_EQ(Eval({5, c.pattern}), c.passes) << std::hex << c.input << " " << c.pattern;
    }
    // Any other count takes the window from p3 (none: 0 gives 0).
    f0->buttonsA = 0x0005;
    SetHistory({{0x0005}, {0x0001}, {0x0000}, {0x0105}}, 50);
    EXPECT_EQ(Eval({5, 0x0104, 2, 0}, 1), 0);
}

TEST_F(FighterConditionTest, HeldScanCountsTimeInFrames) {
    // p2 time units over the frame time: N entries (the current one and
    // N - 1 from 2 back) must all hold the pattern.
    std::vector<Snap> h(12, Snap{0x0004});
    h[1].d0 = 0;  // 1 back is never examined
    h[6].d0 = 0;
    SetHistory(h, 3);
    f0->buttonsA = 0x0004;
    struct Case {
        float frameTime;
        uint16_t time;
        int32_t holds;
    };
    const Case cases[] = {{1.0f, 5, 1},    {1.0f, 6, 0}, {2.0f, 11, 1}, {2.0f, 12, 0}, {1.0f, 1, 1},
                          {1.0f, 0, 1},    {0.5f, 3, 0}, {NAN, 200, 1},  // not a number: N is the least integer
                          {4.0f, 65535, 0}};
    for (const Case& c : cases) {
        StoreFloat(game::input::kPadTimeStateAddress + offsetof(game::input::PadTimeState, frameStepFactor),
                   c.frameTime);
        EXPECT_EQ(Eval({32, 0x0004, static_cast<int16_t>(c.time)}), c.holds) << c.frameTime << " " << c.time;
    }
    f0->buttonsA = 0;
    StoreFloat(game::input::kPadTimeStateAddress + offsetof(game::input::PadTimeState, frameStepFactor), 1.0f);
    EXPECT_EQ(Eval({32, 0x0004, 2}), 0);
}

TEST_F(FighterConditionTest, HeldScanWithATinyFrameTimeStopsAfterTheWholeRing) {
    // Every entry but the one 1 back holds the pattern: 320 steps never reach
    // it, the 321st does; the console would go on for 2^31 steps with the
    // same answer.
    std::vector<Snap> h(kHistorySize, Snap{0x0008});
    h[1].d0 = 0;
    SetHistory(h, 17);
    f0->buttonsA = 0x0008;
    const GuestAddress frameTime =
        game::input::kPadTimeStateAddress + offsetof(game::input::PadTimeState, frameStepFactor);
    StoreFloat(frameTime, 1.0f);
    EXPECT_EQ(Eval({32, 0x0008, 320}), 1);
    EXPECT_EQ(Eval({32, 0x0008, 321}), 0);
    StoreFloat(frameTime, 1e-30f);
    // The limit is found without walking the steps: the thread's own processor time (which a
    // busy machine does not stretch) stays far below what 2^31 steps take.
    const double start = ThreadSeconds();
    EXPECT_EQ(Eval({32, 0x0008, 1}), 0);
    EXPECT_LT(ThreadSeconds() - start, 2.0);
    h[1].d0 = 0x0008;
    SetHistory(h, 17);
    EXPECT_EQ(Eval({32, 0x0008, 1}), 1);
    StoreFloat(frameTime, 0.0f);  // infinite time: the limit as well
    EXPECT_EQ(Eval({32, 0x0008, 1}), 1);
}

TEST_F(FighterConditionTest, RecentBitsScanStartsAtTheNewestEntry) {
    SetHistory({{0, 0x0001}, {0, 0x0100}, {0, 0x0004}}, 0);
    f0->buttonsB = 0x0002;
    struct Case {
        std::vector<int16_t> words;
        int32_t holds;
    };
    const Case cases[] = {
        {{6, 0x0101, 1}, 1},  // the newest entry alone: bit 0
        {{6, 0x0300, 1}, 0},  // needs bits 0 and 1... bit 1 only in the current word
        {{6, 0x0104, 2}, 1},  // bits 0 and 8
        {{6, 0x0504, 3}, 1},  // bits 0 and 2 required, then any of 0x0504
        {{6, 0x0504, 2}, 0},  //
        {{6, 0x0001, 0}, 0},  // no entries: x = 0
        {{6, 0x0002}, 1},     // the current second direction word
        {{6, 0x0001}, 0},     //
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.words), c.holds) << (&c - cases);
    // Any count of entries past the ring ORs the whole ring.
    SetHistory({{}, {}, {}, {}, {0, 0x0008}}, 2);
    EXPECT_EQ(Eval({6, 0x0008, -1}), 1);
    EXPECT_EQ(Eval({6, 0x0008, 4}), 0);
}

TEST_F(FighterConditionTest, InputListsOnBothSets) {
    f0->directionA = 3;           // +60
    f0->directionB = 0;           // +40
    f0->directionMaskA = 0x0010;  // +68
    f0->directionMaskB = 0x4000;  // +48
    f0->altDirectionA = 0;
    f0->altDirectionB = 7;
    f0->altDirectionMaskA = 0;
    f0->altDirectionMaskB = 0x0002;
    struct Case {
        std::vector<int16_t> items;
        int32_t setA, setB;
    };
    const Case cases[] = {
        {{}, 1, 1},
        {{0x1003}, 1, 0},
        {{0x1000}, 0, 1},
        {{0x2000}, 1, 0},
        {{0x2007}, 0, 1},
        {{0x3010}, 1, 0},  // the kind bits take part in the mask: 0x3010 & 0x0010
        {{0x3001}, 0, 0},
        {{0x4000}, 1, 0},  // 0x4000 & 0x4000
        {{0x4002}, 1, 1},
        {{0x0000, 0x5000, static_cast<int16_t>(0xF123)}, 1, 1},  // other kinds pass
        {{0x1003, 0x2000, 0x3010, 0x4002}, 1, 0},
        {{0x1005, 0x2005, 0x3000}, 0, 0},  // the first failing item decides
    };
    for (const Case& c : cases) {
        std::vector<int16_t> a{36}, b{37};
        a.insert(a.end(), c.items.begin(), c.items.end());
        b.insert(b.end(), c.items.begin(), c.items.end());
        EXPECT_EQ(Eval(a), c.setA) << (&c - cases);
        EXPECT_EQ(Eval(b), c.setB) << (&c - cases);
    }
    // A count longer than the record is a corrupt record.
    EXPECT_EQ(Eval({36}, 9), 0);
    EXPECT_EQ(Eval({36}, 0x7FFFFFFF), 0);
    EXPECT_EQ(Eval({36}, 0), 1);
}

TEST_F(FighterConditionTest, AngleWindowsWrapThroughHalfATurn) {
    struct Case {
        float angle;
        int16_t lo, hi;  // in sixteenths of a turn
        int32_t inside;
    };
    const Case cases[] = {
        {0.1f, 0, 4, 1},    {0.3f, 0, 4, 0},   {-0.1f, 0, 4, 0},  {0.25f, 0, 4, 1},
        {0.0f, 0, 4, 1},    {0.45f, 6, -6, 1},  // the window 135..-135 degrees runs through half a turn
        {-0.45f, 6, -6, 1}, {0.3f, 6, -6, 0},  {1.1f, 0, 4, 1},  // wrapped first
        {-0.9f, 0, 4, 1},   {0.2f, 4, 0, 0},   {0.49f, -4, 4, 0},
    };
    for (const Case& c : cases) {
        f0->angle1668 = c.angle;
        f0->angle166C = c.angle;
        f1->angle1668 = c.angle;
        EXPECT_EQ(Eval({19, c.lo, c.hi}), c.inside) << c.angle << " in " << c.lo << ".." << c.hi;
        EXPECT_EQ(Eval({66, c.lo, c.hi}), c.inside) << c.angle;
        EXPECT_EQ(Eval({93, c.lo, c.hi}), c.inside) << c.angle;
        f0->angle1668 = 0.0f;
        f0->angle166C = 0.0f;
        EXPECT_EQ(Eval({93, c.lo, c.hi}), c.inside) << "93 reads the opponent";
    }
}

TEST_F(FighterConditionTest, FrameWindowOverTheFramesPassed) {
    GuestPtr<MotionSlot> s = FighterSlot(f0, 0);
    s->motionId = 1;
    struct Case {
        int16_t step;
        float clock;
        std::vector<int16_t> window;
        int32_t holds;
    };
    const Case cases[] = {
        {0, 10.0f, {10}, 1},     {0, 11.0f, {10}, 0},     {1, 11.0f, {10}, 0},
        {-1, 10.0f, {10}, 1},    {3, 12.0f, {10}, 1},      // tests 10, 11 and 12
        {3, 13.0f, {10}, 0},                               // 11, 12, 13
        {2, 11.0f, {10, 10}, 1}, {2, 12.5f, {10, 11}, 1},  // 11.5 and 12.5 truncate to 11 and 12
        {-3, 12.0f, {11}, 1},                              // 10, 10.5, 11 (the backward step is 0.5)
        {-3, 12.0f, {12}, 0},    {-3, 12.0f, {10}, 1},
    };
    for (const Case& c : cases) {
        s->framesPassed = c.step;
        s->clock = c.clock;
        std::vector<int16_t> w{8};
        w.insert(w.end(), c.window.begin(), c.window.end());
        EXPECT_EQ(Eval(w), c.holds) << c.step << " frames to " << c.clock;
    }
}

// A condition of the table, the fighter fields it reads, and the answers.
struct FieldCase {
    const char* what;
    std::vector<int16_t> words;
    std::function<void(GuestPtr<FighterRecord> f, GuestPtr<FighterRecord> o, GuestPtr<MotionSlot> s)> set;
    int32_t expected;
};

TEST_F(FighterConditionTest, TableOfFieldConditions) {
    using F = GuestPtr<FighterRecord>;
    using S = GuestPtr<MotionSlot>;
    auto g = game::flow::GetGameState();
    const std::vector<FieldCase> cases = {
        {"slot +36 value", {9}, [](F, F, S s) { s->endReached = -2; }, 0xFFFE},
        {"byte variable", {11, 5}, [](F f, F, S) { f->byteVariables[5] = 0xC8; }, 0xC8},
        {"byte variable zero", {12, 5}, [](F f, F, S) { f->byteVariables[5] = 0; }, 1},
        {"byte variable not zero", {12, 5}, [](F f, F, S) { f->byteVariables[5] = 2; }, 0},
        {"mode", {13, 7}, [](F, F, S) { game::flow::GetModeControl()->currentMode = 7; }, 1},
        {"mode other", {13, 7}, [](F, F, S) { game::flow::GetModeControl()->currentMode = 8; }, 0},
        {"motion id", {14, -1}, [](F, F, S s) { s->motionId = -1; }, 1},
        {"slot number half", {15, 3}, [](F, F, S s) { s->index = 1; }, 1},
        {"slot number half other", {15, 4}, [](F, F, S s) { s->index = 1; }, 0},
        {"slot +38 value", {16}, [](F, F, S s) { s->startScriptRunning = 9; }, 9},
        {"character id", {17, 19}, [](F f, F, S) { f->characterId = 19; }, 1},
        {"other slot live", {18}, [](F f, F, S) { FighterSlot(f, 1)->motionId = 4; f->otherSlot = FighterSlot(f, 1); }, 1},
        {"other slot empty", {18}, [](F f, F, S) { FighterSlot(f, 1)->motionId = -1; f->otherSlot = FighterSlot(f, 1); }, 0},
        {"other slot none", {18}, [](F f, F, S) { f->otherSlot = GuestPtr<MotionSlot>(); }, 0},
        {"+5732 window in", {20, 2, 4}, [](F f, F, S) { f->fighterDistance = 1.5f; }, 1},
        {"+5732 window below", {20, 4, 8}, [](F f, F, S) { f->fighterDistance = 1.5f; }, 0},
        {"+5732 window above", {20, 0, 2}, [](F f, F, S) { f->fighterDistance = 1.5f; }, 0},
        {"+5732 window open", {20, 0x7FFF, 0x7FFF}, [](F f, F, S) { f->fighterDistance = -1e9f; }, 1},
        {"+5732 window open high", {20, 2, 0x7FFF}, [](F f, F, S) { f->fighterDistance = 1e9f; }, 1},
        {"scene state", {21, 4}, [g](F, F, S) { g->sceneState = 4; }, 1},
        {"fighter index byte", {22}, [g](F, F, S) { g->byte1A = 0; }, 1},
        {"fighter index byte other", {22}, [g](F, F, S) { g->byte1A = 1; }, 0},
        {"+100", {23, -3}, [](F f, F, S) { f->appearanceSelector = -3; }, 1},
        {"fighter index", {24, 0}, [](F, F, S) {}, 1},
        {"+5464", {25}, [](F f, F, S) { f->knockOutState = -7; }, 1},
        {"+5464 zero", {25}, [](F f, F, S) { f->knockOutState = 0; }, 0},
        {"G+0x90", {27}, [g](F, F, S) { g->profileGroupSelect = 2; }, 1},
        {"opponent byte variable", {28, 3}, [](F, F o, S) { o->byteVariables[3] = 0x81; }, 0x81},
        {"opponent byte variable zero", {29, 3}, [](F, F o, S) { o->byteVariables[3] = 1; }, 0},
        {"slot +30 value", {31}, [](F, F, S s) { s->restarted = 1; }, 1},
        {"short variable", {34, 4, 300}, [](F f, F, S) { f->shortVariables[4] = 300; }, 1},
        {"short variable -1 never", {34, 4, -1}, [](F f, F, S) { f->shortVariables[4] = -1; }, 0},
        {"opponent short variable", {35, 4, 5}, [](F, F o, S) { o->shortVariables[4] = 5; }, 1},
        {"42: 0", {42, 0}, [](F, F o, S) { o->contactTableIndex = 0; }, 1},
        {"42: 1", {42, 1}, [](F, F o, S) { o->contactTableIndex = 1; }, 1},
        {"42: 2 is 3", {42, 2}, [](F, F o, S) { o->contactTableIndex = 3; }, 1},
        {"42: 3 is 2", {42, 3}, [](F, F o, S) { o->contactTableIndex = 2; }, 1},
        {"42: 2 not 2", {42, 2}, [](F, F o, S) { o->contactTableIndex = 2; }, 0},
        {"42: other", {42, 4}, [](F, F o, S) { o->contactTableIndex = 4; }, 0},
        {"46 negative", {46, -1}, [](F, F, S s) { s->rate = -0.5f; }, 1},
        {"46 zero", {46, 0}, [](F, F, S s) { s->rate = 0.0f; }, 1},
        {"46 positive", {46, 1}, [](F, F, S s) { s->rate = 0.0f; }, 0},
        {"46 other", {46, 2}, [](F, F, S s) { s->rate = 2.0f; }, 0},
        {"47", {47}, [](F f, F, S) { f->word4BDC = 3; }, 1},
        {"47 below", {47}, [](F f, F, S) { f->word4BDC = 2; }, 0},
        {"52 no list", {52}, [](F f, F, S) { f->count15B8 = 4; }, 1},
        {"52 no list below", {52}, [](F f, F, S) { f->count15B8 = 3; }, 0},
        {"52 listed", {52, 1, 3, -2}, [](F f, F, S) { f->count15B8 = -2; }, 1},
        {"52 not listed", {52, 5, 6}, [](F f, F, S) { f->count15B8 = 7; }, 0},
        {"53", {53, 9}, [](F, F o, S) { o->count15B8 = 9; }, 1},
        {"54", {54, 9}, [](F f, F, S) { f->word15BC = 9; }, 1},
        {"55", {55}, [](F, F o, S) { o->word15BC = 5; }, 1},
        {"56", {56}, [g](F, F, S) { g->byte12 = 0; }, 1},
        {"57", {57, -9}, [g](F, F, S) { g->short22 = -9; }, 1},
        {"59", {59}, [g](F, F, S) { g->byte14 = 0xFE; }, -2},
        {"60", {60, 19}, [](F, F o, S) { o->characterId = 19; }, 1},
        {"61", {61}, [g](F f, F, S) { g->fighterE0 = f.Address(); }, 1},
        {"61 other", {61}, [g](F, F o, S) { g->fighterE0 = o.Address(); }, 0},
        {"62", {62}, [](F f, F, S) { f->controlKind = 1; }, 1},
        {"63", {63}, [](F f, F o, S) { f->characterId = 5; o->characterId = 5; }, 1},
        {"63 other", {63}, [](F f, F o, S) { f->characterId = 5; o->characterId = 6; }, 0},
        {"64", {64}, [](F f, F, S) { f->health = 1.0f; f->character19Offset = 2.0f; }, 0},
        {"64 nan", {64}, [](F f, F, S) { f->health = NAN; }, 1},
        {"65 queued", {65}, [](F, F, S s) { s->queuedMotion = 3; s->followUp = -1; }, 1},
        {"65 follow-up", {65}, [](F, F, S s) { s->queuedMotion = -1; s->followUp = -3; }, 1},
        {"65 none", {65}, [](F, F, S s) { s->queuedMotion = -1; s->followUp = -1; }, 0},
        {"67", {67, 3}, [g](F, F, S) { g->profileGroupSelect = 3; }, 1},
        {"68", {68, 5}, [](F f, F, S) { f->rollSector = 5; }, 1},
        {"68 high", {68, -1}, [](F f, F, S) { f->rollSector = 0xFFFF; }, 0},
        {"69", {69, 32767}, [](F f, F, S) { f->pitchSector = 32767; }, 1},
        {"70", {70}, [](F f, F, S) { f->rollDirection = 0.1f; }, 1},
        {"71", {71}, [](F f, F, S) { f->pitchDirection = 0.0f; }, 0},
        {"73 set", {73}, [](F f, F, S) { f->attackValues[2] = 0; }, 1},
        {"73 unset", {73}, [](F f, F, S) { f->attackValues[2] = -1; }, 0},
        {"73 value", {73, -1}, [](F f, F, S) { f->attackValues[2] = -1; }, 1},
        {"73 two", {73, 1, 2}, [](F f, F, S) { f->attackValues[2] = 1; }, 0},
        {"74", {74, 8}, [](F f, F, S) { f->attackValues[3] = 8; }, 1},
        {"75", {75, 8}, [](F f, F, S) { f->short1590 = 8; }, 1},
        {"76", {76}, [](F f, F, S) { f->short1592 = 8; }, 1},
        {"77 positive", {77}, [](F f, F, S) { f->short1590 = 5; f->attackValues[2] = 3; }, 1},
        {"77 difference", {77, -2}, [](F f, F, S) { f->short1590 = 1; f->attackValues[2] = 3; }, 1},
        {"78", {78, 4}, [](F f, F, S) { f->short1592 = 7; f->attackValues[2] = 3; }, 1},
        {"79", {79}, [](F f, F, S) { f->short1592 = 3; f->attackValues[3] = 3; }, 0},
        {"80 weight", {80}, [](F f, F, S) { f->poseState.blendMask = 1; f->poseState.blendWeights[0] = 0.3f; }, 1},
        {"80 masked", {80}, [](F f, F, S) { f->poseState.blendMask = 2; f->poseState.blendWeights[0] = 0.3f; }, 0},
        {"81", {81}, [](F f, F, S) { f->byteVariables[38] = 0x90; }, 0x90},
        {"82", {82}, [](F f, F, S) { f->word2C = 1; f->directionB = 2; }, 1},
        {"83", {83}, [](F f, F, S) { f->word40 = 2; f->directionA = 2; }, 0},
        {"84", {84}, [](F, F, S s) { s->exitScriptRunning = 6; }, 6},
        {"85", {85}, [](F, F, S) { MotionSwitch()->switchOpen = 0x1FFFF; }, -1},
        {"86", {86, 0x3C00}, [](F f, F, S) { f->vectorB[1] = 1.0f; }, 1},
        {"86 below", {86, 0x3C00}, [](F f, F, S) { f->vectorB[1] = 0.5f; }, 0},
        {"88", {88, 2}, [g](F, F, S) { g->boutNumber = 2; }, 1},
        {"91 set", {91, 1}, [g](F, F, S) { g->word15C = 4; }, 1},
        {"91 clear", {91, 0}, [g](F, F, S) { g->word15C = 4; }, 0},
        {"92", {92, 14}, [g](F, F, S) { g->gameMode = 14; }, 1},
        {"94", {94, 3}, [](F f, F, S) { f->actionStarts = 3; }, 1},
        {"94 below", {94, 3}, [](F f, F, S) { f->actionStarts = -3; }, 0},
        {"95", {95, 2}, [](F f, F, S) { f->variableBytesA[2] = 0xAB; }, 0xAB},
        {"96", {96, 2}, [](F f, F, S) { f->variableBytesA[2] = 0; }, 1},
        {"97", {97, 70}, [](F, F o, S) { o->variableBytesA[70] = 4; }, 4},
        {"98", {98, 70}, [](F, F o, S) { o->variableBytesA[70] = 4; }, 0},
        {"99", {99, 4}, [](F f, F, S) { f->blendAmount = 1.0f; }, 1},
        {"99 below", {99, 5}, [](F f, F, S) { f->blendAmount = 1.0f; }, 0},
        {"100", {100, 4}, [](F, F o, S) { o->blendAmount = NAN; }, 1},
        {"101", {101, -1}, [](F f, F, S) { f->word2734 = -1; }, 1},
        {"102", {102, 1}, [](F f, F, S) { f->variableBytesC[1] = 1; }, 1},
        {"103", {103, 1}, [](F f, F, S) { f->variableBytesC[1] = 0xFF; }, 1},
        {"104", {104, 1}, [](F, F o, S) { o->variableBytesC[1] = 1; }, 1},
        {"105", {105, 1}, [](F, F o, S) { o->variableBytesC[1] = 1; }, 0},
        {"106", {106}, [g](F, F, S) { g->outcomeCode = 3; }, 1},
        {"107", {107, 21}, [](F f, F, S) { f->colourA = 21; }, 1},
        {"109 3", {109}, [g](F, F, S) { g->outcomeCode = 3; }, 1},
        {"109 5", {109}, [g](F, F, S) { g->outcomeCode = 5; }, 1},
        {"109 4", {109}, [g](F, F, S) { g->outcomeCode = 4; }, 0},
        {"109 negative", {109}, [g](F, F, S) { g->outcomeCode = 0xFF; }, 0},
        {"110 4", {110}, [g](F, F, S) { g->outcomeCode = 4; }, 1},
        {"110 6", {110}, [g](F, F, S) { g->outcomeCode = 6; }, 1},
        {"110 5", {110}, [g](F, F, S) { g->outcomeCode = 5; }, 0},
        {"115", {115, 12}, [](F, F, S) { game::flow::CurrentStage()->stageKind = 12; }, 1},
        {"116", {116}, [](F f, F, S) { f->byteVariables[70] = 0x33; }, 0x33},
        {"117", {117, 11}, [](F f, F, S) { f->short8C = 11; }, 1},
        {"118", {118, 11}, [](F, F o, S) { o->short8C = 12; }, 0},
        {"121", {121, -2}, [](F f, F, S) { f->params->byte3A = -2; }, 1},
        {"121 other", {121, 254}, [](F f, F, S) { f->params->byte3A = -2; }, 0},
        {"122 default", {122}, [](F, F, S) { game::input::PadTime()->byte71C = 1; }, 1},
        {"122 value", {122, 2}, [](F, F, S) { game::input::PadTime()->byte71C = 2; }, 1},
        {"122 value other", {122, 2}, [](F, F, S) { game::input::PadTime()->byte71C = 1; }, 0},
    };
    for (const FieldCase& c : cases) {
        c.set(f0, f1, FighterSlot(f0, 0));
        EXPECT_EQ(Eval(c.words), c.expected) << c.what;
        EXPECT_EQ(f0->commandNumber, c.words[0]) << c.what;
    }
}

TEST_F(FighterConditionTest, HealthComparisonsAgreeInPairs) {
    struct Case {
        float mine, theirs;
    };
    for (const Case& c : {Case{1.0f, 2.0f}, Case{2.0f, 1.0f}, Case{1.0f, 1.0f}, Case{NAN, 1.0f}, Case{1.0f, NAN}}) {
        f0->health = c.mine;
        f1->health = c.theirs;
        EXPECT_EQ(Eval({111}), Eval({114})) << c.mine << " " << c.theirs;
        EXPECT_EQ(Eval({112}), Eval({113})) << c.mine << " " << c.theirs;
        EXPECT_EQ(Eval({111}), c.mine > c.theirs ? 1 : 0);
        EXPECT_EQ(Eval({112}), c.mine < c.theirs ? 1 : 0);
    }
}

TEST_F(FighterConditionTest, GaugeAgainstItsBounds) {
    struct Case {
        std::vector<int16_t> words;
        float a, b;
        int32_t holds;
    };
    const Case cases[] = {
        {{26}, 0.5f, 0.0f, 1},
        {{26}, 0.0f, 0.0f, 0},
        {{26, 3}, 3.0f, 3.0f, 1},       // a = b = x
        {{26, 3}, 2.0f, 5.0f, 1},       // a <= x < b
        {{26, 3}, 4.0f, 5.0f, 0},       //
        {{26, 3}, 2.0f, 3.0f, 0},       //
        {{26, 0x7FFF}, 9.0f, 1.0f, 1},  // open
        {{26, 3, 3}, 3.0f, 0.0f, 1},    // neither below nor above
        {{26, 3, 3}, 2.0f, 5.0f, 1},    // the two-word test
        {{26, 3, 3}, 4.0f, 0.0f, 0},    //
        {{26, 2, 5}, 4.0f, 0.0f, 1},    // 2 <= a <= 5
        {{26, 2, 5}, 5.5f, 0.0f, 0},    //
        {{26, 2, 5}, 1.0f, 0.0f, 0},    //
        {{26, 0x7FFF, 5}, -9.0f, 0.0f, 1},
        {{26, 2, 0x7FFF}, 90.0f, 0.0f, 1},
        {{26, 2, 0x7FFF, 1}, 3.0f, 0.0f, 0},  // four words: 0
    };
    for (const Case& c : cases) {
        f0->float1594 = c.a;
        f0->float1598 = c.b;
        EXPECT_EQ(Eval(c.words), c.holds) << (&c - cases);
    }
}

TEST_F(FighterConditionTest, ActionRecordConditions) {
    GuestPtr<ActionRecord> own(Alloc(sizeof(ActionRecord)));
    GuestPtr<ActionRecord> current(Alloc(sizeof(ActionRecord)));
    GuestPtr<ActionRecord> copy(Alloc(sizeof(ActionRecord)));
    own->flags = 0x12;
    own->byte35 = 0x34;
    current->flags = 0x56;
    current->byte35 = 0x78;
    copy->flags = 0x9A;
    copy->byte35 = 0xBC;
    own->short32 = 0x0F0F;
    current->short32 = 0x8001;
    f0->contactRecord = own.Address();
    f0->action = current;
    f0->actionCopy = copy;
    f1->actionCopy = copy;
    // 48: the fighter's +5768 record while the opponent's combined flag is down.
    EXPECT_EQ(Eval({48, 0x1234}), 1);
    f1->byteVariables[14] = 1;
    EXPECT_EQ(Eval({48, 0x1234}), 0);  // no record: neither 45 nor 16 is up
    f1->byteVariables[16] = 1;
    EXPECT_EQ(Eval({48, static_cast<int16_t>(0x9ABC)}), 1);  // the opponent's copy
    // 49: the fighter's own flags choose between +5780 and +5776.
    EXPECT_EQ(Eval({49, 0x5678}), 1);
    f0->byteVariables[14] = 1;
    f0->byteVariables[45] = 1;
    EXPECT_EQ(Eval({49, static_cast<int16_t>(0x9ABC)}), 1);
    f0->actionCopy = GuestPtr<ActionRecord>();
    EXPECT_EQ(Eval({49, 0}), 0);
    // 50 and 51: the masked word, sign-extended.
    EXPECT_EQ(Eval({50, static_cast<int16_t>(0x8000)}), -32768);
    EXPECT_EQ(Eval({51, 0x00FF}), 0x0F);
    f0->action = GuestPtr<ActionRecord>();
    EXPECT_EQ(Eval({50, -1}), 0);
}

TEST_F(FighterConditionTest, Condition72ListsCharacterIndexes) {
    const std::vector<uint16_t> ones = {2, 3, 6, 11, 12, 13, 21, 23, 26, 28, 29, 30, 31};
    for (uint16_t kind = 0; kind < 40; ++kind) {
        const bool listed = std::find(ones.begin(), ones.end(), kind) != ones.end();
        f0->colourA = static_cast<int16_t>(kind);
        f0->byteVariables[44] = 0;
        EXPECT_EQ(Eval({72, 1}), listed ? 1 : 0) << kind;
        EXPECT_EQ(Eval({72, 0}), listed ? 0 : 1) << kind;
        f0->byteVariables[44] = 7;  // inverts
        EXPECT_EQ(Eval({72, 1}), listed ? 0 : 1) << kind;
    }
    EXPECT_EQ(Eval({72, 2}), 0);
}

TEST_F(FighterConditionTest, BoneHeightAndLandingKind) {
    // 30: the bone's (cached) height against -p2 x K_B, never while rising.
    f0->boneGroundCache[5].valid = 1;
    f0->boneGroundCache[5].height = -0.8f;
    EXPECT_EQ(Eval({30, 5}), 1);        // below 0.0
    EXPECT_EQ(Eval({30, 5, 1}), 1);     // below -0.5
    EXPECT_EQ(Eval({30, 5, 2}), 0);     // not below -1.0
    EXPECT_EQ(Eval({30, 5, 2}, 2), 1);  // two words: t = 0.0
    f0->vectorA[1] = 0.25f;
    f0->vectorB[1] = -0.2f;
    EXPECT_EQ(Eval({30, 5}), 0);
    // 87: the support point's contact byte, unless the fighter rises or both
    // byte variables 50 and 59 are up while the point's ground is above K_L.
    f0->vectorA[1] = 0.0f;
    f0->vectorB[1] = 0.0f;
    GroundSupportRecord& support = f0->poseState.support;
    support.points[2].contact = 0;  // bone 21's point
    support.points[2].groundLevel = 0.0f;
    EXPECT_EQ(Eval({87, 21}), 0);
    support.points[2].contact = 0x01000000u;
    EXPECT_EQ(Eval({87, 21}), 1);
    EXPECT_EQ(Eval({87, 22}), 0);  // no point
    f0->byteVariables[50] = 1;
    EXPECT_EQ(Eval({87, 21}), 1);  // 50 alone does not stop it
    f0->byteVariables[59] = 1;
    EXPECT_EQ(Eval({87, 21}), 0);  // the point's ground 0.0 lies above K_L
    support.points[2].groundLevel = -0.6f;
    EXPECT_EQ(Eval({87, 21}), 1);
    f0->vectorB[1] = 0.1f;
    EXPECT_EQ(Eval({87, 21}), 0);
}

TEST_F(FighterConditionTest, Condition45WritesByteVariables1And54) {
    auto g = game::flow::GetGameState();
    // Mode 0 (also without a parameter): byte variable 1 = input code 8's test.
    f0->buttonsA = 0x0008;
    EXPECT_EQ(Eval({45}), 1);
    EXPECT_EQ(f0->byteVariables[1], 1);
    f0->buttonsA = 0x0004;
    EXPECT_EQ(Eval({45, 0}), 0);
    EXPECT_EQ(f0->byteVariables[1], 0);
    EXPECT_EQ(Eval({45, 1}, 1), 0) << "one word: mode 0";
    // Mode 1: gated by the control kind's word.
    struct Case {
        uint8_t kind;
        uint32_t stateWord, fighterWord, mask;
        int32_t result;
        int32_t open;  // byte variable 54 afterwards, -1 untouched
    };
    const Case cases[] = {
        {0, 1, 0, 0, 1, 1},  {0, 1, 0, 1u << 20, 0, 0}, {0, 1, 0, 1u << 27, 0, 0}, {0, 1, 0, (1u << 22) | 1, 1, 1},
        {0, 0, 1, 0, 0, -1}, {3, 0, 1, 1u << 26, 0, 0}, {3, 1, 0, 0, 0, -1},       {2, 1, 1, 0, 0, -1},
    };
    for (const Case& c : cases) {
        f0->controlKind = c.kind;
        g->wordF4 = c.stateWord;
        f0->word10E68 = c.fighterWord;
        f0->directionMaskA = c.mask;
        f0->byteVariables[54] = 0x55;
        f0->byteVariables[1] = 0x55;
        EXPECT_EQ(Eval({45, 1}), c.result) << (&c - cases);
        if (c.open < 0) {
            EXPECT_EQ(f0->byteVariables[54], 0x55) << (&c - cases);
            EXPECT_EQ(f0->byteVariables[1], 0x55) << (&c - cases);
        } else {
            EXPECT_EQ(f0->byteVariables[54], c.open) << (&c - cases);
            EXPECT_EQ(f0->byteVariables[1], 0) << (&c - cases);
        }
    }
    // Mode 2 latches byte variable 53 (the latch is byte variable 60); mode 3
    // does nothing.
    EXPECT_EQ(f0->byteVariables[60], 0);
    EXPECT_EQ(Eval({45, 2}), 0);
    EXPECT_EQ(f0->byteVariables[60], 1);
    f0->byteVariables[60] = 0;
    EXPECT_EQ(Eval({45, 3}), 0);
    EXPECT_EQ(f0->byteVariables[60], 0);
}

TEST_F(FighterConditionTest, MatchAndGameStateQuestionsAskTheirOwners) {
    GuestPtr<game::flow::GameState> game = game::flow::GetGameState();
    // Condition 58: the final match of the run (a one-match run is final at once).
    game->gameMode = 1;
    for (GuestPtr<FighterRecord> f : {f0, f1}) {
        f->progressIndex = 0;
        f->progressCount = 1;
    }
    EXPECT_EQ(Eval({58}), 1);
    game->gameMode = 7;
    EXPECT_EQ(Eval({58}), 0);
    // Condition 108: the game state's word +0x21C, its low 16 bits sign-extended.
    game->word21C = 0x00012345;
    EXPECT_EQ(Eval({108}), 0x2345);
    game->word21C = static_cast<int32_t>(0xFFFF8000u);
    EXPECT_EQ(Eval({108}), -32768);
}

TEST_F(FighterConditionTest, InputPatternConditionsUseTheCache) {
    f0->patternResults[7] = 0;        // set 0, pattern 7
    f0->patternResults[100 + 7] = 1;  // set 1
    EXPECT_EQ(Eval({44, 7}), 0);
    EXPECT_EQ(Eval({43, 7}), 1);
    EXPECT_EQ(Eval({43, 100}), 0);  // outside the table
    EXPECT_EQ(Eval({43, -1}), 0);
}

TEST_F(FighterConditionTest, PlayerOptionsInGameMode14) {
    auto g = game::flow::GetGameState();
    auto table = GetPlayerSetupTable();
    table->entries[0].mask = 0x00000006u;
    // Slot p1's word of entry i lies at entry +4 + 4 p1.
    Store32(kPlayerSetupTableAddress + 4 + 4 * 2, 0x00000002u);                             // entry 0, slot 2
    Store32(kPlayerSetupTableAddress + sizeof(PlayerSetupEntry) + 4 + 4 * 5, 0x00000001u);  // entry 1, slot 5
    g->gameMode = 13;
    EXPECT_EQ(Eval({119, 2}), 0);
    g->gameMode = 14;
    EXPECT_EQ(Eval({119, 2}), 1);  // mask 6 >> 0 & 2
    EXPECT_EQ(Eval({119, 3}), 0);
    EXPECT_EQ(Eval({120, 5}), 1);  // the opponent: mask 6 >> 1 = 3, & 1
    EXPECT_EQ(Eval({120, 2}), 0);
    EXPECT_EQ(Eval({119, 5}, -1, f1), 1);
    f0->fighterIndex = 33;  // a shift past 31 leaves no mask bits
    EXPECT_EQ(Eval({120, 5}, -1, f1), 0);
}

TEST_F(FighterConditionTest, MissingSlotOpponentOrRecordAnswerZero) {
    // The console reads through address 0 for these; here they answer 0.
    f0->currentSlot = GuestPtr<MotionSlot>();
    for (int16_t n : {8, 9, 10, 14, 15, 16, 31, 46, 65, 84}) EXPECT_EQ(Eval({n, 0, 0}), 0) << n;
    f0->currentSlot = FighterSlot(f0, 0);
    f1->byteVariables[0] = 0;
    f1->health = 1.0f;
    f0->opponent = GuestPtr<FighterRecord>();
    for (int16_t n : {28, 29, 35, 42, 48, 53, 55, 60, 63, 90, 93, 97, 98, 100, 104, 105, 111, 112, 113, 114, 118, 120})
        EXPECT_EQ(Eval({n, 0, 0}), 0) << n;
    f0->opponent = f1;
    EXPECT_EQ(Eval({29, 0}), 1);
    f0->link7C = GuestPtr<FighterLinkRecord>();
    EXPECT_EQ(Eval({89, 0}), 0);
    GuestPtr<FighterLinkRecord> link(Alloc(sizeof(FighterLinkRecord)));
    link->short7E = 0xFFFF;
    f0->link7C = link;
    f1->link7C = link;
    EXPECT_EQ(Eval({89, -1}), 1);
    EXPECT_EQ(Eval({90, -1}), 1);
    f0->params = GuestPtr<FighterParamRecord>();
    EXPECT_EQ(Eval({121, 0}), 0);
}

TEST_F(FighterConditionTest, TracksEndedCondition) {
    GuestPtr<MotionSlot> s = FighterSlot(f0, 0);
    GuestPtr<MotionTrack> a = FighterTrack(f0, 0), b = FighterTrack(f0, 1);
    s->tracks[0] = a;
    s->tracks[1] = b;
    struct Case {
        int16_t clipA, endA, clipB, endB;
        int32_t ended;
    };
    const Case cases[] = {{-1, 0, -1, 0, 1}, {3, 0, -1, 0, 0}, {3, 1, -1, 0, 1},
                          {3, 1, 4, 0, 0},   {3, 1, 4, -1, 1}, {-1, 0, 4, 0, 0}};
    for (const Case& c : cases) {
        a->clipId = c.clipA;
        a->endReached = c.endA;
        b->clipId = c.clipB;
        b->endReached = c.endB;
        EXPECT_EQ(Eval({10}), c.ended) << (&c - cases);
    }
    s->tracks[0] = GuestPtr<MotionTrack>();
    s->tracks[1] = GuestPtr<MotionTrack>();
    EXPECT_EQ(Eval({10}), 1);
}

TEST_F(FighterConditionTest, ReachedByAddressWithTheCommandArguments) {
    f0->byteVariables[9] = 42;
    record->words[0] = 11;
    record->words[1] = 9;
    EXPECT_EQ(CallGuest<int32_t>(GUEST_ADDRESS_OF(EvaluateFighterCondition), f0, 2, record), 42);
    EXPECT_EQ(GUEST_ADDRESS_OF(EvaluateFighterCondition), 0x820E5158u);
}

}  // namespace
