#include <functional>
#include <tuple>
#include <vector>

#include "../records/fighter_fixture.h"
#include "game/fight/motion/fighter_action.h"
#include "game/fight/motion/motion_track.h"
#include "game/fight/records/fighter_constants.h"
#include "game/effects/fighters/event_stream.h"
#include "game/effects/fighters/fighter_script.h"
#include "game/fight/collision/collision_parts.h"
#include "game/fight/motion/hit_chain.h"
#include "game/fight/motion/motion_commands.h"
#include "game/fight/motion/motion_slot.h"
#include "game/flow/practice/practice_marker.h"
#include "game/fight/records/fighter_damage.h"
#include "game/fight/records/fighter_reset.h"
#include "game/fight/records/fighter_variables.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"
#include "support/fake_routine.h"

using namespace guest;
using namespace game::fight;
using game::fight::testing::FighterTest;
using game::fight::testing::MotionPlan;
using guest::testing::FakeRoutine;

namespace {

// The real script interpreter with a probe script at each motion's script
// offset: the script passes its own offset to native 0 and returns what the
// native answers, so a test sees which script ran, for whom, and decides its
// result.
class ScriptProbe {
public:
    using Handler = std::function<int32_t(GuestPtr<FighterRecord>, GuestAddress)>;
    static constexpr uint32_t kStackBytes = sizeof(game::effects::ScriptRing) + 2 * game::effects::kScriptStackSlots;
    static constexpr uint32_t kBytes = kStackBytes + 2 * game::effects::kScriptArgCount + 6;
    // `memory`: kBytes of guest memory for the stack, the arguments and the table.
    explicit ScriptProbe(GuestAddress memory) {
        GuestAddress stack = memory;
        GuestAddress args = memory + kStackBytes;
        GuestAddress table = (args + 2 * game::effects::kScriptArgCount + 3) & ~3u;
        Store32(table, kNativeAddress);
        game::effects::g_scriptImageData = {stack, args, table, 1};
        game::effects::InitScriptStack();
        native_.Invokes([this](GuestAddress owner, int32_t, GuestAddress args) {
            GuestAddress script = base_ + Load16(args);
            calls_.emplace_back(GuestPtr<FighterRecord>(owner), script);
            return handler_ ? handler_(GuestPtr<FighterRecord>(owner), script) : 0;
        });
    }
    ~ScriptProbe() { game::effects::g_scriptImageData = {}; }
    void Place(GuestAddress base, uint32_t offset) {
        base_ = base;
        // load offset and push; call native 0 with 1 argument; push; return
        const uint8_t code[] = {0x89, uint8_t(offset >> 8), uint8_t(offset), 0x25, 0x00, 0x01, 0x26, 0x05};
        for (uint32_t i = 0; i < sizeof(code); ++i) Store8(base + offset + i, code[i]);
    }
    void Invokes(Handler h) { handler_ = std::move(h); }
    size_t callCount() const { return calls_.size(); }
    const std::vector<std::tuple<GuestPtr<FighterRecord>, GuestAddress>>& calls() const { return calls_; }

private:
    static constexpr GuestAddress kNativeAddress = 0x9F0F0010;
    FakeRoutine<int32_t(GuestAddress, int32_t, GuestAddress)> native_{kNativeAddress};
    GuestAddress base_ = 0;
    Handler handler_;
    std::vector<std::tuple<GuestPtr<FighterRecord>, GuestAddress>> calls_;
};

// The real dispatcher, recording: the test events are command 0 with a tag
// word, and the tags read back from the event stream in firing order.
class CommandProbe {
public:
    static constexpr int32_t kSize = 4096;
    // `buffer`: kSize bytes of guest memory for the stream.
    explicit CommandProbe(GuestAddress buffer) {
        buffer_ = buffer;
        read_ = buffer_;
        game::effects::InitEventStream(game::effects::GetDeferredEventStream(), buffer_, kSize);
        game::flow::GetGameState()->eventStreamMode = 1;
    }
    ~CommandProbe() {
        game::effects::InitEventStream(game::effects::GetDeferredEventStream(), 0, 0);
        game::flow::GetGameState()->eventStreamMode = 0;
    }
    // Tags of the commands run since the last call.
    std::vector<int16_t> TakeFired() {
        std::vector<int16_t> tags;
        GuestAddress end = game::effects::GetDeferredEventStream()->writePos;
        for (; read_ < end; read_ += 3 + 2 * Load8(read_ + 2)) tags.push_back(int16_t(Load16(read_ + 5)));
        count_ += tags.size();
        return tags;
    }
    size_t callCount() {
        TakeFired();
        return count_;
    }

private:
    GuestAddress buffer_ = 0;
    GuestAddress read_ = 0;
    size_t count_ = 0;
};

class MotionSlotTest : public FighterTest {
protected:
    MotionSlotTest() {
        InitFighterMotionSlots(f0);
        InitFighterMotionSlots(f1);
        BuildClipBank(0, {40, 30, 60, 100});
    }

    void Install(const std::vector<MotionPlan>& motions) {
        block = BuildMotionBank(motions);
        f0->motionBanks = block;
        f1->motionBanks = block;
        for (const MotionPlan& m : motions)
            if (m.script >= 0) script.Place(scriptBase, static_cast<uint32_t>(m.script));
    }
    GuestPtr<MotionEntry> Entry(int bank, int index) {
        return GuestPtr<MotionBankBlock>(block)->banks[bank].entries + index;
    }
    void Start(GuestPtr<FighterRecord> f, int slot, int motion, float time = 0.0f, int noExit = 1) {
        ResetMotionSlot(f, slot, motion, 0, -1, -1, 0, noExit, time);
    }
    // An event entry k of a slot with one command word.
    void PutEvent(GuestPtr<MotionSlot> s, int k, int16_t frame, int16_t command) {
        s->events[k].frame = frame;
        // Command 0 does nothing and is recorded: the recorded parameter
        // tells which entry fired.
        s->events[k].wordCount = 2;
        s->events[k].fired = 0;
        s->events[k].command.words[0] = 0;
        s->events[k].command.words[1] = command;
    }
    void Update(GuestPtr<FighterRecord> f, int slot) {
        FighterSlot(f, slot)->passCount = 0;
        UpdateMotionSlot(f, slot);
    }
    GuestAddress Script(uint32_t offset) { return scriptBase + offset; }

