// Buffer slots: the layout over a block, the choice of a slot, the release,
// the accessors, and the slot task's states and matrix blocks through the
// task runner.
#include <vector>

#include "../tasks/fight_task_fixture.h"
#include "game/camera/camera_controller.h"
#include "game/fight/records/buffer_slot.h"
#include "game/fight/tasks/fighter_loading.h"
#include "game/framework/file_load_task.h"
#include "game/framework/task.h"
#include "game/framework/task_runner.h"
#include "game/platform/files/archive.h"
#include "game/fight/skeleton/chain_matrices.h"
#include "game/progress/session.h"
#include "game/records/game_state.h"
#include "game/render/frame/render_tasks.h"
#include "game/render/view_records.h"
#include "runtime/function_table.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "support/host_allocations.h"
#include "support/log_capture.h"

using namespace guest;
using namespace game;
using namespace game::fight;
using guest::testing::FakeRoutine;

namespace {

constexpr GuestAddress kBlock = 0x40000000;
constexpr float kRowHeight = 2.5f;

void AnswerZero(guest::GuestContext& context, uint8_t*) { context.r3 = 0; }

// The fight's task list, run frame by frame.
class BufferSlotTest : public game::fight::testing::FightTaskTest {
protected:
    BufferSlotTest() {
        SetFlowMode(3);
        StoreFloat(0x82000928, kRowHeight);
        for (uint32_t k = 0; k < kBufferSlotCount; ++k) InitBufferSlot(BufferSlotAt(static_cast<int32_t>(k)).Address());
        parent_ = framework::SpawnTask(GuestPtr<framework::TaskNode>(), 0, 0, 0, 0, 0, 0);
        parent_->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
        instance_.Returns(1);
        // The slot camera's class table: slot 5 answers its class-two node.
        Store32(camera::CameraControllerAt(1).Address(), PlaceVtable({0, 0, 0, 0, 0, classTwo_.address()}));
    }

    void SetFlowMode(int32_t mode) { flow::GetModeControl()->currentMode = mode; }
    int32_t Count() const { return static_cast<int32_t>(Load32(kBufferSlotCountAddress)); }
    int32_t Current() const { return static_cast<int32_t>(Load32(kCurrentBufferSlotAddress)); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) framework::RunTaskList(manager_);
    }
    GuestPtr<BufferSlotTaskWork> Work(GuestAddress node) { return BufferSlotTaskWorkOf(node); }
    GuestPtr<framework::TaskNode> Node(GuestAddress node) { return GuestPtr<framework::TaskNode>(node); }
    bool Live(GuestAddress node) { return !framework::IsFreeTask(Node(node)); }
    // Finishes the load the task asked for with `size` bytes read.
    void FinishLoad(GuestAddress node, int32_t size) {
        Work(node)->load.size = size;
        Work(node)->load.finished = 1;
    }
    // A loaded part file in slot k's data area: an offset table whose entry 0
    // has `modelBytes` bytes.
    void PlaceModelFile(int32_t k, uint32_t modelBytes) {
        const GuestAddress data = BufferSlotAt(k)->dataArea;
        Store32(data, 1);
        Store32(data + 4, 12);
        Store32(data + 8, 12 + modelBytes);
    }

    GuestPtr<framework::TaskNode> parent_;
    FakeRoutine<void(int32_t, float, float)> offsetFloats_{&progress::LoadOffsetTableFloats};
    FakeRoutine<decltype(framework::SpawnFileLoadTask)> load_{&framework::SpawnFileLoadTask};
    FakeRoutine<decltype(framework::RequestFileLoadEnd)> cancel_{&framework::RequestFileLoadEnd};
    FakeRoutine<decltype(platform::GetArchiveMemberSize)> memberSize_{&platform::GetArchiveMemberSize};
    FakeRoutine<decltype(render::CreateModelInstanceThunk)> instance_{&render::CreateModelInstanceThunk};
    FakeRoutine<decltype(render::DestroyModelInstance)> destroy_{&render::DestroyModelInstance};
    FakeRoutine<decltype(BuildModelNodeControllers)> animation_{&BuildModelNodeControllers};
    FakeRoutine<decltype(fight::BuildChainMatrices)> pose_{&fight::BuildChainMatrices};
    FakeRoutine<decltype(camera::SetupCameraFromDefaults)> cameraSetup_{&camera::SetupCameraFromDefaults};
    FakeRoutine<decltype(camera::SwitchCameraChild)> cameraChild_{&camera::SwitchCameraChild};
    FakeRoutine<uint32_t(GuestAddress, int32_t)> classTwo_{0x9FFF0010};
};

