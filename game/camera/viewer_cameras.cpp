// The viewer and tracking camera tasks and their shots.
#include "game/camera/viewer_cameras.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "game/camera/blend_set.h"
#include "game/camera/camera_classes.h"
#include "game/camera/camera_controller.h"
#include "game/camera/camera_work.h"
#include "game/camera/mounted_cameras.h"
#include "game/framework/task.h"
#include "game/input/pad_state.h"
#include "game/opponent/side_test.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/opponent/cpu_session.h"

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
// What the last pass of BindBlendSetNone read on this thread: the active
// controller, its set, the set's slots as they lie in guest memory, and each
// child's class table and what the table holds for binding input (as read and
// in host order). `whole` when the pass walked every slot of `slotsSet` and
// no child's input word lies over the slots (so that binding a child leaves
// the slots as they were read).
struct BindPassGuess {
    GuestAddress controller = 0, set = 0, slotsSet = 0;
    bool whole = false;
    uint32_t present = 0;
    uint32_t slotWords[kBlendSetChildCount] = {};
    GuestAddress children[kBlendSetChildCount] = {};
    uint32_t tableWords[kBlendSetChildCount] = {};
    GuestAddress tables[kBlendSetChildCount] = {};
    uint32_t targetWords[kBlendSetChildCount] = {};
    GuestAddress targets[kBlendSetChildCount] = {};
};
thread_local BindPassGuess t_bindPassGuess;

// `actual`, through the copy of it the last pass read when the two are equal
// (`guess` takes `actual` when not): the reads an address leads to then start
// at once instead of after the read before them, and still read what a walk
// of the addresses read. The empty statement keeps the compiler from putting
// `actual` back in place of the copy.
[[gnu::always_inline]] inline GuestAddress Guessed(GuestAddress actual, GuestAddress& guess) {
    GuestAddress known = guess;
    if (actual != known) [[unlikely]] {
        guess = actual;
        return actual;
    }
    asm("" : "+r"(known));
    return known;
}

