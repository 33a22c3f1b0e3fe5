#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../flow_fixture.h"
#include "game/flow/modes/memory_modes.h"
#include "game/framework/accessors.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_scalar.h"
#include "game/records/image_constants.h"
#include "game/records/named_arenas.h"
#include "support/fake_routine.h"
#include "support/log_capture.h"

using namespace flow_testing;
using game::framework::NamedArena;
using game::framework::TaskNode;

namespace {

struct ArenaPlace {
    uint32_t offset;
    uint32_t size;
};

// The layouts as this build lays them out: descriptor -> place, per memory mode.
const std::map<int, std::map<int, ArenaPlace>> kExpectedLayout = {
    {0, {{5, {0x0, 0x1B0000}}, {6, {0x1B0000, 0x326000}}, {13, {0x4EE000, 0x1D0000}}, {12, {0x4D6000, 0x18000}}}},
    {1, {{0, {0x6BE000, 0x1484000}}, {14, {0x2042000, 0x200000}}, {10, {0x1B42000, 0x500000}}}},
    {2,
     {{8, {0x6BE000, 0x300000}},
      {0, {0x13A0000, 0xCA2000}},
      {1, {0x9BE000, 0x2D0000}},
      {3, {0xC8E000, 0x100000}},
      {2, {0xFD0000, 0x2D0000}},
      {4, {0x12A0000, 0x100000}},
      {14, {0x2042000, 0x200000}},
      {10, {0x2242000, 0x242000}}}},  // past every other layout: no arena of any mode covers it
    {3, {}},
    {4,
     {{1, {0x9BE000, 0x2D0000}},
      {3, {0xC8E000, 0x342000}},
      {2, {0xFD0000, 0x2D0000}},
      {4, {0x12A0000, 0x342000}},
      {8, {0x6BE000, 0x300000}},
      {7, {0x15E2000, 0x560000}},
      {10, {0x1B42000, 0x500000}},
      {14, {0x2042000, 0x200000}}}},
    {5, {{0, {0x6BE000, 0x1000000}}}},
    {6, {{0, {0x6BE000, 0x1700000}}}},
};
// The end of the last arena of any layout, from the block's rounded base.
constexpr uint32_t kBlockEnd = 0x2242000 + 0x242000;
const std::map<int, std::vector<int>> kExpectedFreed = {
    {1, {1, 2, 3, 4, 7, 8, 9}}, {2, {7, 9}}, {4, {0, 9}}, {5, {1, 2, 3, 4, 7, 8, 9}}, {6, {1, 2, 3, 4, 7, 8, 9}},
};

class MemoryModeTest : public FlowTest {
protected:
    MemoryModeTest() {
        // Sentinel names where the game image keeps them.
        for (GuestAddress name :
             {0x82012358u, 0x82012348u, 0x82012340u, 0x82012334u, 0x82012370u, 0x8201238Cu, 0x82012364u, 0x820123ACu,
              0x8201237Cu, 0x820123BCu, 0x820123B4u, 0x82012398u, 0x820123A4u, 0x820123C4u, 0x820123D4u})
            PlaceAt(name, "n" + std::to_string(name & 0xFFF));
        PlaceAt(::game::image::kDefaultArenaName, "default");
        flow::InitModeMemory();
        base_ = Load32(flow::kModeMemoryBaseAddress);
    }
    void PlaceAt(GuestAddress at, const std::string& text) {
        for (size_t i = 0; i <= text.size(); ++i)
            Store8(at + static_cast<GuestAddress>(i), i < text.size() ? text[i] : 0);
    }
    GuestPtr<NamedArena> Arena(int i) { return flow::GetNamedArena(i); }

