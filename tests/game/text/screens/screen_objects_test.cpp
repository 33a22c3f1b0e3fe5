// Screen objects: the spawn and its set-up, the fixed-element set-up, the
// per-frame follow and the blend-mode task.
#include "game/text/screens/screen_objects.h"

#include "game/framework/task.h"
#include "game/records/image_constants.h"
#include "support/fight_hud_world.h"

using namespace guest;
using namespace game::text;
using game::framework::TaskNode;
using guest::testing::GuestTest;

namespace {

constexpr uint32_t kNodes = 8;

class ScreenObjectTest : public GuestTest {
protected:
    ScreenObjectTest() {
        GuestAddress block = Alloc(sizeof(game::framework::TaskManager) + kNodes * sizeof(TaskNode) + 16, 16);
        root_ = guest::testing::StartHudTaskWorld(block, kNodes);
        StoreFloat(kScreenObjectHalfAddress, 0.5f);
        StoreFloat(kScreenObjectDepthScaleAddress, 2.0f);
        StoreFloat(kScreenObjectDepthOffsetAddress, 0.25f);
        StoreFloat(kScreenObjectBlendThresholdAddress, 0.75f);
        for (uint32_t word = 0; word < 4; ++word) {
            StoreFloat(kScreenObjectColourAddress + 4 * word, 0.1f * float(word + 1));
        }
        position_ = Alloc(16);
        size_ = Alloc(8);
        SetVector(position_, 10.0f, 20.0f, 3.0f, 9.0f);
        StoreFloat(size_, 100.0f);
        StoreFloat(size_ + 4, 40.0f);
    }
    static void SetVector(GuestAddress at, float x, float y, float z, float w) {
        StoreFloat(at, x);
        StoreFloat(at + 4, y);
        StoreFloat(at + 8, z);
        StoreFloat(at + 12, w);
    }
    GuestPtr<ScreenObject> Spawn(GuestAddress holder, GuestAddress vector = 0, GuestAddress alpha = 0,
                                 GuestAddress parameters = 0) {
        return GuestPtr<ScreenObject>(SpawnScreenObject(root_.Address(), 0x82AB0000, 5, holder, 0x103, position_, size_,
                                                        vector, alpha, parameters));
    }
    GuestPtr<TaskNode> root_;
    GuestAddress position_ = 0, size_ = 0;
};

TEST_F(ScreenObjectTest, SpawnSetsUpTheObjectAndItsEntry) {
    GuestAddress holder = Alloc(12), vector = Alloc(16), alpha = Alloc(4), parameters = Alloc(16);
    GuestPtr<ScreenObject> o = Spawn(holder, vector, alpha, parameters);
    ASSERT_TRUE(o);
    GuestPtr<TaskNode> node(o.Address());
    EXPECT_EQ(node->parent.Address(), root_.Address());
    EXPECT_EQ(node->flags, 2);
    EXPECT_EQ(node->priority, 5);
    EXPECT_EQ(Load32(o.Address()), ::game::image::kScreenObjectDescriptor);
    EXPECT_EQ(uint64_t(o->blendMode), 1u);
    EXPECT_EQ(o->entryCount, 1);
    EXPECT_EQ(o->group, 1);
    EXPECT_EQ(o->entries, o.Address() + 112);
    EXPECT_EQ(o->parameters, parameters);
    EXPECT_EQ(o->parameterCopy, parameters);
    EXPECT_EQ(o->textureSet, holder);
    EXPECT_EQ(o->element, 3);  // the low byte
    EXPECT_EQ(o->followVector, vector);
    EXPECT_EQ(o->followAlpha, alpha);
    // (10, 20) with 100 x 40: the centre (60, 40), half sizes 50 and 20; z' = 3 x 2 + 0.25.
    EXPECT_EQ(float(o->entry.base[0]), 60.0f);
    EXPECT_EQ(float(o->entry.base[1]), 40.0f);
    EXPECT_EQ(float(o->entry.base[2]), 6.25f);
    EXPECT_EQ(float(o->entry.word0C), 1.0f);
    EXPECT_EQ(float(o->entry.widthA), 50.0f);
    EXPECT_EQ(float(o->entry.heightA), 20.0f);
    EXPECT_EQ(float(o->entry.widthB), 1.0f);
    EXPECT_EQ(float(o->entry.heightB), 1.0f);
    EXPECT_EQ(float(o->entry.sizeOrDivisor), 1.0f);
    EXPECT_EQ(o->entry.modeBits, 4);
    EXPECT_EQ(o->entry.enabled, 1);
    EXPECT_EQ(o->entry.frame, 0);
    EXPECT_EQ(o->entry.passByte, 0);
    EXPECT_EQ(LoadFloat(o.Address() + 112 + 32 + 12), 0.4f);  // colour row 7's alpha
}

TEST_F(ScreenObjectTest, NoSetLeavesTheSetWordsAndADefaultParameterRecord) {
    GuestPtr<ScreenObject> o = Spawn(0);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->textureSet, 0u);
    EXPECT_EQ(o->element, 0);
    EXPECT_EQ(o->parameters, kDefaultScreenObjectParametersAddress);
    EXPECT_EQ(o->parameterCopy, kDefaultScreenObjectParametersAddress);
    EXPECT_EQ(o->entryCount, 1);
}