// A word of guest memory as it lies there (guest byte order).
[[gnu::always_inline]] inline uint32_t WordAsStored(const uint8_t* at) {
    uint32_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// BlendSetBindInput with no input, every frame: the children's own
// operations are called directly while their class tables hold them (an
// ignoring one not at all); anything else goes through the table. Whether a
// call of each usual operation's address still reaches it is asked once per
// pass, and again after a call through the table (which may change what the
// tables answer). Each word of the walk (controller, set, slots, class table,
// its entry) is read where the walk reads it and compared with what the last
// pass read there; while they agree, the next address is the one the last
// pass found, and the set's slots are compared at once (again after a call
// through a table). At the first word that differs the walk goes on from
// that slot, reading each word and taking the address it holds.
void BindBlendSetNone() {
    BindPassGuess& guess = t_bindPassGuess;
    // The controller, its set, the nodes and their class tables lie below
    // the top range.
    const auto word = [](const uint8_t* at) -> GuestAddress { return ByteSwap(WordAsStored(at)); };
    const GuestAddress c = Guessed(Load32(kActiveCameraControllerAddress), guess.controller);
    if (c == 0) return;
    const GuestAddress set = Guessed(word(HostPtrLikelyLow(c) + offsetof(CameraController, blendSet)), guess.set);
    // A controller not yet bound to its set has no children to bind.
    if (set == 0) return;
    const GuestAddress ignoreAddress = kRegisteredEntry<&CameraIgnoreInput>.address;
    const GuestAddress padAddress = kRegisteredEntry<&PadCameraBindInput>.address;
    bool ignoreDirect = CallReachesDirectly<&CameraIgnoreInput>(ignoreAddress);
    bool padDirect = CallReachesDirectly<&PadCameraBindInput>(padAddress);
    const uint8_t* const slots = HostPtrLikelyLow(set) + offsetof(CameraBlendSet, children);
    const auto slotsAsRead = [&] { return std::memcmp(slots, guess.slotWords, sizeof guess.slotWords) == 0; };
    // What the child's class table answers: the operation to call, or the
    // usual ones' answers (true when done).
    const auto bind = [&](GuestAddress child, GuestAddress target) {
        if (ignoreDirect && target == ignoreAddress) return true;
        if (padDirect && target == padAddress) {
            PadCameraBindInput(NodePtr(child), 0);
            return true;
        }
        CallGuest<void>(target, child, GuestAddress{0});
        ignoreDirect = CallReachesDirectly<&CameraIgnoreInput>(ignoreAddress);
        padDirect = CallReachesDirectly<&PadCameraBindInput>(padAddress);
        return false;
    };
    uint32_t from = 0;
    if (guess.whole && guess.slotsSet == set && slotsAsRead()) {
        uint32_t present = guess.present;
        while (present != 0) {
            const uint32_t slot = uint32_t(std::countr_zero(present));
            present &= present - 1;
            const GuestAddress child = guess.children[slot];
            // VirtualSlotTarget, through the same view.
            const GuestAddress table = guess.tables[slot];
            if (WordAsStored(HostPtrLikelyLow(child)) != guess.tableWords[slot] ||
                (table != 0 && WordAsStored(HostPtrLikelyLow(table + 4 * kSlotBindInput)) != guess.targetWords[slot]))
                [[unlikely]] {
                from = slot;
                goto walk;
            }
            if (!bind(child, guess.targets[slot]) && !slotsAsRead()) {
                from = slot + 1;
                goto walk;
            }
        }
        return;
    }
walk:
    guess.whole = from == 0;
    guess.slotsSet = set;
    for (uint32_t slot = from; slot < kBlendSetChildCount; ++slot) {
        const uint32_t slotWord = WordAsStored(slots + 4 * slot);
        const GuestAddress child = ByteSwap(slotWord);
        guess.slotWords[slot] = slotWord;
        guess.children[slot] = child;
        if (child == 0) continue;
        // VirtualSlotTarget, through the same view.
        const uint32_t tableWord = WordAsStored(HostPtrLikelyLow(child));
        const GuestAddress table = ByteSwap(tableWord);
        const uint32_t targetWord = table != 0 ? WordAsStored(HostPtrLikelyLow(table + 4 * kSlotBindInput)) : 0u;
        const GuestAddress target = ByteSwap(targetWord);
        guess.tableWords[slot] = tableWord, guess.tables[slot] = table;
        guess.targetWords[slot] = targetWord, guess.targets[slot] = target;
        bind(child, target);
    }
    const GuestAddress slotsAt = set + offsetof(CameraBlendSet, children);
    guess.present = 0;
    for (uint32_t slot = 0; slot < kBlendSetChildCount; ++slot) {
        const GuestAddress child = guess.children[slot];
        if (child == 0) continue;
        guess.present |= 1u << slot;
        const GuestAddress written = child + offsetof(PadCamera, inputRecord);
        if (written - slotsAt + 3u < sizeof(guess.slotWords) + 3u) guess.whole = false;
    }
}
void SetLookAt(NodePtr node, float x, float y, float z) {
    if (node) CallVirtualDirect<&CameraSetTargetLookAt>(node.Address(), kSlotSetTargetLookAt, x, y, z);
}
void Select(int32_t child) {
    if (ControllerPtr c = Active()) SelectCameraChildNoReset(c, child);
}
GuestPtr<FighterRecord> ControllingFighter() {
    return GuestPtr<FighterRecord>(flow::GetGameState()->controllingPlayer);
}
// Departure: the pad record of a sign-extended pad byte; none outside the records (the
// console read the block before them).
GuestAddress PadBits(int32_t pad) {
    if (pad < 0 || pad >= int32_t(input::kPadSlotCount)) return 0;
    GuestPtr<input::PadInputRecord> record = input::BlockPadRecord(pad);
    return record ? record.Address() : 0u;
}
float Min(float a, float b) { return a < b ? a : b; }
float Max(float a, float b) { return a > b ? a : b; }

// Children 0, 5 and 7 of the active controller through one read of its
// blend set: child 0 whatever its class, 5 and 7 as Node answers them.
struct TaskNodes {
    NodePtr fight, five, seven;
};
TaskNodes FindTaskNodes() {
    TaskNodes n;
    const ControllerPtr c = Active();
    if (!c) return n;
    const BlendSetPtr set = c->blendSet;
    if (!set) return n;
    // The set and its nodes lie below the top range.
    const GuestPtr<CameraNode>* const children =
        reinterpret_cast<const CameraBlendSet*>(HostPtrLikelyLow(set.Address()))->children;
    auto classOne = [children](int32_t slot) {
        const NodePtr node = children[slot];
        return node && reinterpret_cast<const CameraNode*>(HostPtrLikelyLow(node.Address()))->classId == 1 ? node
                                                                                                           : NodePtr();
    };
    n.fight = children[0];
    n.five = classOne(5);
    n.seven = classOne(7);
    return n;
}

// The per-frame paths write the nodes through one host view each: what
// CameraSetRates and the limit setters store, without a call per field.
void Rates(CameraNode& n, float value) {
    n.auxRate = value;
    n.angleRate = value;
    n.followRate = value;
}

// CameraFocusPoint, inline for the tracking task's frame.
// (Fighter records lie below the top range.)
[[gnu::always_inline]] inline Float4 FocusPoint(GuestAddress fighter) {
    if (fighter == 0) return Float4{0.0f, g_viewerCameraImageData.reach, 0.0f, 1.0f};
    const FighterRecord& f = *reinterpret_cast<const FighterRecord*>(HostPtrLikelyLow(fighter));
    if (f.characterId == kTallCharacter && f.boneMatrices != 0u) {
        const GuestAddress row = f.boneMatrices + kBoneMatrixBytes * kFocusBone + 48;
        return Float4{LoadFloat(row), LoadFloat(row + 4), LoadFloat(row + 8), 1.0f};
    }
    return Float4{f.position[0], f.position[1], f.position[2], 1.0f};
}

// The nodes of a frame, read and written through their host views (nodes lie
// below the top range).
CameraNode& NodeView(NodePtr node) { return *reinterpret_cast<CameraNode*>(HostPtrLikelyLow(node.Address())); }

}  // namespace