    GuestAddress base_ = 0;
};

TEST_F(MemoryModeTest, StartUpNumbersTheDescriptorsAndLaysOutModeZero) {
    EXPECT_EQ(base_ % 2048, 0u);
    EXPECT_EQ(Load32(flow::kMemoryModeAddress), 0u);
    for (int i = 0; i < flow::kNamedArenaCount; ++i) {
        EXPECT_EQ(Arena(i)->index, i);
        bool laid = kExpectedLayout.at(0).count(i) != 0;
        EXPECT_EQ(Arena(i)->state, laid ? framework::kArenaInUse : framework::kArenaUnused) << i;
        if (!laid) {
            EXPECT_STREQ(Arena(i)->name, "default");
            EXPECT_EQ(Arena(i)->base, 0u);
            EXPECT_EQ(Arena(i)->capacity, 0);
        }
    }
    EXPECT_STREQ(Arena(5)->name, "n856");  // 0x82012358
    EXPECT_EQ(Arena(5)->base, base_);
    // The game heap holds the mode block and the boot load's 33 MB buffer together.
    GuestAddress boot = framework::AlignedAlloc16(33 * 1024 * 1024);
    EXPECT_NE(boot, 0u);
    EXPECT_TRUE(boot >= base_ + kBlockEnd || boot + 33 * 1024 * 1024 <= base_);  // clear of every layout
}

// Every change from one memory mode to another: arenas of the new layout are
// at their places (kept when unchanged, re-created when not), the listed ones
// are freed, the rest keep what they had, and no two arenas in use overlap.
TEST_F(MemoryModeTest, EveryPairOfModesKeepsRecreatesAndFreesWithoutOverlap) {
    for (int from = 0; from <= 6; ++from) {
        for (int to = 0; to <= 6; ++to) {
            SCOPED_TRACE("from " + std::to_string(from) + " to " + std::to_string(to));
            flow::SetupModeMemoryLayout(1);  // a known start: mode 1 after mode 0
            flow::SetupModeMemoryLayout(from);
            // Mark what every arena in use holds.
            std::map<int, ArenaPlace> before;
            for (int i = 0; i < flow::kNamedArenaCount; ++i) {
                if (Arena(i)->state != framework::kArenaInUse) continue;
                before[i] = {Arena(i)->base - base_, static_cast<uint32_t>(Arena(i)->capacity)};
                Arena(i)->used = 0x100 + i;
            }
            GuestPtr<NamedArena> main = flow::SetupModeMemoryLayout(to);
            EXPECT_EQ(Load32(flow::kMemoryModeAddress), static_cast<uint32_t>(to));

            const auto& rows = kExpectedLayout.at(to);
            auto freed = kExpectedFreed.count(to) ? kExpectedFreed.at(to) : std::vector<int>{};
            for (int i = 0; i < flow::kNamedArenaCount; ++i) {
                SCOPED_TRACE("arena " + std::to_string(i));
                if (rows.count(i)) {
                    const ArenaPlace& p = rows.at(i);
                    EXPECT_EQ(Arena(i)->state, framework::kArenaInUse);
                    EXPECT_EQ(Arena(i)->base, base_ + p.offset);
                    EXPECT_EQ(Arena(i)->capacity, static_cast<int32_t>(p.size));
                    bool same = before.count(i) && before[i].offset == p.offset && before[i].size == p.size;
                    bool kept = same && !(to == 1 && i == 0);  // mode 1 always re-creates arena 0
                    EXPECT_EQ(Arena(i)->used, kept ? 0x100 + i : 0);
                } else if (std::find(freed.begin(), freed.end(), i) != freed.end()) {
                    EXPECT_EQ(Arena(i)->state, framework::kArenaUnused);
                    EXPECT_EQ(Arena(i)->base, 0u);
                } else if (before.count(i)) {
                    // Kept, unless an arena of the new layout covers part of it.
                    bool covered = false;
                    for (const auto& [d, p] : rows)
                        covered |= before[i].offset < p.offset + p.size && p.offset < before[i].offset + before[i].size;
                    EXPECT_EQ(Arena(i)->state, covered ? framework::kArenaUnused : framework::kArenaInUse);
                    if (!covered) {
                        EXPECT_EQ(Arena(i)->used, 0x100 + i);
                    }
                }
            }
            // No two arenas in use share a byte, and all lie in the big block.
            for (int a = 0; a < flow::kNamedArenaCount; ++a) {
                if (Arena(a)->state != framework::kArenaInUse) continue;
                uint32_t a0 = Arena(a)->base, a1 = a0 + static_cast<uint32_t>(Arena(a)->capacity);
                EXPECT_GE(a0, base_);
                EXPECT_LE(a1, base_ + kBlockEnd);
                for (int b = a + 1; b < flow::kNamedArenaCount; ++b) {
                    if (Arena(b)->state != framework::kArenaInUse) continue;
                    uint32_t b0 = Arena(b)->base, b1 = b0 + static_cast<uint32_t>(Arena(b)->capacity);
                    EXPECT_TRUE(a1 <= b0 || b1 <= a0) << "arenas " << a << " and " << b << " overlap";
                }
            }
            int expectedMain = (to == 1 || to == 2 || to == 5 || to == 6) ? 0 : to == 4 ? 10 : -1;
            EXPECT_EQ(main.Address(), expectedMain < 0 ? 0u : Arena(expectedMain).Address());
        }
    }
}

// Memory modes 5 and 6 keep arenas 10 and 14 with whatever they hold: what
// mode 2 loaded into them is still there after 2 -> 5 -> 6, even with mode 2's
// arena 0 and then the arena 0 of modes 5 and 6 filled to their ends.
TEST_F(MemoryModeTest, ModesFiveAndSixKeepArenasTenAndFourteenFromModeTwo) {
    flow::SetupModeMemoryLayout(1);
    flow::SetupModeMemoryLayout(2);
    auto fill = [&](int d, uint8_t byte) {
        std::memset(HostPtr(Arena(d)->base), byte, static_cast<uint32_t>(Arena(d)->capacity));
    };
    auto holds = [&](int d, uint8_t byte) {
        const uint8_t* p = HostPtr(Arena(d)->base);
        const uint32_t n = static_cast<uint32_t>(Arena(d)->capacity);
        return std::all_of(p, p + n, [byte](uint8_t b) { return b == byte; });
    };
    struct Kept {
        int descriptor;
        uint8_t byte;
        GuestAddress base;
        int32_t capacity;
    } kept[] = {{10, 0xA1, 0, 0}, {14, 0xB2, 0, 0}};
    for (Kept& k : kept) {
        fill(k.descriptor, k.byte);
        Arena(k.descriptor)->used = 0x1234;
        k.base = Arena(k.descriptor)->base;
        k.capacity = Arena(k.descriptor)->capacity;
    }
    fill(0, 0x5A);  // mode 2's arena 0 used to its end
    for (int mode : {5, 6}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        flow::SetupModeMemoryLayout(mode);
        fill(0, static_cast<uint8_t>(0x60 + mode));  // the mode's arena 0 used to its end
        for (const Kept& k : kept) {
            SCOPED_TRACE("arena " + std::to_string(k.descriptor));
            EXPECT_EQ(Arena(k.descriptor)->state, framework::kArenaInUse);
            EXPECT_EQ(Arena(k.descriptor)->base, k.base);
            EXPECT_EQ(Arena(k.descriptor)->capacity, k.capacity);
            EXPECT_EQ(Arena(k.descriptor)->used, 0x1234);
            EXPECT_TRUE(holds(k.descriptor, k.byte)) << "its bytes are as mode 2 left them";
        }
    }
}

TEST_F(MemoryModeTest, ModesWithoutALayoutChangeOnlyTheModeWord) {
    flow::SetupModeMemoryLayout(4);
    std::vector<uint8_t> before(HostPtr(flow::kNamedArenaTableAddress),
                                HostPtr(flow::kNamedArenaTableAddress) + 20 * sizeof(NamedArena));
    for (int mode : {3, 7, -1, 1000}) {
        EXPECT_EQ(flow::SetupModeMemoryLayout(mode).Address(), 0u);
        EXPECT_EQ(static_cast<int32_t>(Load32(flow::kMemoryModeAddress)), mode);
        EXPECT_EQ(std::memcmp(before.data(), HostPtr(flow::kNamedArenaTableAddress), before.size()), 0);
    }
}

TEST_F(MemoryModeTest, ArenaConsumeForHeaderReservesRoundedSizes) {
    struct Case {
        int32_t remaining;
        int32_t count;
        int32_t size;
        uint32_t result;
        int32_t step;  // what current, used and remaining move by
    } cases[] = {
        {0x1000, 1, 0x100, 1, 0x100},
        {0x1000, 3, 0x101, 1, 0x110},
        {0x1000, 1, 0x1000, 1, 0x1000},
        {0x1000, 1, 0x1001, 0, 0x1010},  // does not fit: reserved all the same, result 0
        {0x1000, 0, 0x100, 0, 0},        // no elements: nothing reserved
        {0x1000, -5, 0x100, 0, 0},
        {0x1000, 1, 0, 1, 0},
        {0x1000, 1, -16, 0, 0},         // a negative size is refused
        {0x1000, 1, 0x7FFFFFF1, 0, 0},  // would round past the sign: refused
        {0x1000, 1, 0x7FFFFFF0, 0, 0x7FFFFFF0},
        {-0x10, 1, 0, 0, 0},  // already overdrawn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.remaining) + " " + std::to_string(c.count) + " " + std::to_string(c.size));
        GuestPtr<NamedArena> arena(Alloc(sizeof(NamedArena)));
        arena->current = 0x20400000;
        arena->used = 0x40;
        arena->remaining = c.remaining;
        GuestAddress header = Alloc(16);
        Store32(header + 8, static_cast<uint32_t>(c.count));
        Store32(header + 12, static_cast<uint32_t>(c.size));
        EXPECT_EQ(flow::ArenaConsumeForHeader(arena, header), c.result);
        EXPECT_EQ(arena->current, 0x20400000u + static_cast<uint32_t>(c.step));
        EXPECT_EQ(arena->used, static_cast<int32_t>(0x40u + static_cast<uint32_t>(c.step)));
        EXPECT_EQ(arena->remaining, static_cast<int32_t>(static_cast<uint32_t>(c.remaining) - c.step));
    }
}

TEST_F(MemoryModeTest, MemberFitCountsWholeSectors) {
    struct Case {
        int32_t remaining;
        uint32_t bytes;
        bool fits;
    } cases[] = {
        {4096, 4096, true}, {4096, 4097, false}, {4096, 2049, true}, {2048, 1, true},
        {0, 0, true},       {0, 1, false},       {-1, 0, false},     {0x7FFFF800, 0xFFFFFFFF, false},
        {2047, 1, false},
    };
    for (const Case& c : cases) {
        GuestPtr<NamedArena> arena(Alloc(sizeof(NamedArena)));
        arena->remaining = c.remaining;
        EXPECT_EQ(flow::ArchiveMemberFitsArena(arena, c.bytes), c.fits) << c.remaining << " " << c.bytes;
    }
}

TEST_F(MemoryModeTest, LittleEndianTableEntriesByAbsoluteIndex) {
    GuestAddress block = Alloc(64);
    Store32(block, 3);
    const uint32_t offsets[] = {0x10, 0x24, 0x3C};
    for (int i = 0; i < 3; ++i) Store32(block + 4 + 4 * i, ByteSwap(offsets[i]));  // least significant byte first
    for (int32_t i : {0, 1, 2, -1, -2})
        EXPECT_EQ(flow::GetLittleEndianTableEntry(block, i), block + offsets[std::abs(i)]);
}

// ---- the archive load task ---------------------------------------------------------------

class ArchiveLoadTaskTest : public MemoryModeTest {
protected:
    ArchiveLoadTaskTest() {
        parent_ = framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0);
        flow::SetupModeMemoryLayout(1);
        arena_ = Arena(0);
        gate_ = Alloc(4);
        done_ = Alloc(4);
        destination_ = Alloc(4);
        Store32(done_, 77);
        name_ = PlaceString("load task");
    }
    GuestPtr<TaskNode> Start(GuestAddress request = 0, GuestAddress completion = 0, bool withDone = true) {
        AsRunning(parent_, [&] {
            flow::StartArchiveLoadTask(7, 0, 0, 0xABCD, arena_, request, completion, gate_, withDone ? done_ : 0,
                                       destination_, name_);
        });
        return parent_->next;  // the only child
    }
    GuestPtr<flow::ArchiveLoadTaskWork> Work(GuestPtr<TaskNode> node) {
        return GuestPtr<flow::ArchiveLoadTaskWork>(node.Address() + 80);
    }
    int32_t LiveLoads() { return static_cast<int32_t>(Load32(framework::kSharedCounterAddress)); }

