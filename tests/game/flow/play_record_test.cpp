// The play record: time, folding, caps, choices and results, the saved
// block and its damaged forms.
#include <vector>

#include "flow_fixture.h"
#include "game/flow/match/character_tables.h"
#include "game/flow/play_record.h"
#include "game/input/pad_state.h"

using namespace flow_testing;

namespace {

using flow::GetPlayRecord;
using flow::PlayRecord;

class PlayRecordTest : public FlowTest {
protected:
    PlayRecordTest() {
        input::PadTime()->framesPerSecond = 60;
        for (int i = 0; i < flow::kRosterSize; ++i) Store16(flow::kCharacterCodeTableAddress + 2 * i, 100 + i);
        r().matchKind = flow::kPlayRecordStartKind;
        r().previousMatchKind = flow::kPlayRecordStartKind;
    }
    PlayRecord& r() { return *GetPlayRecord(); }
    void Step(uint32_t count) {
        input::PadTime()->frameCounter = count;
        flow::TickPlayRecordTime(flow::kPlayRecordAddress);
    }
};

TEST_F(PlayRecordTest, TimeAdvancesByTheFramesTheGameSteps) {
    Step(0);
    EXPECT_EQ(r().framesSinceRestore, 0u) << "no event since the last update: no change";
    EXPECT_EQ(r().flags, 0u);
    Step(100);
    EXPECT_EQ(r().framesSinceRestore, 100u);
    EXPECT_EQ(r().unfoldedFrames, 100u);
    EXPECT_EQ(r().gatedFramesA, 0u);
    r().flags = flow::kPlayRecordGateA;
    Step(130);
    EXPECT_EQ(r().gatedFramesA, 30u);
    EXPECT_EQ(r().gatedFramesB, 0u);
    r().flags = flow::kPlayRecordGateB;
    Step(10);  // the count wraps: 2^32 - 120 frames, held at the frame cap
    const uint32_t cap = 60u * 359999999u;
    EXPECT_EQ(r().framesSinceRestore, cap);
    EXPECT_EQ(r().gatedFramesB, cap);
    EXPECT_EQ(r().lastFrameCount, 10u);
}

TEST_F(PlayRecordTest, FoldingAndTheSaveDue) {
    Step(0);
    Step(1800 * 60);
    EXPECT_EQ(r().flags & flow::kPlayRecordChanged, 0u) << "30 minutes exactly are not yet due";
    Step(1801 * 60 + 59);
    EXPECT_EQ(r().flags & flow::kPlayRecordChanged, flow::kPlayRecordChanged);
    GuestAddress block = Alloc(flow::kPlayRecordBlockSize + 32, 16) + 4;
    flow::StorePlayRecordBlock(GetPlayRecord(), block);
    EXPECT_EQ(r().flags & flow::kPlayRecordChanged, 0u);
    EXPECT_EQ(r().totalSeconds, 1801u);
    EXPECT_EQ(r().unfoldedFrames, 59u);
    EXPECT_EQ(Load32((block + 15) & ~15u), 1801u) << "written at the next 16-byte boundary";
    // The total stops at its cap however much is folded.
    r().totalSeconds = flow::kPlayRecordSecondsCap - 1;
    r().unfoldedFrames = 600;
    flow::FoldPlayRecordSeconds(GetPlayRecord());
    EXPECT_EQ(r().totalSeconds, flow::kPlayRecordSecondsCap);
    EXPECT_EQ(r().unfoldedFrames, 0u);
}

TEST_F(PlayRecordTest, PlayTimeAsHoursMinutesSeconds) {
    struct Case {
        uint32_t seconds, frames;
        uint32_t h, m, s;
    } cases[] = {
        {0, 0, 0, 0, 0},
        {3661, 119, 1, 1, 2},
        {99999u * 3600 + 3599, 0, 99999, 59, 59},
        {100000u * 3600, 0, 99999, 59, 59},
        {flow::kPlayRecordSecondsCap, 0, 96693, 28, 39},
    };
    GuestAddress out = Alloc(12);
    for (const auto& c : cases) {
        r().totalSeconds = c.seconds;
        r().unfoldedFrames = c.frames;
        flow::GetPlayTimeHms(GetPlayRecord(), out, out + 4, out + 8);
        EXPECT_EQ(Load32(out), c.h) << c.seconds;
        EXPECT_EQ(Load32(out + 4), c.m) << c.seconds;
        EXPECT_EQ(Load32(out + 8), c.s) << c.seconds;
    }
}

TEST_F(PlayRecordTest, ChoicesAndResultsByMatchKind) {
    flow::CountCharacterSelection(flow::kPlayRecordAddress, 0, 103);
    flow::CountCharacterSelection(flow::kPlayRecordAddress, 1, 105);
    EXPECT_EQ(r().sideCharacter[0], 3);
    EXPECT_EQ(r().sideCharacter[1], 5);
    EXPECT_EQ(r().characters[3].chosen, 1u);
    flow::SetPlayRecordMatchKind(GetPlayRecord(), 8);
    EXPECT_EQ(r().previousMatchKind, flow::kPlayRecordStartKind);
    EXPECT_EQ(r().flags, flow::kPlayRecordChanged | flow::kPlayRecordGateB);
    flow::CountMatchResult(GetPlayRecord(), 1);
    EXPECT_EQ(r().characters[5].wins[0], 1u);
    EXPECT_EQ(r().characters[3].losses[0], 1u);
    flow::SetPlayRecordMatchKind(GetPlayRecord(), 17);
    flow::CountMatchResult(GetPlayRecord(), -1);
    EXPECT_EQ(r().characters[5].draws[1], 1u);
    EXPECT_EQ(r().characters[3].draws[1], 1u);
    // A character against itself draws twice.
    flow::CountCharacterSelection(flow::kPlayRecordAddress, 1, 103);
    flow::CountMatchResult(GetPlayRecord(), -1);
    EXPECT_EQ(r().characters[3].draws[1], 3u);
    flow::MarkPlayRecordMatchEnd(GetPlayRecord());
    EXPECT_EQ(r().flags & flow::kPlayRecordGateB, 0u);
    // Every counter stops at 99,999.
    for (auto* c : {&r().characters[3].chosen, &r().characters[3].wins[1], &r().characters[3].losses[1],
                    &r().characters[3].draws[1]})
        *c = flow::kPlayRecordCounterCap;
    flow::CountCharacterSelection(flow::kPlayRecordAddress, 0, 103);
    flow::CountMatchResult(GetPlayRecord(), 0);
    flow::CountMatchResult(GetPlayRecord(), -1);
    EXPECT_EQ(r().characters[3].chosen, flow::kPlayRecordCounterCap);
    EXPECT_EQ(r().characters[3].wins[1], flow::kPlayRecordCounterCap);
    EXPECT_EQ(r().characters[3].losses[1], flow::kPlayRecordCounterCap);
    EXPECT_EQ(r().characters[3].draws[1], flow::kPlayRecordCounterCap);
}

TEST_F(PlayRecordTest, ACharacterOutsideTheRosterCountsNothing) {
    // The 20 bytes before the record, and the record, as they were.
    GuestAddress before = flow::kPlayRecordAddress - 28;
    for (uint32_t i = 0; i < 28; ++i) Store8(before + i, 0x5A);
    std::vector<uint8_t> snapshot(reinterpret_cast<uint8_t*>(HostPtr(before)),
                                  reinterpret_cast<uint8_t*>(HostPtr(before)) + 28 + sizeof(PlayRecord));
    flow::CountCharacterSelection(flow::kPlayRecordAddress, 0, 7);  // a special character
    flow::CountCharacterSelection(flow::kPlayRecordAddress, 1, 7);
    EXPECT_EQ(r().sideCharacter[0], -1);
    flow::SetPlayRecordMatchKind(GetPlayRecord(), 8);
    flow::CountMatchResult(GetPlayRecord(), -1);
    flow::CountMatchResult(GetPlayRecord(), 0);
    for (uint32_t i = 0; i < 28; ++i) EXPECT_EQ(Load8(before + i), 0x5A) << i;
    for (int k = 0; k < flow::kPlayRecordCharacters; ++k) {
        const be<uint32_t>* counters = &r().characters[k].chosen;
        for (int i = 0; i < 7; ++i) EXPECT_EQ(counters[i], 0u) << k << "/" << i;
    }
    EXPECT_EQ(r().totalSeconds, 0u);
    // A side other than 0 and 1 writes nothing either.
    flow::CountCharacterSelection(flow::kPlayRecordAddress, 2, 103);
    EXPECT_EQ(r().unfoldedFrames, 0u);
    EXPECT_EQ(r().characters[3].chosen, 1u);
}

TEST_F(PlayRecordTest, SavedBlocksRoundTripAndDamagedOnesAreHeldToTheCaps) {
    for (int k = 0; k < flow::kPlayRecordCharacters; ++k) {
        be<uint32_t>* counters = &r().characters[k].chosen;
        for (int i = 0; i < 7; ++i) counters[i] = static_cast<uint32_t>(k * 10 + i);
    }
    r().totalSeconds = 12345;
    r().unfoldedFrames = 125;
    r().flags = 0xF;
    GuestAddress block = Alloc(flow::kPlayRecordBlockSize, 16);
    flow::SaveGlobalPlayRecord(block);
    EXPECT_EQ(r().flags, 0u);
    EXPECT_EQ(Load32(block), 12347u);
    EXPECT_EQ(Load32(block + 4 + 28 * 24 + 24), 246u);
    PlayRecord saved = r();
    // Restoring brings the counters back and clears the running ones.
    std::memset(&r().characters, 0, sizeof(r().characters));
    r().framesSinceRestore = 9;
    r().gatedFramesA = 9;
    r().flags = 5;
    r().matchKind = 8;
    flow::RestorePlayRecord(block);
    EXPECT_EQ(std::memcmp(&r().characters, &saved.characters, sizeof(saved.characters)), 0);
    EXPECT_EQ(r().framesSinceRestore, 0u);
    EXPECT_EQ(r().gatedFramesA, 0u);
    EXPECT_EQ(r().flags, 0u);
    EXPECT_EQ(r().matchKind, 8u) << "kept";
    // A damaged block: every counter over its cap.
    for (uint32_t i = 0; i < flow::kPlayRecordBlockSize; i += 4) Store32(block + i, 0xFFFFFFF0u);
    flow::RestorePlayRecord(block);
    EXPECT_EQ(r().totalSeconds, flow::kPlayRecordSecondsCap);
    EXPECT_EQ(r().characters[24].draws[1], flow::kPlayRecordCounterCap);
    // The load keeps the flags and rounds the source up to 16 bytes.
    GuestAddress odd = Alloc(flow::kPlayRecordBlockSize + 32, 16);
    Store32(odd + 16, 77);
    Store32(odd + 16 + 4, 88);
    r().flags = 4;
    flow::LoadPlayRecordBlock(GetPlayRecord(), odd + 3);
    EXPECT_EQ(r().totalSeconds, 77u);
    EXPECT_EQ(r().characters[0].chosen, 88u);
    EXPECT_EQ(r().flags, 4u);
}

}  // namespace