Float4 CameraFocusPoint(GuestAddress fighter) { return FocusPoint(fighter); }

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

namespace {

// The viewer's shot on the nodes its task looked up this frame.
void ViewerShot(GuestPtr<ViewerCameraWork> w, NodePtr fight, NodePtr node) {
    const ViewerCameraImageData& k = g_viewerCameraImageData;
    // Departure: without the child-5 node there is no shot to compose (the console used
    // the node untested).
    if (!node) return;
    CameraNode& n = NodeView(node);
    Rates(n, 0.5f);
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
            n.angleRate = float(w->ramp);
        } else {
            Rates(n, k.pickRates);
            w->ramp = 0.0f;
        }
        n.targetPitch = w->pitchPick == 0 ? k.pitch0 : k.pitch1;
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
        const float dist = n.targetDistance;
        n.distanceLimits.min = Min(dist, h);
        n.distanceLimits.max = Max(dist, k.distanceFloor);
    }
    if (follow >= 0 && follow <= 3) SetLookAt(node, w->look[0], w->look[1], w->look[2]);
    if (w->yawPick == 1) n.targetYaw = n.targetYaw + k.yaw1;
    else if (w->yawPick == 2) n.targetYaw = n.targetYaw + k.yaw2;
    if (fight) n.targetDistance = fight->targetDistance + k.lookYMin;
}

// The tracking shot on the child-5 node its task looked up this frame.
// `focus` is the fighter's CameraFocusPoint this frame. Inline: the task runs
// it every frame.
[[gnu::always_inline]] inline void TrackingShot(TrackingCameraWork& w, NodePtr node, const Float4& focus) {
    const ViewerCameraImageData& k = g_viewerCameraImageData;
    if (w.pitchTimer >= kPitchPickFrames)
        w.pitchTimer = 0, w.pitchPick = CallRegistered<&opponent::RandomIntRoundRobin>(int32_t{2});
    if (w.yawTimer >= kYawPickFrames) {
        const int32_t v = CallRegistered<&opponent::RandomIntRoundRobin>(int32_t{3});
        w.yawPick = v;
        w.yawTimer = v == 0 ? kTrackingYawRest : 0;
    }
    if (!node) return;
    CameraNode& n = NodeView(node);
    if (w.pitchPick == 0) Rates(n, k.rampCap), n.targetPitch = k.pitch0;
    else if (w.pitchPick == 1) Rates(n, k.rampCap), n.targetPitch = k.trackPitch1;
    if (w.yawPick == 1) n.targetYaw = n.targetYaw + k.trackYaw1;
    else if (w.yawPick == 2) n.targetYaw = n.targetYaw + k.trackYaw2;
    n.targetDistance = k.lookYMax;
    SetLookAt(node, focus.x, focus.y, focus.z);
    if (w.ratesTimer < kFullRatesFrames) Rates(n, 1.0f);
}

}  // namespace

void UpdateViewerCameraShot(GuestPtr<ViewerCameraWork> w) { ViewerShot(w, Fight(), Node(5)); }
GUEST_ROUTINE(UpdateViewerCameraShot);

void AimTrackingCamerasAtFighter(GuestAddress) {
    const ViewerCameraImageData& k = g_viewerCameraImageData;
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
    TrackingShot(*w, Node(5), CameraFocusPoint(ControllingFighter().Address()));
}
GUEST_ROUTINE(UpdateTrackingCameraShot);

namespace {

// The nudge on the node's host view from the bits of the frame.
inline void NudgeNode(CameraNode& n, uint32_t bits) {
    const ViewerCameraImageData& k = g_viewerCameraImageData;
    n.distanceLimits.speed = float(double(float(n.distanceLimits.speed)) * k.decay);
    float s = n.yawLimits.speed;
    if ((bits & (kNudgeYawUp | kNudgeYawDown)) == 0) {
        n.yawLimits.speed = 0.0f;
    } else {
        if (bits & kNudgeYawUp) s = Min(Max(s, 0.0f) + k.yaw1, k.speedMax), n.yawLimits.speed = s;
        if (bits & kNudgeYawDown) s = Max(Min(s, 0.0f) - k.yaw1, k.speedMin), n.yawLimits.speed = s;
    }
    float q = n.pitchLimits.speed;
    if ((bits & (kNudgePitchDown | kNudgePitchUp)) == 0) {
        n.pitchLimits.speed = q * 0.5f;
    } else {
        if (bits & kNudgePitchDown) q = Max(Min(q, 0.0f) - k.yaw1, k.speedMin), n.pitchLimits.speed = q;
        if (bits & kNudgePitchUp) q = Min(Max(q, 0.0f) + k.yaw1, k.speedMax), n.pitchLimits.speed = q;
    }
}

}  // namespace

