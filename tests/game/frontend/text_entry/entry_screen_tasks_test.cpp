// The text-entry screens' task facilities: the task slot group, the screen
// holder and the loaded texture resource (load, poll, cancel, texture bits).
#include <gtest/gtest.h>

#include "game/frontend/text_entry/entry_screen_tasks.h"
#include "game/framework/file_load_task.h"
#include "game/framework/task.h"
#include "game/frontend/settings/pad_config.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "entry_task_fixture.h"

namespace game::frontend {
namespace {

using framework::kTaskWorkOffset;
using framework::Scheduler;
using framework::TaskNode;
using guest::testing::FakeRoutine;

class EntryScreenTasksTest : public testing::EntryTaskTest {
protected:
    EntryScreenTasksTest() { slot_ = Alloc(4); }
    ~EntryScreenTasksTest() override { g_entryScreenTaskImageData = {}; }
    // Active task nodes in the manager.
    uint32_t ActiveTasks() {
        uint32_t n = 0;
        for (GuestPtr<TaskNode> t = manager_->firstActive; t; t = t->next) ++n;
        return n;
    }
    GuestAddress slot_ = 0;
};

TEST_F(EntryScreenTasksTest, SlotGroupMakesThreeChildrenAndFillsTheOwnerWord) {
    const uint32_t before = ActiveTasks();
    GuestPtr<TaskSlotGroup> g = CreateTaskSlotGroup(root_, 5, 0, slot_);
    ASSERT_TRUE(g);
    EXPECT_EQ(Load32(slot_), g.Address());
    EXPECT_EQ(ActiveTasks(), before + 4);
    EXPECT_EQ(g->node->priority, 5);
    EXPECT_EQ(g->node->parent.Address(), root_.Address());
    for (int32_t i = 0; i < 3; ++i) {
        GuestPtr<TaskNode> c = GetTaskSlotGroupChild(g, i);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->parent.Address(), g->node.Address());
        EXPECT_EQ(c->priority, i);
        EXPECT_EQ(c->descriptor.Address(), framework::kGenericTaskDescriptorAddress);
        EXPECT_EQ(c->wordA, 0u);
        EXPECT_EQ(c->wordB, 0u);
    }
    EXPECT_FALSE(GetTaskSlotGroupChild(g, -1));
    EXPECT_FALSE(GetTaskSlotGroupChild(g, 3));
    EXPECT_FALSE(GetTaskSlotGroupChild(GuestPtr<TaskSlotGroup>(), 0));
    // Ending the group takes its children; the owner's word is the owner's.
    g->node->state = framework::kTaskStateFinish;
    Frame();
    EXPECT_EQ(ActiveTasks(), before);
    EXPECT_EQ(Load32(slot_), g.Address());
}

TEST_F(EntryScreenTasksTest, SlotGroupWithoutRoomGivesNullAndLeavesNothing) {
    // Fill the manager until only `room` nodes are left, for each room 0..3.
    for (uint32_t room = 0; room < 4; ++room) {
        std::vector<GuestPtr<TaskNode>> fillers;
        while (true) {
            GuestPtr<TaskNode> t = framework::SpawnTask(root_, 0, 0, 0, 0, 0, 0);
            if (!t) break;
            fillers.push_back(t);
        }
        for (uint32_t i = 0; i < room && !fillers.empty(); ++i) {
            fillers.back()->state = framework::kTaskStateFinish;
            fillers.pop_back();
        }
        Frame();
        const uint32_t before = ActiveTasks();
        Store32(slot_, 0xABCD0000u);
        EXPECT_FALSE(CreateTaskSlotGroup(root_, 0, 0, slot_)) << room;
        EXPECT_EQ(Load32(slot_), 0xABCD0000u) << room;
        Frame();
        EXPECT_EQ(ActiveTasks(), before) << room;
        for (GuestPtr<TaskNode> t : fillers) t->state = framework::kTaskStateFinish;
        Frame();
    }
}

TEST_F(EntryScreenTasksTest, ScreenHolderOpensTheUserScreenAndEndsWhenItHasGone) {
    const GuestAddress user = Alloc(4), parameter = Alloc(4);
    Store32(user, 2), Store32(parameter, 0x1234u);
    g_entryScreenTaskImageData.userIndexWord = user;
    g_entryScreenTaskImageData.screenParameterWord = parameter;
    FakeRoutine<GuestAddress(GuestAddress, int32_t, GuestAddress, GuestAddress, GuestAddress)> open{
        &frontend::OpenPadConfigScreen};
    open.Invokes([](GuestAddress node, int32_t, GuestAddress, GuestAddress, GuestAddress slot) {
        Store32(slot, node);
        return node;
    });
    GuestPtr<TaskNode> holder = framework::SpawnTask(root_, 0, 0, 0, GUEST_ADDRESS_OF(OpenUserScreen),
                                                     GUEST_ADDRESS_OF(WaitForScreenClosed), 0);
    holder->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    const GuestAddress work = holder.Address() + kTaskWorkOffset;
    Frame();
    ASSERT_EQ(open.calls().size(), 1u);
    const auto [node, pad, param, text, slot] = open.calls()[0];
    EXPECT_EQ(pad, 2);
    EXPECT_EQ(param, 0x1234u);
    EXPECT_EQ(text, 0u);
    EXPECT_EQ(slot, work);
    EXPECT_EQ(Load32(work), node);
    EXPECT_EQ(GuestPtr<TaskNode>(node)->parent.Address(), holder.Address());
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_NE(holder->state, framework::kTaskStateFree) << "waits while the screen is there";
    Store32(work, 0);
    Frame();
    Frame();
    EXPECT_EQ(holder->state, framework::kTaskStateFree);
}

TEST_F(EntryScreenTasksTest, ScreenHolderWithoutItsWordsEndsAtItsFirstUpdate) {
    FakeRoutine<GuestAddress(GuestAddress, int32_t, GuestAddress, GuestAddress, GuestAddress)> open{
        &frontend::OpenPadConfigScreen};
    GuestPtr<TaskNode> holder = framework::SpawnTask(root_, 0, 0, 0, GUEST_ADDRESS_OF(OpenUserScreen),
                                                     GUEST_ADDRESS_OF(WaitForScreenClosed), 0);
    holder->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    const uint32_t before = ActiveTasks();
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_TRUE(open.calls().empty());
    EXPECT_EQ(holder->state, framework::kTaskStateFree);
    EXPECT_EQ(ActiveTasks(), before - 1);
}

class TextureResourceTest : public EntryScreenTasksTest {
protected:
    FakeRoutine<void(int32_t, int32_t, int32_t, GuestAddress, GuestAddress, GuestAddress, int32_t, uint32_t, int32_t,
                     int32_t, uint32_t)>
        load_{&framework::SpawnCountedFileLoadTask};
    FakeRoutine<int32_t(uint64_t)> end_{&framework::RequestFileLoadEnd};
    FakeRoutine<uint32_t(int32_t, int32_t)> size_{GUEST_ADDRESS_OF(framework::GetLoadEntrySize)};
    GuestAddress buffer_ = Alloc(64);
};

TEST_F(TextureResourceTest, CreateWritesTheHeaderAndTheOwnerWord) {
    GuestPtr<TextureResource> r = CreateTextureResource(root_, 3, slot_);
    ASSERT_TRUE(r);
    EXPECT_EQ(Load32(slot_), r.Address());
    EXPECT_EQ(r->node->flags, kTextureResourceTaskFlags);
    EXPECT_EQ(r->node->priority, 3);
    EXPECT_EQ(r->node->wordB, 0u);
    EXPECT_EQ(r->listTable, r.Address() + 80u);
    EXPECT_EQ(r->loadState, 0u);
    EXPECT_EQ(r->node.Address() + 80u, r.Address());
}

TEST_F(TextureResourceTest, LoadPollAndEndAfterTheLoadCallsNoCancel) {
    GuestPtr<TextureResource> r = CreateTextureResource(root_, 3, slot_);
    StartTextureResourceLoad(r, 1, buffer_, 11, 6, 3, 196);
    ASSERT_GE(load_.calls().size(), 1u);
    const auto c = load_.calls()[0];
    EXPECT_EQ(std::get<0>(c), 6);
    EXPECT_EQ(std::get<1>(c), 3);
    EXPECT_EQ(std::get<2>(c), 196);
    EXPECT_EQ(std::get<3>(c), buffer_);
    EXPECT_EQ(std::get<4>(c), r.Address() + 116u);
    EXPECT_EQ(std::get<5>(c), r.Address() + 120u);
    EXPECT_EQ(std::get<6>(c), 2);
    EXPECT_EQ(std::get<7>(c), 2u);
    EXPECT_EQ(r->listEnabled, 1);
    EXPECT_EQ(r->resourceKind, 11);
    EXPECT_EQ(r->data, buffer_);
    EXPECT_EQ(r->loadState, 1u);
    EXPECT_EQ(r->loadedSize, 0u) << "an entry the archives do not have has no size";
    size_.Invokes([](int32_t archive, int32_t entry) { return archive == 3 && entry == 196 ? 4000u : 0u; });
    StartTextureResourceLoad(r, 1, buffer_, 11, 6, 3, 196);
    EXPECT_EQ(r->loadedSize, 4000u) << "the entry's size bounds the texture sets made from it";
    Frame();
    Frame();
    EXPECT_EQ(r->loadState, 1u) << "still loading";
    r->loadDone = 1u;
    Frame();
    EXPECT_EQ(r->loadState, 2u);
    EXPECT_EQ(r->loadedFlag, 16);
    EXPECT_EQ(r->node->wordB, 0u);
    r->node->state = framework::kTaskStateFinish;
    Frame();
    EXPECT_TRUE(end_.calls().empty());
    EXPECT_EQ(Load32(slot_), 0u);
}

TEST_F(TextureResourceTest, EndedWhileLoadingCancelsOnceAndKeepsAForeignOwnerWord) {
    GuestPtr<TextureResource> r = CreateTextureResource(root_, 3, slot_);
    StartTextureResourceLoad(r, 1, buffer_, 11, 6, 3, 196);
    r->loadHandle = 0x0000000500000007ull;
    Frame();
    Store32(slot_, 0x12340000u);  // the owner has moved on
    r->node->state = framework::kTaskStateFinish;
    Frame();
    ASSERT_EQ(end_.calls().size(), 1u);
    EXPECT_EQ(std::get<0>(end_.calls()[0]), 0x0000000500000007ull);
    EXPECT_EQ(Load32(slot_), 0x12340000u);
}

TEST_F(TextureResourceTest, UsedTextureBits) {
    GuestPtr<TextureResource> r = CreateTextureResource(root_, 3, 0);
    SetUsedTextureBit(r, 10);
    EXPECT_EQ(uint64_t(r->usedTextures[0]), 0x400u);
    SetUsedTextureBit(r, 0);
    EXPECT_EQ(uint64_t(r->usedTextures[0]), 0x401u);
    SetUsedTextureBit(r, 64);
    EXPECT_EQ(uint64_t(r->usedTextures[1]), 1u);
    // Indices outside the bit set's four words write nothing.
    const uint32_t state = r->loadState;
    SetUsedTextureBit(r, 256);
    SetUsedTextureBit(r, -1);
    EXPECT_EQ(r->loadState, state);
    EXPECT_EQ(uint64_t(r->usedTextures[3]), 0u);
}

}  // namespace
}  // namespace game::frontend
