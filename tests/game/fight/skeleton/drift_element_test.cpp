// The drift element: what its spawn writes, the fades frame by frame, its
// messages, and following its anchor while visible.
#include "game/fight/skeleton/drift_element.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/framework/task.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"

namespace game::fight {
namespace {

using framework::TaskNode;
using guest::testing::FakeRoutine;

class DriftElementTest : public guest::testing::GuestTest {
protected:
    DriftElementTest() {
        using namespace framework;
        manager_ = InitTaskManager(Alloc(15 + sizeof(TaskManager) + 8 * sizeof(TaskNode)), 0, 8);
        Scheduler()->manager = manager_;
        Scheduler()->currentLevel = 0xFF;
        InstallGenericTaskDescriptor();
        root_ = SpawnTask(GuestPtr<TaskNode>(), 0, 0, 0, 0, 0, 0);
        root_->descriptor = GuestPtr<TaskDescriptor>(kGenericTaskDescriptorAddress);
        Scheduler()->current = root_;
        g_driftImageData = DriftImageData{};
        vector_ = Alloc(16), size_ = Alloc(16), anchor_ = Alloc(16);
        for (uint32_t i = 0; i < 4; ++i) StoreFloat(vector_ + 4 * i, float(i + 1));
        StoreFloat(size_, 20.0f), StoreFloat(size_ + 4, 10.0f);
        message_.Invokes([this] { return message_word_; });
    }
    GuestPtr<DriftElement> Spawn(GuestAddress anchor = 0, int32_t scaled = 0) {
        const GuestAddress n = SpawnDriftTask(0x1234, 7, vector_, size_, 0, 3, anchor, scaled);
        EXPECT_NE(n, 0u);
        return GuestPtr<DriftElement>(n);
    }
    // One frame with `message` addressed to the element.
    void Frame(GuestPtr<DriftElement> e, uint32_t message = 0) {
        message_word_ = message;
        framework::Scheduler()->current = GuestPtr<TaskNode>(e.Address());
        UpdateDriftTask(GuestPtr<TaskNode>(e.Address()));
        framework::Scheduler()->current = root_;
    }
    static uint32_t Command(GuestPtr<DriftElement> e) { return GuestPtr<TaskNode>(e.Address())->command; }

