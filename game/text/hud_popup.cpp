// The screen wipe.
#include "game/text/hud_popup.h"

#include <algorithm>

#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_colour.h"
#include "game/framework/math/math_scalar.h"
#include "game/render/draw/sprite_entries.h"
#include "game/framework/random.h"
#include "game/input/controller.h"
#include "game/input/pad_state.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"
#include "game/sound/sound_requests.h"

namespace game::text {

using framework::TaskNode;

namespace {

GuestPtr<TaskNode> ActiveWipe() { return HudElements()->activeHudObject; }

// Departure: the watched int; a wipe set up without one reads 0 (the console read
// address 0 every frame).
int32_t ReadWatched(const HudObject& wipe) {
    const GuestAddress at = wipe.watched;
    return at == 0 ? 0 : static_cast<int32_t>(Load32(at));
}
// Departure: written only when there is an int to write (the console wrote address 0).
void WriteWatched(const HudObject& wipe, int32_t value) {
    if (const GuestAddress at = wipe.watched) Store32(at, static_cast<uint32_t>(value));
}

// The scene-flow modes in which no wipe may run.
bool ModeEndsWipe() {
    const int32_t mode = flow::GetModeControl()->currentMode;
    return mode == flow::kFlowModeSystemReturn || mode == flow::kFlowMode41 || mode == flow::kFlowModeTitle;
}

void EndWipeTask(GuestPtr<TaskNode> node) { node->command = uint16_t{framework::kTaskCommandEnd}; }

// The wipe's frame flag byte: taken to be frameHoldRequest (0x825B3A68), the
// byte the transition screen sets.
void ClearFrameHold() { input::PadTime()->frameHoldRequest = 0; }

GuestAddress StyleEntry(uint32_t style) {
    return style < kDebugStyleCount ? render::kSpriteColourPresetsAddress + 16u * style : style;
}

}  // namespace

int32_t GetCurrentHudObjectState() {
    GuestPtr<TaskNode> node = ActiveWipe();
    if (!node) return 0;
    const HudObject& wipe = *HudObjectOf(node);
    if (wipe.phaseFlag == 0) return 1;
    switch (static_cast<int32_t>(wipe.mode)) {
        case 1:
            return 3;
        case 2:
            return 4;
        default:
            return 2;
    }
}
GUEST_ROUTINE_AT(0x821159C8, GetCurrentHudObjectState);

void StartHudObject(uint32_t style, GuestAddress watched) {
    if (GuestPtr<TaskNode> old = ActiveWipe()) {
        old->state = framework::kTaskStateFinish;
        HudElements()->activeHudObject = nullptr;
    }
    GuestPtr<TaskNode> node = framework::SpawnTask(nullptr, 0, kHudPriority, 0, 0, 0, 0);
    if (node) InitHudObject(node, style, watched);
}
GUEST_ROUTINE_AT(0x82115EF8, StartHudObject);

void SetHudObjectCancel(GuestAddress word) {
    if (word != 0) Store32(word, static_cast<uint32_t>(kHudCancelValue));
}
GUEST_ROUTINE_AT(0x82115F88, SetHudObjectCancel);

void SetHudObjectFlag() {
    if (GuestPtr<TaskNode> node = ActiveWipe()) HudObjectOf(node)->detached = 1;
}
GUEST_ROUTINE_AT(0x82115F98, SetHudObjectFlag);

// ---- reached by placeholder ----

void InitHudObject(GuestPtr<TaskNode> node, uint32_t style, GuestAddress watched) {
    framework::TaskDescriptor& d = HudElements()->hudObject;
    d.start = GUEST_ADDRESS_OF(BeginHudObject);
    d.update = GUEST_ADDRESS_OF(RunHudObjectStep);
    d.end = GUEST_ADDRESS_OF(EndHudObject);
    d.hook = GUEST_ADDRESS_OF(DrawHudObject);
    node->descriptor =
        GuestPtr<framework::TaskDescriptor>(kHudElementGlobalsAddress + offsetof(HudElementGlobals, hudObject));
    HudObject& wipe = *HudObjectOf(node);
    wipe.colour = *GuestPtr<framework::Float4>(StyleEntry(style));
    wipe.watched = watched;
    wipe.watchedCopy = ReadWatched(wipe);
}
GUEST_ROUTINE(InitHudObject);

void KillHudObject() {
    if (GuestPtr<TaskNode> node = ActiveWipe()) node->state = framework::kTaskStateFinish;
}
GUEST_ROUTINE(KillHudObject);

void BeginHudObject(GuestPtr<TaskNode> node) {
    node->hookEnabled = 1;
    node->wordC = 1u;
    HudElements()->activeHudObject = node;
    CallRegistered<&sound::PlaySoundEffect>(kHudSound, 0.0f);
    GuestPtr<HudObject> wipe = HudObjectOf(node);
    GuestPtr<framework::Float4> colour(wipe.Address() + offsetof(HudObject, colour));
    colour->w = 1.0f;
    wipe->opaqueColour = framework::PackColourFloat4(colour);
    colour->w = 0.0f;
    wipe->clearColour = framework::PackColourFloat4(colour);
    const HudObjectImageData& k = g_hudObjectImageData;
    const float u1 = framework::RandomFloat15();
    const float u2 = framework::RandomFloat15();
    const float u3 = framework::RandomFloat15();
    wipe->waves[0] = u1 * k.waveScale[0] + k.waveOffset[0];
    wipe->waves[1] = u2 * k.waveScale[1] + k.waveOffset[1];
    wipe->waves[2] = (1.0f + u3) * k.waveScale[2];
    const float step = input::PadTime()->frameStepFactor;
    wipe->baseSpeed = step * k.speedFactor1;
    wipe->speedScale = step * k.speedFactor2;
    wipe->stepRoutine = GUEST_ADDRESS_OF(HudObjectCoverStep);
}
GUEST_ROUTINE(BeginHudObject);

// Departure: in an online match, a frame on which the lock step waits for the
// peer's input (the scene task leaves the hold word at 1 then, and the camera
// passes stand still on it) does not move the wipe either. Its strips draw
// from the match's random generator A and its state is polled by the scene
// steps: moved on every loop frame, the side that waited more would be some
// draws behind the other at the same frame of the match, and a draw in the
// fight in that window would part the two sides' matches. Without an online
// match the word is never 1 when the wipe runs, and nothing changes.
void RunHudObjectStep(GuestPtr<TaskNode> node) {
    if (input::LockStepHoldsTheFrame()) {
        // The scheduler steps the counter word after this routine: undo it,
        // so the covered wipe's hold frames are frames the match advanced.
        const int16_t counter = node->counter;
        if (counter > 0 && counter < INT16_MAX) node->counter = static_cast<int16_t>(counter + 1);
        if (counter < 0 && counter > INT16_MIN) node->counter = static_cast<int16_t>(counter - 1);
        return;
    }
    if (const GuestAddress step = HudObjectOf(node)->stepRoutine) CallGuest<void>(step, node);
}
GUEST_ROUTINE(RunHudObjectStep);

void EndHudObject(GuestPtr<TaskNode> node) {
    if (ActiveWipe().Address() == node.Address()) HudElements()->activeHudObject = nullptr;
    ClearFrameHold();
}
GUEST_ROUTINE(EndHudObject);

void DrawHudObject(GuestPtr<TaskNode> node) {
    const HudObjectImageData& k = g_hudObjectImageData;
    const HudObject& wipe = *HudObjectOf(node);
    CallRegistered<&render::SetCommandListMode>(int32_t{2});
    const float step1 = framework::WrapFloat(wipe.waves[0], 1.0f);
    const float step2 = framework::WrapFloat(wipe.waves[1], 1.0f);
    const float step3 = framework::WrapFloat(wipe.waves[2], 1.0f);
    float p1 = step2, p2 = step3, p3 = step1;
    const bool covering = wipe.phaseFlag == 0;
    const uint32_t opaque = wipe.opaqueColour, clear = wipe.clearColour;
    GuestStackFrame frame(32);
    GuestPtr<framework::Float4> from(frame.Take(16, 16));
    GuestPtr<framework::Float4> to(frame.Take(16, 16));
    for (uint32_t k2 = 0; k2 < kHudStripCount; ++k2) {
        const float top = static_cast<float>(k2 * kHudStripHeight);
        const float reach = std::min(static_cast<float>(wipe.extents[k2]), k.rightEdge);
        float left, width, edge;
        if (covering) {
            left = k.anchor;
            width = reach;
            edge = left + width;
        } else {
            left = reach;
            width = k.rightEdge - reach;
            edge = left;
        }
        CallRegistered<&render::DrawScreenRectAt>(left, top, k.depth, width, static_cast<float>(kHudStripHeight),
                                                  opaque, uint32_t{1});
        for (uint32_t line = 0; line < kHudEdgeLineCount; ++line) {
            p1 = framework::WrapFloat(p1 + step1, 1.0f);
            p2 = framework::WrapFloat(p2 + step2, 1.0f);
            p3 = framework::WrapFloat(p3 + step3, 1.0f);
            const float w =
                (framework::AngleSin(p1) + 0.5f * framework::AngleSin(p2) + 0.5f * framework::AngleSin(p3)) *
                    k.edgeWave +
                0.5f;
            const float y = top + static_cast<float>(line);
            const float length = w * k.edgeLength;
            *from = framework::Float4{edge, y, k.depth, 1.0f};
            *to = framework::Float4{covering ? edge + length : edge - length, y, k.depth, 1.0f};
            CallRegistered<&render::DrawLineTwoColours>(from, to, opaque, clear, uint32_t{1});
        }
    }
    CallRegistered<&render::SetCommandListMode>(int32_t{1});
}
GUEST_ROUTINE(DrawHudObject);

void HudObjectCoverStep(GuestPtr<TaskNode> node) {
    const HudObjectImageData& k = g_hudObjectImageData;
    HudObject& wipe = *HudObjectOf(node);
    const int32_t v = ReadWatched(wipe);
    if (v != wipe.watchedCopy) wipe.changed = 1;
    if (v == kHudCancelValue || ModeEndsWipe()) {
        EndWipeTask(node);
        return;
    }
    const float base = wipe.baseSpeed, scale = wipe.speedScale;
    float smallest = k.cap;
    for (uint32_t s = 0; s < kHudStripCount; ++s) {
        const float phase = static_cast<float>(s) * k.coverPhaseStep;
        const float r = framework::RandomFloatA();
        const float sine = framework::AngleSin(phase);
        const float extent = wipe.extents[s] + scale * sine * (r * k.coverRandomWeight + k.coverBaseWeight) + base;
        wipe.extents[s] = extent;
        smallest = std::min(smallest, extent);
    }
    if (!(smallest > k.limit)) return;
    for (be<float>& e : wipe.extents) e = 0.0f;
    wipe.phaseFlag = 1;
    node->word44 = 0u;
    wipe.stepRoutine = GUEST_ADDRESS_OF(HudObjectMainStep);
    if (wipe.detached == 0 && v >= 0 && wipe.changed == 0) WriteWatched(wipe, kHudCoveredValue);
}
GUEST_ROUTINE(HudObjectCoverStep);

void HudObjectMainStep(GuestPtr<TaskNode> node) {
    const HudObjectImageData& k = g_hudObjectImageData;
    HudObject& wipe = *HudObjectOf(node);
    const int32_t scene = flow::GetGameState()->sceneState;
    const bool counts = scene == flow::kSceneStateRoundStart || scene == flow::kSceneStateFight;
    const int32_t v = ReadWatched(wipe);
    if (v == kHudCancelValue || ModeEndsWipe() || (wipe.countedFrames >= kHudIdleEndFrames && wipe.mode == 0)) {
        EndWipeTask(node);
        return;
    }
    if (counts) wipe.countedFrames = wipe.countedFrames + 1;
    const uint32_t frames = node->word44 + 1u;
    node->word44 = frames;
    const bool detached = wipe.detached != 0;
    if (wipe.mode == 0) {
        if (!detached && v <= 0) return;
        node->counter = detached ? int16_t{0} : static_cast<int16_t>(static_cast<uint32_t>(v) & 0xFFFFu);
        ClearFrameHold();
        wipe.mode = 1;
        return;
    }
    if (node->counter != 0) return;
    if (wipe.mode == 1 && frames >= kHudSoundFrames) CallRegistered<&sound::PlaySoundEffect>(kHudSound, 0.0f);
    wipe.mode = 2;
    const float base = wipe.baseSpeed, scale = wipe.speedScale;
    float phase = 0.5f;
    float smallest = k.cap;
    for (uint32_t s = 0; s < kHudStripCount; ++s) {
        const float sine = framework::AngleSin(phase);
        const float r = framework::RandomFloatA();
        const float extent =
            wipe.extents[s] + (base + scale * (1.0f + sine) * (r * k.mainRandomWeight + k.mainBaseWeight));
        wipe.extents[s] = extent;
        smallest = std::min(smallest, extent);
        phase = phase + k.mainPhaseStep;
    }
    if (!(smallest > k.limit)) return;
    if (!detached) WriteWatched(wipe, kHudEndedValue);
    EndWipeTask(node);
}
GUEST_ROUTINE(HudObjectMainStep);

}  // namespace game::text