TEST_F(ScreenObjectTest, AnExhaustedPoolGivesZero) {
    std::vector<GuestAddress> nodes;
    while (GuestAddress n = SpawnScreenObject(root_.Address(), 0, 0, 0, 0, position_, size_, 0, 0, 0))
        nodes.push_back(n);
    EXPECT_EQ(nodes.size(), kNodes - 1);  // the root holds one
    EXPECT_EQ(SpawnScreenObject(root_.Address(), 0, 0, 0, 0, position_, size_, 0, 0, 0), 0u);
}

TEST_F(ScreenObjectTest, TheFrameCopiesTheFollowedVectorAndAlpha) {
    GuestAddress vector = Alloc(16), alpha = Alloc(4);
    GuestPtr<ScreenObject> o = Spawn(0, vector, alpha);
    SetVector(vector, 1.0f, 2.0f, 3.0f, 4.0f);
    StoreFloat(alpha, 0.625f);
    UpdateScreenObject(o);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(float(o->entry.offset[i]), float(i + 1));
    EXPECT_EQ(float(o->entry.depth), 4.0f);
    EXPECT_EQ(LoadFloat(o.Address() + 112 + 44), 0.625f);
}

TEST_F(ScreenObjectTest, WithoutFollowedAddressesTheFrameChangesNothing) {
    GuestPtr<ScreenObject> o = Spawn(0);
    std::vector<uint8_t> before(HostPtr(o.Address()), HostPtr(o.Address()) + sizeof(ScreenObject));
    UpdateScreenObject(o);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), HostPtr(o.Address())));
}

TEST_F(ScreenObjectTest, TheFixedElementFormTakesItsPositionAndElementFive) {
    GuestPtr<ScreenObject> o(Alloc(sizeof(TaskNode)));
    GuestAddress holder = Alloc(12), parameters = Alloc(8);
    EXPECT_EQ(SetUpFixedElementScreenObject(o, position_, 7, 8, holder, parameters, 12.0f, 6.0f).Address(),
              o.Address());
    EXPECT_EQ(Load32(o.Address()), ::game::image::kFixedElementScreenObjectDescriptor);
    EXPECT_EQ(uint64_t(o->blendMode), 0u);
    EXPECT_EQ(o->parameters, parameters);
    EXPECT_EQ(o->parameterCopy, 0u);
    EXPECT_EQ(o->textureSet, holder);
    EXPECT_EQ(o->element, 5);
    EXPECT_EQ(float(o->entry.base[0]), 10.0f);
    EXPECT_EQ(float(o->entry.base[2]), 3.0f);
    EXPECT_EQ(float(o->entry.word0C), 9.0f);
    EXPECT_EQ(float(o->entry.widthA), 12.0f);
    EXPECT_EQ(float(o->entry.heightA), 6.0f);
    EXPECT_EQ(o->entry.modeBits, 0x14);
}

TEST_F(ScreenObjectTest, TheBlendModeFollowsTheAlphaAgainstTheThreshold) {
    struct Case {
        float alpha;
        uint64_t mode;
    };
    const Case cases[] = {{0.5f, 1}, {0.75f, 7}, {0.9f, 7}, {std::nanf(""), 7}};
    GuestPtr<ScreenObject> target = Spawn(0);
    GuestPtr<ScreenObjectBlendTask> task(Alloc(sizeof(TaskNode)));
    GuestAddress alpha = Alloc(4);
    task->target = target.Address();
    task->alpha = alpha;
    for (const Case& c : cases) {
        StoreFloat(alpha, c.alpha);
        UpdateScreenObjectBlendMode(task);
        EXPECT_EQ(uint64_t(target->blendMode), c.mode) << c.alpha;
    }
    task->target = 0;
    target->blendMode = 3;
    UpdateScreenObjectBlendMode(task);
    EXPECT_EQ(uint64_t(target->blendMode), 3u);
}

TEST_F(ScreenObjectTest, TheBlendModeTaskEndsItselfOnItsFlagBit) {
    GuestPtr<TaskNode> task = game::framework::SpawnTask(root_, 0, 1, 0, 0, 0, 0);
    GuestPtr<ScreenObjectBlendTask> blend(task.Address());
    GuestAddress flag = Alloc(4);
    blend->flagByte = flag;
    game::framework::Scheduler()->current = task;
    Store8(flag, 0x06);
    UpdateScreenObjectBlendMode(blend);
    EXPECT_EQ(task->command, 0);
    EXPECT_EQ(Load8(flag), 0x06);
    Store8(flag, 0x07);
    UpdateScreenObjectBlendMode(blend);
    EXPECT_EQ(task->command, game::framework::kTaskCommandEnd);
    EXPECT_EQ(Load8(flag), 0x04);
}

}  // namespace
