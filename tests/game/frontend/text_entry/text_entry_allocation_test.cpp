// 600 frames of an open text entry taking input (cursor moves, typing,
// deletes; the keyboard's keys, highlight, cursor and texture bits; the
// field's text, markers and caret) allocate nothing on the host.
#include <gtest/gtest.h>

#include <cstring>

#include "entry_task_fixture.h"
#include "game/frontend/text_entry/entry_screen_tasks.h"
#include "game/frontend/text_entry/keyboard_panels.h"
#include "game/frontend/text_entry/text_entry.h"
#include "game/render/materials/texture_sets.h"
#include "support/fake_routine.h"
#include "support/host_allocations.h"

namespace game::frontend {
namespace {

using framework::TaskNode;
using guest::testing::FakeRoutine;

class TextEntryAllocationTest : public testing::EntryTaskTest {
protected:
    TextEntryAllocationTest() : EntryTaskTest(160) {
        g_textEntryImageData = {2.0f,  10.0f, 0.5f,
                                20.0f, 30.0f, PlaceString("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-!?&'/@")};
        FillKeyboardImageData();
        load_.Returns(Alloc(32));
        const EntryScreen screen = MakeEntryScreen();
        group_ = screen.group, resource_ = screen.resource;
    }
    ~TextEntryAllocationTest() override { g_textEntryImageData = {}; }
    GuestPtr<TaskSlotGroup> group_;
    GuestPtr<TextureResource> resource_;
    FakeRoutine<GuestAddress(GuestAddress, uint32_t)> load_{GUEST_ADDRESS_OF(render::LoadTextureSet)};
};

TEST_F(TextEntryAllocationTest, SixHundredFramesOfInputAllocateNothing) {
    const GuestAddress buffer = Alloc(16), pad = Alloc(16), slot = Alloc(4);
    GuestPtr<TextEntry> e = CreateTextEntry(GetTaskSlotGroupChild(group_, 0), 0, slot, 10, buffer, pad, 0);
    ASSERT_TRUE(e);
    SetTextEntryState(e, 3);
    // Typing and deleting in turn, moving along a column (the cursor never
    // reaches End, whose finish would change the panels' states).
    const uint32_t words[][2] = {
        {0, kEntryNextRowB},    {kEntryPressA, 0}, {0, 0}, {0, 0}, {0, kEntryDeleteB}, {0, 0}, {0, 0},
        {0, kEntryPreviousRowB}};
    Frame();
    guest::testing::StartCountingHostAllocations();
    for (uint32_t frame = 0; frame < 600; ++frame) {
        Store32(pad + 4, words[frame % 8][0]);
        Store32(pad + 12, words[frame % 8][1]);
        Frame();
    }
    const long allocations = guest::testing::StopCountingHostAllocations();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(e->state, 3u);
    EXPECT_EQ(GuestPtr<KeyboardPanel>(e->keyboard)->state, 3u);
    EXPECT_NE(uint64_t(resource_->usedTextures[0]), 0u);
    EXPECT_GE(e->length, 0);
    EXPECT_LE(e->length, 10);
}

}  // namespace
}  // namespace game::frontend
