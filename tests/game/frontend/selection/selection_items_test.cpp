// The side items, the member slots and the texture range of the selection screen.
#include <cstring>

#include "game/frontend/selection/selection_items.h"
#include "game/fight/records/fighter_round_setup.h"
#include "game/fight/tasks/character_setup.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/draw/sprite_entries.h"
#include "game/render/materials/texture_sets.h"
#include "game/fight/skeleton/drift_element.h"
#include "game/render/debugtext/debug_text.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/render/device/textures.h"
#include "selection_fixture.h"
#include "support/fake_routine.h"

using namespace guest;
using namespace game;
using namespace game::frontend;
using game::fight::DriftElement;
using game::frontend::testing::SelectionTest;
using guest::testing::FakeRoutine;

namespace {

constexpr GuestAddress kMoveCursorAddress = 0x9FFF4000;

class SelectionItemsTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        SelectionImageData& d = g_selectionImageData;
        d.memberSlotClass = 0x8200D100;
        d.memberSlotParameter = 0x8200D200;
        d.memberSlotDepth = 0.5f;
        d.memberSlotSize = 96.0f;
        d.memberScaleStep = 0.25f;
        d.memberPulseRate = 1.0f / 30.0f;
        d.memberPulseScale = 0.5f;
        d.memberPulseOffset = 0.5f;
        d.memberFrameRate = 0.0f;
        d.memberFrameScale = 0.5f;
        d.memberFrameOffset = 0.0f;
        input::PadTime()->frameStep = 1.0f;
        input::PadTime()->frameCounter = 0;
    }
    GuestPtr<MemberSlot> NewSlot() {
        GuestPtr<MemberSlot> slot(Alloc(416));
        ConstructGridCellSprite(slot, 0, 0, 0);
        slot->highlight = Alloc(256);
        slot->image = Alloc(256);
        return slot;
    }
    GuestPtr<DriftElement> Highlight(GuestPtr<MemberSlot> s) { return GuestPtr<DriftElement>(s->highlight); }
    GuestPtr<DriftElement> Image(GuestPtr<MemberSlot> s) { return GuestPtr<DriftElement>(s->image); }
};

TEST_F(SelectionItemsTest, SetSelectionItemValue) {
    GuestPtr<SideItem> item(Alloc(416));
    GuestAddress display = Alloc(256);
    item->display = display;
    for (auto [value, second] : {std::pair{20u, 252}, std::pair{56u, 32}, std::pair{0x1FFu, 231}}) {
        SetSelectionItemValue(item, value);
        GuestPtr<DriftElement> d(display);
        EXPECT_EQ(item->value, value);
        EXPECT_EQ(item->request, 1);
        EXPECT_EQ(d->placed, 1);
        EXPECT_FLOAT_EQ(d->alpha, 1.0f);
        EXPECT_EQ(d->spriteNumber, uint8_t(value));
        EXPECT_EQ(d->secondNumber, second);
        EXPECT_EQ(item->valueSet, 1);
        EXPECT_FLOAT_EQ(item->float80, 0.0f);
        EXPECT_FLOAT_EQ(item->float84, 1.0f);
        EXPECT_FLOAT_EQ(item->float88, 1.0f);
    }
    item->display = 0;  // no display sprite: only the item's words
    SetSelectionItemValue(item, 7);
    EXPECT_EQ(item->value, 7u);
}

TEST_F(SelectionItemsTest, ResetPlayerSelection) {
    GuestPtr<SelectionScreenTask> screen(Alloc(sizeof(SelectionScreenTask)));
    GuestAddress panelClass = Alloc(64);
    Store32(panelClass + 4 * frontend::kSidePanelMoveCursor, kMoveCursorAddress);
    panel_->vtable = panelClass;
    panel_->active = 1;
    GuestAddress label = Alloc(256);
    Store8(label + 188, 1);
    panel_->element = label;
    screen->sidePanel[1] = panel_;
    screen->sideJoined[1] = 1;
    GuestAddress item = Alloc(416);
    FakeRoutine<int32_t(GuestAddress, int32_t, uint32_t)> move(kMoveCursorAddress);
    FakeRoutine apply(&fight::ApplyFighterRoundParams);
    FakeRoutine reset(&fight::ResetFighterMotion);
    FakeRoutine character(&fight::SetFighterOptionWords);
    for (GuestAddress sideItem : {item, GuestAddress{0}}) {
        screen->sideItem[1] = sideItem;
        ResetPlayerSelection(screen, 1);
        EXPECT_EQ(fight::GetFighterRecord(1)->word4BDC, 2);  // released first
        EXPECT_EQ(screen->sideJoined[1], 0);
        EXPECT_EQ(screen->sideStep[1], 6);
        EXPECT_EQ(panel_->active, 0);
        EXPECT_EQ(Load8(label + 188), 0);
        EXPECT_EQ(move.calls().back(), std::make_tuple(panel_.Address(), 1, 0u));
        EXPECT_EQ(character.calls().back(), std::make_tuple(fight::GetFighterRecord(1).Address(), 0, -1, -1));
    }
    EXPECT_EQ(GuestPtr<SideItem>(item)->request, 3);
    EXPECT_EQ(reset.callCount(), 2u);
}