TEST_F(BufferSlotTest, TheLayoutBySize) {
    struct Case {
        int32_t size;
        int32_t count;
    };
    for (Case c : {Case{0x3C6000, 4}, Case{0x3C5FFF, 3}, Case{0x7FFFFFFF, 4}, Case{0xF1800, 1}, Case{0xF17FF, 0},
                   Case{0, 0}, Case{-5, 0}}) {
        Store32(kCurrentBufferSlotAddress, 2);
        for (uint32_t k = 0; k < 4; ++k) {
            BufferSlotAt(static_cast<int32_t>(k))->owner = 99;
            BufferSlotAt(static_cast<int32_t>(k))->loadHandle = 77;
        }
        LayoutBufferSlots(kBlock, c.size);
        EXPECT_EQ(Count(), c.count) << c.size;
        EXPECT_EQ(Current(), 0) << c.size;
        for (uint32_t k = 0; k < 4; ++k) {  // all four, whatever the count
            const BufferSlot& s = *BufferSlotAt(static_cast<int32_t>(k));
            const GuestAddress start = kBlock + k * 0xF1800;
            EXPECT_EQ(s.owner, 0u);
            EXPECT_EQ(s.loadHandle, 0u);
            EXPECT_EQ(s.matrixBlocks[0], start);
            EXPECT_EQ(s.matrixBlocks[1], start + 0x800);
            EXPECT_EQ(s.matrixBlocks[2], start + 0x1000);
            EXPECT_EQ(s.dataArea, start + 0x1800);
        }
    }
    EXPECT_EQ(offsetFloats_.callCount(), 7u);
    EXPECT_EQ(std::get<0>(offsetFloats_.calls()[0]), 0);
}

TEST_F(BufferSlotTest, ABlockSmallerThanASlotStartsNoTask) {
    guest::testing::LogCapture log("game");
    LayoutBufferSlots(kBlock, 0xF0000);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(UpdateBufferSlotOwners(parent_.Address(), 3, 0, 0), 0u);
    EXPECT_EQ(parent_->childCount, 0u);
    EXPECT_EQ(BufferSlotAt(0)->owner, 0u);
    EXPECT_EQ(Load32(kBlock + 52), 0u) << "slot 0's matrices past the block stay unwritten";
    EXPECT_FALSE(log.Lines().empty());
}

TEST_F(BufferSlotTest, OutsideModeTenSlotsAreTakenStrictlyInTurn) {
    LayoutBufferSlots(kBlock, 0x3C5FFF);  // three slots
    std::vector<GuestAddress> nodes;
    for (int i = 0; i < 4; ++i) nodes.push_back(UpdateBufferSlotOwners(parent_.Address(), 3, 0, 0));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Work(nodes[i])->slot, i % 3) << i;
    EXPECT_EQ(BufferSlotAt(0)->owner, nodes[3]) << "the busy slot 0 is taken over";
    EXPECT_EQ(Node(nodes[0])->command, framework::kTaskCommandEnd);
    EXPECT_EQ(Node(nodes[1])->command, 0u);
    EXPECT_EQ(Current(), 1);
    // A free slot does not change the turn either.
    ReleaseBufferSlot(nodes[1]);
    EXPECT_EQ(Work(UpdateBufferSlotOwners(parent_.Address(), 3, 0, 0))->slot, 1);
    EXPECT_EQ(Work(UpdateBufferSlotOwners(parent_.Address(), 3, 0, 0))->slot, 2);
}

