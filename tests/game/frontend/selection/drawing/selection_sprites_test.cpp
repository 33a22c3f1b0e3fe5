// The start routines of the count and level panels and the member slots' children.
#include "game/frontend/selection/selection_items.h"
#include "game/frontend/selection/drawing/selection_sprites.h"
#include "game/render/draw/sprite_entries.h"
#include "game/framework/task.h"
#include "game/records/game_state.h"
#include "../selection_fixture.h"
#include "support/fake_routine.h"

using namespace guest;
using namespace game;
using namespace game::frontend;
using game::frontend::testing::SelectionTest;
using guest::testing::FakeRoutine;

namespace {

class SelectionSpritesTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        SelectionImageData& d = g_selectionImageData;
        d.sideTemplates = 0x8200A400;
        d.panelEntryY = 600.0f;
        d.panelEntryX[0] = 100.0f;
        d.panelEntryX[1] = 1100.0f;
        d.frameChildScale = 3.0f;
        d.itemHighlightTemplate = 0x8200A500;
        d.itemDepth = 0.25f;
        flow::GetGameState()->frontEndSpriteSet = 0x8200B000;
        entry_.Invokes([](GuestPtr<render::SpriteList> owner, uint32_t, GuestAddress position, float w, float h,
                          uint32_t, uint32_t, uint32_t, float, float, float, uint32_t) {
            const GuestAddress e = Load32(owner.Address() + 92);
            for (int k = 0; k < 3; ++k) StoreFloat(e + 4 * k, LoadFloat(position + 4 * k));
            StoreFloat(e + 48, w);
            StoreFloat(e + 52, h);
            Store8(e + 74, 4);
        });
        underCurrent_.Invokes([this](uint32_t flags, int32_t priority, GuestAddress, uint32_t, uint32_t, uint32_t) {
            EXPECT_EQ(flags, 6u);
            EXPECT_EQ(priority, 0);
            return refuse_ ? GuestPtr<framework::TaskNode>() : GuestPtr<framework::TaskNode>(Alloc(416));
        });
        spawn_.Invokes([this](GuestPtr<framework::TaskNode> parent, uint32_t flags, int32_t priority, GuestAddress,
                              uint32_t, uint32_t, uint32_t) {
            parents_.push_back(parent.Address());
            EXPECT_EQ(flags, 6u);
            EXPECT_EQ(priority, 16);
            return refuse_ ? GuestPtr<framework::TaskNode>() : GuestPtr<framework::TaskNode>(Alloc(416));
        });
    }
    static GuestPtr<ScreenSpriteGroup> Group(GuestAddress node) { return GuestPtr<ScreenSpriteGroup>(node + 80); }
    bool refuse_ = false;
    std::vector<GuestAddress> parents_;
    FakeRoutine<void(GuestPtr<render::SpriteList>, uint32_t, GuestAddress, float, float, uint32_t, uint32_t, uint32_t,
                     float, float, float, uint32_t)>
        entry_{&render::SetSpriteEntry};
    FakeRoutine<GuestPtr<framework::TaskNode>(uint32_t, int32_t, GuestAddress, uint32_t, uint32_t, uint32_t)>
        underCurrent_{&framework::SpawnTaskUnderCurrent};
    FakeRoutine<GuestPtr<framework::TaskNode>(GuestPtr<framework::TaskNode>, uint32_t, int32_t, GuestAddress, uint32_t,
                                              uint32_t, uint32_t)>
        spawn_{&framework::SpawnTask};
};

TEST_F(SelectionSpritesTest, CountPanelBySide) {
    struct Case {
        int32_t side;
        uint8_t cell;
        GuestAddress tmpl;
        float x;
    } cases[] = {{0, 14, 0x8200A400, 100.0f}, {1, 22, 0x8200A440, 1100.0f}};
    for (const Case& c : cases) {
        GuestPtr<CountPanel> node(Alloc(416));
        node->side = c.side;
        node->holder = 0x8200C000;
        node->state = 2;
        node->progress = 0.5f;
        StartSideCountPanel(node);
        EXPECT_EQ(node->group.cellByte, c.cell);
        EXPECT_EQ(node->group.textures, 0x8200C000u);
        EXPECT_EQ(node->group.spriteTemplate, c.tmpl);
        EXPECT_EQ(node->group.groupWord, 1u);
        EXPECT_EQ(node->group.entries, node.Address() + 112);
        EXPECT_EQ(node->group.visibleByte, 1);
        EXPECT_FLOAT_EQ(node->entryWord10, c.x);
        EXPECT_FLOAT_EQ(node->entryWord14, 600.0f);
        EXPECT_EQ(node->state, 0);
        EXPECT_FLOAT_EQ(node->progress, 0.0f);
        EXPECT_EQ(node->header.runMask, 8);
        EXPECT_EQ(node->header.hookEnabled, 1);
    }
    // Without a holder: +100 and +104 stay as they were.
    GuestPtr<CountPanel> bare(Alloc(416));
    bare->group.textures = 0x1234;
    bare->group.cellByte = 9;
    StartSideCountPanel(bare);
    EXPECT_EQ(bare->group.textures, 0x1234u);
    EXPECT_EQ(bare->group.cellByte, 9);
}

