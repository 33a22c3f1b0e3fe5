// Screen sprites: the defaults of a new sprite, the binding of its texture
// set, the setters and the end routine's release.
#include <gtest/gtest.h>

#include "game/camera/camera_node.h"
#include "game/frontend/text_entry/screen_sprites.h"
#include "game/render/materials/texture_sets.h"
#include "game/framework/task.h"
#include "game/platform/memory.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "entry_task_fixture.h"

namespace game::frontend {
namespace {

using framework::Scheduler;
using framework::TaskNode;
using guest::testing::FakeRoutine;

class ScreenSpriteTest : public testing::EntryTaskTest {
protected:
    ScreenSpriteTest() {
        slot_ = Alloc(4);
        table_ = Alloc(16);
        for (uint32_t i = 0; i < 4; ++i) Store32(table_ + 4 * i, 0x100u + i);
        g_screenSpriteImageData.drawClassTable = table_;
        load_.Returns(holder_);
    }
    ~ScreenSpriteTest() override { g_screenSpriteImageData = {}; }
    GuestAddress slot_ = 0, table_ = 0, holder_ = Alloc(32);
    FakeRoutine<GuestAddress(GuestAddress, uint32_t)> load_{GUEST_ADDRESS_OF(render::LoadTextureSet)};
    FakeRoutine<void(GuestAddress)> release_{GUEST_ADDRESS_OF(render::ReleaseTextureSet)};
    FakeRoutine<void(GuestAddress)> delete_{GUEST_ADDRESS_OF(platform::OperatorDelete)};
};

TEST_F(ScreenSpriteTest, NewSpriteDefaults) {
    GuestPtr<ScreenSprite> s = CreateScreenSprite(root_, 7, slot_);
    ASSERT_TRUE(s);
    EXPECT_EQ(Load32(slot_), s.Address());
    EXPECT_EQ(s->node->priority, 7);
    EXPECT_EQ(s->node->flags, kScreenSpriteTaskFlags);
    const effects::SpriteEntry& e = s->entry;
    EXPECT_FLOAT_EQ(e.position.w, 1.0f);
    EXPECT_FLOAT_EQ(e.colour.x, 1.0f);
    EXPECT_FLOAT_EQ(e.colour.w, 1.0f);
    EXPECT_FLOAT_EQ(e.scaleX, 1.0f);
    EXPECT_FLOAT_EQ(e.scaleY, 1.0f);
    EXPECT_FLOAT_EQ(e.param5, 1.0f);
    EXPECT_FLOAT_EQ(e.sizeX, 0.0f);
    EXPECT_EQ(e.entryKind, 4);
    EXPECT_EQ(e.visible, 0);
    EXPECT_EQ(s->entryCount, 0) << "not bound yet";
}

TEST_F(ScreenSpriteTest, BindTakesAHolderAndTheDrawClassRow) {
    GuestPtr<ScreenSprite> s = CreateScreenSprite(root_, 0, 0);
    const GuestAddress data = Alloc(64), list = Alloc(16);
    BindSpriteTexture(s, 1, 1, list, data, 64, 9);
    ASSERT_EQ(load_.calls().size(), 1u);
    EXPECT_EQ(std::get<0>(load_.calls()[0]), data);
    EXPECT_EQ(std::get<1>(load_.calls()[0]), 64u);
    EXPECT_EQ(s->drawWords[0], 0x102u);
    EXPECT_EQ(s->drawWords[1], 0x103u);
    EXPECT_EQ(s->entryCount, 1);
    EXPECT_EQ(s->entries, s.Address() + 32u);
    EXPECT_EQ(s->listTable, list);
    EXPECT_EQ(s->texture, holder_);
    EXPECT_EQ(s->ownedHolder, holder_);
    EXPECT_EQ(s->textureIndex, 9);
    EXPECT_EQ(s->listEnabled, 1);
}

TEST_F(ScreenSpriteTest, SettersAndTheAlphaAreIndependent) {
    GuestPtr<ScreenSprite> s = CreateScreenSprite(root_, 0, 0);
    camera::SetObjectFloat76(s.Address(), 0.25f);
    SetSpriteColour(s, 0.5f, 0.6f, 0.7f);
    EXPECT_FLOAT_EQ(s->entry.colour.w, 0.25f);
    camera::SetObjectFloat76(s.Address(), 0.75f);
    EXPECT_FLOAT_EQ(s->entry.colour.x, 0.5f);
    EXPECT_FLOAT_EQ(s->entry.colour.z, 0.7f);
    SetSpritePosition(s, 1.0f, 2.0f, 3.0f);
    SetSpriteSize(s, 4.0f, 5.0f);
    SetSpriteScale(s, 6.0f, 7.0f);
    SetSpriteVisible(s, 0x101u);
    EXPECT_FLOAT_EQ(s->entry.position.z, 3.0f);
    EXPECT_FLOAT_EQ(s->entry.position.w, 1.0f);
    EXPECT_FLOAT_EQ(s->entry.sizeY, 5.0f);
    EXPECT_FLOAT_EQ(s->entry.scaleX, 6.0f);
    EXPECT_EQ(s->entry.visible, 1);
}

TEST_F(ScreenSpriteTest, EndFreesTheHolderOnceAndReleasesTheOwnerWord) {
    GuestPtr<ScreenSprite> bound = CreateScreenSprite(root_, 0, slot_);
    BindSpriteTexture(bound, 0, 1, 0, Alloc(16), 16, 3);
    const GuestAddress other = Alloc(4);
    GuestPtr<ScreenSprite> unbound = CreateScreenSprite(root_, 1, other);
    bound->node->state = framework::kTaskStateFinish;
    unbound->node->state = framework::kTaskStateFinish;
    Frame();
    ASSERT_EQ(release_.calls().size(), 1u);
    EXPECT_EQ(std::get<0>(release_.calls()[0]), holder_);
    ASSERT_EQ(delete_.calls().size(), 1u);
    EXPECT_EQ(Load32(slot_), 0u);
    EXPECT_EQ(Load32(other), 0u);
}

}  // namespace
}  // namespace game::frontend