    ScriptProbe script{Alloc(ScriptProbe::kBytes)};
    CommandProbe command{Alloc(CommandProbe::kSize)};
    FakeRoutine<void(GuestAddress, uint64_t)> partMask{GUEST_ADDRESS_OF(SetPartFlagsByMask)};
    FakeRoutine<void(GuestAddress, int32_t, int32_t)> partId{GUEST_ADDRESS_OF(SetPartFlagById)};
    FakeRoutine<void(GuestAddress, float, float)> practiceDamage{GUEST_ADDRESS_OF(game::flow::RecordPracticeDamage)};
    GuestAddress block = 0;
};

// ---- lookup and scripts -----------------------------------------------------------------

TEST_F(MotionSlotTest, MotionScriptsComeFromTheBankAndEntryOfTheId) {
    Install({{.script = 0x10}, {.script = -1}, {}, {}, {}, {.script = 0x20}});
    GuestAddress bank1Entries = Alloc(sizeof(MotionEntry) * 8);
    GuestPtr<MotionBankBlock> b(block);
    b->banks[1].entries = GuestPtr<MotionEntry>(bank1Entries);
    b->banks[1].scriptBase = 0x30000000;
    GuestPtr<MotionEntry>(bank1Entries + 5 * sizeof(MotionEntry))->scriptOffset = 0x44;
    struct Case {
        int32_t id;
        GuestAddress script;
    };
    const Case cases[] = {{0, Script(0x10)}, {1, 0},  {5, Script(0x20)}, {0x1005, 0x30000044}, {-1, 0},
                          {-2, 0},           {-3, 0}, {0x4000, 0},       {0x7005, 0}};
    for (const Case& c : cases) EXPECT_EQ(GetMotionScript(f0, c.id), c.script) << std::hex << c.id;
}

TEST_F(MotionSlotTest, SlotScriptRunSelectsTheSlotEvenWithoutAScriptStep) {
    Install({{.script = 0x10}});
    GuestPtr<MotionSlot> s = Slot(f0, 1);
    s->motionId = -2;
    RunSlotMotionScript(f0, 1);
    EXPECT_EQ(f0->currentSlot.Address(), s.Address());
    EXPECT_EQ(f0->currentSlotBit, 2u);
    EXPECT_EQ(f0->otherSlot.Address(), Slot(f0, 0).Address());
    EXPECT_EQ(f0->runningMotion, -2);
    EXPECT_EQ(s->scriptRan, 0);
    EXPECT_EQ(script.callCount(), 0u);
    s->motionId = 0;
    RunSlotMotionScript(f0, 1);
    EXPECT_EQ(s->scriptRan, 1);
    ASSERT_EQ(script.callCount(), 1u);
    EXPECT_EQ(std::get<1>(script.calls()[0]), Script(0x10));
}

TEST_F(MotionSlotTest, ExitScriptKeepsTheCommandContext) {
    Install({{.script = 0x10}});
    GuestPtr<MotionSlot> s = Slot(f0, 1);
    s->motionId = 0;
    s->scriptRan = 1;
    SelectMotionSlot(f0, Slot(f0, 0));
    f0->runningMotion = 77;
    int16_t flagDuringRun = 0;
    script.Invokes([&](GuestPtr<FighterRecord>, GuestAddress) {
        flagDuringRun = s->exitScriptRunning;
        EXPECT_EQ(f0->currentSlot.Address(), s.Address());
        return 0;
    });
    s->startScriptRunning = 1;
    RunMotionExitScript(f0, s);
    EXPECT_EQ(script.callCount(), 0u);
    s->startScriptRunning = 0;
    RunMotionExitScript(f0, s);
    EXPECT_EQ(script.callCount(), 1u);
    EXPECT_EQ(flagDuringRun, 1);
    EXPECT_EQ(s->exitScriptRunning, 0);
    EXPECT_EQ(s->scriptRan, 0);
    EXPECT_EQ(f0->currentSlot.Address(), Slot(f0, 0).Address());
    EXPECT_EQ(f0->runningMotion, 77);
    EXPECT_EQ(f0->currentSlotBit, 1u);
}

// ---- motion start -----------------------------------------------------------------------

TEST_F(MotionSlotTest, StartClearsRequestsAndKeepsTheQueueOnlyWithTheKeepFlag) {
    Install({{.script = 0x10}, {.script = 0x20}});
    GuestPtr<MotionSlot> s = Slot(f0, 0);
    for (int keep : {0, 1}) {
        s->queuedMotion = 5;
        s->keepQueue = static_cast<int16_t>(keep);
        s->followUp = 3;
        s->altFollowUp[1] = 4;
        PutEvent(s, 7, 2, 1);
        Start(f0, 0, 1, 6.5f);
        EXPECT_EQ(s->queuedMotion, keep ? 5 : -1) << keep;
        EXPECT_EQ(s->followUp, -1);
        EXPECT_EQ(s->altFollowUp[1], -1);
        EXPECT_EQ(s->events[7].frame, -1);
        EXPECT_EQ(s->clock, 6.5f);
        EXPECT_EQ(s->startTime, 6.5f);
        EXPECT_EQ(s->latchedClock, 6.5f);
        EXPECT_EQ(f0->byteVariables[22] & f0->byteVariables[55] & f0->byteVariables[56], 1);
        EXPECT_EQ(f0->slotFloats[0], 1.0f);
    }
}

TEST_F(MotionSlotTest, RestartingThePlayingMotionRunsNoExitScriptButRestartsIt) {
    Install({{.script = 0x10}});
    GuestPtr<MotionSlot> s = Slot(f0, 0);
    Start(f0, 0, 0);
    s->clock = 40.0f;
    PutEvent(s, 0, 50, 1);
    script.Invokes([&](GuestPtr<FighterRecord>, GuestAddress) { return 0; });
    size_t before = script.callCount();
    Start(f0, 0, 0, 0.0f, 0);
    EXPECT_EQ(s->restarted, 1);
    EXPECT_EQ(script.callCount(), before + 1);  // the start script only
    EXPECT_EQ(s->clock, 0.0f);
    EXPECT_EQ(s->events[0].frame, -1);
}

TEST_F(MotionSlotTest, StartingNoMotionFreesEntriesButKeepsClockAndTracks) {
    Install({{.tracks = {{.clip = 1}, {}}}});
    GuestPtr<MotionSlot> s = Slot(f0, 0);
    Start(f0, 0, 0, 3.0f);
    PutEvent(s, 2, 9, 1);
    Start(f0, 0, -1);
    EXPECT_EQ(s->motionId, -1);
    EXPECT_EQ(s->events[2].frame, -1);
    EXPECT_EQ(s->clock, 3.0f);
    EXPECT_EQ(s->tracks[0]->clipId, 1);
}

TEST_F(MotionSlotTest, EndFrameFromTheTracksIsTheLongerPlayTime) {
    Install({{.endFrame = -2, .tracks = {{.clip = 0, .rate = 2.0f}, {.clip = 1, .rate = 0.5f}}},
             {.endFrame = -2},
             {.endFrame = 33}});
    Start(f0, 0, 0);
    EXPECT_EQ(Slot(f0, 0)->endFrame, 60.0f);  // 40 at 2.0 and 30 at 0.5
    Start(f0, 0, 1);
    EXPECT_EQ(Slot(f0, 0)->endFrame, 0.0f);  // no clip on either track
    Start(f0, 0, 2);
    EXPECT_EQ(Slot(f0, 0)->endFrame, 33.0f);
}

TEST_F(MotionSlotTest, VariableOverrideSetsClearsAndRestoresAtTheNextStart) {
    // Variable 3 in both masks ends at 0; variable 5 is set; variable 6 cleared.
    Install({{.setMask = (1ull << 3) | (1ull << 5), .clearMask = (1ull << 3) | (1ull << 6)}, {}});
    f0->byteVariables[3] = 1;
    f0->byteVariables[6] = 1;
    Start(f0, 0, 0);
    EXPECT_EQ(f0->byteVariables[3], 0);
    EXPECT_EQ(f0->byteVariables[5], 1);
    EXPECT_EQ(f0->byteVariables[6], 0);
    EXPECT_EQ(Slot(f0, 0)->overrideMask, (1ull << 3) | (1ull << 5) | (1ull << 6));
    Start(f0, 0, 1);
    EXPECT_EQ(f0->byteVariables[3], 1);
    EXPECT_EQ(f0->byteVariables[5], 0);
    EXPECT_EQ(f0->byteVariables[6], 1);
}

TEST_F(MotionSlotTest, SceneStateFourStartsWithoutScriptOrLatch) {
    Install({{.script = 0x10}});
    game::flow::GetGameState()->sceneState = 4;
    f0->word2734 = 9;
    Start(f0, 0, 0, 5.0f);
    EXPECT_EQ(script.callCount(), 0u);
    EXPECT_EQ(Slot(f0, 0)->latchedClock, 0.0f);
    EXPECT_EQ(f0->word2734, 9);
    game::flow::GetGameState()->sceneState = 0;
    Start(f0, 0, 0, 5.0f);
    EXPECT_EQ(script.callCount(), 1u);
    EXPECT_EQ(f0->word2734, 0);
}

// ---- the update -------------------------------------------------------------------------

TEST_F(MotionSlotTest, DueEntriesFireInEntryOrderOnTruncatedClocks) {
    Install({{.endFrame = 100}});
    Start(f0, 0, 0, 3.9f);
    GuestPtr<MotionSlot> s = Slot(f0, 0);
    PutEvent(s, 0, 5, 10);
    PutEvent(s, 3, 4, 13);
    PutEvent(s, 5, -7, 15);  // negative frames other than -1 are due at once
    PutEvent(s, 6, 0, 16);
    struct Frame {
        float clockBefore;
        std::vector<int16_t> fired;
    };
    // Clocks at the update: 3.9, 4.9, 5.9 (rate 1.0).
    const Frame frames[] = {{3.9f, {15, 16}}, {4.9f, {13}}, {5.9f, {10}}, {6.9f, {}}};
    for (const Frame& fr : frames) {
        command.TakeFired();
        EXPECT_FLOAT_EQ(s->clock, fr.clockBefore);
        Update(f0, 0);
        EXPECT_EQ(command.TakeFired(), fr.fired) << "at " << fr.clockBefore;
    }
}

// Entry 0 is a damage command; the damage it applies reaches the practice
// record (game mode 7), whose fake restarts the slot's motion; entry 1, due in
// the same walk, is freed by the restart and never runs.
TEST_F(MotionSlotTest, AFiredCommandThatRestartsTheMotionFreesTheRemainingEntries) {
    Install({{.endFrame = 100}});
    Start(f0, 0, 0);
    GuestPtr<MotionSlot> s = Slot(f0, 0);
    PutEvent(s, 0, 0, 1);
    s->events[0].command.words[0] = 36;
    PutEvent(s, 1, 0, 2);
    game::flow::GetGameState()->gameMode = 7;
    game::flow::GetGameState()->soloFighter = 1;
    f0->hitDamage = 1.0f;
    f0->pendingDamage = 1.0f;
    practiceDamage.Invokes([&](GuestAddress, float, float) { Start(f0, 0, 0); });
    RunDueMotionEvents(f0, s);
    EXPECT_EQ(practiceDamage.callCount(), 1u);
    EXPECT_EQ(f0->pendingDamage, 0.0f);
    EXPECT_EQ(command.callCount(), 0u);  // entry 1's command was not run
    EXPECT_EQ(s->events[1].frame, -1);
    EXPECT_EQ(s->events[1].fired, 0);
}

TEST_F(MotionSlotTest, NoScriptStepMotionRunsFollowUpsEntriesAndHistoryButNoScript) {
    Install({{.endFrame = 100, .script = 0x10}});
    GuestPtr<MotionSlot> s = Slot(f0, 0);
    s->motionId = -2;
    s->scriptRan = 1;
    s->endFrame = 100.0f;
    s->rate = 1.0f;
    for (int k = 0; k < kMotionEventCount; ++k) s->events[k].frame = -1;
    PutEvent(s, 0, 0, 4);
    Update(f0, 0);
    EXPECT_EQ(command.callCount(), 1u);
    EXPECT_EQ(script.callCount(), 0u);
    EXPECT_EQ(s->historyTotal, 1u);
    EXPECT_EQ(s->historyMotion[0], -2);
    EXPECT_EQ(s->clock, 1.0f);
}

TEST_F(MotionSlotTest, SixteenPassesFallBackToMotionZeroOnSlotZeroAndEndSlotOne) {
    // Motion 1 ends at frame 0 and passes its end on every step.
    Install({{.endFrame = 100}, {.endFrame = 0}});
    Start(f0, 0, 1);
    Update(f0, 0);
    EXPECT_EQ(Slot(f0, 0)->motionId, 0);
    EXPECT_EQ(Slot(f0, 0)->clock, 0.0f);
    EXPECT_EQ(Slot(f0, 0)->passCount, 17);

    Start(f0, 1, 1);
    Store32(game::effects::kScriptStopWordAddress, 0);
    Update(f0, 1);
    EXPECT_EQ(Slot(f0, 1)->motionId, -1);
    EXPECT_EQ(Load32(game::effects::kScriptStopWordAddress), 0xFFFFFFFFu);  // the running script is told to end
}

TEST_F(MotionSlotTest, HistoryRingWrapsWhileItsTotalKeepsCounting) {
    Install({{.endFrame = 1000}});
    Start(f0, 0, 0, 2.5f);
    f0->angle1668 = 0.25f;
    for (int i = 0; i < 65; ++i) Update(f0, 0);
    GuestPtr<MotionSlot> s = Slot(f0, 0);
    EXPECT_EQ(s->historyTotal, 65u);
    EXPECT_EQ(s->historyNext, 1u);
    EXPECT_EQ(s->historyClock[0], 66);  // 2.5 + 64 frames, truncated
    EXPECT_EQ(s->historyAngle[0], 25);
    ResetMotionSlotHistory(f0, 0);
    EXPECT_EQ(s->historyTotal, 0u);
    EXPECT_EQ(s->historyMotion[5], -1);
    EXPECT_EQ(s->historyClock[5], 7);  // clocks are left
}

// ---- follow-ups, queued motions and stops ------------------------------------------------

TEST_F(MotionSlotTest, FollowUpStartsOnceTheReferenceClockReachesItsFrame) {
    Install({{.endFrame = 100}, {.endFrame = 100}});
    Start(f0, 0, 0, 8.0f);
    GuestPtr<MotionSlot> s = Slot(f0, 0);
    s->followUp = 1;
    s->followUpAt = 10.0f;
    s->followUpStart = 4.0f;
    s->referenceSlot = 0;
    Update(f0, 0);  // 8.0: not yet; clock 9.0 after
    EXPECT_EQ(s->motionId, 0);
    Update(f0, 0);  // 9.0: not yet
    EXPECT_EQ(s->motionId, 0);
    Update(f0, 0);  // 10.0: starts, then steps from 4.0
    EXPECT_EQ(s->motionId, 1);
    EXPECT_EQ(s->clock, 5.0f);
    EXPECT_EQ(s->chained, 1);
}

TEST_F(MotionSlotTest, SlotOneFollowingSlotZeroReadsItsLatchedClock) {
    Install({{.endFrame = 100}, {.endFrame = 100}});
    Start(f0, 0, 0, 10.0f);
    Start(f0, 1, 0, 0.0f);
    GuestPtr<MotionSlot> s0 = Slot(f0, 0), s1 = Slot(f0, 1);
    s0->latchedClock = 5.0f;  // running clock 10.0, latched 5.0
    s1->followUp = 1;
    s1->followUpAt = 8.0f;
    s1->referenceSlot = 0;
    ChainSlotMotion(f0, s1);
    EXPECT_EQ(s1->motionId, 0);
    s0->latchedClock = 8.0f;
    ChainSlotMotion(f0, s1);
    EXPECT_EQ(s1->motionId, 1);
    // Slot 0 following slot 1 reads slot 1's running clock.
    s1->clock = 20.0f;
    s1->latchedClock = 0.0f;
    s0->followUp = 1;
    s0->followUpAt = 15.0f;
    s0->referenceSlot = 1;
    ChainSlotMotion(f0, s0);
    EXPECT_EQ(s0->motionId, 1);
}

TEST_F(MotionSlotTest, FollowUpAlternativesAndTheEndMarker) {
    Install({{}, {}, {}, {}, {}});
    GuestPtr<MotionSlot> s = Slot(f0, 0);
    struct Case {
        uint8_t v57, v34;
        int32_t opponentCount;
        int16_t expect;
    };
    const Case cases[] = {{0, 0, 0, 1}, {1, 0, 0, 2}, {1, 1, 0, 3}, {0, 1, 4, 4}, {1, 1, 3, 3}};
    for (const Case& c : cases) {
        Start(f0, 0, 0);
        s->followUp = 1;
        s->altFollowUp[0] = 2;
        s->altFollowUp[1] = 3;
        s->altFollowUp[2] = 4;
        f0->byteVariables[57] = c.v57;
        f0->byteVariables[34] = c.v34;
        f1->count15B8 = c.opponentCount;
        ChainSlotMotion(f0, s);
        EXPECT_EQ(s->motionId, c.expect) << int(c.v57) << int(c.v34) << c.opponentCount;
    }
    Start(f0, 0, 0);
    s->followUp = -3;
    ChainSlotMotion(f0, s);
    EXPECT_EQ(s->motionId, -1);
}

TEST_F(MotionSlotTest, QueuedMotionsStartDropOrMoveToTheOtherSlot) {
    Install({{}, {}, {}});
    GuestAddress p = Alloc(4);
    GuestPtr<MotionSlot> s0 = Slot(f0, 0), s1 = Slot(f0, 1);
    Start(f0, 0, 0);
    SelectMotionSlot(f0, s0);
    EXPECT_EQ(StartQueuedMotion(f0, 0, p), 0);
    EXPECT_EQ(s0->motionId, 0);

    s0->queuedMotion = 2;
    s0->queuedSlot = 0;
    s0->keepQueue = 1;
    f0->knockOutState = 1;
    EXPECT_EQ(StartQueuedMotion(f0, 0, p), 0);
    EXPECT_EQ(s0->queuedMotion, -1);
    EXPECT_EQ(s0->keepQueue, 0);
    f0->knockOutState = 0;

    s0->queuedMotion = 2;
    s0->queuedStart = 3.0f;
    EXPECT_EQ(StartQueuedMotion(f0, 0, p), 1);
    EXPECT_EQ(s0->motionId, 2);
    EXPECT_EQ(s0->clock, 3.0f);
    EXPECT_EQ(s0->queuedMotion, -1);
    EXPECT_EQ(s0->chained, 1);

    // For the other slot, with turn: it starts there and the current slot ends.
    s0->queuedMotion = 1;
    s0->queuedSlot = 1;
    Store16(p, 2);
    SelectMotionSlot(f0, s0);
    EXPECT_EQ(StartQueuedMotion(f0, 1, p), 1);
    EXPECT_EQ(s1->motionId, 1);
    EXPECT_EQ(s1->chained, 1);
    EXPECT_EQ(s0->motionId, -1);
}

TEST_F(MotionSlotTest, StopCommandsEndNowOrRequestAnEndAtTheirFrame) {
    Install({{.endFrame = 100}});
    GuestAddress p = Alloc(4);
    GuestPtr<MotionSlot> s = Slot(f0, 1);
    struct Case {
        int32_t wordCount;
        int16_t frame;
        float clock;
        bool endsNow;
    };
    const Case cases[] = {
        {1, 30, 12.7f, false}, {1, 30, 30.0f, true}, {1, 30, 31.0f, true}, {0, 30, 12.7f, true}, {1, 0, 12.7f, true}};
    for (const Case& c : cases) {
        Start(f0, 1, 0);
        SelectMotionSlot(f0, Slot(f0, 0));
        s->clock = c.clock;
        Store16(p, static_cast<uint16_t>(c.frame));
        EXPECT_EQ(StopSlotOneMotion(f0, c.wordCount, p), 1);
        if (c.endsNow) {
            EXPECT_EQ(s->motionId, -1) << c.clock;
        } else {
            EXPECT_EQ(s->motionId, 0);
            EXPECT_EQ(s->followUp, -3);
            EXPECT_EQ(s->followUpAt, 30.0f);
            EXPECT_EQ(s->referenceSlot, 0);  // the current slot's clock is the reference
            EXPECT_EQ(f0->currentSlot.Address(), Slot(f0, 0).Address());
        }
    }
}

TEST_F(MotionSlotTest, EndingTheSlotThatOwnsTheActionRequestsItsEnd) {
    Install({{}});
    GuestPtr<MotionSlot> s = Slot(f0, 0);
    Start(f0, 0, 0);
    f0->actionOwner = s;
    f0->action = GuestPtr<ActionRecord>(actionTable);
    f0->actionClass = 2;
    f0->byteVariables[34] = f0->byteVariables[57] = f0->byteVariables[35] = 1;
    EndSlotMotion(f0, s);
    EXPECT_EQ(f0->actionEndRequest, 1);
    EXPECT_EQ(f0->savedActionClass, 2);
    EXPECT_EQ(f0->savedAction.Address(), actionTable);
    EXPECT_EQ(f0->byteVariables[34] | f0->byteVariables[57] | f0->byteVariables[35], 0);
    EXPECT_EQ(s->motionId, -1);
}

// ---- leaves -------------------------------------------------------------------------------

TEST_F(MotionSlotTest, TimedCommandsAreAddedOnceIntoTheFirstFreeEntry) {
    GuestPtr<MotionSlot> s = Slot(f0, 0);
    SelectMotionSlot(f0, s);
    GuestAddress p = Alloc(32);
    auto words = [&](std::initializer_list<int16_t> w) {
        int i = 0;
        for (int16_t v : w) Store16(p + 2 * i++, static_cast<uint16_t>(v));
        return GuestPtr<be<int16_t>>(p);
    };
    for (int k = 0; k < kMotionEventCount; ++k) s->events[k].frame = -1;
    s->events[0].frame = 3;  // in use, different
    s->events[0].wordCount = 1;
    s->events[0].command.words[0] = 99;
    EXPECT_EQ(AddMotionEventCommand(f0, 3, words({7, 12, 5})), 1);
    EXPECT_EQ(s->events[1].frame, 7);
    EXPECT_EQ(s->events[1].wordCount, 2);
    EXPECT_EQ(s->events[1].command.words[1], 5);
    EXPECT_EQ(AddMotionEventCommand(f0, 3, words({7, 12, 5})), 0);  // duplicate
    EXPECT_EQ(AddMotionEventCommand(f0, 3, words({7, 12, 6})), 1);  // one word differs
    EXPECT_EQ(s->events[2].command.words[1], 6);
    EXPECT_EQ(AddMotionEventCommand(f0, 10, words({1})), 0);  // nine command words
    EXPECT_EQ(AddMotionEventCommand(f0, 0, words({1})), 0);   // no frame word: refused
    EXPECT_EQ(AddMotionEventCommand(f0, -4, words({1})), 0);
    for (int k = 3; k < kMotionEventCount; ++k) s->events[k].frame = 50;
    EXPECT_EQ(AddMotionEventCommand(f0, 2, words({8, 1})), 0);  // full
}

TEST_F(MotionSlotTest, QueueSaveRestoreAndFollowUpLeaves) {
    GuestPtr<MotionSlot> s0 = Slot(f0, 0), s1 = Slot(f0, 1);
    SelectMotionSlot(f0, s0);
    GuestAddress p = Alloc(8);
    EXPECT_EQ(SaveQueuedMotionCommand(f0, 0, p), 0);  // nothing queued
    s0->queuedMotion = 4;
    s0->queuedSlot = 1;
    s0->keepQueue = 1;
    s0->queuedStart = 2.5f;
    EXPECT_EQ(SaveQueuedMotionCommand(f0, 0, p), 1);
    EXPECT_EQ(ClearQueuedMotionCommand(f0, 0, p), 1);
    EXPECT_EQ(s0->queuedMotion, -1);
    EXPECT_EQ(s0->keepQueue, 0);
    EXPECT_EQ(RestoreQueuedMotionCommand(f0, 0, p), 1);
    EXPECT_EQ(s0->queuedMotion, 4);
    EXPECT_EQ(s0->queuedSlot, 1);
    EXPECT_EQ(s0->keepQueue, 1);
    EXPECT_EQ(s0->queuedStart, 2.5f);
    EXPECT_EQ(s0->savedQueuedMotion, 4);

    Store16(p, 2);
    Store16(p + 2, 0x1003);
    SetAltFollowUpCommand(f0, 2, p);
    SetOtherSlotAltFollowUpCommand(f0, 2, p);
    EXPECT_EQ(s0->altFollowUp[2], 0x1003);
    EXPECT_EQ(s1->altFollowUp[2], 0x1003);
    ClearFollowUpMotions(f0, s0);
    EXPECT_EQ(s0->followUp, -1);
    EXPECT_EQ(s0->altFollowUp[2], -1);

    SetSlotMark(f0, 0x10009);
    EXPECT_EQ(s1->mark, 9);
    EXPECT_EQ(s0->mark, 0);
    EXPECT_EQ(SlotHasMotion(GuestPtr<MotionSlot>(0u)), 0);
    EXPECT_EQ(IsThrowPending(), 0);
    MotionSwitch()->throwAttacker = f1;
    EXPECT_EQ(IsThrowPending(), 1);
}

TEST_F(MotionSlotTest, TheFourAltFollowUpLeavesWriteTheirOwnSlot) {
    GuestPtr<MotionSlot> s0 = Slot(f0, 0), s1 = Slot(f0, 1);
    SelectMotionSlot(f0, s1);  // slot 1 current, slot 0 the other
    struct Case {
        const char* name;
        GuestAddress leaf;
        GuestPtr<MotionSlot> written, untouched;
    } cases[] = {
        {"current", GUEST_ADDRESS_OF(SetAltFollowUpCommand), s1, s0},
        {"other", GUEST_ADDRESS_OF(SetOtherSlotAltFollowUpCommand), s0, s1},
        {"slot 0", GUEST_ADDRESS_OF(SetSlot0AltFollowUpCommand), s0, s1},
        {"slot 1", GUEST_ADDRESS_OF(SetSlot1AltFollowUpCommand), s1, s0},
    };
    GuestAddress p = Alloc(8);
    for (const Case& c : cases) {
        for (int16_t index : {0, 1, 2}) {
            SCOPED_TRACE(::testing::Message() << c.name << " " << index);
            for (GuestPtr<MotionSlot> s : {s0, s1}) {
                s->followUp = 7;
                for (auto& alt : s->altFollowUp) alt = -1;
            }
            Store16(p, static_cast<uint16_t>(index));
            Store16(p + 2, 0x1004);
            EXPECT_EQ(CallGuest<int32_t>(c.leaf, f0, 2, p), 1);
            for (int16_t k = 0; k < 3; ++k) EXPECT_EQ(c.written->altFollowUp[k], k == index ? 0x1004 : -1) << k;
            EXPECT_EQ(c.written->followUp, 7);
            for (int16_t k = 0; k < 3; ++k) EXPECT_EQ(c.untouched->altFollowUp[k], -1) << k;
        }
    }
}

// ---- frame values and switches ------------------------------------------------------------

TEST_F(MotionSlotTest, FrameValuesResolveByBand) {
    GuestPtr<MotionSlot> s0 = Slot(f0, 0), s1 = Slot(f0, 1);
    s0->startTime = 10.0f;
    s0->endFrame = 60.0f;
    s0->clock = 25.5f;
    s0->rate = 1.0f;
    s1->clock = 7.0f;
    s1->rate = 0.5f;
    f0->float1594 = 3.0f;
    struct Case {
        GuestPtr<MotionSlot> slot;
        int32_t v;
        float expect;
    };
    const Case cases[] = {
        {s0, 100, 100.0f},     {s0, -5, -5.0f},      {s0, 0x5FFF, 24575.0f}, {s0, 0x7400, 10.0f}, {s0, 0x7401, 11.0f},
        {s0, 0x7300, -246.0f}, {s0, 0x74FF, 265.0f}, {s0, 0x7600, 60.0f},    {s0, 0x7800, 25.5f}, {s0, 0x77FF, 24.5f},
        {s0, 0x7A00, 34.5f},   {s0, 0x7C00, 26.5f},  {s0, 0x7E02, 5.0f},     {s0, 0x6800, 7.0f},  {s1, 0x6C00, 26.5f},
        {s0, 0x6C01, 0.0f},    {s0, 0x6000, 0.0f},   {s0, 0x7F00, 0.0f},     {s0, 0x7FFF, 0.0f},
    };
    for (const Case& c : cases) EXPECT_EQ(ResolveMotionFrameValue(f0, c.slot, c.v), c.expect) << std::hex << c.v;
}

TEST_F(MotionSlotTest, SwitchRequestsAreTimedOrQueuedAndKeepTheContext) {
    Install({{.script = 0x10}});
    GuestPtr<MotionSlot> s0 = Slot(f0, 0), s1 = Slot(f0, 1);
    SelectMotionSlot(f0, s0);
    GuestAddress w = Alloc(8);
    Store16(w, 0x1003);
    QueueMotionSwitch(f0, 1, w, 1);
    EXPECT_EQ(s1->followUp, 0x1003);
    EXPECT_EQ(s1->followUpStart, 0.0f);
    EXPECT_EQ(s1->followUpAt, 0.0f);
    EXPECT_EQ(s1->referenceSlot, 0);
    EXPECT_EQ(MotionSwitch()->switchRequest, 1);

    struct Case {
        float clock;
        float at;
        int request;
    };
    const Case cases[] = {{39.9f, 40.0f, 0}, {40.2f, 0.0f, 1}};
    Store16(w + 2, 5);
    Store16(w + 4, 40);
    for (const Case& c : cases) {
        MotionSwitch()->switchRequest = 0;
        s0->clock = c.clock;
        QueueMotionSwitch(f0, 3, w, 0);
        EXPECT_EQ(s0->followUpAt, c.at) << c.clock;
        EXPECT_EQ(s0->followUpStart, 5.0f);
        EXPECT_EQ(MotionSwitch()->switchRequest, c.request);
        EXPECT_EQ(f0->currentSlot.Address(), s0.Address());
    }

    // Inside a script with a switch time below 0.0 the request is queued on
    // the current slot; W[1] = -2 hands the keep flag on.
    s1->followUp = -1;
    GuestAddress outer = Alloc(8);
    Store16(outer, 0);
    Store16(outer + 2, static_cast<uint16_t>(-2));
    script.Invokes([&](GuestPtr<FighterRecord> f, GuestAddress) {
        QueueMotionSwitch(f, 1, w, 1);
        return 7;
    });
    EXPECT_EQ(QueueMotionScriptSwitches(f0, 2, outer), 7);
    EXPECT_EQ(s0->queuedMotion, 0x1003);
    EXPECT_EQ(s0->queuedSlot, 1);
    EXPECT_EQ(s0->keepQueue, 1);
    EXPECT_EQ(s0->queuedRaw, -1.0f);
    EXPECT_EQ(s1->followUp, -1);
    EXPECT_EQ(MotionSwitch()->switchOpen, 0);
}

// ---- the clock step ---------------------------------------------------------------------

class SlotClockTest : public MotionSlotTest {
protected:
    SlotClockTest() {
        Install({{.endFrame = 30}});
        Start(f0, 0, 0);
        s = Slot(f0, 0);
    }
    GuestPtr<MotionSlot> s;
};

TEST_F(SlotClockTest, StepsPinAtTheEndAndReportPassingIt) {
    struct Case {
        float clock, rate;
        float after;
        int framesPassed, sameFrame, result, endFlag;
    };
    const Case cases[] = {
        {10.0f, 1.0f, 11.0f, 1, 0, 0, 0}, {28.5f, 1.0f, 30.0f, 2, 0, 0, 0}, {30.0f, 1.0f, 30.0f, 1, 1, 1, 1},
        {10.0f, 0.5f, 10.5f, 0, 1, 0, 0}, {10.5f, 0.5f, 11.0f, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        s->clock = c.clock;
        s->rate = c.rate;
        s->endReached = 0;
        EXPECT_EQ(AdvanceSlotClock(f0, s), c.result) << c.clock;
        EXPECT_EQ(s->clock, c.after) << c.clock;
        EXPECT_EQ(s->previousClock, c.clock);
        EXPECT_EQ(s->framesPassed, c.framesPassed) << c.clock;
        EXPECT_EQ(s->holdFlag, c.sameFrame) << c.clock;
        EXPECT_EQ(s->endReached, c.endFlag) << c.clock;
    }
}

TEST_F(SlotClockTest, EveryFifthUpdateStepsTwiceUnderFrameRateCompensation) {
    game::input::PadTime()->frameRateCompensation = 1;
    std::vector<float> clocks;
    for (int i = 0; i < 10; ++i) {
        AdvanceSlotClock(f0, s);
        clocks.push_back(s->clock);
    }
    // Tick counters 0..: the update at tick 3 (and 8) advances twice without counting.
    const std::vector<float> expect = {1, 2, 3, 5, 6, 7, 8, 9, 11, 12};
    EXPECT_EQ(clocks, expect);
    EXPECT_EQ(s->ticks, 10);
    s->clock = 3.0f;
    s->ticks = 13;
    AdvanceSlotClock(f0, s);
    EXPECT_EQ(s->framesPassed, 2);
}

TEST_F(SlotClockTest, RatesRampOrApproachTheirTarget) {
    s->rate = 1.0f;
    s->rateTarget = 2.0f;
    s->rateStep = 0.25f;
    s->rampTicks = 4.0f;
    std::vector<float> rates;
    for (int i = 0; i < 4; ++i) {
        AdvanceSlotClock(f0, s);
        rates.push_back(s->rate);
    }
    EXPECT_EQ(rates, (std::vector<float>{1.25f, 1.5f, 1.75f, 2.0f}));
    EXPECT_EQ(s->rampTicks, 0.0f);
    s->clock = 0.0f;
    s->rate = 1.0f;
    s->approach = 0.5f;
    rates.clear();
    for (int i = 0; i < 3; ++i) {
        AdvanceSlotClock(f0, s);
        rates.push_back(s->rate);
    }
    EXPECT_EQ(rates, (std::vector<float>{1.5f, 1.75f, 1.875f}));
}

TEST_F(SlotClockTest, PendingThrowAndMissingScriptRunFreezeTheSlot) {
    s->scriptRan = 1;
    s->clock = 4.0f;
    MotionSwitch()->throwAttacker = f1;
    EXPECT_EQ(AdvanceSlot(f0, 0), 0);
    EXPECT_EQ(s->clock, 4.0f);
    MotionSwitch()->throwAttacker = nullptr;
    s->scriptRan = 0;
    // The level step runs before the clock step: outside a fight it puts the
    // level back to 0.0.
    f0->blendAmount = 0.5f;
    EXPECT_EQ(AdvanceSlot(f0, 0), 0);
    EXPECT_EQ(f0->blendAmount, 0.5f);
    s->scriptRan = 1;
    AdvanceSlot(f0, 0);
    EXPECT_EQ(s->clock, 5.0f);
    EXPECT_EQ(f0->blendAmount, 0.0f);
    EXPECT_EQ(f0->timeScale, 1.0f);
}

TEST_F(SlotClockTest, TrackClocksWrapOrStopAtTheirEnd) {
    GuestPtr<MotionTrack> t = s->tracks[0];
    f0->slotFrameStep = 1.0f;
    s->rate = 1.0f;
    for (int wrap : {1, 0}) {
        t->clipId = 0;
        t->clock = 20.0f;
        t->endFrame = 20.0f;
        t->length = 15.0f;
        t->rate = 1.0f;
        t->wrap = static_cast<int16_t>(wrap);
        t->endReached = 0;
        AdvanceTrackClock(f0, s, t);
        EXPECT_EQ(t->clock, wrap ? 6.0f : 20.0f);
        EXPECT_EQ(t->endReached, 1);
        EXPECT_EQ(t->previousClock, 20.0f);
    }
}

TEST_F(SlotClockTest, SetUpSpeedFactorUsesEachFightersHalfOfTheMask) {
    game::flow::GetGameState()->matchPhase = 1;
    GuestPtr<PlayerSetupTable> table = GetPlayerSetupTable();
    table->entries[0].mask = 0x00020001u;
    table->entries[1].optionB = 2;
    table->optionValues[1][2] = 0.5f;
    table->entries[0].optionA = 1;
    f0->groundBlend = 0.5f;
    StoreFloat(kGroundSpeedScaleAddress, 0.5f);
    EXPECT_EQ(GetSetupSpeedFactor(f0), 0.75f);
    EXPECT_EQ(GetSetupSpeedFactor(f1), 0.5f);
    game::flow::GetGameState()->matchPhase = 2;
    EXPECT_EQ(GetSetupSpeedFactor(f1), 1.0f);
}

// ---- tracks -------------------------------------------------------------------------------

TEST_F(MotionSlotTest, TrackSetUpMeasuresTheClipWindow) {
    struct Case {
        int16_t start, end;
        float endFrame, length;
    };
    const Case cases[] = {{12, 40, 40.0f, 28.0f},
                          {0, 0, 60.0f, 60.0f},
                          {0, -3, 60.0f, 60.0f},
                          {0, 60, 60.0f, 60.0f},
                          {-5, 30, 30.0f, 30.0f}};
    GuestPtr<MotionTrack> t = FighterTrack(f0, 0);
    for (const Case& c : cases) {
        EXPECT_EQ(SetUpMotionTrack(f0, t, 2, 0, 0, 0x82, 1.0f, 2.0f, c.start, c.end, 1.5f), 1);
        EXPECT_EQ(t->endFrame, c.endFrame) << c.start << " " << c.end;
        EXPECT_EQ(t->length, c.length) << c.start << " " << c.end;
        EXPECT_EQ(t->clock, c.start + 3.0f);
        EXPECT_EQ(t->mode, 2);
        EXPECT_EQ(t->trackFlag, 1);
    }
    EXPECT_EQ(FighterClipSource(f0, 0)->rootTranslationScale.y, 1.0f);
    EXPECT_EQ(SetUpMotionTrack(f0, t, -1, 0, 0, 0, 1.0f, 1.0f, 0, 0, 0), 0);
    EXPECT_EQ(t->clipId, -1);
}

TEST_F(MotionSlotTest, AClipOfABankTheFighterHasNotLoadedStopsTheTrack) {
    GuestPtr<MotionTrack> t = FighterTrack(f0, 0);
    ASSERT_EQ(SetUpMotionTrack(f0, t, 2, 0, 0, 0, 1.0f, 2.0f, 0.0f, 0.0f, 0.0f), 1);
    const float clock = t->clock;
    for (int32_t clip : {0x3001, 0xF000, -2}) {
        EXPECT_EQ(SetUpMotionTrack(f0, t, clip, 4, 0, 0, 0.5f, 1.0f, 5.0f, 9.0f, 0.0f), 0) << std::hex << clip;
        EXPECT_EQ(t->clipId, -1);
        EXPECT_EQ(t->weightRow, 0);  // nothing else was set up
        EXPECT_EQ(t->clock, clock);
    }
}

TEST_F(MotionSlotTest, ClipIdsSelectBankAndClipWithAFallbackToClipZero) {
    GuestAddress bank4 = BuildClipBank(4, {10, 20, 30, 40, 50, 60});
    BindTrackClipSource(f0, 1, 0x4005, 0, 1, 7.0f);
    GuestPtr<MotionLayer> src = FighterClipSource(f0, 1);
    EXPECT_EQ(src->reference.motionBank, bank4);
    EXPECT_EQ(src->reference.motion, 5);
    EXPECT_EQ(src->reference.frame, 7.0f);
    BindTrackClipSource(f0, 1, 0x4009, 0, 0, 7.0f);
    EXPECT_EQ(src->reference.motion, 0);
}

TEST_F(MotionSlotTest, BoneWeightsScaleTheRowAndSpreadWeightNine) {
    // Row 1: entry i = 0.8 for every i.
    for (int i = 0; i < 23; ++i) StoreFloat(kBoneWeightRowsAddress + 92 + 4 * i, 0.8f);
    StoreFloat(kBoneWeightRowsAddress + 92 + 4 * 4, 0.0f);
    GuestPtr<MotionLayer> src = FighterClipSource(f0, 0);
    struct Case {
        float blend, weight;
    };
    const Case cases[] = {{0.5f, 0.4f}, {1.5f, 0.9f}, {-1.0f, 1.0f}};
    for (const Case& c : cases) {
        SetTrackBoneWeights(f0, 0, 1, c.blend);
        EXPECT_FLOAT_EQ(src->weights[0], c.weight) << c.blend;
        EXPECT_FLOAT_EQ(src->weights[22], c.weight) << c.blend;  // weight 23 copies weight 9
    }
    SetTrackBoneWeights(f0, 0, 1, 0.5f);
    EXPECT_EQ(src->weights[3], 1.0f);  // a zero row entry gives a weight not above the threshold
    src->boneMask = 0;
    src->weights[8] = 0.7f;
    StoreFloat(kBoneWeightRowsAddress + 92 + 4 * 9, 0.0f);
    StoreFloat(kPoseWeightEpsilonAddress, 2.0f);  // weight 9 absent
    SetTrackBoneWeights(f0, 0, 1, 0.5f);
    EXPECT_EQ(src->weights[22], 0.0f);
}

TEST_F(MotionSlotTest, BlendRampRunsItsFramesAndStops) {
    GuestPtr<MotionTrack> t = FighterTrack(f0, 0);
    SetUpMotionTrack(f0, t, 0, 0, 0, 0, 0.5f, 1.0f, 0, 0, 0);
    t->rampFrames = 3;
    t->blendStep = 0.25f;
    std::vector<float> blends;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(UpdateTrackBlend(f0, 0), 0);
        blends.push_back(t->blend);
    }
    EXPECT_EQ(blends, (std::vector<float>{0.75f, 1.0f, 1.25f, 1.25f, 1.25f}));
    EXPECT_EQ(FighterShared()->trackBound[0], 1u);
    t->clipId = -1;
    FighterClipSource(f0, 0)->boneMask = 0xFF;
    UpdateTrackBlend(f0, 0);
    EXPECT_EQ(FighterClipSource(f0, 0)->boneMask, 0u);
}

// ---- the action window ------------------------------------------------------------------

class ActionWindowTest : public MotionSlotTest {
protected:
    ActionWindowTest() {
        Install({{.endFrame = 100, .action = 0}, {.endFrame = 100}});
        action = GuestPtr<ActionRecord>(actionTable);
        action->windowStart = 10;
        action->windowEnd = 14;
        action->attackLevel = 3;
        GuestAddress levels = Alloc(0x400);
        game::flow::GetGameState()->levelWindowTable = levels;
        Store16(levels + 0x338 + 8 * 3, static_cast<uint16_t>(-2));
        Store16(levels + 0x338 + 8 * 3 + 2, 2);
        Start(f0, 0, 0);
    }
    GuestPtr<ActionRecord> action;
};

TEST_F(ActionWindowTest, PhasesFollowTheOwnerClock) {
    GuestPtr<MotionSlot> s = Slot(f0, 0);
    // Each opening refreshes the hit's damage (one unit, applied at once);
    // the pass counts in slots 3 and 0 of the statistics while the fight runs.
    action->refresh = 1;
    f0->damageUnit = 1.0f;
    f0->params->refreshScale = 1.0f;
    game::flow::GetGameState()->sceneState = 2;
    struct Case {
        float previous, clock;
        int phase, in, passed;
    };
    const Case cases[] = {{9.0f, 9.9f, 1, 0, 0},
                          {9.9f, 10.0f, 2, 1, 0},
                          {14.0f, 14.9f, 2, 1, 0},
                          {14.9f, 15.0f, 3, 0, 1},
                          {8.0f, 16.0f, 2, 1, 0}};
    for (const Case& c : cases) {
        s->previousClock = c.previous;
        s->clock = c.clock;
        UpdateFighterActionWindow(f0);
        EXPECT_EQ(f0->shortVariables[2], c.phase) << c.clock;
        EXPECT_EQ(f0->byteVariables[33], c.in) << c.clock;
        EXPECT_EQ(f0->byteVariables[35], c.passed) << c.clock;
    }
    EXPECT_EQ(f0->damageApplied, 2.0f);  // opened at 10.0 and again at the large step
    EXPECT_EQ(f0->matchStatsA[3], 1);
    EXPECT_EQ(f0->matchStatsA[0], 1);
}

TEST_F(ActionWindowTest, AttackValuesOfTheWindow) {
    GuestPtr<MotionSlot> s = Slot(f0, 0);
    f0->attackBonus = 7;
    s->clock = 9.0f;  // start window 10 - 2 .. 10 + 2
    UpdateFighterActionWindow(f0);
    EXPECT_EQ(f0->attackValues[0], 3);
    EXPECT_EQ(f0->attackValues[2], 8);  // the cap
    EXPECT_EQ(f0->attackValues[4], 8);
    EXPECT_EQ(f0->attackValues[6], -1);
    s->clock = 13.0f;
    UpdateFighterActionWindow(f0);
    EXPECT_EQ(f0->attackValues[4], -1);
    EXPECT_EQ(f0->attackValues[6], 8);
    EXPECT_EQ(f0->attackValues[10], 8);
    f0->byteVariables[34] = 1;
    UpdateFighterActionWindow(f0);
    EXPECT_EQ(f0->byteVariables[33], 0);
    EXPECT_EQ(f0->attackValues[6], -1);
    EXPECT_EQ(f0->attackValues[2], 8);  // level and strength are still written
}

TEST_F(ActionWindowTest, ActionStartWithAnOpenWindowRequestsTheLateClear) {
    action->windowStart = 0;
    Start(f0, 0, 0);
    EXPECT_EQ(f0->action.Address(), action.Address());
    EXPECT_EQ(f0->byteVariables[27], 1);
    EXPECT_EQ(f0->byteVariables[33], 1);
    EXPECT_EQ(f0->actionEndRequest, 3);
    f0->byteVariables[57] = 1;
    ApplyFighterActionEnd(f0);
    EXPECT_EQ(f0->byteVariables[57], 0);
    EXPECT_EQ(f0->byteVariables[35], 0);
    EXPECT_EQ(f0->actionEndRequest, 0);
    // A motion without an action clears it at once (its window lies behind).
    Start(f0, 0, 1);
    EXPECT_EQ(f0->actionStarts, 0);
}

TEST_F(ActionWindowTest, ReplacementKindFollowsShortFourAfterTheStartScript) {
    f0->colourA = 22;
    action->partMask = 0x100000;
    f0->shortVariables[4] = 5;
    Start(f0, 0, 0);
    EXPECT_EQ(f0->actionKind, 2);
    const int expect[] = {0, 1, 1, 0, 1, 2, 3, 1, 0};
    for (int v = 0; v < 9; ++v) EXPECT_EQ(ReplacementActionKind(v), expect[v]) << v;
}

// ---- resets -------------------------------------------------------------------------------

TEST_F(MotionSlotTest, SlotResetKeepsAlternativeFollowUpsAndResetsTracks) {
    GuestPtr<MotionSlot> s = Slot(f0, 0);
    s->queuedMotion = 3;
    s->savedQueuedMotion = 3;
    s->followUp = 3;
    s->altFollowUp[0] = 8;
    s->tracks[1]->clipId = 4;
    s->tracks[1]->rootOffset[3] = 0.0f;
    s->tracks[1]->channelClock = 5.0f;
    ResetFighterMotionSlots(s);
    EXPECT_EQ(s->queuedMotion, -1);
    EXPECT_EQ(s->savedQueuedMotion, -1);
    EXPECT_EQ(s->followUp, -1);
    EXPECT_EQ(s->altFollowUp[0], 8);
    EXPECT_EQ(s->tracks[1]->clipId, -1);
    EXPECT_EQ(s->tracks[1]->rootOffset[3], 1.0f);
    EXPECT_EQ(s->tracks[1]->channelClock, 0.0f);
    EXPECT_EQ(FighterTrack(f0, 3)->ownerSlot, 1);
    EXPECT_EQ(FighterTrack(f0, 4)->ownerSlot, -1);
}

TEST_F(MotionSlotTest, PartBlockIsPreparedOnceAndRoundResetNeedsReadyData) {
    GuestAddress raw = Alloc(sizeof(MotionBankBlock));
    GuestPtr<MotionBankBlock> b(raw);
    b->banks[2].entries = GuestPtr<MotionEntry>(0x100u);
    Store16(game::effects::kScriptVariableTableAddress + 2 * 300, 5);
    InitFighterPartBlock(f0, raw);
    Store16(game::effects::kScriptVariableTableAddress + 2 * 7, 6);
    InitFighterPartBlock(f1, raw);
    EXPECT_EQ(b->banks[2].entries.Address(), raw + 0x100);
    EXPECT_EQ(b->banks[0].preparedFlag, 1);
    // The script variables were cleared by the first preparation only.
    EXPECT_EQ(Load16(game::effects::kScriptVariableTableAddress + 2 * 300), 0);
    EXPECT_EQ(Load16(game::effects::kScriptVariableTableAddress + 2 * 7), 6);
    EXPECT_EQ(f1->motionBanks, raw);

    Install({{.endFrame = 50}});
    GuestAddress data = Alloc(64);
    GuestAddress table = Alloc(16);
    Store32(table + 4, block - table);
    GuestPtr<CharacterDataRecord>(data)->dataBlock = table;
    f1->characterData = GuestPtr<CharacterDataRecord>(data);
    f0->motionBanks = 0;
    f0->loadState3 = 1;
    ResetFighterForRound(f0, f1);
    EXPECT_EQ(f0->motionBanks, 0u);
    f0->loadState3 = 5;
    ResetFighterForRound(f0, f1);
    EXPECT_EQ(f0->motionBanks, block);
    EXPECT_EQ(Slot(f0, 0)->motionId, 0);
    EXPECT_EQ(Slot(f0, 1)->motionId, -1);
}

TEST_F(MotionSlotTest, FloatArrayFillWorksOnThePoseState) {
    GuestAddress pose = f0.Address() + kFighterPoseStateOffset;
    std::vector<uint8_t> history(reinterpret_cast<uint8_t*>(f0.Get()) + 3444,
                                 reinterpret_cast<uint8_t*>(f0.Get()) + 3444 + 140);
    FillFighterFloatArray(GuestPtr<FighterPoseState>(pose), 2.0f);
    for (int n = 0; n < 32; ++n) EXPECT_EQ(LoadFloat(pose + 3444 + 4 * n), 2.0f);
    EXPECT_EQ(Load64(pose + 3576), 0xFFFFFFFFull);
    EXPECT_EQ(std::memcmp(history.data(), reinterpret_cast<uint8_t*>(f0.Get()) + 3444, history.size()), 0);
    FillFighterFloatArray(GuestPtr<FighterPoseState>(pose), 0.0f);
    EXPECT_EQ(Load64(pose + 3576), 0u);
    EXPECT_EQ(LoadFloat(pose + 3444), 2.0f);
}

}  // namespace