void ApplyCameraNudgeInput(NodePtr node, GuestAddress bitsWord) {
    if (!node) return;
    NudgeNode(*node, bitsWord != 0 ? Load32(bitsWord) : 0u);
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
    const ViewerCameraImageData& k = g_viewerCameraImageData;
    GuestPtr<ViewerCameraWork> w = ViewerCameraWorkOf(framework::Scheduler()->current);
    const TaskNodes nodes = FindTaskNodes();
    const NodePtr child0 = nodes.fight, node5 = nodes.five, node7 = nodes.seven;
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
                ViewerShot(w, child0, node5);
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
        ViewerShot(w, child0, node5);
        if (phase == 2 && node7) {
            CameraNode& n = NodeView(node7);
            v.rates = Min(v.rates + k.rateStep, 1.0f);
            Rates(n, v.rates);
            if (w->age <= kFullRatesFrames - 1) Rates(n, 1.0f);
            const GuestAddress bits = PadBits(w->pad);
            NudgeNode(n, bits != 0 ? Load32(bits) : 0u);
            BindBlendSetNone();
            n.targetLookAt.y = Max(n.targetLookAt.y, 1.0f);
            if (child0) {
                const float d = child0->targetDistance;
                n.distanceLimits.max = d + k.distanceMargin;
                n.distanceLimits.min = d - 0.5f;
            }
            n.pitchLimits.max = k.pitchMax;
            n.pitchLimits.min = k.pitchMin;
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
    const ViewerCameraImageData& k = g_viewerCameraImageData;
    GuestPtr<TaskNode> current = framework::Scheduler()->current;
    TrackingCameraWork& w =
        *reinterpret_cast<TrackingCameraWork*>(HostPtrLikelyLow(TrackingCameraWorkOf(current).Address()));
    const TaskNodes nodes = FindTaskNodes();
    const NodePtr node5 = nodes.five, node7 = nodes.seven;
    GuestPtr<FighterRecord> f = ControllingFighter();
    const bool tall =
        f && reinterpret_cast<const FighterRecord*>(HostPtrLikelyLow(f.Address()))->characterId == kTallCharacter;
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
        w.ratesTimer = 0;
    }
    const Float4 focus = FocusPoint(f.Address());
    const float target[3] = {focus.x, focus.y, focus.z};
    for (int a = 0; a < 3; ++a) {
        const float d = target[a] - w.look[a];
        if (std::fabs(d) > k.trackPitch) w.look[a] = std::fma(d, k.follow, float(w.look[a]));
    }
    float y = Max(w.look[1], k.lookYMin);
    if (!tall) y = Min(y, k.lookYMax);
    w.look[1] = y;
    if (node7) {
        CameraNode& n = NodeView(node7);
        n.targetPitch = Min(Max(n.targetPitch, k.pitchMin), k.pitchTop);
        const float d = n.targetDistance;
        n.distanceLimits.min = Min(d, 0.5f);
        n.distanceLimits.max = Max(d, k.farFloor);
        SetLookAt(node7, w.look[0], w.look[1], w.look[2]);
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
        TrackingShot(w, node5, focus);
        if (phase == 1) {
            BindBlendSetNone();
            BindNone(node5);
        } else if (phase == 2 && node7) {
            CameraNode& n = NodeView(node7);
            const GuestAddress bits = PadBits(w.pad);
            NudgeNode(n, bits != 0 ? Load32(bits) : 0u);
            BindBlendSetNone();
            t.rates = Min(t.rates + k.rateStep, 1.0f);
            Rates(n, t.rates);
            if (w.ratesTimer <= kFullRatesFrames - 1) Rates(n, 1.0f);
            if (!tall) n.targetLookAt.y = Max(n.targetLookAt.y, k.lookFloor);
            n.distanceLimits.max = k.freeFar;
            n.distanceLimits.min = k.reach;
            n.pitchLimits.max = k.pitchMax;
            n.pitchLimits.min = k.rateStep;
        }
        w.pitchTimer = w.pitchTimer + 1, w.yawTimer = w.yawTimer + 1;
    }
    w.ratesTimer = w.ratesTimer + 1;
}
GUEST_ROUTINE(UpdateTrackingCameraTask);

}  // namespace game::camera
