// The ambient effects of a stage: a field of drifting sprites in a box of
// the stage, tinted by the fighters' draw layers and stirred by random gusts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/effects/effect_draw_records.h"
#include "game/effects/effect_globals.h"
#include "game/framework/math/math_routines.h"
#include "game/records/image_constants.h"
#include "game/records/effect_words.h"
#include "game/records/task_header.h"
#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::effects {

// ---- records ---------------------------------------------------------------------------------

// The part the ambient field and the ambient emitter share (offsets from
// the start of the node).
struct AmbientSpawnerTask {
    // The task node's own words: childCount counts the live sprites, particles and shadows.
    framework::TaskHeader header;   // +0x000  the task node's own words
    framework::Float4 cameraPoint;  // +0x050
    framework::Float4 layerLight;   // +0x060  the field's tint, the emitter's light direction
    be<float> layerStrength;        // +0x070  the tint's strength, the shadows' strength
    GuestPtr<RenderSet> set;        // +0x074
    be<uint32_t> wordCount;         // +0x078
    be<uint32_t> entryCount;        // +0x07C
    be<int32_t> entryIndex;         // +0x080  the set entry handed to every child (0)
    be<int32_t> spawnRequest;       // +0x084  <= 0: spawn at the next update (-1: first fill)
    be<uint32_t> phase;             // +0x088  0..3
    be<uint32_t> shadowCount;       // +0x08C  shadows counted in the last frame
};
static_assert(offsetof(AmbientSpawnerTask, header) == 0);
static_assert(offsetof(AmbientSpawnerTask, cameraPoint) == 80 && offsetof(AmbientSpawnerTask, layerLight) == 96);
static_assert(offsetof(AmbientSpawnerTask, layerStrength) == 112 && offsetof(AmbientSpawnerTask, set) == 116);
static_assert(offsetof(AmbientSpawnerTask, wordCount) == 120 && offsetof(AmbientSpawnerTask, entryCount) == 124);
static_assert(offsetof(AmbientSpawnerTask, entryIndex) == 128 && offsetof(AmbientSpawnerTask, spawnRequest) == 132);
static_assert(offsetof(AmbientSpawnerTask, phase) == 136 && offsetof(AmbientSpawnerTask, shadowCount) == 140);
static_assert(sizeof(AmbientSpawnerTask) == 0x90);

// The ambient field task.
struct AmbientFieldTask {
    AmbientSpawnerTask spawner;     // +0x000
    framework::Float4 entries[4];   // +0x090  first vectors of the set's entries (up to 17 reach here)
    framework::Float4 centre;       // +0x0D0
    framework::Float4 boxOrigin;    // +0x0E0
    be<float> boxWidth;             // +0x0F0
    be<float> boxDepth;             // +0x0F4
    uint8_t pad_0F8[0x1A0 - 0xF8];  // +0x0F8
};
static_assert(offsetof(AmbientFieldTask, entries) == 144 && offsetof(AmbientFieldTask, centre) == 208);
static_assert(offsetof(AmbientFieldTask, boxOrigin) == 224 && offsetof(AmbientFieldTask, boxWidth) == 240);
static_assert(offsetof(AmbientFieldTask, boxDepth) == 244);
static_assert(sizeof(AmbientFieldTask) == 0x1A0);
// The set's entries copied into the node: as many as fit before its end.
inline constexpr uint32_t kAmbientFieldEntryLimit = 17;

