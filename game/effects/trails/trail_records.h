// The records the fighter trails share: the trail object's work area (the
// fighter's slot table, `TrailSlotEntry`, is part of the fighter record) and
// the trail flags.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/math/math_routines.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::framework {
struct TaskNode;
}

namespace game::effects {

using fight::TrailSlotEntry;

// Trail flags: the caller's flag argument, with kTrailFrozenAfterLife added
// when the trail's life is measured on the fighter's motion.
inline constexpr uint32_t kTrailSmoothing = 0x1;        // natural spline, 6 inserted points per span
inline constexpr uint32_t kTrailFollowsState = 0x2;     // the style follows the fighter's trail state
inline constexpr uint32_t kTrailSecondStyle = 0x4;      // style 1 for the low states, second alpha table
inline constexpr uint32_t kTrailFrozenAfterLife = 0x8;  // after its life it only fades

// How a trail history samples the fighter every frame: the bone (or two), the
// two points in the bone's frame and the routine pair the set-up chose. Its
// first 16 bytes are the point sources' descriptor.
struct TrailSampler {
    be<uint32_t> bone;           // +0x00  in the fighter's bone-matrix array
    be<uint32_t> secondBone;     // +0x04  written only by the two-bone set-up
    be<uint32_t> pointA;         // +0x08  three floats in the bone's frame, or 0
    be<uint32_t> pointB;         // +0x0C
    uint8_t pad_10[16];          // +0x10  not written by the set-ups
    be<uint32_t> sampleRoutine;  // +0x20  (sampler, out A, out B, out axis, bones)
    be<uint32_t> secondRoutine;  // +0x24  the random point of the same case
};
static_assert(offsetof(TrailSampler, pointB) == 12 && offsetof(TrailSampler, sampleRoutine) == 32);
static_assert(sizeof(TrailSampler) == 40);

// The work area of a trail-history task: the last 64 samples of one slot in
// three rings of a 3072-byte block of the effect block pool (ring 0 point A,
// ring 1 point B, ring 2 the bone's second axis; entry i of ring r at
// 1024 r + 16 i). The entry at ringIndex is the newest, (ringIndex + k) mod 64
// is k frames older.
struct TrailHistory {
    GuestPtr<fight::FighterRecord> fighter;  // +0x00
    TrailSampler sampler;                    // +0x04
    be<int16_t> slot;                        // +0x2C  0..14
    be<int16_t> ringIndex;                   // +0x2E  0..63, the newest sample
    be<uint32_t> rings;                      // +0x30  the ring block (a pool handle word)
};
static_assert(offsetof(TrailHistory, slot) == 44 && offsetof(TrailHistory, ringIndex) == 46);
static_assert(offsetof(TrailHistory, rings) == 48 && sizeof(TrailHistory) == 52);
inline constexpr int32_t kTrailRingLength = 64;
inline constexpr uint32_t kTrailRingBytes = 1024;
inline constexpr uint32_t kTrailRingBlockBytes = 3 * kTrailRingBytes;

inline GuestPtr<TrailHistory> TrailHistoryOf(GuestPtr<framework::TaskNode> node) {
    return GuestPtr<TrailHistory>(node.Address() + 80u);
}
// Entry `index` (taken modulo 64) of ring `ring` of a ring block.
inline GuestPtr<framework::Float4> TrailRingEntry(GuestAddress rings, uint32_t ring, int32_t index) {
    return GuestPtr<framework::Float4>(rings + kTrailRingBytes * ring +
                                       16u * (static_cast<uint32_t>(index) & (kTrailRingLength - 1)));
}

// Host memory: the trails' tables and constants of the game image (addresses
// not known), filled by the image loader or a test. A table address of 0
// means the table is missing.
struct TrailImageData {
    GuestAddress boneTable = 0;          // TrailBoneTable: a 32-bit bone number per slot (15)
    GuestAddress boneTableColour27 = 0;  // the same for the second colour number 27
    GuestAddress pointPairs = 0;         // TrailPointPairs: two AttachPointRecords
    GuestAddress endPoints = 0;          // TrailEndPoints: two 16-byte points
    // styles and colours
    GuestAddress styleRecords = 0;        // TrailStyleRecords: five 16-byte StyleRecords
    GuestAddress colourSets = 0;          // TrailColourSets: five pointers to four HSVA entries
    GuestAddress saturationFactors = 0;   // TrailSaturationFactors: 11 floats
    GuestAddress alphaFactors = 0;        // TrailAlphaFactors: 11 floats
    GuestAddress alphaFactorsAlt = 0;     // TrailAlphaFactorsAlt: 11 floats (trail flag 0x4)
    GuestAddress timedTypes = 0;          // TrailTimedTypeTable: a 32-bit object code per slot (15)
    GuestAddress timedTypesColour27 = 0;  // the same for the second colour number 27
    float noHueMarker = 0.0f;             // NoHueMarker
    float burstScale = 0.0f;              // TrailBurstScale
    float bandPeakArcLength = 0.0f;       // BandPeakArcLength: where a band reaches its full half-width
    // the trail objects
    GuestAddress slotGate = 0;  // TrailSlotGate: signed bytes by second colour number
    uint32_t slotGateCount = 0;
    float fadeStep = 0.0f;                       // TrailFadeStep
    float fadeStepMotion = 0.0f;                 // TrailFadeStepMotion
    float bandWidthA = 0.0f, bandWidthB = 0.0f;  // TrailBandWidthA, TrailBandWidthB
};
inline TrailImageData g_trailImageData{};

// The work area of a trail object task (byte 80 of its task node on). The
// detach commands write `life` and `fadeStep` at node +84 and +100.
struct TrailObject {
    GuestPtr<fight::FighterRecord> fighter;     // +0x00
    be<float> life;                             // +0x04  frames left, counted down by the time step
    be<float> spawnScale;                       // +0x08  the scale given when (re)armed
    be<float> alphaScale;                       // +0x0C  factor of every alpha the ribbons write
    be<float> intensity;                        // +0x10  1.0 at arming; fades once life is over
    be<float> fadeStep;                         // +0x14  per frame
    be<uint32_t> slotPhase;                     // +0x18  0 .. frameCount - 1, added to the draw slot
    be<uint32_t> style;                         // +0x1C  one of the five trail style records
    be<int16_t> headIndex;                      // +0x20  ring index of the newest sample used
    be<int16_t> targetPoints;                   // +0x22  samples the trail grows to, 0..14
    be<int16_t> pointCount;                     // +0x24  samples used now
    be<int16_t> slot;                           // +0x26  0..14
    be<uint16_t> lastTrailState;                // +0x28  0xFFFF at creation
    uint8_t pad_2A[2];                          // +0x2A
    be<uint32_t> flags;                         // +0x2C  trail flags
    framework::Float4 colours[4];               // +0x30  RGBA
    uint8_t pad_70[16];                         // +0x70
    GuestPtr<framework::TaskNode> edgeRibbon;   // +0x80
    GuestPtr<framework::TaskNode> bandRibbon;   // +0x84
    GuestPtr<framework::TaskNode> heldObjectA;  // +0x88
    GuestPtr<framework::TaskNode> heldObjectB;  // +0x8C
};
static_assert(offsetof(TrailObject, life) == 84 - 80 && offsetof(TrailObject, fadeStep) == 100 - 80);
static_assert(offsetof(TrailObject, slotPhase) == 24 && offsetof(TrailObject, style) == 28);
static_assert(offsetof(TrailObject, headIndex) == 32 && offsetof(TrailObject, slot) == 38);
static_assert(offsetof(TrailObject, lastTrailState) == 40 && offsetof(TrailObject, flags) == 44);
static_assert(offsetof(TrailObject, colours) == 48 && offsetof(TrailObject, edgeRibbon) == 128);
static_assert(offsetof(TrailObject, heldObjectB) == 140 && sizeof(TrailObject) == 144);

// The work area of a trail ribbon task (both kinds): a draw header in the
// sprite-list form, then the band ribbon's own fields.
struct TrailRibbon {
    be<uint32_t> reserved;          // +0x00  0
    be<uint32_t> listMode;          // +0x04  2
    be<uint16_t> entryCount;        // +0x08  vertices to draw
    uint8_t listEnabled;            // +0x0A  1
    uint8_t listFlag;               // +0x0B  1
    be<uint32_t> entries;           // +0x0C  the vertex block (a pool handle word)
    be<uint32_t> listTable;         // +0x10  0 (world space), or the band's transform
    be<uint32_t> textureEntry;      // +0x14  the effects' texture set at creation
    uint8_t listSlot;               // +0x18  this frame's draw slot
    uint8_t byte25;                 // +0x19  1
    uint8_t byte26;                 // +0x1A  0
    uint8_t byte27;                 // +0x1B
    uint8_t byte28;                 // +0x1C
    uint8_t listFlag2;              // +0x1D  0 edge, 2 band
    uint8_t listFlag3;              // +0x1E  1
    uint8_t pad_1F;                 // +0x1F
    be<float> drawParam0;           // +0x20  0.0
    be<float> drawParam1;           // +0x24  0.0
    be<float> drawParam2;           // +0x28  1.0
    uint8_t pad_2C[4];              // +0x2C
    be<int32_t> curvePoints;        // +0x30  band: centre-curve points of this frame
    be<uint32_t> colours;           // +0x34  band: the trail object's four colours
    framework::Matrix44 transform;  // +0x38  band: identity
    be<float> width;                // +0x78  band: the largest half-width
    be<float> alpha;                // +0x7C  band: this frame's alpha factor
};
static_assert(offsetof(TrailRibbon, entryCount) == 8 && offsetof(TrailRibbon, entries) == 12);
static_assert(offsetof(TrailRibbon, listSlot) == 24 && offsetof(TrailRibbon, listFlag2) == 29);
static_assert(offsetof(TrailRibbon, drawParam0) == 32 && offsetof(TrailRibbon, curvePoints) == 48);
static_assert(offsetof(TrailRibbon, transform) == 56 && offsetof(TrailRibbon, width) == 120);
static_assert(sizeof(TrailRibbon) == 128);
inline constexpr uint32_t kTrailRibbonVertices = 276;
inline constexpr uint32_t kEdgeRibbonBlockBytes = 17664;  // 276 MeshVertex records
inline constexpr uint32_t kBandRibbonBlockBytes = 19872;  // and 138 Float4 of centre curve
inline GuestPtr<TrailRibbon> TrailRibbonOf(GuestPtr<framework::TaskNode> node) {
    return GuestPtr<TrailRibbon>(node.Address() + 80u);
}

// The trail object of a task node (its work area).
inline GuestPtr<TrailObject> TrailObjectOf(GuestPtr<framework::TaskNode> node) {
    return GuestPtr<TrailObject>(node.Address() + 80u);
}

// Slot `slot` of the fighter's trail table; null for a slot outside 0..14.
inline GuestPtr<TrailSlotEntry> TrailSlotOf(GuestPtr<fight::FighterRecord> fighter, int32_t slot) {
    if (!fighter || slot < 0 || slot >= fight::kTrailSlotCount) return {};
    return GuestPtr<TrailSlotEntry>(fighter.Address() + offsetof(fight::FighterRecord, trailSlots) +
                                    sizeof(TrailSlotEntry) * static_cast<uint32_t>(slot));
}

}  // namespace game::effects