TEST_F(BufferSlotTest, InModeTenAFreeSlotIsChosenElseTheNextIsTakenOver) {
    SetFlowMode(10);
    LayoutBufferSlots(kBlock, 0x3C6000);
    const GuestAddress a = UpdateBufferSlotOwners(parent_.Address(), 3, 0, 0);
    EXPECT_EQ(Work(a)->slot, 1) << "the search starts after the current slot";
    const GuestAddress b = UpdateBufferSlotOwners(parent_.Address(), 3, 0, 0);
    EXPECT_EQ(Work(b)->slot, 3) << "slot 2 was current after a; its next free slot is 3";
    BufferSlotAt(0)->loadHandle = 0x1234;  // busy by its load
    const GuestAddress c = UpdateBufferSlotOwners(parent_.Address(), 3, 0, 0);
    EXPECT_EQ(Work(c)->slot, 2) << "0 is current; 1 is a's";
    EXPECT_EQ(Node(a)->command, 0u);
    EXPECT_EQ(cancel_.callCount(), 0u);
    // Every slot busy: the current one is taken over, its load cancelled.
    Store32(kCurrentBufferSlotAddress, 0);
    const GuestAddress d = UpdateBufferSlotOwners(parent_.Address(), 3, 0, 0);
    EXPECT_EQ(Work(d)->slot, 0);
    ASSERT_EQ(cancel_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(cancel_.calls()[0]), 0x1234u);
    EXPECT_EQ(Node(d)->priority, 700);
}

TEST_F(BufferSlotTest, TheSpawnedTaskAndItsMatrices) {
    LayoutBufferSlots(kBlock, 0x3C6000);
    const GuestAddress node = UpdateBufferSlotOwners(parent_.Address(), 7, 1, 2);
    ASSERT_NE(node, 0u);
    const BufferSlotTaskWork& w = *Work(node);
    EXPECT_EQ(w.frames, 0);
    EXPECT_EQ(w.state, kBufferSlotWaiting);
    EXPECT_EQ(w.character, 7);
    EXPECT_EQ(w.partFileId, GetPartFileId(7, 1, 2));
    EXPECT_EQ(GetEntryWord100(node), 0);
    EXPECT_EQ(Node(node)->wordA, GUEST_ADDRESS_OF(BeginBufferSlotModelTask));
    EXPECT_EQ(Node(node)->wordB, GUEST_ADDRESS_OF(RunBufferSlotModelTask));
    EXPECT_EQ(Node(node)->wordC, GUEST_ADDRESS_OF(EndBufferSlotModelTask));
    EXPECT_EQ(Node(node)->priority, 0);
    EXPECT_EQ(cameraSetup_.callCount(), 1u) << "outside modes 10 and 28 the start runs at once";
    const auto setup = cameraSetup_.calls()[0];
    EXPECT_EQ(std::get<0>(setup).Address(), 0x82559258u);
    EXPECT_EQ(std::get<1>(setup), 5);
    EXPECT_EQ(std::get<2>(setup), 1);
    EXPECT_EQ(std::get<4>(setup), 1.0f);
    ASSERT_EQ(classTwo_.callCount(), 1u);
    EXPECT_EQ(std::get<1>(classTwo_.calls()[0]), 5);
    EXPECT_EQ(std::get<1>(cameraChild_.calls().at(0)), 5);
    const render::ViewRecord& view = *render::ViewRecordAt(1);
    EXPECT_EQ(view.scaleX, 1.0f);
    EXPECT_EQ(view.pendingFlags[0], 1u);
    EXPECT_EQ(view.pendingFlags[1], 1u);
    EXPECT_EQ(view.pendingFlags[2], 0u);
    for (uint32_t b = 0; b < 3; ++b) {
        for (uint32_t m : {0u, 31u}) {
            const GuestAddress matrix = kBlock + b * 0x800 + 64 * m;
            EXPECT_EQ(LoadFloat(matrix), 1.0f);
            EXPECT_EQ(LoadFloat(matrix + 20), 1.0f);
            EXPECT_EQ(LoadFloat(matrix + 52), kRowHeight);
            EXPECT_EQ(LoadFloat(matrix + 60), 1.0f);
        }
    }
    SetEntryVec3(node, 1.0f, 2.0f, 3.0f);
    EXPECT_EQ(w.position[0], 1.0f);
    EXPECT_EQ(w.position[2], 3.0f);
    SetGlobalFloatPair(4.0f, 5.0f);
    EXPECT_EQ(LoadFloat(0x825A389C), 4.0f);
    EXPECT_EQ(LoadFloat(0x825A38A0), 5.0f);
}

