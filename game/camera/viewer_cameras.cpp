// The viewer and tracking camera tasks and their shots.
#include "game/camera/viewer_cameras.h"

#include <algorithm>
#include <cmath>

#include "game/camera/blend_set.h"
#include "game/camera/camera_classes.h"
#include "game/camera/camera_controller.h"
#include "game/camera/camera_work.h"
#include "game/fight/records/fighter_records.h"
#include "game/fight/records/game_state_fields.h"
#include "game/flow/match_records.h"
#include "game/flow/scene_records.h"
#include "game/framework/task.h"
#include "game/input/pad_state.h"
#include "game/opponent/side_test.h"

namespace game::camera {

namespace {

using fight::FighterRecord;
using framework::Float4;
using framework::TaskNode;

constexpr int32_t kPitchPickFrames = 481, kFollowPickFrames = 301, kYawPickFrames = 421;
constexpr int32_t kViewerYawRest = 240, kTrackingYawRest = 300;
constexpr int32_t kFullRatesFrames = 60;
constexpr int32_t kTallCharacter = 24, kFocusBone = 3;
constexpr uint32_t kBoneMatrixBytes = 64;
constexpr uint32_t kNudgeYawUp = 0x400, kNudgeYawDown = 0x800, kNudgePitchDown = 0x1000, kNudgePitchUp = 0x2000;

const ViewerCameraImageData& K() { return g_viewerCameraImageData; }
ControllerPtr Active() { return ActiveCameraController(); }
NodePtr Node(int32_t slot) {
    ControllerPtr c = Active();
    return c ? NodePtr(GetClassOneNode(c.Address(), slot)) : NodePtr();
}
NodePtr Fight() {
    ControllerPtr c = Active();
    return c ? CameraGetChild(c, 0) : NodePtr();
}
void BindNone(NodePtr node) {
    if (node) CallVirtual<void>(node.Address(), kSlotBindInput, GuestAddress{0});
}
void BindBlendSetNone() {
    if (ControllerPtr c = Active()) BlendSetBindInput(c->blendSet, 0);
}
void SetLookAt(NodePtr node, float x, float y, float z) {
    if (node) CallVirtual<void>(node.Address(), kSlotSetTargetLookAt, x, y, z);
}
void Select(int32_t child) {
    if (ControllerPtr c = Active()) SelectCameraChildNoReset(c, child);
}
GuestPtr<FighterRecord> ControllingFighter() {
    return GuestPtr<FighterRecord>(flow::GetGameState()->controllingPlayer);
}
// The pad record of a sign-extended pad byte; none outside the records (the
// console read the block before them).
GuestAddress PadBits(int32_t pad) {
    if (pad < 0 || pad >= int32_t(input::kPadSlotCount)) return 0;
    GuestPtr<input::PadInputRecord> record = flow::BlockPadRecord(pad);
    return record ? record.Address() : 0u;
}
float Min(float a, float b) { return a < b ? a : b; }
float Max(float a, float b) { return a > b ? a : b; }

}  // namespace

Float4 CameraFocusPoint(GuestAddress fighter) {
    if (fighter == 0) return Float4{0.0f, K().reach, 0.0f, 1.0f};
    GuestPtr<FighterRecord> f(fighter);
    if (f->characterId == kTallCharacter && f->boneMatrices != 0u) {
        const GuestAddress row = f->boneMatrices + kBoneMatrixBytes * kFocusBone + 48;
        return Float4{LoadFloat(row), LoadFloat(row + 4), LoadFloat(row + 8), 1.0f};
    }
    return Float4{f->position[0], f->position[1], f->position[2], 1.0f};
}

// ---- the shots ----

void CopyFightCameraToSlotSeven() {
    NodePtr fight = Fight(), seven = Node(7);
    if (!fight || !seven) return;
    const float pitch = CameraGetTargetPitch(fight), yaw = CameraGetTargetYaw(fight), roll = CameraGetTargetRoll(fight);
    const float distance = CameraGetTargetDistance(fight);
    const float x = CameraGetTargetLookAtX(fight), y = CameraGetTargetLookAtY(fight), z = CameraGetTargetLookAtZ(fight);
    seven = Node(7);
    CameraSetTargetPitch(seven, pitch);
    CameraSetTargetYaw(seven, yaw);
    CameraSetTargetRoll(seven, roll);
    CameraSetTargetDistance(seven, distance);
    CameraSetTargetLookAtX(seven, x);
    CameraSetTargetLookAtY(seven, y);
    SetObjectFloat76(seven.Address(), z);
    CameraSetRates(seven, 1.0f);
}
GUEST_ROUTINE(CopyFightCameraToSlotSeven);

void UpdateViewerCameraShot(GuestPtr<ViewerCameraWork> w) {
    const ViewerCameraImageData& k = K();
    NodePtr fight = Fight(), node = Node(5);
    // Without the child-5 node there is no shot to compose (the console used
    // the node untested).
    if (!node) return;
    CameraSetRates(node, 0.5f);
    const int32_t p = w->pitchTimer;
    if (w->pitchTimer >= kPitchPickFrames)
        w->pitchTimer = 0, w->pitchPick = CallRegistered<&opponent::RandomIntRoundRobin>(int32_t{2});
    if (w->followTimer >= kFollowPickFrames)
        w->followTimer = 0, w->followPick = CallRegistered<&opponent::RandomIntRoundRobin>(int32_t{3});
    if (w->yawTimer >= kYawPickFrames) {
        const int32_t v = CallRegistered<&opponent::RandomIntRoundRobin>(int32_t{3});
        w->yawPick = v;
        w->yawTimer = v == 0 ? kViewerYawRest : 0;
    }
    GuestPtr<FighterRecord> f0 = fight::GetFighterRecord(0), f1 = fight::GetFighterRecord(1);
    if (f0->byteVariables[50] != 0 && w->followPick == 1) w->followPick = 3;
    else if (f1->byteVariables[50] != 0 && w->followPick == 2) w->followPick = 3;
    if (w->pitchPick == 0 || w->pitchPick == 1) {
        if (p < kPitchPickFrames) {
            w->ramp = Min(w->ramp + k.rampStep, k.rampCap);
            CameraSetAngleRate(node, w->ramp);
        } else {
            CameraSetRates(node, k.pickRates);
            w->ramp = 0.0f;
        }
        CameraSetTargetPitch(node, w->pitchPick == 0 ? k.pitch0 : k.pitch1);
    }
    const int32_t follow = w->followPick;
    if (follow >= 0 && follow <= 2) {
        float target[3];
        for (int a = 0; a < 3; ++a) {
            const float x0 = f0->position[a], x1 = f1->position[a];
            target[a] = follow == 0 ? (x0 + x1) * 0.5f : follow == 1 ? x0 : x1;
        }
        for (int a = 0; a < 3; ++a) {
            const float d = target[a] - w->look[a];
            if (std::fabs(d) > k.rampCap) w->look[a] = std::fma(d, k.follow, float(w->look[a]));
        }
        const float lo = follow == 0 ? k.lookYMin : 1.0f;
        w->look[1] = std::clamp<float>(w->look[1], lo, k.lookYMax);
        const float framing = f0->framingExtent;
        const float h = follow == 0 ? framing * 0.5f + k.reach : 0.5f + framing;
        const float dist = CameraGetTargetDistance(node);
        CameraSetDistanceMin(node, Min(dist, h));
        CameraSetDistanceMax(node, Max(dist, k.distanceFloor));
    }
    if (follow >= 0 && follow <= 3) SetLookAt(node, w->look[0], w->look[1], w->look[2]);
    if (w->yawPick == 1) CameraAddTargetYaw(node, k.yaw1);
    else if (w->yawPick == 2) CameraAddTargetYaw(node, k.yaw2);
    if (fight) CameraSetTargetDistance(node, CameraGetTargetDistance(fight) + k.lookYMin);
}
GUEST_ROUTINE(UpdateViewerCameraShot);

void AimTrackingCamerasAtFighter(GuestAddress) {
    const ViewerCameraImageData& k = K();
    CameraTaskStateWords& t = GetCameraStateWords()->tracking;
    t.restart = 1;
    t.rates = 0.0f;
    for (int32_t slot : {7, 5}) {
        NodePtr node = Node(slot);
        if (!node) continue;
        CameraSetRates(node, 1.0f);
        CameraSetTargetAngles(node, k.trackPitch, 0.0f, 0.0f);
    }
    const Float4 focus = CameraFocusPoint(ControllingFighter().Address());
    SetLookAt(Node(7), focus.x, focus.y, focus.z);
    SetLookAt(Node(5), focus.x, focus.y, focus.z);
}
GUEST_ROUTINE_AT(0x820EFAD8, AimTrackingCamerasAtFighter);

void UpdateTrackingCameraShot(GuestPtr<TrackingCameraWork> w) {
    const ViewerCameraImageData& k = K();
    NodePtr node = Node(5);
    if (w->pitchTimer >= kPitchPickFrames)
        w->pitchTimer = 0, w->pitchPick = CallRegistered<&opponent::RandomIntRoundRobin>(int32_t{2});
    if (w->yawTimer >= kYawPickFrames) {
        const int32_t v = CallRegistered<&opponent::RandomIntRoundRobin>(int32_t{3});
        w->yawPick = v;
        w->yawTimer = v == 0 ? kTrackingYawRest : 0;
    }
    if (!node) return;
    if (w->pitchPick == 0) CameraSetRates(node, k.rampCap), CameraSetTargetPitch(node, k.pitch0);
    else if (w->pitchPick == 1) CameraSetRates(node, k.rampCap), CameraSetTargetPitch(node, k.trackPitch1);
    if (w->yawPick == 1) CameraAddTargetYaw(node, k.trackYaw1);
    else if (w->yawPick == 2) CameraAddTargetYaw(node, k.trackYaw2);
    CameraSetTargetDistance(node, k.lookYMax);
    const Float4 focus = CameraFocusPoint(ControllingFighter().Address());
    SetLookAt(node, focus.x, focus.y, focus.z);
    if (w->ratesTimer < kFullRatesFrames) CameraSetRates(node, 1.0f);
}
GUEST_ROUTINE(UpdateTrackingCameraShot);

void ApplyCameraNudgeInput(NodePtr node, GuestAddress bitsWord) {
    if (!node) return;
    const ViewerCameraImageData& k = K();
    const uint32_t bits = bitsWord != 0 ? Load32(bitsWord) : 0u;
    CameraSetDistanceSpeed(node, float(double(CameraGetDistanceSpeed(node)) * k.decay));
    float s = CameraGetYawSpeed(node);
    if ((bits & (kNudgeYawUp | kNudgeYawDown)) == 0) {
        CameraSetYawSpeed(node, 0.0f);
    } else {
        if (bits & kNudgeYawUp) s = Min(Max(s, 0.0f) + k.yaw1, k.speedMax), CameraSetYawSpeed(node, s);
        if (bits & kNudgeYawDown) s = Max(Min(s, 0.0f) - k.yaw1, k.speedMin), CameraSetYawSpeed(node, s);
    }
    float q = CameraGetPitchSpeed(node);
    if ((bits & (kNudgePitchDown | kNudgePitchUp)) == 0) {
        CameraSetPitchSpeed(node, q * 0.5f);
    } else {
        if (bits & kNudgePitchDown) q = Max(Min(q, 0.0f) - k.yaw1, k.speedMin), CameraSetPitchSpeed(node, q);
        if (bits & kNudgePitchUp) q = Min(Max(q, 0.0f) + k.yaw1, k.speedMax), CameraSetPitchSpeed(node, q);
    }
}
GUEST_ROUTINE(ApplyCameraNudgeInput);

// ---- the viewer camera task ----

void StartViewerCameraTask(GuestAddress fighter) {
    if (GetCameraStateWords()->viewer.running != 0) return;
    GuestPtr<TaskNode> node =
        framework::SpawnTask(framework::Scheduler()->current, 0, 0, 0, GUEST_ADDRESS_OF(ViewerCameraTaskStart),
                             GUEST_ADDRESS_OF(UpdateViewerCameraTask), GUEST_ADDRESS_OF(ViewerCameraTaskEnd));
    if (!node) return;
    node->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    GuestPtr<ViewerCameraWork> w = ViewerCameraWorkOf(node);
    w->pad = fighter != 0 ? int32_t(GuestPtr<FighterRecord>(fighter)->padNumber) : -1;
    for (be<float>& c : w->look) c = 0.0f;
    w->pitchPick = 0, w->followPick = 0, w->yawPick = 0, w->ramp = 0.0f;
    w->pitchTimer = 0, w->followTimer = 0, w->yawTimer = 0, w->age = 0;
}
GUEST_ROUTINE_AT(0x820EF228, StartViewerCameraTask);

void UpdateViewerCameraTask() {
    const ViewerCameraImageData& k = K();
    GuestPtr<ViewerCameraWork> w = ViewerCameraWorkOf(framework::Scheduler()->current);
    NodePtr child0 = Fight(), node5 = Node(5), node7 = Node(7);
    if (*CameraCommandId() != kViewerCameraCommand) return;
    CameraTaskStateWords& v = GetCameraStateWords()->viewer;
    if (v.requestedPhase != v.appliedPhase || v.restart != 0) {
        switch (v.requestedPhase) {
            case 0:
                Select(0);
                break;
            case 1:
                Select(5);
                BindNone(node5);
                UpdateViewerCameraShot(w);
                break;
            case 2:
                v.rates = 1.0f;
                Select(7);
                BindNone(node7);
                CopyFightCameraToSlotSeven();
                break;
            default:
                break;
        }
        v.appliedPhase = v.requestedPhase;
        v.restart = 0;
    }
    const int32_t phase = v.requestedPhase;
    if (fight::GameHoldWord() != 0) {
        if (phase == 1 && node5) {
            CameraSetRates(node5, 0.0f);
            CameraSetAngleSpeeds(node5, 0.0f, 0.0f, 0.0f);
            CameraSetAngleAccels(node5, 0.0f, 0.0f, 0.0f);
        } else if (phase == 2) {
            BindBlendSetNone();
            if (node7) CameraSetAngleSpeeds(node7, 0.0f, 0.0f, 0.0f);
        }
    } else {
        UpdateViewerCameraShot(w);
        if (phase == 2 && node7) {
            v.rates = Min(v.rates + k.rateStep, 1.0f);
            CameraSetRates(node7, v.rates);
            if (w->age <= kFullRatesFrames - 1) CameraSetRates(node7, 1.0f);
            ApplyCameraNudgeInput(node7, PadBits(w->pad));
            BindBlendSetNone();
            CameraSetTargetLookAtY(node7, Max(CameraGetTargetLookAtY(node7), 1.0f));
            if (child0) {
                const float d = CameraGetTargetDistance(child0);
                CameraSetDistanceMax(node7, d + k.distanceMargin);
                CameraSetDistanceMin(node7, d - 0.5f);
            }
            CameraSetPitchMax(node7, k.pitchMax);
            CameraSetPitchMin(node7, k.pitchMin);
        }
        w->pitchTimer = w->pitchTimer + 1, w->followTimer = w->followTimer + 1, w->yawTimer = w->yawTimer + 1;
    }
    w->age = w->age + 1;
}
GUEST_ROUTINE(UpdateViewerCameraTask);

void RestartViewerCamera() {
    CameraTaskStateWords& v = GetCameraStateWords()->viewer;
    v.rates = 0.0f;
    v.restart = 1;
    CopyFightCameraToSlotSeven();
}
GUEST_ROUTINE_AT(0x820EEED8, RestartViewerCamera);

// ---- the tracking camera task ----

void StartTrackingCameraTask(GuestAddress fighter) {
    if (GetCameraStateWords()->tracking.running != 0) return;
    GuestPtr<TaskNode> node =
        framework::SpawnTask(framework::Scheduler()->current, 0, 0, 0, GUEST_ADDRESS_OF(TrackingCameraTaskStart),
                             GUEST_ADDRESS_OF(UpdateTrackingCameraTask), GUEST_ADDRESS_OF(TrackingCameraTaskEnd));
    if (!node) return;
    node->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    GuestPtr<TrackingCameraWork> w = TrackingCameraWorkOf(node);
    w->pad = fighter != 0 ? int32_t(GuestPtr<FighterRecord>(fighter)->padNumber) : -1;
    for (be<float>& c : w->look) c = 0.0f;
    w->pitchPick = 0, w->yawPick = 0, w->pitchTimer = 0, w->yawTimer = 0, w->ratesTimer = 0;
}
GUEST_ROUTINE_AT(0x820EF838, StartTrackingCameraTask);

void UpdateTrackingCameraTask() {
    const ViewerCameraImageData& k = K();
    GuestPtr<TaskNode> current = framework::Scheduler()->current;
    GuestPtr<TrackingCameraWork> w = TrackingCameraWorkOf(current);
    NodePtr node5 = Node(5), node7 = Node(7);
    GuestPtr<FighterRecord> f = ControllingFighter();
    const bool tall = f && f->characterId == kTallCharacter;
    if (*CameraCommandId() != kTrackingCameraCommand) {
        current->command = framework::kTaskCommandEnd;
        return;
    }
    CameraTaskStateWords& t = GetCameraStateWords()->tracking;
    if (t.requestedPhase != t.appliedPhase || t.restart != 0) {
        switch (t.requestedPhase) {
            case 0:
                Select(3);
                break;
            case 1:
                Select(5), BindNone(node5);
                break;
            case 2:
                Select(7), BindNone(node7);
                break;
            default:
                break;
        }
        t.appliedPhase = t.requestedPhase;
        t.restart = 0;
        w->ratesTimer = 0;
    }
    const Float4 focus = CameraFocusPoint(f.Address());
    const float target[3] = {focus.x, focus.y, focus.z};
    for (int a = 0; a < 3; ++a) {
        const float d = target[a] - w->look[a];
        if (std::fabs(d) > k.trackPitch) w->look[a] = std::fma(d, k.follow, float(w->look[a]));
    }
    if (node7) CameraSetTargetPitch(node7, Min(Max(CameraGetTargetPitch(node7), k.pitchMin), k.pitchTop));
    float y = Max(w->look[1], k.lookYMin);
    if (!tall) y = Min(y, k.lookYMax);
    w->look[1] = y;
    if (node7) {
        const float d = CameraGetTargetDistance(node7);
        CameraSetDistanceMin(node7, Min(d, 0.5f));
        CameraSetDistanceMax(node7, Max(d, k.farFloor));
        SetLookAt(node7, w->look[0], w->look[1], w->look[2]);
    }
    const int32_t phase = t.requestedPhase;
    if (fight::GameHoldWord() != 0) {
        if (phase == 1 && node5) {
            CameraSetRates(node5, 0.0f);
            CameraSetAngleSpeeds(node5, 0.0f, 0.0f, 0.0f);
            CameraSetAngleAccels(node5, 0.0f, 0.0f, 0.0f);
            CameraSetTargetDistance(node5, k.lookYMax);
        } else if (phase == 2) {
            BindBlendSetNone();
            if (node7) {
                CameraSetRates(node7, 0.0f);
                CameraSetAngleSpeeds(node7, 0.0f, 0.0f, 0.0f);
                CameraSetAngleAccels(node7, 0.0f, 0.0f, 0.0f);
                CameraSetDistanceSpeed(node7, 0.0f);
            }
        }
    } else {
        UpdateTrackingCameraShot(w);
        if (phase == 1) {
            BindBlendSetNone();
            BindNone(node5);
        } else if (phase == 2 && node7) {
            ApplyCameraNudgeInput(node7, PadBits(w->pad));
            BindBlendSetNone();
            t.rates = Min(t.rates + k.rateStep, 1.0f);
            CameraSetRates(node7, t.rates);
            if (w->ratesTimer <= kFullRatesFrames - 1) CameraSetRates(node7, 1.0f);
            if (!tall) CameraSetTargetLookAtY(node7, Max(CameraGetTargetLookAtY(node7), k.lookFloor));
            CameraSetDistanceMax(node7, k.freeFar);
            CameraSetDistanceMin(node7, k.reach);
            CameraSetPitchMax(node7, k.pitchMax);
            CameraSetPitchMin(node7, k.rateStep);
        }
        w->pitchTimer = w->pitchTimer + 1, w->yawTimer = w->yawTimer + 1;
    }
    w->ratesTimer = w->ratesTimer + 1;
}
GUEST_ROUTINE(UpdateTrackingCameraTask);

}  // namespace game::camera