// A drifting sprite (offsets from the start of the node).
struct DriftingSpriteTask {
    be<uint32_t> descriptor;         // +0x000
    uint8_t task_004[0x39];          // +0x004
    uint8_t hasDraw;                 // +0x03D  1 after the start
    uint8_t task_03E;                // +0x03E
    uint8_t siblingIndex;            // +0x03F
    uint8_t task_040[4];             // +0x040
    be<int32_t> firstFillFrames;     // +0x044
    be<float> firstFillMark;         // +0x048
    uint8_t task_04C[4];             // +0x04C
    EffectDrawRecord draw;           // +0x050
    be<float> float70;               // +0x070
    be<float> float74;               // +0x074
    be<float> drawScale;             // +0x078
    be<float> fadeLevel;             // +0x07C  read here, written by the draw code
    framework::Matrix44 world;       // +0x080
    framework::Float4 position;      // +0x0C0
    framework::Float4 velocity;      // +0x0D0
    framework::Float4 wind;          // +0x0E0
    be<float> fallSpeed;             // +0x0F0
    be<float> angles[3];             // +0x0F4
    be<float> floor;                 // +0x100
    be<float> height;                // +0x104
    be<float> follow;                // +0x108
    be<float> alpha;                 // +0x10C
    be<float> rates[3];              // +0x110
    be<float> landing;               // +0x11C
    be<uint32_t> siblingSlot;        // +0x120
    be<uint32_t> firstFill;          // +0x124
    be<uint32_t> parent;             // +0x128  the ambient field
    be<uint32_t> landingCounter;     // +0x12C
    be<uint32_t> marker;             // +0x130
    uint8_t pad_134[0x1A0 - 0x134];  // +0x134
};
static_assert(offsetof(DriftingSpriteTask, hasDraw) == 61 && offsetof(DriftingSpriteTask, siblingIndex) == 63);
static_assert(offsetof(DriftingSpriteTask, firstFillFrames) == 68 && offsetof(DriftingSpriteTask, firstFillMark) == 72);
static_assert(offsetof(DriftingSpriteTask, draw) == 80 && offsetof(DriftingSpriteTask, drawScale) == 120);
static_assert(offsetof(DriftingSpriteTask, fadeLevel) == 124 && offsetof(DriftingSpriteTask, world) == 128);
static_assert(offsetof(DriftingSpriteTask, position) == 192 && offsetof(DriftingSpriteTask, velocity) == 208);
static_assert(offsetof(DriftingSpriteTask, wind) == 224 && offsetof(DriftingSpriteTask, fallSpeed) == 240);
static_assert(offsetof(DriftingSpriteTask, angles) == 244 && offsetof(DriftingSpriteTask, floor) == 256);
static_assert(offsetof(DriftingSpriteTask, height) == 260 && offsetof(DriftingSpriteTask, follow) == 264);
static_assert(offsetof(DriftingSpriteTask, alpha) == 268 && offsetof(DriftingSpriteTask, rates) == 272);
static_assert(offsetof(DriftingSpriteTask, landing) == 284 && offsetof(DriftingSpriteTask, siblingSlot) == 288);
static_assert(offsetof(DriftingSpriteTask, firstFill) == 292 && offsetof(DriftingSpriteTask, parent) == 296);
static_assert(offsetof(DriftingSpriteTask, landingCounter) == 300 && offsetof(DriftingSpriteTask, marker) == 304);
static_assert(sizeof(DriftingSpriteTask) == 0x1A0);

// The ambient particle emitter.
struct AmbientEmitterTask {
    AmbientSpawnerTask spawner;      // +0x000
    be<uint32_t> spawnPointRoutine;  // +0x090
    uint8_t pad_094[0x1A0 - 0x94];   // +0x094
};
static_assert(offsetof(AmbientEmitterTask, spawnPointRoutine) == 144);
static_assert(sizeof(AmbientEmitterTask) == 0x1A0);