TEST_F(BufferSlotTest, ReleaseEndsTheTaskAndFreesItsSlots) {
    LayoutBufferSlots(kBlock, 0x3C6000);
    const GuestAddress node = UpdateBufferSlotOwners(parent_.Address(), 3, 0, 0);
    BufferSlotAt(2)->owner = node;  // a second slot naming the same node
    ReleaseBufferSlot(node);
    EXPECT_EQ(Node(node)->command, framework::kTaskCommandEnd);
    EXPECT_EQ(BufferSlotAt(0)->owner, 0u);
    EXPECT_EQ(BufferSlotAt(2)->owner, 0u);
    // A node that owns no slot still gets its end command.
    GuestPtr<framework::TaskNode> other = framework::SpawnTask(parent_, 0, 0, 0, 0, 0, 0);
    ReleaseBufferSlot(other.Address());
    EXPECT_EQ(other->command, framework::kTaskCommandEnd);
}

TEST_F(BufferSlotTest, TheStatesThroughTheTaskRunner) {
    Store32(fight::kPartFileRequestAddress, 0x55);
    Store32(fight::kPartFileRequestAddress + 4, 0x66);
    LayoutBufferSlots(kBlock, 0x3C6000);
    const GuestAddress node = UpdateBufferSlotOwners(parent_.Address(), 3, 0, 0);
    Frames(4);
    EXPECT_EQ(load_.callCount(), 0u) << "the request waits for the fifth run";
    Frames(1);
    ASSERT_EQ(load_.callCount(), 1u);
    const auto call = load_.calls()[0];
    EXPECT_EQ(std::get<0>(call), 0x55);
    EXPECT_EQ(std::get<1>(call), 5);
    EXPECT_EQ(std::get<2>(call), Work(node)->partFileId);
    EXPECT_EQ(std::get<3>(call), kBlock + 0x1800);
    EXPECT_EQ(std::get<4>(call), node + 92);
    EXPECT_EQ(std::get<5>(call), kBufferSlotsAddress + 8);
    EXPECT_EQ(std::get<6>(call), 2);
    EXPECT_EQ(std::get<7>(call), 2u);
    EXPECT_EQ(std::get<10>(call), 0x66u);
    EXPECT_EQ(Work(node)->state, kBufferSlotLoading);
    Frames(3);
    EXPECT_EQ(instance_.callCount(), 0u);
    PlaceModelFile(0, 100);
    FinishLoad(node, 0x4000);
    BufferSlotAt(0)->loadHandle = 0x99;
    Frames(1);
    EXPECT_EQ(Work(node)->state, kBufferSlotShowing);
    EXPECT_EQ(BufferSlotAt(0)->loadHandle, 0u);
    ASSERT_EQ(instance_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(instance_.calls()[0]), kBufferSlotsAddress + 64);
    EXPECT_EQ(std::get<1>(instance_.calls()[0]), kBlock + 0x1800 + 12);
    EXPECT_EQ(std::get<2>(instance_.calls()[0]), 2u);
    EXPECT_EQ(std::get<3>(instance_.calls()[0]), 100u);
    ASSERT_EQ(animation_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(animation_.calls()[0]).Address(), kBufferSlotsAddress + 32);
    EXPECT_EQ(std::get<3>(animation_.calls()[0]), kBlock + 0x1800 + 12 + 112) << "the next 16-byte boundary";
    const GuestAddress draw = Work(node)->drawTask;
    ASSERT_NE(draw, 0u);
    EXPECT_EQ(Node(draw)->parent.Address(), node);
    EXPECT_EQ(Node(draw)->runMask, 2u);
    EXPECT_EQ(Load32(draw + 80), kBufferSlotsAddress + 64);
    EXPECT_EQ(Load8(draw + 103), 1u);
    EXPECT_EQ(Load32(draw + 108), 0x80000002u);
    EXPECT_EQ(Work(node)->frames, 9);
}

