// The action routines of the computer opponent's action objects, frame by
// frame: what each writes through the generated-button latch and how its
// state moves; the walk of style 25; and the classes' tables through the
// style binding and the step.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "cpu_fixture.h"
#include "game/fight/records/fighter_variables.h"
#include "game/opponent/cpu_actions.h"
#include "game/opponent/cpu_sequence.h"
#include "game/opponent/cpu_step.h"
#include "game/opponent/cpu_session.h"

namespace game::opponent {
namespace {

using testing::CpuTest;

// The held word before a frame: still there afterwards, the routine wrote nothing.
constexpr uint32_t kNothing = 0xDEAD0000u;
constexpr int32_t kAnyState = -99;

// One frame's situation and what the routine should leave.
struct Tick {
    int16_t sv0 = 0;              // own short variable 0 (tests 2, 3, 4, 5, 9, 28, 29)
    std::vector<int> bytes = {};  // own byte variables raised (tests 6, 7, 11; 5, 15..20, 32)
    int16_t oppSv1 = 0;           // the opponent's short variable 1
    int16_t oppMotion = -1;       // the opponent's motion number (tests 18..22), -1 none
    uint32_t held = kNothing;     // the held pad word after the frame
    int32_t state = kAnyState;    // the routine's state word after the frame
    int16_t sv2 = 0;              // own short variable 2
    int16_t sv9 = 0;              // own short variable 9
    int32_t sceneState = 2;       // the scene state word
};

class ActionTest : public CpuTest {
protected:
    ActionTest() {
        CpuImageData& image = g_cpuImageData;
        image.motionRecordOffset = 0x4C04;  // places the tests choose
        image.motionNumberOffset = 0;
        image.windowStartOffset = 8;
        motion_ = Alloc(16);
        object = CpuActionObjectFor(kCpuWalkObjectStyle);
        Bind(object);
    }
    void Bind(GuestAddress at) {
        GuestPtr<CpuActionObject> o(at);
        o->fighter = f0.Address();
        o->opponent = f1.Address();
        for (auto& w : o->state) w = 0;
    }
    GuestPtr<CpuActionObject> Object() const { return GuestPtr<CpuActionObject>(object); }
    int32_t State() const { return Object()->state[1]; }
    int32_t Counter() const { return Object()->state[2]; }

    // The opponent's current motion: its number, window start and time.
    void SetOpponentMotion(int16_t number, int16_t windowStart = 0, float time = 0.0f) {
        if (number < 0) {
            Store32(f1.Address() + 0x4C04, 0);
            return;
        }
        Store32(f1.Address() + 0x4C04, motion_);
        Store16(motion_, static_cast<uint16_t>(number));
        Store16(motion_ + 8, static_cast<uint16_t>(windowStart));
        f1->slots[1].clock = time;
    }
    void Apply(const Tick& t) {
        for (int k = 0; k < 71; ++k) f0->byteVariables[k] = 0;
        for (int b : t.bytes) f0->byteVariables[b] = 1;
        f0->shortVariables[0] = t.sv0;
        f0->shortVariables[2] = t.sv2;
        f0->shortVariables[9] = t.sv9;
        f1->shortVariables[1] = t.oppSv1;
        // Motions whose window is already open, so the motion answer goes on.
        SetOpponentMotion(t.oppMotion, 0, 5.0f);
        game->sceneState = t.sceneState;
    }
    // Runs the routine once per tick, frames 100, 101, ...
    void Run(void (*routine)(GuestAddress), const std::vector<Tick>& ticks, const std::string& name) {
        uint32_t frame = 100;
        for (size_t i = 0; i < ticks.size(); ++i) {
            const Tick& t = ticks[i];
            Apply(t);
            SetFrame(frame++);
            f0->rawPadWords[0] = kNothing;
            routine(object);
            EXPECT_EQ(f0->rawPadWords[0], t.held) << name << " frame " << i;
            if (t.state != kAnyState) {
                EXPECT_EQ(State(), t.state) << name << " frame " << i;
            }
        }
    }

