// The option pages, opened as the hub opens them and run frame by frame:
// snapshots, the options-changed word, the help panel's colours, the
// entries' availability and the ways a page ends.
#include <gtest/gtest.h>

#include "game/frontend/menus/menu_support.h"
#include "game/frontend/settings/option_pages.h"
#include "game/records/image_constants.h"
#include "game/progress/slot_maps.h"
#include "game/progress/unlocks/unlock_table.h"
#include "setting_screens_fixture.h"

namespace game::frontend {
namespace {

using guest::testing::FakeRoutine;
using testing::SettingScreensTest;

class OptionPagesTest : public SettingScreensTest {
protected:
    OptionPagesTest() {
        PlaceDescriptor(image::kOptionPageDescriptor, GUEST_ADDRESS_OF(UpdateOptionPage),
                        GUEST_ADDRESS_OF(ConfirmOptionPage));
        PlaceDescriptor(image::kSingleOptionDescriptor, GUEST_ADDRESS_OF(UpdateSingleOptionScreen),
                        GUEST_ADDRESS_OF(ConfirmSingleOptionPage));
        for (int32_t k = 0; k < kOptionRecordCount; ++k) {
            OptionRecord(k)->lastIndex = 600;
            OptionRecord(k)->index = 1;
            OptionRecord(k)->defaultIndex = 1;
            OptionRecord(k)->flags = static_cast<uint32_t>(1u << (k % 16));
        }
        Store32(kOptionsChangedFlagAddress, 0);
        result_ = Alloc(4);
        colours_ = Alloc(64, 4);
        for (uint32_t k = 0; k < 16; ++k) Store32(colours_ + 4 * k, k == 5 ? 0u : 0x11111111u);
        g_optionPageImageData = {};
        g_optionPageImageData.helpColours = colours_;
        baseline_ = TaskCount();
        status_.Returns(0);
        slot_.Returns(0);
    }
    ~OptionPagesTest() override { g_optionPageImageData = {}; }

    GuestPtr<OptionPage> OpenList(GuestAddress result) {
        node_ = HubNode();
        serial_ = node_->serial;
        ConstructOptionListScreen(node_.Address(), pad_, result, 0);
        return GuestPtr<OptionPage>(node_.Address());
    }
    GuestPtr<OptionPage> OpenSingle(GuestAddress result, GuestAddress slot = 0) {
        node_ = HubNode();
        serial_ = node_->serial;
        ConstructSingleOptionScreen(node_.Address(), pad_, result, slot, 0x28000, 0);
        return GuestPtr<OptionPage>(node_.Address());
    }
    // Closes the page's screen and runs it to its end.
    void CloseAndEnd() {
        screenState = 0x100;
        Frames(2);
        ASSERT_FALSE(Live(node_, serial_));
        EXPECT_EQ(TaskCount(), baseline_) << "no task left";
    }