namespace {

class SmallRoutinesTest : public MotionSlotTest {};

TEST_F(SmallRoutinesTest, CurrentSlotAccessorsAndTheActionValue) {
    GuestPtr<MotionSlot> s = Slot(f0, 1);
    s->clock = 12.5f;
    s->endFrame = 40.0f;
    SelectMotionSlot(f0, s);
    EXPECT_EQ(GetFighterMotionFloat8(f0), 12.5f);
    EXPECT_EQ(GetFighterMotionFloat16(f0), 40.0f);
    EXPECT_EQ(GetFighterActionValue(f0), -1.0f);  // the image's constant
    GuestPtr<ActionRecord> a(Alloc(sizeof(ActionRecord)));
    a->windowEnd = -7;
    f0->action = a;
    EXPECT_EQ(GetFighterActionValue(f0), -7.0f);
}

TEST_F(SmallRoutinesTest, SmallResets) {
    for (int n = 0; n < kBoneGroundCacheSize; ++n) f0->boneGroundCache[n].valid = 1;
    f0->boneGroundCache[3].height = 2.0f;
    InvalidateBoneGroundCache(f0);
    for (int n = 0; n < kBoneGroundCacheSize; ++n) EXPECT_EQ(f0->boneGroundCache[n].valid, 0u);
    EXPECT_EQ(f0->boneGroundCache[3].height, 2.0f);

    for (int k = 0; k < 5; ++k) FighterClipSource(f0, k)->headingA = 3.0f;
    ResetFighterQuadFloats(f0);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(FighterClipSource(f0, k)->headingA, 0.0f);
    EXPECT_EQ(FighterClipSource(f0, 4)->headingA, 3.0f);

    GuestPtr<MotionSlot> s = Slot(f0, 0);
    PutEvent(s, 4, 9, 12);
    s->events[4].fired = 1;
    ClearMotionSlotEvents(f0, s);
    for (int k = 0; k < kMotionEventCount; ++k) EXPECT_EQ(s->events[k].frame, -1);
    EXPECT_EQ(s->events[4].fired, 1);
    EXPECT_EQ(s->events[4].command.words[1], 12);

    MotionSwitch()->throwAttacker = f1;
    ClearPendingThrowAttacker();
    EXPECT_FALSE(MotionSwitch()->throwAttacker);
}

TEST_F(SmallRoutinesTest, CommandEntriesReachTheirSlotsByAddress) {
    Install({{.endFrame = 100}});
    GuestAddress w = Alloc(8);
    Store16(w, 0);
    struct Case {
        GuestAddress routine;
        int currentSlot;
        int target;
    };
    // Switch entries: current, 0, 1, other; stop entries: current, 0, 1, other.
    const Case switches[] = {{0x821BF7B0, 1, 1}, {0x821BF7D8, 1, 0}, {0x821BF800, 0, 1}, {0x821BF828, 1, 0}};
    for (const Case& c : switches) {
        for (int i = 0; i < 2; ++i) Slot(f0, i)->followUp = -1;
        SelectMotionSlot(f0, Slot(f0, c.currentSlot));
        EXPECT_EQ(CallGuest<int32_t>(c.routine, f0, 1, w), 1);
        EXPECT_EQ(Slot(f0, c.target)->followUp, 0) << std::hex << c.routine;
        EXPECT_EQ(Slot(f0, 1 - c.target)->followUp, -1) << std::hex << c.routine;
    }
    const Case stops[] = {{0x821C1700, 1, 1}, {0x821C1718, 1, 0}, {0x821C1730, 0, 1}, {0x821C1748, 1, 0}};
    for (const Case& c : stops) {
        Start(f0, 0, 0);
        Start(f0, 1, 0);
        SelectMotionSlot(f0, Slot(f0, c.currentSlot));
        EXPECT_EQ(CallGuest<int32_t>(c.routine, f0, 0, w), 1);
        EXPECT_EQ(Slot(f0, c.target)->motionId, -1) << std::hex << c.routine;
        EXPECT_EQ(Slot(f0, 1 - c.target)->motionId, 0) << std::hex << c.routine;
    }
}

TEST_F(SmallRoutinesTest, ScriptRunNowNamesItsMotionForItsLength) {
    Install({{.script = 0x10}, {.script = 0x30}});
    GuestAddress w = Alloc(4);
    Store16(w, 1);
    f0->runningMotion = 5;
    int16_t during = 0;
    script.Invokes([&](GuestPtr<FighterRecord> f, GuestAddress) {
        during = f->runningMotion;
        return 9;
    });
    EXPECT_EQ(RunMotionScriptNow(f0, 1, w), 9);
    EXPECT_EQ(during, 1);
    EXPECT_EQ(f0->runningMotion, 5);
    EXPECT_EQ(std::get<1>(script.calls()[0]), Script(0x30));
}

TEST_F(SmallRoutinesTest, CharacterSpeedFactorAppliesInTheFightToShortNineteenFourToSix) {
    game::flow::GetGameState()->sceneState = 2;
    f0->params->baseSpeed = 2.0f;
    f0->params->flags = 0x200;
    f0->speedModifier = 0.5f;
    StoreFloat(kSpeedModifierUpAddress, 0.5f);
    StoreFloat(kSpeedModifierDownAddress, 0.5f);
    struct Case {
        int16_t s19;
        uint8_t b28, opponent28;
        uint32_t flags;
        float expect;
    };
    const Case cases[] = {{3, 0, 0, 0x200, 2.0f}, {4, 0, 0, 0x200, 2.5f}, {6, 0, 0, 0x600, 1.875f},
                          {7, 0, 0, 0x200, 2.0f}, {5, 1, 0, 0x200, 1.0f}, {5, 0, 1, 0x200, 1.0f}};
    for (const Case& c : cases) {
        f0->shortVariables[19] = c.s19;
        f0->byteVariables[28] = c.b28;
        f1->byteVariables[28] = c.opponent28;
        f0->params->flags = c.flags;
        EXPECT_EQ(GetCharacterSpeedFactor(f0), c.expect) << c.s19;
    }
    game::flow::GetGameState()->sceneState = 3;
    f0->byteVariables[28] = f1->byteVariables[28] = 0;
    EXPECT_EQ(GetCharacterSpeedFactor(f0), 1.0f);
}

TEST_F(SmallRoutinesTest, TrackBlendLeavesOrSetsWeightOneByModeAndVariableTwentyOne) {
    GuestPtr<MotionTrack> t = FighterTrack(f0, 0);
    GuestPtr<MotionLayer> src = FighterClipSource(f0, 0);
    struct Case {
        int mode;
        uint8_t b21;
        float weight;
    };
    const Case cases[] = {{1, 0, 0.75f}, {2, 1, 0.0f}, {1, 1, 9.0f}, {2, 0, 9.0f}};
    for (const Case& c : cases) {
        SetUpMotionTrack(f0, t, 0, 0, 0, c.mode | 0x80, 0.75f, 1.0f, 0, 0, 0);
        src->weights[0] = 9.0f;
        f0->byteVariables[21] = c.b21;
        EXPECT_EQ(UpdateTrackBlend(f0, 0), 1);
        EXPECT_EQ(src->weights[0], c.weight) << c.mode << " " << int(c.b21);
    }
}

}  // namespace
