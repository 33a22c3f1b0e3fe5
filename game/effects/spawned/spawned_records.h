// The records of the spawned effect objects: the type table, the three work
// areas of an object (emitter, particle system, renderer), the particles and
// their channel blocks, the sprite and mesh vertex records, the attachment
// points, and the image data these routines read. The routines that work on
// them are declared in the header of each source (emitter.h, particle_system.h,
// renderers.h, spawned_factories.h, ...).
#pragma once

#include <cmath>
#include <cstdint>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "game/fight/objects/object_math.h"
#include "game/framework/math/math_routines.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}
namespace game::fight {
struct FighterRecord;
struct BlockPool;
}  // namespace game::fight

namespace game::effects {

// ---- image records ---------------------------------------------------------------------------

// An animated channel's bounds (and its rate at birth): it runs between
// `start` and `end`, whichever is smaller being the lower bound.
struct ChannelDescriptor {
    be<float> start;     // +0x00
    be<float> rate;      // +0x04
    be<float> end;       // +0x08
    be<uint32_t> table;  // +0x0C  a float table, or 0
};
static_assert(offsetof(ChannelDescriptor, end) == 8 && sizeof(ChannelDescriptor) == 16);

// Eight channel descriptors and the wrap and bounce masks (bit k: channel k).
// The object control's channel routines read the same record.
using ParticleChannelBlock = fight::ObjectChannelDef;
static_assert(sizeof(ParticleChannelBlock) == 136);

// The launch template an emitter copies from its type: the object control's
// emission descriptor.
using LaunchTemplate = fight::EmissionDescriptor;
static_assert(sizeof(LaunchTemplate) == 48);

// One record of the spawned-object type table (indexed by type id).
struct SpawnedObjectType {
    be<uint32_t> emissionTemplate;  // +0x00  48-byte launch template
    be<uint32_t> emissionRate;      // +0x04  16-byte ChannelDescriptor
    be<float> rateScale;            // +0x08
    framework::Float4 valueBase;    // +0x0C  x and w used
    framework::Float4 valueRange;   // +0x1C  x and w used
    be<float> emitValueA;           // +0x2C  base of a particle's life
    be<float> emitValueB;           // +0x30  random range of a particle's life
    be<uint32_t> channelBlock;      // +0x34  ParticleChannelBlock
    be<uint32_t> driftParams;       // +0x38  DriftParams
    be<uint32_t> defaultStyle;      // +0x3C  16-byte style record
    be<uint32_t> defaultColour;     // +0x40  RGBA floats (factory A)
    be<uint32_t> typeFlags;         // +0x44
};
static_assert(offsetof(SpawnedObjectType, valueBase) == 12 && offsetof(SpawnedObjectType, valueRange) == 28);
static_assert(offsetof(SpawnedObjectType, emitValueA) == 44 && offsetof(SpawnedObjectType, channelBlock) == 52);
static_assert(offsetof(SpawnedObjectType, defaultStyle) == 60 && offsetof(SpawnedObjectType, typeFlags) == 68);
static_assert(sizeof(SpawnedObjectType) == 72);

// A texture-animation style record.
struct StyleRecord {
    be<uint32_t> frames;        // +0x00  frame table, or 0
    be<uint16_t> drawSlot;      // +0x04  low byte: the draw slot
    be<uint16_t> variantCount;  // +0x06
    be<uint16_t> entryTag;      // +0x08
    be<uint16_t> firstFrame;    // +0x0A
    be<uint16_t> frameCount;    // +0x0C
    be<int16_t> flipFlags;      // +0x0E  negative: bits 0, 1 allow random flips
};
static_assert(offsetof(StyleRecord, variantCount) == 6 && offsetof(StyleRecord, firstFrame) == 10);
static_assert(offsetof(StyleRecord, flipFlags) == 14 && sizeof(StyleRecord) == 16);

// The drift of a particle system's free particles.
struct DriftParams {
    framework::Float4 driftVector;  // +0x00  x, y, z
    be<float> damping;              // +0x10  velocity factor per time step
    be<float> forceWeight;          // +0x14  share of the shared force vector
};
static_assert(offsetof(DriftParams, damping) == 16 && sizeof(DriftParams) == 24);

// A two-ended point on a fighter's bone.
struct AttachPointRecord {
    be<float> first[3];   // +0x00
    be<float> width;      // +0x0C
    be<float> second[3];  // +0x10
    uint8_t pad_1C[4];    // +0x1C
};
static_assert(offsetof(AttachPointRecord, second) == 16 && sizeof(AttachPointRecord) == 32);

// ---- work areas ---------------------------------------------------------------------------------

// Random values for each new particle: base and range (x and w lanes), and
// the routine that draws them.
struct RandomValueSource {
    framework::Float4 base;   // +0x00
    framework::Float4 range;  // +0x10
    be<uint32_t> generator;   // +0x20
};
static_assert(offsetof(RandomValueSource, generator) == 32 && sizeof(RandomValueSource) == 36);

// Where new particles are placed: two points and the routines that use them.
struct PositionSource {
    framework::Float4 pointA;    // +0x00
    framework::Float4 pointB;    // +0x10
    be<uint32_t> pointRoutine;   // +0x20
    be<uint32_t> secondRoutine;  // +0x24
};
static_assert(offsetof(PositionSource, pointRoutine) == 32 && sizeof(PositionSource) == 40);

// The emitter task's work area.
struct ObjectEmitter {
    LaunchTemplate launch;                  // +0x00  the type's launch template
    ChannelDescriptor rate;                 // +0x30
    be<float> rateScale;                    // +0x40
    RandomValueSource valueSource;          // +0x44
    be<float> emitValueA;                   // +0x68
    be<float> emitValueB;                   // +0x6C
    be<uint32_t> flags;                     // +0x70
    be<uint32_t> laneMask;                  // +0x74
    be<uint32_t> laneCursor;                // +0x78
    PositionSource pointSource;             // +0x7C
    be<float> position[3];                  // +0xA4  launch bias (and the fourth word after it)
    be<uint32_t> word_B0;                   // +0xB0
    be<float> currentRate[2];               // +0xB4  value, rate
    be<float> lifetime;                     // +0xBC
    be<int32_t> emittedCount;               // +0xC0
    be<int32_t> totalCount;                 // +0xC4
    be<float> startDelay;                   // +0xC8
    be<uint32_t> particleSystem;            // +0xCC
    GuestPtr<framework::TaskNode> ownNode;  // +0xD0
};
static_assert(offsetof(ObjectEmitter, rate) == 48 && offsetof(ObjectEmitter, rateScale) == 64);
static_assert(offsetof(ObjectEmitter, valueSource) == 68 && offsetof(ObjectEmitter, emitValueA) == 104);
static_assert(offsetof(ObjectEmitter, flags) == 112 && offsetof(ObjectEmitter, laneMask) == 116);
static_assert(offsetof(ObjectEmitter, pointSource) == 124 && offsetof(ObjectEmitter, position) == 164);
static_assert(offsetof(ObjectEmitter, currentRate) == 180 && offsetof(ObjectEmitter, lifetime) == 188);
static_assert(offsetof(ObjectEmitter, totalCount) == 196 && offsetof(ObjectEmitter, particleSystem) == 204);
static_assert(sizeof(ObjectEmitter) == 212);

// The particle-system task's work area; its first four words are a node
// chain header over the particle block.
struct ParticleSystem {
    be<uint32_t> chainFirst;                     // +0x00
    be<uint32_t> firstLive;                      // +0x04  0: no particle is live
    be<uint32_t> chainLast;                      // +0x08
    be<uint32_t> particles;                      // +0x0C  capacity x 272 bytes
    be<int32_t> capacity;                        // +0x10
    be<int32_t> ringIndex;                       // +0x14  0..7
    be<uint32_t> channelBlock;                   // +0x18
    be<uint32_t> driftParams;                    // +0x1C
    be<uint32_t> flags;                          // +0x20  (node +112)
    be<uint32_t> anchor;                         // +0x24
    be<uint32_t> emitter;                        // +0x28  (node +120)
    GuestPtr<framework::TaskNode> rendererNode;  // +0x2C
    GuestPtr<framework::TaskNode> ownNode;       // +0x30
    be<uint32_t> handleCell;                     // +0x34
    GuestPtr<fight::FighterRecord> owner;        // +0x38
};
static_assert(offsetof(ParticleSystem, flags) == 112 - 80 && offsetof(ParticleSystem, emitter) == 120 - 80);
static_assert(offsetof(ParticleSystem, handleCell) == 52 && offsetof(ParticleSystem, owner) == 56);
static_assert(sizeof(ParticleSystem) == 60);

// One particle of a particle system's block.
struct Particle {
    be<uint32_t> previous;               // +0x000
    be<uint32_t> next;                   // +0x004
    be<int32_t> sortKey;                 // +0x008
    be<uint32_t> index;                  // +0x00C
    be<uint16_t> isNew;                  // +0x010
    be<int16_t> lane;                    // +0x012  -1: none
    fight::ObjectChannelState channels;  // +0x014  eight {value, rate}
    framework::Float4 positionRing[8];   // +0x054
    framework::Float4 velocity;          // +0x0D4
    framework::Float4 auxVector;         // +0x0E4
    framework::Float4 randomValues;      // +0x0F4
    be<float> spawnValue;                // +0x104
    be<float> bounceCount;               // +0x108
    be<uint16_t> styleVariant;           // +0x10C
    be<uint16_t> phase;                  // +0x10E
};
static_assert(offsetof(Particle, isNew) == 16 && offsetof(Particle, lane) == 18 && offsetof(Particle, channels) == 20);
static_assert(offsetof(Particle, positionRing) == 84 && offsetof(Particle, velocity) == 212);
static_assert(offsetof(Particle, randomValues) == 244 && offsetof(Particle, spawnValue) == 260);
static_assert(offsetof(Particle, bounceCount) == 264 && offsetof(Particle, phase) == 270);
static_assert(sizeof(Particle) == 272);
// Entry `slot` (taken modulo 8) of a particle's position ring.
inline GuestPtr<framework::Float4> RingEntry(GuestPtr<Particle> p, int32_t slot) {
    return GuestPtr<framework::Float4>(p.Address() + offsetof(Particle, positionRing) +
                                       16u * static_cast<uint32_t>(slot & 7));
}

// The renderer's work area, generic layout (80-byte sprite records).
struct GenericRenderer {
    uint8_t header[12];                     // +0x00
    be<uint32_t> records;                   // +0x0C
    uint8_t kind[16];                       // +0x10
    be<int32_t> count;                      // +0x20
    be<uint32_t> style;                     // +0x24
    be<uint32_t> colour;                    // +0x28
    framework::Float4 ownColour;            // +0x2C
    be<uint32_t> particleSystem;            // +0x3C
    GuestPtr<framework::TaskNode> ownNode;  // +0x40
};
static_assert(offsetof(GenericRenderer, count) == 32 && offsetof(GenericRenderer, ownColour) == 44);
static_assert(offsetof(GenericRenderer, particleSystem) == 60 && sizeof(GenericRenderer) == 68);

// Plain layout (disc and ring renderers).
struct PlainRenderer {
    uint8_t header[12];                     // +0x00
    be<uint32_t> records;                   // +0x0C
    uint8_t kind[32];                       // +0x10
    be<int32_t> count;                      // +0x30
    be<uint32_t> style;                     // +0x34
    be<uint32_t> colour;                    // +0x38
    be<uint32_t> particleSystem;            // +0x3C
    GuestPtr<framework::TaskNode> ownNode;  // +0x40
};
static_assert(offsetof(PlainRenderer, count) == 48 && offsetof(PlainRenderer, particleSystem) == 60);
static_assert(sizeof(PlainRenderer) == 68);

// Matrix layout (streak, ribbon and ray renderers).
struct MatrixRenderer {
    uint8_t header[12];                     // +0x00
    be<uint32_t> records;                   // +0x0C
    uint8_t kind[32];                       // +0x10
    be<int32_t> count;                      // +0x30
    be<uint32_t> style;                     // +0x34
    be<uint32_t> colour;                    // +0x38
    framework::Float4 ownColour;            // +0x3C
    be<uint32_t> particleSystem;            // +0x4C
    GuestPtr<framework::TaskNode> ownNode;  // +0x50
    framework::Matrix44 transform;          // +0x54
    be<int32_t> variant;                    // +0x94
};
static_assert(offsetof(MatrixRenderer, ownColour) == 60 && offsetof(MatrixRenderer, particleSystem) == 76);
static_assert(offsetof(MatrixRenderer, transform) == 84 && offsetof(MatrixRenderer, variant) == 148);
static_assert(sizeof(MatrixRenderer) == 152);

// A camera-facing sprite of a sprite list.
struct SpriteEntry {
    framework::Float4 position;  // +0x00
    framework::Float4 vector2;   // +0x10
    framework::Float4 colour;    // +0x20
    be<float> sizeX;             // +0x30
    be<float> sizeY;             // +0x34
    be<float> param5;            // +0x38
    be<float> param6;            // +0x3C
    be<float> scaleX;            // +0x40
    be<float> scaleY;            // +0x44
    be<uint16_t> cell;           // +0x48
    uint8_t entryKind;           // +0x4A
    uint8_t entryByte75;         // +0x4B
    uint8_t visible;             // +0x4C
    uint8_t flipMode;            // +0x4D
    uint8_t entryTag78;          // +0x4E
    uint8_t pad_4F;              // +0x4F
};
static_assert(offsetof(SpriteEntry, colour) == 32 && offsetof(SpriteEntry, sizeX) == 48);
static_assert(offsetof(SpriteEntry, scaleX) == 64 && offsetof(SpriteEntry, cell) == 72);
static_assert(offsetof(SpriteEntry, visible) == 76 && sizeof(SpriteEntry) == 80);

// One vertex of a mesh renderer's record.
struct MeshVertex {
    be<float> u;              // +0x00
    be<float> v;              // +0x04
    uint8_t pad_08[4];        // +0x08
    be<uint32_t> stripStart;  // +0x0C
    be<float> x, y, z, w;     // +0x10
    be<float> r, g, b, a;     // +0x20
    uint8_t pad_30[16];       // +0x30
};
static_assert(offsetof(MeshVertex, stripStart) == 12 && offsetof(MeshVertex, x) == 16);
static_assert(offsetof(MeshVertex, r) == 32 && sizeof(MeshVertex) == 64);

// ---- image data -------------------------------------------------------------------------------

// The word that holds the effect block pool (the effect work arena's
// current-pointer word).
inline constexpr GuestAddress kEffectBlockPoolWordAddress = 0x8257E180;
// The world matrix the pooled particle arrays are drawn with (PooledParticleTable).
inline constexpr GuestAddress kPooledParticleTableAddress = 0x82519330;
inline GuestPtr<fight::BlockPool> EffectBlockPool() {
    return GuestPtr<fight::BlockPool>(Load32(kEffectBlockPoolWordAddress));
}
// A float to a signed 32-bit integer as the console converts: toward zero,
// 2147483647 from 2^31 up, -2^31 for a NaN and from -2^31 down.
inline int32_t TruncateToInt32(float v) {
#if defined(__SSE__)
    // The host's truncating conversion already answers -2^31 for a NaN and
    // for everything out of range; only the top end needs mending.
    const int32_t t = _mm_cvtt_ss2si(_mm_set_ss(v));
    return v >= 2147483648.0f ? INT32_MAX : t;
#else
    if (v != v || v <= -2147483648.0f) return INT32_MIN;
    if (v >= 2147483648.0f) return INT32_MAX;
    return static_cast<int32_t>(v);
#endif
}
// A float to a signed 64-bit integer as the console converts: toward zero,
// saturating, the lowest value for a NaN.
inline int64_t TruncateToInt64(float v) {
    if (v != v || v <= -9223372036854775808.0f) return INT64_MIN;
    if (v >= 9223372036854775808.0f) return INT64_MAX;
    return static_cast<int64_t>(v);
}
inline constexpr int32_t kFirstSharedLane = 30;
inline constexpr int32_t kAttachPointTableLength = 23;
// The first lane with an entry of its own in the driven point table.
inline constexpr int32_t kDrivenFirstPointLane = 2;

// Host memory: tables and constants of the game image whose addresses are not
// known, filled by the image loader or a test. A table address of 0 (or a
// length of 0) means the table is missing: whatever indexes it creates
// nothing.
struct SpawnedImageData {
    GuestAddress typeTable = 0;  // SpawnedObjectType records
    uint32_t typeCount = 0;
    GuestAddress styleTable = 0;  // 16-byte style records
    uint32_t styleCount = 0;
    GuestAddress colourTable = 0;  // ObjectColourTable, 16-byte RGBA floats
    uint32_t colourCount = 0;
    GuestAddress laneMaskTable = 0;      // 32-bit masks indexed by lane index (30 on)
    GuestAddress laneCountTable = 0;     // 32-bit count multipliers, the same indexes
    uint32_t laneTableLength = 0;        // entries of both, counting from index 0
    GuestAddress characterHueTable = 0;  // one float per character id
    uint32_t characterHueCount = 0;
    float hueStep = 0.0f, defaultSaturation = 0.0f, defaultValue = 0.0f, defaultAlpha = 0.0f;
    GuestAddress defaultPointB = 0;     // factory B's point when none is given (three floats)
    GuestAddress defaultPositionB = 0;  // factory B's position when none is given (three floats)
    // Guest Float4 added to every drift (scaled by its weight); 0: none.
    GuestAddress sharedForceVector = 0;
    float minNormalLength = 0.0f;
    // emitter
    float emitterLifeShare = 0.0f, subFrameOffset = 0.0f, boneBlendScale = 0.0f, boneBlendOffset = 0.0f;
    float minBoneTravelSq = 0.0f, groundColourScale = 0.0f;
    // the driven objects
    GuestAddress drivenModeRecord = 0;      // four floats handed to every tracked object
    GuestAddress drivenLaunchTemplate = 0;  // a LaunchTemplate
    GuestAddress drivenBurstTask = 0;       // descriptor of a recycled particle's mark task
    GuestAddress drivenPointTable = 0;      // AttachPointRecord pointers for lanes 0..22
    float drivenAvailableScale = 0.0f, drivenMidpoint = 0.0f, drivenBiasRange = 0.0f, drivenBiasHalf = 0.0f;
    float drivenLife[6] = {};  // (range, base) of the new lives: absorbed, launched again, recycled
    float drivenSpread = 0.0f, drivenSpreadHalf = 0.0f, drivenRespawnHeight = 0.0f, drivenDrop = 0.0f;
    float drivenBurstFactor = 0.0f, drivenBurstScale = 0.0f, drivenBurstBase = 0.0f;
    float drivenFloor = 0.0f, drivenFallStep = 0.0f, drivenRiseStep = 0.0f;
    // particle system
    float driftSpread = 0.0f, driftBias = 0.0f;
    float jitterScaleA = 0.0f, jitterHalfA = 0.0f, jitterScaleB = 0.0f, jitterHalfB = 0.0f;
    // attachment points
    GuestAddress attachPointTable = 0;     // 23 pointers to AttachPointRecord
    GuestAddress specialPointRecords = 0;  // AttachPointRecord array
    uint32_t specialPointRecordCount = 0;
    GuestAddress specialPointIndex = 0;  // signed 16-bit, [colour number][5][12]
    uint32_t specialPointColourCount = 0;
    GuestAddress specialPointRemap = 0;  // 32-bit rows, indexed by point - 23
    uint32_t specialPointRemapCount = 0;
    // shared particle-task routines
    float emitSpreadConstant = 0.0f, emitBaseConstant = 0.0f, flipConstant = 0.0f;
    GuestAddress wordTaskDescriptor = 0;
    float randomCallbackScale = 0.0f;
    // the sprite renderer
    float flipThreshold = 0.0f;
    // the mesh renderers
    float rayLengthBase = 0.0f, rayLengthRange = 0.0f, sideTurnAngle = 0.0f, cubeScale = 0.0f;
    GuestAddress unitAxisTable = 0;  // three Float4 axes
    // The polar texture mapping's factors; the first is also the midpoint
    // factor of short streaks.
    float polarScaleU = 0.0f, polarScaleV = 0.0f;
    // The ring's latitude per unit of growth (also the ray burst's corner
    // angle) and its band width.
    float latitudeScale = 0.0f, bandWidth = 0.0f;
    float rayWidthScale = 0.0f, streakExtendFactor = 0.0f, minStreakFactor = 0.0f;
    float discAxisScale[4] = {};
    // The ring's and the ray burst's fixed vectors of the object transform.
    float ringLocalAngles[4] = {}, ringLocalOffset[4] = {}, ringSecondScale[4] = {};
    float burstLocalAngles[4] = {}, burstLocalOffset[4] = {}, burstSecondScale[4] = {};
    GuestAddress characterWidthScale = 0;  // one float per character id
    uint32_t characterWidthCount = 0;
};
inline SpawnedImageData g_spawnedImageData{};

// ---- routines ---------------------------------------------------------------------------------

// Particles, channels, lanes.
// A stepped channel value `v` kept within [lo, hi] by bit 0 of the two words:
// bounced back (the rate times `bounce` at each bound), wrapped round, or
// clamped (the rate 0). The lower bound is tested first, the upper one on the
// adjusted value.
inline float KeepChannelInBounds(float v, float lo, float hi, uint32_t wrapBits, uint32_t bounceBits, float bounce,
                                 be<float>& rate) {
    if (bounceBits & 1u) {
        if (v <= lo) {
            rate = rate * bounce;
            v = lo + (lo - v);
        }
        if (v >= hi) {
            rate = rate * bounce;
            v = hi - (v - hi);
        }
    } else if (wrapBits & 1u) {
        if (v <= lo) v = hi - (lo - v);
        if (v >= hi) v = lo + (v - hi);
    } else {
        if (v <= lo) {
            rate = 0.0f;
            v = lo;
        }
        if (v >= hi) {
            rate = 0.0f;
            v = hi;
        }
    }
    return v;
}

// The driven-emission words (signed 32-bit guest words of the object
// control): the lane that triggers particles (-1 none: the character-19
// variant word), the request word (1 trigger all, 3 absorb: the mode object
// request), the tracked objects (the kind-4 glow count), and the particles
// triggered and the particles that may be triggered (the two character-19
// state words after it, in that order).
struct DrivenWords {
    GuestPtr<be<int32_t>> lane, request, trackedCount, consumed, available;
};

// The edge points of a ribbon's point p, offset by ±e: set for the first
// point, else mixed with what the previous segment left there by `mid` (the
// joint of two segments). Only x, y and z are written.
inline void JoinRibbonEdges(GuestPtr<framework::Float4> a, GuestPtr<framework::Float4> b, const framework::Float4& p,
                            float ex, float ey, float ez, bool first, float mid) {
    const float ax = p.x - ex, ay = p.y - ey, az = p.z - ez, bx = p.x + ex, by = p.y + ey, bz = p.z + ez;
    if (first) {
        a->x = ax, a->y = ay, a->z = az;
        b->x = bx, b->y = by, b->z = bz;
        return;
    }
    a->x = std::fma(ax - a->x, mid, a->x), a->y = std::fma(ay - a->y, mid, a->y), a->z = std::fma(az - a->z, mid, a->z);
    b->x = std::fma(bx - b->x, mid, b->x), b->y = std::fma(by - b->y, mid, b->y), b->z = std::fma(bz - b->z, mid, b->z);
}

}  // namespace game::effects