    GuestPtr<TaskNode> parent_;
    GuestPtr<NamedArena> arena_;
    GuestAddress gate_ = 0, done_ = 0, destination_ = 0, name_ = 0;
};

TEST_F(ArchiveLoadTaskTest, FillsItsWorkAreaAndWaitsForTheGate) {
    GuestAddress request = Alloc(16);
    GuestPtr<TaskNode> task = Start(request);
    ASSERT_TRUE(task);
    EXPECT_EQ(task->parent.Address(), parent_.Address());
    EXPECT_EQ(task->descriptor.Address(), framework::kGenericTaskDescriptorAddress);
    auto work = Work(task);
    EXPECT_EQ(work->selector, 7);
    EXPECT_EQ(work->argument4, 0xABCDu);
    EXPECT_EQ(work->request, request);
    EXPECT_STREQ(work->name, "load task");
    EXPECT_EQ(Load32(done_), 0u);
    for (int frame = 0; frame < 3; ++frame) Frame();
    EXPECT_EQ(work->state, 0u);
    EXPECT_EQ(LiveLoads(), 1);
}

// Runs frames until the task has ended (at most 10).
#define RUN_UNTIL_ENDED(task)                                                                       \
    for (int frame = 0; frame < 10 && (task)->flags != framework::kTaskFreeFlags; ++frame) Frame(); \
    ASSERT_EQ((task)->flags, framework::kTaskFreeFlags)

