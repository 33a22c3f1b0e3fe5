// The in-match mode-choice handlers and the pad entries.
#include <cstring>

#include <gtest/gtest.h>

#include "game/fight/records/fighter_records.h"
#include "game/fight/records/practice_marker.h"
#include "game/flow/scene_task.h"
#include "game/framework/debugtext/debug_text.h"
#include "game/framework/task.h"
#include "game/frontend/mode_choice.h"
#include "game/text/text_tables.h"
#include "game/input/pad_state.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

namespace game::frontend {
namespace {

using guest::testing::FakeRoutine;

class ModeChoiceTest : public guest::testing::GuestTest {
protected:
    ModeChoiceTest() {
        fight::GetFighterRecord(0)->opponent = fight::GetFighterRecord(1);
        fight::GetFighterRecord(1)->opponent = fight::GetFighterRecord(0);
        fight::GetFighterRecord(1)->fighterIndex = 1;
        Store32(kModeChoiceControllingRecordWord, fight::kFighterRecord0Address);
        handed_ = Alloc(16);
        Store32(kModeChoiceHandedRecordWord, handed_);
    }
    GuestAddress handed_ = 0;
};

TEST_F(ModeChoiceTest, EveryHandlerWritesItsModeEntryAndDelay) {
    struct Case {
        GuestAddress address;
        int32_t entry, mode;
    } cases[] = {
        {0x82107068, 0, 5},   {0x821070C0, 1, 7},   {0x82107118, 2, 9},   {0x82107170, 3, 11},
        {0x821071C8, 4, 6},   {0x82107220, 5, 8},   {0x82107278, 6, 10},  {0x821072D0, 7, 12},
        {0x82107328, 8, 13},  {0x82107380, 9, 14},  {0x821073D8, 10, 26}, {0x82107430, 11, 27},
        {0x82107488, 12, 28}, {0x821074E0, 13, 21}, {0x82107538, 14, 22}, {0x82107590, 15, 23},
        {0x821075E8, 16, 24}, {0x82107640, 17, 25}, {0x82107698, 18, 31}, {0x821076F0, 19, 32},
        {0x82107748, 20, 33}, {0x821077A0, 22, 34}, {0x821077F8, 25, 37}, {0x82107850, 26, 38},
        {0x821078A8, 27, 1},  {0x82107938, 28, 1},  {0x821079C8, 29, 1},  {0x82107A58, 30, 1},
    };
    GuestPtr<fight::ModeChoiceBlock> block = fight::GetModeChoiceBlock();
    GuestPtr<fight::FighterRecord> other = fight::GetFighterRecord(1);
    for (bool present : {true, false}) {
        for (const Case& c : cases) {
            for (uint32_t p = 0; p < 4; ++p) input::PadTime()->input.slots[p].connected = present ? 1 : 0;
            block->delay = 0;
            block->chosenEntry = -1;
            block->cameraRelinked = 0;
            other->controlMode = -1;
            other->padNumber = 1;
            other->rawPadWords[0] = 7;
            input::PadTime()->input.slots[1].held = 9;
            Store16(handed_ + 2, 0x7F00);
            CallGuest<void>(c.address);
            const bool acts = present || c.entry < 27;
            EXPECT_EQ(other->controlMode, acts ? c.mode : -1) << c.entry << " " << present;
            EXPECT_EQ(block->chosenEntry, acts ? c.entry : -1) << c.entry;
            EXPECT_EQ(block->delay, acts ? 120 : 0) << c.entry;
            EXPECT_EQ(block->cameraRelinked, acts ? 1 : 0) << c.entry;
            EXPECT_EQ(other->rawPadWords[0], acts ? 0u : 7u) << c.entry;
            EXPECT_EQ(input::PadTime()->input.slots[1].held, acts ? 0u : 9u) << c.entry;
            if (c.entry >= 27) {
                EXPECT_EQ(Load8(handed_ + 2), acts ? uint32_t(c.entry - 27) : 0x7Fu) << c.entry;
                EXPECT_EQ(Load8(handed_ + 3), acts ? 1u : 0u) << c.entry;
            }
        }
    }
}

TEST_F(ModeChoiceTest, AComputersPadByteClearsNoPadRecord) {
    GuestPtr<fight::FighterRecord> other = fight::GetFighterRecord(1);
    other->padNumber = -1;
    // The record 136 bytes before the pad block belongs to someone else.
    Store32(input::kPadTimeStateAddress - 136, 0x55);
    SetOpponentControlMode(fight::kPracticeModeStateAddress, 14);
    EXPECT_EQ(other->controlMode, 14);
    EXPECT_EQ(Load32(input::kPadTimeStateAddress - 136), 0x55u);
}

TEST_F(ModeChoiceTest, EnablePadEntriesFollowsThePadsAndSkipsThePadInUse) {
    struct Case {
        uint8_t present[4];
        int8_t inUse;  // 99: no record
        uint32_t want[4];
    } cases[] = {
        {{1, 1, 0, 0}, 1, {1, 0, 0, 0}},
        {{1, 1, 1, 1}, 99, {1, 1, 1, 1}},
        {{0, 1, 1, 0}, -1, {0, 1, 1, 0}},  // a computer's -1 has no entry
        {{1, 0, 0, 1}, 7, {1, 0, 0, 1}},
    };
    GuestAddress record = Alloc(8);
    for (const Case& c : cases) {
        for (uint32_t p = 0; p < 4; ++p) input::PadTime()->input.slots[p].connected = c.present[p];
        Store32(kPadEntryEnableAddress + 128, 0xAB);
        Store8(record + 2, uint8_t(c.inUse));
        fight::GetModeChoiceBlock()->recordInUse = c.inUse == 99 ? 0u : record;
        EnablePadEntries();
        for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(Load32(kPadEntryEnableAddress + 32 * k), c.want[k]) << k;
        EXPECT_EQ(Load32(kPadEntryEnableAddress + 128), 0xABu);
    }
}

}  // namespace
}  // namespace game::frontend