// An ambient particle (offsets from the start of the node).
struct AmbientParticleTask {
    be<uint32_t> descriptor;         // +0x000
    uint8_t task_004[0x08];          // +0x004
    be<uint32_t> parentNode;         // +0x00C
    uint8_t task_010[0x1C];          // +0x010
    be<uint32_t> serial;             // +0x02C
    uint8_t task_030[0x0D];          // +0x030
    uint8_t hasDraw;                 // +0x03D
    uint8_t task_03E;                // +0x03E
    uint8_t siblingIndex;            // +0x03F
    be<uint16_t> childCount;         // +0x040
    uint8_t task_042[2];             // +0x042
    be<int32_t> warmUpFrames;        // +0x044
    be<float> warmUpFloat;           // +0x048
    uint8_t task_04C[4];             // +0x04C
    EffectDrawRecord draw;           // +0x050
    be<float> float70;               // +0x070
    be<float> float74;               // +0x074
    be<float> drawScale;             // +0x078
    be<float> fadeLevel;             // +0x07C
    framework::Matrix44 world;       // +0x080
    framework::Float4 position;      // +0x0C0
    framework::Float4 velocity;      // +0x0D0
    be<float> fallSpeed;             // +0x0E0
    be<float> angles[3];             // +0x0E4
    be<float> floor;                 // +0x0F0
    be<float> height;                // +0x0F4
    be<float> follow;                // +0x0F8
    be<float> alpha;                 // +0x0FC
    be<float> rates[3];              // +0x100
    be<float> restTimer;             // +0x10C
    be<uint32_t> queryPhase;         // +0x110
    be<uint32_t> warmUp;             // +0x114
    be<uint32_t> emitter;            // +0x118
    be<uint32_t> landingCounter;     // +0x11C
    be<uint32_t> marker;             // +0x120
    be<uint32_t> hasShadow;          // +0x124
    uint8_t pad_128[0x1A0 - 0x128];  // +0x128
};
static_assert(offsetof(AmbientParticleTask, parentNode) == 12 && offsetof(AmbientParticleTask, serial) == 44);
static_assert(offsetof(AmbientParticleTask, hasDraw) == 61 && offsetof(AmbientParticleTask, childCount) == 64);
static_assert(offsetof(AmbientParticleTask, warmUpFrames) == 68 && offsetof(AmbientParticleTask, draw) == 80);
static_assert(offsetof(AmbientParticleTask, fadeLevel) == 124 && offsetof(AmbientParticleTask, world) == 128);
static_assert(offsetof(AmbientParticleTask, position) == 192 && offsetof(AmbientParticleTask, velocity) == 208);
static_assert(offsetof(AmbientParticleTask, fallSpeed) == 224 && offsetof(AmbientParticleTask, angles) == 228);
static_assert(offsetof(AmbientParticleTask, floor) == 240 && offsetof(AmbientParticleTask, height) == 244);
static_assert(offsetof(AmbientParticleTask, follow) == 248 && offsetof(AmbientParticleTask, alpha) == 252);
static_assert(offsetof(AmbientParticleTask, rates) == 256 && offsetof(AmbientParticleTask, restTimer) == 268);
static_assert(offsetof(AmbientParticleTask, queryPhase) == 272 && offsetof(AmbientParticleTask, warmUp) == 276);
static_assert(offsetof(AmbientParticleTask, emitter) == 280 && offsetof(AmbientParticleTask, landingCounter) == 284);
static_assert(offsetof(AmbientParticleTask, marker) == 288 && offsetof(AmbientParticleTask, hasShadow) == 292);
static_assert(sizeof(AmbientParticleTask) == 0x1A0);

// A particle's ground shadow (offsets from the start of the node).
struct ParticleShadowTask {
    framework::TaskHeader header;    // +0x000  the task node's own words: hookEnabled draws it, float48 the fade-in
    EffectDrawRecord draw;           // +0x050
    be<float> float70;               // +0x070
    be<float> float74;               // +0x074
    be<float> drawScale;             // +0x078
    be<float> fadeLevel;             // +0x07C
    framework::Matrix44 projection;  // +0x080
    framework::Matrix44 combined;    // +0x0C0
    be<uint32_t> particle;           // +0x100
    be<uint32_t> emitter;            // +0x104
    be<uint32_t> particleSerial;     // +0x108
    be<float> negativeFloor;         // +0x10C
    be<float> ones[4];               // +0x110
    framework::Float4 points[3];     // +0x120
    uint8_t pad_150[0x1A0 - 0x150];  // +0x150
};
static_assert(offsetof(ParticleShadowTask, header) == 0);
static_assert(offsetof(ParticleShadowTask, draw) == 80);
static_assert(offsetof(ParticleShadowTask, projection) == 128 && offsetof(ParticleShadowTask, combined) == 192);
static_assert(offsetof(ParticleShadowTask, particle) == 256 && offsetof(ParticleShadowTask, emitter) == 260);
static_assert(offsetof(ParticleShadowTask, particleSerial) == 264 && offsetof(ParticleShadowTask, ones) == 272);
static_assert(offsetof(ParticleShadowTask, points) == 288);
static_assert(sizeof(ParticleShadowTask) == 0x1A0);

