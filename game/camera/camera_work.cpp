// Camera works: the kind table, installation and resets, the status words,
// the child weight blends, the interlude on child 1 and the small works.
#include "game/camera/camera_work.h"

#include <cmath>

#include "game/camera/camera_classes.h"
#include "game/camera/camera_controller.h"
#include "game/camera/camera_shots.h"
#include "game/camera/camera_tracks.h"
#include "game/camera/directed_works.h"
#include "game/camera/fight_camera.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/offset_table.h"
#include "game/framework/task.h"
#include "game/records/frontend_state.h"
#include "game/camera/view_sides.h"
#include "game/platform/memory.h"
#include "game/platform/platform_data.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "zuk/log.h"

namespace game::camera {

namespace {

using fight::FighterRecord;
using framework::TaskNode;

constexpr int kCameraActionVariable = 28;

GuestPtr<FighterRecord> Fighter(int32_t index) { return fight::GetFighterRecord(index); }
using framework::GameHoldWord;
bool FrontEndSceneWithObject() {
    return flow::GetGameState()->gameMode == flow::kGameModeMap && frontend::GetFrontEndObject() != 0;
}

// The slot-one test of the interlude family: child 1 of the main controller
// is a class-6 fight camera and command 4 is the current camera command.
bool SlotOneReady() { return GetCameraChildClass(MainCameraController(), 1) == 6 && *CameraCommandId() == 4; }

int32_t TruncateFrames(float frames) { return ConvertToS32Saturating(static_cast<double>(frames)); }

}  // namespace

void ClearTrackPlacement(GuestPtr<TrackCameraWork> work) {
    work->spareAngleA = 0.0f;
    work->trackYaw = 0.0f;
    work->spareAngleB = 0.0f;
    work->trackBase.x = 0.0f;
    work->trackBase.y = 0.0f;
    work->trackBase.z = 0.0f;
    work->trackRefX = 0.0f;
    work->trackRefZ = 0.0f;
}

// ---- the kind table ---------------------------------------------------------------------

namespace {

// The update of each kind (index 0: the base class, which has none).
GuestAddress KindUpdate(int32_t kind) {
    switch (kind) {
        case 1:
            return GUEST_ADDRESS_OF(UpdateChildBlendWork);
        case 2:
            return GUEST_ADDRESS_OF(UpdateApproachCameraWork);
        case 3:
            return GUEST_ADDRESS_OF(UpdateStageTrackWorkOutsideMenu);
        case 4:
            return GUEST_ADDRESS_OF(UpdateChild3DriftWork);
        case 6:
            return GUEST_ADDRESS_OF(UpdateDirectorCameraWork);
        case 7:
            return GUEST_ADDRESS_OF(UpdateSideDollyCameraWork);
        case 8:
            return GUEST_ADDRESS_OF(UpdatePresetOrbitCameraWork);
        case 9:
            return GUEST_ADDRESS_OF(UpdateOrbitCameraWork);
        case 10:
            return GUEST_ADDRESS_OF(UpdateFighterMidpointWork);
        case 11:
            return GUEST_ADDRESS_OF(UpdateSwayCameraWork);
        case 12:
            return GUEST_ADDRESS_OF(UpdateHandOverCameraWork);
        case 13:
            return GUEST_ADDRESS_OF(UpdateStageTrackWork);
        case 14:
            return GUEST_ADDRESS_OF(UpdateResetTrackWork);
        case 16:
            return GUEST_ADDRESS_OF(UpdateFreeTrackWork);
        default:
            return GUEST_ADDRESS_OF(IgnoreCameraWork);  // the base class, kinds 5 and 15
    }
}

}  // namespace

GuestAddress CameraWorkClassTable(int32_t kind) {
    GuestAddress at = kCameraWorkClassesAddress + static_cast<uint32_t>(kind) * kCameraWorkClassStride;
    return platform::WriteClassTable(at, {GUEST_ADDRESS_OF(DestroyCameraWork), KindUpdate(kind)});
}

void InstallCameraWork(GuestPtr<CameraWorkTable> table, int32_t slot, int32_t kind) {
    if (kind < 1 || kind > kCameraWorkKindCount) return;
    // Departure: a slot past the table installs nothing (the console wrote past it).
    if (static_cast<uint32_t>(slot) >= kCameraWorkSlotCount) return;
    GuestPtr<CameraWork> body(table.Address() + offsetof(CameraWorkTable, bodies) +
                              static_cast<uint32_t>(slot) * kCameraWorkBodySize);
    body->vtable = CameraWorkClassTable(kind);
    table->kinds[slot] = kind;
    table->slots[slot] = body;
    body->enabled = 1;
    if (kind == 2) body->countdown = 30;
}
GUEST_ROUTINE(InstallCameraWork);

GuestAddress GetCameraWorkSlot(GuestPtr<CameraWorkTable> table, int32_t index) { return table->slots[index].Address(); }
GUEST_ROUTINE(GetCameraWorkSlot);

GuestAddress DestroyCameraWork(GuestAddress work, uint32_t flags) {
    Store32(work, CameraWorkClassTable(0));
    if (flags & 1) platform::OperatorDelete(work);
    return work;
}
GUEST_ROUTINE(DestroyCameraWork);

void IgnoreCameraWork(GuestAddress) {}
GUEST_ROUTINE(IgnoreCameraWork);

// ---- resets ---------------------------------------------------------------------------------

void ResetCameraWorkBlocks() {
    *CameraWorkFlags() = 0;
    GuestPtr<PermanentCameraWork> p = PermanentCameraWorkBody();
    p->resetTrackReady = 0;
    p->trackLoaded = 0;
    p->orbitRunning = 0;
}
GUEST_ROUTINE_AT(0x820EEE80, ResetCameraWorkBlocks);

void ResetCameraWorkState() {
    GuestPtr<TrackCameraWork> w = TrackCameraWorkBody();
    w->work.stepCounter = 0;
    w->work.time = 0.0f;
    w->work.enabled = 1;
    w->trackChild = 3;
    w->trackLoop = 0;
    w->trackMirror = 0;
    ClearTrackPlacement(w);
    w->layoutWord = 2;
    w->trackKind = 1;
    *CameraFlagWord() = 0;
    GuestPtr<PermanentCameraWork> p = PermanentCameraWorkBody();
    p->resetTrackReady = 1;
    p->work.enabled = 1;
}
GUEST_ROUTINE_AT(0x820EFA30, ResetCameraWorkState);

void ResetCameraWorkForFighter() {
    GuestPtr<TrackCameraWork> w = TrackCameraWorkBody();
    StartFighterTrackWork(w);
    w->work.stepCounter = 0;
    *CameraFlagWord() = 0;
    GuestPtr<FighterRecord> subject = w->subject;
    for (int i = 0; i < 4; ++i)
        Store32(w.Address() + offsetof(TrackCameraWork, trackBase) + 4 * i,
                Load32(subject.Address() + offsetof(FighterRecord, position) + 4 * i));
    w->trackYaw = static_cast<float>(subject->facingYaw);
    GuestPtr<PermanentCameraWork> p = PermanentCameraWorkBody();
    p->fighterTrackReadyA = 1;
    p->work.enabled = 1;
}
GUEST_ROUTINE(ResetCameraWorkForFighter);

void AttachFighterCameraData(GuestPtr<FighterRecord> fighter, GuestAddress block) {
    fighter->cameraTrackBlock = block;
    PermanentCameraWorkBody()->fighterTrackReadyB = 1;
}
GUEST_ROUTINE_AT(0x820EEEB8, AttachFighterCameraData);

void AttachFighterCameraDataAlt(GuestPtr<FighterRecord> fighter, GuestAddress block) {
    fighter->cameraTrackBlock = block;
    PermanentCameraWorkBody()->fighterTrackReadyA = 1;
}
GUEST_ROUTINE_AT(0x820EFAB8, AttachFighterCameraDataAlt);

void InitCameraWorkTable(GuestPtr<CameraWorkTable> table) {
    for (uint32_t i = 0; i < kPermanentCameraWorkSlot; ++i) table->kinds[i] = 0;
    table->kinds[kPermanentCameraWorkSlot] = 1;
    InstallCameraWork(table, kPermanentCameraWorkSlot, 1);
    GuestPtr<PermanentCameraWork> permanent(table->slots[kPermanentCameraWorkSlot].Address());
    permanent->blendMode = 1;
    if (table.Address() == kCameraWorkTableAddress) PublishPermanentCameraWork();
}
GUEST_ROUTINE(InitCameraWorkTable);

void InitCameraWorkRecords() {
    const CameraWorkImageData& k = g_cameraWorkImageData;
    InitCameraWorkTable(GetCameraWorkTable());
    CameraStateWords& s = *GetCameraStateWords();
    s.eventWord = 0;
    s.eventFloatA = k.eventFloatStartA;
    s.eventFloatB = 0.5f;
    s.eventFloatC = k.eventFloatStartB;
    s.eventFloatD = 0.5f;
    s.eventEnable = 1;
    s.eventFlag = 0;
    MainCameraController()->finishRamp = 0;
    camera::StoreFighterRootPosition(fight::kFighterRecord0Address);
    camera::StoreFighterRootPosition(fight::kFighterRecord1Address);
    *CameraWorkFlags() = 0;
    GuestPtr<PermanentCameraWork> p = PermanentCameraWorkBody();
    p->orbitRunning = 0;
    p->resetTrackReady = 0;
    p->trackLoaded = 0;
    s.viewer.requestedPhase = 0;
    s.viewer.appliedPhase = 0;
}
GUEST_ROUTINE_AT(0x820F2628, InitCameraWorkRecords);

void UpdateOrbitCameraWork(GuestPtr<ShotCameraWork> work) {
    if (PermanentCameraWorkBody()->orbitRunning == 0) return;
    if (GetCameraStateWords()->shotCameraActive == 0) return;
    switch (static_cast<int32_t>(work->shotMode)) {
        case 0:
            UpdateOrbitSweepMode(work);
            break;
        case 1:
            UpdateShotCameraWork(work);
            break;
        default:
            break;
    }
}
GUEST_ROUTINE(UpdateOrbitCameraWork);

// ---- status words and task bookkeeping --------------------------------------------------

void SetCameraFlag() { *CameraFlagWord() = 1; }
GUEST_ROUTINE_AT(0x820EE428, SetCameraFlag);

void ClearCameraFlag() { *CameraFlagWord() = 0; }
GUEST_ROUTINE_AT(0x820EE438, ClearCameraFlag);

int32_t IsCameraWorkDataLoaded() { return PermanentCameraWorkBody()->trackLoaded; }
GUEST_ROUTINE(IsCameraWorkDataLoaded);

int32_t IsCameraWorkDataReady() {
    if (FrontEndSceneWithObject()) return 1;
    return PermanentCameraWorkBody()->trackLoaded;
}
GUEST_ROUTINE(IsCameraWorkDataReady);

void SetCameraWorkDataBuffer(GuestAddress buffer) {
    GuestPtr<PermanentCameraWork> p = PermanentCameraWorkBody();
    p->trackHeader = buffer;
    p->trackData = buffer + 72;
}
GUEST_ROUTINE_AT(0x820EDF40, SetCameraWorkDataBuffer);

void ViewerCameraTaskStart(GuestPtr<TaskNode>) {
    CameraTaskStateWords& v = GetCameraStateWords()->viewer;
    v.running = 1;
    v.rates = 0.0f;
}
GUEST_ROUTINE(ViewerCameraTaskStart);

void ViewerCameraTaskEnd(GuestPtr<TaskNode>) {
    CameraTaskStateWords& v = GetCameraStateWords()->viewer;
    v.running = 0;
    v.rates = 0.0f;
    v.restart = 0;
}
GUEST_ROUTINE(ViewerCameraTaskEnd);

void TrackingCameraTaskStart(GuestPtr<TaskNode>) { GetCameraStateWords()->tracking.running = 1; }
GUEST_ROUTINE(TrackingCameraTaskStart);

void TrackingCameraTaskEnd(GuestPtr<TaskNode>) {
    CameraTaskStateWords& t = GetCameraStateWords()->tracking;
    t.running = 0;
    t.restart = 0;
}
GUEST_ROUTINE(TrackingCameraTaskEnd);

// ---- child weight blends ------------------------------------------------------------------

namespace {

// The work area of a ramp task.
struct ChildWeightRampWork {
    be<int32_t> frameCounter;  // +0x00
    be<int32_t> frameCount;    // +0x04
    be<int32_t> child;         // +0x08
    be<float> startWeight;     // +0x0C
    be<float> endWeight;       // +0x10
};
static_assert(sizeof(ChildWeightRampWork) == 0x14);

GuestPtr<ChildWeightRampWork> CurrentRampWork() {
    return GuestPtr<ChildWeightRampWork>(framework::Scheduler()->currentWork);
}

void EndCurrentTask() { framework::Scheduler()->current->command = 1; }

}  // namespace

void StartChildWeightRamp(GuestPtr<PermanentCameraWork> work, int32_t child, float endWeight, int32_t frames) {
    work->blendMode = 1;
    GuestPtr<TaskNode> node =
        framework::SpawnTask(framework::Scheduler()->current, 0, 0, 0, 0, GUEST_ADDRESS_OF(UpdateChildWeightRamp), 0);
    if (!node) return;
    node->descriptor = framework::kGenericTaskDescriptorAddress;
    float start = CameraGetChildWeight(ActiveCameraController(), child);
    GuestPtr<ChildWeightRampWork> w(node.Address() + framework::kTaskWorkOffset);
    w->startWeight = start;
    w->endWeight = endWeight;
    w->child = child;
    w->frameCount = frames;
    w->frameCounter = 0;
}
GUEST_ROUTINE(StartChildWeightRamp);

void UpdateChildWeightRamp() {
    if (GameHoldWord() != 0) return;
    GuestPtr<ChildWeightRampWork> w = CurrentRampWork();
    GuestPtr<CameraController> main = MainCameraController();
    const float start = w->startWeight;
    const float end = w->endWeight;
    const int32_t count = w->frameCount;
    // Departure: a ramp of no frames writes its end weight and ends (the console divided
    // by zero and wrote a NaN weight).
    if (count <= 0) {
        SetCameraChildWeight(main, w->child, end);
        if (main->finishRamp != 0) main->finishRamp = 0;
        EndCurrentTask();
        return;
    }
    float step = (end - start) / static_cast<float>(count);
    float weight = std::fmaf(step, static_cast<float>(static_cast<int32_t>(w->frameCounter)), start);
    SetCameraChildWeight(main, w->child, weight);
    if (main->finishRamp != 0) {
        SetCameraChildWeight(main, w->child, end);
        main->finishRamp = 0;
        EndCurrentTask();
    }
    if (w->frameCounter < count) {
        w->frameCounter = w->frameCounter + 1;
    } else {
        EndCurrentTask();
    }
}
GUEST_ROUTINE(UpdateChildWeightRamp);

namespace {

void PrepareBlend(GuestPtr<PermanentCameraWork> work, int32_t child, int32_t frames, int32_t mode) {
    work->blendFrames = frames > 1 ? frames : 1;
    float w = CameraGetChildWeight(ActiveCameraController(), child);
    work->startWeight = w;
    work->work.stepCounter = 0;
    work->weightSpan = 1.0f - w;
    work->blendMode = mode;
}

}  // namespace

void StartCameraFadeToChild(GuestPtr<PermanentCameraWork> work, int32_t child, int32_t otherChild, int32_t frames) {
    work->targetChild = child;
    work->otherChild = otherChild;
    PrepareBlend(work, child, frames, 2);
}
GUEST_ROUTINE(StartCameraFadeToChild);

void StartCameraBlendToChild(GuestPtr<PermanentCameraWork> work, int32_t child, int32_t frames) {
    work->targetChild = child;
    work->otherChild = CameraFindDominantChild(ActiveCameraController());
    PrepareBlend(work, child, frames, 3);
}
GUEST_ROUTINE(StartCameraBlendToChild);

float CameraBlendEase(GuestPtr<PermanentCameraWork> work, int32_t frame) {
    int32_t frames = work->blendFrames;
    if (!(frame < frames)) return 1.0f;
    float t = static_cast<float>(frame) / (g_cameraWorkImageData.blendEaseDivisor * static_cast<float>(frames));
    float c = framework::AngleCos(t);
    return 1.0f - (1.0f + c) * 0.5f;
}
GUEST_ROUTINE(CameraBlendEase);

void StepCameraBlend(GuestPtr<PermanentCameraWork> work) {
    if (GameHoldWord() != 0) return;
    if (work->blendFrames < 2) {
        work->incomingWeight = 1.0f;
        work->outgoingWeight = 0.0f;
        return;
    }
    float e = CameraBlendEase(work, work->work.stepCounter);
    float incoming = std::fmaf(e, work->weightSpan, work->startWeight);
    work->incomingWeight = incoming;
    work->outgoingWeight = 1.0f - incoming;
}
GUEST_ROUTINE(StepCameraBlend);

void UpdateChildBlendWork(GuestPtr<PermanentCameraWork> work) {
    GuestPtr<CameraController> active = ActiveCameraController();
    if (GetCameraStateWords()->modeKind == 2 && GetCameraChildClass(active, 0) == 0 &&
        GetCameraChildClass(active, 1) == 6) {
        float w[8];
        for (int i = 0; i < 8; ++i) w[i] = CameraGetChildWeight(active, i);
        float others = w[7];
        for (int i = 6; i >= 1; --i) others = others + w[i];
        float total = others + w[0];
        if (total > 1.0f) SetCameraChildWeight(active, 0, 1.0f - others);
    }
    if (GameHoldWord() != 0) return;
    int32_t mode = work->blendMode;
    if (mode == 2 || mode == 3) {
        if (work->work.stepCounter == 0) {
            float sum = 0.0f;
            for (int i = 0; i < 8; ++i) {
                float wi = CameraGetChildWeight(active, i);
                work->weightSnapshot[i] = wi;
                sum = sum + wi;
            }
            work->weightSum = sum;
        }
        StepCameraBlend(work);
        const int32_t target = work->targetChild;
        SetCameraChildWeight(active, target, work->incomingWeight);
        const float sum = work->weightSum;
        for (int i = 0; i < 8; ++i) {
            if (i == target) continue;
            // Departure: a zero sum gives the others 0.0 (the console divided by zero and
            // wrote NaN weights).
            float share = sum != 0.0f ? static_cast<float>(work->weightSnapshot[i]) / sum : 0.0f;
            SetCameraChildWeight(active, i, share * work->outgoingWeight);
        }
        work->work.stepCounter = work->work.stepCounter + 1;
        if (work->work.stepCounter >= work->blendFrames) {
            if (target == 0 && mode == 3) {
                ClearChildSideWords(FightCameraPtr(CameraGetChild(active, 0).Address()));
            } else {
                SetCameraChildWeight(active, target, 1.0f);
                for (int i = 0; i < 8; ++i)
                    if (i != target) SetCameraChildWeight(active, i, 0.0f);
            }
            work->work.stepCounter = 0;
            work->blendMode = 0;
        }
    } else if (mode == 0 || mode == 1) {
        work->work.stepCounter = 0;
    }
    GuestPtr<be<int32_t>> flags = CameraWorkFlags();
    if (*flags != 0) {
        if (Fighter(0)->byteVariables[kCameraActionVariable] == 0 && *flags == 1) *flags = 0;
        if (Fighter(1)->byteVariables[kCameraActionVariable] == 0 && *flags == 2) *flags = 0;
    }
}
GUEST_ROUTINE(UpdateChildBlendWork);

// ---- the interlude on child 1 ----------------------------------------------------------------

namespace {

struct InterludeWork {
    be<float> remaining;     // +0x00
    be<float> returnFrames;  // +0x04
};

}  // namespace

void StartCameraTask(float fadeIn, float hold, float back) {
    if (GetCameraChildClass(MainCameraController(), 1) != 6) return;
    if (Fighter(0)->byteVariables[kCameraActionVariable] != 0) return;
    if (Fighter(1)->byteVariables[kCameraActionVariable] != 0) return;
    if (GetCameraStateWords()->cameraShotBlock != 0) return;
    if (*CameraCommandId() != 4) return;
    StartCameraFadeToChild(PermanentCameraWorkBody(), 1, 0, TruncateFrames(fadeIn));
    GuestPtr<TaskNode> node =
        framework::SpawnTask(framework::Scheduler()->current, 0, 0, 0, GUEST_ADDRESS_OF(CameraInterludeStart),
                             GUEST_ADDRESS_OF(CameraInterludeUpdate), 0);
    if (!node) return;
    node->descriptor = framework::kGenericTaskDescriptorAddress;
    GuestPtr<InterludeWork> w(node.Address() + framework::kTaskWorkOffset);
    w->remaining = static_cast<float>(static_cast<double>(fadeIn) + static_cast<double>(hold));
    w->returnFrames = back;
}
GUEST_ROUTINE_AT(0x820ED080, StartCameraTask);

void SetCameraSlotOneWeight(float weight) {
    if (!SlotOneReady()) return;
    float v = 1.0f < weight ? 1.0f : weight;
    v = 0.0f > v ? 0.0f : v;
    SetCameraChildWeight(MainCameraController(), 1, v);
    SetCameraChildWeight(MainCameraController(), 0, static_cast<float>(1.0 - static_cast<double>(v)));
}
GUEST_ROUTINE_AT(0x820ED1B8, SetCameraSlotOneWeight);

void CameraForwardByteToChild(GuestAddress byte) {
    if (!SlotOneReady()) return;
    FightCameraSetFocusSlot(FightCameraPtr(CameraGetChild(MainCameraController(), 1).Address()), Load8(byte));
}
GUEST_ROUTINE_AT(0x820ED268, CameraForwardByteToChild);

void SetCameraWorkValue(float value) {
    if (!SlotOneReady()) return;
    FightCameraSetFocusBias(FightCameraPtr(CameraGetChild(MainCameraController(), 1).Address()), value);
}
GUEST_ROUTINE_AT(0x820ED2E0, SetCameraWorkValue);

void CameraInterludeStart(GuestPtr<TaskNode>) { ActiveCameraController()->interludeFlag = 1; }
GUEST_ROUTINE(CameraInterludeStart);

void CameraInterludeUpdate(GuestPtr<TaskNode>) {
    if (GameHoldWord() != 0) return;
    GuestPtr<CameraController> ctl = ActiveCameraController();
    GuestPtr<PermanentCameraWork> permanent = PermanentCameraWorkBody();
    if (ctl->interludeFlag == 0) permanent->blendMode = 1;
    if (permanent->blendMode == 1) {
        SetCameraChildWeight(ctl, 0, 1.0f);
        SetCameraChildWeight(ctl, 1, 0.0f);
        EndCurrentTask();
    }
    GuestPtr<InterludeWork> w(framework::Scheduler()->currentWork);
    if (static_cast<float>(w->remaining) < g_cameraWorkImageData.interludeEndThreshold) {
        StartCameraFadeToChild(permanent, 0, 1, TruncateFrames(w->returnFrames));
        EndCurrentTask();
    }
    if (GameHoldWord() == 0) w->remaining = static_cast<float>(w->remaining) - 1.0f;
}
GUEST_ROUTINE(CameraInterludeUpdate);

// ---- side test, track-work set-ups, drift and midpoint ------------------------------------------

int32_t TestCameraSideOfFighters(GuestPtr<FighterRecord> a, GuestPtr<FighterRecord> b, int32_t child) {
    const GuestAddress node = CameraSideTestNode(MainCameraController(), child);
    const FighterRecord& fa = *a;
    const FighterRecord& fb = *b;
    return SideOfFightersFrom(node, fa.position[0], fa.position[2], fb.position[0], fb.position[2]);
}
GUEST_ROUTINE(TestCameraSideOfFighters);

void StartStageTrackWork(GuestPtr<TrackCameraWork> work) {
    if (FrontEndSceneWithObject()) return;
    work->layoutWord = 0;
    work->trackKind = 0;
    work->trackChild = 3;
    work->work.time = 0.0f;
    work->trackMirror = 0;
    work->trackLoop = 1;
    work->work.enabled = 1;
    ClearTrackPlacement(work);
}
GUEST_ROUTINE(StartStageTrackWork);

void StartFighterTrackWork(GuestPtr<TrackCameraWork> work) {
    work->trackMirror = 0;
    work->work.time = 0.0f;
    work->layoutWord = 5;
    work->trackKind = 1;
    work->trackChild = 3;
    ClearTrackPlacement(work);
    GuestPtr<PermanentCameraWork> p = PermanentCameraWorkBody();
    p->trackHeader = 0;
    GuestAddress block = work->subject->cameraTrackBlock;
    // Departure: a fighter without camera data has no keyed block to play (the console
    // read the offset table at the null page).
    GuestAddress entry = block ? framework::GetOffsetTableEntry(block, 2) : 0;
    // Departure: a keyed block whose keys do not fit its entry is not played (the
    // console read the key count from the data unchecked).
    if (block && !CheckCameraTrackBlock(entry, framework::GetOffsetTableEntrySize(block, 2))) {
        ZUK_LOG_WARN("io", "fighter camera track at {:08X} refused", entry);
        entry = 0;
    }
    p->trackData = entry;
    work->trackBlock = entry;
    work->trackLoop = 0;
    work->work.enabled = 1;
}
GUEST_ROUTINE(StartFighterTrackWork);

void UpdateChild3DriftWork(GuestPtr<DriftCameraWork> work) {
    NodePtr node = CameraGetChild(MainCameraController(), 3);
    if (work->driftMode != 2) return;
    if (node) CameraSetLookAtOffset(node, work->driftVector[0], work->driftVector[1], work->driftVector[2]);
    const CameraWorkImageData& k = g_cameraWorkImageData;
    if (static_cast<float>(work->driftVector[1]) < k.driftLimit)
        work->driftVector[1] = static_cast<float>(work->driftVector[1]) + k.driftStep;
}
GUEST_ROUTINE(UpdateChild3DriftWork);

void UpdateFighterMidpointWork(GuestPtr<MidpointCameraWork> work) {
    const CameraWorkImageData& k = g_cameraWorkImageData;
    if (work->work.enabled == 0) return;
    GuestAddress nodeAddress =
        CallVirtual<GuestAddress>(ActiveCameraController().Address(), kControllerSlotGetClassOneNode, 7);
    NodePtr node(nodeAddress);
    GuestPtr<FighterRecord> f0 = Fighter(0), f1 = Fighter(1);
    for (int i = 0; i < 3; ++i) {
        float mid = (static_cast<float>(f0->position[i]) + static_cast<float>(f1->position[i])) * 0.5f;
        float p = work->followPoint[i];
        float d = mid - p;
        if (std::fabs(d) > k.midpointDeadZone) work->followPoint[i] = std::fmaf(d, k.midpointFollowRate, p);
    }
    if (!node) return;
    if (work->pitchClampOn != 0) {
        float p = CameraGetTargetPitch(node);
        if (!(p > k.midpointPitchMin)) p = k.midpointPitchMin;
        if (!(p < k.midpointPitchMax)) p = k.midpointPitchMax;
        CameraSetTargetPitch(node, p);
        float y = work->followPoint[1];
        if (!(y > k.midpointDeadZone)) y = k.midpointDeadZone;
        y = y < k.midpointHeightMax ? y : k.midpointHeightMax;
        work->followPoint[1] = y;
    }
    if (work->distanceLimitsOn != 0) {
        float nearest = std::fmaf(static_cast<float>(f0->framingExtent), 0.5f, k.midpointNearMargin);
        float d = CameraGetTargetDistance(node);
        CameraSetDistanceMin(node, d < nearest ? d : nearest);
        CameraSetDistanceMax(node, d > k.midpointFarFloor ? d : k.midpointFarFloor);
    }
    CallVirtual<void>(node.Address(), kSlotSetTargetLookAt, static_cast<float>(work->followPoint[0]),
                      static_cast<float>(work->followPoint[1]), static_cast<float>(work->followPoint[2]));
}
GUEST_ROUTINE(UpdateFighterMidpointWork);

// ---- routines of camera works written elsewhere ----------------------------------------------

GUEST_PENDING_AT(0x820ED968, SetupCharacterSceneCamera, ());

}  // namespace game::camera
