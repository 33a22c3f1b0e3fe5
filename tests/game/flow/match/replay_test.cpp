// The replay: configuration words, the ring's layout, recording, the
// playback's length and its frame step with the ring's wrap.
#include <cmath>
#include <vector>

#include "../flow_fixture.h"
#include "game/effects/fighters/event_stream.h"
#include "game/fight/records/fighter_variables.h"
#include "game/fight/skeleton/replay_pose.h"
#include "game/flow/match/replay.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "support/fake_routine.h"

using namespace flow_testing;
using guest::testing::FakeRoutine;

namespace {

using fight::GetFighterRecord;
using flow::ReplaySlot;

class ReplayFlowTest : public FlowTest {
protected:
    ReplayFlowTest() {
        StoreFloat(0x82003F68, 1.0f);   // normal speed
        StoreFloat(0x820007D0, 0.5f);   // the winner's speed
        StoreFloat(0x82003FB4, 0.25f);  // easing rate
        StoreFloat(0x820007D8, 0.5f);   // end margin
        StoreFloat(0x820007E8, -1.0f);
        StoreFloat(0x82007E18, 10.0f);
        StoreFloat(0x820126E0, 0.1f);
        game().gameMode = 3;
    }
    flow::GameState& game() { return *flow::GetGameState(); }
    // Arenas 10 and 14 `span` bytes apart.
    void Arenas(uint32_t span) {
        flow::GetNamedArena(10)->base = 0x40000000;
        flow::GetNamedArena(14)->base = 0x40000000 + span;
        flow::LayoutReplayBuffers();
    }
    GuestPtr<ReplaySlot> Slot(int i) { return GuestPtr<ReplaySlot>(game().replaySlots + sizeof(ReplaySlot) * i); }
};

TEST_F(ReplayFlowTest, ConfigurationWordsRoundTrip) {
    // A reload of character 25's part data switches its part model instance.
    GetFighterRecord(1)->mainDisplayTask = GuestPtr<framework::TaskNode>(Alloc(sizeof(framework::TaskNode)));
    auto reloads = [] { return GetFighterRecord(1)->partModelChoice; };
    struct Case {
        int16_t level, expectLevel;
        int16_t var19, var4, expectVar4;
        int32_t word;
        uint8_t b22, b50;
        int16_t character;
        int16_t style;
        float pair11;
        uint32_t expectHigh;  // bits 16..31 of the word
    } cases[] = {
        {static_cast<int16_t>(-32768 + 7), static_cast<int16_t>(-32768 + 7), 5, 2, 2, 9, 1, 0, 3, 0, 0.0f, 0},
        {64, 0, 7, 1, 0, 15, 0, 1, 3, 4, 0.0f, 0},
        {31, 31, 0, 3, 0, 0, 1, 1, 25, 9, 1.2f, (9u << 16) | (12u << 21)},
    };
    GuestAddress slot = Alloc(sizeof(ReplaySlot));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.character * 100 + c.level);
        GuestPtr<fight::FighterRecord> f = GetFighterRecord(1);
        f->fighterIndex = 1;
        f->characterId = c.character;
        Store16(f.Address() + 5816, static_cast<uint16_t>(c.level));
        f->shortVariables[19] = c.var19;
        f->shortVariables[4] = c.var4;
        f->word15BC = c.word;
        f->byteVariables[22] = c.b22;
        f->byteVariables[50] = c.b50;
        f->colourB = c.style;
        f->floatCurrent[11] = c.pair11;
        flow::EncodeFighterConfigWord(slot, f.Address());
        uint32_t w = GuestPtr<ReplaySlot>(slot)->configWords[1];
        EXPECT_EQ(w & 0xFFFF0000u, c.expectHigh);
        EXPECT_EQ(GuestPtr<ReplaySlot>(slot)->configWords[0], 0u) << "fighter 1's word only";
        // Clear, then decode.
        Store16(f.Address() + 5816, 0x1234);
        f->shortVariables[19] = 0;
        f->shortVariables[4] = 9;
        f->word15BC = 0;
        f->byteVariables[22] = 0;
        f->byteVariables[50] = 0;
        uint8_t loads = reloads();
        flow::DecodeFighterConfigWord(slot, f.Address());
        EXPECT_EQ(static_cast<int16_t>(Load16(f.Address() + 5816)), c.expectLevel);
        EXPECT_EQ(f->shortVariables[19], c.var19);
        EXPECT_EQ(f->shortVariables[4], c.expectVar4);
        EXPECT_EQ(f->word15BC, c.word);
        EXPECT_EQ(f->byteVariables[22], c.b22);
        EXPECT_EQ(f->byteVariables[50], c.b50);
        EXPECT_EQ(reloads(), loads) << "the style is unchanged";
        if (c.character == 25) {
            EXPECT_NEAR(static_cast<float>(f->floatCurrent[11]), 1.2f, 1e-6f);
            // Another style in the word reloads the part data with it.
            GuestPtr<ReplaySlot>(slot)->configWords[1] = (w & ~0x1F0000u) | (3u << 16);
            flow::DecodeFighterConfigWord(slot, f.Address());
            EXPECT_NE(reloads(), loads) << "reloaded";
        } else {
            // Bits 16..31 are ignored for other characters.
            GuestPtr<ReplaySlot>(slot)->configWords[1] = w | 0xFFFF0000u;
            flow::DecodeFighterConfigWord(slot, f.Address());
            EXPECT_EQ(f->colourB, c.style);
        }
    }
}

