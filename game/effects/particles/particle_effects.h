// The particle effect tasks: sprite animation counters, single-sprite fades
// and flares, the pulse timer, spinning flakes and glows, and the drip chain
// (emitter, falling drop, impact splash). Every task type keeps its fields in
// a record laid over the 416-byte task node; the first 80 bytes are the
// node's own header and are not touched through these records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/effects/effect_draw_records.h"
#include "game/effects/effect_globals.h"
#include "game/effects/spawned/spawned_records.h"
#include "game/fight/ground/ground.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/records/image_constants.h"
#include "game/records/task_header.h"
#include "guest/kit.h"

namespace game::effects {

// ---- guest records ----------------------------------------------------------------------------

// The 80-byte header of an effect data set (the record a RenderSet's first
// word points at).
struct EffectSetHeader {
    uint8_t byte00;                 // +0x00
    uint8_t textureCount;           // +0x01
    uint8_t pointCount;             // +0x02
    uint8_t byte03;                 // +0x03
    be<float> sizeFactor;           // +0x04  also read as a word (the strip's +80)
    be<float> streakLength;         // +0x08  also read as a word (the strip's +88)
    be<float> float0C;              // +0x0C
    framework::Matrix44 transform;  // +0x10  translation x (+0x40) also the interval or flash value
};
static_assert(offsetof(EffectSetHeader, pointCount) == 2 && offsetof(EffectSetHeader, sizeFactor) == 4);
static_assert(offsetof(EffectSetHeader, streakLength) == 8 && offsetof(EffectSetHeader, transform) == 16);
static_assert(sizeof(EffectSetHeader) == 80);
inline constexpr uint32_t kSetTranslationX = 64, kSetTranslationY = 68, kSetTranslationZ = 72;

// The eight-byte texture-sheet counter.
struct SpriteAnim {
    uint8_t frame;         // +0x00  column
    uint8_t loop;          // +0x01  row
    uint8_t frameCount;    // +0x02
    uint8_t loopCount;     // +0x03
    be<uint16_t> counter;  // +0x04  ticks
    be<uint16_t> period;   // +0x06  ticks per column (at least 1)
};
static_assert(offsetof(SpriteAnim, counter) == 4 && offsetof(SpriteAnim, period) == 6 && sizeof(SpriteAnim) == 8);

// The common start of every particle task record: the task node's header
// and the draw record (the sprite list: listMode = elementForm, entries =
// elements, listTable = transform, listFlag2 = byte1D, listFlag3 = shown).
struct ParticleTaskHead {
    framework::TaskHeader header;  // +0x000  the TaskNode header
    EffectDrawRecord draw;         // +0x050
};
static_assert(offsetof(ParticleTaskHead, draw) == 80 && sizeof(ParticleTaskHead) == 112);

// A task that keeps one sprite inline (fade-out, brightness, flare, glow,
// flake, drip emitter): the fields of the single-sprite updaters.
struct SingleSpriteNode {
    ParticleTaskHead head;        // +0x000
    ParticleRecord sprite;        // +0x070
    be<int32_t> fadeCounter;      // +0x0C0  flare: flareState
    be<int32_t> fadeLimit;        // +0x0C4  screen sprite: its texture set
    be<uint32_t> flareIntensity;  // +0x0C8  guest float pointer (the screen sprite's word)
    be<float> fade;               // +0x0CC  flare: flarePlace
    be<float> flareShrink;        // +0x0D0
    be<uint32_t> alphaSource;     // +0x0D4  flare: flareSource (a Float4)
    uint8_t pad_D8[136];          // +0x0D8
    uint8_t chainLength;          // +0x160
    uint8_t pad_161[63];          // +0x161
};
static_assert(offsetof(SingleSpriteNode, sprite) == 112 && offsetof(SingleSpriteNode, fadeCounter) == 192);
static_assert(offsetof(SingleSpriteNode, fadeLimit) == 196 && offsetof(SingleSpriteNode, flareIntensity) == 200);
static_assert(offsetof(SingleSpriteNode, fade) == 204 && offsetof(SingleSpriteNode, flareShrink) == 208);
static_assert(offsetof(SingleSpriteNode, alphaSource) == 212 && offsetof(SingleSpriteNode, chainLength) == 352);
static_assert(sizeof(SingleSpriteNode) == 416);

// The pulse timer at the start of a work area (the strip host's).
struct PulseTimerNode {
    framework::TaskHeader header;  // +0x000  the task node's own words
    be<int32_t> pulseState;        // +0x050  0 idle, 1..5
    be<uint32_t> pulseRequest;     // +0x054  bits 0, 1, 2
    be<uint32_t> pulseCounter;     // +0x058
    be<int32_t> pulseDuration;     // +0x05C
    uint8_t pad_60[320];           // +0x060
};
static_assert(offsetof(PulseTimerNode, header) == 0);
static_assert(offsetof(PulseTimerNode, pulseState) == 80 && offsetof(PulseTimerNode, pulseRequest) == 84);
static_assert(offsetof(PulseTimerNode, pulseCounter) == 88 && offsetof(PulseTimerNode, pulseDuration) == 92);
static_assert(sizeof(PulseTimerNode) == 416);

// A spinning flake (also called the fan spark).
struct FlakeNode {
    ParticleTaskHead head;            // +0x000
    ParticleRecord sprite;            // +0x070
    be<float> flakeFade;              // +0x0C0  current alpha
    be<float> flakeSize;              // +0x0C4
    be<float> flakeFall;              // +0x0C8  downward pull
    be<float> flakeSpin;              // +0x0CC
    framework::Float4 flakeVelocity;  // +0x0D0
    be<float> flakeFadeFactor;        // +0x0E0  alpha factor
    uint8_t pad_E4[188];              // +0x0E4
};
static_assert(offsetof(FlakeNode, flakeFade) == 192 && offsetof(FlakeNode, flakeFall) == 200);
static_assert(offsetof(FlakeNode, flakeSpin) == 204 && offsetof(FlakeNode, flakeVelocity) == 208);
static_assert(offsetof(FlakeNode, flakeFadeFactor) == 224 && sizeof(FlakeNode) == 416);

// A glow sprite that ends after a fixed time (the timed sprite).
struct GlowNode {
    ParticleTaskHead head;       // +0x000
    ParticleRecord sprite;       // +0x070
    framework::Float4 position;  // +0x0C0
    be<int32_t> frames;          // +0x0D0
    be<uint32_t> level;          // +0x0D4  guest float pointer (alphaSource)
    GuestPtr<RenderSet> set;     // +0x0D8
    uint8_t pad_DC[196];         // +0x0DC
};
static_assert(offsetof(GlowNode, position) == 192 && offsetof(GlowNode, frames) == 208);
static_assert(offsetof(GlowNode, level) == 212 && offsetof(GlowNode, set) == 216 && sizeof(GlowNode) == 416);

// A drip emitter (also called the point spark).
struct DripEmitterNode {
    ParticleTaskHead head;        // +0x000
    ParticleRecord sprite;        // +0x070  the forming drop
    be<int32_t> releaseInterval;  // +0x0C0  life
    be<int32_t> releaseCounter;   // +0x0C4
    be<float> dripSize;           // +0x0C8  size factor
    GuestPtr<RenderSet> dataSet;  // +0x0CC
    framework::Float4 formPoint;  // +0x0D0
    framework::Float4 landPoint;  // +0x0E0
    uint8_t pad_F0[176];          // +0x0F0
};
static_assert(offsetof(DripEmitterNode, releaseInterval) == 192 && offsetof(DripEmitterNode, releaseCounter) == 196);
static_assert(offsetof(DripEmitterNode, dripSize) == 200 && offsetof(DripEmitterNode, dataSet) == 204);
static_assert(offsetof(DripEmitterNode, formPoint) == 208 && offsetof(DripEmitterNode, landPoint) == 224);
static_assert(sizeof(DripEmitterNode) == 416);

// The point-pair emitter: the set it walks.
struct PointPairEmitterNode {
    framework::TaskHeader header;  // +0x000  the task node's own words
    GuestPtr<RenderSet> set;       // +0x050
    uint8_t pad_54[332];           // +0x054
};
static_assert(offsetof(PointPairEmitterNode, header) == 0);
static_assert(offsetof(PointPairEmitterNode, set) == 80 && sizeof(PointPairEmitterNode) == 416);

// A falling drop with its streak.
struct FallingDropNode {
    ParticleTaskHead head;        // +0x000
    ParticleRecord sprites[3];    // +0x070  the drop, then its streak
    uint8_t streakCount;          // +0x160
    uint8_t lastCell;             // +0x161
    SpriteAnim anim;              // +0x162
    uint8_t pad_16A[2];           // +0x16A
    be<float> landHeight;         // +0x16C
    be<float> terminalSpeed;      // +0x170
    be<float> fallSpeed;          // +0x174
    be<float> shimmerAmplitude;   // +0x178
    be<float> phaseA;             // +0x17C
    be<float> phaseStepA;         // +0x180
    be<float> phaseB;             // +0x184
    be<float> phaseStepB;         // +0x188
    GuestPtr<RenderSet> dataSet;  // +0x18C
    uint8_t pad_190[16];          // +0x190
};
static_assert(offsetof(FallingDropNode, sprites) == 112 && offsetof(FallingDropNode, streakCount) == 352);
static_assert(offsetof(FallingDropNode, lastCell) == 353 && offsetof(FallingDropNode, anim) == 354);
static_assert(offsetof(FallingDropNode, landHeight) == 364 && offsetof(FallingDropNode, terminalSpeed) == 368);
static_assert(offsetof(FallingDropNode, fallSpeed) == 372 && offsetof(FallingDropNode, shimmerAmplitude) == 376);
static_assert(offsetof(FallingDropNode, phaseA) == 380 && offsetof(FallingDropNode, phaseStepB) == 392);
static_assert(offsetof(FallingDropNode, dataSet) == 396 && sizeof(FallingDropNode) == 416);

// An impact splash as its set-up leaves it.
struct SplashNode {
    ParticleTaskHead head;          // +0x000
    uint8_t pad_70[8];              // +0x070
    be<float> splashParam;          // +0x078
    uint8_t pad_7C[4];              // +0x07C
    be<int32_t> variant;            // +0x080  2, 3 or 4
    be<uint32_t> splashWord;        // +0x084
    uint8_t pad_88[8];              // +0x088
    be<float> splashScaleY;         // +0x090
    be<float> splashScaleZ;         // +0x094
    be<float> splashFrames;         // +0x098
    framework::Float4 splashPoint;  // +0x09C
    uint8_t splashData[64];         // +0x0AC  the splash's own update fills it
    GuestPtr<RenderSet> dataSet;    // +0x0EC
    uint8_t pad_F0[176];            // +0x0F0
};
static_assert(offsetof(SplashNode, splashParam) == 120 && offsetof(SplashNode, variant) == 128);
static_assert(offsetof(SplashNode, splashWord) == 132 && offsetof(SplashNode, splashScaleY) == 144);
static_assert(offsetof(SplashNode, splashScaleZ) == 148 && offsetof(SplashNode, splashFrames) == 152);
static_assert(offsetof(SplashNode, splashPoint) == 156 && offsetof(SplashNode, splashData) == 172);
static_assert(offsetof(SplashNode, dataSet) == 236 && sizeof(SplashNode) == 416);

// ---- strips, their quads and bolts ------------------------------------------------------------

// A quad strip (its update stages the flashes; also the billboard burst's
// emitter).
struct QuadStripNode {
    framework::TaskHeader header;   // +0x000  the task node's own words
    be<float> boltSpacing;          // +0x050  header word +4
    be<float> boltWidth;            // +0x054  row-0 axis scale
    be<float> boltBudget;           // +0x058  header word +8; the burst's density value
    be<float> boltParam4;           // +0x05C  0.5
    be<uint32_t> phase;             // +0x060  0 idle, 1 spawn, 2 wait, 3 flicker, 4 decay
    be<int32_t> mode;               // +0x064  header float +64 as an integer
    be<uint32_t> previousPoint;     // +0x068
    be<uint32_t> childrenStarted;   // +0x06C
    be<uint32_t> childrenReady;     // +0x070
    be<float> intensity;            // +0x074
    be<int32_t> frameCounter;       // +0x078  start phase
    be<int32_t> life;               // +0x07C
    be<uint32_t> buffer;            // +0x080  1,280-byte element buffer (the burst's vertex array)
    be<float> publishedIntensity;   // +0x084  the burst's intensity
    be<float> quadWidth;            // +0x088  row-2 axis scale
    be<float> quadHeight;           // +0x08C  row-1 axis scale
    GuestPtr<RenderSet> set;        // +0x090  the burst's data set
    framework::Float4 start;        // +0x094  the burst's origin
    framework::Float4 chosenPoint;  // +0x0A4
    uint8_t pad_B4[236];            // +0x0B4
};
static_assert(offsetof(QuadStripNode, header) == 0);
static_assert(offsetof(QuadStripNode, boltSpacing) == 80 && offsetof(QuadStripNode, boltBudget) == 88);
static_assert(offsetof(QuadStripNode, phase) == 96 && offsetof(QuadStripNode, mode) == 100);
static_assert(offsetof(QuadStripNode, previousPoint) == 104 && offsetof(QuadStripNode, childrenStarted) == 108);
static_assert(offsetof(QuadStripNode, childrenReady) == 112 && offsetof(QuadStripNode, intensity) == 116);
static_assert(offsetof(QuadStripNode, frameCounter) == 120 && offsetof(QuadStripNode, life) == 124);
static_assert(offsetof(QuadStripNode, buffer) == 128 && offsetof(QuadStripNode, publishedIntensity) == 132);
static_assert(offsetof(QuadStripNode, quadWidth) == 136 && offsetof(QuadStripNode, quadHeight) == 140);
static_assert(offsetof(QuadStripNode, set) == 144 && offsetof(QuadStripNode, start) == 148);
static_assert(offsetof(QuadStripNode, chosenPoint) == 164 && sizeof(QuadStripNode) == 416);
inline constexpr uint32_t kStripBufferBytes = 1280, kStripQuadBytes = 256, kStripQuadCount = 5;

// The strip manager with its registry of strips.
struct StripManagerTaskNode {
    framework::TaskHeader header;  // +0x000  the task node's own words
    be<int32_t> delays[8];         // +0x050  65535: not chosen
    be<int32_t> state;             // +0x070  0..10
    be<int32_t> boltBudget;        // +0x074  bolt steps left this frame
    be<int32_t> running;           // +0x078  strips running a flash
    be<int32_t> firedCount;        // +0x07C
    uint8_t pad_80[4];             // +0x080
    be<int32_t> count;             // +0x084  registered strips, at most 8
    be<int32_t> frameCounter;      // +0x088
    be<int32_t> target;            // +0x08C
    uint8_t generation;            // +0x090  also the manager flag
    uint8_t marks[8];              // +0x091
    uint8_t pad_99[3];             // +0x099
    be<uint32_t> registry[8];      // +0x09C  quad strip nodes
    uint8_t pad_BC[228];           // +0x0BC
};
static_assert(offsetof(StripManagerTaskNode, header) == 0);
static_assert(offsetof(StripManagerTaskNode, delays) == 80 && offsetof(StripManagerTaskNode, state) == 112);
static_assert(offsetof(StripManagerTaskNode, boltBudget) == 116 && offsetof(StripManagerTaskNode, running) == 120);
static_assert(offsetof(StripManagerTaskNode, firedCount) == 124 && offsetof(StripManagerTaskNode, count) == 132);
static_assert(offsetof(StripManagerTaskNode, frameCounter) == 136 && offsetof(StripManagerTaskNode, target) == 140);
static_assert(offsetof(StripManagerTaskNode, generation) == 144 && offsetof(StripManagerTaskNode, marks) == 145);
static_assert(offsetof(StripManagerTaskNode, registry) == 156 && sizeof(StripManagerTaskNode) == 416);

// A billboard quad (a strip's child quad).
struct BillboardQuadNode {
    ParticleTaskHead head;         // +0x000
    uint8_t pad_70[8];             // +0x070
    be<float> drawFloat;           // +0x078
    uint8_t pad_7C[4];             // +0x07C
    be<uint32_t> ready;            // +0x080
    be<uint32_t> frameCounter;     // +0x084
    be<int32_t> index;             // +0x088  its quad in the strip's buffer
    be<uint32_t> intensitySource;  // +0x08C  guest float pointer
    be<float> ownFactor;           // +0x090  alpha scale
    framework::Matrix44 world;     // +0x094  its own render block
    uint8_t pad_D4[204];           // +0x0D4
};
static_assert(offsetof(BillboardQuadNode, drawFloat) == 120 && offsetof(BillboardQuadNode, ready) == 128);
static_assert(offsetof(BillboardQuadNode, frameCounter) == 132 && offsetof(BillboardQuadNode, index) == 136);
static_assert(offsetof(BillboardQuadNode, intensitySource) == 140 && offsetof(BillboardQuadNode, ownFactor) == 144);
static_assert(offsetof(BillboardQuadNode, world) == 148 && sizeof(BillboardQuadNode) == 416);

// A bolt (also called the lightning arc).
struct BoltNode {
    ParticleTaskHead head;          // +0x000
    uint8_t pad_70[16];             // +0x070
    GuestPtr<RenderSet> set;        // +0x080  arcWordB
    be<uint32_t> step;              // +0x084  arcMode: 0 points, 1 elements, 2 branches, 3 wait, 4 shown
    be<uint32_t> endShape;          // +0x088  arcWord: 1 main bolt, 2 branch
    uint8_t pad_8C[4];              // +0x08C
    be<float> spacing;              // +0x090  arcStep
    be<float> width;                // +0x094  arcRibbonParam
    be<float> budget;               // +0x098  arcParam3
    be<float> param4;               // +0x09C  arcParam4
    be<uint32_t> capacity;          // +0x0A0  arcCapacity
    be<uint32_t> pointCount;        // +0x0A4  arcPointCount
    be<uint32_t> intensitySource;   // +0x0A8  arcFadeSource
    be<float> brightness;           // +0x0AC  arcFadeFactor
    be<uint32_t> blockSize;         // +0x0B0
    be<uint32_t> block;             // +0x0B4
    be<uint32_t> points;            // +0x0B8
    be<uint32_t> elements;          // +0x0BC  arcRibbon
    framework::Float4 start;        // +0x0C0
    framework::Float4 end;          // +0x0D0
    framework::Matrix44 transform;  // +0x0E0
    uint8_t pad_120[128];           // +0x120
};
static_assert(offsetof(BoltNode, set) == 128 && offsetof(BoltNode, step) == 132 && offsetof(BoltNode, endShape) == 136);
static_assert(offsetof(BoltNode, spacing) == 144 && offsetof(BoltNode, width) == 148);
static_assert(offsetof(BoltNode, budget) == 152 && offsetof(BoltNode, param4) == 156);
static_assert(offsetof(BoltNode, capacity) == 160 && offsetof(BoltNode, pointCount) == 164);
static_assert(offsetof(BoltNode, intensitySource) == 168 && offsetof(BoltNode, brightness) == 172);
static_assert(offsetof(BoltNode, blockSize) == 176 && offsetof(BoltNode, block) == 180);
static_assert(offsetof(BoltNode, points) == 184 && offsetof(BoltNode, elements) == 188);
static_assert(offsetof(BoltNode, start) == 192 && offsetof(BoltNode, end) == 208);
static_assert(offsetof(BoltNode, transform) == 224 && sizeof(BoltNode) == 416);
inline constexpr uint32_t kBoltPointBytes = 16, kBoltBytesPerPoint = 144;

// ---- particle arrays, the spray, the zone and the puffs ---------------------------------------

// One emission point of a spray emitter (sixteen in its 640-byte block).
struct EmissionPoint {
    be<int32_t> delay;            // +0x00  the age at which the point emits next
    be<int32_t> age;              // +0x04  frames since the last emission
    framework::Float4 position;   // +0x08
    framework::Float4 direction;  // +0x18
};
static_assert(offsetof(EmissionPoint, age) == 4 && offsetof(EmissionPoint, position) == 8);
static_assert(offsetof(EmissionPoint, direction) == 24 && sizeof(EmissionPoint) == 40);
inline constexpr uint32_t kEmissionPointCount = 16;
inline constexpr uint32_t kEmissionBlockBytes = kEmissionPointCount * sizeof(EmissionPoint);  // 640

// A spray emitter: a child of a particle array that revives its particles.
struct SprayEmitterNode {
    framework::TaskHeader header;  // +0x000  parent (+12): the particle array
    be<uint32_t> block;            // +0x050  the EmissionPoint block, 0 when none
    be<uint32_t> pointCount;       // +0x054  at most 16
    be<float> rate;                // +0x058  rate factor of the delays
    GuestPtr<RenderSet> set;       // +0x05C
    uint8_t pad_60[320];           // +0x060
};
static_assert(offsetof(SprayEmitterNode, block) == 80 && offsetof(SprayEmitterNode, pointCount) == 84);
static_assert(offsetof(SprayEmitterNode, rate) == 88 && offsetof(SprayEmitterNode, set) == 92);
static_assert(sizeof(SprayEmitterNode) == 416);

// The motion of one particle of a particle array (index i pairs with
// ParticleRecord i).
struct ParticleMotion {
    framework::Float4 velocity;  // +0x00
    framework::Float4 drift;     // +0x10
    SpriteAnim anim;             // +0x20  the drawn cell is frame + frameCount x loop
    be<int16_t> motionState;     // +0x28  0 airborne, 1 on the surface
    be<int16_t> fadePhase;       // +0x2A  0 in, 1 hold, 2 out
    be<int16_t> ageing;          // +0x2C  1: ageing
    be<uint16_t> fadeCounter;    // +0x2E
    be<uint16_t> ageCounter;     // +0x30
    be<int16_t> holdCounter;     // +0x32
    be<float> fade;              // +0x34  0..1
    be<float> surfaceBlend;      // +0x38
    be<float> band;              // +0x3C  capped at 1.0
    be<float> ageValue;          // +0x40  1 - age / ageing frames
    be<float> surfaceHeight;     // +0x44
    be<uint32_t> word48;         // +0x48  copied from the array at its start
    be<float> baseHeight;        // +0x4C  copied from the array at its start
    be<float> mirror;            // +0x50  sign of the x scale
};
static_assert(offsetof(ParticleMotion, drift) == 16 && offsetof(ParticleMotion, anim) == 32);
static_assert(offsetof(ParticleMotion, motionState) == 40 && offsetof(ParticleMotion, fadePhase) == 42);
static_assert(offsetof(ParticleMotion, ageing) == 44 && offsetof(ParticleMotion, fadeCounter) == 46);
static_assert(offsetof(ParticleMotion, ageCounter) == 48 && offsetof(ParticleMotion, holdCounter) == 50);
static_assert(offsetof(ParticleMotion, fade) == 52 && offsetof(ParticleMotion, surfaceBlend) == 56);
static_assert(offsetof(ParticleMotion, band) == 60 && offsetof(ParticleMotion, ageValue) == 64);
static_assert(offsetof(ParticleMotion, surfaceHeight) == 68 && offsetof(ParticleMotion, word48) == 72);
static_assert(offsetof(ParticleMotion, baseHeight) == 76 && offsetof(ParticleMotion, mirror) == 80);
static_assert(sizeof(ParticleMotion) == 84);

// A particle array: a fixed array of particles under gravity and drift
// (its arrays are taken by StartParticleArrays).
struct ParticleArrayNode {
    ParticleTaskHead head;            // +0x000
    ParticleRecord particleTemplate;  // +0x070  copied into every revived particle
    be<uint32_t> motions;             // +0x0C0  ParticleMotion array
    be<uint32_t> records;             // +0x0C4  ParticleRecord array
    be<uint32_t> cursor;              // +0x0C8  slot search
    be<float> speed;                  // +0x0CC
    SpriteAnim anim;                  // +0x0D0  animation template
    be<float> driftBlend;             // +0x0D8
    be<float> forceScale;             // +0x0DC
    be<float> gravity;                // +0x0E0  per frame
    be<float> lowestSpeed;            // +0x0E4  lowest vertical speed
    be<int32_t> holdFrames;           // +0x0E8  its low 16 bits start the hold counter
    be<uint16_t> fadeFrames;          // +0x0EC
    be<uint16_t> ageFrames;           // +0x0EE
    be<float> fadeFramesF;            // +0x0F0
    be<float> ageFramesF;             // +0x0F4
    be<int32_t> activeCount;          // +0x0F8
    be<int32_t> count;                // +0x0FC  30, 40, 80 or 90
    uint8_t pad_100[160];             // +0x100
};
static_assert(offsetof(ParticleArrayNode, particleTemplate) == 112 && offsetof(ParticleArrayNode, motions) == 192);
static_assert(offsetof(ParticleArrayNode, records) == 196 && offsetof(ParticleArrayNode, cursor) == 200);
static_assert(offsetof(ParticleArrayNode, speed) == 204 && offsetof(ParticleArrayNode, anim) == 208);
static_assert(offsetof(ParticleArrayNode, driftBlend) == 216 && offsetof(ParticleArrayNode, forceScale) == 220);
static_assert(offsetof(ParticleArrayNode, gravity) == 224 && offsetof(ParticleArrayNode, lowestSpeed) == 228);
static_assert(offsetof(ParticleArrayNode, holdFrames) == 232 && offsetof(ParticleArrayNode, fadeFrames) == 236);
static_assert(offsetof(ParticleArrayNode, ageFrames) == 238 && offsetof(ParticleArrayNode, fadeFramesF) == 240);
static_assert(offsetof(ParticleArrayNode, ageFramesF) == 244 && offsetof(ParticleArrayNode, activeCount) == 248);
static_assert(offsetof(ParticleArrayNode, count) == 252 && sizeof(ParticleArrayNode) == 416);

// The set effect pair (the particle master): its set and the attractor
// zone's matrix between the fighters.
struct ParticleMasterNode {
    framework::TaskHeader header;  // +0x000  the task node's own words
    GuestPtr<RenderSet> set;       // +0x050
    framework::Matrix44 zone;      // +0x054
    uint8_t pad_94[268];           // +0x094
};
static_assert(offsetof(ParticleMasterNode, header) == 0);
static_assert(offsetof(ParticleMasterNode, set) == 80 && offsetof(ParticleMasterNode, zone) == 84);
static_assert(sizeof(ParticleMasterNode) == 416);

// The fight frame (also called the swarm host): the frame of reference
// between the two fighters and the camera that its cloud reads.
struct FightFrameTask {
    framework::TaskHeader header;  // +0x000  the task node's own words
    be<uint32_t> owner;            // +0x050  the cloud's sprite set
    framework::Float4 midpoint;    // +0x054  the fighters' midpoint (the swarm's flee centre)
    framework::Float4 camera;      // +0x064  the current view's camera position
    framework::Float4 viewAxis;    // +0x074  its viewing axis (the swarm's facing), w = 1
    framework::Matrix44 box;       // +0x084  world point x box = the point in the unit box between the fighters
    uint8_t pad_C4[220];           // +0x0C4
};
static_assert(offsetof(FightFrameTask, header) == 0);
static_assert(offsetof(FightFrameTask, owner) == 80 && offsetof(FightFrameTask, midpoint) == 84);
static_assert(offsetof(FightFrameTask, camera) == 100 && offsetof(FightFrameTask, viewAxis) == 116);
static_assert(offsetof(FightFrameTask, box) == 132 && sizeof(FightFrameTask) == 416);

// One cloud particle's motion (the swarm's SwarmState names in the comments),
// beside its ParticleRecord of the same index.
struct CloudParticleState {
    framework::Float4 velocity;  // +0x00  heading: added to the position every step
    framework::Float4 target;    // +0x10  steer: the velocity eases toward it
    be<float> brightness;        // +0x20  pulse: smoothed, drawn as r, g, b
    be<float> smoothAlpha;       // +0x24  fade: smoothed, drawn as alpha
    be<float> brightnessTarget;  // +0x28  pulseTarget
    be<float> alpha;             // +0x2C  envelope, never below 0
    be<float> lifeAtBirth;       // +0x30  lifeSpan
    be<float> life;              // +0x34  life: remaining
    be<float> rebirthDelay;      // +0x38  respawnDelay
    be<int16_t> retarget;        // +0x3C  retargetCountdown: negative = retarget now
    be<uint16_t> variant;        // +0x3E  targetIndex 0..3
};
static_assert(offsetof(CloudParticleState, target) == 16 && offsetof(CloudParticleState, brightness) == 32);
static_assert(offsetof(CloudParticleState, smoothAlpha) == 36 && offsetof(CloudParticleState, brightnessTarget) == 40);
static_assert(offsetof(CloudParticleState, alpha) == 44 && offsetof(CloudParticleState, lifeAtBirth) == 48);
static_assert(offsetof(CloudParticleState, life) == 52 && offsetof(CloudParticleState, rebirthDelay) == 56);
static_assert(offsetof(CloudParticleState, retarget) == 60 && offsetof(CloudParticleState, variant) == 62);
static_assert(sizeof(CloudParticleState) == 64);

inline constexpr uint32_t kCloudMaxParticles = 60;
inline constexpr uint32_t kCloudAnchors = 16;
inline constexpr uint32_t kCloudRecordBytes = kCloudMaxParticles * 80;  // 4800
inline constexpr uint32_t kCloudStateBytes = kCloudMaxParticles * 64;   // 3840
inline constexpr uint32_t kCloudAnchorBytes = kCloudAnchors * 16;       // 256

// The cloud (also called the swarm): up to sixty sprites in two populations
// under a fight frame.
struct CloudTask {
    ParticleTaskHead head;                // +0x000
    ParticleRecord sprite;                // +0x070  the template record
    be<float> speedScale;                 // +0x0C0
    be<float> lifeScale;                  // +0x0C4
    be<int32_t> count;                    // +0x0C8
    be<int32_t> secondFirst;              // +0x0CC  first index of the second population (group A's count)
    be<int32_t> secondCount;              // +0x0D0
    be<uint32_t> anchors;                 // +0x0D4  16 Float4 (pool block)
    uint8_t anchorKinds[kCloudAnchors];   // +0x0D8  0, 1 usable (1: one more life unit), 2 hidden
    framework::Float4 corners[4];         // +0x0E8  the draw record's corner table
    framework::Float4 drift[4];           // +0x128  the swarm's target points
    be<uint32_t> states;                  // +0x168  CloudParticleState array (pool block)
    be<uint32_t> records;                 // +0x16C  ParticleRecord array (pool block)
    GuestPtr<framework::TaskNode> frame;  // +0x170  the FightFrameTask (the swarm's host)
    uint8_t pad_174[44];                  // +0x174
};
static_assert(offsetof(CloudTask, sprite) == 112 && offsetof(CloudTask, speedScale) == 192);
static_assert(offsetof(CloudTask, lifeScale) == 196 && offsetof(CloudTask, count) == 200);
static_assert(offsetof(CloudTask, secondFirst) == 204 && offsetof(CloudTask, secondCount) == 208);
static_assert(offsetof(CloudTask, anchors) == 212 && offsetof(CloudTask, anchorKinds) == 216);
static_assert(offsetof(CloudTask, corners) == 232 && offsetof(CloudTask, drift) == 296);
static_assert(offsetof(CloudTask, states) == 360 && offsetof(CloudTask, records) == 364);
static_assert(offsetof(CloudTask, frame) == 368 && sizeof(CloudTask) == 416);

// The arena tables of the cloud: the push vectors (one per region) and the
// corner-wall normals that BuildSwarmWallTable fills, and the image's corner
// points.
inline constexpr GuestAddress kSwarmWallTangents = 0x82576BE8;  // 7 Float4
inline constexpr GuestAddress kSwarmWallNormals = 0x82576C58;   // 4 Float4

// The shower host (also called the sprite trio; its work area is the
// showers' RingControl): the camera, its axes, the fighters' low points and
// the box between the fighters that its showers read.
struct ShowerHostTask {
    framework::TaskHeader header;    // +0x000  the task node's own words
    framework::Float4 camera;        // +0x050
    framework::Float4 axisXNegated;  // +0x060  (-m00, -m10, -m20, 1)
    framework::Float4 axisY;         // +0x070
    framework::Float4 viewAxis;      // +0x080
    uint8_t wasLow[2];               // +0x090  the six state bytes: previous low flags
    uint8_t low[2];                  // +0x092
    uint8_t wentLow[2];              // +0x094  trigger bytes of sub-groups 0 and 1: 1 for the frame a fighter went low
    uint8_t reservedTrigger;         // +0x096  never written (0 from the spawn); read as sub-group 2's trigger
    uint8_t pad_97;                  // +0x097
    framework::Float4 lowPoint[2];   // +0x098  point 0 of each fighter while it qualifies (emission points)
    framework::Matrix44 box;         // +0x0B8
    GuestPtr<RenderSet> set;         // +0x0F8
    uint8_t pad_FC[164];             // +0x0FC
};
static_assert(offsetof(ShowerHostTask, header) == 0);
static_assert(offsetof(ShowerHostTask, camera) == 80 && offsetof(ShowerHostTask, axisXNegated) == 96);
static_assert(offsetof(ShowerHostTask, axisY) == 112 && offsetof(ShowerHostTask, viewAxis) == 128);
static_assert(offsetof(ShowerHostTask, wasLow) == 144 && offsetof(ShowerHostTask, low) == 146);
static_assert(offsetof(ShowerHostTask, wentLow) == 148 && offsetof(ShowerHostTask, reservedTrigger) == 150);
static_assert(offsetof(ShowerHostTask, lowPoint) == 152 && offsetof(ShowerHostTask, box) == 184);
static_assert(offsetof(ShowerHostTask, set) == 248 && sizeof(ShowerHostTask) == 416);

inline constexpr uint32_t kShowerMaxParticles = 48;

// A shower (also called the ring swarm; the trio sprite's fields are its
// parameters).
struct ShowerTask {
    ParticleTaskHead head;                    // +0x000
    ParticleRecord sprite;                    // +0x070  the template record
    be<float> speedScale;                     // +0x0C0  the trio sprite's parameter
    be<float> spinScale;                      // +0x0C4  rate A
    be<float> animRate;                       // +0x0C8  rate B
    be<float> lifeScale;                      // +0x0CC  the fifth parameter
    be<float> lift;                           // +0x0D0  TrioConstantA
    be<float> forceDamping;                   // +0x0D4  TrioConstantB
    be<float> forceScale;                     // +0x0D8  TrioConstantC
    be<int32_t> count;                        // +0x0DC  at most 48
    be<int32_t> sizes[3];                     // +0x0E0  the three populations, in array order
    be<uint32_t> drawWord;                    // +0x0EC  the list table (the draw record's +96)
    be<uint32_t> states;                      // +0x0F0  ShowerParticleState array (pool block)
    be<uint32_t> records;                     // +0x0F4  ParticleRecord array (pool block)
    be<uint32_t> anchors;                     // +0x0F8  16 Float4 (pool block)
    GuestPtr<framework::TaskNode> viewpoint;  // +0x0FC  the ShowerHostTask (the trio sprite's parent)
    uint8_t liveCounts[3];                    // +0x100  third population's sub-groups that count as live
    uint8_t thirdSplit[3];                    // +0x103  its sub-group sizes
    uint8_t pad_106[154];                     // +0x106
};
static_assert(offsetof(ShowerTask, speedScale) == 192 && offsetof(ShowerTask, spinScale) == 196);
static_assert(offsetof(ShowerTask, animRate) == 200 && offsetof(ShowerTask, lifeScale) == 204);
static_assert(offsetof(ShowerTask, lift) == 208 && offsetof(ShowerTask, forceDamping) == 212);
static_assert(offsetof(ShowerTask, forceScale) == 216 && offsetof(ShowerTask, count) == 220);
static_assert(offsetof(ShowerTask, sizes) == 224 && offsetof(ShowerTask, drawWord) == 236);
static_assert(offsetof(ShowerTask, states) == 240 && offsetof(ShowerTask, records) == 244);
static_assert(offsetof(ShowerTask, anchors) == 248 && offsetof(ShowerTask, viewpoint) == 252);
static_assert(offsetof(ShowerTask, liveCounts) == 256 && offsetof(ShowerTask, thirdSplit) == 259);
static_assert(sizeof(ShowerTask) == 416);

// One shower particle's motion (the ring swarm's RingState names in the
// comments), beside its ParticleRecord of the same index.
struct ShowerParticleState {
    framework::Float4 velocity;  // +0x00  heading
    framework::Float4 target;    // +0x10  steer
    framework::Float4 force;     // +0x20  drift (second population); w at +44 is liveMark
    be<float> lifeAtBirth;       // +0x30  lifeSpan
    be<float> life;              // +0x34
    be<float> spinRate;          // +0x38  phaseRate: added to the sprite's angle +60
    be<float> brightness;        // +0x3C  pulse
    be<float> brightnessRamp;    // +0x40  pulseTarget
    be<float> targetAlpha;       // +0x44  envelope
    be<float> frameAccumulator;  // +0x48  cellClock
    be<int32_t> retarget;        // +0x4C  frameCountdown
};
static_assert(offsetof(ShowerParticleState, target) == 16 && offsetof(ShowerParticleState, force) == 32);
static_assert(offsetof(ShowerParticleState, force) + offsetof(framework::Float4, w) == 44);  // liveMark
static_assert(offsetof(ShowerParticleState, lifeAtBirth) == 48 && offsetof(ShowerParticleState, life) == 52);
static_assert(offsetof(ShowerParticleState, spinRate) == 56 && offsetof(ShowerParticleState, brightness) == 60);
static_assert(offsetof(ShowerParticleState, brightnessRamp) == 64 && offsetof(ShowerParticleState, targetAlpha) == 68);
static_assert(offsetof(ShowerParticleState, frameAccumulator) == 72 && offsetof(ShowerParticleState, retarget) == 76);
static_assert(sizeof(ShowerParticleState) == 80);
inline constexpr uint32_t kShowerBlockBytes = kShowerMaxParticles * 80;  // 3840 each: states and records

// A fighter's release record of the puff emitter.
struct PuffRecord {
    be<uint16_t> releaseTimer;  // +0x00  frames since the last release
    be<uint16_t> releaseGap;    // +0x02  frames to wait
    be<uint16_t> pendingPuffs;  // +0x04
};
static_assert(offsetof(PuffRecord, releaseGap) == 2 && offsetof(PuffRecord, pendingPuffs) == 4);
static_assert(sizeof(PuffRecord) == 6);

// One puff (also called the pool particle).
struct PuffState {
    be<uint16_t> puffFighter;        // +0x00  the kind: its live counter
    be<uint16_t> puffAge;            // +0x02
    be<uint16_t> puffLife;           // +0x04
    uint8_t pad_06[2];               // +0x06
    be<float> puffMirror;            // +0x08  size factor
    SpriteAnim puffAnim;             // +0x0C
    uint8_t pad_14[16];              // +0x14
    framework::Float4 puffVelocity;  // +0x24
    framework::Float4 puffDrift;     // +0x34
};
static_assert(offsetof(PuffState, puffLife) == 4 && offsetof(PuffState, puffMirror) == 8);
static_assert(offsetof(PuffState, puffAnim) == 12 && offsetof(PuffState, puffVelocity) == 36);
static_assert(offsetof(PuffState, puffDrift) == 52 && sizeof(PuffState) == 68);
inline constexpr uint32_t kPuffCount = 40;
inline constexpr uint32_t kPuffEntryBytes = kPuffCount * 80, kPuffStateBytes = kPuffCount * sizeof(PuffState);

// The fighters' puff emitter (also called the drifting particle pool).
struct PuffEmitterNode {
    ParticleTaskHead head;              // +0x000
    ParticleRecord puffTemplate;        // +0x070
    PuffRecord puffRecord[2];           // +0x0C0
    GuestPtr<RenderSet> puffOwnerWord;  // +0x0CC  the effect's set
    be<uint32_t> puffStates;            // +0x0D0  40 PuffState
    be<uint32_t> puffEntries;           // +0x0D4  40 ParticleRecord
    be<int32_t> puffCursor;             // +0x0D8  ring cursor over the 40 slots
    be<int32_t> livePuffs[2];           // +0x0DC
    be<float> rowScale;                 // +0x0E4  axis scale of the header's row 1
    be<uint32_t> headerWord8;           // +0x0E8
    be<float> easeRate;                 // +0x0EC  easing of velocity and drift
    framework::Float4 targetVelocity;   // +0x0F0
    uint8_t pad_100[160];               // +0x100
};
static_assert(offsetof(PuffEmitterNode, puffTemplate) == 112 && offsetof(PuffEmitterNode, puffRecord) == 192);
static_assert(offsetof(PuffEmitterNode, puffOwnerWord) == 204 && offsetof(PuffEmitterNode, puffStates) == 208);
static_assert(offsetof(PuffEmitterNode, puffEntries) == 212 && offsetof(PuffEmitterNode, puffCursor) == 216);
static_assert(offsetof(PuffEmitterNode, livePuffs) == 220 && offsetof(PuffEmitterNode, rowScale) == 228);
static_assert(offsetof(PuffEmitterNode, headerWord8) == 232 && offsetof(PuffEmitterNode, easeRate) == 236);
static_assert(offsetof(PuffEmitterNode, targetVelocity) == 240 && sizeof(PuffEmitterNode) == 416);

// ---- the screen-probe fader, its sprites, rings and spin sprites ------------------------------

// The screen probe fader (also called the model-point effect).
struct ScreenProbeFaderNode {
    framework::TaskHeader header;   // +0x000  the task node's own words
    be<int32_t> state;              // +0x050  0 first frame, 1 running
    be<float> mpProgress;           // +0x054  the smoothed intensity
    be<float> mpValue;              // +0x058  the probe's intensity this frame
    be<float> mpProgressStep;       // +0x05C  easing rate: 1 / frames
    framework::Float4 mpAnchor;     // +0x060  projected x, y; the panel value at +0x68
    GuestPtr<RenderSet> mpDataSet;  // +0x070
    uint8_t pad_74[300];            // +0x074
};
static_assert(offsetof(ScreenProbeFaderNode, header) == 0);
static_assert(offsetof(ScreenProbeFaderNode, state) == 80 && offsetof(ScreenProbeFaderNode, mpProgress) == 84);
static_assert(offsetof(ScreenProbeFaderNode, mpValue) == 88 && offsetof(ScreenProbeFaderNode, mpProgressStep) == 92);
static_assert(offsetof(ScreenProbeFaderNode, mpAnchor) == 96 && offsetof(ScreenProbeFaderNode, mpDataSet) == 112);
static_assert(sizeof(ScreenProbeFaderNode) == 416);

// The orbit sprite on the fader's projected position.
struct OrbitSpriteNode {
    ParticleTaskHead head;       // +0x000
    ParticleRecord sprite;       // +0x070
    be<int32_t> state;           // +0x0C0  0 first frame, 1 running
    GuestPtr<RenderSet> set;     // +0x0C4
    be<uint32_t> level;          // +0x0C8  guest float pointer; 0.0 hides
    be<uint32_t> position;       // +0x0CC  guest Float4 pointer (screen x, y)
    framework::Float4 previous;  // +0x0D0
    uint8_t pad_E0[192];         // +0x0E0
};
static_assert(offsetof(OrbitSpriteNode, sprite) == 112 && offsetof(OrbitSpriteNode, state) == 192);
static_assert(offsetof(OrbitSpriteNode, set) == 196 && offsetof(OrbitSpriteNode, level) == 200);
static_assert(offsetof(OrbitSpriteNode, position) == 204 && offsetof(OrbitSpriteNode, previous) == 208);
static_assert(sizeof(OrbitSpriteNode) == 416);

// A ground ring of a chain.
struct RingChainNode {
    ParticleTaskHead head;      // +0x000  elements: four 64-byte EffectElements
    uint8_t pad_70[16];         // +0x070
    be<int32_t> remaining;      // +0x080  rings still to come
    be<int32_t> frameCounter;   // +0x084
    uint8_t pad_88[8];          // +0x088
    be<float> startScale;       // +0x090
    be<float> endScale;         // +0x094
    be<float> lifetime;         // +0x098  frames
    framework::Float4 centre;   // +0x09C
    framework::Matrix44 world;  // +0x0AC
    GuestPtr<RenderSet> set;    // +0x0EC
    uint8_t pad_F0[176];        // +0x0F0
};
static_assert(offsetof(RingChainNode, remaining) == 128 && offsetof(RingChainNode, frameCounter) == 132);
static_assert(offsetof(RingChainNode, startScale) == 144 && offsetof(RingChainNode, endScale) == 148);
static_assert(offsetof(RingChainNode, lifetime) == 152 && offsetof(RingChainNode, centre) == 156);
static_assert(offsetof(RingChainNode, world) == 172 && offsetof(RingChainNode, set) == 236);
static_assert(sizeof(RingChainNode) == 416);

// A spin sprite as its set-up leaves it.
struct SpinSpriteNode {
    ParticleTaskHead head;     // +0x000
    ParticleRecord sprite;     // +0x070
    be<int32_t> frameCounter;  // +0x0C0
    be<int32_t> halfRate;      // +0x0C4  frames per second / 2
    be<float> size;            // +0x0C8
    uint8_t pad_CC[4];         // +0x0CC
    be<int32_t> direction;     // +0x0D0  -1 or 1
    uint8_t pad_D4[204];       // +0x0D4
};
static_assert(offsetof(SpinSpriteNode, frameCounter) == 192 && offsetof(SpinSpriteNode, halfRate) == 196);
static_assert(offsetof(SpinSpriteNode, size) == 200 && offsetof(SpinSpriteNode, direction) == 208);
static_assert(sizeof(SpinSpriteNode) == 416);

// ---- image data at known addresses ------------------------------------------------------------

inline constexpr GuestAddress kAnimMinRateAddress = image::kHalf;  // 0.5; also RampSlope, DripSizeConstant,
                                                                   // DropSizeConstant, ArcDefaultStep, ArcMidFactor
inline constexpr GuestAddress kRampEndAddress = image::kAt82003F2C;
inline constexpr GuestAddress kEmitSpreadConstantAddress = image::kAt82003FB4;  // also DropDefaultTerminalSpeed,
                                                                                // BurstDirConstantA
inline constexpr GuestAddress kEmitBaseConstantAddress = image::kAt82004130;
inline constexpr GuestAddress kSparkAttractScaleAddress = image::kAt82000930;
inline constexpr GuestAddress kFlakeEndThresholdAddress = image::kAt82000958;
inline constexpr GuestAddress kGlowParam5Address = image::kAt82000948;
inline constexpr GuestAddress kDripListTableAddress = 0x825190F0;  // shared render block of the sprites
inline constexpr GuestAddress kDefaultSpriteColourAddress = 0x8252EFF0;

// `EffectScratchA`: the scratch vectors the particle routines overwrite freely
// (the ground's probe points).
inline GuestPtr<framework::Float4> EffectScratchA() { return fight::GroundProbePoints(); }

// Descriptors.
// The singletons' words and the template of a strip's quads.
inline constexpr GuestAddress kStripManagerNodeAddress = 0x82576BD8;  // StripManagerNode
inline constexpr GuestAddress kStripHostNodeAddress = 0x82576BDC;     // StripHostNode
inline constexpr GuestAddress kQuadElementTemplateAddress = 0x82518FF0;
// Name words.
inline constexpr GuestAddress kStripHostName = image::kStripHostName, kStripManagerName = image::kStripManagerName;
inline constexpr GuestAddress kQuadStripName = image::kQuadStripName, kBoltName = image::kBoltName;
// The particle arrays, the spray, the zone and the puffs.
inline constexpr GuestAddress kParticleMasterName = image::kParticleMasterName,
                              kParticlePoolName = image::kParticlePoolName;
inline constexpr GuestAddress kSprayEmitterName = image::kSprayEmitterName, kRingChainName = image::kRingChainName;
inline constexpr GuestAddress kOrbitSpriteName = image::kOrbitSpriteName, kScreenSpriteName = image::kScreenSpriteName;
// The pool task's node, 0 when none (also called the global puff emitter).
inline constexpr GuestAddress kParticlePoolNodeAddress = 0x82576BE0;
inline GuestPtr<framework::TaskNode> ParticlePoolNode() {
    return GuestPtr<framework::TaskNode>(Load32(kParticlePoolNodeAddress));
}
// The band tables SetUpBandTables fills from the path.
inline constexpr GuestAddress kBandLengthsAddress = 0x82576AA0;     // 6 floats
inline constexpr GuestAddress kBandPlanesAddress = 0x82576AB8;      // 6 Float4
inline constexpr GuestAddress kBandJointsAddress = 0x82576B18;      // 5 Float4
inline constexpr GuestAddress kBandDirectionsAddress = 0x82576B78;  // 6 Float4
inline constexpr uint32_t kBandPathPoints = 7;
// Image data: the path's seven points and the surface zone's points and axes.
inline constexpr GuestAddress kBandPathAddress = 0x8251A330;
inline constexpr GuestAddress kSurfaceZoneOriginA = 0x8251A3A0, kSurfaceZoneOriginB = 0x8251A3B0;
inline constexpr GuestAddress kSurfaceZoneAxisA = 0x8251A3C0, kSurfaceZoneAxisB = 0x8251A3D0;

// Fills the shared routines' two emission constants (SpawnedImageData's
// emitSpreadConstant and emitBaseConstant) from the image.
inline void LoadSharedEmissionConstants() {
    g_spawnedImageData.emitSpreadConstant = LoadFloat(kEmitSpreadConstantAddress);
    g_spawnedImageData.emitBaseConstant = LoadFloat(kEmitBaseConstantAddress);
}

// ---- host memory: image values whose addresses are not known ----------------------------------

inline constexpr float kUnfilledRole = __builtin_nanf("");

struct ParticleImageData {
    float animTickConstant = 0.0f;  // negative
    float shimmerLowConstant = 0.0f;
    float shimmerHighConstant = 0.0f;
    float shimmerStepConstant = 0.0f;
    float shimmerAlphaRange = 0.0f, shimmerAlphaBase = 0.0f;
    float emitGapSpread = 0.0f, emitGapBase = 0.0f;
    float pulseScale = 0.0f;  // also ArcGapFactor
    float pulseHoldBase = 0.0f;
    float flakeFadeFactor = 0.0f;
    float flakeSizeScale = 0.0f;  // also FlareSizeBase
    float flakeSpeedScale = 0.0f;
    float flakeFallBase = 0.0f;  // also PuffLifeScale, FlareSizeRange
    float flakeParam5 = 0.0f;
    float dropAnimRate = 0.0f, dropAccelConstant = 0.0f;
    float splashHeightLimit = 0.0f, splashParamConstant = 0.0f, splashScaleZDefault = 0.0f;
    float flareTargetX = 0.0f;
    float flareTargetY = 0.0f;  // also MpChildScale
    float flareFadeNear = 0.0f, flareFadeFar = 0.0f, flareFadeSlope = 0.0f;
    float flareSizeFar = 0.0f, flareSizeSlope = 0.0f;
    GuestAddress dropDescriptor = 0, splashDescriptor = 0, rippleName = 0, splashName = 0;
    GuestAddress dropListTable = 0, splashEntryTable = 0;
    // The billboard burst.
    float burstOffsetBase = 0.0f, burstOffsetSpread = 0.0f, burstRingBase = 0.0f, burstRingSpread = 0.0f;
    float burstAlphaBase = 0.0f, burstSpreadConstant = 0.0f, burstCountScale = 0.0f, burstDirConstantB = 0.0f;
    float quadYawConstant = 0.0f, radiansToAngle = 0.0f;
    GuestAddress billboardQuadDescriptor = 0;
    // The lightning arc's path.
    float arcDefaultParam3 = 0.0f;                       // also MpDefaultHeight
    float arcAngleSpread = 0.0f, arcAngleOffset = 0.0f;  // ArcGapFactor is pulseScale
    // The fighter puffs (PuffLifeScale is flakeFallBase, FlipConstant the
    // shared routines' flipConstant).
    float puffGapScale = 0.0f, puffAnimSpan = 0.0f, puffSpeed = 0.0f, puffScale = 0.0f;
    // The model-point effect (MpDefaultHeight is arcDefaultParam3,
    // MpChildScale flareTargetY, its default duration puffGapScale).
    float mpLightLevel = 0.0f, mpDefaultScale = 0.0f, mpSizeScale = 0.0f;
    GuestAddress modelPointDescriptor = 0, modelPointName = 0;
    // The set effect pair's defaults.
    float pairDefaultA = 0.0f, pairDefaultB = 0.0f, pairDefaultC = 0.0f;
    // The cloud's first population and its arena walls: NaN until the image
    // loader or a test fills them, so an unfilled role shows in every result.
    float swarmCentrePull = kUnfilledRole, swarmLowLimit = kUnfilledRole, swarmTargetPull = kUnfilledRole;
    float swarmYawSpread = kUnfilledRole, swarmFleeSpeed1 = kUnfilledRole, swarmFleeSpeed2 = kUnfilledRole;
    float swarmFleeSpeed3 = kUnfilledRole, swarmGlowScale = kUnfilledRole, swarmGlowBase = kUnfilledRole;
    float swarmHighLimit = kUnfilledRole, swarmCeiling = kUnfilledRole;
    float swarmTangentA = kUnfilledRole, swarmTangentB = kUnfilledRole, swarmTangentC = kUnfilledRole;
    float swarmTangentD = kUnfilledRole;
    // The sprite trio (the shower host) and its sprites (the showers).
    float trioSizeDefault = kUnfilledRole, trioParamDefault = kUnfilledRole;
    float trioRateA = kUnfilledRole, trioRateB = kUnfilledRole, trioParam5 = kUnfilledRole;
    GuestAddress trioListTable = 0, spriteTrioDescriptor = 0;
    // The shower's third population (the ring swarm's third group).
    float ringTurnRate = kUnfilledRole, ringPulseLimit = kUnfilledRole, ringSizeScale = kUnfilledRole;
    float ringStartAlpha = kUnfilledRole, ringBase = kUnfilledRole, ringMark = kUnfilledRole;
    float ringRise = kUnfilledRole;
    // The ground rings of a chain: their start and end scales, their lifetime
    // in seconds (times the frame rate) and their four vertex elements.
    float ringChainStartScale = 0.0f, ringChainEndScale = 0.0f, ringChainLifeSeconds = 0.0f;
    GuestAddress ringChainElements = 0;
};
inline ParticleImageData g_particleImageData{};

// ---- routines ---------------------------------------------------------------------------------

// Sprite animation counter.
// One step of the counter by `tick` (AdvanceSpriteAnim's tick: the tick
// constant times the frame step, truncated), for loops that take the tick once.
inline void StepSpriteAnim(SpriteAnim& anim, int32_t tick) {
    uint16_t counter = static_cast<uint16_t>(anim.counter - static_cast<uint32_t>(tick));
    // A period of 0 (never stored by InitSpriteAnim) counts as 1.
    const uint16_t period = anim.period == 0 ? 1 : static_cast<uint16_t>(anim.period);
    const uint16_t q = counter / period;
    anim.frame = static_cast<uint8_t>(anim.frame + q);
    counter = static_cast<uint16_t>(counter - q * period);
    anim.counter = counter;
    // Zero column or row counts (never given by the callers) leave the cell as it is.
    if (anim.frameCount != 0 && anim.frame >= anim.frameCount) {
        const uint8_t q2 = anim.frame / anim.frameCount;
        anim.loop = static_cast<uint8_t>(anim.loop + q2);
        anim.frame = static_cast<uint8_t>(anim.frame - q2 * anim.frameCount);
        if (anim.loopCount != 0 && anim.loop >= anim.loopCount) anim.loop = anim.loop % anim.loopCount;
    }
}

}  // namespace game::effects
