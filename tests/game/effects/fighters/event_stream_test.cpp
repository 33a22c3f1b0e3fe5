#include <vector>

#include <gtest/gtest.h>

#include "../../fight/objects/spawn_group_recorder.h"
#include "../spawned/spawned_fixture.h"
#include "game/effects/fighters/event_stream.h"
#include "game/effects/spawned/spawned_objects.h"
#include "game/fight/motion/motion_commands.h"
#include "game/fight/objects/object_control.h"
#include "game/framework/task_runner.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

using namespace guest;
using namespace game::effects;
using namespace game::fight;
using guest::testing::FakeRoutine;

namespace {

class EventStreamTest : public guest::testing::GuestTest {
protected:
    EventStreamTest() {
        stream = GetDeferredEventStream();
        buffer = Alloc(64);
        InitEventStream(stream, buffer, 64);
        f0 = GuestPtr<FighterRecord>(kFighterRecord0Address);
        f1 = GuestPtr<FighterRecord>(kFighterRecord1Address);
        Store8(f1.Address(), 1);
    }
    ~EventStreamTest() override { game::flow::GetGameState()->eventStreamMode = 0; }
    GuestAddress Words(std::vector<int16_t> w) {
        GuestAddress at = Alloc(16);
        for (size_t i = 0; i < w.size(); ++i) Store16(at + 2 * i, uint16_t(w[i]));
        return at;
    }
    GuestPtr<DeferredEventStream> stream;
    GuestAddress buffer = 0;
    GuestPtr<FighterRecord> f0, f1;
};

TEST_F(EventStreamTest, RecordsWrapBeforeTheEnd) {
    struct Case {
        uint32_t writeOffset;
        int32_t length;
        uint32_t recordAt;
        bool marker;
    };
    const Case cases[] = {
        {10, 2, 10, false},  // fits
        {61, 2, 0, true},    // would end exactly at the end: wraps with a marker
        {64, 2, 0, false},   // already at the end: wraps without a marker
        {0, 0, 0, false},
    };
    for (const Case& c : cases) {
        std::memset(HostPtr(buffer), 0xAA, 64);
        stream->writePos = buffer + c.writeOffset;
        GuestAddress payload = Words({0x0102});
        AppendEventRecord(stream, 3, payload, c.length);
        EXPECT_EQ(Load8(buffer + c.recordAt), 3) << c.writeOffset;
        if (c.length > 0) {
            EXPECT_EQ(Load16(buffer + c.recordAt + 1), 0x0102);
        }
        EXPECT_EQ(stream->writePos, buffer + c.recordAt + c.length + 1);
        if (c.writeOffset < 64) {
            EXPECT_EQ(Load8(buffer + c.writeOffset), c.marker ? 0xFF : 3) << c.writeOffset;
        }
        EXPECT_EQ(GetEventStreamFill(stream), int32_t(c.recordAt + c.length + 1));
    }
    // a record bigger than the buffer is not written
    stream->writePos = buffer;
    EXPECT_EQ(ReserveEventRecord(stream, 0, 64), 0u);
    EXPECT_EQ(stream->writePos, buffer);
    // a disabled stream takes nothing
    InitEventStream(stream, 0, 0);
    EXPECT_EQ(ReserveEventRecord(stream, 0, 2), 0u);
}

TEST_F(EventStreamTest, RecordedCommandsReplayTheSameCommands) {
    auto& mode = game::flow::GetGameState()->eventStreamMode;
    mode = 1;
    RecordCommandEvent(stream, f1, 3, Words({1005, 7, -2}));
    RecordSpawnEvent(2, f0, -3);
    RecordCommandEvent(stream, f0, 0, 0);
    EXPECT_EQ(Load8(buffer), 0);
    EXPECT_EQ(Load8(buffer + 1), 1);
    EXPECT_EQ(Load8(buffer + 2), 3);
    EXPECT_EQ(Load16(buffer + 3), 1005);
    EXPECT_EQ(Load8(buffer + 9), 1);  // spawn record: group, fighter, effect id
    EXPECT_EQ(Load8(buffer + 10), 2);
    EXPECT_EQ(int16_t(Load16(buffer + 12)), -3);
    EXPECT_EQ(GetEventStreamFill(stream), 17);

    mode = 3;
    // Group D (number 2) shows itself by its four factory objects, the second of type 37 with index 17.
    game::fight::testing::SpawnGroupRecorder surroundings(false);
    game::effects::testing::SpawnedImage image;
    image.Install([this](uint32_t size) { return Alloc(size, 16); });
    ResetObjectControlState();
    StartObjectPoolRoots(GuestPtr<game::framework::TaskNode>(), 500);
    game::framework::RunTaskList(game::framework::Scheduler()->manager);  // the pools are ready
    ReplayEventStreamFrom(stream, 0, 17);
    // the last command replayed is the zero-word one of fighter 0
    EXPECT_EQ(f1->commandNumber, 1005);
    const auto objects = game::effects::testing::SpawnedObjects(game::framework::Scheduler()->manager);
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(objects[1].type, 37);
    EXPECT_EQ(image.ColourIndex(objects[1].Colour()), 17);
    ReplayEventStreamFrom(stream, 10, 10);
    EXPECT_EQ(game::effects::testing::SpawnedObjects(game::framework::Scheduler()->manager).size(), 4u);
}

TEST_F(EventStreamTest, SpawnRecordsCallTheirGroupByNumber) {
    // The groups are written: while the stream records, each group that runs
    // appends its own record (number, fighter, value), which names it.
    game::fight::testing::SpawnGroupRecorder groups;
    const GuestAddress p = Alloc(8);
    for (uint8_t g = 0; g < 8; ++g) {
        Store8(p, g);
        Store8(p + 1, g & 1);
        Store16(p + 2, static_cast<uint16_t>(-100 - g));
        EXPECT_EQ(ReplaySpawnGroupEvent(p), p + 4);
        ASSERT_EQ(groups.Groups().size(), g + 1u);
        EXPECT_EQ(groups.Groups().back(), std::make_tuple(int(g), g & 1, -100 - g));
    }
    // group 8 and a fighter above 1 are skipped, their four bytes consumed
    Store8(p, 8);
    Store8(p + 1, 0);
    EXPECT_EQ(ReplaySpawnGroupEvent(p), p + 4);
    Store8(p, 0);
    Store8(p + 1, 2);
    EXPECT_EQ(ReplaySpawnGroupEvent(p), p + 4);
    EXPECT_EQ(groups.Groups().size(), 8u);
}

TEST_F(EventStreamTest, BadRecordsEndTheWindow) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"count above 8", {0, 0, 9}},
        {"negative count", {0, 0, 0xF0}},
        {"fighter above 1", {0, 2, 1, 0x03, 0xED}},
        {"unknown type", {7}},
    };
    for (const Case& c : cases) {
        f0->commandNumber = 0;
        std::memset(HostPtr(buffer), 0, 64);
        std::memcpy(HostPtr(buffer), c.bytes.data(), c.bytes.size());
        // a following good record must not run
        uint8_t good[] = {0, 0, 1, 0x03, 0xE9};
        std::memcpy(HostPtr(buffer + 8), good, sizeof(good));
        ReplayEventStream(stream, buffer, buffer + 13);
        EXPECT_EQ(f0->commandNumber, 0) << c.name;
    }
    // a record running past the end of the buffer ends the window
    Store8(buffer + 60, 0);
    Store8(buffer + 61, 0);
    Store8(buffer + 62, 2);
    ReplayEventStream(stream, buffer + 60, buffer + 10);
    EXPECT_EQ(f0->commandNumber, 0);
    // a stale `to` cannot make the walk go round for ever: zero records fill the buffer
    std::memset(HostPtr(buffer), 0, 64);
    for (int i = 0; i < 21; ++i) Store8(buffer + 3 * i + 2, 0);
    ReplayEventStream(stream, buffer, buffer + 1);
}

TEST(HalfToFloatTest, DecodesThePatterns) {
    struct Case {
        uint16_t word;
        float value;
    };
    const Case cases[] = {{0x0000, 0.0f},         {0x3C00, 1.0f},      {0xC400, -1.0f},    {0xBC00, -4.0f},
                          {0x0001, 0x1.004p-15f}, {0x7FFF, 131008.0f}, {0x7C00, 65536.0f}, {0x8000, -0x1p-15f}};
    for (const Case& c : cases) EXPECT_EQ(HalfToFloat(c.word), c.value) << std::hex << c.word;
}

}  // namespace