TEST_F(SelectionItemsTest, ConstructPositions) {
    FakeRoutine entry(&render::SetSpriteEntry);
    std::vector<std::pair<float, float>> seen;
    entry.Invokes([&](GuestPtr<render::SpriteList>, uint32_t index, GuestAddress position, float w, float h,
                      uint32_t colour, uint32_t visible, uint32_t, float, float, float, uint32_t) {
        EXPECT_EQ(index, 0u);
        EXPECT_FLOAT_EQ(w, 96.0f);
        EXPECT_FLOAT_EQ(h, 96.0f);
        EXPECT_FLOAT_EQ(LoadFloat(position + 8), 0.5f);
        EXPECT_FLOAT_EQ(LoadFloat(colour + 12), 1.0f);
        EXPECT_EQ(visible, 1u);
        seen.push_back({LoadFloat(position), LoadFloat(position + 4)});
    });
    for (int side : {0, 1}) {
        for (int k = 0; k < 8; ++k) {
            GuestPtr<MemberSlot> node(Alloc(416));
            GuestAddress textures = side == 0 ? 0 : 0x8200E000;
            EXPECT_EQ(ConstructGridCellSprite(node, side, k, textures), node.Address());
            EXPECT_EQ(node->classWord, 0x8200D100u);
            EXPECT_EQ(node->groupWord, 2u);
            EXPECT_EQ(node->entryCount, 1);
            EXPECT_EQ(node->entries, node.Address() + 112);
            EXPECT_EQ(node->parameter, 0x8200D200u);
            EXPECT_EQ(node->textures, textures);
            EXPECT_EQ(node->cellByte, side == 0 ? 0 : 4);
            EXPECT_EQ(node->visibleByte, 1);
            EXPECT_EQ(node->runMask, 8);
            EXPECT_EQ(node->slotNumber, k + 1);
            EXPECT_EQ(node->member, -1);
            EXPECT_EQ(node->state, 0);
        }
    }
    ASSERT_EQ(seen.size(), 16u);
    const std::pair<float, float> side0[8] = {{160, 185}, {266, 185}, {160, 291}, {266, 291},
                                              {160, 397}, {266, 397}, {160, 503}, {266, 503}};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(seen[k], side0[k]);
        EXPECT_EQ(seen[8 + k], std::make_pair(side0[k].first + 854.0f, side0[k].second));
    }
}

TEST_F(SelectionItemsTest, MemberSlotAppearsAndLeavesFrameByFrame) {
    GuestPtr<MemberSlot> slot = NewSlot();
    slot->state = kMemberAppearing;
    slot->counter = 0;
    for (int f = 0; f < 5; ++f) {
        UpdateMemberSlot(slot);
        EXPECT_FLOAT_EQ(Highlight(slot)->scaleY, 0.25f * float(f)) << f;
        EXPECT_EQ(Highlight(slot)->placed, 1);
        EXPECT_EQ(Image(slot)->placed, 0);
    }
    EXPECT_EQ(slot->state, kMemberEmpty);
    EXPECT_EQ(slot->counter, 4);
    slot->state = kMemberLeaving;
    for (int f = 0; f < 5; ++f) {
        UpdateMemberSlot(slot);
        EXPECT_FLOAT_EQ(Highlight(slot)->scaleY, 0.25f * float(4 - f)) << f;
    }
    EXPECT_EQ(slot->state, kMemberHidden);
    EXPECT_EQ(slot->counter, 0);
    EXPECT_EQ(Highlight(slot)->placed, 0);
}

TEST_F(SelectionItemsTest, MemberSlotStates) {
    GuestPtr<MemberSlot> slot = NewSlot();
    slot->member = 0x1F3;
    struct Case {
        int32_t state;
        uint8_t highlight, image;
        int32_t counter;
    } cases[] = {{0, 0, 0, 0}, {1, 1, 0, 4}, {2, 1, 1, 4}, {3, 1, 1, 4}};
    for (const Case& c : cases) {
        slot->state = c.state;
        slot->counter = 2;
        UpdateMemberSlot(slot);
        EXPECT_EQ(Highlight(slot)->placed, c.highlight) << c.state;
        EXPECT_FLOAT_EQ(Highlight(slot)->scaleY, 1.0f);
        EXPECT_EQ(Image(slot)->placed, c.image);
        EXPECT_EQ(slot->counter, c.counter);
        if (c.image) {
            EXPECT_EQ(Image(slot)->spriteNumber, 0xF3);
        }
    }
    // State 2 pulses the image's alpha with the frame counter (30 frames).
    slot->state = kMemberChoosing;
    input::PadTime()->frameCounter = 7;  // a quarter of 30 is 7.5: near the top
    UpdateMemberSlot(slot);
    const float a = Image(slot)->alpha;
    input::PadTime()->frameCounter = 37;
    UpdateMemberSlot(slot);
    EXPECT_FLOAT_EQ(Image(slot)->alpha, a);
    EXPECT_GT(a, 0.9f);
    // State 3 keeps the alpha.
    Image(slot)->alpha = 0.125f;
    slot->state = kMemberChosen;
    UpdateMemberSlot(slot);
    EXPECT_FLOAT_EQ(Image(slot)->alpha, 0.125f);
    // An unknown state and missing children.
    slot->state = 9;
    slot->counter = 3;
    UpdateMemberSlot(slot);
    EXPECT_EQ(slot->counter, 3);
    slot->highlight = 0;
    slot->image = 0;
    for (int32_t s = 0; s <= 5; ++s) {
        slot->state = s;
        UpdateMemberSlot(slot);
    }
}