TEST_F(BufferSlotTest, ShowingCyclesTheThreeMatrixBlocks) {
    LayoutBufferSlots(kBlock, 0x3C6000);
    const GuestAddress node = UpdateBufferSlotOwners(parent_.Address(), 12, 0, 0);
    Frames(5);
    PlaceModelFile(0, 64);
    FinishLoad(node, 0x1000);
    Frames(1);
    SetEntryVec3(node, 1.0f, 2.0f, 3.0f);
    const GuestAddress draw = Work(node)->drawTask;
    std::vector<GuestAddress> bones;
    for (int i = 0; i < 5; ++i) {
        Frames(1);
        bones.push_back(Load32(draw + 92));
    }
    EXPECT_EQ(bones, (std::vector<GuestAddress>{kBlock + 64, kBlock + 0x800 + 64, kBlock + 0x1000 + 64, kBlock + 64,
                                                kBlock + 0x800 + 64}));
    ASSERT_EQ(pose_.callCount(), 5u);
    EXPECT_EQ(std::get<1>(pose_.calls()[0]), 12);
    EXPECT_EQ(std::get<2>(pose_.calls()[1]).Address(), kBlock + 0x800);
    EXPECT_EQ(LoadFloat(kBlock + 0x800 + 48), 1.0f);
    EXPECT_EQ(LoadFloat(kBlock + 0x800 + 56), 3.0f);
    EXPECT_EQ(LoadFloat(kBlock + 0x800 + 60), 1.0f);
}

TEST_F(BufferSlotTest, InModeTenTheLoadAndTheDrawTaskFollowTheSlotTask) {
    SetFlowMode(10);
    LayoutBufferSlots(kBlock, 0x3C6000);
    const GuestAddress node = UpdateBufferSlotOwners(parent_.Address(), 3, 0, 0);
    EXPECT_EQ(cameraSetup_.callCount(), 0u);
    Node(node)->runMask = 0x14;
    Frames(5);
    ASSERT_EQ(load_.callCount(), 1u);
    EXPECT_EQ(std::get<6>(load_.calls()[0]), 3);
    PlaceModelFile(1, 64);
    FinishLoad(node, 0x1000);
    Frames(1);
    const GuestAddress draw = Work(node)->drawTask;
    EXPECT_EQ(Node(draw)->runMask, 0x14u);
    Node(node)->runMask = 0x8;
    Frames(1);
    EXPECT_EQ(Node(draw)->runMask, 0x8u);
}

TEST_F(BufferSlotTest, ATaskEndedBeforeItsLoadNeverMakesTheDrawTask) {
    LayoutBufferSlots(kBlock, 0x3C6000);
    const GuestAddress node = UpdateBufferSlotOwners(parent_.Address(), 3, 0, 0);
    Frames(5);
    BufferSlotAt(0)->loadHandle = 0x4242;
    ReleaseBufferSlot(node);
    Frames(1);
    EXPECT_FALSE(Live(node));
    ASSERT_EQ(cancel_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(cancel_.calls()[0]), 0x4242u);
    EXPECT_EQ(BufferSlotAt(0)->loadHandle, 0u);
    ASSERT_EQ(destroy_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(destroy_.calls()[0]).Address(), kBufferSlotsAddress + 64);
    EXPECT_EQ(instance_.callCount(), 0u);
    EXPECT_EQ(animation_.callCount(), 0u);
}

TEST_F(BufferSlotTest, TheEndClearsTheViewFlagsOutsideModeTen) {
    for (int32_t mode : {3, 10}) {
        SetFlowMode(mode);
        LayoutBufferSlots(kBlock, 0x3C6000);
        GuestPtr<render::ViewRecord> view = render::ViewRecordAt(1);
        view->pendingFlags[0] = 1;
        view->pendingFlags[1] = 1;
        const GuestAddress node = UpdateBufferSlotOwners(parent_.Address(), 3, 0, 0);
        view->pendingFlags[0] = 1;
        view->pendingFlags[1] = 1;
        ReleaseBufferSlot(node);
        Frames(1);
        EXPECT_EQ(view->pendingFlags[0], mode == 10 ? 1u : 0u) << mode;
        EXPECT_EQ(view->pendingFlags[1], mode == 10 ? 1u : 0u) << mode;
    }
}

