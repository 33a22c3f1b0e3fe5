// The per-frame step: the style dispatch, the generated-button latch, the pad
// words from the command words, the think dispatcher's timers and button
// sequences frame by frame, and the binding of action objects.
#include <gtest/gtest.h>

#include "cpu_fixture.h"
#include "edge_query.h"
#include "game/fight/records/fighter_variables.h"
#include "game/opponent/cpu_step.h"
#include "support/fake_routine.h"

namespace game::opponent {
namespace {

using guest::testing::FakeRoutine;
using testing::CpuTest;

// ---- pad words from the command words -------------------------------------------------

TEST_F(CpuTest, PadWordsFromTheCommandWords) {
    struct Case {
        uint32_t command;
        int32_t direction, enabled;
        uint32_t a, b;
        int32_t enabledAfter;
    };
    const Case cases[] = {
        {0, 9, 0, 0x2800, 0, 0},
        {0x2000, 4, 1, 0x0440, 0, 0},
        {0x4000, 2, 1, 0x0840, 0, 0},
        {0x0040 | 0x0010, 0, 0, 0x2040, 0, 0},
        {0x0100 | 0x0800, 0, 1, 0, 0x09, 1},
        {0x0100 | 0x0800, 0, 0, 0, 0, 0},
        {0x0080, 1, 0, 0x1040, 0, 0},
        {0x8000, 0, 0, 0x2040, 0, 0},
        {0x10000, 0, 0, 0x1040, 0, 0},
        {0x0600, 0x106, 1, 0x1400, 0x06, 1},
    };
    const GuestAddress out = Alloc(8);
    for (const Case& c : cases) {
        r0->commandButtons = c.command;
        r0->moveDirection = c.direction;
        r0->actionButtonsEnabled = c.enabled;
        Store32(out, 0xDEAD);
        ComposeCpuPadWords(r0.Address(), out, out + 4);
        EXPECT_EQ(Load32(out), c.a) << std::hex << c.command;
        EXPECT_EQ(Load32(out + 4), c.b) << std::hex << c.command;
        EXPECT_EQ(r0->actionButtonsEnabled, c.enabledAfter) << std::hex << c.command;
    }
}

// ---- the generated-button latch ---------------------------------------------------------

TEST_F(CpuTest, GeneratedButtonsPressOnceUnlessAFrameWasSkipped) {
    const GuestAddress latch = r0.Address();
    f0->buttonsA = 0x77;
    SetFrame(100);
    WriteGeneratedButtons(latch, f0.Address(), 0x100);
    EXPECT_EQ(f0->rawPadWords[0], 0x100u);
    EXPECT_EQ(f0->rawPadWords[1], 0x100u);
    SetFrame(101);
    WriteGeneratedButtons(latch, f0.Address(), 0x100);
    EXPECT_EQ(f0->rawPadWords[1], 0u);
    SetFrame(103);  // frame 102 skipped
    WriteGeneratedButtons(latch, f0.Address(), 0x100);
    EXPECT_EQ(f0->rawPadWords[1], 0x100u);
    EXPECT_EQ(r0->latch.frameStamp[0], 103u);
    EXPECT_EQ(f0->buttonsA, 0x77u);  // the button words are left alone
    // The stamps are per fighter number.
    SetFrame(104);
    WriteGeneratedButtons(latch, f1.Address(), 0x300);
    EXPECT_EQ(f1->rawPadWords[1], 0x300u);
    EXPECT_EQ(r0->latch.frameStamp[1], 104u);
}

// ---- the style dispatch ------------------------------------------------------------------

class StepTest : public CpuTest {
protected:
    StepTest() {
        game->sceneState = 5;  // outside the fight: the think path writes empty pads
        f1->rawPadWords[0] = 0x11, f1->rawPadWords[1] = 0x22, f1->buttonsA = 0x3, f1->buttonsB = 0x4;
    }
    void Dirty() { f0->rawPadWords[0] = 0xAA, f0->rawPadWords[1] = 0xBB, f0->buttonsA = 0xC, f0->buttonsB = 0xD; }
    bool Untouched() const {
        return f0->rawPadWords[0] == 0xAAu && f0->rawPadWords[1] == 0xBBu && f0->buttonsA == 0xCu &&
               f0->buttonsB == 0xDu;
    }
    GuestAddress Block() const { return CpuPresetBlockOf(0).Address(); }
};

TEST_F(StepTest, StylesChooseThePath) {
    FakeRoutine<void(GuestAddress, GuestAddress)> update(0x92000010);
    const GuestAddress object = PlaceObject(PlaceVtable({0x92000000, 0x92000010}), 36);
    CpuPresetBlockOf(0)->currentAction = object;
    for (int32_t style : {3, 44, 62}) {
        Dirty();
        f0->controlMode = style;
        RunCpuStep(Block(), f0.Address());
        EXPECT_EQ(f0->rawPadWords[0], 0u) << style;
        EXPECT_EQ(f0->buttonsA, 0u) << style;
    }
    Dirty();
    f0->controlMode = 4;
    RunCpuStep(Block(), f0.Address());
    EXPECT_EQ(f0->rawPadWords[0], 0x11u);
    EXPECT_EQ(f0->rawPadWords[1], 0x22u);
    EXPECT_EQ(f0->buttonsA, 0x3u);
    EXPECT_EQ(f0->buttonsB, 0x4u);
    for (int32_t style : {41, 0, 1, 2, 17, 18, 29, 30, 35, 36, 39, 40, 42, 43, 63, 200, -1}) {
        Dirty();
        f0->controlMode = style;
        RunCpuStep(Block(), f0.Address());
        EXPECT_TRUE(Untouched()) << style;
    }
    EXPECT_EQ(update.callCount(), 0u);
    for (int32_t style : {5, 16, 19, 28, 31, 34, 37, 38}) {
        Dirty();
        f0->controlMode = style;
        RunCpuStep(Block(), f0.Address());
        EXPECT_TRUE(Untouched()) << style;
    }
    ASSERT_EQ(update.callCount(), 8u);
    EXPECT_EQ(std::get<0>(update.calls()[0]), object);
    EXPECT_EQ(std::get<1>(update.calls()[0]), f0.Address());
}

TEST_F(StepTest, AStyleChangeClearsTheChangeWord) {
    GuestPtr<CpuPresetBlock> b = CpuPresetBlockOf(0);
    f0->controlMode = 41;
    RunCpuStep(Block(), f0.Address());
    b->styleChange[0] = 5;
    RunCpuStep(Block(), f0.Address());
    EXPECT_EQ(b->styleChange[0], 5);
    f0->controlMode = 0;
    RunCpuStep(Block(), f0.Address());
    EXPECT_EQ(b->styleChange[0], 0);
    EXPECT_EQ(b->previousStyle[0], 0);
}

TEST_F(StepTest, OutsideTheFightThePadsAreEmpty) {
    f0->controlMode = 3;
    game->sceneState = 2;
    CpuData()->game.muteWord = 1;
    r0->commandButtons = 0x40;
    Dirty();
    RunCpuStep(Block(), f0.Address());
    EXPECT_EQ(f0->rawPadWords[0], 0u);
    EXPECT_EQ(f0->rawPadWords[1], 0u);
    EXPECT_EQ(f0->buttonsA, 0u);
    EXPECT_EQ(f0->buttonsB, 0u);
}

// ---- the think dispatcher frame by frame ----------------------------------------------------

class DispatcherTest : public CpuTest {
protected:
    DispatcherTest() {
        game->sceneState = 2;
        f0->controlMode = 3;
        f0->cpuDataLoaded = 1;
        f0->shortVariables[22] = 30;  // no movement choice
        r0->thinkCountdown = 10;      // no attack roll
        g_cpuImageData.opponentWindowTime = 100.0f;
        // The opponent has health left: no pause bit from the state flags.
        f1->health = 1.0f;
    }
    int32_t Think() { return RunCpuThinkDispatcher(r0.Address()); }

