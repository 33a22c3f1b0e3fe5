// Linear and named arenas; offset-table blocks.
#include <gtest/gtest.h>

#include "game/framework/arena.h"
#include "game/framework/offset_table.h"
#include "game/records/named_arenas.h"
#include "support/guest_fixture.h"

namespace game::framework {
namespace {

class ArenaTest : public guest::testing::GuestTest {
protected:
    GuestPtr<NamedArena> arena_{Alloc(sizeof(NamedArena))};
    GuestAddress name_ = PlaceString("stage");
};

TEST_F(ArenaTest, LaysTheArenaOutAligned) {
    InitArenaNamed(arena_, name_, 0x1008, 0x100);
    EXPECT_EQ(arena_->state, kArenaInUse);
    EXPECT_STREQ(arena_->name, "stage");
    EXPECT_EQ(arena_->base, 0x1010u);
    EXPECT_EQ(arena_->current, 0x1010u);
    EXPECT_EQ(arena_->capacity, 0xF8);
    EXPECT_EQ(arena_->remaining, 0xF8);
    EXPECT_EQ(arena_->used, 0);
}

TEST_F(ArenaTest, SameLayoutKeepsTheContents) {
    InitArenaNamed(arena_, name_, 0x1008, 0x100);
    ArenaAlloc(arena_, 0x20);
    arena_->state = kArenaUnused;
    InitArenaNamed(arena_, PlaceString("other"), 0x100F, 0xF9);  // same aligned start and size
    EXPECT_EQ(arena_->state, kArenaUnused);
    EXPECT_STREQ(arena_->name, "stage");
    EXPECT_EQ(arena_->used, 0x20);
    InitArenaNamed(arena_, name_, 0x2000, 0x100);  // moved: laid out afresh
    EXPECT_EQ(arena_->used, 0);
    EXPECT_EQ(arena_->state, kArenaInUse);
}

TEST_F(ArenaTest, LongNameIsCutAtTheField) {
    arena_->base = 0xABCD;
    InitArenaNamed(arena_, PlaceString(std::string(40, 'x')), 0x1000, 0x100);
    EXPECT_EQ(std::string(arena_->name), std::string(31, 'x'));
    EXPECT_EQ(arena_->base, 0x1000u);
}

struct AllocCase {
    int32_t size;
    uint32_t taken;
};

TEST_F(ArenaTest, AllocationsRoundUpToSixteen) {
    InitArenaNamed(arena_, name_, 0x1000, 0x100);
    for (AllocCase c : {AllocCase{1, 16}, AllocCase{0, 0}, AllocCase{16, 16}, AllocCase{17, 32}}) {
        uint32_t before = arena_->current;
        EXPECT_EQ(ArenaAlloc(arena_, c.size), 1u) << c.size;
        EXPECT_EQ(arena_->current - before, c.taken) << c.size;
    }
    EXPECT_EQ(arena_->used, 64);
    EXPECT_EQ(arena_->remaining, 0x100 - 64);
}

TEST_F(ArenaTest, ExhaustionOverdrawsUntilReset) {
    InitArenaNamed(arena_, name_, 0x1000, 0x40);
    EXPECT_EQ(ArenaAlloc(arena_, 0x40), 1u);  // exactly full
    EXPECT_EQ(arena_->remaining, 0);
    EXPECT_EQ(ArenaAlloc(arena_, 5), 0u);
    EXPECT_EQ(arena_->remaining, -16);
    EXPECT_EQ(arena_->current, 0x1050u);
    EXPECT_EQ(ArenaAlloc(arena_, 0), 0u);
    ArenaReset(arena_);
    EXPECT_EQ(arena_->remaining, 0x40);
    EXPECT_EQ(arena_->current, 0x1000u);
    EXPECT_EQ(arena_->used, 0);
}

TEST_F(ArenaTest, NegativeAllocationGivesBackATopBlock) {
    InitArenaNamed(arena_, name_, 0x1000, 0x100);
    ArenaAlloc(arena_, 0x30);
    NamedArena before = *arena_;
    ArenaAlloc(arena_, 0x40);
    EXPECT_EQ(ArenaAlloc(arena_, -0x40), 1u);
    EXPECT_EQ(arena_->current, before.current.get());
    EXPECT_EQ(arena_->used, before.used.get());
    EXPECT_EQ(arena_->remaining, before.remaining.get());
}

TEST_F(ArenaTest, CalledByAddress) {
    CallGuest<void>(0x821AFFC0, arena_, name_, GuestAddress{0x1008}, int32_t{0x100});
    EXPECT_EQ(CallGuest<uint32_t>(0x821AF9A0, arena_, int32_t{0x10}), 1u);
    CallGuest<void>(0x821AF980, arena_);
    EXPECT_EQ(arena_->used, 0);
}

// ---- offset tables ------------------------------------------------------------------

class OffsetTableTest : public guest::testing::GuestTest {
protected:
    GuestAddress Block(std::initializer_list<uint32_t> words, uint32_t extra = 0) {
        GuestAddress block = Alloc(static_cast<uint32_t>(words.size()) * 4 + extra);
        GuestAddress at = block;
        for (uint32_t w : words) {
            Store32(at, w);
            at += 4;
        }
        return block;
    }
};

TEST_F(OffsetTableTest, EntriesAndSizes) {
    GuestAddress block = Block({5, 12, 20, 36}, 24);
    EXPECT_EQ(GetOffsetTableEntry(block, 0), block + 12);
    EXPECT_EQ(GetOffsetTableEntrySize(block, 0), 8u);
    EXPECT_EQ(GetOffsetTableEntry(block, 1), block + 20);
    EXPECT_EQ(GetOffsetTableEntrySize(block, 1), 16u);
    EXPECT_EQ(GetOffsetTableEntry(block, -1), GetOffsetTableEntry(block, 1));
    EXPECT_EQ(CallGuest<GuestAddress>(0x821AF9D8, block, int32_t{-2}, GuestAddress{0}, 0), block + 36);
    EXPECT_EQ(CallGuest<uint32_t>(0x821AF9F8, block, int32_t{1}), 16u);
}

struct MalformedCase {
    const char* what;
    std::vector<uint32_t> words;
    uint32_t blockSize;
    int32_t index;
    OffsetTableStatus status;
};

TEST_F(OffsetTableTest, CheckedReaderRefusesWhatLiesOutsideTheBlock) {
    const MalformedCase cases[] = {
        {"fine", {5, 16, 24, 40}, 40, 1, OffsetTableStatus::kOk},
        {"index past the table", {5, 16, 24, 40}, 40, 9, OffsetTableStatus::kIndexOutsideBlock},
        {"huge index", {5, 16, 24, 40}, 40, 0x7FFFFFFF, OffsetTableStatus::kIndexOutsideBlock},
        {"negative index", {5, 16, 24, 40}, 40, -1, OffsetTableStatus::kIndexOutsideBlock},
        {"block too small for the table", {5, 16}, 8, 0, OffsetTableStatus::kIndexOutsideBlock},
        {"offset past the end", {5, 16, 0x7FFFFFF0}, 40, 0, OffsetTableStatus::kOffsetOutsideBlock},
        {"offset wraps", {5, 0xFFFFFFF0, 16}, 40, 0, OffsetTableStatus::kOffsetOutsideBlock},
        {"reversed entry", {5, 24, 16}, 40, 0, OffsetTableStatus::kEntryReversed},
        {"empty block", {}, 0, 0, OffsetTableStatus::kIndexOutsideBlock},
    };
    for (const MalformedCase& c : cases) {
        GuestAddress block = Alloc(64);
        for (size_t i = 0; i < c.words.size(); ++i) Store32(block + 4 * static_cast<uint32_t>(i), c.words[i]);
        OffsetTableEntry entry;
        EXPECT_EQ(LocateOffsetTableEntry(block, c.blockSize, c.index, entry), c.status) << c.what;
        if (c.status == OffsetTableStatus::kOk) {
            EXPECT_EQ(entry.address, block + 24) << c.what;
            EXPECT_EQ(entry.size, 16u) << c.what;
        } else {
            EXPECT_EQ(entry.address, 0u) << c.what;
        }
    }
}

}  // namespace
}  // namespace game::framework
