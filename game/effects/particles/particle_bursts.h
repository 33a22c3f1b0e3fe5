// Particle bursts and the long-lived effect-kind tasks: the task work area
// that holds an effect-kind template, its particle and velocity arrays, the
// surface and flutter particle tasks and the burst tasks (their routines in
// effect_kind_tasks.h); the emitters and spawners that feed them are
// game/effects/fighters/character_effects.h's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/doors/effects.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/records/task_header.h"
#include "game/records/vectors.h"
#include "guest/kit.h"

namespace game::effects {

// ---- records ------------------------------------------------------------------------------

// One particle of a burst or an effect-kind task.
struct BurstParticle {
    framework::Float4 position;  // +0x00  w 1.0
    be<float> float10[4];        // +0x10  0.0 at emission
    be<uint32_t> colour;         // +0x20  alpha in its last byte
    uint8_t pad_24[12];          // +0x24
    be<float> sizes[2];          // +0x30
    be<float> float38;           // +0x38
    be<float> turn;              // +0x3C
    be<float> float40;           // +0x40
    be<float> float44;           // +0x44
    be<int16_t> frame;           // +0x48
    uint8_t pad_4A[2];           // +0x4A
    uint8_t alive;               // +0x4C  1: moved and drawn
    uint8_t variant;             // +0x4D  0..3
    uint8_t pad_4E[2];           // +0x4E
};
static_assert(offsetof(BurstParticle, colour) == 32 && offsetof(BurstParticle, sizes) == 48);
static_assert(offsetof(BurstParticle, float38) == 56 && offsetof(BurstParticle, turn) == 60);
static_assert(offsetof(BurstParticle, float40) == 64 && offsetof(BurstParticle, float44) == 68);
static_assert(offsetof(BurstParticle, frame) == 72 && offsetof(BurstParticle, alive) == 76);
static_assert(offsetof(BurstParticle, variant) == 77 && sizeof(BurstParticle) == 80);
inline constexpr uint32_t kBurstParticleAlphaOffset = 35;

// Its velocity; the clock's whole part is the particle's frame number.
struct ParticleVelocity {
    be<float> x, y, z;  // +0x00
    be<float> clock;    // +0x0C
};
static_assert(sizeof(ParticleVelocity) == 16);

// A task node whose work area holds a copy of an EffectKindTemplate (node
// +80..+271): the effect-kind tasks and the particle bursts.
struct EffectKindTask {
    framework::TaskHeader header;    // +0x000  the task node's own words
    uint8_t template_000[8];         // +0x050  T+0
    be<int16_t> count;               // +0x058  T+8   particles
    uint8_t pad_05A[2];              // +0x05A
    be<uint32_t> particles;          // +0x05C  T+12  count x 80 bytes from the block pool
    uint8_t pad_060[4];              // +0x060
    be<uint32_t> textureSet;         // +0x064  T+20  the word of EffectTextureSet
    uint8_t drawSlot;                // +0x068  T+24  the slot bit raised for drawing
    uint8_t pad_069[7];              // +0x069
    framework::Float4 point;         // +0x070  T+32  emission point
    framework::Float4 direction;     // +0x080  T+48  base or ring direction
    framework::Float4 acceleration;  // +0x090  T+64  added to every velocity each frame
    be<float> speed;                 // +0x0A0  T+80
    be<float> size;                  // +0x0A4  T+84
    be<float> value168;              // +0x0A8  T+88  particle +64/+68 at emission; flutter amplitude
    be<float> growth;                // +0x0AC  T+92  added to particle +64/+68 each frame
    be<float> radius;                // +0x0B0  T+96  random start offset
    be<int16_t> clockStart;          // +0x0B4  T+100 velocity clock at emission
    be<int16_t> lastFrame;           // +0x0B6  T+102
    be<uint32_t> colour;             // +0x0B8  T+104
    be<float> ringSpeed;             // +0x0BC  T+108
    uint8_t pad_0C0[4];              // +0x0C0
    be<int16_t> lifetime;            // +0x0C4  T+116 frames
    uint8_t pad_0C6[2];              // +0x0C6
    be<int16_t> repeatCount;         // +0x0C8  T+120 bursts per script effect
    uint8_t pad_0CA;                 // +0x0CA
    uint8_t ready;                   // +0x0CB  T+123 1 once both arrays were taken
    uint8_t pad_0CC[2];              // +0x0CC
    uint8_t shape;                   // +0x0CE  T+126 ground bursts: 1 sphere, 2 ring, 3 none
    uint8_t pad_0CF;                 // +0x0CF
    be<float> sizeRandomness;        // +0x0D0  T+128 exactly 1.0: none
    be<float> sizeRatio;             // +0x0D4  T+132
    be<float> clockStep;             // +0x0D8  T+136
    be<int16_t> stampIndex;          // +0x0DC  T+140 draw stamp of the kind
    be<int16_t> mode;                // +0x0DE  T+142
    be<float> fade;                  // +0x0E0  T+144 whole part: the alpha
    be<float> fadeStep;              // +0x0E4  T+148
    be<float> value232;              // +0x0E8  T+152 particle +56
    be<uint32_t> surfaceKind;        // +0x0EC  T+156
    be<uint32_t> velocities;         // +0x0F0  T+160 count x 16 bytes from the block pool
    uint8_t pad_0F4[4];              // +0x0F4
    be<float> forceScale;            // +0x0F8  T+168 flutter: force-field push
    be<float> flutterSpeed;          // +0x0FC  T+172
    be<float> flutterPhase;          // +0x100  T+176
    uint8_t template_0B4[12];        // +0x104  T+180
};
static_assert(offsetof(EffectKindTask, header) == 0 && offsetof(EffectKindTask, count) == 88);
static_assert(offsetof(EffectKindTask, particles) == 92 && offsetof(EffectKindTask, textureSet) == 100);
static_assert(offsetof(EffectKindTask, drawSlot) == 104 && offsetof(EffectKindTask, point) == 112);
static_assert(offsetof(EffectKindTask, direction) == 128 && offsetof(EffectKindTask, acceleration) == 144);
static_assert(offsetof(EffectKindTask, speed) == 160 && offsetof(EffectKindTask, radius) == 176);
static_assert(offsetof(EffectKindTask, clockStart) == 180 && offsetof(EffectKindTask, colour) == 184);
static_assert(offsetof(EffectKindTask, lifetime) == 196 && offsetof(EffectKindTask, repeatCount) == 200);
static_assert(offsetof(EffectKindTask, ready) == 203 && offsetof(EffectKindTask, shape) == 206);
static_assert(offsetof(EffectKindTask, sizeRandomness) == 208 && offsetof(EffectKindTask, clockStep) == 216);
static_assert(offsetof(EffectKindTask, stampIndex) == 220 && offsetof(EffectKindTask, mode) == 222);
static_assert(offsetof(EffectKindTask, fade) == 224 && offsetof(EffectKindTask, value232) == 232);
static_assert(offsetof(EffectKindTask, surfaceKind) == 236 && offsetof(EffectKindTask, velocities) == 240);
static_assert(offsetof(EffectKindTask, forceScale) == 248 && offsetof(EffectKindTask, flutterPhase) == 256);
static_assert(sizeof(EffectKindTask) == framework::kTaskWorkOffset + 192);
static_assert(sizeof(EffectKindTask) <= sizeof(framework::TaskNode));

// Burst modes.
inline constexpr int16_t kBurstDelayedStart = 2;
inline constexpr int16_t kBurstFluttering = 4;
inline constexpr int16_t kBurstScreenAligned = 10;  // also the ground bursts' count
inline constexpr int16_t kBurstOriented = 15;

// A kind-4 particle's side record.
struct FlutterSlotRecord {
    be<uint32_t> stamp;  // +0x00  frame of its emission
    be<float> speed;     // +0x04
    be<float> phase;     // +0x08
    be<float> fade;      // +0x0C
};
static_assert(sizeof(FlutterSlotRecord) == 16);

inline constexpr int32_t kEffectKindTaskKinds = 13;
inline constexpr int32_t kSurfaceParticleRing = 32;
inline constexpr int32_t kFlutterParticles = 16;
inline constexpr int32_t kLiveEffectTaskLimit = 128;

// The effect-kind globals, 0x82567470..0x82567637.
struct EffectKindGlobals {
    be<uint32_t> forceBurstFrames[2];                        // +0x000  0x82567470 per fighter
    be<int32_t> liveEffectTaskCount;                         // +0x008  0x82567478 LiveEffectTaskCount
    be<uint32_t> effectKindTaskSlots[kEffectKindTaskKinds];  // +0x00C  0x8256747C EffectKindTaskSlots
    be<uint32_t> surfaceRingIndex;                           // +0x040  0x825674B0
    uint8_t pad_044[4];                                      // +0x044
    be<float> surfaceFades[kSurfaceParticleRing];            // +0x048  0x825674B8
    FlutterSlotRecord flutterSlots[kFlutterParticles];       // +0x0C8  0x82567538
};
static_assert(offsetof(EffectKindGlobals, liveEffectTaskCount) == 8);
static_assert(offsetof(EffectKindGlobals, effectKindTaskSlots) == 0x0C);
static_assert(offsetof(EffectKindGlobals, surfaceRingIndex) == 0x40);
static_assert(offsetof(EffectKindGlobals, surfaceFades) == 0x48);
static_assert(offsetof(EffectKindGlobals, flutterSlots) == 0xC8);
static_assert(sizeof(EffectKindGlobals) == 0x1C8);
inline constexpr GuestAddress kEffectKindGlobalsAddress = 0x82567470;
inline constexpr GuestAddress kLiveEffectTaskCountAddress =
    kEffectKindGlobalsAddress + offsetof(EffectKindGlobals, liveEffectTaskCount);
inline constexpr GuestAddress kEffectKindTaskSlotsAddress =
    kEffectKindGlobalsAddress + offsetof(EffectKindGlobals, effectKindTaskSlots);
inline GuestPtr<EffectKindGlobals> EffectKinds() { return GuestPtr<EffectKindGlobals>(kEffectKindGlobalsAddress); }

// Cleared by the character-effect reset.
inline constexpr GuestAddress kCharacterEffectWordAddress = 0x825673C4;
// The grid-cell matrices of 2 x 2, 4 x 4, 8 x 4 and 8 x 8 grids.
inline constexpr GuestAddress kGridCellMatrices2x2Address = 0x82567638;
inline constexpr GuestAddress kGridCellMatrices4x4Address = 0x82567738;
inline constexpr GuestAddress kGridCellMatrices8x4Address = 0x82567B38;
inline constexpr GuestAddress kGridCellMatrices8x8Address = 0x82568338;
// The orientation the script effect sets for its bursts.
inline constexpr GuestAddress kEffectOrientationMatrixAddress = 0x82569338;
inline GuestPtr<framework::Matrix44> EffectOrientationMatrix() {
    return GuestPtr<framework::Matrix44>(kEffectOrientationMatrixAddress);
}
static_assert(kGridCellMatrices8x8Address + 64 * 64 == kEffectOrientationMatrixAddress);
// The number of live ground bursts (mode 10).
inline constexpr GuestAddress kGroundBurstCountAddress = 0x82569378;
inline GuestPtr<be<int32_t>> GroundBurstCount() { return GuestPtr<be<int32_t>>(kGroundBurstCountAddress); }

// Image data: the default particle, the effect-kind descriptors and the
// surface-kind tables.
inline constexpr GuestAddress kDefaultParticleAddress = 0x82502580;
struct EffectKindDescriptor {
    be<uint32_t> flags;   // +0x00  0x80 added when spawning
    be<uint32_t> start;   // +0x04
    be<uint32_t> update;  // +0x08
    be<uint32_t> end;     // +0x0C
    uint8_t name[12];     // +0x10  passed where the name goes
};
static_assert(sizeof(EffectKindDescriptor) == 28);
inline constexpr GuestAddress kEffectKindDescriptorsAddress = 0x825029A0;
inline GuestPtr<EffectKindDescriptor> EffectKindDescriptors() {
    return GuestPtr<EffectKindDescriptor>(kEffectKindDescriptorsAddress);
}
inline constexpr int32_t kSurfaceKinds = 16;
inline constexpr GuestAddress kSurfaceSpeedFactorsAddress = 0x825026EC;
inline constexpr GuestAddress kSurfaceSizeFactorsAddress = 0x82502614;
// The object the kind-9 and kind-11 surface sparks are spawned under.
inline constexpr GuestAddress kSurfaceSparkParentWord = 0x82577D3C;

}  // namespace game::effects