namespace game::frontend {
namespace {

class NoticeTest : public guest::testing::GuestTest {
protected:
    NoticeTest() {
        GuestAddress pool = Alloc(sizeof(framework::TaskManager) + 4 * sizeof(framework::TaskNode) + 16, 16);
        framework::Scheduler()->manager = framework::InitTaskManager(pool, 0, 4);
        framework::Scheduler()->currentLevel = 0xFF;
        node_ = framework::SpawnTask(GuestPtr<framework::TaskNode>(0u), 0, 0, 0, 0, 0, 0);
        framework::Scheduler()->current = node_;
        row_ = Alloc(96);
        Store32(node_.Address() + 92, row_);
        StoreFloat(node_.Address() + 260, 1.0f);
        StoreFloat(0x82004D54, 10.0f);   // end
        StoreFloat(0x82003E60, 5.0f);    // fade start
        StoreFloat(0x82000950, 0.25f);   // alpha step
        StoreFloat(0x82003F84, 0.5f);    // scale step
    }
    GuestPtr<framework::TaskNode> node_;
    GuestAddress row_ = 0;
};

TEST_F(NoticeTest, TheFadeHoldsFadesEndsAndStopsOnAModeChoice) {
    Store32(0x825A0204 + 32, 1);
    UpdateNoticeFade();
    EXPECT_EQ(LoadFloat(node_.Address() + 72), 0.0f);
    Store32(0x825A0204 + 32, 0);
    for (int i = 0; i < 6; ++i) UpdateNoticeFade();
    EXPECT_EQ(LoadFloat(row_ + 44), 0.75f);
    EXPECT_EQ(LoadFloat(row_ + 64), 0.5f);
    for (int i = 0; i < 4; ++i) UpdateNoticeFade();
    EXPECT_EQ(LoadFloat(row_ + 44), 0.0f);  // not below 0
    EXPECT_EQ(node_->command, 0u);
    UpdateNoticeFade();
    EXPECT_EQ(node_->command, 1u);
    node_->command = 0;
    StoreFloat(node_.Address() + 72, 0.0f);
    fight::GetModeChoiceBlock()->cameraRelinked = 1;
    UpdateNoticeFade();
    EXPECT_EQ(node_->command, 1u);
    EXPECT_EQ(LoadFloat(node_.Address() + 72), 0.0f);
}

TEST_F(NoticeTest, OnlyEntriesZeroToThirtyOneAreNamed) {
    guest::testing::FakeRoutine<void(GuestAddress)> print(&framework::DebugPrint);
    struct Case {
        int32_t entry;
        size_t lookups;
    } cases[] = {{0, 1}, {31, 1}, {32, 0}, {-1, 0}, {-100, 0}};
    GuestAddress status = Alloc(700);
    for (const Case& c : cases) {
        const size_t before = print.callCount();
        fight::GetModeChoiceBlock()->chosenEntry = c.entry;
        DrawModeChoiceStatus(status);
        EXPECT_EQ(print.callCount() - before, c.lookups) << c.entry;
    }
}


uint64_t DoubleBits(double value) {
    uint64_t out;
    std::memcpy(&out, &value, sizeof out);
    return out;
}

class PlayerNoticeTest : public NoticeTest {
protected:
    PlayerNoticeTest() {
        record_ = Alloc(8);
        Store8(record_, 1);  // player 1
        block_->recordInUse = record_;
        block_->noticeTextsShown = 1;
        block_->cameraRelinked = 0;
        Store32(0x82565A94 + 276, 1);
        n_ = node_.Address();
        StoreFloat(n_ + 100, 40.0f);
        StoreFloat(n_ + 104, 30.0f);
    }
    GuestPtr<fight::ModeChoiceBlock> block_ = fight::GetModeChoiceBlock();
    GuestAddress record_ = 0, n_ = 0;
};

TEST_F(PlayerNoticeTest, BothNoticesEndOnTheirConditions) {
    struct Case {
        const char* name;
        bool inUse;
        int32_t relinked;
        uint32_t slotA, slotB;
        bool ends;
    } cases[] = {
        {"running", true, 0, 1, 1, false},
        {"no record in use", false, 0, 1, 0, true},
        {"camera put back", true, 1, 1, 0, true},
        {"slot let go", true, 0, 0, 1, true},
        {"slot idle", true, 0, 0, 0, false},
    };
    FakeRoutine<void(GuestAddress, uint64_t, uint64_t, uint32_t)> print(GUEST_ADDRESS_OF(framework::DebugPrint));
    FakeRoutine<void(float, float, GuestAddress)> printAt(&framework::DebugPrintAt);
    for (void (*update)() : {&UpdatePlayerNoticeText, &UpdatePlayerNoticeSlide}) {
        for (const Case& c : cases) {
            node_->command = 0;
            block_->recordInUse = c.inUse ? record_ : 0u;
            block_->cameraRelinked = c.relinked;
            Store32(0x82565A94 + 276, c.slotA);
            Store32(0x82565AC8 + 276, c.slotB);
            // Player 0's words would say otherwise: the index byte picks the slot.
            Store32(0x82565A94, c.slotA ^ 1u);
            update();
            EXPECT_EQ(node_->command, c.ends ? 1u : 0u) << c.name;
        }
    }
}

TEST_F(PlayerNoticeTest, TheTextNoticePicksItsColourPrintsAndMoves) {
    FakeRoutine<void(GuestAddress, uint64_t, uint64_t, uint32_t)> print(GUEST_ADDRESS_OF(framework::DebugPrint));
    StoreFloat(n_ + 92, 2.0f);
    StoreFloat(n_ + 96, -1.0f);
    Store8(n_ + 108, 0x80);
    struct Case {
        uint32_t flags;
        int32_t frames;
        uint32_t colour;
    } cases[] = {
        {0x4, 0, 0xFFFFFF80}, {0x4, 300, 0xFFFFFF80}, {0, 119, 0xFFFF0080}, {0, 120, 0xFF000080}, {0x3, 500, 0xFF000080},
    };
    for (const Case& c : cases) {
        Store32(n_ + 88, c.flags);
        Store32(n_ + 84, uint32_t(c.frames));
        StoreFloat(n_ + 100, 40.0f);
        StoreFloat(n_ + 104, 30.0f);
        UpdatePlayerNoticeText();
        ASSERT_FALSE(print.calls().empty());
        auto [format, x, y, colour] = print.calls().back();
        EXPECT_EQ(format, 0x82006B30u);
        EXPECT_EQ(x, DoubleBits(40.0));
        EXPECT_EQ(y, DoubleBits(30.0));
        EXPECT_EQ(colour, c.colour) << c.frames;
        EXPECT_EQ(LoadFloat(n_ + 100), 42.0f);
        EXPECT_EQ(LoadFloat(n_ + 104), 29.0f);
        EXPECT_EQ(Load32(n_ + 84), uint32_t(c.frames + 1));
    }
    // Held by the game state: printed in place, no move.
    StoreFloat(n_ + 100, 40.0f);
    Store32(0x825A0204 + 32, 1);
    UpdatePlayerNoticeText();
    EXPECT_EQ(LoadFloat(n_ + 100), 40.0f);
    Store32(0x825A0204 + 32, 0);
    // With the texts switched off nothing is printed and nothing moves.
    block_->noticeTextsShown = 0;
    const size_t before = print.callCount();
    UpdatePlayerNoticeText();
    EXPECT_EQ(print.callCount(), before);
    EXPECT_EQ(LoadFloat(n_ + 100), 40.0f);
    EXPECT_EQ(node_->command, 0u);
}

TEST_F(PlayerNoticeTest, TheSlideComesInRestsLeavesAndEnds) {
    FakeRoutine<void(GuestAddress, GuestAddress, GuestAddress)> extent(&framework::DebugTextExtent);
    FakeRoutine<void(float, float, GuestAddress)> printAt(&framework::DebugPrintAt);
    FakeRoutine<GuestAddress(uint32_t, int32_t)> lookup(&text::LookupText);
    const GuestAddress text = Alloc(8);
    lookup.Returns(text);
    extent.Invokes([](GuestAddress w, GuestAddress, GuestAddress) { StoreFloat(w, 60.0f); });
    struct Step {
        int32_t frame;
        uint32_t stateAfter;
        float x;  // -1: not printed
    } steps[] = {
        {0, 0, 40.0f - 100.0f},  {10, 0, 40.0f - 50.0f}, {20, 2, 40.0f}, {180, 2, 40.0f},
        {181, 1, 40.0f},         {191, 1, 40.0f - 50.0f}, {200, 1, 40.0f - 95.0f},
    };
    for (const Step& s : steps) {
        Store32(n_ + 84, uint32_t(s.frame));
        if (s.frame == 0) Store32(n_ + 112, 0);
        UpdatePlayerNoticeSlide();
        EXPECT_EQ(Load32(n_ + 112), s.stateAfter) << s.frame;
        ASSERT_FALSE(printAt.calls().empty());
        auto [x, y, printed] = printAt.calls().back();
        EXPECT_FLOAT_EQ(x, s.x) << s.frame;
        EXPECT_EQ(y, 30.0f);
        EXPECT_EQ(printed, text);
        EXPECT_EQ(std::get<0>(lookup.calls().back()), 0x0700007Cu);
        EXPECT_EQ(Load32(n_ + 84), uint32_t(s.frame + 1));
        EXPECT_EQ(node_->command, 0u) << s.frame;
    }
    UpdatePlayerNoticeSlide();  // frame 201
    EXPECT_EQ(node_->command, 1u);
    // State 3 counts without printing; the game-state word holds the count.
    node_->command = 0;
    Store32(n_ + 84, 50);
    Store32(n_ + 112, 3);
    const size_t before = printAt.callCount();
    UpdatePlayerNoticeSlide();
    EXPECT_EQ(printAt.callCount(), before);
    EXPECT_EQ(Load32(n_ + 84), 51u);
    Store32(0x825A0204 + 32, 1);
    UpdatePlayerNoticeSlide();
    EXPECT_EQ(Load32(n_ + 84), 51u);
}

}  // namespace
}  // namespace game::frontend