TEST_F(ReplayFlowTest, TheRingsLayout) {
    struct Case {
        uint32_t span;
        int32_t slots;
    } cases[] = {
        {0x500000, 260},
        {0xA1000 + 4896 * 261, 260},
        {0xA1000 + 4896 * 261 - 1, 260},
        {0xA1000 + 4896 * 10 + 100, 10},
        {0xA1000 + 4896, 1},
        {0xA1000 + 4895, 0},
        {0x1000, 0},
    };
    for (const auto& c : cases) {
        Arenas(c.span);
        EXPECT_EQ(game().replaySlotCount, c.slots) << c.span;
        EXPECT_EQ(game().replaySlotBytes, 4896 * c.slots);
        if (c.slots > 0) {
            EXPECT_EQ(game().replayEventArea, 0x40000000u + 4896u * c.slots);
            EXPECT_EQ(game().replayEventBytes, static_cast<int32_t>(c.span - 4896 * c.slots - 0xA1000));
        }
    }
    // An arena 14 below arena 10 is no layout either.
    flow::GetNamedArena(14)->base = 0x3F000000;
    flow::LayoutReplayBuffers();
    EXPECT_EQ(game().replaySlotCount, 0);
}

TEST_F(ReplayFlowTest, RecordingModesAndAnUnusableLayout) {
    struct Case {
        int16_t mode, attract;
        uint32_t records;
    } cases[] = {{1, 0, 1}, {2, 0, 1}, {3, 0, 1}, {12, 0, 1}, {4, 0, 0}, {0, 0, 0}, {-1, 0, 0}, {3, 1, 0}};
    for (const auto& c : cases) {
        game().gameMode = c.mode;
        game().attractFlag = c.attract;
        EXPECT_EQ(flow::IsReplayRecordingMode(), c.records) << c.mode;
    }
    game().gameMode = 3;
    game().attractFlag = 0;
    Arenas(0x1000);
    EXPECT_EQ(flow::BeginReplayRecording(), 0u) << "no slot: no recording";
    EXPECT_EQ(game().eventStreamMode, 0);
    EXPECT_EQ(flow::StopReplayRecording(), 0u);
    EXPECT_EQ(flow::StartReplayPlayback(), 0);
    EXPECT_EQ(flow::StepReplayPlayback(), 0u);
    Arenas(0x500000);
    EXPECT_EQ(flow::BeginReplayRecording(), 1u);
    EXPECT_EQ(game().eventStreamMode, 1);
    EXPECT_EQ(effects::GetDeferredEventStream()->bufferStart, game().replayEventArea);
    game().replayNextSlot = 0;
    game().replayRecorded = 5;
    EXPECT_EQ(flow::StopReplayRecording(), 1u);
    EXPECT_EQ(game().replayNextSlot, 259) << "back one, around the ring";
    EXPECT_EQ(game().replayRecorded, 4);
    EXPECT_EQ(flow::StopReplayRecording(), 0u) << "only while recording";
}