    GuestPtr<framework::TaskManager> manager_;
    GuestPtr<TaskNode> root_;
    GuestAddress vector_ = 0, size_ = 0, anchor_ = 0;
    uint32_t message_word_ = 0;
    FakeRoutine<decltype(framework::GetLevelEntryValue)> message_{&framework::GetLevelEntryValue};
};

TEST_F(DriftElementTest, TheSpawnWritesItsPlaceSizeAndOwner) {
    GuestPtr<DriftElement> e = Spawn();
    GuestPtr<TaskNode> node(e.Address());
    EXPECT_EQ(node->parent.Address(), root_.Address());
    EXPECT_EQ(node->flags, 6);
    EXPECT_EQ(node->priority, 3);
    EXPECT_EQ(Load32(e.Address() + 100), 0x1234u);
    EXPECT_EQ(e->spriteNumber, 7);
    EXPECT_EQ(e->entries, e.Address() + 112);
    EXPECT_EQ(float(e->offsetX), 10.0f);
    EXPECT_EQ(float(e->offsetY), 5.0f);
    EXPECT_EQ(e->placed, 1);
    EXPECT_EQ(e->colourBytes[3], 255);
    EXPECT_EQ(float(e->x), 1.0f);
    EXPECT_EQ(float(e->offsetW), 4.0f);
    // Scaled: x values by DriftScaleX, the position's y by DriftScaleY, the
    // offset's y and the half height by DriftScaleYOffset.
    g_driftImageData.scaleX = 2.0f, g_driftImageData.scaleY = 3.0f, g_driftImageData.scaleYOffset = 0.5f;
    GuestPtr<DriftElement> s = Spawn(0, 1);
    EXPECT_EQ(float(s->position[0]), 2.0f);
    EXPECT_EQ(float(s->position[1]), 6.0f);
    EXPECT_EQ(float(s->x), 2.0f);
    EXPECT_EQ(float(s->y), 1.0f);
    EXPECT_EQ(float(s->offsetX), 20.0f);
    EXPECT_EQ(float(s->offsetY), 2.5f);
    // No free node: 0 and nothing written.
    while (framework::SpawnTask(root_, 0, 0, 0, 0, 0, 0)) {}
    EXPECT_EQ(SpawnDriftTask(0, 0, vector_, size_, 0, 0, 0, 0), 0u);
}

TEST_F(DriftElementTest, TheFadesStepTheOpacityFrameByFrame) {
    GuestPtr<DriftElement> e = Spawn();
    // Fade in over 30: 0, 8, 17, ... 246, then 255 shown in frame 30.
    std::vector<int> in;
    Frame(e, 4 | 30u << 16);
    in.push_back(e->colourBytes[3]);
    for (int i = 1; i <= 30; ++i) Frame(e), in.push_back(e->colourBytes[3]);
    EXPECT_EQ(in[0], 0);
    EXPECT_EQ(in[1], 8);
    EXPECT_EQ(in[2], 17);
    EXPECT_EQ(in[29], 246);
    EXPECT_EQ(in[30], 255);
    EXPECT_EQ(e->message, kDriftShown);
    // Fade out over 10: 255, 230, 204, ... 26, then hidden.
    std::vector<int> out;
    Frame(e, 5 | 10u << 16);
    out.push_back(e->colourBytes[3]);
    for (int i = 1; i <= 10; ++i) Frame(e), out.push_back(e->colourBytes[3]);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[1], 230);
    EXPECT_EQ(out[2], 204);
    EXPECT_EQ(out[9], 26);
    EXPECT_EQ(out[10], 0);
    EXPECT_EQ(e->message, kDriftHidden);
    EXPECT_EQ(e->placed, 0);
    // Fade out to the end: the task ends in the eleventh frame, unmoved.
    Frame(e, 6 | 10u << 16);
    for (int i = 1; i < 10; ++i) Frame(e);
    EXPECT_EQ(Command(e), 0u);
    e->position[0] = 99.0f;
    Frame(e);
    EXPECT_EQ(Command(e), 1u);
    EXPECT_EQ(float(e->position[0]), 99.0f);
    // A fade of 0 frames ends at once.
    GuestPtr<DriftElement> f = Spawn();
    Frame(f, 4);
    EXPECT_EQ(f->colourBytes[3], 255);
    EXPECT_EQ(f->message, kDriftShown);
}

TEST_F(DriftElementTest, MessagesAndTheAnchor) {
    GuestPtr<DriftElement> e = Spawn(anchor_);
    for (uint32_t i = 0; i < 4; ++i) StoreFloat(anchor_ + 4 * i, 10.0f * float(i));
    Frame(e);
    EXPECT_EQ(float(e->position[1]), 12.0f) << "anchor + offset";
    StoreFloat(anchor_ + 4, 50.0f);
    Frame(e, 2);  // hidden: it stops moving
    EXPECT_EQ(e->placed, 0);
    EXPECT_EQ(float(e->position[1]), 12.0f);
    Frame(e, 9);  // an unknown code changes nothing
    EXPECT_EQ(e->message, kDriftHidden);
    Frame(e, 1);
    EXPECT_EQ(float(e->position[1]), 52.0f);
    Frame(e, 3);
    EXPECT_EQ(Command(e), 1u);
    // Without an anchor it stays at its offset.
    GuestPtr<DriftElement> still = Spawn();
    Frame(still);
    EXPECT_EQ(float(still->position[1]), 2.0f);
}

}  // namespace
}  // namespace game::fight
