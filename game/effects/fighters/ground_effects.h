// Ground effects of the character-bound effects that the fight and the stage
// ground ask for: the attachment tip's ground contact and the impact effects
// where a fighter meets ground of surface kind 4 (a ring, a square and two
// bursts).
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/doors/effects.h"
#include "game/effects/effect_draw_records.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight {
struct FighterRecord;
}

namespace game::effects {

// ---- records ------------------------------------------------------------------------------

// The tip-tracking state, 0x8256937C..0x825693AB, just after the live
// ground-burst count (GroundBurstCount, 0x82569378, limit 8).
struct GroundEffectGlobals {
    be<uint32_t> contactFrames[2];      // +0x00  0x8256937C frame of the last ground contact, per fighter
    be<uint32_t> kind5Frames[2];        // +0x08  0x82569384 frame of the last kind-5 particles
    framework::Float4 previousTips[2];  // +0x10  0x8256938C the tip of the previous call
};
static_assert(offsetof(GroundEffectGlobals, kind5Frames) == 8 && offsetof(GroundEffectGlobals, previousTips) == 16);
static_assert(sizeof(GroundEffectGlobals) == 48);
inline constexpr GuestAddress kGroundEffectGlobalsAddress = 0x8256937C;
inline GuestPtr<GroundEffectGlobals> GroundEffects() {
    return GuestPtr<GroundEffectGlobals>(kGroundEffectGlobalsAddress);
}
inline constexpr int32_t kGroundBurstLimit = 8;

// Image data: the tip's scraping sounds by selector (33 entries) and the
// stage colour words by stage kind (32).
inline constexpr GuestAddress kTipSoundsAddress = 0x8250EB60;
inline constexpr int32_t kTipSelectors = 33;
inline constexpr GuestAddress kStageColourWordsAddress = 0x825025D0;

// The impact ring's task: a draw record over a vertex array (strips of
// 2 x (segments + 1) vertices) and the rim's motion.
struct ImpactRingTask {
    uint8_t task_00[0x28];         // +0x000  the task node's header
    be<uint16_t> command;          // +0x028
    uint8_t task_2A[0x1A];         // +0x02A
    be<int32_t> counter;           // +0x044  frames since the spawn
    uint8_t task_48[8];            // +0x048
    EffectDrawRecord draw;         // +0x050
    be<float> drawFloats[3];       // +0x070  0.0, 0.0, 1.0
    uint8_t pad_7C[4];             // +0x07C
    framework::Float4 centre;      // +0x080
    framework::Float4 rise;        // +0x090  (0, rise, 0, 0)
    framework::Float4 riseChange;  // +0x0A0  added to the rise each frame
    be<float> rimSpeed;            // +0x0B0
    uint8_t pad_B4[12];            // +0x0B4
    be<float> startRadius;         // +0x0C0
    uint8_t pad_C4[16];            // +0x0C4
    be<int16_t> lifetime;          // +0x0D4
    uint8_t pad_D6[2];             // +0x0D6
    be<int16_t> hasVertices;       // +0x0D8  1 once the vertex array was taken
    uint8_t pad_DA[18];            // +0x0DA
    be<int16_t> stampIndex;        // +0x0EC  draw stamp shared by the impact rings
    uint8_t pad_EE[18];            // +0x0EE
    uint8_t segments;              // +0x100  S
    uint8_t byte101;               // +0x101  0
    uint8_t strips;                // +0x102  R
    uint8_t pad_103;               // +0x103
};
static_assert(offsetof(ImpactRingTask, command) == 40 && offsetof(ImpactRingTask, counter) == 68);
static_assert(offsetof(ImpactRingTask, draw) == 80 && offsetof(ImpactRingTask, drawFloats) == 112);
static_assert(offsetof(ImpactRingTask, centre) == 128 && offsetof(ImpactRingTask, rise) == 144);
static_assert(offsetof(ImpactRingTask, riseChange) == 160 && offsetof(ImpactRingTask, rimSpeed) == 176);
static_assert(offsetof(ImpactRingTask, startRadius) == 192 && offsetof(ImpactRingTask, lifetime) == 212);
static_assert(offsetof(ImpactRingTask, hasVertices) == 216 && offsetof(ImpactRingTask, stampIndex) == 236);
static_assert(offsetof(ImpactRingTask, segments) == 256 && offsetof(ImpactRingTask, strips) == 258);
static_assert(sizeof(ImpactRingTask) <= sizeof(framework::TaskNode));

// The impact square's task: four vertices in one strip.
struct ImpactQuadTask {
    uint8_t task_00[0x28];     // +0x000
    be<uint16_t> command;      // +0x028
    uint8_t task_2A[0x1A];     // +0x02A
    be<int32_t> counter;       // +0x044
    uint8_t task_48[8];        // +0x048
    EffectDrawRecord draw;     // +0x050
    be<float> drawFloats[3];   // +0x070
    uint8_t pad_7C[4];         // +0x07C
    framework::Float4 centre;  // +0x080
    uint8_t pad_90[32];        // +0x090
    be<float> growth;          // +0x0B0  per frame, each corner and axis
    be<float> size;            // +0x0B4
    uint8_t pad_B8[28];        // +0x0B8
    be<int16_t> lifetime;      // +0x0D4
    uint8_t pad_D6[2];         // +0x0D6
    be<int16_t> hasVertices;   // +0x0D8
    uint8_t pad_DA[18];        // +0x0DA
    be<int16_t> stampIndex;    // +0x0EC
    uint8_t pad_EE[2];         // +0x0EE
    be<float> alpha;           // +0x0F0
    be<float> alphaStep;       // +0x0F4
};
static_assert(offsetof(ImpactQuadTask, centre) == 128 && offsetof(ImpactQuadTask, growth) == 176);
static_assert(offsetof(ImpactQuadTask, size) == 180 && offsetof(ImpactQuadTask, lifetime) == 212);
static_assert(offsetof(ImpactQuadTask, hasVertices) == 216 && offsetof(ImpactQuadTask, stampIndex) == 236);
static_assert(offsetof(ImpactQuadTask, alpha) == 240 && offsetof(ImpactQuadTask, alphaStep) == 244);
static_assert(sizeof(ImpactQuadTask) <= sizeof(framework::TaskNode));

inline constexpr uint32_t kImpactVertexBytes = 64;
inline constexpr uint8_t kImpactRingSegments = 12;
inline constexpr uint8_t kImpactRingStrips = 12;
inline constexpr int16_t kImpactRingLifetime = 60;
inline constexpr int16_t kImpactQuadLifetime = 100;
inline constexpr uint8_t kImpactRingDrawSlot = 38;
inline constexpr uint8_t kImpactQuadDrawSlot = 39;

// ---- attachment ground contact ------------------------------------------------------------

// EmitFighterGroundEffect: in the effects door (game/doors/effects.h), which lower rooms call it through.

// One ground burst (effect kind 10) at the point; at most eight live.
void SpawnGroundBurstTask(GuestPtr<framework::Float4> point);  // 0x82122BB8

// ---- ground impact ------------------------------------------------------------------------

// SpawnGroundImpactEffects: in the effects door (game/doors/effects.h), which lower rooms call it through.
void SpawnImpactRingTask(GuestPtr<framework::Float4> point, float strength);  // 0x82123168
void StartImpactRing(GuestPtr<ImpactRingTask> node);                          // 0x82121118
void UpdateImpactRing(GuestPtr<ImpactRingTask> node);                         // 0x82121498
void EndImpactRing(GuestPtr<ImpactRingTask> node);                            // 0x82121798

void SpawnImpactQuadTask(GuestPtr<framework::Float4> point, float size);  // 0x821232C0
void StartImpactQuad(GuestPtr<ImpactQuadTask> node);                      // 0x82121810
void UpdateImpactQuad(GuestPtr<ImpactQuadTask> node);                     // 0x82121A38
void EndImpactQuad(GuestPtr<ImpactQuadTask> node);                        // 0x82121BC0

}  // namespace game::effects