TEST_F(ReplayFlowTest, PlaybackLengthFollowsTheRecordedEvents) {
    Arenas(0xA1000 + 4896 * 10 + 1000);  // 10 slots, 1000 bytes of events
    struct Case {
        const char* name;
        int32_t recorded, next, covered;
        std::vector<int32_t> sizes;  // event bytes of slots next-1, next-2, ...
        int32_t length;
    } cases[] = {
        {"one slot", 1, 1, 100, {10}, 0},
        {"all fit", 6, 6, 1000, {10, 10, 10, 10, 10, 10}, 5},
        {"ring bound", 40, 3, 1000, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 9},
        {"the third overflows", 8, 8, 25, {10, 10, 10, 10, 10, 10, 10}, 1},
        {"the first overflows", 8, 8, 5, {10, 10}, 0},
        {"a wrapped slot", 4, 4, 1000, {10, -990, 10}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        game().eventStreamMode = 2;
        game().replayRecorded = c.recorded;
        game().replayNextSlot = c.next;
        game().replayStreamCovered = c.covered;
        int32_t index = c.next;
        for (int32_t size : c.sizes) {
            index = (index - 1 + 10) % 10;
            Slot(index)->streamStart = 500;
            Slot(index)->streamEnd = 500 + size;
        }
        EXPECT_EQ(flow::StartReplayPlayback(), c.length);
        EXPECT_EQ(game().eventStreamMode, 3);
        EXPECT_EQ(game().replayLength, c.length);
        EXPECT_EQ(game().replayLastSlot, -1);
        EXPECT_EQ(static_cast<float>(game().replayPosition), static_cast<float>((c.next - c.length + 10) % 10));
    }
    game().eventStreamMode = 0;
    EXPECT_EQ(flow::StartReplayPlayback(), 0) << "not after a recording";
}

class PlaybackStepTest : public ReplayFlowTest {
protected:
    PlaybackStepTest() {
        Arenas(0xA1000 + 4896 * 4 + 4096);  // 4 slots
        for (int i = 0; i < 2; ++i) {
            GuestPtr<fight::FighterRecord> f = GetFighterRecord(i);
            f->fighterIndex = static_cast<int8_t>(i);
            f->boneMatrices = Alloc(64 * 88, 16);
        }
        for (int s = 0; s < 4; ++s) {
            for (int i = 0; i < 2; ++i) {
                Slot(s)->motions[i][0] = static_cast<int16_t>(-1);
                Slot(s)->motions[i][1] = static_cast<int16_t>(-1);
            }
            Slot(s)->streamStart = 0;
            Slot(s)->streamEnd = 0;
        }
        effects::InitEventStream(effects::GetDeferredEventStream(), game().replayEventArea, game().replayEventBytes);
        game().eventStreamMode = 3;
        game().replayLastSlot = -1;
        game().replayPlayed = 0.0f;
        game().replaySpeed = 1.0f;
        game().replayLength = 3;
        game().replayPosition = 2.0f;
        game().byte1A = 0;
    }
};

TEST_F(PlaybackStepTest, PlaysTheCountAndWrapsTheRing) {
    std::vector<float> positions;
    std::vector<int32_t> replayed;
    uint32_t more = 1;
    int frames = 0;
    while (more && frames < 10) {
        more = flow::StepReplayPlayback();
        positions.push_back(game().replayPosition);
        replayed.push_back(game().replayLastSlot);
        ++frames;
    }
    EXPECT_EQ(frames, 3) << "slots played must stay below 3 - 0.5";
    EXPECT_EQ(positions, (std::vector<float>{3.0f, 0.0f, 1.0f})) << "from slot 3 the ring wraps to 0";
    EXPECT_EQ(replayed, (std::vector<int32_t>{2, 3, 0}));
    EXPECT_EQ(flow::StepReplayPlayback(), 0u) << "past the end";
    game().eventStreamMode = 2;
    EXPECT_EQ(flow::StepReplayPlayback(), 0u) << "not playing";
}

TEST_F(PlaybackStepTest, SpeedEasesTowardsTheWinnersTarget) {
    struct Case {
        uint8_t winner;
        uint32_t flags;
        float speed;
    } cases[] = {{0, 0x8, 0.875f}, {1, 0x8, 0.875f}, {0, 0, 1.0f}, {1, 0, 1.0f}, {0xFF, 0x8, 1.0f}, {7, 0x8, 1.0f}};
    for (const auto& c : cases) {
        game().replaySpeed = 1.0f;
        game().replayPosition = 0.0f;
        game().replayPlayed = 0.0f;
        game().byte1A = c.winner;
        for (int i = 0; i < 2; ++i) GetFighterRecord(i)->buttonsA = c.flags;
        flow::StepReplayPlayback();
        EXPECT_EQ(static_cast<float>(game().replaySpeed), c.speed) << int(c.winner);
        EXPECT_EQ(static_cast<float>(game().replayPosition), c.speed);
    }
}

TEST_F(PlaybackStepTest, ASpeedAboveOneSkipsSlotsAndTheirEvents) {
    game().replaySpeed = 2.0f;
    StoreFloat(0x82003F68, 2.0f);
    game().replayLength = 8;
    game().replayPosition = 0.0f;
    std::vector<int32_t> replayed;
    for (int i = 0; i < 3; ++i) {
        flow::StepReplayPlayback();
        replayed.push_back(game().replayLastSlot);
    }
    EXPECT_EQ(replayed, (std::vector<int32_t>{0, 2, 0}));
}

}  // namespace
