// The in-match mode-choice handlers and the pad entries.
#include <cstring>

#include <gtest/gtest.h>

#include "game/flow/practice/practice_marker.h"
#include "game/flow/scenes/scene_task.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/task.h"
#include "game/frontend/in_match/mode_choice.h"
#include "game/frontend/in_match/mode_choice_notices.h"
#include "game/input/pad_state.h"
#include "game/progress/storage_job.h"
#include "game/records/fighter_record.h"
#include "game/text/text_tables.h"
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
        {0x82107068, 0, 5},   {0x821070C0, 1, 7},   {0x82107118, 2, 9},   {0x82107170, 3, 11},  {0x821071C8, 4, 6},
        {0x82107220, 5, 8},   {0x82107278, 6, 10},  {0x821072D0, 7, 12},  {0x82107328, 8, 13},  {0x82107380, 9, 14},
        {0x821073D8, 10, 26}, {0x82107430, 11, 27}, {0x82107488, 12, 28}, {0x821074E0, 13, 21}, {0x82107538, 14, 22},
        {0x82107590, 15, 23}, {0x821075E8, 16, 24}, {0x82107640, 17, 25}, {0x82107698, 18, 31}, {0x821076F0, 19, 32},
        {0x82107748, 20, 33}, {0x821077A0, 22, 34}, {0x821077F8, 25, 37}, {0x82107850, 26, 38}, {0x821078A8, 27, 1},
        {0x82107938, 28, 1},  {0x821079C8, 29, 1},  {0x82107A58, 30, 1},
    };
    GuestPtr<flow::PracticeModeState> block = flow::GetPracticeModeState();
    GuestPtr<fight::FighterRecord> other = fight::GetFighterRecord(1);
    for (bool present : {true, false}) {
        for (const Case& c : cases) {
            for (uint32_t p = 0; p < 4; ++p) input::PadTime()->input.slots[p].connected = present ? 1 : 0;
            block->blinkTimerB = 0;
            block->dummyAction = -1;
            block->freezePhase = 0;
            other->controlMode = -1;
            other->padNumber = 1;
            other->rawPadWords[0] = 7;
            input::PadTime()->input.slots[1].held = 9;
            Store16(handed_ + 2, 0x7F00);
            CallGuest<void>(c.address);
            const bool acts = present || c.entry < 27;
            EXPECT_EQ(other->controlMode, acts ? c.mode : -1) << c.entry << " " << present;
            EXPECT_EQ(block->dummyAction, acts ? c.entry : -1) << c.entry;
            EXPECT_EQ(block->blinkTimerB, acts ? 120 : 0) << c.entry;
            EXPECT_EQ(block->freezePhase, acts ? 1 : 0) << c.entry;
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
    SetOpponentControlMode(flow::kPracticeModeStateAddress, 14);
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
        flow::GetPracticeModeState()->watchedFighter = c.inUse == 99 ? 0u : record;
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
        StoreFloat(0x82004D54, 10.0f);  // end
        StoreFloat(0x82003E60, 5.0f);   // fade start
        StoreFloat(0x82000950, 0.25f);  // alpha step
        StoreFloat(0x82003F84, 0.5f);   // scale step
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
    flow::GetPracticeModeState()->freezePhase = 1;
    UpdateNoticeFade();
    EXPECT_EQ(node_->command, 1u);
    EXPECT_EQ(LoadFloat(node_.Address() + 72), 0.0f);
}

// The centred notice, drawn by itself or through the routine its table names:
// a depth line, the text measured, then printed centred in the width and
// height constants (never left of the offset).
TEST_F(NoticeTest, TheCentredNoticeIsPrintedInTheMiddleAboveTheTopScreen) {
    FakeRoutine<void(GuestAddress, int32_t, uint32_t)> print(GUEST_ADDRESS_OF(render::DebugPrint));
    FakeRoutine<void(GuestAddress, GuestAddress, GuestAddress, GuestAddress)> extent(
        GUEST_ADDRESS_OF(render::DebugTextExtent));
    FakeRoutine<void(float, float, GuestAddress, GuestAddress)> at(GUEST_ADDRESS_OF(render::DebugPrintAt));
    StoreFloat(0x82005000, 640.0f);  // width
    StoreFloat(0x82003EA4, 480.0f);  // height
    StoreFloat(0x82005564, 10.0f);   // offset
    const GuestAddress text = text::LookupText(0x100000C1, int32_t(Load32(flow::kLanguageWordAddress)));
    struct Case {
        float width, height;
        float x, y;
    } cases[] = {{100.0f, 20.0f, 280.0f, 230.0f}, {800.0f, 500.0f, 10.0f, -10.0f}};
    for (GuestAddress routine : {GUEST_ADDRESS_OF(DrawCentredNotice), GUEST_ADDRESS_OF(DrawCentredNoticeRoutine)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << routine << " " << c.width);
            extent.Invokes([&](GuestAddress w, GuestAddress h, GuestAddress, GuestAddress) {
                StoreFloat(w, c.width);
                StoreFloat(h, c.height);
            });
            const size_t n = at.callCount();
            CallGuest<void>(routine);
            ASSERT_EQ(at.callCount(), n + 1);
            ASSERT_EQ(print.callCount(), n + 1);
            ASSERT_EQ(extent.callCount(), n + 1);
            // No screen open: depth 0.0.
            EXPECT_EQ(print.calls()[n], std::make_tuple(GuestAddress{0x82005568}, -1, 0u));
            EXPECT_EQ(std::get<2>(extent.calls()[n]), 0x8200552Cu);
            EXPECT_EQ(std::get<3>(extent.calls()[n]), text);
            EXPECT_EQ(at.calls()[n], std::make_tuple(c.x, c.y, GuestAddress{0x8200555C}, text));
        }
    }
}

TEST_F(NoticeTest, OnlyEntriesZeroToThirtyOneAreNamed) {
    guest::testing::FakeRoutine<void(GuestAddress)> print(&render::DebugPrint);
    struct Case {
        int32_t entry;
        size_t lookups;
    } cases[] = {{0, 1}, {31, 1}, {32, 0}, {-1, 0}, {-100, 0}};
    GuestAddress status = Alloc(700);
    for (const Case& c : cases) {
        const size_t before = print.callCount();
        flow::GetPracticeModeState()->dummyAction = c.entry;
        DrawModeChoiceStatus(status);
        EXPECT_EQ(print.callCount() - before, c.lookups) << c.entry;
    }
}

}  // namespace
}  // namespace game::frontend
