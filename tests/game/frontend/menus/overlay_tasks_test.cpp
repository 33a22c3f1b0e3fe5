// The overlay tasks frame by frame: the text notice (its background by its
// lines, the delay, the timed and the button modes, the close sound) and
// the price choice panel (the 99-frame wait, the toggle, the confirm, the
// prices and their doubling), and both spawners on an exhausted pool.
#include "../menu_flow/menu_world.h"

#include "game/framework/game_state_fields.h"
#include "game/frontend/grid/match_items.h"
#include "game/frontend/settings/item_marks.h"
#include "game/frontend/menus/markup_text.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/overlay_tasks.h"
#include "game/frontend/menus/screens.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"

namespace game::frontend::testing {
namespace {

using guest::testing::FakeRoutine;

class OverlayTest : public MenuWorld {
protected:
    OverlayTest() {
        elements_.Returns(0x20001000);
        StoreFloat(0x820007D0, 0.5f);
        text::SetTextLineHeight(10.0f);
        text_ = Str("line one");
        lookups_.Invokes([this](uint32_t id, int32_t) {
            ids_.push_back(id);
            return text_;
        });
        mode_.Invokes([this](GuestAddress) { return buttons_; });
        state()->category = 2;
        state()->entry = 1;
        state()->bookIndex = 1;
        Store8(kMenuItemBaseIndexTable + 2, 6);
    }
    GuestAddress text_ = 0;
    int32_t buttons_ = 0;
    std::vector<uint32_t> ids_;
    FakeRoutine<GuestAddress(GuestPtr<framework::TaskNode>, float, float, float, float, float, float, float,
                             GuestAddress, GuestAddress, GuestAddress, uint32_t)>
        elements_{&SpawnScreenElementTask};
    FakeRoutine<GuestAddress(uint32_t, int32_t)> lookups_{&text::LookupText};
    FakeRoutine<int32_t(GuestAddress)> mode_{&framework::OrFieldsAt4To12};
    FakeRoutine<void(float, float, GuestAddress, int32_t, int32_t, float)> draws_{&DrawFrontEndPageText};
};

TEST_F(OverlayTest, TheNoticesBackgroundIsAsTallAsItsLinesPlusThree) {
    for (const char* t : {"a\nb\nc", ""}) {
        text_ = Str(t);
        GuestPtr<TextNoticeTask> task(SpawnTextNoticeTask(root_));
        ASSERT_TRUE(task);
        EXPECT_EQ(ids_.back(), 0x08000062u + 6 + 1 + 58);
        const auto calls = elements_.calls();
        const auto& c = calls.back();
        EXPECT_FLOAT_EQ(std::get<5>(c), t[0] ? 50.0f : 30.0f);
        EXPECT_EQ(std::get<0>(c), root_);
        EXPECT_EQ(task->element, 0x20001000u);
        EXPECT_EQ(task->delay, 8);
        EXPECT_EQ(task->life, 600);
        EXPECT_EQ(task->book, 1);
    }
}

TEST_F(OverlayTest, TimedModeIgnoresButtonsAndEndsAfterItsLifeWithoutASound) {
    GuestPtr<TextNoticeTask> task(SpawnTextNoticeTask(root_));
    task->life = 20;
    Frames(9);
    EXPECT_EQ(draws_.callCount(), 0u);  // frames 0..8: the background only
    Frame();
    EXPECT_EQ(draws_.callCount(), 1u);
    EXPECT_EQ(std::get<3>(draws_.calls()[0]), 0);
    EXPECT_EQ(std::get<4>(draws_.calls()[0]), 20);
    PressPad(0xC020);
    Frames(11);
    EXPECT_EQ(task->command, 0);
    Release();
    Frame();  // the counter passes the life: closed by time, silent
    EXPECT_EQ(task->command, 1u);
    EXPECT_TRUE(Sounds().empty());
}

TEST_F(OverlayTest, ButtonModeNeverTimesOutAndOnlyBackPlaysTheCloseSound) {
    buttons_ = 1;
    for (uint32_t pad : {0x8000u, 0x0020u}) {
        GuestPtr<TextNoticeTask> task(SpawnTextNoticeTask(root_));
        task->life = 2;
        Release();
        const size_t sounds = Sounds().size();
        Frames(30);
        EXPECT_EQ(task->command, 0);
        PressPad(pad);
        Frame();
        Release();
        EXPECT_EQ(task->command, 1);
        EXPECT_EQ(Sounds().size() - sounds, pad == 0x20 ? 1u : 0u);
        if (pad == 0x20) {
            EXPECT_EQ(Sounds().back(), 15);
        }
    }
}

TEST_F(OverlayTest, BothSpawnersSpawnNothingOnAnExhaustedPool) {
    while (framework::SpawnTask(GuestPtr<framework::TaskNode>(), 0, 0, 0, 0, 0, 0)) {}
    const GuestAddress word = Alloc(4);
    Store32(word, 7);
    EXPECT_EQ(SpawnTextNoticeTask(root_), 0u);
    EXPECT_EQ(SpawnFrontEndPanelTask(root_, word), 0u);
    EXPECT_EQ(elements_.callCount(), 0u);
    EXPECT_EQ(Load32(word), 7u);
}

class PriceChoiceTest : public OverlayTest {
protected:
    PriceChoiceTest() {
        words_ = Alloc(2 * 58 * 4);
        ItemMarks()->words = words_;
        StoreFloat(0x82003F68, 1.0f);  // row 1, column 1
        StoreFloat(0x82000934, 1.0f);
        StoreFloat(0x820040F4, 1.0f);
        layout_test::LayoutPlan list = layout_test::LayoutPlan::List();
        list.cells.resize(1);
        list.cellGrid[list.ListIndex(2, 1)] = 0;
        BindList(1, list);
        state()->gridSource = 0;
        Store32(words_ + 4 * 7, 0x00001000);  // entry (2, 1): counted once in book 1
    }
    // The entry's grid value (the cell's +20).
    void SetValue(uint16_t v) {
        GuestPtr<ListLayoutRecord> r = GuestPtr<ListLayoutRecord>(kListLayoutRecordsAddress) + 1;
        GuestPtr<ListLayoutCell>(r->cells)->gridValue = v;
    }
    GuestAddress words_ = 0;
};

TEST_F(PriceChoiceTest, PricesRoundUpToAHundredAndDoublePerProgressStep) {
    struct Case {
        uint16_t value;
        int16_t progress;
        int32_t price;
    } cases[] = {{1, 0, 100}, {100, 1, 100}, {101, 0, 200}, {0, 0, 0}, {150, 3, 800}, {30000, 40, 99999900}};
    for (const Case& c : cases) {
        SetValue(c.value);
        Player(0)->progressIndex = c.progress;
        EXPECT_EQ(PriceChoiceAmount(), c.price) << c.value << " " << c.progress;
    }
}

TEST_F(PriceChoiceTest, InputWaitsNinetyNineFramesThenTogglesAndConfirms) {
    SetValue(150);
    Player(0)->progressIndex = 3;
    std::vector<int32_t> prices;
    FakeRoutine<float(float, float, GuestAddress)> lines{&text::DrawTextLinesAt};
    const GuestAddress word = Alloc(4);
    Store32(word, 9);
    GuestPtr<PriceChoiceTask> task(SpawnFrontEndPanelTask(root_, word));
    ASSERT_TRUE(task);
    EXPECT_EQ(Load32(word), 0u);
    EXPECT_EQ(state()->panelMode, 4u);
    EXPECT_EQ(task->choice, 2);
    PressPad(0x1000);
    Frames(99);
    EXPECT_EQ(task->choice, 2);  // ignored so far
    EXPECT_TRUE(Sounds().empty());
    Frame();
    EXPECT_EQ(task->choice, 1);
    Frame();
    EXPECT_EQ(task->choice, 2);
    EXPECT_EQ(Sounds(), (std::vector<int32_t>{18, 18}));
    PressPad(0x8000);
    Frame();
    EXPECT_EQ(Load32(word), 2u);
    EXPECT_EQ(task->command, 1);
    EXPECT_EQ(Sounds().back(), 26);
}

TEST_F(PriceChoiceTest, AConfirmWithoutAResultWordStillEndsThePanel) {
    GuestPtr<PriceChoiceTask> task(SpawnFrontEndPanelTask(root_, 0));
    task->frameCount = 200;
    PressPad(0x40);
    Frame();
    EXPECT_EQ(task->command, 1);
}

}  // namespace
}  // namespace game::frontend::testing
