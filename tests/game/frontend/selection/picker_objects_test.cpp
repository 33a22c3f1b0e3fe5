// The picker objects and the availability tests of a character entry.
#include <cstring>

#include "game/frontend/selection/picker_objects.h"
#include "game/fight/tasks/character_setup.h"
#include "game/frontend/selection/selection_records.h"
#include "game/platform/memory.h"
#include "game/progress/slot_maps.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/game_state.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

using namespace guest;
using namespace game;
using namespace game::fight;
using guest::testing::FakeRoutine;
using guest::testing::GuestTest;

namespace {

class PickerTest : public GuestTest {
protected:
    void SetUp() override {
        saved_ = game::frontend::g_pickerImageData;
        game::frontend::g_pickerImageData.pickerSlotClass = 0x8200B110;
        game::frontend::g_pickerImageData.indexedPickerClass = 0x8200B220;
    }
    void TearDown() override { game::frontend::g_pickerImageData = saved_; }
    game::frontend::PickerImageData saved_;
};

TEST_F(PickerTest, SlotOperationsThroughTheClassTable) {
    GuestAddress vtable = PlaceVtable({0, GUEST_ADDRESS_OF(game::frontend::SetPickerSecond),
                                       GUEST_ADDRESS_OF(game::frontend::SetPickerCurrent), 0,
                                       GUEST_ADDRESS_OF(game::frontend::GetPickerCurrent)});
    GuestPtr<game::frontend::PickerSlot> slot(PlaceObject(vtable, sizeof(game::frontend::PickerSlot) - 4));
    CallVirtual<void>(slot.Address(), game::frontend::kPickerSlotSetSecond, 29);
    CallVirtual<void>(slot.Address(), game::frontend::kSidePanelSetCurrent, -26);
    EXPECT_EQ(slot->second, 29);
    EXPECT_EQ(CallVirtual<int32_t>(slot.Address(), game::frontend::kSidePanelGetCurrent), -26);
    SetPickerFirst(slot, 0x12345);  // a 16-bit field
    EXPECT_EQ(GetPickerFirst(slot), 0x2345);
    EXPECT_EQ(GetPickerSecond(slot), 29);
}

TEST_F(PickerTest, ActiveValue) {
    GuestPtr<game::frontend::PickerSlot> slot(Alloc(sizeof(game::frontend::PickerSlot)));
    slot->current = 6;
    EXPECT_EQ(GetActiveValue(slot), -1);  // freshly built
    slot->active = 1;
    EXPECT_EQ(GetActiveValue(slot), 6);
}

TEST_F(PickerTest, DestroyCases) {
    FakeRoutine<void(GuestAddress)> release(&platform::OperatorDelete);
    GuestAddress element = Alloc(64);
    struct Case {
        bool withElement;
        uint32_t flags;
        uint32_t frees;
    } cases[] = {
        {false, 0, 0},
        {true, 0, 0},
        {true, 1, 1},
        {false, 3, 1},
    };
    for (const Case& c : cases) {
        GuestPtr<game::frontend::PickerSlot> slot(Alloc(sizeof(game::frontend::PickerSlot)));
        slot->vtable = 0x8200FFF0;
        slot->element = c.withElement ? element : 0;
        Store8(element + 36, 0);
        uint32_t before = release.callCount();
        EXPECT_EQ(DestroyPickerSlot(slot, c.flags).Address(), slot.Address());
        EXPECT_EQ(uint32_t(slot->vtable), 0x8200B110u);
        EXPECT_EQ(Load8(element + 36), c.withElement ? 12 : 0);
        EXPECT_EQ(release.callCount() - before, c.frees);
    }
}

TEST_F(PickerTest, InitClearsThePickerAndTheTwoWords) {
    GuestPtr<game::frontend::IndexedPicker> picker(Alloc(sizeof(game::frontend::IndexedPicker) + 4));
    std::memset(HostPtr(picker.Address()), 0x5A, sizeof(game::frontend::IndexedPicker) + 4);
    GuestPtr<frontend::SelectionGlobals> g = frontend::Selection();
    g->stageItemTable = 1;
    g->stageEntryTablePointer = GuestPtr<frontend::StageEntryRow>(GuestAddress{2});
    g->gridCellTable = 3;
    InitIndexedPicker(picker);
    EXPECT_EQ(uint32_t(picker->vtable), 0x8200B220u);
    EXPECT_EQ(picker->first | picker->highest | picker->current, 0);
    for (int i = 0; i < game::frontend::kPickerEntries; ++i) EXPECT_EQ(picker->selectable[i] | picker->value[i], 0);
    EXPECT_EQ(Load32(picker.Address() + sizeof(game::frontend::IndexedPicker)), 0x5A5A5A5Au);  // nothing past it
    EXPECT_EQ(uint32_t(g->stageItemTable), 0u);
    EXPECT_EQ(g->stageEntryTablePointer.Address(), 0u);
    EXPECT_EQ(uint32_t(g->gridCellTable), 3u);
}

TEST_F(PickerTest, SelectNthCases) {
    GuestPtr<game::frontend::IndexedPicker> picker(Alloc(sizeof(game::frontend::IndexedPicker)));
    picker->highest = 4;
    picker->selectable[1] = picker->selectable[3] = 1;
    struct Case {
        int n, want;
    } cases[] = {{0, 1}, {1, 3}, {2, 1}, {-4, 1}, {1000001, 3}};
    for (const Case& c : cases) {
        SelectNthSelectable(picker, c.n);
        EXPECT_EQ(picker->current, c.want) << c.n;
    }
}

// The console counted without end when nothing was selectable.
TEST_F(PickerTest, SelectNthWithoutSelectableEntryKeepsTheIndex) {
    GuestPtr<game::frontend::IndexedPicker> picker(Alloc(sizeof(game::frontend::IndexedPicker) + 8));
    struct Case {
        int highest;
    } cases[] = {{4}, {-1}, {60}};
    for (const Case& c : cases) {
        picker->highest = int16_t(c.highest);
        picker->current = 2;
        std::memset(HostPtr(picker.Address() + sizeof(game::frontend::IndexedPicker)), 1,
                    8);  // past the 20: never read
        SelectNthSelectable(picker, 3);
        EXPECT_EQ(picker->current, 2);
    }
    picker->highest = 60;
    picker->selectable[19] = 1;
    SelectNthSelectable(picker, 5);
    EXPECT_EQ(picker->current, 19);
}

TEST_F(PickerTest, CurrentEntryValue) {
    GuestPtr<game::frontend::IndexedPicker> picker(Alloc(sizeof(game::frontend::IndexedPicker) + 64));
    picker->value[4] = -2;
    picker->current = 4;
    EXPECT_EQ(uint32_t(GetCurrentEntryValue(picker)), 0xFE000004u);
    Store8(picker.Address() + 32 + 25, 9);
    picker->current = 25;  // outside the 20: value 0
    EXPECT_EQ(GetCurrentEntryValue(picker), 25);
    picker->current = -3;
    EXPECT_EQ(GetCurrentEntryValue(picker), -3);
}

TEST_F(PickerTest, EntryOfferedUsesTheModesColumn) {
    FakeRoutine<int32_t(int32_t, int32_t, int32_t)> available(GUEST_ADDRESS_OF(IsVariantAvailable));
    FakeRoutine<int32_t(int32_t, int32_t)> status(GUEST_ADDRESS_OF(progress::GetEntryStatusByIndex));
    struct Case {
        int16_t mode;
        int avail, stat;
        int column, want;
    } cases[] = {
        {9, 1, 1, 3, 1},
        {4, 1, 2, 1, 1},
        {4, 0, 1, 1, 0},
        {9, 1, 0, 3, 0},
    };
    for (const Case& c : cases) {
        flow::GetGameState()->gameMode = c.mode;
        available.Returns(c.avail);
        status.Returns(c.stat);
        EXPECT_EQ(CallGuest<int32_t>(GUEST_ADDRESS_OF(game::frontend::IsEntryOffered), 7, 2), c.want);
        auto calls = available.calls();
        EXPECT_EQ(std::get<1>(calls.back()), c.column);
    }
}

TEST_F(PickerTest, CharacterOfferedOutsideTheClosedModes) {
    FakeRoutine<int32_t(int32_t, int32_t, int32_t)> available(GUEST_ADDRESS_OF(IsVariantAvailable));
    available.Returns(1);
    for (int16_t mode = 0; mode <= 17; ++mode) {
        flow::GetGameState()->gameMode = mode;
        bool closed = mode == 1 || mode == 2 || mode == 6 || mode == 9 || mode == 12 || mode == 15 || mode == 16;
        EXPECT_EQ(CallGuest<int32_t>(GUEST_ADDRESS_OF(game::frontend::IsCharacterOffered), 5), closed ? 0 : 1) << mode;
    }
    flow::GetGameState()->gameMode = 3;
    available.Returns(0);
    EXPECT_EQ(CallGuest<int32_t>(GUEST_ADDRESS_OF(game::frontend::IsCharacterOffered), 5), 0);
}

}  // namespace
