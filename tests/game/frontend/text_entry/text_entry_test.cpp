// The on-screen keyboard text entry: creation, states, the cursor moves,
// key presses with their timer, delete and space, and the bounded text copy.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "game/frontend/text_entry/entry_screen_tasks.h"
#include "game/frontend/text_entry/keyboard_panels.h"
#include "game/frontend/text_entry/screen_sprites.h"
#include "game/render/materials/texture_sets.h"
#include "game/platform/memory.h"
#include "game/frontend/text_entry/text_entry.h"
#include "game/framework/task.h"
#include "game/sound/sound_requests.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "entry_task_fixture.h"

namespace game::frontend {
namespace {

using framework::Scheduler;
using framework::TaskNode;
using guest::testing::FakeRoutine;

constexpr char kEntryKeys[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-!?&'/@";

class TextEntryTest : public testing::EntryTaskTest {
protected:
    TextEntryTest() {
        g_textEntryImageData = {4.0f, 10.0f, 0.5f, 20.0f, 30.0f, PlaceString(kEntryKeys)};
        keyboard_ = Alloc(16), field_ = Alloc(16), slot_ = Alloc(4), pad_ = Alloc(16);
        keyboardMake_.Invokes([this](GuestAddress, int32_t, GuestAddress slot, float, float, float) {
            Store32(slot, keyboard_);
            return keyboard_;
        });
        fieldMake_.Invokes([this](GuestAddress, int32_t, GuestAddress slot, float, float, float) {
            Store32(slot, field_);
            return field_;
        });
        keyboardState_.Invokes([](GuestAddress p, uint32_t s) { Store32(p, s); });
        fieldState_.Invokes([](GuestAddress p, uint32_t s) { Store32(p, s); });
    }
    ~TextEntryTest() override { g_textEntryImageData = {}; }

    GuestPtr<TextEntry> Make(int32_t max, uint32_t masked = 0) {
        buffer_ = Alloc(uint32_t(max) + 8);
        for (int32_t i = 0; i < max + 8; ++i) Store8(buffer_ + uint32_t(i), 0xEE);
        Store8(buffer_ + uint32_t(max), 0);
        GuestPtr<TextEntry> e = CreateTextEntry(root_, 0, slot_, max, buffer_, pad_, masked);
        return e;
    }
    // One input frame with the two button words.
    uint32_t Input(GuestPtr<TextEntry> e, uint32_t a, uint32_t b = 0) {
        Store32(pad_ + 4, a), Store32(pad_ + 12, b);
        return HandleTextEntryInput(e);
    }
    // Input frames with no button until the press has run out.
    uint32_t Idle(GuestPtr<TextEntry> e, int n) {
        uint32_t r = 0;
        for (int i = 0; i < n; ++i) r |= Input(e, 0);
        return r;
    }
    std::string Text() { return std::string(reinterpret_cast<const char*>(HostPtr(buffer_))); }

    GuestAddress keyboard_ = 0, field_ = 0, slot_ = 0, pad_ = 0, buffer_ = 0;
    FakeRoutine<GuestAddress(GuestAddress, int32_t, GuestAddress, float, float, float)> keyboardMake_{
        &CreateKeyboardPanel};
    FakeRoutine<GuestAddress(GuestAddress, int32_t, GuestAddress, float, float, float)> fieldMake_{
        &CreateTextFieldPanel};
    FakeRoutine<void(GuestAddress, uint32_t)> keyboardState_{&SetKeyboardState};
    FakeRoutine<void(GuestAddress, uint32_t)> fieldState_{&SetTextFieldState};
    FakeRoutine<void(GuestAddress)> clear_{&ClearKeyHighlight};
    FakeRoutine<int32_t(int32_t)> sound_{&sound::PlayObjectSound};
};

TEST_F(TextEntryTest, CreateFillsTheRecordAndMakesBothPanels) {
    GuestPtr<TextEntry> e = Make(10, 1);
    ASSERT_TRUE(e);
    EXPECT_EQ(Load32(slot_), e.Address());
    EXPECT_EQ(e->keyboard, keyboard_);
    EXPECT_EQ(e->field, field_);
    EXPECT_EQ(e->maxLength, 10);
    EXPECT_EQ(e->masked, 1u);
    EXPECT_EQ(e->node->flags, kTextEntryTaskFlags);
    const auto k = keyboardMake_.calls().at(0);
    EXPECT_EQ(std::get<1>(k), 1);
    EXPECT_FLOAT_EQ(std::get<3>(k), 0.0f);
    EXPECT_FLOAT_EQ(std::get<4>(k), 10.0f);
    EXPECT_FLOAT_EQ(std::get<5>(k), 0.5f);
    const auto f = fieldMake_.calls().at(0);
    EXPECT_EQ(std::get<1>(f), 2);
    EXPECT_FLOAT_EQ(std::get<3>(f), 20.0f);
    EXPECT_FLOAT_EQ(std::get<4>(f), 30.0f);
}

TEST_F(TextEntryTest, APanelThatCannotBeMadeEndsTheEntryAndClearsTheOwnerWord) {
    fieldMake_.Invokes([](GuestAddress, int32_t, GuestAddress, float, float, float) -> GuestAddress { return 0; });
    EXPECT_FALSE(Make(5));
    Frame();
    EXPECT_EQ(Load32(slot_), 0u);
}

TEST_F(TextEntryTest, StatesDriveThePanelsAndAdvanceWhenThePanelsAreDone) {
    GuestPtr<TextEntry> e = Make(5);
    SetTextEntryState(e, 1);
    EXPECT_EQ(Load32(keyboard_), 1u);
    Frame();
    EXPECT_EQ(e->state, 1u);
    Store32(keyboard_, 2), Store32(field_, 2);
    Frame();
    EXPECT_EQ(e->state, 2u);
    e->pressTimer = 3.0f;
    SetTextEntryState(e, 3);
    EXPECT_FLOAT_EQ(e->pressTimer, 0.0f);
    EXPECT_EQ(Load32(field_), 3u);
    SetTextEntryState(e, 5);
    EXPECT_EQ(Load32(keyboard_), 4u);
    Store32(keyboard_, 5), Store32(field_, 5);
    Frame();
    EXPECT_EQ(e->state, 6u);
    SetTextEntryState(e, 9);
    EXPECT_EQ(e->state, 9u);
    EXPECT_EQ(Load32(keyboard_), 5u) << "other states leave the panels alone";
    EndTextEntry(e);
    Frame();
    EXPECT_EQ(Load32(slot_), 0u);
}

TEST_F(TextEntryTest, CursorMoveTable) {
    struct Move {
        int32_t from, last;
        uint32_t bit;
        int32_t to;
    };
    const std::vector<Move> moves = {
        {0, 0, kEntryNextColumnB, 4},        {39, 0, kEntryNextColumnB, 43},     {40, 0, kEntryNextColumnB, 44},
        {41, 0, kEntryNextColumnB, 45},      {42, 0, kEntryNextColumnB, 46},     {43, 0, kEntryNextColumnB, 46},
        {44, 0, kEntryNextColumnB, 0},       {45, 0, kEntryNextColumnB, 1},      {46, 42, kEntryNextColumnB, 2},
        {46, 43, kEntryNextColumnB, 3},      {0, 0, kEntryPreviousColumnB, 44},  {1, 0, kEntryPreviousColumnB, 45},
        {2, 0, kEntryPreviousColumnB, 46},   {3, 0, kEntryPreviousColumnB, 46},  {9, 0, kEntryPreviousColumnB, 5},
        {44, 0, kEntryPreviousColumnB, 40},  {45, 0, kEntryPreviousColumnB, 41}, {46, 43, kEntryPreviousColumnB, 43},
        {46, 42, kEntryPreviousColumnB, 42}, {0, 0, kEntryPreviousRowB, 3},      {5, 0, kEntryPreviousRowB, 4},
        {44, 0, kEntryPreviousRowB, 46},     {45, 0, kEntryPreviousRowB, 44},    {46, 0, kEntryPreviousRowB, 45},
        {3, 0, kEntryNextRowB, 0},           {6, 0, kEntryNextRowB, 7},          {44, 0, kEntryNextRowB, 45},
        {45, 0, kEntryNextRowB, 46},         {46, 0, kEntryNextRowB, 44},
    };
    for (const Move& m : moves)
        EXPECT_EQ(MoveEntryCursor(m.from, m.last, m.bit), m.to) << m.from << " last " << m.last << " bit " << m.bit;
}

TEST_F(TextEntryTest, RoundTripsThroughEndKeepTheRow) {
    GuestPtr<TextEntry> e = Make(5);
    for (int32_t start : {43, 42}) {
        e->cursor = start, e->lastPosition = 0;
        Input(e, 0, kEntryNextColumnB);
        EXPECT_EQ(e->cursor, 46);
        EXPECT_EQ(e->lastPosition, start);
        Input(e, 0, kEntryPreviousColumnB);
        EXPECT_EQ(e->cursor, start);
    }
    ASSERT_FALSE(sound_.calls().empty());
    EXPECT_EQ(std::get<0>(sound_.calls()[0]), kEntrySoundMove);
}

TEST_F(TextEntryTest, TypingWithMaxLengthThreeEndsOnEnd) {
    GuestPtr<TextEntry> e = Make(3);
    e->cursor = 4;  // column 1 row 0: 'B'
    Input(e, kEntryPressA);
    EXPECT_EQ(e->length, 1);
    EXPECT_FLOAT_EQ(e->pressTimer, 4.0f);
    EXPECT_EQ(Input(e, kEntryPressA), 0u) << "input is ignored during a press";
    EXPECT_EQ(e->length, 1);
    Idle(e, 3);
    EXPECT_EQ(e->cursor, 4);
    e->cursor = 1;  // column 0 row 1: 'L'
    Input(e, kEntryPressA);
    Idle(e, 4);
    Input(e, 0, kEntrySpaceB);
    EXPECT_EQ(e->cursor, kKeySpace);
    Idle(e, 4);
    EXPECT_EQ(Text(), "BL ");
    EXPECT_EQ(e->cursor, kKeyEnd) << "a full buffer sends the cursor to End";
    e->cursor = 8;
    Input(e, kEntryPressA);
    EXPECT_EQ(e->length, 3);
    EXPECT_EQ(e->cursor, kKeyEnd);
    EXPECT_FLOAT_EQ(e->pressTimer, 0.0f);
    Input(e, 0, kEntrySpaceB);
    EXPECT_EQ(e->length, 3) << "no space past the limit";
    EXPECT_EQ(Load8(buffer_ + 3), 0);
    EXPECT_EQ(Load8(buffer_ + 4), 0xEE);
}

TEST_F(TextEntryTest, EndReturnsOnTheTimersLastFrameByKeyAndByButton) {
    for (int way = 0; way < 2; ++way) {
        GuestPtr<TextEntry> e = Make(5);
        if (way == 0) {
            e->cursor = kKeyEnd;
            Input(e, kEntryPressA);
        } else {
            e->cursor = 7;
            Input(e, kEntryEndA);
            EXPECT_EQ(e->savedCursor, 7);
        }
        EXPECT_EQ(e->cursor, kKeyEnd);
        EXPECT_EQ(std::get<0>(sound_.calls().back()), kEntrySoundEnd);
        EXPECT_EQ(Idle(e, 3), 0u) << way;
        EXPECT_EQ(Input(e, 0), 1u) << way;
        EndTextEntry(e);
        Frame();
    }
}

TEST_F(TextEntryTest, FinishedInputReportsStateFourWithPanelsIdle) {
    GuestPtr<TextEntry> e = Make(5);
    SetTextEntryState(e, 3);
    Store32(pad_ + 4, kEntryEndA);
    Frame();
    Store32(pad_ + 4, 0);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(e->state, 3u);
    Frame();
    EXPECT_EQ(e->state, 4u);
    EXPECT_EQ(Load32(keyboard_), 2u);
    EXPECT_EQ(Load32(field_), 2u);
}

TEST_F(TextEntryTest, DeleteShowsBackspaceThenReturnsAndDoesNothingWhenEmpty) {
    GuestPtr<TextEntry> e = Make(5);
    e->cursor = 9;
    Input(e, 0, kEntryDeleteB);
    EXPECT_TRUE(sound_.calls().empty());
    EXPECT_EQ(e->cursor, 9);
    Input(e, kEntryPressA);
    Idle(e, 4);
    Input(e, 0, kEntryDeleteB);
    EXPECT_EQ(e->length, 0);
    EXPECT_EQ(e->cursor, kKeyBackspace);
    EXPECT_EQ(std::get<0>(sound_.calls().back()), kEntrySoundDelete);
    Idle(e, 4);
    EXPECT_EQ(e->cursor, 9);
    EXPECT_EQ(Text(), "");
}

TEST_F(TextEntryTest, SetTextCopiesAtMostMaxLengthAndResetClearsTheCursor) {
    GuestPtr<TextEntry> e = Make(4);
    SetTextEntryText(e, PlaceString("AB"));
    EXPECT_EQ(e->length, 2);
    EXPECT_EQ(Text(), "AB");
    EXPECT_EQ(Load8(buffer_ + 3), 0);
    SetTextEntryText(e, PlaceString("LONGER TEXT"));
    EXPECT_EQ(e->length, 4);
    EXPECT_EQ(Text(), "LONG");
    EXPECT_EQ(Load8(buffer_ + 5), 0xEE) << "nothing past maxLength + 1 bytes";
    SetTextEntryText(e, 0);
    EXPECT_EQ(e->length, 0);
    EXPECT_EQ(Text(), "");
    e->cursor = 12, e->lastPosition = 8;
    ResetTextEntryCursor(e);
    EXPECT_EQ(e->previousCursor, 12);
    EXPECT_EQ(e->cursor, 0);
    EXPECT_EQ(e->lastPosition, 0);
    EXPECT_EQ(clear_.calls().size(), 1u);
}

// The controller with its real keyboard and text field panels, under a
// screen that holds the loaded texture resource four levels up.
class TextEntryWithPanelsTest : public testing::EntryTaskTest {
protected:
    TextEntryWithPanelsTest() : EntryTaskTest(160) {
        FillKeyboardImageData();
        g_textEntryImageData = {4.0f, 10.0f, 0.5f, 20.0f, 30.0f, PlaceString(kEntryKeys)};
        g_textFieldImageData = {};
        g_textFieldImageData.fadeStep = 0.5f;
        const EntryScreen screen = MakeEntryScreen();
        group_ = screen.group, resource_ = screen.resource;
        // The holders come from the game's heap, which the sprites give them back to.
        load_.Invokes([](GuestAddress, uint32_t) {
            const GuestAddress h = platform::OperatorNew(32);
            std::memset(guest::HostPtr(h), 0, 32);
            return h;
        });
        buffer_ = Alloc(16), pad_ = Alloc(16), slot_ = Alloc(4);
    }
    ~TextEntryWithPanelsTest() override {
        g_textEntryImageData = {};
        g_textFieldImageData = {};
    }
    GuestPtr<TextEntry> Make(int32_t max) {
        return CreateTextEntry(GetTaskSlotGroupChild(group_, 0), 0, slot_, max, buffer_, pad_, 0);
    }
    GuestPtr<KeyboardPanel> Keyboard(GuestPtr<TextEntry> e) { return GuestPtr<KeyboardPanel>(e->keyboard); }
    GuestPtr<ScreenSprite> KeySpriteOf(GuestPtr<TextEntry> e, int32_t k) {
        return GuestPtr<ScreenSprite>(Keyboard(e)->sprites[KeyDisplayIndex(k) + 1]);
    }
    void Press(uint32_t a, uint32_t b = 0) {
        Store32(pad_ + 4, a), Store32(pad_ + 12, b);
        Frame();
        Store32(pad_ + 4, 0), Store32(pad_ + 12, 0);
    }
    std::string Text() { return std::string(reinterpret_cast<const char*>(HostPtr(buffer_))); }

    GuestPtr<TaskSlotGroup> group_;
    GuestPtr<TextureResource> resource_;
    GuestAddress buffer_ = 0, pad_ = 0, slot_ = 0;
    FakeRoutine<GuestAddress(GuestAddress, uint32_t)> load_{GUEST_ADDRESS_OF(render::LoadTextureSet)};
    FakeRoutine<int32_t(int32_t)> sound_{&sound::PlayObjectSound};
};

TEST_F(TextEntryWithPanelsTest, OpensTakesATextFinishesAndClosesWithThePanels) {
    GuestPtr<TextEntry> e = Make(3);
    ASSERT_TRUE(e);
    ASSERT_NE(e->keyboard, 0u);
    ASSERT_NE(e->field, 0u);
    EXPECT_NE(KeySpriteOf(e, 0)->texture, 0u) << "the keyboard found the screen's texture resource";
    SetTextEntryState(e, 1);
    int frames = 0;
    while (e->state == 1u && frames < 20) Frame(), ++frames;
    EXPECT_EQ(e->state, 2u) << "the panels' fades opened the entry";
    EXPECT_EQ(Keyboard(e)->state, 2u);
    SetTextEntryState(e, 3);
    EXPECT_EQ(Keyboard(e)->state, 3u);
    Press(0, kEntryNextColumnB);  // key 4: 'B'
    Frame();
    EXPECT_FLOAT_EQ(KeySpriteOf(e, 4)->entry.scaleX, 1.25f) << "the key under the cursor is enlarged";
    EXPECT_FLOAT_EQ(KeySpriteOf(e, 0)->entry.scaleX, 1.0f) << "the key it left is let go";
    Press(kEntryPressA);
    EXPECT_FLOAT_EQ(KeySpriteOf(e, 4)->entry.scaleX, 1.0f) << "a pressed key is shown at its size";
    EXPECT_FLOAT_EQ(KeySpriteOf(e, 4)->entry.colour.y, 0.5f);
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_EQ(Text(), "B");
    Press(kEntryEndA);
    for (int i = 0; i < 4 && e->state == 3u; ++i) Frame();
    EXPECT_EQ(e->state, 4u);
    EXPECT_EQ(Keyboard(e)->state, 2u);
    SetTextEntryState(e, 5);
    for (frames = 0; e->state == 5u && frames < 20; ++frames) Frame();
    EXPECT_EQ(e->state, 6u);
    for (int i = 0; i < kKeyboardSprites; ++i)
        ASSERT_EQ(GuestPtr<ScreenSprite>(Keyboard(e)->sprites[i])->entry.visible, 0) << i;
    EndTextEntry(e);
    Frame();
    EXPECT_EQ(Load32(slot_), 0u);
}

TEST_F(TextEntryWithPanelsTest, ResetClearsTheHighlightOfTheKeyTheCursorWasOn) {
    GuestPtr<TextEntry> e = Make(5);
    SetTextEntryState(e, 3);
    e->cursor = 13, e->previousCursor = 13;
    Frame();
    ASSERT_FLOAT_EQ(KeySpriteOf(e, 13)->entry.scaleX, 1.25f);
    ResetTextEntryCursor(e);
    EXPECT_FLOAT_EQ(KeySpriteOf(e, 13)->entry.scaleX, 1.0f);
    EXPECT_FLOAT_EQ(KeySpriteOf(e, 13)->entry.colour.y, 1.0f);
    EXPECT_EQ(e->cursor, 0);
}

}  // namespace
}  // namespace game::frontend