TEST_F(SelectionItemsTest, MemberSlotFramePulse) {
    GuestPtr<MemberSlot> slot = NewSlot();
    const GuestAddress entry = slot->entries;
    for (int32_t mode : {0, 1, 2}) {
        StoreFloat(entry + 32, -1.0f);
        StoreFloat(entry + 44, -1.0f);
        slot->pulseMode = mode;
        UpdateMemberSlot(slot);
        if (mode <= 1) {
            EXPECT_FLOAT_EQ(LoadFloat(entry + 44), 1.0f);
            EXPECT_FLOAT_EQ(LoadFloat(entry + 32), 0.5f);  // (1 + sin 0) x 0.5
            EXPECT_FLOAT_EQ(LoadFloat(entry + 40), 0.5f);
        } else {
            EXPECT_FLOAT_EQ(LoadFloat(entry + 32), -1.0f);
        }
    }
}

TEST_F(SelectionItemsTest, DrawMemberSlotNumberOnlyInState1) {
    g_selectionImageData.memberNumberOffsetY = 12.0f;
    g_selectionImageData.memberNumberFormat = 0x8200D300;
    g_selectionImageData.memberNumberSize = 5;
    GuestPtr<MemberSlot> slot(Alloc(416));
    ConstructGridCellSprite(slot, 1, 3, 0);
    StoreFloat(slot.Address() + 112, 1120.0f);
    StoreFloat(slot.Address() + 116, 291.0f);
    FakeRoutine<void(int32_t)> reset(&render::ResetDebugText);
    std::vector<std::tuple<float, float, GuestAddress, int64_t, int64_t, int64_t>> prints;
    FakeRoutine<void(float, float, GuestAddress, GuestAddress, uint32_t)> print(&render::DebugPrintAtCounted);
    print.Invokes([&](float x, float y, GuestAddress f, GuestAddress args, uint32_t n) {
        EXPECT_EQ(n, 3u);
        prints.push_back({x, y, f, int64_t(Load64(args)), int64_t(Load64(args + 8)), int64_t(Load64(args + 16))});
    });
    for (int32_t s : {0, 2, 3, 4, 5}) {
        slot->state = s;
        DrawMemberSlotNumber(slot);
    }
    EXPECT_TRUE(prints.empty());
    slot->state = kMemberEmpty;
    DrawMemberSlotNumber(slot);
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0],
              std::make_tuple(1120.0f, 303.0f, GuestAddress{0x8200D300}, int64_t(-1), int64_t(5), int64_t(4)));
    EXPECT_EQ(reset.callCount(), 1u);
}

TEST_F(SelectionItemsTest, TextureRange) {
    for (uint32_t count : {56u, 57u}) {
        GuestPtr<render::TextureSetHolder> holder(Alloc(sizeof(render::TextureSetHolder)));
        GuestAddress textures = Alloc(count * render::kTextureObjectSize);
        holder->textures = textures;
        holder->count = count;
        SetTextureRangeParams(holder.Address(), 26, 30, 6, 6);
        for (uint32_t i = 0; i < count; ++i) {
            GuestPtr<render::TextureObject> t(textures + i * render::kTextureObjectSize);
            const bool changed = count == 57 && i >= 26 && i <= 55;
            EXPECT_EQ(t->addressMode[0], changed ? 6u : 0u) << count << " " << i;
            EXPECT_EQ(t->addressMode[1], changed ? 6u : 0u);
        }
    }
    // No holder, no textures, an empty or wrapping range: nothing happens.
    SetTextureRangeParams(0, 0, 1, 6, 6);
    GuestPtr<render::TextureSetHolder> empty(Alloc(sizeof(render::TextureSetHolder)));
    empty->count = 57;
    SetTextureRangeParams(empty.Address(), 0, 1, 6, 6);
    empty->textures = Alloc(4 * render::kTextureObjectSize);
    empty->count = 4;
    SetTextureRangeParams(empty.Address(), 1, 0, 6, 6);
    SetTextureRangeParams(empty.Address(), 2, 0xFFFFFFFFu, 6, 6);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(GuestPtr<render::TextureObject>(empty->textures + i * render::kTextureObjectSize)->addressMode[0],
                  0u);
}

}  // namespace