TEST_F(SelectionSpritesTest, ModePanelAndItsFrameChild) {
    for (int32_t side : {0, 1}) {
        GuestPtr<SideLevelObject> node(Alloc(416));
        node->side = side;
        node->holder = 0x8200C000;
        StartSideModePanel(node);
        EXPECT_EQ(node->group.cellByte, side == 0 ? 16 : 5);
        EXPECT_EQ(node->state, 1);
        EXPECT_FLOAT_EQ(node->progress, 0.0f);
        ASSERT_NE(node->frameChild, 0u);
        const GuestAddress c = node->frameChild;
        EXPECT_EQ(Load32(c), framework::kGenericTaskDescriptorAddress);
        EXPECT_EQ(Group(c)->cellByte, 11);
        EXPECT_EQ(Group(c)->spriteTemplate, 0u);
        EXPECT_EQ(Group(c)->textures, 0x8200C000u);
        EXPECT_FLOAT_EQ(LoadFloat(c + 112 + 20), 3.0f);
        EXPECT_EQ(Load16(c + 0x12), 8);
    }
    refuse_ = true;
    GuestPtr<SideLevelObject> node(Alloc(416));
    node->frameChild = 0x5555;
    StartSideModePanel(node);
    EXPECT_EQ(node->frameChild, 0u);
    EXPECT_EQ(node->state, 1);
}

TEST_F(SelectionSpritesTest, ItemSpriteChildren) {
    GuestAddress parent = Alloc(416);
    GuestPtr<MemberSlot> slot(Alloc(416));
    Store32(slot.Address() + 0x0C, parent);
    ConstructGridCellSprite(slot, 0, 3, 0x8200C000);
    StoreFloat(slot.Address() + 112, 266.0f);
    StoreFloat(slot.Address() + 116, 291.0f);
    slot->counter = 3;
    StartItemSprite(slot);
    ASSERT_NE(slot->highlight, 0u);
    ASSERT_NE(slot->image, 0u);
    EXPECT_EQ(underCurrent_.callCount(), 1u);                // the highlight: under the running task
    EXPECT_EQ(parents_, std::vector<GuestAddress>{parent});  // the image: under the slot's parent
    const GuestAddress h = slot->highlight, i = slot->image;
    EXPECT_EQ(Group(h)->groupWord, 1u);
    EXPECT_EQ(Group(h)->textures, 0x8200C000u);
    EXPECT_EQ(Group(h)->spriteTemplate, 0x8200A500u);
    EXPECT_EQ(Group(i)->groupWord, 7u);
    EXPECT_EQ(Group(i)->textures, 0x8200B000u);
    for (GuestAddress c : {h, i}) {
        EXPECT_EQ(Group(c)->cellByte, 0);
        EXPECT_FLOAT_EQ(LoadFloat(c + 112), 266.0f);
        EXPECT_FLOAT_EQ(LoadFloat(c + 116), 291.0f);
        EXPECT_FLOAT_EQ(LoadFloat(c + 120), 0.25f);
        EXPECT_EQ(Load8(c + 112 + 74), 0x44);
    }
    EXPECT_EQ(Load8(slot.Address() + 112 + 74) & 0x40, 0x40);
    EXPECT_EQ(slot->counter, 0);
    EXPECT_EQ(Load8(slot.Address() + 0x3D), 1);

    refuse_ = true;
    GuestPtr<MemberSlot> other(Alloc(416));
    ConstructGridCellSprite(other, 1, 0, 0);
    StartItemSprite(other);
    EXPECT_EQ(other->highlight, 0u);
    EXPECT_EQ(other->image, 0u);
}

}  // namespace