// ---- image data -------------------------------------------------------------------------------

// The three vertex elements every drifting sprite draws.
inline constexpr GuestAddress kDriftingSpriteElements = 0x825009B8;
// The three vertex elements every ambient particle draws, every shadow
// draws, and the shadow's three-point shape.
inline constexpr GuestAddress kAmbientParticleElements = 0x82501A08;
inline constexpr GuestAddress kParticleShadowElements = 0x82501AF8;
inline constexpr GuestAddress kParticleShadowShape = 0x82501AC8;
// The word holding the display object shown when neither fighter is
// (kThirdDisplayObjectWord): game/records/effect_words.h.
// The byte of a display object that is non-zero while it is shown.
inline constexpr uint32_t kDisplayShownOffset = 103;

// ---- routines -----------------------------------------------------------------------------------

void InitDriftingSprite(GuestPtr<DriftingSpriteTask> node, GuestPtr<framework::Float4> position,
                        GuestPtr<RenderSet> set, int32_t index, int32_t flag);  // 0x82119810
void StartDriftingSprite(GuestPtr<DriftingSpriteTask> node);                    // 0x821198c0
void UpdateDriftingSprite(GuestPtr<DriftingSpriteTask> node);                   // 0x82119a30
void SetDriftingSpriteAlpha(GuestPtr<DriftingSpriteTask> node);                 // 0x82119f40
void StartAmbientFieldTask(GuestPtr<AmbientFieldTask> node);                    // 0x82119f90
void UpdateAmbientFieldTask(GuestPtr<AmbientFieldTask> node);                   // 0x8211a120
GuestPtr<AmbientFieldTask> SpawnAmbientFieldTask(GuestPtr<RenderSet> set,
                                                 GuestPtr<framework::TaskNode> parent);  // 0x8211a588
void InitAmbientParticle(GuestPtr<AmbientParticleTask> node, GuestPtr<framework::Float4> position,
                         GuestPtr<RenderSet> set, int32_t index, int32_t mark);  // 0x8211ac88
void UpdateParticleFloorHeight(GuestPtr<AmbientParticleTask> node);              // 0x8211ad38
void StartAmbientParticle(GuestPtr<AmbientParticleTask> node);                   // 0x8211ae00
void SetParticleDrawOpacity(GuestPtr<AmbientParticleTask> node);                 // 0x8211af78
void StartParticleShadow(GuestPtr<ParticleShadowTask> node);                     // 0x8211afc8
void UpdateParticleShadow(GuestPtr<ParticleShadowTask> node);                    // 0x8211b070
void SetShadowDrawVertices(GuestPtr<ParticleShadowTask> node);                   // 0x8211b1d8
void PickStageSpawnPoint(GuestPtr<framework::Float4> out);                       // 0x8211b288
void PickCameraSpawnPoint(GuestPtr<framework::Float4> out);                      // 0x8211b338
void StartAmbientEmitter(GuestPtr<AmbientEmitterTask> node);                     // 0x8211b500
void UpdateAmbientEmitter(GuestPtr<AmbientEmitterTask> node);                    // 0x8211b640
GuestPtr<AmbientEmitterTask> SpawnAmbientEmitter(GuestPtr<RenderSet> set,
                                                 GuestPtr<framework::TaskNode> parent);  // 0x8211b9b0
void UpdateAmbientParticle(GuestPtr<AmbientParticleTask> node);                          // 0x8211ba18

}  // namespace game::effects