    testing::EdgeQuery edge{f0};
};

TEST_F(DispatcherTest, CountdownFromSeventyEndsAtOnce) {
    r0->thinkCountdown = 70;
    Think();
    EXPECT_EQ(r0->thinkCountdown, 0);
    r0->thinkCountdown = 15;
    for (int expected : {14, 13, 12}) {
        Think();
        EXPECT_EQ(r0->thinkCountdown, expected);
    }
}

TEST_F(DispatcherTest, ReadersAndDecisionInOrder) {
    // A running retreat (tactic 6) answers 2 while nothing releases it.
    r0->tactic = 6;
    r0->thinkCountdown = 0;
    f0->shortVariables[22] = 0;  // not busy
    // The attack roll: row 0, column 4 for band 3 and 17 for the opponent's
    // guard, far above every draw; nothing is bound, so it starts nothing.
    g_cpuImageData.attackParams[0][4] = 3.0f;
    g_cpuImageData.attackParams[0][17] = 5.0f;
    g_cpuImageData.attackStartValue = 0.5f;
    // What the readers see: the distance band, the opponent's guard, its motion.
    const GuestAddress limits = Alloc(20 * 4);
    for (int k = 0; k < 4; ++k) StoreFloat(limits + 20 * 3 + 4 * k, 1.0f + k);
    g_cpuImageData.bandLimitTable = limits;
    f0->characterNumber = 3;
    f0->fighterDistance = 2.5f;
    f1->byteVariables[3] = 1;
    f1->slots[1].motionId = 12;
    r0->previousMotionNumber = -1;
    EXPECT_EQ(Think(), 0);
    EXPECT_EQ(r0->distanceBand, 3);
    EXPECT_EQ(r0->opponentStateFlags, 0x80u);
    EXPECT_EQ(r0->opponentMotionChanged, 1);
    EXPECT_EQ(r0->previousMotionNumber, 12);
    // The edge probe ran its ring once; the roll summed decision 2's start
    // value and the two columns, and got as far as enabling the buttons.
    EXPECT_EQ(r0->edgeProbeDone, 1);
    EXPECT_EQ(edge.probes.size(), 8u);
    EXPECT_EQ(r0->decisionResult, 2);
    EXPECT_FLOAT_EQ(r0->attackChance, 8.5f);
    EXPECT_EQ(r0->actionButtonsEnabled, 1);
    // Without bound data the decision counts as 0; result 4 ends the step.
    f0->cpuDataLoaded = 0;
    Think();
    EXPECT_EQ(r0->decisionResult, 0);
    EXPECT_FLOAT_EQ(r0->attackChance, 8.0f);
    f0->cpuDataLoaded = 1;
    // A re-decision with the recovery punish drawn answers 4 (no sequence
    // fits without data); it ends the step.
    r0->redecideFlag = 1;
    r0->opponentMotionChanged = 0;  // no redraw (RunCpuThink clears it each frame)
    r0->attackChance = -1.0f;
    EXPECT_EQ(Think(), 1);
    EXPECT_EQ(r0->decisionResult, 4);
    EXPECT_FLOAT_EQ(r0->attackChance, -1.0f);  // no roll in the step that ended early
    // A running sequence takes the step: its input word is held.
    const GuestAddress words = Alloc(8);
    Store32(words, 0x00010100);  // input: direction 8
    Store32(words + 4, 3);
    r0->sequenceWords = words;
    r0->sequenceLength = 2;
    r0->sequenceCursor = 0;
    r0->sequencePhase = 1;
    EXPECT_EQ(Think(), 1);
    EXPECT_EQ(r0->inputMask, 0x2000u);
    EXPECT_EQ(f0->rawPadWords[0], 0x2000u);
}

TEST_F(DispatcherTest, HoldCheckFiresOnceTheCounterPassesTheDraw) {
    f0->byteVariables[3] = 1;
    const std::vector<int32_t> draws = NextInts(30, 80);
    int fired = -1;
    for (int step = 1; step <= 80 && fired < 0; ++step) {
        r0->thinkCountdown = 0;
        const uint32_t before = r0->holdCounter;
        Think();
        if (r0->thinkCountdown == 15) {
            fired = step;
            EXPECT_GT(static_cast<int32_t>(before), draws[step - 1] + 30);
            EXPECT_EQ(r0->commandButtons, 0x40u);
            EXPECT_EQ(r0->actionButtonsEnabled, 0);
        } else {
            EXPECT_LE(static_cast<int32_t>(before), draws[step - 1] + 30) << step;
        }
    }
    EXPECT_GE(fired, 32);
    EXPECT_LE(fired, 61);
    // Released, the counter starts again.
    f0->byteVariables[3] = 0;
    Think();
    EXPECT_EQ(r0->holdCounter, 0);
}

TEST_F(DispatcherTest, TapSequenceTapsThreeTimesInFiveFrames) {
    f0->byteVariables[20] = 1;
    // The opponent's chance: row min(level, 13) of its block, value 6.
    f1->characterId = 0;
    ResetCpuControlRecord(r0.Address(), f0.Address());
    for (int k = 0; k < 33 * 16; ++k) CpuData()->characterLevels[k * 7 + 6] = 2.0f;  // above every draw
    game->gameMode = 2;
    std::vector<uint32_t> held, pressed, commands;
    for (uint32_t frame = 1; frame <= 8; ++frame) {
        SetFrame(frame);
        const int32_t r = Think();
        held.push_back(f0->rawPadWords[0]);
        pressed.push_back(f0->rawPadWords[1]);
        commands.push_back(r0->commandButtons);
        if (frame <= 7) {
            EXPECT_EQ(r, 1) << frame;
        }
    }
    const uint32_t tap = r0->tapChoice != 0 ? 0x200u : 0x100u;
    // Frames 1 and 2 arm it; frames 3..7 tap, release, tap, release, tap.
    const std::vector<uint32_t> expectHeld = {tap, 0, tap, 0, tap};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(held[2 + i], expectHeld[i]) << i;
        EXPECT_EQ(pressed[2 + i], expectHeld[i]) << i;
    }
    EXPECT_EQ(commands[2], r0->tapChoice != 0 ? 0x100u : 0x200u);
    EXPECT_EQ(commands[3], 0u);
    EXPECT_EQ(r0->tapState, 2);  // back at 0 after frame 7: frame 8 arms it again
}

TEST_F(DispatcherTest, TapSequenceDeclinesBelowTheChance) {
    f0->byteVariables[20] = 1;
    f1->characterId = 0;
    ResetCpuControlRecord(r0.Address(), f0.Address());
    for (int k = 0; k < 33 * 16; ++k) CpuData()->characterLevels[k * 7 + 6] = -1.0f;
    EXPECT_EQ(Think(), 0);
    EXPECT_EQ(r0->tapState, -1);
    f0->byteVariables[20] = 0;
    Think();
    EXPECT_EQ(r0->tapState, 0);
    EXPECT_EQ(r0->tapAge, 0);
}

TEST_F(DispatcherTest, WiggleAlternatesStartingWithOne) {
    f0->byteVariables[17] = 1;
    f0->byteVariables[14] = 1;
    r0->level = 13;
    f0->slots[1].endFrame = 80.0f;
    std::vector<int32_t> directions;
    for (int step = 0; step < 40; ++step) {
        const bool alternating = r0->wiggleState == 3;
        Think();
        if (alternating && r0->wiggleState == 3) directions.push_back(r0->moveDirection);
    }
    ASSERT_GE(directions.size(), 4u);
    EXPECT_EQ(directions[0], 1);
    EXPECT_EQ(directions[1], 2);
    EXPECT_EQ(directions[2], 1);
    EXPECT_EQ(directions[3], 2);
    // Level 13: armed, then 33 - 13 = 20 counted steps of waiting.
    f0->byteVariables[17] = 0;
    Think();
    EXPECT_EQ(r0->wiggleState, 0);
    EXPECT_EQ(r0->wiggleCounter, 0);
}

TEST_F(DispatcherTest, ReactionSidestepsOrGuards) {
    f0->byteVariables[4] = 1;
    f0->byteVariables[14] = 1;
    r0->level = 5;
    g_cpuImageData.reactionThreshold = 2.0f;  // every draw is below: phase 0, then the sidestep
    edge.blocked = 0x0E;                      // side A at the edge: the sidestep toward side B
    Think();
    EXPECT_EQ(r0->movementHold, 1);
    for (int i = 0; i < 29; ++i) Think();
    EXPECT_EQ(r0->reactionPhase, 0);
    Think();  // the 31st counted step
    EXPECT_EQ(r0->reactionPhase, 1);
    Think();
    EXPECT_EQ(r0->commandButtons, 0x8000u);
    EXPECT_EQ(r0->reactionPhase, 2);
    // Released 91 counted steps later once the variables clear.
    f0->byteVariables[4] = 0;
    for (int i = 0; i < 200 && r0->movementHold != 0; ++i) Think();
    EXPECT_EQ(r0->movementHold, 0);
    EXPECT_EQ(r0->reactionPhase, 0);
}

// ---- action objects ------------------------------------------------------------------------

class PresetTest : public CpuTest {
protected:
    PresetTest() {
        for (int i = 0; i < kCpuActionObjectCount; ++i) {
            const GuestAddress object = CpuActionObjectFor(kCpuActionStyles[i]);
            Store32(object, PlaceVtable({kStart, kUpdate}));
        }
    }
    static constexpr GuestAddress kStart = 0x92000020, kUpdate = 0x92000024;
    FakeRoutine<void(GuestAddress)> start{kStart};
};

TEST_F(PresetTest, ObjectsLieFortyBytesApartWithOneGapOfFortyFour) {
    EXPECT_EQ(CpuActionObjectFor(5), kCpuDataPage + 0x4000);
    EXPECT_EQ(CpuActionObjectFor(6), kCpuDataPage + 0x4000 + 40);
    EXPECT_EQ(CpuActionObjectFor(26) - CpuActionObjectFor(25), 44u);
    EXPECT_EQ(CpuActionObjectFor(38) - CpuActionObjectFor(5), 26u * 40 + 44);
    EXPECT_EQ(CpuActionObjectFor(17), 0u);
}

TEST_F(PresetTest, LoadBindsAndStarts) {
    f0->controlMode = 12;
    f1->controlMode = 12;
    const GuestAddress object = CpuActionObjectFor(12);
    GuestPtr<CpuActionObject> o(object);
    o->state[1] = 7;
    LoadCpuPresetsA();
    EXPECT_EQ(CpuPresetBlockOf(0)->currentAction, object);
    EXPECT_EQ(o->fighter, f0.Address());
    EXPECT_EQ(o->opponent, f1.Address());
    EXPECT_EQ(o->state[1], 0);
    ASSERT_EQ(start.callCount(), 1u);
    EXPECT_EQ(std::get<0>(start.calls()[0]), object);
    LoadCpuPresetsB();  // both fighters share the object: it drives the last one
    EXPECT_EQ(CpuPresetBlockOf(1)->currentAction, object);
    EXPECT_EQ(o->fighter, f1.Address());
}

TEST_F(PresetTest, ResetPathAndNothingStyles) {
    // The short variable is cleared through the fighter's own setter.
    for (int32_t style : {3, 17, 40, 42, -1}) {
        f0->controlMode = style;
        f0->shortVariables[29] = 5;
        r0->sequencePhase = 1;
        r0->selectedAction = 4;
        CpuPresetBlockOf(0)->currentAction = 0x1234;
        LoadCpuPresets(0);
        EXPECT_EQ(r0->sequencePhase, 0) << style;
        EXPECT_EQ(r0->selectedAction, 0) << style;
        EXPECT_EQ(f0->shortVariables[29], 0) << style;
        EXPECT_EQ(CpuPresetBlockOf(0)->currentAction, 0x1234u) << style;
    }
    for (int32_t style : {35, 36, 41}) {
        f0->controlMode = style;
        r0->sequencePhase = 1;
        LoadCpuPresets(0);
        EXPECT_EQ(r0->sequencePhase, 1) << style;
        EXPECT_EQ(CpuPresetBlockOf(0)->currentAction, 0x1234u) << style;
    }
    EXPECT_EQ(start.callCount(), 0u);
}

TEST_F(PresetTest, PrepareBindsTheFighterToItsRecordAndBlock) {
    GuestPtr<CpuPresetBlock> b = CpuPresetBlockOf(1);
    b->previousStyle[0] = 9;
    b->styleChange[1] = 9;
    r1->ownFighter = 0;
    PrepareCpuForFighter(f1.Address());
    EXPECT_EQ(r1->ownFighter, f1.Address());
    EXPECT_EQ(r1->opponentFighter, f0.Address());
    EXPECT_EQ(b->previousStyle[0], 0);
    EXPECT_EQ(b->styleChange[1], 0);
    EXPECT_EQ(b->fighter, f1.Address());
    const GuestAddress object = CpuActionObjectFor(5);
    EXPECT_EQ(b->currentAction, object);
    EXPECT_EQ(GuestPtr<CpuActionObject>(object)->fighter, f1.Address());
    EXPECT_EQ(start.callCount(), 1u);
    // Fighter 0's preparation binds the style-5 object to fighter 0 after its start.
    PrepareCpuForFighter(f0.Address());
    EXPECT_EQ(GuestPtr<CpuActionObject>(object)->fighter, f0.Address());
    EXPECT_EQ(GuestPtr<CpuActionObject>(object)->opponent, f1.Address());
}

}  // namespace
}  // namespace game::opponent