// Without a model instance or a draw task the task shows nothing and writes
// through no node.
TEST_F(BufferSlotTest, AFailedInstanceOrDrawTaskLeavesStateFiveWithoutWrites) {
    struct Case {
        const char* what;
        bool instanceFails;
        uint32_t nodes;  // nodes left when the draw task is spawned
    };
    for (Case c : {Case{"instance", true, 32}, Case{"spawn", false, 0}}) {
        LayoutBufferSlots(kBlock, 0x3C6000);
        instance_.Returns(c.instanceFails ? 0 : 1);
        const GuestAddress node = UpdateBufferSlotOwners(parent_.Address(), 3, 0, 0);
        Frames(5);
        const int32_t k = Work(node)->slot;
        PlaceModelFile(k, 64);
        FinishLoad(node, 0x1000);
        Work(node)->drawTask = 0x1BAD0000;  // a stale word
        std::vector<GuestPtr<framework::TaskNode>> filler;
        if (c.nodes == 0)
            while (GuestPtr<framework::TaskNode> n = framework::SpawnTask(parent_, 0, 0, 0, 0, 0, 0))
                filler.push_back(n);
        Frames(1);
        EXPECT_EQ(Work(node)->state, kBufferSlotShowing) << c.what;
        EXPECT_EQ(Work(node)->drawTask, 0u) << c.what;
        const size_t poses = pose_.callCount();
        Frames(3);
        EXPECT_EQ(pose_.callCount(), poses) << c.what;
        EXPECT_EQ(animation_.callCount(), 0u) << c.what;
        for (auto n : filler) n->command = framework::kTaskCommandEnd;
        ReleaseBufferSlot(node);
        Frames(1);
    }
}

TEST_F(BufferSlotTest, APartFileLargerThanTheDataAreaIsNotRead) {
    guest::testing::LogCapture log("io");
    LayoutBufferSlots(kBlock, 0x3C6000);
    memberSize_.Returns(0xF0001);
    const GuestAddress node = UpdateBufferSlotOwners(parent_.Address(), 3, 0, 0);
    Frames(6);
    EXPECT_EQ(load_.callCount(), 0u);
    EXPECT_EQ(Work(node)->state, kBufferSlotShowing);
    EXPECT_EQ(Work(node)->drawTask, 0u);
    EXPECT_FALSE(log.Lines().empty());
    memberSize_.Returns(0xF0000);
    const GuestAddress fits = UpdateBufferSlotOwners(parent_.Address(), 3, 0, 0);
    Frames(5);
    EXPECT_EQ(load_.callCount(), 1u);
    EXPECT_EQ(Work(fits)->state, kBufferSlotLoading);
}

TEST_F(BufferSlotTest, ALoadedTableOutsideTheReadBytesBuildsNothing) {
    LayoutBufferSlots(kBlock, 0x3C6000);
    const GuestAddress node = UpdateBufferSlotOwners(parent_.Address(), 3, 0, 0);
    Frames(5);
    PlaceModelFile(0, 0x10000);
    FinishLoad(node, 0x100);  // the entry ends past the bytes read
    Frames(1);
    EXPECT_EQ(Work(node)->state, kBufferSlotShowing);
    EXPECT_EQ(instance_.callCount(), 0u);
    EXPECT_EQ(Work(node)->drawTask, 0u);
}

TEST_F(BufferSlotTest, SixHundredShowingFramesAllocateNothing) {
    LayoutBufferSlots(kBlock, 0x3C6000);
    const GuestAddress node = UpdateBufferSlotOwners(parent_.Address(), 3, 0, 0);
    Frames(5);
    PlaceModelFile(0, 64);
    FinishLoad(node, 0x1000);
    Frames(1);
    ASSERT_NE(Work(node)->drawTask, 0u);
    // The pose answers 0 and keeps no record, in place of the recording fake.
    const GuestAddress pose = GUEST_ADDRESS_OF(fight::BuildChainMatrices);
    const guest::GuestRoutine previous = zuk::runtime::ReplaceRoutine(pose, &AnswerZero);
    Frames(3);
    guest::testing::StartCountingHostAllocations();
    for (int frame = 0; frame < 600; ++frame) framework::RunTaskList(manager_);
    EXPECT_EQ(guest::testing::StopCountingHostAllocations(), 0);
    zuk::runtime::ReplaceRoutine(pose, previous);
    EXPECT_EQ(Work(node)->frames, 609);
}

}  // namespace
