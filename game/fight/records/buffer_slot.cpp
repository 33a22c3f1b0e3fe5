// Buffer slots and their model task.
#include "game/fight/records/buffer_slot.h"

#include "game/camera/camera_controller.h"
#include "game/camera/camera_node.h"
#include "game/fight/tasks/fighter_loading.h"
#include "game/framework/file_load_task.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/offset_table.h"
#include "game/framework/task.h"
#include "game/framework/task_spawning.h"
#include "game/platform/empty_routines.h"
#include "game/records/image_constants.h"
#include "game/platform/files/archive.h"
#include "game/fight/skeleton/chain_matrices.h"
#include "game/doors/progress.h"
#include "game/records/game_state.h"
#include "game/render/frame/render_tasks.h"
#include "game/render/frame/view_setup.h"
#include "game/render/view_records.h"
#include "zuk/log.h"

namespace game::fight {

namespace {

constexpr int32_t kSlotFlowMode = flow::kFlowModeSelection;
constexpr int32_t kQuietSpawnFlowMode = flow::kFlowModeSettings;
constexpr uint32_t kSlotViewIndex = 1;    // view record 1, 0x825A3260
constexpr uint32_t kSlotCameraIndex = 1;  // the camera object 0x82559258
constexpr int32_t kSlotCameraSetup = 5;
constexpr uint32_t kCameraClassTwoNodeSlot = 5;  // vtable offset 20
constexpr uint32_t kCameraChildOffsetSlot = 17;  // vtable offset 68
constexpr GuestAddress kMatrixRowHeightAddress = image::kAt82000928;
constexpr GuestAddress kViewAngleAddress = image::kAt82003F2C;
constexpr uint32_t kDrawTaskFlags = 15;
constexpr uint32_t kDrawTaskModeWord = 0x80000002;
constexpr uint32_t kDataAreaSize = kBufferSlotSpan - kBufferSlotDataOffset;

int32_t CurrentFlowMode() { return flow::GetModeControl()->currentMode; }

GuestPtr<framework::TaskNode> Node(GuestAddress a) { return GuestPtr<framework::TaskNode>(a); }

int32_t SlotCount() { return static_cast<int32_t>(Load32(kBufferSlotCountAddress)); }
int32_t CurrentSlot() { return static_cast<int32_t>(Load32(kCurrentBufferSlotAddress)); }
void SetCurrentSlot(int32_t k) { Store32(kCurrentBufferSlotAddress, static_cast<uint32_t>(k)); }

int32_t NextSlot(int32_t k, int32_t count) { return k + 1 >= count ? 0 : k + 1; }

bool SlotIsFree(const BufferSlot& s) { return s.loadHandle == 0u && s.owner == 0u; }

// The console's forced release of a slot another task needs.
void ForceFreeSlot(BufferSlot& s) {
    if (s.loadHandle != 0u) CallRegistered<&framework::RequestFileLoadEnd>(uint64_t{s.loadHandle});
    if (s.owner != 0u) Node(s.owner)->command = framework::kTaskCommandEnd;
}

// Every matrix of the three blocks: identity with the translation row (0, F, 0).
void ResetSlotMatrices(const BufferSlot& s) {
    const float height = LoadFloat(kMatrixRowHeightAddress);
    for (uint32_t b = 0; b < 3; ++b) {
        for (uint32_t m = 0; m < kBufferSlotMatricesPerBlock; ++m) {
            GuestPtr<framework::Matrix44> matrix(s.matrixBlocks[b] + 64u * m);
            framework::Mat44Identity(matrix);
            StoreFloat(matrix.Address() + 48, 0.0f);
            StoreFloat(matrix.Address() + 52, height);
            StoreFloat(matrix.Address() + 56, 0.0f);
        }
    }
}

// State 1: the part file is requested on the task's fifth frame, when it fits
// the slot's data area.
void RequestSlotModel(GuestAddress node, BufferSlotTaskWork& w, BufferSlot& s) {
    if (w.frames < kBufferSlotLoadFrame) return;
    const int32_t id = w.partFileId;
    const uint32_t size = CallRegistered<&platform::GetArchiveMemberSize>(kFighterFileArchive, id);
    const uint64_t sectors = (uint64_t{size} + 2047u) & ~uint64_t{2047};
    if (sectors > kDataAreaSize) {
        // Departure: the console read it past the slot into the next one.
        ZUK_LOG_WARN("io", "buffer slot {}: part file {} of {} bytes does not fit its {} bytes; nothing is shown",
                     static_cast<int32_t>(w.slot), id, size, kDataAreaSize);
        w.drawTask = 0;
        w.state = kBufferSlotShowing;
        return;
    }
    w.load.finished = 0;
    CallRegistered<&framework::SpawnFileLoadTask>(
        static_cast<int32_t>(Load32(kPartFileRequestAddress)), kFighterFileArchive, id, GuestAddress{s.dataArea},
        node + kBufferSlotTaskWorkOffset + static_cast<uint32_t>(offsetof(BufferSlotTaskWork, load)),
        kBufferSlotsAddress + kBufferSlotSize * static_cast<uint32_t>(w.slot.get()) +
            static_cast<uint32_t>(offsetof(BufferSlot, loadHandle)),
        CurrentFlowMode() == kSlotFlowMode ? 3 : 2, uint32_t{2}, 0, 0, Load32(kPartFileRequestAddress + 4));
    w.state = kBufferSlotLoading;
}

// State 2 once the load finished: the model instance, its draw task and its
// animation. Without an instance or a draw task the task shows nothing (the
// draw task word stays 0).
void BuildSlotModel(GuestAddress node, BufferSlotTaskWork& w, BufferSlot& s, GuestAddress slotAddress) {
    w.state = kBufferSlotShowing;
    s.loadHandle = 0;
    w.drawTask = 0;
    framework::OffsetTableEntry model;
    const int32_t loaded = w.load.size;
    const uint32_t readSize = loaded > 0 ? static_cast<uint32_t>(loaded) : 0u;
    if (framework::LocateOffsetTableEntry(s.dataArea, readSize < kDataAreaSize ? readSize : kDataAreaSize, 0, model) !=
        framework::OffsetTableStatus::kOk) {
        ZUK_LOG_WARN("io", "buffer slot {}: the loaded part file's table does not fit its {} bytes",
                     static_cast<int32_t>(w.slot), readSize);
        return;
    }
    const GuestAddress instance = slotAddress + kBufferSlotModelInstanceOffset;
    if (CallRegistered<&render::CreateModelInstanceThunk>(instance, model.address, uint32_t{2}, model.size) == 0)
        return;
    GuestPtr<framework::TaskNode> draw =
        CallRegistered<&framework::SpawnTask>(Node(node), kDrawTaskFlags, int32_t{0}, image::kDrawTaskName, uint32_t{0},
                                              GUEST_ADDRESS_OF(platform::DoNothing), uint32_t{0});
    if (!draw) return;
    draw->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    w.nextBlock = 0;
    w.drawTask = draw.Address();
    draw->runMask = CurrentFlowMode() == kSlotFlowMode ? Node(node)->runMask.get() : uint16_t{2};
    Store32(draw.Address() + 92, s.matrixBlocks[0]);
    Store32(draw.Address() + 80, instance);
    Store8(draw.Address() + 103, 1);
    Store16(draw.Address() + 100, 0);
    Store32(draw.Address() + 108, kDrawTaskModeWord);
    // The animation data follows the model entry at the next 16-byte boundary.
    GuestPtr<render::ModelInstance> inst(instance);
    CallRegistered<&BuildModelNodeControllers>(
        GuestPtr<ModelControllerBlock>(slotAddress + static_cast<uint32_t>(offsetof(BufferSlot, animation))),
        GuestPtr<ModelNode>(render::GetInstancePartRecords(inst)),
        static_cast<int32_t>(render::GetInstancePartCount(inst)), model.address + ((model.size + 15u) & ~15u),
        int32_t{1});
}

// State 5: the root transform into the next matrix block and the pose after it.
void ShowSlotModel(GuestAddress node, BufferSlotTaskWork& w, BufferSlot& s, GuestAddress slotAddress) {
    if (w.drawTask == 0u) return;
    const int32_t k = w.nextBlock;
    w.nextBlock = static_cast<int16_t>(k + 1 >= 3 ? 0 : k + 1);
    const GuestAddress m = s.matrixBlocks[k >= 0 && k < 3 ? k : 0];
    const GuestAddress draw = w.drawTask;
    Store32(draw + 92, m + 64);
    framework::Mat44RotationY(GuestPtr<framework::Matrix44>(m), framework::GameAngle(w.yaw.get()));
    StoreFloat(m + 48, w.position[0]);
    StoreFloat(m + 52, w.position[1]);
    StoreFloat(m + 56, w.position[2]);
    StoreFloat(m + 60, 1.0f);
    CallRegistered<&fight::BuildChainMatrices>(
        GuestPtr<ModelControllerBlock>(slotAddress + static_cast<uint32_t>(offsetof(BufferSlot, animation))),
        int32_t{w.character}, GuestPtr<framework::Matrix44>(m), int32_t{0});
    if (CurrentFlowMode() == kSlotFlowMode) Node(draw)->runMask = Node(node)->runMask.get();
}

}  // namespace

void LayoutBufferSlots(GuestAddress base, int32_t size) {
    int32_t count = size < static_cast<int32_t>(kBufferSlotsFullSize) ? size / static_cast<int32_t>(kBufferSlotSpan)
                                                                      : static_cast<int32_t>(kBufferSlotCount);
    if (count <= 0) {
        // Departure: the console's count 0 reused slot 0 past the block's end.
        ZUK_LOG_WARN("game", "buffer slots: a block of {} bytes holds no slot of {} bytes; no model is shown", size,
                     kBufferSlotSpan);
        count = 0;
    }
    Store32(kBufferSlotCountAddress, static_cast<uint32_t>(count));
    SetCurrentSlot(0);
    for (uint32_t k = 0; k < kBufferSlotCount; ++k) {
        BufferSlot& s = *BufferSlotAt(static_cast<int32_t>(k));
        const GuestAddress start = base + k * kBufferSlotSpan;
        s.owner = 0;
        s.loadHandle = 0;
        for (uint32_t b = 0; b < 3; ++b) s.matrixBlocks[b] = start + b * kBufferSlotMatrixBlockSize;
        s.dataArea = start + kBufferSlotDataOffset;
    }
    CallRegistered<&progress::LoadOffsetTableFloats>(int32_t{0}, 0.0f, 0.0f);
}
GUEST_ROUTINE_AT(0x821C55B0, LayoutBufferSlots);

void BeginBufferSlotModelTask(GuestPtr<framework::TaskNode>) {
    if (CurrentFlowMode() == kSlotFlowMode) return;
    // The mapping's first flag travels in r10 (1), the other three on the
    // stack (1, 0, 0).
    render::SetViewportMapping(render::ViewRecordAt(kSlotViewIndex), 1.0f, 1.0f, LoadFloat(image::kAt82003EA4),
                               LoadFloat(image::kAt82003EA0), LoadFloat(image::kAt82003D10),
                               LoadFloat(image::kAt82003D0C), 1, 1, 0, 0);
    const camera::ControllerPtr camera = camera::CameraControllerAt(kSlotCameraIndex);
    CallRegistered<&camera::SetupCameraFromDefaults>(camera, kSlotCameraSetup, int32_t{1}, GuestAddress{0}, 1.0f, 0.0f);
    CallVirtual<uint32_t>(camera.Address(), kCameraClassTwoNodeSlot, kSlotCameraSetup);
    const camera::NodePtr child = CallRegistered<&camera::SwitchCameraChild>(camera, kSlotCameraSetup);
    if (!child) return;
    CallVirtual<void>(child.Address(), kCameraChildOffsetSlot, 0.0f, 0.0f, 0.0f);
    camera::CameraSetTargetPitch(child, 0.0f);
    camera::CameraSetTargetYaw(child, 0.0f);
    camera::CameraSetTargetRoll(child, 0.0f);
    camera::CameraSetTargetDistance(child, LoadFloat(kViewAngleAddress));
}
GUEST_ROUTINE_AT(0x821C5628, BeginBufferSlotModelTask);

void EndBufferSlotModelTask(GuestPtr<framework::TaskNode> task) {
    const int32_t k = BufferSlotTaskWorkOf(task.Address())->slot;
    if (k >= 0 && k < static_cast<int32_t>(kBufferSlotCount)) {
        BufferSlot& s = *BufferSlotAt(k);
        if (s.loadHandle != 0u) {
            CallRegistered<&framework::RequestFileLoadEnd>(uint64_t{s.loadHandle});
            s.loadHandle = 0;
        }
        CallRegistered<&render::DestroyModelInstance>(
            GuestPtr<render::ModelInstance>(BufferSlotAt(k).Address() + kBufferSlotModelInstanceOffset));
    }
    if (CurrentFlowMode() != kSlotFlowMode) {
        GuestPtr<render::ViewRecord> view = render::ViewRecordAt(kSlotViewIndex);
        view->pendingFlags[0] = 0;
        view->pendingFlags[1] = 0;
    }
}
GUEST_ROUTINE_AT(0x821C5770, EndBufferSlotModelTask);

void ReleaseBufferSlot(GuestAddress task) {
    Node(task)->command = framework::kTaskCommandEnd;
    for (uint32_t k = 0; k < kBufferSlotCount; ++k) {
        BufferSlot& s = *BufferSlotAt(static_cast<int32_t>(k));
        if (s.owner == task) s.owner = 0;
    }
}
GUEST_ROUTINE_AT(0x821C5800, ReleaseBufferSlot);

int32_t GetEntryWord100(GuestAddress task) { return static_cast<int32_t>(Load32(task + 100)); }
GUEST_ROUTINE_AT(0x821C5838, GetEntryWord100);

void SetEntryVec3(GuestAddress task, float x, float y, float z) {
    BufferSlotTaskWork& w = *BufferSlotTaskWorkOf(task);
    w.position[0] = x;
    w.position[1] = y;
    w.position[2] = z;
}
GUEST_ROUTINE_AT(0x821C5840, SetEntryVec3);

void SetGlobalFloatPair(float a, float b) {
    GuestPtr<render::ViewRecord> view = render::ViewRecordAt(kSlotViewIndex);
    view->centreX = a;
    view->centreY = b;
}
GUEST_ROUTINE_AT(0x821C5850, SetGlobalFloatPair);

GuestAddress InitBufferSlot(GuestAddress slot) {
    // The slot's animation controller block, then its model instance.
    Store32(slot + 32, 0);
    Store32(slot + 36, 0);
    Store32(slot + 40, 0);
    StoreFloat(slot + 44, 0.0f);
    StoreFloat(slot + 48, 0.0f);
    StoreFloat(slot + 52, 0.0f);
    StoreFloat(slot + 56, 1.0f);
    render::ClearModelInstance(slot + kBufferSlotModelInstanceOffset);
    return slot;
}
GUEST_ROUTINE_AT(0x821C9F70, InitBufferSlot);

void RunBufferSlotModelTask(GuestPtr<framework::TaskNode>) {
    // The running node, as the scheduler names it.
    const GuestAddress node = framework::Scheduler()->current.Address();
    BufferSlotTaskWork& w = *BufferSlotTaskWorkOf(node);
    const int32_t k = w.slot;
    if (k >= 0 && k < static_cast<int32_t>(kBufferSlotCount)) {
        const GuestAddress slotAddress = BufferSlotAt(k).Address();
        BufferSlot& s = *BufferSlotAt(k);
        switch (w.state) {
            case kBufferSlotWaiting:
                RequestSlotModel(node, w, s);
                break;
            case kBufferSlotLoading:
                if (static_cast<int32_t>(w.load.finished) > 0) BuildSlotModel(node, w, s, slotAddress);
                break;
            case kBufferSlotShowing:
                ShowSlotModel(node, w, s, slotAddress);
                break;
            default:
                break;
        }
    }
    w.frames = w.frames + 1;
}
GUEST_ROUTINE_AT(0x821C9FD8, RunBufferSlotModelTask);

GuestAddress UpdateBufferSlotOwners(GuestAddress parent, int32_t character, int32_t entry, int32_t item) {
    const int32_t count = SlotCount();
    if (count <= 0) {
        ZUK_LOG_WARN("game", "buffer slots: no usable slot for character {}; no model task started", character);
        return 0;
    }
    const int32_t start = CurrentSlot();
    const int32_t flowMode = CurrentFlowMode();
    int32_t k = start;
    bool free = false;
    if (flowMode == kSlotFlowMode) {
        k = NextSlot(start, count);
        SetCurrentSlot(k);
        while (k != start) {
            if (SlotIsFree(*BufferSlotAt(k))) {
                free = true;
                break;
            }
            k = NextSlot(k, count);
            SetCurrentSlot(k);
        }
    }
    BufferSlot& s = *BufferSlotAt(k);
    if (!free) ForceFreeSlot(s);
    const uint32_t flags =
        flowMode == kSlotFlowMode || flowMode == kQuietSpawnFlowMode ? 0u : framework::kSpawnRunsAtOnce;
    GuestPtr<framework::TaskNode> node = CallRegistered<&framework::SpawnTaskWithBaseVtable>(
        Node(parent), flags, flowMode == kSlotFlowMode ? 700 : 0, GuestAddress{0},
        GUEST_ADDRESS_OF(BeginBufferSlotModelTask), GUEST_ADDRESS_OF(RunBufferSlotModelTask),
        GUEST_ADDRESS_OF(EndBufferSlotModelTask));
    if (!node) {
        // The slot was freed by force for nothing: it keeps no owner that
        // a later release could end in another task's place.
        ZUK_LOG_WARN("game", "buffer slot {}: no task node for character {}", k, character);
        if (!free) s.owner = 0;
        return 0;
    }
    BufferSlotTaskWork& w = *BufferSlotTaskWorkOf(node.Address());
    w.frames = 0;
    s.owner = node.Address();
    w.slot = static_cast<int16_t>(CurrentSlot());
    Store32(node.Address() + 100, 0);
    w.state = kBufferSlotWaiting;
    w.partFileId = static_cast<int16_t>(GetPartFileId(character, entry, item));
    w.character = static_cast<int16_t>(character);
    w.position[0] = 0.0f;
    w.position[1] = 0.0f;
    w.position[2] = 0.0f;
    ResetSlotMatrices(s);
    SetCurrentSlot(NextSlot(CurrentSlot(), count));
    return node.Address();
}
GUEST_ROUTINE_AT(0x821CA270, UpdateBufferSlotOwners);

}  // namespace game::fight