TEST_F(ArchiveLoadTaskTest, AnOpenGateLoadsInTheSameFrameThenConsumesAndEnds) {
    guest::testing::FakeRoutine<void(GuestPtr<TaskNode>)> completion(0x82300000);
    Store32(gate_, 1);
    GuestPtr<TaskNode> task = Start(0, 0x82300000);
    auto work = Work(task);
    GuestAddress request = task.Address() + 104;  // the node's own record
    EXPECT_EQ(work->request, request);
    GuestAddress current = arena_->current;
    Frame();  // the gate is open: the read is queued in this frame
    EXPECT_EQ(work->state, 2u);
    EXPECT_EQ(Load32(destination_), current);
    // The read reports 6000 bytes (the file system has no such archive
    // here, so the test gives the result the reader would).
    Store32(request + 8, 1);
    Store32(request + 12, 6000);
    RUN_UNTIL_ENDED(task);
    EXPECT_EQ(completion.callCount(), 1u);
    EXPECT_EQ(std::get<0>(completion.calls()[0]).Address(), task.Address());
    EXPECT_EQ(Load32(done_), 1u);
    EXPECT_EQ(arena_->current, current + 6000 + 0);  // 6000 is a multiple of 16
    EXPECT_EQ(LiveLoads(), 0);
}

