// The picture sprite: its set-up, its flags, its end and its spawn.
#include <array>
#include <cstring>

#include "game/framework/task.h"
#include "game/render/draw/sprite_entries.h"
#include "game/render/render_fixture.h"
#include "game/text/screens/picture_sprite.h"
#include "game/text/text_sprite.h"

using namespace game;
using namespace game::text;

namespace {

class PictureSpriteTest : public render::testing::RenderTest {
protected:
    PictureSpriteTest() {
        g_pictureSpriteImageData.routineTable = 0x82AA0000;
        g_pictureSpriteImageData.vertexBlock = 0x82AA0100;
        node_ = GuestPtr<PictureSprite>(Alloc(sizeof(framework::TaskNode)));
        std::memset(HostPtr(node_.Address()), 0, sizeof(framework::TaskNode));
    }
    void SetUpSprite(uint32_t flags) {
        SetUpPictureSprite(node_, Alloc(16), 0, 3, PlaceVec(100, 50, 0.25f, 0.75f),
                           GuestPtr<PictureSize>(Place(PictureSize{64.0f, 32.0f})),
                           GuestPtr<PictureSize>(Place(PictureSize{1.5f, 2.0f})), flags);
    }
    GuestPtr<PictureSprite> node_;
};

TEST_F(PictureSpriteTest, SetUpFillsTheQuadAndItsEntry) {
    SetUpSprite(0);
    GuestPtr<framework::TaskNode> task(node_.Address());
    EXPECT_EQ(task->descriptor.Address(), 0x82AA0000u);
    EXPECT_EQ(uint32_t(task->wordC), 1u);
    EXPECT_EQ(uint16_t(node_->quadCount), 1u);
    EXPECT_EQ(node_->fixedByte1, 1);
    EXPECT_EQ(uint32_t(node_->fixedWord2), 7u);
    EXPECT_EQ(node_->entries.Address(), node_.Address() + offsetof(PictureSprite, entry));
    EXPECT_EQ(uint32_t(node_->vertexBlock), 0x82AA0100u);
    EXPECT_EQ((std::array<uint8_t, 3>{node_->fixedBytes[0], node_->fixedBytes[1], node_->fixedBytes[2]}),
              (std::array<uint8_t, 3>{1, 2, 0}));
    // The set built from the block is the quad's and the element's to free.
    ASSERT_TRUE(node_->ownedTextures);
    EXPECT_EQ(node_->textures.Address(), node_->ownedTextures.Address());
    EXPECT_EQ(node_->textureNumber, 3);
    const render::SpriteEntry& e = node_->entry;
    EXPECT_EQ(float(e.base[2]), 0.25f);
    EXPECT_EQ(float(e.word0C), 0.75f);
    EXPECT_EQ(float(e.widthA), 32.0f);
    EXPECT_EQ(float(e.heightA), 16.0f);
    EXPECT_EQ(float(e.widthB), 1.5f);
    EXPECT_EQ(float(e.heightB), 2.0f);
    EXPECT_EQ(float(e.sizeOrDivisor), 1.0f);
    EXPECT_EQ(e.enabled, 1);
    EXPECT_EQ(LoadFloat(node_.Address() + offsetof(PictureSprite, entry) + 44), 1.0f);  // alpha
    EXPECT_EQ(float(node_->x), 100.0f);
    EXPECT_EQ(float(node_->y), 50.0f);
}

TEST_F(PictureSpriteTest, FlagsChooseThePanFrameAndFlagsByte) {
    struct Case {
        uint32_t flags;
        uint8_t pan, frame, modeBits;
    } cases[] = {{0, 1, 1, 0x44}, {7, 0, 0, 0x04}, {1, 0, 1, 0x44}, {2, 1, 1, 0x04}, {4, 1, 0, 0x44}};
    for (const Case& c : cases) {
        SetUpSprite(c.flags);
        EXPECT_EQ(node_->pan, c.pan) << c.flags;
        EXPECT_EQ(node_->frame, c.frame) << c.flags;
        EXPECT_EQ(node_->entry.modeBits, c.modeBits) << c.flags;
    }
}

TEST_F(PictureSpriteTest, TheEndRoutineReleasesTheSetOnce) {
    SetUpSprite(0);
    node_->ownedTextures = MakeSingleTextureHolder(0);
    EndPictureSprite(node_);
    EXPECT_FALSE(node_->ownedTextures);
    EndPictureSprite(node_);  // nothing left to release
    EXPECT_FALSE(node_->ownedTextures);
}

// A task pool of two nodes: the running task and room for one picture.
class PictureSpawnTest : public PictureSpriteTest {
protected:
    PictureSpawnTest() {
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + 2 * sizeof(framework::TaskNode) + 16, 16);
        GuestPtr<framework::TaskManager> manager = framework::InitTaskManager(block, 0, 2);
        framework::Scheduler()->manager = manager;
        framework::Scheduler()->currentLevel = 0xFF;
        running_ = framework::SpawnTask(nullptr, 0, 0, 0, 0, 0, 0);
        framework::Scheduler()->current = running_;
    }
    GuestPtr<PictureSprite> Spawn() {
        return SpawnPictureSprite(Alloc(16), 0, 1, PlaceVec(1, 2, 3, 4),
                                  GuestPtr<PictureSize>(Place(PictureSize{8.0f, 4.0f})),
                                  GuestPtr<PictureSize>(Place(PictureSize{1.0f, 1.0f})), 0);
    }
    GuestPtr<framework::TaskNode> running_;
};

TEST_F(PictureSpawnTest, SpawnsUnderTheRunningTaskAndGivesNullWhenThePoolIsOut) {
    ASSERT_TRUE(running_);
    GuestPtr<PictureSprite> picture = Spawn();
    ASSERT_TRUE(picture);
    GuestPtr<framework::TaskNode> task(picture.Address());
    EXPECT_EQ(task->parent.Address(), running_.Address());
    EXPECT_EQ(uint16_t(task->flags), 2u);
    EXPECT_EQ(int16_t(task->priority), 0);
    EXPECT_EQ(task->descriptor.Address(), 0x82AA0000u);
    EXPECT_EQ(float(picture->x), 1.0f);
    EXPECT_FALSE(Spawn());
}

}  // namespace
