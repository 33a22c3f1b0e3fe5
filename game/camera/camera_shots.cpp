// Shots around a fighter: the shot start, the orbit shot and the fighter shot.
#include "game/camera/camera_shots.h"

#include <cmath>
#include <cstring>

#include "game/camera/camera_classes.h"
#include "game/camera/camera_controller.h"
#include "game/camera/camera_tracks.h"
#include "game/camera/camera_work.h"
#include "game/camera/directed_works.h"
#include "game/camera/fight_camera.h"
#include "game/records/game_state.h"
#include "game/framework/game_state_fields.h"
#include "game/framework/offset_table.h"
#include "game/input/pad_state.h"
#include "game/input/rumble.h"
#include "game/camera/view_sides.h"
#include "game/platform/mersenne_twister.h"
#include "game/records/fighter_record.h"
#include "game/framework/math/math_scalar.h"

namespace game::camera {

namespace {

using fight::FighterRecord;

using framework::GameHoldWord;
int32_t GameHoldWordOrFlags() { return framework::GetFieldAt32OrFlags(flow::kSceneKindWordAddress); }

NodePtr ClassOneNode(int32_t slot) { return NodePtr(GetClassOneNode(MainCameraController().Address(), slot)); }

void ZeroAllWeights() {
    for (int32_t i = 0; i < 8; ++i) SetCameraChildWeight(MainCameraController(), i, 0.0f);
}

int32_t WholeFrames(float frames) { return ConvertToS32Saturating(static_cast<double>(frames)); }

// The size of an entry of the subject's camera-track block as its own offset
// table gives it (0 for a reversed entry).
uint32_t EntrySize(GuestAddress block, int32_t index) {
    const GuestAddress word = block + 4 + 4 * static_cast<uint32_t>(index);
    const uint32_t begin = Load32(word), end = Load32(word + 4);
    return end < begin ? 0 : end - begin;
}

}  // namespace

// ---- the fighter-shot picker ---------------------------------------------------------------

namespace {

// Entry `index` of a block of `size` bytes, its table words and its bytes
// inside the block; false otherwise.
bool CheckedEntry(GuestAddress block, uint32_t size, int32_t index, uint32_t& begin, uint32_t& bytes) {
    framework::OffsetTableEntry e;
    if (framework::LocateOffsetTableEntry(block, size, index, e) != framework::OffsetTableStatus::kOk) return false;
    begin = e.address - block;
    bytes = e.size;
    return true;
}

}  // namespace

bool CheckFighterShotBlock(GuestAddress block, uint32_t size) {
    uint32_t shotsAt, shotBytes, groupsAt, groupBytes;
    if (!CheckedEntry(block, size, 0, shotsAt, shotBytes) || !CheckedEntry(block, size, 1, groupsAt, groupBytes))
        return false;
    if (groupBytes < 4) return false;
    const GuestAddress groups = block + groupsAt;
    const uint32_t highest = Load16(groups + 2);
    for (uint32_t g = 0; g <= highest; ++g) {
        if (uint64_t{40} * g + 26 > groupBytes) return false;
        const uint32_t n = Load16(groups + 40 * g + 24);
        if (uint64_t{40} * g + 32 + 2ull * n > groupBytes) return false;
        for (uint32_t r = 0; r < n; ++r) {
            const uint32_t s = Load16(groups + 40 * g + 32 + 2 * r);
            if (s == kNoShotNumber) continue;
            if ((uint64_t{s} + 1) * kShotRecordSize > shotBytes) return false;
            uint32_t keysAt, keyBytes;
            if (!CheckedEntry(block, size, 2 + static_cast<int32_t>(s), keysAt, keyBytes)) return false;
            if (!CheckCameraTrackBlock(block + keysAt, keyBytes)) return false;
        }
    }
    return true;
}

void PickWorkCameraShot(GuestPtr<ShotCameraWork> work) {
    FightCameraPtr c0 = MainFightCameraChild(0);
    const uint32_t g = static_cast<uint32_t>(work->requestWord) >> 16;
    GuestPtr<FighterRecord> f = work->track.subject;
    work->track.trackMirror = 0;
    work->shotGroup = static_cast<int32_t>(g);
    // Departure: without a fight camera in child 0 there is no link to choose a side by,
    // and no subject means no shots: no shot is armed (the console read
    // child 0's fighter field whatever the slot held).
    if (!c0 || !f) {
        work->shotState = 4;
        return;
    }
    const GuestAddress block = f->cameraTrackBlock;
    if (!block) {
        work->shotState = 4;
        return;
    }
    const GuestAddress shots = framework::GetOffsetTableEntry(block, 0);
    const GuestAddress groups = framework::GetOffsetTableEntry(block, 1);
    const uint32_t shotBytes = EntrySize(block, 0), groupBytes = EntrySize(block, 1);
    work->shotTable = shots;
    work->groupTable = groups;
    // A group table too short for its own header or for group g's count
    // has no such group.
    if (groupBytes < 4 || g > Load16(groups + 2) || 40 * g + 26 > groupBytes) {
        work->shotState = 4;
        return;
    }
    work->track.trackLoop = 0;
    work->track.trackKind = 1;
    work->track.layoutWord = 3;
    work->track.trackChild = 2;
    const uint32_t n = Load16(groups + 40 * g + 24);
    const bool linked = c0->fighterA.Address() == f.Address();
    uint32_t s = kNoShotNumber;
    bool fits = false;
    // Departure: a group of no choices draws nothing (the console divided by zero and
    // took the draw unreduced); a shot whose record, choice or keys lie
    // outside the block counts as no shot.
    for (uint32_t draw = 0; n != 0 && draw < kPickDraws; ++draw) {
        const uint32_t r = platform::RandomIntBelow(n);
        work->drawnChoice = static_cast<int32_t>(r);
        const uint32_t choiceAt = 40 * g + 32 + 2 * r;
        s = choiceAt + 2 <= groupBytes ? Load16(groups + choiceAt) : kNoShotNumber;
        if (s == kNoShotNumber || (uint64_t{s} + 1) * kShotRecordSize > shotBytes ||
            EntrySize(block, 2 + static_cast<int32_t>(s)) < kCameraTrackSegmentHeaderSize) {
            s = kNoShotNumber;
            continue;
        }
        const uint32_t x = Load16(shots + kShotRecordSize * s + 52);
        const uint32_t w = Load16(shots + kShotRecordSize * s + 54);
        int32_t side = -1;
        if (linked) {
            if (x == 0) side = 0;
            else if (x == 1 && w == 1) side = 1;
        } else {
            if (x == 1) side = 0;
            else if (x == 0 && w == 1) side = 1;
        }
        if (side >= 0) {
            work->track.trackMirror = side;
            fits = true;
            break;
        }
    }
    if (s == kNoShotNumber || !fits) {
        work->shotState = 4;
        return;
    }
    const GuestAddress keys = framework::GetOffsetTableEntry(block, 2 + static_cast<int32_t>(s));
    GuestPtr<PermanentCameraWork> p = PermanentCameraWorkBody();
    p->trackHeader = 0;
    p->trackData = keys;
    work->fadeInFrames = static_cast<float>(Load16(shots + kShotRecordSize * s + 56));
    work->track.work.time = 0.0f;
    work->fadeOutFrames = static_cast<float>(Load16(shots + kShotRecordSize * s + 58));
    work->track.work.stepCounter = 0;
    work->track.trackBlock = p->trackData;
    work->shotState = 0;
    work->endTime = static_cast<float>(Load16(keys + 4));
}
GUEST_ROUTINE(PickWorkCameraShot);

// ---- the shot start and the orbit shot's set-up ----------------------------------------------

void StartCameraWorkShot(GuestPtr<ShotCameraWork> work, float value) {
    const CameraShotImageData& k = g_cameraShotImageData;
    if (GetCameraStateWords()->cameraShotBlock != 0 || *CameraCommandId() == 17) return;
    const uint32_t m = static_cast<uint32_t>(work->requestWord) & 0x8003u;
    work->track.work.enabled = 1;
    GetCameraStateWords()->shotCameraActive = 1;
    if (m == 0x8003u) {
        input::StopPadVibration();
        if (value * k.modeScale < k.modeLimit) {
            PickWorkCameraShot(work);
            work->shotMode = 1;
        } else {
            SetupOrbitShot(work);
            work->shotMode = 0;
        }
    } else if (m == 0x8001u) {
        PickWorkCameraShot(work);
        work->shotMode = 1;
    } else {
        SetupOrbitShot(work);
        work->shotMode = 0;
    }
}
GUEST_ROUTINE(StartCameraWorkShot);

namespace {

// Draws one value for a group whose bits are all clear.
void CompleteGroup(uint32_t& request, uint32_t mask, uint32_t first, uint32_t choices) {
    if ((request & mask) != 0) return;
    request |= first << platform::RandomIntBelow(choices);
}

}  // namespace

void SetupOrbitShot(GuestPtr<ShotCameraWork> work) {
    const CameraShotImageData& k = g_cameraShotImageData;
    for (auto& w : work->scratch) w = 0;
    NodePtr node3 = ClassOneNode(3);
    if (node3) {
        CameraSetModeThree(node3);
        CameraSetFloorHeight(node3, 0.5f);
    }
    FightCameraPtr fight = MainFightCameraChild(0);
    GuestPtr<FighterRecord> subject = work->track.subject;
    // Departure: without a fight camera in child 0 (or without a subject) there is
    // nothing to take the shot from: no shot is armed (the console read
    // child 0's fighter field whatever the slot held).
    if (!fight || !subject) {
        work->shotState = 4;
        return;
    }
    NodePtr node0(fight.Address());
    const GuestAddress link = fight->fighterA.Address();
    const float p0 = CameraGetTargetPitch(node0), y0 = CameraGetTargetYaw(node0), d0 = CameraGetTargetDistance(node0);
    const float lx = CameraGetTargetLookAtX(node0), ly = CameraGetTargetLookAtY(node0),
                lz = CameraGetTargetLookAtZ(node0);
    work->sideFlag = subject.Address() != link ? 1 : 0;
    const uint32_t requested = work->requestWord;
    work->startPitch = p0;
    work->startYaw = y0;
    work->startDistance = d0;
    work->shotYaw = y0;
    work->shotPitch = 0.0f;
    work->shotDistance = 0.0f;
    uint32_t r = requested;
    uint32_t candidates[kOrbitShotPresetCount];
    uint32_t count = 0;
    if (r & 1u)
        for (uint32_t i = 0; i < kOrbitShotPresetCount; ++i)
            if (r & (2u << i)) candidates[count++] = i;
    if (count != 0) {
        const uint32_t c = candidates[platform::RandomIntBelow(count)];
        GetCameraShotWords()->orbitShotChoice = static_cast<int32_t>(c);
        r = Load32(kOrbitShotPresetsAddress + 4 * c);
    } else {
        // Departure: a preset request naming no preset completes as a plain one (the
        // console drew from no candidates).
        CompleteGroup(r, 0x1Eu, 0x2u, 4);
        CompleteGroup(r, 0x1E0u, 0x20u, 4);
        CompleteGroup(r, 0xE00u, 0x200u, 3);
        if ((r & 0x20u) == 0) CompleteGroup(r, 0xE000u, 0x2000u, 3);
        CompleteGroup(r, 0x70000u, 0x10000u, 3);
        if ((r & 0x2u) == 0) CompleteGroup(r, 0x180000u, 0x80000u, 2);
        CompleteGroup(r, 0xE00000u, 0x200000u, 2);
        CompleteGroup(r, 0x0F000000u, 0x1000000u, 4);
        CompleteGroup(r, 0x30000000u, 0x10000000u, 2);
        CompleteGroup(r, 0xC0000000u, 0x40000000u, 2);
        if (requested == 0 && (r & 0xC00000u) != 0 && (r & 0x90000u) != 0) r = (r & ~0xB0000u) | 0x20000u;
    }
    work->requestWord = r;
    be<uint32_t>* flags = GetCameraShotWords()->flagFields;
    flags[1] = r & 0x30000000u;
    flags[2] = r & 0xC0000000u;
    flags[3] = r & 0x1Eu;
    flags[4] = r & 0x1E0u;
    flags[5] = r & 0x0F000000u;
    flags[6] = r & 0x180000u;
    flags[7] = r & 0xE000u;
    flags[9] = r & 0x70000u;
    flags[10] = r & 0xE00u;
    flags[11] = r & 0xE00000u;
    work->pitchSpeed = 0.0f;
    work->yawSpeed = 0.0f;
    work->distanceRate = 0.0f;
    work->shotDistance = d0;
    if (r & 0x10000000u) work->instantStart = 0;
    if (r & 0x20000000u) work->instantStart = 1;
    if (r & 0x40000000u) work->instantEnd = 0;
    if (r & 0x80000000u) work->instantEnd = 1;
    if (r & 0x4u) work->pitchSpeed = k.pitchSpeed1;
    if (r & 0x8u) work->pitchSpeed = k.pitchSpeed2;
    if (r & 0x10u) work->pitchSpeed = k.pitchSpeed3;
    if (r & 0x40u) work->yawSpeed = k.pitchSpeed2;
    if (r & 0x80u) work->yawSpeed = k.yawSpeed2;
    if (r & 0x100u) work->yawSpeed = k.yawSpeed3;
    if (r & 0x200u) work->shotYaw = subject.Address() != link ? y0 + k.yawStep : y0 - k.yawStep;
    if (r & 0x800u) {
        GuestPtr<FighterRecord> linked(link);
        const bool same = linked && linked->fighterIndex == subject->fighterIndex;
        work->shotYaw =
            same ? static_cast<float>(work->shotYaw) + k.yawStep : static_cast<float>(work->shotYaw) - k.yawStep;
    }
    if (r & 0x10000u) work->shotPitch = p0 - k.pitchDrop;
    if (r & 0x40000u) work->shotPitch = p0 + k.pitchRise;
    if (r & 0x200000u) work->shotDistance = d0;
    if (r & 0x400000u) work->shotDistance = d0 + k.distanceStep;
    if (r & 0x800000u) work->shotDistance = k.fixedDistance;
    if (r & 0x1000000u) work->distanceRate = 0.0f;
    if (r & 0x2000000u) work->distanceRate = k.yawSpeed2;
    if (r & 0x4000000u) work->distanceRate = k.distanceRate2;
    if (r & 0x8000000u) work->distanceRate = k.distanceRate3;
    float d = work->shotDistance;
    d = d < k.maxDistance ? d : k.maxDistance;
    work->shotDistance = d > k.minDistance ? d : k.minDistance;
    work->pitchMin = k.pitchMin;
    work->pitchMax = k.pitchMax;
    float pitch = work->shotPitch;
    pitch = pitch > k.pitchMin ? pitch : k.pitchMin;
    work->shotPitch = pitch < k.pitchMax ? pitch : k.pitchMax;
    if (node3) {
        CameraSetTargetPitch(node3, work->shotPitch);
        CameraSetTargetYaw(node3, work->shotYaw);
        CameraSetTargetDistance(node3, work->shotDistance);
        CallVirtual<void>(node3.Address(), kSlotSetTargetLookAt, lx, ly, lz);
    }
    work->endTime = static_cast<float>(subject->slots[1].endFrame);
    work->track.work.time = 0.0f;
    work->shotState = static_cast<float>(work->endTime) < k.minShotLength ? 4 : 0;
}
GUEST_ROUTINE(SetupOrbitShot);

// ---- the orbit shot's update -----------------------------------------------------------------------

namespace {

enum class YawStep { kToward, kAway, kHalfTurn };

// The shot's yaw and its speed through a frame's motions: read from the work
// once, stepped on the host, written back once.
struct ShotYaw {
    float yaw;
    float speed;
    float start;
    bool sideFlag;
};

void StepShotYaw(ShotYaw& y, YawStep step, bool linked) {
    const float swing = step == YawStep::kHalfTurn ? 0.5f : g_cameraShotImageData.swing;
    bool up;
    switch (step) {
        case YawStep::kToward:
            up = linked;
            break;
        case YawStep::kAway:
            up = !linked;
            break;
        default:
            up = y.sideFlag;
            break;
    }
    if (up) {
        y.yaw = y.yaw + y.speed;
        if (y.yaw >= y.start + swing) y.speed = 0.0f;
    } else {
        y.yaw = y.yaw - y.speed;
        if (y.yaw <= y.start - swing) y.speed = 0.0f;
    }
}

// Keeps the fight camera's pair in the order the shot camera sees them, from
// the side test's answer (`first`: the view is on the positive side of the
// line from the subject's opponent to the subject).
[[gnu::always_inline]] inline void KeepFightSidesAs(FightCameraPtr fight, GuestPtr<FighterRecord> subject, bool first) {
    SetCameraLinkTarget(fight, first ? 1 : 0, subject);
    const GuestPtr<FighterRecord> other = fight::GetFighterRecord(first ? 1 : 0);
    FightCameraSetSides(fight, subject.Address() != other.Address() ? 1 : 0);
}

// KeepFightSidesAs after TestCameraSideOfFighters(subject, its opponent,
// child).
[[gnu::always_inline]] inline void KeepFightSides(FightCameraPtr fight, GuestPtr<FighterRecord> subject,
                                                  int32_t child) {
    KeepFightSidesAs(fight, subject, TestCameraSideOfFighters(subject, subject->opponent, child) == 0);
}

// The host view of a record the frame reads and writes many times; its
// address lies below the top range (the game image and heaps).
template <class T>
[[gnu::always_inline]] inline T& Near(GuestPtr<T> p) {
    return *reinterpret_cast<T*>(HostPtrLikelyLow(p.Address()));
}
// The address in slot `slot` of the class table at `table` (0 without a
// table), as VirtualSlotTarget reads it, through the same host view.
[[gnu::always_inline]] inline GuestAddress NearSlotTarget(GuestAddress table, uint32_t slot) {
    if (table == 0) return 0;
    uint32_t raw;
    std::memcpy(&raw, HostPtrLikelyLow(table + 4 * slot), sizeof raw);
    return ByteSwap(raw);
}

void ReleaseShot(ShotCameraWork& w) {
    w.shotMode = kNoShotMode;
    *CameraWorkFlags() = 0;
    PermanentCameraWorkBody()->orbitRunning = 0;
}

}  // namespace

void UpdateOrbitSweepMode(GuestPtr<ShotCameraWork> work) {
    GuestPtr<PermanentCameraWork> perm = PermanentCameraWorkBody();
    // The work's fields are read and written through one host view for the
    // whole frame (guest memory does not move), and the ones the frame steps
    // are kept on the host between their read and their write.
    ShotCameraWork& w = Near(work);
    int32_t state = w.shotState;
    if (Near(perm).orbitRunning == 0 || w.track.work.enabled == 0 || state == 4) return;
    const bool held = GameHoldWordOrFlags() != 0;
    // Children 3 (the orbit, class 1) and 0 (the fight camera, class 0 or 6)
    // through one read of the main controller and its blend set, as
    // ClassOneNode(3) and MainFightCameraChild(0) find them.
    const CameraController& mainView = Near(MainCameraController());
    const BlendSetPtr set = mainView.blendSet;
    if (!set) return;
    const CameraBlendSet& children = Near(set);
    const NodePtr orbit = children.children[3];
    if (!orbit || Near(orbit).classId != 1) return;
    CameraNode& orbitView = Near(orbit);
    const NodePtr child0 = children.children[0];
    const int32_t class0 = child0 ? static_cast<int32_t>(Near(child0).classId) : -1;
    FightCameraPtr fight = class0 == 0 || class0 == 6 ? FightCameraPtr(child0.Address()) : FightCameraPtr();
    GuestPtr<FighterRecord> subject = w.track.subject;
    // Departure: a running shot whose fight camera went away (a set-up cleared child 0)
    // ends: there is no view to hand back to or to keep the sides of (the
    // console wrote into whatever the slot held).
    if (!fight || !subject) {
        w.shotState = 4;
        ReleaseShot(w);
        return;
    }
    NodePtr fightNode(fight.Address());
    const bool linked = Near(fight).fighterA.Address() == subject.Address();
    const CameraNode& fightView = Near(fightNode);
    // A running shot's side test looks from the controller's class-1 node for
    // slot 3, which the usual operation answers with the orbit node itself,
    // and reads that node's position through its class table. With the usual
    // operations in place the position is read here, early; the test uses it
    // unless guest code ran in between (a replaced look-at setter), when it
    // takes the whole way again.
    const GuestAddress orbitTable = orbitView.vtable;
    bool sideRead = false;
    float sideX = 0.0f, sideZ = 0.0f;
    if (state == 1) {
        const GuestAddress mainTable = mainView.vtable;
        const GuestAddress pick = NearSlotTarget(mainTable, kControllerSlotGetClassOneNode);
        const GuestAddress getX = NearSlotTarget(orbitTable, kSlotGetPositionX);
        const GuestAddress getZ = NearSlotTarget(orbitTable, kSlotGetPositionZ);
        if (CallReachesDirectly<&GetClassOneNode>(pick) && CallReachesDirectly<&CameraGetPositionX>(getX) &&
            CallReachesDirectly<&CameraGetPositionZ>(getZ)) [[likely]] {
            sideRead = true;
            sideX = orbitView.position.x;
            sideZ = orbitView.position.z;
        }
    }
    // The distance first: its fused step is a library call, and nothing else
    // of the frame is held across it.
    float distance = w.shotDistance;
    const bool moving = !held && state == 1;
    const uint32_t f = moving ? static_cast<uint32_t>(w.requestWord) : 0u;
    if (moving && (f & 0x1000000u) == 0) {
        const double d = distance;
        distance = static_cast<float>(
            std::fma(static_cast<double>(w.startDistance) - d, static_cast<double>(w.distanceRate), d));
    }
    float pitch = w.shotPitch;
    ShotYaw yaw{w.shotYaw, w.yawSpeed, w.startYaw, w.sideFlag != 0};
    if (moving) {
        if (f & 0x80000u) pitch = pitch - w.pitchSpeed;
        if (f & 0x100000u) pitch = pitch + w.pitchSpeed;
        if (f & 0x400u) {
            if (f & 0x2000u) StepShotYaw(yaw, YawStep::kToward, linked);
            if (f & 0x4000u) StepShotYaw(yaw, YawStep::kAway, linked);
            if (f & 0x8000u) StepShotYaw(yaw, YawStep::kHalfTurn, linked);
        }
        if (f & 0x1000u) yaw.yaw = fightView.targetYaw;
        if (f & 0x200u) StepShotYaw(yaw, YawStep::kToward, linked);
        if (f & 0x800u) StepShotYaw(yaw, YawStep::kAway, linked);
        w.shotYaw = yaw.yaw;
        w.yawSpeed = yaw.speed;
        w.shotDistance = distance;
    }
    const float pitchMin = w.pitchMin, pitchMax = w.pitchMax;
    const float maxed = pitchMax < pitch ? pitchMax : pitch;
    const float clamped = pitchMin > maxed ? pitchMin : maxed;
    w.shotPitch = clamped;
    orbitView.targetPitch = clamped;
    orbitView.targetYaw = yaw.yaw;
    orbitView.targetDistance = distance;
    const float lookX = fightView.targetLookAt.x, lookY = fightView.targetLookAt.y, lookZ = fightView.targetLookAt.z;
    // CallVirtualDirect<&CameraSetTargetLookAt> on the table read above.
    const GuestAddress setLookAt = NearSlotTarget(orbitTable, kSlotSetTargetLookAt);
    if (CallReachesDirectly<&CameraSetTargetLookAt>(setLookAt)) [[likely]] {
        orbitView.targetLookAt.x = lookX;
        orbitView.targetLookAt.y = lookY;
        orbitView.targetLookAt.z = lookZ;
    } else {
        CallGuest<void>(setLookAt, orbit.Address(), lookX, lookY, lookZ);
        sideRead = false;
    }
    float time = w.track.work.time;
    if (GameHoldWord() == 0) {
        time = time + input::PadTime()->frameStepFactor;
        w.track.work.time = time;
    }
    state = w.shotState;
    if (time >= static_cast<float>(static_cast<int32_t>(w.startTime)) && state == 0) {
        if (subject->byteVariables[28] == 0) {
            w.shotState = 4;
            return;
        }
        w.shotState = 1;
        int32_t n = 30;
        if (w.instantStart != 0) {
            ZeroAllWeights();
            n = 1;
        }
        StartCameraFadeToChild(perm, 3, 0, n);
        return;
    }
    if (state == 1) {
        if (sideRead) [[likely]] {
            const FighterRecord& a = Near(subject);
            const FighterRecord& b = Near(GuestPtr<FighterRecord>(a.opponent));
            KeepFightSidesAs(
                fight, subject,
                SideOfFightersAt(sideX, sideZ, a.position[0], a.position[2], b.position[0], b.position[2]) == 0);
        } else {
            KeepFightSides(fight, subject, 3);
        }
    }
    const CameraShotImageData& k = g_cameraShotImageData;
    const float leave = static_cast<float>(w.endTime) - k.lead;
    if (time >= leave && state == 1) {
        w.shotState = 2;
        if (time == leave) {
            auto pos = [](NodePtr n, uint32_t slot) { return CallVirtual<float>(n.Address(), slot); };
            const float dx = pos(fightNode, kSlotGetPositionX) - pos(orbit, kSlotGetPositionX);
            const float dy = pos(fightNode, kSlotGetPositionY) - pos(orbit, kSlotGetPositionY);
            const float dz = pos(fightNode, kSlotGetPositionZ) - pos(orbit, kSlotGetPositionZ);
            const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
            auto turn = [](float a, float b) { return framework::FracF(framework::FracF(a) - framework::FracF(b)); };
            const float wp = turn(CameraGetTargetPitch(fightNode), CameraGetTargetPitch(orbit));
            const float wy = turn(CameraGetTargetYaw(fightNode), CameraGetTargetYaw(orbit));
            const float wr = turn(CameraGetTargetRoll(fightNode), CameraGetTargetRoll(orbit));
            if (std::fabs(CameraGetTargetDistance(fightNode) - d) < k.closeDistance && std::fabs(wp) < k.closePitch &&
                std::fabs(wy) < k.closeYaw && std::fabs(wr) < k.closeRoll)
                w.instantEnd = 0;
        }
        if (w.instantEnd == 0) StartCameraFadeToChild(perm, 0, 3, 30);
        state = w.shotState;
    }
    if (time > static_cast<float>(w.endTime) - 1.0f && state != 4) {
        if (w.instantEnd == 1) ZeroAllWeights();
        state = 4;
        w.shotState = 4;
        FightCameraAutoSides(fight);
        SetCameraChildWeight(MainCameraController(), 0, 1.0f);
        SetCameraChildWeight(MainCameraController(), 3, 0.0f);
    }
    if (state == 4) ReleaseShot(w);
}
GUEST_ROUTINE(UpdateOrbitSweepMode);

// ---- the fighter shot's update -------------------------------------------------------------------

void UpdateShotCameraWork(GuestPtr<ShotCameraWork> work) {
    if (GameHoldWordOrFlags() != 0) return;
    FightCameraPtr node0 = MainFightCameraChild(0);
    GuestPtr<PermanentCameraWork> perm = PermanentCameraWorkBody();
    if (*CameraWorkFlags() == 0) {
        if (work->shotState != 4) {
            work->shotState = 4;
            MainCameraController()->finishRamp = 0;
            StartChildWeightRamp(perm, work->track.trackChild, 0.0f, 15);
            StartChildWeightRamp(perm, 1, 0.0f, 15);
            StartChildWeightRamp(perm, 0, 1.0f, 15);
        }
        return;
    }
    if (perm->orbitRunning == 0 || work->shotState == 4) return;
    GuestPtr<FighterRecord> subject = work->track.subject;
    // A running shot whose fight camera went away ends (see the orbit shot).
    if (!node0 || !subject) {
        work->shotState = 4;
        ReleaseShot(*work);
        return;
    }
    StepCameraTrack(GuestPtr<TrackCameraWork>(work.Address()));
    GuestPtr<FighterRecord> opp = subject->opponent;
    if (static_cast<float>(work->track.work.time) == 0.0f) {
        for (int i = 0; i < 4; ++i)
            Store32(work.Address() + offsetof(ShotCameraWork, track.trackBase) + 4 * i,
                    Load32(opp.Address() + offsetof(FighterRecord, position) + 4 * i));
        work->track.trackYaw = static_cast<float>(opp->facingYaw);
        work->track.trackRefZ = 0.0f;
        work->track.trackRefX = 0.0f;
    }
    if (GameHoldWord() == 0) {
        opp = subject->opponent;
        work->track.trackRefX = (static_cast<float>(work->track.trackRefX) + opp->followLead[0]) - opp->drift[0];
        work->track.trackRefZ = (static_cast<float>(work->track.trackRefZ) + opp->followLead[1]) - opp->drift[2];
        work->track.trackRefY = static_cast<float>(work->track.trackRefY) - opp->drift[1];
    }
    if (GameHoldWord() == 0) AdvanceCameraTrackTime(GuestPtr<TrackCameraWork>(work.Address()));
    const float time = work->track.work.time;
    const int32_t child = work->track.trackChild;
    if (!(time < static_cast<float>(static_cast<int32_t>(work->startTime))) && work->shotState == 0) {
        if (subject->byteVariables[28] == 0) {
            work->shotState = 4;
            return;
        }
        work->shotState = 1;
        int32_t frames;
        if (work->instantStart != 0) {
            ZeroAllWeights();
            frames = 1;
        } else {
            frames = WholeFrames(work->fadeInFrames);
        }
        StartCameraFadeToChild(perm, child, 0, frames);
        return;
    }
    if (work->shotState == 1) KeepFightSides(node0, subject, child);
    if (!(time < static_cast<float>(work->endTime) - static_cast<float>(work->fadeOutFrames)) && work->shotState == 1) {
        work->shotState = 2;
        StartCameraFadeToChild(perm, 0, child, WholeFrames(work->fadeOutFrames));
    }
    if ((time > static_cast<float>(work->endTime) - 1.0f && work->shotState != 4) || work->shotState == 3) {
        if (work->instantEnd == 1 || work->shotState == 3) ZeroAllWeights();
        work->shotState = 4;
        FightCameraAutoSides(node0);
        SetCameraChildWeight(MainCameraController(), 0, 1.0f);
        SetCameraChildWeight(MainCameraController(), child, 0.0f);
    }
    if (work->shotState == 4) ReleaseShot(*work);
}
GUEST_ROUTINE(UpdateShotCameraWork);

}  // namespace game::camera