    GuestAddress object = 0;
    GuestAddress motion_ = 0;
};

// Own short variable 0 values that make a test hold.
constexpr int16_t kFree = 1;   // test 3
constexpr int16_t kBusy = 8;   // test 3 fails while short variable 0 is set
constexpr int16_t kTest2 = 3;  // test 2 (and 3)
constexpr int16_t kTest4 = 2;
constexpr int16_t kTest5 = 4;
constexpr int16_t kTest9 = 5;
constexpr int16_t kTest28 = 6;
constexpr int16_t kTest29 = 7;
// Own byte variables.
constexpr int kTest6 = 2, kTest7 = 3;
// Opponent motion numbers: test 20 alone (65 is also 18), test 21, 19 (and 20), 22.
constexpr int16_t kMotion20 = 65, kMotion21 = 3, kMotion19 = 27, kMotion22 = 129, kMotionNone = 200;

// ---- stateless routines -----------------------------------------------------------------

TEST_F(ActionTest, StatelessRoutinesWriteOrKeepTheLastButtons) {
    struct Case {
        void (*routine)(GuestAddress);
        const char* name;
        std::vector<Tick> ticks;
    };
    const std::vector<Case> cases = {
        {CpuActionWaitStep,
         "WaitStep",
         {{.sv0 = kBusy, .held = 0x40, .state = 0}, {.sv0 = kFree, .held = 0, .state = 0}, {.held = 0, .state = 0}}},
        {CpuActionPress40UnlessTest2, "Press40", {{.held = 0x40}, {.sv0 = kTest2}}},
        {CpuActionPressDir6UnlessTest2, "Dir6", {{.held = 0x440}, {.sv0 = kTest2}}},
        {CpuActionPressDir4UnlessTest2, "Dir4", {{.held = 0x840}, {.sv0 = kTest2}}},
        {CpuActionHoldUp40, "Up40", {{.held = 0x2040}, {.bytes = {32}}}},
        {CpuActionHoldUpDir6And40, "Up6", {{.held = 0x2440}, {.bytes = {32}}}},
        {CpuActionHoldUpDir4And40, "Up4", {{.held = 0x2840}, {.bytes = {32}}}},
        {CpuActionAnswerTests20And21,
         "Answer20And21",
         {{.oppMotion = kMotion20, .held = 0x40},
          {.oppMotion = kMotion21, .held = 0x1040},
          {.oppMotion = kMotionNone, .held = 0},
          {.held = 0},
          {.bytes = {kTest7}, .held = 0x40}}},
        {CpuActionAnswerTests19And18,
         "Answer19And18",
         {{.oppMotion = kMotion19, .held = 0x40},
          {.oppMotion = 73, .held = 0x1040},  // test 18 (and 20)
          {.oppMotion = kMotion21, .held = 0x1040},
          {.oppMotion = kMotionNone, .held = 0},
          {.bytes = {kTest7}, .held = 0x40}}},
        {CpuActionAnswerOpponentMotion,
         "AnswerMotion",
         {{.bytes = {kTest7}, .oppMotion = kMotion21, .held = 0x40},
          {.held = 0},  // no motion
          {.oppMotion = kMotion21, .held = 0x840},
          {.oppMotion = kMotion20, .held = 0x440},  // test 20 without 19
          {.oppMotion = kMotion22, .held = 0x440},
          {.oppMotion = kMotionNone}}},
    };
    for (const Case& c : cases) {
        Bind(object);
        Run(c.routine, c.ticks, c.name);
    }
}

TEST_F(ActionTest, TwoWritesInOneFrameMakeTheSecondANewPress) {
    Apply({.bytes = {kTest7}, .oppMotion = kMotion21});
    SetFrame(200);
    CpuActionAnswerTests20And21(object);
    EXPECT_EQ(f0->rawPadWords[0], 0x40u);
    EXPECT_EQ(f0->rawPadWords[1], 0x40u);  // pressed, though 0x1040 was written just before
    f0->byteVariables[kTest7] = 0;
    SetFrame(201);
    CpuActionAnswerTests20And21(object);
    EXPECT_EQ(f0->rawPadWords[0], 0x1040u);
    EXPECT_EQ(f0->rawPadWords[1], 0x1000u);  // the next frame: 0x40 was held, 0x1000 is new
}

TEST_F(ActionTest, TheMotionAnswerWaitsForTheWindowAndDrawsOnlyOnTest19) {
    // Window start 10: a time of 7.9 truncates to 7 < 8 (nothing yet: 0).
    Apply({});
    SetFrame(300);
    SetOpponentMotion(kMotion19, 10, 7.9f);
    CpuActionAnswerOpponentMotion(object);
    EXPECT_EQ(f0->rawPadWords[0], 0u);
    // A NaN time counts as the most negative frame: still before the window.
    SetOpponentMotion(kMotion19, 10, std::numeric_limits<float>::quiet_NaN());
    CpuActionAnswerOpponentMotion(object);
    EXPECT_EQ(f0->rawPadWords[0], 0u);
    // At 8.0 the window is near: test 19 holds, so one draw of two chooses.
    SetOpponentMotion(kMotion19, 10, 8.0f);
    const std::vector<int32_t> draws = NextInts(2, 1);
    CpuActionAnswerOpponentMotion(object);
    EXPECT_EQ(f0->rawPadWords[0], draws[0] != 0 ? 0x840u : 0x440u);
    EXPECT_EQ(CpuData()->roundRobinInt, 1);
    // Test 20 without 19 takes no draw.
    SetOpponentMotion(kMotion20, 10, 9.0f);
    CpuActionAnswerOpponentMotion(object);
    EXPECT_EQ(f0->rawPadWords[0], 0x440u);
    EXPECT_EQ(CpuData()->roundRobinInt, 1);
}

// ---- chains and holds -------------------------------------------------------------------

TEST_F(ActionTest, DownPressChainFrameByFrame) {
    Run(CpuActionDownPressChain,
        {
            {.sv0 = kBusy, .held = 0x40, .state = 0},             // waits while not free
            {.sv0 = kFree, .held = 0, .state = 1},                // free: release
            {.held = 0x1040, .state = 1},                         // presses until test 5
            {.sv0 = kTest5, .held = 0x1040, .state = 2},          //
            {.held = 0x1000, .state = 2},                         // holds down until test 4
            {.sv0 = kTest4, .held = 0x1000, .state = 3},          //
            {.sv0 = kTest4, .state = 3},                          // waits for test 4 to end
            {.state = 0},                                         //
            {.sv0 = kFree, .held = 0, .state = 1},                // and starts over
            {.bytes = {18}, .oppSv1 = 0, .held = 0, .state = 0},  // a raised flag cuts it
        },
        "DownPressChain");
    // The flag does not cut while the opponent's short variable 1 is 1.
    Object()->state[1] = 1;
    Run(CpuActionDownPressChain, {{.bytes = {16}, .oppSv1 = 1, .held = 0x1040, .state = 1}}, "DownPressChain");
}

TEST_F(ActionTest, HoldChainsFrameByFrame) {
    struct Case {
        void (*routine)(GuestAddress);
        const char* name;
        std::vector<Tick> ticks;
    };
    const std::vector<Case> cases = {
        {CpuActionDownHoldChain,
         "DownHoldChain",
         {{.sv0 = kFree, .held = 0, .state = 1},
          {.held = 0x1040, .state = 1},
          {.sv0 = kTest5, .bytes = {kTest6}, .held = 0x1040, .state = 2},
          {.sv0 = kTest5, .held = 0x1040, .state = 2},
          {.held = 0x1040, .state = 0},
          {.sv0 = kBusy, .held = 0x40, .state = 0}}},
        {CpuActionDir6HoldChain,
         "Dir6HoldChain",
         {{.held = 0, .state = 1},
          {.held = 0x400, .state = 1},
          {.sv0 = kTest9, .held = 0x400, .state = 2},
          {.sv0 = kTest9, .held = 0x400, .state = 2},
          {.held = 0x400, .state = 0}}},
        {CpuActionDir4HoldChain,
         "Dir4HoldChain",
         {{.held = 0, .state = 1}, {.sv0 = kTest9, .held = 0x800, .state = 2}, {.held = 0x800, .state = 0}}},
        {CpuActionDownHoldWhileTest9,
         "DownHoldWhileTest9",
         {{.held = 0, .state = 1},
          {.held = 0x1000, .state = 1},
          {.sv0 = kTest9, .held = 0x1000, .state = 2},
          {.sv0 = kTest9, .bytes = {17}, .held = 0, .state = 2},  // cut, state kept
          {.held = 0x1000, .state = 0},
          {.held = 0, .state = 1},
          {.sv0 = kTest9, .bytes = {kTest6}, .held = 0, .state = 0}}},  // test 6 releases in state 1
        {CpuActionUpHoldWhileTest9,
         "UpHoldWhileTest9",
         {{.held = 0, .state = 1}, {.sv0 = kTest9, .held = 0x2000, .state = 2}, {.held = 0x2000, .state = 0}}},
    };
    for (const Case& c : cases) {
        Bind(object);
        Run(c.routine, c.ticks, c.name);
    }
}

// ---- taps -------------------------------------------------------------------------------

TEST_F(ActionTest, TapsPressForExactlyOneFrame) {
    struct Case {
        void (*routine)(GuestAddress);
        uint32_t button;
    };
    for (const Case& c :
         {Case{CpuActionTapButton200, 0x200}, Case{CpuActionTapButton100, 0x100}, Case{CpuActionTapButton20, 0x20}}) {
        Bind(object);
        const std::string name = "tap " + std::to_string(c.button);
        Run(c.routine,
            {
                {.sv0 = kBusy, .held = 0x40, .state = 0},
                {.held = 0, .state = 1},
                {.held = c.button, .state = 2},
                {.held = 0, .state = 2, .sv2 = 4},  // released until short variable 2 is 0
                {.held = 0, .state = 0},
                {.held = 0, .state = 1},
                {.bytes = {20}, .held = 0, .state = 2},  // the check cuts the press, the state goes on
                {.held = 0, .state = 0},
            },
            name);
    }
}

TEST_F(ActionTest, TapButton100WaitsForTheFight) {
    Object()->state[1] = 1;
    Run(CpuActionTapButton100,
        {{.held = 0, .state = 0, .sceneState = 3},
         {.held = 0, .state = 0, .sceneState = 3},
         {.held = 0, .state = 1},
         {.held = 0x100, .state = 2}},
        "TapButton100");
}

TEST_F(ActionTest, TapRandomPairFrameByFrame) {
    const std::vector<int32_t> draws = NextInts(2, 1);
    const uint32_t pair = draws[0] != 0 ? 0x140u : 0x240u;
    Run(CpuActionTapRandomPair,
        {
            {.held = 0, .state = 1},
            {.held = pair, .state = 2},
            {.state = 2, .sv2 = 1},                               // holds the pair (nothing new written)
            {.bytes = {27, 0}, .held = 0, .state = 3, .sv2 = 1},  // test 11
            {.bytes = {27, 0}, .state = 3, .sv2 = 1},
            {.held = 0, .state = 0},  // test 11 ended
            {.held = 0, .state = 1},
        },
        "TapRandomPair");
    // From state 2: test 7 releases; a raised byte variable 15 cuts (the check's wider variant).
    Object()->state[1] = 2;
    Run(CpuActionTapRandomPair, {{.bytes = {kTest7}, .held = 0, .state = 0, .sv2 = 1}}, "TapRandomPair test 7");
    Object()->state[1] = 2;
    Run(CpuActionTapRandomPair, {{.bytes = {15}, .held = 0, .state = 2, .sv2 = 1}}, "TapRandomPair flag 15");
    Object()->state[1] = 2;
    Run(CpuActionTapRandomPair, {{.held = 0, .state = 0, .sv2 = 0}}, "TapRandomPair short 2");
}

TEST_F(ActionTest, TapThenWaitForVariable5) {
    struct Case {
        void (*routine)(GuestAddress);
        uint32_t direction;
    };
    for (const Case& c :
         {Case{CpuActionTapUpThenWaitVariable5, 0x2000}, Case{CpuActionTapDownThenWaitVariable5, 0x1000}}) {
        Bind(object);
        const std::string name = "tap then wait " + std::to_string(c.direction);
        Run(c.routine,
            {{.held = 0, .state = 1},
             {.held = c.direction, .state = 2},
             {.held = 0, .state = 2},
             {.bytes = {5}, .held = 0, .state = 3},
             {.bytes = {5}, .held = 0, .state = 3},
             {.held = 0, .state = 0}},
            name);
        EXPECT_EQ(Counter(), 1) << name;
        // Without byte variable 5 it gives up when the counter passes 60.
        Object()->state[1] = 2;
        Object()->state[2] = 0;
        std::vector<Tick> wait(60, Tick{.held = 0, .state = 2});
        wait.push_back({.held = 0, .state = 0});
        Run(c.routine, wait, name + " gives up");
    }
}

// ---- the variable-29 signals ------------------------------------------------------------

TEST_F(ActionTest, SignalVariable29SetsAndWaits) {
    struct Case {
        void (*routine)(GuestAddress);
        int16_t value;
        int16_t test;
    };
    for (const Case& c : {Case{CpuActionSignalVariable29A, 1, kTest28}, Case{CpuActionSignalVariable29B, 2, kTest29}}) {
        Bind(object);
        const std::string name = "signal " + std::to_string(c.value);
        f0->shortVariables[29] = 0;
        Run(c.routine, {{.held = 0, .state = 1}, {.held = 0, .state = 2}}, name);
        EXPECT_EQ(f0->shortVariables[29], c.value) << name;
        Run(c.routine,
            {{.sv0 = c.test, .held = 0, .state = 3}, {.sv0 = c.test, .held = 0, .state = 3}, {.held = 0, .state = 0}},
            name);
        // Nothing at all while the opponent's byte variable 51 is set.
        f1->byteVariables[51] = 1;
        Run(c.routine, {{.sv0 = kBusy, .state = 0}}, name + " held off");
        f1->byteVariables[51] = 0;
    }
}

TEST_F(ActionTest, SignalVariable29GivesUpAfterSixtyOneFrames) {
    Object()->state[1] = 2;
    std::vector<Tick> wait(60, Tick{.held = 0, .state = 2});
    wait.push_back({.held = 0, .state = 0});
    Run(CpuActionSignalVariable29A, wait, "give up");
    EXPECT_EQ(Counter(), 0);
}

// ---- watching short variable 9 ----------------------------------------------------------

TEST_F(ActionTest, WatchVariable9StaysNinetyOneFramesThenReturns) {
    Run(CpuActionWatchVariable9,
        {{.bytes = {kTest7}, .held = 0x40, .state = 0},
         {.oppMotion = kMotion21, .held = 0x840, .state = 0},  // the motion answer
         {.oppMotion = kMotion21, .state = 1, .sv9 = 20}},     // nothing written, state 1
        "watch");
    std::vector<Tick> stay(90, Tick{.state = 1, .sv9 = 20});
    stay.push_back({.state = 0, .sv9 = 20});
    Run(CpuActionWatchVariable9, stay, "stay");
    EXPECT_EQ(Counter(), 0);
}

TEST_F(ActionTest, WatchVariable9KeepsItsCounterThroughState2AndTapsARandomButton) {
    Object()->state[1] = 1;
    Run(CpuActionWatchVariable9, std::vector<Tick>(10, Tick{.state = 1, .sv9 = 20}), "count");
    Run(CpuActionWatchVariable9, {{.state = 2}}, "leave");
    const std::vector<int32_t> draws = NextInts(3, 1);
    const uint32_t button = draws[0] == 1 ? 0x100u : draws[0] == 2 ? 0x20u : 0x200u;
    Run(CpuActionWatchVariable9, {{.held = button, .state = 0}}, "tap");
    EXPECT_EQ(Counter(), 10);
    // The next stay is shorter by what the counter kept.
    Object()->state[1] = 1;
    std::vector<Tick> stay(80, Tick{.state = 1, .sv9 = 20});
    stay.push_back({.state = 0, .sv9 = 20});
    Run(CpuActionWatchVariable9, stay, "shorter stay");
}

// ---- answers after a wait ---------------------------------------------------------------

TEST_F(ActionTest, WaitThenAnswer) {
    Run(CpuActionWaitThenAnswer,
        {{.held = 0, .state = 1},
         {.state = 1},                              // nothing written in state 1
         {.bytes = {19}, .oppSv1 = 1, .state = 1},  // the opponent's short variable 1 holds it back
         {.bytes = {19}, .state = 2},
         {.oppMotion = kMotion20, .held = 0x40, .state = 2},
         {.oppMotion = kMotion21, .held = 0x1040, .state = 2},
         {.state = 2},
         {.oppSv1 = 1, .held = 0, .state = 0}},
        "WaitThenAnswer");
    Object()->state[1] = 1;
    Run(CpuActionWaitThenAnswer, {{.bytes = {kTest7}, .state = 2}}, "WaitThenAnswer test 7");
}

TEST_F(ActionTest, DownThenAnswer) {
    Run(CpuActionDownThenAnswer,
        {{.held = 0, .state = 1},
         {.held = 0x1040, .state = 1},
         {.sv0 = kTest5, .held = 0x1040, .state = 2},
         {.bytes = {kTest6}, .held = 0x1000, .state = 2},
         {.bytes = {kTest6, 16}, .state = 3},  // a raised flag: nothing written, answer next
         {.oppMotion = kMotion21, .held = 0x1040, .state = 3},
         {.oppSv1 = 1, .held = 0, .state = 0}},
        "DownThenAnswer");
    // Test 6 ending sends state 2 back to waiting.
    Object()->state[1] = 2;
    Run(CpuActionDownThenAnswer, {{.held = 0x1000, .state = 0}}, "DownThenAnswer test 6");
}

// ---- the walk of style 25 ---------------------------------------------------------------

constexpr uint32_t kDirections[8] = {0x0400, 0x1400, 0x1000, 0x1800, 0x0800, 0x2800, 0x2000, 0x2400};

TEST_F(ActionTest, RandomDirectionsAreTheEightKeypadDirections) {
    for (int i = 0; i < 24; ++i) {
        const int32_t n = NextInts(8, 1)[0];
        PickRandomCpuDirection(object);
        EXPECT_EQ(CpuWalkDirection(object), kDirections[n]) << n;
    }
    CpuActionStartClearDirection(object);
    EXPECT_EQ(CpuWalkDirection(object), 0u);
}

TEST_F(ActionTest, RandomWalkFrameByFrame) {
    CpuWalkDirection(object) = 0;
    Run(CpuActionRandomWalk, {{.sv0 = kBusy, .held = 0x40, .state = 0}}, "walk wait");
    int32_t n = NextInts(8, 1)[0];
    Run(CpuActionRandomWalk, {{.state = 1}}, "walk pick");
    EXPECT_EQ(CpuWalkDirection(object), kDirections[n]);
    Run(CpuActionRandomWalk, {{.held = kDirections[n], .state = 1}}, "walk");
    // Test 9 in state 1: a new direction, written at once.
    n = NextInts(8, 1)[0];
    Run(CpuActionRandomWalk, {{.sv0 = kTest9, .held = kDirections[n], .state = 2}}, "walk state 2");
    EXPECT_EQ(Counter(), 0);
    // State 2 counts while test 9 holds: the draw of 30 against the counter.
    for (int i = 0; i < 3; ++i)
        Run(CpuActionRandomWalk, {{.sv0 = kTest9, .held = kDirections[n], .state = 2}}, "count");
    EXPECT_EQ(Counter(), 3);
    // A counter past draw + 60 draws a direction that is written next frame.
    Object()->state[2] = 100;
    const int32_t next = Peek([] {
        RandomIntRoundRobin(30);
        return RandomIntRoundRobin(8);
    });
    Run(CpuActionRandomWalk, {{.sv0 = kTest9, .held = kDirections[n], .state = 2}}, "redraw");
    EXPECT_EQ(Counter(), 0);
    Run(CpuActionRandomWalk, {{.sv0 = kTest9, .held = kDirections[next], .state = 2}}, "redrawn");
    // Test 9 ending returns to state 0; a raised flag cuts the write.
    Run(CpuActionRandomWalk, {{.bytes = {17}, .held = 0, .state = 0}}, "end");
    // Test 6 in state 1 releases.
    Object()->state[1] = 1;
    Run(CpuActionRandomWalk, {{.bytes = {kTest6}, .held = 0, .state = 0}}, "test 6");
    // Outside the fight: 0 and state 0.
    Object()->state[1] = 2;
    Run(CpuActionRandomWalk, {{.held = 0, .state = 0, .sceneState = 5}}, "outside the fight");
}

// ---- guards -----------------------------------------------------------------------------

TEST_F(ActionTest, AnObjectWithoutAFighterWritesNothing) {
    // An object never bound: a write would go to the null page, which faults.
    GuestPtr<CpuActionObject> o = Object();
    o->fighter = 0;
    o->state[1] = 1;
    for (void (*routine)(GuestAddress) :
         {CpuActionWaitStep, CpuActionDownPressChain, CpuActionTapButton200, CpuActionRandomWalk,
          CpuActionSignalVariable29A, CpuActionWatchVariable9, CpuActionDownThenAnswer, CpuActionHoldUp40})
        routine(object);
    EXPECT_EQ(o->state[1], 1);
}

TEST_F(ActionTest, AnObjectWithoutAnOpponentReadsItsTestsAsNotHolding) {
    // Bound while the fighter had no opponent: the opponent's side reads 0.
    Object()->opponent = 0;
    Run(CpuActionAnswerTests20And21, {{.held = 0}}, "answer");
    Run(CpuActionAnswerOpponentMotion, {{.held = 0}}, "motion");
    Run(CpuActionSignalVariable29A, {{.held = 0, .state = 1}}, "signal");
    Object()->state[1] = 1;
    Run(CpuActionDownPressChain, {{.bytes = {16}, .held = 0, .state = 0}}, "cut");
}

// ---- the classes' tables through the binding and the step --------------------------------

TEST_F(ActionTest, ClassTablesHoldTheStartsAndTheKnownUpdates) {
    CpuImageData& image = g_cpuImageData;
    image.actionClassWords[0] = 0x82000800;  // a class whose table place the image gives
    image.actionUpdateRoutines[1] = GUEST_ADDRESS_OF(CpuActionHoldUp40);
    PlaceCpuActionClassTables();
    EXPECT_EQ(image.actionClassWords[0], 0x82000800u);
    EXPECT_EQ(Load32(0x82000800), GUEST_ADDRESS_OF(CpuActionStartNothing));
    EXPECT_EQ(Load32(0x82000804), 0u);  // not known
    for (int i = 1; i < kCpuActionObjectCount; ++i) {
        const GuestAddress table = image.actionClassWords[i];
        EXPECT_EQ(table, kCpuActionClassTables + 8u * i);
        const bool walk = kCpuActionStyles[i] == 25;
        EXPECT_EQ(Load32(table),
                  walk ? GUEST_ADDRESS_OF(CpuActionStartClearDirection) : GUEST_ADDRESS_OF(CpuActionStartNothing))
            << i;
        if (walk) {
            EXPECT_EQ(Load32(table + 4), GUEST_ADDRESS_OF(CpuActionRandomWalk));
        }
    }
    EXPECT_EQ(Load32(image.actionClassWords[1] + 4), GUEST_ADDRESS_OF(CpuActionHoldUp40));
}

TEST_F(ActionTest, BindingStyle25StartsTheWalkAndTheStepRunsIt) {
    PlaceCpuActionClassTables();
    for (int i = 0; i < kCpuActionObjectCount; ++i)
        Store32(CpuActionObjectFor(kCpuActionStyles[i]), g_cpuImageData.actionClassWords[i]);
    const GuestAddress walker = CpuActionObjectFor(25);
    CpuWalkDirection(walker) = 0x1234;
    GuestPtr<CpuActionObject>(walker)->state[1] = 7;
    f0->controlMode = 25;
    LoadCpuPresets(0);
    EXPECT_EQ(CpuPresetBlockOf(0)->currentAction, walker);
    EXPECT_EQ(CpuWalkDirection(walker), 0u);  // Start cleared it
    EXPECT_EQ(GuestPtr<CpuActionObject>(walker)->state[1], 0);
    // Frame by frame through the step: free, so a direction is drawn and then walked.
    game->sceneState = 2;
    f0->shortVariables[0] = 0;
    const int32_t n = NextInts(8, 1)[0];
    SetFrame(500);
    RunCpuStep(CpuPresetBlockOf(0).Address(), f0.Address());
    EXPECT_EQ(GuestPtr<CpuActionObject>(walker)->state[1], 1);
    SetFrame(501);
    RunCpuStep(CpuPresetBlockOf(0).Address(), f0.Address());
    EXPECT_EQ(f0->rawPadWords[0], kDirections[n]);
    EXPECT_EQ(f0->rawPadWords[1], kDirections[n]);
    SetFrame(502);
    RunCpuStep(CpuPresetBlockOf(0).Address(), f0.Address());
    EXPECT_EQ(f0->rawPadWords[1], 0u);  // held, not pressed again
}

TEST_F(ActionTest, AnotherStyleStartsWithNothingAndRunsTheUpdateTheImageNames) {
    const int index = 2;  // style 7
    g_cpuImageData.actionUpdateRoutines[index] = GUEST_ADDRESS_OF(CpuActionPressDir6UnlessTest2);
    PlaceCpuActionClassTables();
    const GuestAddress o7 = CpuActionObjectFor(7);
    Store32(o7, g_cpuImageData.actionClassWords[index]);
    f0->controlMode = 7;
    LoadCpuPresets(0);
    EXPECT_EQ(GuestPtr<CpuActionObject>(o7)->fighter, f0.Address());
    SetFrame(600);
    RunCpuStep(CpuPresetBlockOf(0).Address(), f0.Address());
    EXPECT_EQ(f0->rawPadWords[0], 0x440u);
}

}  // namespace
}  // namespace game::opponent
