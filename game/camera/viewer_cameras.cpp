// The viewer and tracking camera tasks and their shots.
#include "game/camera/viewer_cameras.h"

#include <algorithm>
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
#include "game/camera/view_sides.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/doors/opponent.h"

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
// controller and its set, then the set's slots as they lie in guest memory,
// the words the pass read after them (each child's class-table word and the
// table's bind entry, with what they held) and the pad cameras' input words
// it wrote. `settled` when that pass walked every slot of `slotsSet`, bound
// no child through its table, and wrote no word it reads (so that reading
// them all before writing reads what the walk reads); `ignoreAt` and `padAt`
// are the usual operations' addresses it compared the entries with.
struct BindPassGuess {
    GuestAddress controller = 0, set = 0, slotsSet = 0, ignoreAt = 0, padAt = 0;
    bool settled = false;
    uint32_t slotWords[kBlendSetChildCount] = {};
    uint32_t readCount = 0, writeCount = 0;
    GuestAddress readAt[2 * kBlendSetChildCount] = {};
    uint32_t readWords[2 * kBlendSetChildCount] = {};
    GuestAddress writeAt[kBlendSetChildCount] = {};
    // The settled pass's controller and set, and the host views (under the
    // guest base `base`) of the controller's set word, the set's slots, the
    // words read after them and the input words written.
    GuestAddress keptController = 0, keptSet = 0;
    const uint8_t* base = nullptr;
    const uint8_t* setWordView = nullptr;
    const uint8_t* slotsView = nullptr;
    const uint8_t* readView[2 * kBlendSetChildCount] = {};
    uint8_t* writeView[kBlendSetChildCount] = {};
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

// Whether the set's slots as they lie in guest memory hold `words`: eight
// bytes at a time, inline.
[[gnu::always_inline]] inline bool SameWords(const uint8_t* slots, const uint32_t (&words)[kBlendSetChildCount]) {
    static_assert(sizeof words % sizeof(uint64_t) == 0);
    uint64_t differ = 0;
    for (size_t i = 0; i < sizeof words; i += sizeof(uint64_t)) {
        uint64_t stored, kept;
        std::memcpy(&stored, slots + i, sizeof stored);
        std::memcpy(&kept, reinterpret_cast<const uint8_t*>(words) + i, sizeof kept);
        differ |= stored ^ kept;
    }
    return differ == 0;
}

// Whether the four bytes from `a` and the `bytes` bytes from `b` meet.
constexpr bool Meet(GuestAddress a, GuestAddress b, uint32_t bytes) { return a - b + 3u < bytes + 3u; }

// BlendSetBindInput with no input, every frame: the children's own
// operations are called directly while their class tables hold them (an
// ignoring one not at all); anything else goes through the table. Whether a
// call of each usual operation's address still reaches it is asked once per
// pass, and again after a call through the table (which may change what the
// tables answer). When the last pass settled and the set's slots, the
// children's class-table words and the tables' bind entries still hold what
// it read, and the usual operations are still reached directly, the pass
// writes the same pad cameras' input words; else it walks the slots, reading
// each word and taking the address it holds.
[[gnu::noinline]] void BindBlendSetNoneWalk() {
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
    if (guess.settled && guess.slotsSet == set && ignoreDirect && padDirect && guess.ignoreAt == ignoreAddress &&
        guess.padAt == padAddress && std::memcmp(slots, guess.slotWords, sizeof guess.slotWords) == 0) {
        uint32_t differ = 0;
        for (uint32_t i = 0; i < guess.readCount; ++i)
            differ |= WordAsStored(HostPtrLikelyLow(guess.readAt[i])) ^ guess.readWords[i];
        if (differ == 0) [[likely]] {
            for (uint32_t i = 0; i < guess.writeCount; ++i) PadCameraBindInput(NodePtr(guess.writeAt[i]), 0);
            return;
        }
    }
    guess.settled = true;
    guess.slotsSet = set, guess.ignoreAt = ignoreAddress, guess.padAt = padAddress;
    guess.keptController = c, guess.keptSet = set, guess.base = g_memoryBase;
    guess.setWordView = HostPtrLikelyLow(c) + offsetof(CameraController, blendSet);
    guess.slotsView = slots;
    guess.readCount = 0, guess.writeCount = 0;
    for (uint32_t slot = 0; slot < kBlendSetChildCount; ++slot) {
        const uint32_t slotWord = WordAsStored(slots + 4 * slot);
        guess.slotWords[slot] = slotWord;
        const GuestAddress child = ByteSwap(slotWord);
        if (child == 0) continue;
        // VirtualSlotTarget, through the same view.
        const uint8_t* const childView = HostPtrLikelyLow(child);
        const uint32_t tableWord = WordAsStored(childView);
        guess.readAt[guess.readCount] = child, guess.readView[guess.readCount] = childView;
        guess.readWords[guess.readCount++] = tableWord;
        const GuestAddress table = ByteSwap(tableWord);
        GuestAddress target = 0;
        if (table != 0) {
            const GuestAddress entry = table + 4 * kSlotBindInput;
            const uint8_t* const entryView = HostPtrLikelyLow(entry);
            const uint32_t targetWord = WordAsStored(entryView);
            guess.readAt[guess.readCount] = entry, guess.readView[guess.readCount] = entryView;
            guess.readWords[guess.readCount++] = targetWord;
            target = ByteSwap(targetWord);
        }
        if (ignoreDirect && target == ignoreAddress) continue;
        if (padDirect && target == padAddress) {
            PadCameraBindInput(NodePtr(child), 0);
            guess.writeView[guess.writeCount] = HostPtr(child) + offsetof(PadCamera, inputRecord);
            guess.writeAt[guess.writeCount++] = child;
            continue;
        }
        CallGuest<void>(target, child, GuestAddress{0});
        guess.settled = false;
        ignoreDirect = CallReachesDirectly<&CameraIgnoreInput>(ignoreAddress);
        padDirect = CallReachesDirectly<&PadCameraBindInput>(padAddress);
    }
    const GuestAddress slotsAt = set + offsetof(CameraBlendSet, children);
    for (uint32_t w = 0; w < guess.writeCount; ++w) {
        const GuestAddress written = guess.writeAt[w] + offsetof(PadCamera, inputRecord);
        if (Meet(written, slotsAt, sizeof guess.slotWords)) guess.settled = false;
        for (uint32_t r = 0; r < guess.readCount; ++r)
            if (Meet(written, guess.readAt[r], 4)) guess.settled = false;
    }
}
// The pass as the last settled one did it, through the host views it kept:
// while the active controller and its set are that pass's, the usual
// operations are still reached directly at the addresses it compared the
// entries with, and the set's slots and every word it read after them hold
// what it read, the walk would read the same words and write the same input
// words, so they are written at once. False (nothing done) when anything
// differs.
[[gnu::always_inline]] inline bool BindBlendSetNoneAsKept(BindPassGuess& guess) {
    if (!guess.settled || guess.base != g_memoryBase) return false;
    if (Load32(kActiveCameraControllerAddress) != guess.keptController) return false;
    if (ByteSwap(WordAsStored(guess.setWordView)) != guess.keptSet) return false;
    if (!CallReachesDirectly<&CameraIgnoreInput>(guess.ignoreAt) ||
        !CallReachesDirectly<&PadCameraBindInput>(guess.padAt))
        return false;
    if (!SameWords(guess.slotsView, guess.slotWords)) return false;
    uint32_t differ = 0;
    for (uint32_t i = 0; i < guess.readCount; ++i) differ |= WordAsStored(guess.readView[i]) ^ guess.readWords[i];
    if (differ != 0) return false;
    // What PadCameraBindInput stores: no input record.
    for (uint32_t i = 0; i < guess.writeCount; ++i) std::memset(guess.writeView[i], 0, sizeof(GuestAddress));
    return true;
}
// BlendSetBindInput with no input, every frame: the kept pass when it
// stands, else the walk.
[[gnu::always_inline]] inline void BindBlendSetNone() {
    if (BindBlendSetNoneAsKept(t_bindPassGuess)) [[likely]]
        return;
    BindBlendSetNoneWalk();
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

// A fighter record through its host view (fighter records lie below the top
// range).
const FighterRecord& FighterView(int32_t index) {
    return *reinterpret_cast<const FighterRecord*>(HostPtrLikelyLow(fight::GetFighterRecord(index).Address()));
}

// The viewer's shot on the nodes its task looked up this frame, its work
// record read and written through its host view (task nodes lie below the top
// range). The eased look point is handed to the node as it was computed and
// stored, rather than read back at once from the words just written.
void ViewerShot(ViewerCameraWork& w, NodePtr fight, NodePtr node) {
    const ViewerCameraImageData& k = g_viewerCameraImageData;
    // Departure: without the child-5 node there is no shot to compose (the console used
    // the node untested).
    if (!node) return;
    CameraNode& n = NodeView(node);
    Rates(n, 0.5f);
    const int32_t p = w.pitchTimer;
    if (w.pitchTimer >= kPitchPickFrames)
        w.pitchTimer = 0, w.pitchPick = CallRegistered<&opponent::RandomIntRoundRobin>(int32_t{2});
    if (w.followTimer >= kFollowPickFrames)
        w.followTimer = 0, w.followPick = CallRegistered<&opponent::RandomIntRoundRobin>(int32_t{3});
    if (w.yawTimer >= kYawPickFrames) {
        const int32_t v = CallRegistered<&opponent::RandomIntRoundRobin>(int32_t{3});
        w.yawPick = v;
        w.yawTimer = v == 0 ? kViewerYawRest : 0;
    }
    const FighterRecord& f0 = FighterView(0);
    const FighterRecord& f1 = FighterView(1);
    if (f0.byteVariables[50] != 0 && w.followPick == 1) w.followPick = 3;
    else if (f1.byteVariables[50] != 0 && w.followPick == 2) w.followPick = 3;
    if (w.pitchPick == 0 || w.pitchPick == 1) {
        if (p < kPitchPickFrames) {
            const float ramp = Min(w.ramp + k.rampStep, k.rampCap);
            w.ramp = ramp;
            n.angleRate = ramp;
        } else {
            Rates(n, k.pickRates);
            w.ramp = 0.0f;
        }
        n.targetPitch = w.pitchPick == 0 ? k.pitch0 : k.pitch1;
    }
    const int32_t follow = w.followPick;
    if (follow >= 0 && follow <= 2) {
        float target[3];
        for (int a = 0; a < 3; ++a) {
            const float x0 = f0.position[a], x1 = f1.position[a];
            target[a] = follow == 0 ? (x0 + x1) * 0.5f : follow == 1 ? x0 : x1;
        }
        float look[3];
        for (int a = 0; a < 3; ++a) {
            look[a] = w.look[a];
            const float d = target[a] - look[a];
            if (std::fabs(d) > k.rampCap) look[a] = std::fma(d, k.follow, look[a]), w.look[a] = look[a];
        }
        const float lo = follow == 0 ? k.lookYMin : 1.0f;
        look[1] = std::clamp<float>(look[1], lo, k.lookYMax);
        w.look[1] = look[1];
        const float framing = f0.framingExtent;
        const float h = follow == 0 ? framing * 0.5f + k.reach : 0.5f + framing;
        const float dist = n.targetDistance;
        n.distanceLimits.min = Min(dist, h);
        n.distanceLimits.max = Max(dist, k.distanceFloor);
        SetLookAt(node, look[0], look[1], look[2]);
    } else if (follow == 3) {
        SetLookAt(node, w.look[0], w.look[1], w.look[2]);
    }
    if (w.yawPick == 1) n.targetYaw = n.targetYaw + k.yaw1;
    else if (w.yawPick == 2) n.targetYaw = n.targetYaw + k.yaw2;
    if (fight) n.targetDistance = NodeView(fight).targetDistance + k.lookYMin;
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

void UpdateViewerCameraShot(GuestPtr<ViewerCameraWork> w) {
    ViewerShot(*reinterpret_cast<ViewerCameraWork*>(HostPtrLikelyLow(w.Address())), Fight(), Node(5));
}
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
    // The work record through its host view (task nodes lie below the top range).
    const GuestPtr<ViewerCameraWork> work = ViewerCameraWorkOf(framework::Scheduler()->current);
    ViewerCameraWork& w = *reinterpret_cast<ViewerCameraWork*>(HostPtrLikelyLow(work.Address()));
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
                UpdateViewerCameraShot(work);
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
    if (framework::GameHoldWord() != 0) {
        if (phase == 1 && node5) {
            CameraSetRates(node5, 0.0f);
            CameraSetAngleSpeeds(node5, 0.0f, 0.0f, 0.0f);
            CameraSetAngleAccels(node5, 0.0f, 0.0f, 0.0f);
        } else if (phase == 2) {
            BindBlendSetNone();
            if (node7) CameraSetAngleSpeeds(node7, 0.0f, 0.0f, 0.0f);
        }
    } else {
        UpdateViewerCameraShot(work);
        if (phase == 2 && node7) {
            CameraNode& n = NodeView(node7);
            v.rates = Min(v.rates + k.rateStep, 1.0f);
            Rates(n, v.rates);
            if (w.age <= kFullRatesFrames - 1) Rates(n, 1.0f);
            ApplyCameraNudgeInput(node7, PadBits(w.pad));
            BindBlendSetNone();
            n.targetLookAt.y = Max(n.targetLookAt.y, 1.0f);
            if (child0) {
                const float d = NodeView(child0).targetDistance;
                n.distanceLimits.max = d + k.distanceMargin;
                n.distanceLimits.min = d - 0.5f;
            }
            n.pitchLimits.max = k.pitchMax;
            n.pitchLimits.min = k.pitchMin;
        }
        w.pitchTimer = w.pitchTimer + 1, w.followTimer = w.followTimer + 1, w.yawTimer = w.yawTimer + 1;
    }
    w.age = w.age + 1;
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
    if (framework::GameHoldWord() != 0) {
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
            ApplyCameraNudgeInput(node7, PadBits(w.pad));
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