    GuestPtr<framework::TaskNode> node_;
    uint32_t serial_ = 0, baseline_ = 0;
    GuestAddress result_ = 0, colours_ = 0;
    FakeRoutine<int32_t(int32_t, int32_t, int32_t, int32_t)> status_{&progress::GetCharacterStatusByKind};
    FakeRoutine<int32_t(int32_t, int32_t)> slot_{&progress::GetSlotStatus};
    FakeRoutine<int32_t()> top_{&GetTopScreenValue};
};

TEST_F(OptionPagesTest, ChangingAndChangingBackMarksNothing) {
    OpenList(result_);
    Frames(2);
    SetListCursor(3, 2);
    Frame();
    SetListCursor(3, 1);
    CloseAndEnd();
    EXPECT_EQ(Load32(kOptionsChangedFlagAddress), 0u);
    EXPECT_EQ(Load32(result_), 1u);
}

TEST_F(OptionPagesTest, ChangedSlotsAreMarkedWithOrWithoutAConfirmWord) {
    struct Case {
        int32_t slot, value;
        bool confirmWord;
        uint32_t marked;
    } cases[] = {
        {3, 2, true, 1}, {24, 0, true, 1}, {9, 5, false, 1}, {10, 5, true, 0}, {0, 257, true, 0},
    };
    for (const Case& c : cases) {
        Store32(kOptionsChangedFlagAddress, 0);
        Store32(result_, 0);
        OpenList(c.confirmWord ? result_ : 0);
        Frame();
        SetListCursor(c.slot, c.value);
        if (c.slot == 9) SetListCursor(2, 7);  // two changes: the flag is simply 1
        CloseAndEnd();
        EXPECT_EQ(Load32(kOptionsChangedFlagAddress), c.marked) << c.slot << " " << c.value;
        EXPECT_EQ(Load32(result_), c.confirmWord ? 1u : 0u);
        SetListCursor(c.slot, 1);
        SetListCursor(2, 1);
    }
}

TEST_F(OptionPagesTest, TheHelpColoursFollowTheHighlightedRow) {
    GuestPtr<OptionPage> p = OpenList(result_);
    ASSERT_NE(p->background, 0u);
    EXPECT_EQ(elementStatus_.back(), p.Address() + 112);
    struct Case {
        int32_t row;
        uint32_t lit;  // the mask of lit lines
    } cases[] = {{11, 0xFFFF}, {12, 0}, {10, 1u << (24 % 16)}, {3, 1u << 3}, {-1, 0}};
    for (const Case& c : cases) {
        top_.Returns(c.row);
        p->backgroundState = 2;
        Store32(colours_, 0x11111111u);
        Frame();
        EXPECT_EQ(Load32(colours_), 0x11111111u) << "nothing while the panel opens";
        p->backgroundState = kElementOpen;
        Frame();
        for (uint32_t k = 0; k < 16; ++k) {
            const uint32_t expected = k == 5 ? 0u : ((c.lit >> k) & 1u) ? kHelpLit : kHelpDimmed;
            EXPECT_EQ(Load32(colours_ + 4 * k), expected) << c.row << " line " << k;
        }
    }
}

TEST_F(OptionPagesTest, EntriesFollowTheirStatusesAndFourteenIsAlwaysOpen) {
    status_.Invokes([](int32_t kind, int32_t a, int32_t b, int32_t) { return kind == 2 && a == 4 && b == 1 ? 2 : 1; });
    slot_.Invokes([](int32_t slot, int32_t) { return slot == 76 ? 3 : 0; });
    OpenList(result_);
    for (uint32_t i = 0; i < 16; ++i) {
        const bool open = i == 5 || i == 14 || i == 15;
        EXPECT_EQ(Load32(kOptionEntryAvailabilityAddress + 4 * i), open ? 0xFFFFFFFFu : 0u) << i;
    }
    EXPECT_EQ(status_.callCount(), 14u);
    EXPECT_EQ(Load32(kOptionEntryTextsAddress + 64), 0u) << "the text table's end";
    slot_.Invokes([](int32_t, int32_t) { return 1; });
    OpenList(result_);
    EXPECT_EQ(Load32(kOptionEntryAvailabilityAddress + 60), 0u) << "entry 15 follows slot 76";
}

TEST_F(OptionPagesTest, ClosingReleasesTheElementsAndTheHubByteEndsAtOnce) {
    GuestPtr<OptionPage> p = OpenList(result_);
    ASSERT_NE(p->caption, 0u);
    const GuestAddress captionElement = GuestPtr<HeadingTask>(p->caption)->element;
    const GuestAddress background = p->background;
    p->backgroundState = kElementOpen;
    screenState = 0x40;
    Frame();
    ASSERT_EQ(close_.callCount(), 2u);
    EXPECT_EQ(std::get<0>(close_.calls()[0]), captionElement);
    EXPECT_EQ(std::get<0>(close_.calls()[1]), background);
    EXPECT_TRUE(Live(node_, serial_)) << "it keeps running while its screen closes";
    screenState = 0;
    Store8(0x825B3AA8, 1);
    Frames(2);
    EXPECT_FALSE(Live(node_, serial_));
    EXPECT_EQ(Load32(result_), 1u);
    Store8(0x825B3AA8, 0);
}

TEST_F(OptionPagesTest, ARefusedScreenEndsAndTellsTheCaller) {
    openForPad_.Returns(-1);
    const GuestAddress slot = Alloc(4);
    Store32(slot, 0xABCD);
    Store32(result_, 0);
    OpenSingle(result_, slot);
    EXPECT_EQ(Load32(slot), 0xABCDu) << "the slot is not written";
    Frames(2);
    EXPECT_FALSE(Live(node_, serial_));
    EXPECT_EQ(Load32(result_), 1u);
}

TEST_F(OptionPagesTest, TheSingleOptionPageComparesSlotTwentyThree) {
    const GuestAddress slot = Alloc(4);
    GuestPtr<OptionPage> p = OpenSingle(result_, slot);
    EXPECT_EQ(Load32(slot), node_.Address());
    EXPECT_EQ(Load8(kSingleOptionSnapshotAddress), 1u);
    EXPECT_EQ(closeAll_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(closeAll_.calls()[0]), 27);
    EXPECT_EQ(p->caption, 0u);
    Frame();
    SetListCursor(23, 1 + 256);  // a change by 256 goes unnoticed
    CloseAndEnd();
    EXPECT_EQ(Load32(kOptionsChangedFlagAddress), 0u);
    EXPECT_EQ(Load32(result_), 1u);
    EXPECT_EQ(Load32(slot), 0u);
    OpenSingle(result_);
    SetListCursor(23, 4);
    CloseAndEnd();
    EXPECT_EQ(Load32(kOptionsChangedFlagAddress), 1u);
}

TEST_F(OptionPagesTest, DefaultsAndTheSmallRoutines) {
    for (int32_t slot : {0, 9, 10, 24}) SetListCursor(slot, 5);
    ResetOptionPageDefaults(0);
    EXPECT_EQ(OptionRecord(0)->index, 1);
    EXPECT_EQ(OptionRecord(9)->index, 1);
    EXPECT_EQ(OptionRecord(24)->index, 1);
    EXPECT_EQ(OptionRecord(10)->index, 5) << "slot 10 is not on the page";
    // The preparing task: waits while its first word is set, snapshots and ends.
    GuestPtr<framework::TaskNode> t =
        framework::SpawnTask(root_, 0, 0, 0, 0, GUEST_ADDRESS_OF(PrepareSingleOptionPage), 0);
    t->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    const uint32_t serial = t->serial;
    Store32(t.Address() + 80, 1);
    SetListCursor(23, 3);
    Frame();
    EXPECT_TRUE(Live(t, serial));
    Store32(t.Address() + 80, 0);
    Frames(2);
    EXPECT_FALSE(Live(t, serial));
    EXPECT_EQ(Load8(kSingleOptionSnapshotAddress), 3u);
}

}  // namespace
}  // namespace game::frontend