TEST_F(ArchiveLoadTaskTest, AReadThatFailedIsReportedAsFailed) {
    guest::testing::FakeRoutine<void(GuestPtr<TaskNode>)> completion(0x82300000);
    Store32(gate_, 1);
    GuestPtr<TaskNode> task = Start(0, 0x82300000);
    GuestAddress current = arena_->current;
    RUN_UNTIL_ENDED(task);  // no archive: the read is refused and says size -1
    EXPECT_EQ(completion.callCount(), 1u);
    EXPECT_EQ(Load32(done_), 0xFFFFFFFFu);
    EXPECT_EQ(arena_->current, current);
}

// A completion routine that refuses the block it was handed leaves -1 in the
// done word: the load is reported as failed, its bytes still taken.
TEST_F(ArchiveLoadTaskTest, ABlockItsCompletionRefusedIsReportedAsFailed) {
    guest::testing::FakeRoutine<void(GuestPtr<TaskNode>)> completion(0x82300000);
    completion.Invokes([&](GuestPtr<TaskNode>) { Store32(done_, 0xFFFFFFFFu); });
    Store32(gate_, 1);
    GuestPtr<TaskNode> task = Start(0, 0x82300000);
    GuestAddress request = task.Address() + 104;
    GuestAddress current = arena_->current;
    Frame();
    Store32(request + 8, 1);
    Store32(request + 12, 6000);
    RUN_UNTIL_ENDED(task);
    EXPECT_EQ(completion.callCount(), 1u);
    EXPECT_EQ(Load32(done_), 0xFFFFFFFFu);
    EXPECT_EQ(arena_->current, current + 6000);
}

TEST_F(ArchiveLoadTaskTest, WithoutDoneWordOrCompletionItOnlyLoads) {
    Store32(gate_, 1);
    GuestPtr<TaskNode> task = Start(0, 0, false);
    Frame();
    Store32(task.Address() + 104 + 8, 1);
    Store32(task.Address() + 104 + 12, 100);
    GuestAddress current = arena_->current;
    RUN_UNTIL_ENDED(task);
    EXPECT_EQ(arena_->current, current + 112);
    EXPECT_EQ(Load32(done_), 77u);  // untouched
}

TEST_F(ArchiveLoadTaskTest, AMemberThatDoesNotFitIsNotRead) {
    guest::testing::LogCapture log("io");
    guest::testing::FakeRoutine<void(GuestPtr<TaskNode>)> completion(0x82300000);
    Store32(gate_, 1);
    arena_->remaining = -16;  // overdrawn: nothing fits
    GuestPtr<TaskNode> task = Start(0, 0x82300000);
    GuestAddress current = arena_->current;
    Frame();
    Frame();
    EXPECT_EQ(task->flags, framework::kTaskFreeFlags);  // ended
    EXPECT_EQ(completion.callCount(), 0u);
    EXPECT_EQ(Load32(done_), 0xFFFFFFFFu);
    EXPECT_EQ(arena_->current, current);
    EXPECT_EQ(Load32(destination_), 0u);
    EXPECT_EQ(LiveLoads(), 0);
    bool logged = false;
    for (const auto& line : log.CategoryLines()) logged |= line.text.find("does not fit") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(ArchiveLoadTaskTest, LongNamesAreCutToTheNode) {
    std::string longName(600, 'x');
    name_ = PlaceString(longName);
    GuestAddress after = 0;
    GuestPtr<TaskNode> task = Start();
    after = task.Address() + 416;
    EXPECT_EQ(std::string(Work(task)->name).size(), 275u);
    EXPECT_NE(Load8(after - 1), 'x');
}

}  // namespace
