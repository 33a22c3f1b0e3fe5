// The fixture game's spawned effect objects, shared by the generator (which
// writes them into the game image), the headless fight (which fills the
// objects' host-side records from the image before the game starts) and the
// tests (which read the same bytes back).
//
// The fight's contact effects spawn objects through the factories by type
// id (the spawn recipes' types 1, 2, 4 and 10, and the strong hits' cores 19,
// 20 and 21), and the recipes and the factories read the colour table (the
// recipes always colour entry 0, the cores entries 20 and 21). The moves
// spawn more (`MoveObjects`): ribbons, rings and ray bursts at a fighter's
// point (types 12, 36 and 37 of the first factory), and ribbons, streaks and
// streak quads along a fighter's bones (types 24, 23, 17 and 18 of the
// second, by the lanes of the bones' attachment points). The
// type table, the style and colour tables and the constants of the objects'
// routines are tables of the game image whose place is not known: the game
// keeps them in its host-side records (`g_spawnedImageData`, the object
// control's `g_objectImageData` for the spawn groups' and glows' constants,
// and `g_objectMathImageData` for the scatter of the impact discs' rims).
// The fixture keeps them in a block of its own stretch of the image,
// `kSpawnedValuesAddress`: its magic word, the word counts of the three
// records, the records' words as the game's build lays them out (both sides
// of the block are built with the same records), and from
// `kSpawnedTablesOffset` on the tables the records point at. The headless
// fight reads the block back into the records.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "game/effects/spawned/spawned_records.h"
#include "game/fight/objects/object_control.h"
#include "game/fight/objects/object_math.h"

namespace fixture::spawned {

using Bytes = std::vector<uint8_t>;

// The block, below the trails' values in the fixture's stretch.
inline constexpr uint32_t kSpawnedValuesAddress = 0x82660000;
inline constexpr uint32_t kSpawnedValuesSize = 0x4000;
inline constexpr uint32_t kSpawnedValuesMagic = 0x53505731;  // "SPW1"
inline constexpr uint32_t kSpawnedTablesOffset = 0x1000;

// The object types the fixture defines, by role; the type table runs to the
// highest of them (the ids between hold empty records, which create nothing).
inline constexpr int32_t kSparkType = 1;        // a burst of sparks (sprites)
inline constexpr int32_t kDustType = 2;         // a puff of dust (sprites)
inline constexpr int32_t kStreakType = 4;       // fast streaks (the motion-streak quads)
inline constexpr int32_t kImpactDiscType = 10;  // growing impact discs
inline constexpr int32_t kCoreGlowType = 19;    // a strong hit's glowing core (coloured by the recipe)
inline constexpr int32_t kCoreFlashType = 20;   // a strong hit's flash
inline constexpr int32_t kBlueFlashType = 21;   // the other strong hit's flash
inline constexpr int32_t kRibbonType = 12;      // ribbons trailing from a point (the first factory)
inline constexpr int32_t kBoneQuadType = 17;    // streak quads along a bone (either factory)
inline constexpr int32_t kBoneQuadBType = 18;   // the same, the second factory's other selector
inline constexpr int32_t kBoneStreakType = 23;  // streaks from a bone (the second factory)
inline constexpr int32_t kBoneRibbonType = 24;  // ribbons from a bone (the second factory)
inline constexpr int32_t kRingType = 36;        // growing rings (sphere bands)
inline constexpr int32_t kRayBurstType = 37;    // bursts of rays
// The flare of a guarded strike of the highest values (effect group F): its
// particles are driven (they wait, fall, rest and rise about the fighters).
// Only the lancer's jab (lancer_move_rules.h) strikes that hard.
inline constexpr int32_t kGuardFlareType = 50;
inline constexpr uint32_t kTypeCount = 51;

// The effect data file's six sprites, in its order: a style each.
enum Sprite : uint32_t { kSpark, kDustSprite, kSmoke, kGlow, kRing, kFlash, kSpriteCount };
// The colour table's entries, by role (entry 0 the recipes' own).
enum Colour : uint32_t {
    kRecipeWhite,
    kSparkColour,
    kDustColour,
    kStreakColour,
    kDiscColour,
    kImpactColour,
    kGuardColour,
    kSmokeColour,
    kFirstHueColour,  // 8..19: twelve hues round the circle
    kCoreColour = 20,
    kBlueCoreColour = 21,
    kColourCount
};

// The tables in the block, by offset.
inline constexpr uint32_t kTypeTableOffset = kSpawnedTablesOffset;
inline constexpr uint32_t kStyleTableOffset =
    kTypeTableOffset + sizeof(game::effects::SpawnedObjectType) * kTypeCount + 8;
inline constexpr uint32_t kColourTableOffset = kStyleTableOffset + 16 * kSpriteCount;
inline constexpr uint32_t kFrameOffset = kColourTableOffset + 16 * kColourCount;  // one 64-byte frame
inline constexpr uint32_t kUnitAxesOffset = kFrameOffset + 64;                    // three Float4
// The attachment point records of the bones' lanes (lanes 2..22: bones
// 2..22), and the streak quads' width factor of each character.
inline constexpr uint32_t kAttachTableOffset = kUnitAxesOffset + 48;      // 23 words (+ pad)
inline constexpr uint32_t kAttachRecordOffset = kAttachTableOffset + 96;  // one record
inline constexpr uint32_t kCharacterWidths = 32;                          // character ids 0..31
inline constexpr uint32_t kWidthTableOffset = kAttachRecordOffset + 32;   // 32 floats
// One launch template, rate, channel block and drift record per defined type.
inline constexpr uint32_t kDefinedTypes = 15;
inline constexpr uint32_t kLaunchOffset = kWidthTableOffset + 4 * kCharacterWidths;
inline constexpr uint32_t kRateOffset = kLaunchOffset + sizeof(game::effects::LaunchTemplate) * kDefinedTypes;
inline constexpr uint32_t kChannelOffset = kRateOffset + sizeof(game::effects::ChannelDescriptor) * kDefinedTypes;
inline constexpr uint32_t kDriftOffset = kChannelOffset + sizeof(game::effects::ParticleChannelBlock) * kDefinedTypes;
inline constexpr uint32_t kTablesEnd = kDriftOffset + sizeof(game::effects::DriftParams) * kDefinedTypes;
// The anchors' point variants: one variant point (in its bone's own space),
// and the variant index of every colour's rows (all naming that point).
inline constexpr uint32_t kPointVariantOffset = (kTablesEnd + 15u) & ~15u;
inline constexpr uint32_t kVariantIndexOffset = kPointVariantOffset + 32;
inline constexpr uint32_t kVariantColours = 32;  // colour numbers 0..31
inline constexpr uint32_t kVariantIndexCount = game::fight::kVariantRowLength * kVariantColours;
static_assert(kTablesEnd <= kSpawnedValuesSize && kVariantIndexOffset + 2 * kVariantIndexCount <= kSpawnedValuesSize);

// The host-side records the block fills.
struct SpawnedHostValues {
    game::effects::SpawnedImageData objects{};
    game::fight::ObjectImageData control{};
    game::fight::ObjectMathImageData math{};
};
static_assert(sizeof(game::effects::SpawnedImageData) % 4 == 0 && sizeof(game::fight::ObjectImageData) % 4 == 0 &&
              sizeof(game::fight::ObjectMathImageData) % 4 == 0);
static_assert(std::is_trivially_copyable_v<game::effects::SpawnedImageData> &&
              std::is_trivially_copyable_v<game::fight::ObjectImageData> &&
              std::is_trivially_copyable_v<game::fight::ObjectMathImageData>);
inline constexpr uint32_t kObjectWords = sizeof(game::effects::SpawnedImageData) / 4;
inline constexpr uint32_t kControlWords = sizeof(game::fight::ObjectImageData) / 4;
inline constexpr uint32_t kMathWords = sizeof(game::fight::ObjectMathImageData) / 4;
inline constexpr uint32_t kHeadBytes = 16;
inline constexpr uint32_t kRecordWords = kObjectWords + kControlWords + kMathWords;
static_assert(kHeadBytes + 4 * kRecordWords <= kSpawnedTablesOffset);

// The point the discs' rims are swept from (a quarter of the image's scatter
// shape: one point, turned about z into the rim's sixteen).
inline constexpr float kScatterShapePoint[4] = {1.0f, 0.0f, 0.0f, 0.0f};

// ---- byte helpers -------------------------------------------------------------------

inline void PutWord(Bytes& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<uint8_t>(v >> (24 - 8 * k));
}
inline void PutFloat(Bytes& b, size_t at, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutWord(b, at, v);
}
inline void PutFloats(Bytes& b, size_t at, std::initializer_list<float> fs) {
    for (float f : fs) PutFloat(b, at, f), at += 4;
}
inline uint32_t GetWord(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// ---- the objects ----------------------------------------------------------------------

// One defined type's look: its sprite, colour, how many particles a frame it
// emits, their size, life, launch and drift, and which of its particle
// system's and renderer's flags it sets.
struct TypeLook {
    int32_t type;
    Sprite sprite;
    Colour colour;
    float perFrame;                   // particles emitted a frame until the count asked for is out
    float size, sizeRange;            // the particles' size (the sprites' half widths, the discs' radius)
    float life, lifeRange;            // frames
    float radius, speed, speedRange;  // launch: the start offset from the point and the speed a frame
    float driftY, damping;            // the drift a frame (up is +y) and the velocity kept a frame
    float endScale;                   // the sprites' scale at the end of their life (from 1)
    float growthStart, growthEnd;     // the discs' growth over their life
    uint32_t extraFlags;
};

// Emit; end the emitter once every particle asked for is out; the sprite
// list drawn; the alpha held to 1.
inline constexpr uint32_t kEmitAll = 0x00000001u | 0x00000004u;
inline constexpr uint32_t kSpriteList = 0x01000000u | 0x02000000u;
// The particles start at the bone of their lane's attachment point.
inline constexpr uint32_t kBonePlaced = 0x00000040u;
// The particle system is the driven one.
inline constexpr uint32_t kDrivenParticles = 0x00200000u;

inline const TypeLook (&DefinedTypes())[kDefinedTypes] {
    static const TypeLook looks[kDefinedTypes] = {
        {kSparkType, kSpark, kSparkColour, 3.0f, 0.04f, 0.02f, 10.0f, 6.0f, 0.05f, 0.06f, 0.04f, -0.004f, 0.92f, 0.4f,
         1.0f, 1.0f, kSpriteList},
        {kDustType, kDustSprite, kDustColour, 2.0f, 0.10f, 0.05f, 24.0f, 8.0f, 0.10f, 0.015f, 0.01f, 0.002f, 0.85f,
         1.8f, 1.0f, 1.0f, kSpriteList},
        {kStreakType, kSpark, kStreakColour, 6.0f, 0.012f, 0.006f, 8.0f, 4.0f, 0.05f, 0.12f, 0.06f, -0.002f, 0.9f, 1.0f,
         1.0f, 1.0f, 0},
        {kImpactDiscType, kRing, kDiscColour, 3.0f, 0.25f, 0.10f, 12.0f, 2.0f, 0.0f, 0.002f, 0.0f, 0.0f, 1.0f, 1.0f,
         0.2f, 1.6f, 0},
        {kCoreGlowType, kGlow, kCoreColour, 1.0f, 0.3f, 0.05f, 10.0f, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 2.0f, 1.0f,
         1.0f, kSpriteList},
        {kCoreFlashType, kFlash, kCoreColour, 1.0f, 0.5f, 0.1f, 6.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.5f, 1.0f,
         1.0f, kSpriteList},
        {kBlueFlashType, kFlash, kBlueCoreColour, 1.0f, 0.5f, 0.1f, 6.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.5f,
         1.0f, 1.0f, kSpriteList},
        {kRibbonType, kGlow, kStreakColour, 2.0f, 0.03f, 0.01f, 16.0f, 4.0f, 0.05f, 0.05f, 0.02f, 0.0f, 0.95f, 1.0f,
         1.0f, 1.0f, 0},
        {kBoneQuadType, kSpark, kStreakColour, 2.0f, 0.02f, 0.01f, 10.0f, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f,
         1.0f, 1.0f, kBonePlaced},
        {kBoneQuadBType, kFlash, kImpactColour, 2.0f, 0.02f, 0.01f, 10.0f, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f,
         1.0f, 1.0f, kBonePlaced},
        {kBoneStreakType, kSpark, kStreakColour, 4.0f, 0.012f, 0.006f, 8.0f, 4.0f, 0.02f, 0.08f, 0.04f, -0.002f, 0.9f,
         1.0f, 1.0f, 1.0f, kBonePlaced},
        {kBoneRibbonType, kGlow, kImpactColour, 2.0f, 0.03f, 0.01f, 14.0f, 4.0f, 0.02f, 0.04f, 0.02f, 0.001f, 0.95f,
         1.0f, 1.0f, 1.0f, kBonePlaced},
        {kRingType, kRing, kDiscColour, 1.0f, 0.3f, 0.1f, 14.0f, 2.0f, 0.0f, 0.01f, 0.0f, 0.0f, 1.0f, 1.0f, 0.2f, 1.5f,
         0},
        {kRayBurstType, kFlash, kImpactColour, 1.0f, 0.4f, 0.1f, 12.0f, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.3f,
         1.2f, 0},
        {kGuardFlareType, kSpark, kGuardColour, 1.0f, 0.05f, 0.02f, 20.0f, 6.0f, 0.05f, 0.03f, 0.01f, -0.004f, 0.95f,
         0.5f, 1.0f, 1.0f, kSpriteList | kDrivenParticles},
    };
    return looks;
}

// The tables, in a block of kSpawnedValuesSize bytes (only the table part is written).
inline void PutSpawnedTables(Bytes& b) {
    using namespace game::effects;
    const uint32_t base = kSpawnedValuesAddress;
    // One frame, the whole sprite: its four corners' (u, v).
    const float corners[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    for (uint32_t k = 0; k < 4; ++k) PutFloats(b, kFrameOffset + 16 * k, {corners[k][0], corners[k][1]});
    // The styles: sprite k's frame in draw slot k, one variant, flipped at random either way.
    for (uint32_t k = 0; k < kSpriteCount; ++k) {
        const size_t at = kStyleTableOffset + 16 * k;
        PutWord(b, at, base + kFrameOffset);
        PutWord(b, at + 4, k << 16 | 1u);         // draw slot k, one variant
        PutWord(b, at + 8, 0);                    // entry tag 0, first frame 0
        PutWord(b, at + 12, 1u << 16 | 0xFFFFu);  // one frame; random flips
    }
    const float colours[kFirstHueColour][4] = {
        {1.0f, 1.0f, 1.0f, 1.0f},  {1.0f, 0.85f, 0.5f, 1.0f}, {0.7f, 0.62f, 0.5f, 0.6f}, {1.0f, 0.95f, 0.8f, 0.8f},
        {1.0f, 0.75f, 0.4f, 0.7f}, {1.0f, 0.3f, 0.2f, 1.0f},  {0.6f, 0.75f, 1.0f, 1.0f}, {0.5f, 0.5f, 0.5f, 0.5f},
    };
    for (uint32_t c = 0; c < kFirstHueColour; ++c)
        for (uint32_t k = 0; k < 4; ++k) PutFloat(b, kColourTableOffset + 16 * c + 4 * k, colours[c][k]);
    // The hues: full red, green and blue turned in twelve steps (a soft ramp between the primaries).
    for (uint32_t c = kFirstHueColour; c < kCoreColour; ++c) {
        const float t = static_cast<float>(c - kFirstHueColour) / 12.0f;
        for (uint32_t k = 0; k < 3; ++k) {
            const float d = std::fabs(t * 3.0f - static_cast<float>(k));
            const float w = std::fmin(d, 3.0f - d);  // distance round the circle of three primaries
            PutFloat(b, kColourTableOffset + 16 * c + 4 * k, std::fmax(0.0f, 1.0f - w));
        }
        PutFloat(b, kColourTableOffset + 16 * c + 12, 1.0f);
    }
    PutFloats(b, kColourTableOffset + 16 * kCoreColour, {1.0f, 0.9f, 0.6f, 1.0f});
    PutFloats(b, kColourTableOffset + 16 * kBlueCoreColour, {0.6f, 0.8f, 1.0f, 1.0f});
    for (uint32_t a = 0; a < 3; ++a) PutFloat(b, kUnitAxesOffset + 16 * a + 4 * a, 1.0f);
    // Every bone's lane: a point at the bone and one a little along it, a
    // streak quad's half width apart.
    for (uint32_t lane = 2; lane < static_cast<uint32_t>(game::effects::kAttachPointTableLength); ++lane)
        PutWord(b, kAttachTableOffset + 4 * lane, base + kAttachRecordOffset);
    PutFloats(b, kAttachRecordOffset, {0.0f, 0.0f, 0.0f, 0.04f, 0.0f, 0.15f, 0.0f});
    for (uint32_t c = 0; c < kCharacterWidths; ++c) PutFloat(b, kWidthTableOffset + 4 * c, 1.0f);

    for (uint32_t n = 0; n < kDefinedTypes; ++n) {
        const TypeLook& t = DefinedTypes()[n];
        // Launch: within `radius` of the point, in any direction about the
        // spawn's own (a box of two round the origin), at the look's speed.
        const size_t launch = kLaunchOffset + sizeof(LaunchTemplate) * n;
        PutFloats(b, launch, {0.0f, t.radius, 2.0f, 2.0f, 2.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, t.speed, t.speedRange});
        const size_t rate = kRateOffset + sizeof(ChannelDescriptor) * n;
        PutFloats(b, rate, {t.perFrame, 0.0f, t.perFrame});
        // The channels over a particle's life: 0 the life itself (1 to 0);
        // for the sprites 1 and 2 their scale, 4 their frame (the only one)
        // and 5 their alpha; for the streaks and discs 5 their frame and 6
        // their fade, and for the discs 2 their growth and 4 their turn.
        const size_t ch = kChannelOffset + sizeof(ParticleChannelBlock) * n;
        auto channel = [&](uint32_t k, float start, float end) {
            PutFloats(b, ch + 16 * k, {start, end - start, end});
        };
        channel(0, 1.0f, 0.0f);
        if (t.extraFlags & kSpriteList) {
            channel(1, 1.0f, t.endScale);
            channel(2, 1.0f, t.endScale);
            channel(5, 1.0f, 0.0f);
        } else {
            channel(6, 1.0f, 0.0f);
        }
        if (t.type == kImpactDiscType || t.type == kRingType || t.type == kRayBurstType) {
            channel(2, t.growthStart, t.growthEnd);
            channel(4, 0.0f, 0.25f);
        }
        const size_t drift = kDriftOffset + sizeof(DriftParams) * n;
        PutFloats(b, drift, {0.0f, t.driftY, 0.0f, 0.0f, t.damping, 0.0f});

        const size_t at = kTypeTableOffset + sizeof(SpawnedObjectType) * static_cast<uint32_t>(t.type);
        PutWord(b, at + offsetof(SpawnedObjectType, emissionTemplate), base + static_cast<uint32_t>(launch));
        PutWord(b, at + offsetof(SpawnedObjectType, emissionRate), base + static_cast<uint32_t>(rate));
        PutFloat(b, at + offsetof(SpawnedObjectType, rateScale), 1.0f);
        PutFloat(b, at + offsetof(SpawnedObjectType, valueBase), t.size);
        PutFloat(b, at + offsetof(SpawnedObjectType, valueRange), t.sizeRange);
        PutFloat(b, at + offsetof(SpawnedObjectType, emitValueA), t.life);
        PutFloat(b, at + offsetof(SpawnedObjectType, emitValueB), t.lifeRange);
        PutWord(b, at + offsetof(SpawnedObjectType, channelBlock), base + static_cast<uint32_t>(ch));
        PutWord(b, at + offsetof(SpawnedObjectType, driftParams), base + static_cast<uint32_t>(drift));
        PutWord(b, at + offsetof(SpawnedObjectType, defaultStyle), base + kStyleTableOffset + 16 * t.sprite);
        PutWord(b, at + offsetof(SpawnedObjectType, defaultColour), base + kColourTableOffset + 16 * t.colour);
        PutWord(b, at + offsetof(SpawnedObjectType, typeFlags), kEmitAll | t.extraFlags);
    }
    // The anchors' variant point: a tenth of a unit along its bone's y (the
    // index table's rows are all 0: every colour's variants name it).
    PutFloats(b, kPointVariantOffset, {0.0f, 0.1f, 0.0f, 1.0f});
}

// The fixture's values of the records: the tables above, and the
// constants of the objects' routines and of the spawn groups' glows.
inline SpawnedHostValues MakeSpawnedHostValues() {
    SpawnedHostValues v;
    game::effects::SpawnedImageData& d = v.objects;
    const uint32_t base = kSpawnedValuesAddress;
    d.typeTable = base + kTypeTableOffset;
    d.typeCount = kTypeCount;
    d.styleTable = base + kStyleTableOffset;
    d.styleCount = kSpriteCount;
    d.colourTable = base + kColourTableOffset;
    d.colourCount = kColourCount;
    // Colour codes name hues in 192 steps of the circle, at full saturation and value.
    d.hueStep = 1.0f / 192.0f;
    d.defaultSaturation = 1.0f;
    d.defaultValue = 1.0f;
    d.defaultAlpha = 1.0f;
    d.minNormalLength = 1.0e-4f;  // shorter vectors have no direction
    d.emitterLifeShare = 0.5f;
    d.boneBlendScale = 1.0f;  // anywhere along a bone's two ends
    d.minBoneTravelSq = 1.0e-6f;
    d.groundColourScale = 1.0f / 255.0f;
    d.driftSpread = 0.2f;  // each frame's drift between 0.9 and 1.1 of the type's
    d.driftBias = 0.9f;
    d.jitterScaleA = 0.02f, d.jitterHalfA = 0.01f, d.jitterScaleB = 0.01f, d.jitterHalfB = 0.005f;
    d.flipConstant = -1.0f;
    d.randomCallbackScale = 1.0f;
    d.flipThreshold = 0.5f;   // a flip allowed happens half the time
    d.sideTurnAngle = 0.25f;  // a streak's width across its travel
    d.unitAxisTable = base + kUnitAxesOffset;
    d.polarScaleU = 0.5f;  // the unit circle onto the frame
    d.polarScaleV = 0.5f;
    for (float& s : d.discAxisScale) s = 1.0f;
    d.attachPointTable = base + kAttachTableOffset;
    d.characterWidthScale = base + kWidthTableOffset;
    d.characterWidthCount = kCharacterWidths;
    // The rays of a burst: 0.5 to 1 long, a tenth as wide; a ring's band a
    // twentieth of the sphere wide, rising a quarter turn over its growth.
    d.rayLengthBase = 0.5f, d.rayLengthRange = 0.5f, d.rayWidthScale = 0.1f;
    d.latitudeScale = 0.25f, d.bandWidth = 0.05f;
    const float unitScale[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::memcpy(d.ringSecondScale, unitScale, sizeof unitScale);
    std::memcpy(d.burstSecondScale, unitScale, sizeof unitScale);

    game::fight::ObjectImageData& c = v.control;
    // The spawn groups' glow colours (hue, saturation, value): K1 an orange
    // hit, K2 a blue guard, K3 and K4 the red and strong hits, K5 and K8 the
    // ground and limb contacts, K6 and K7 their saturation and value.
    const float k[9] = {0.0f, 0.08f, 0.6f, 0.0f, 0.04f, 0.5f, 1.0f, 1.0f, 0.12f};
    std::memcpy(c.groupK, k, sizeof k);
    c.scatterR = 2.0f;  // a random direction within the box of two round the origin
    c.glowSize = 0.6f;
    c.kind3Size = 0.4f;
    c.blinkScale = 0.5f;
    c.layerThreshold = 0.0f;
    c.decayThreshold = 0.01f;
    for (float& f : c.decayFactors) f = 0.9f;
    // The objects the moves spawn: at a point, ribbons, rings and ray bursts;
    // the timed objects of kinds 0..3 ribbons, streaks and the two streak
    // quads along the lane's bone, eight of each kind, coloured grey.
    const int32_t pointTypes[3] = {kRibbonType, kRingType, kRayBurstType};
    std::memcpy(c.pointObjectTypes, pointTypes, sizeof pointTypes);
    const int32_t timed[4] = {kBoneRibbonType, kBoneStreakType, kBoneQuadType, kBoneQuadBType};
    for (uint32_t k = 0; k < 16; ++k) {
        c.timedTypes[k] = timed[k % 4];
        c.timedCounts[k] = 8;
        c.timedIndexes[k] = 193;
        c.timedScales[k] = 1.0f;
    }
    c.kind14Scale = 1.0f;
    c.selectedAScale = 1.0f;
    c.selectedBScale = 1.0f;
    c.pointVariantTable = base + kPointVariantOffset;
    c.variantIndexTable = base + kVariantIndexOffset;
    c.variantIndexCount = kVariantIndexCount;
    // The discs' rim points at 0.9 to 1.1 of the unit circle: a ragged ring.
    v.math.scatterBase = 0.9f;
    v.math.scatterSpan = 0.2f;
    return v;
}

// The block of the spawned objects' values, as the image holds it.
inline Bytes SpawnedValuesBlock() {
    Bytes b(kSpawnedValuesSize, 0);
    const SpawnedHostValues v = MakeSpawnedHostValues();
    PutWord(b, 0, kSpawnedValuesMagic);
    PutWord(b, 4, kObjectWords);
    PutWord(b, 8, kControlWords);
    PutWord(b, 12, kMathWords);
    uint32_t words[kRecordWords];
    std::memcpy(words, &v.objects, sizeof v.objects);
    std::memcpy(words + kObjectWords, &v.control, sizeof v.control);
    std::memcpy(words + kObjectWords + kControlWords, &v.math, sizeof v.math);
    for (uint32_t n = 0; n < kRecordWords; ++n) PutWord(b, kHeadBytes + 4 * size_t{n}, words[n]);
    PutSpawnedTables(b);
    return b;
}

// Fills the records from a block of the spawned objects' values; the reason
// when the bytes hold none (the records are then left alone).
inline std::optional<std::string> ReadSpawnedValuesBlock(const uint8_t* block, size_t size, SpawnedHostValues& out) {
    if (size < kHeadBytes) return std::string("the block is shorter than its head");
    if (GetWord(block) != kSpawnedValuesMagic) return std::string("the block has no spawned objects' values");
    const uint32_t objects = GetWord(block + 4), control = GetWord(block + 8), math = GetWord(block + 12);
    if (objects != kObjectWords || control != kControlWords || math != kMathWords)
        return "the block holds records of " + std::to_string(objects) + ", " + std::to_string(control) + " and " +
               std::to_string(math) + " words where " + std::to_string(kObjectWords) + ", " +
               std::to_string(kControlWords) + " and " + std::to_string(kMathWords) + " are read";
    if (kHeadBytes + 4 * size_t{kRecordWords} > size) return std::string("the records run past the bytes given");
    uint32_t words[kRecordWords];
    for (uint32_t n = 0; n < kRecordWords; ++n) words[n] = GetWord(block + kHeadBytes + 4 * size_t{n});
    std::memcpy(static_cast<void*>(&out.objects), words, sizeof out.objects);
    std::memcpy(static_cast<void*>(&out.control), words + kObjectWords, sizeof out.control);
    std::memcpy(static_cast<void*>(&out.math), words + kObjectWords + kControlWords, sizeof out.math);
    return std::nullopt;
}

// ---- the moves' objects ------------------------------------------------------------------

// The lane of a fighter's bone (lane n + 2 is bone n + 2's attachment point)
// and the point code of a bone (code n is bone n + 2), by role.
inline constexpr int16_t kRightHandLane = 15, kRightFootLane = 14, kLeftHandLane = 19;
inline constexpr int16_t kRightHandPoint = 15, kRightFootPoint = 14;

// The objects the fixture's moves spawn, as timed entries (a frame of the
// move's clock and the command then run), by the move's number
// (fighter_motions.h): the jab trails ribbons from the right hand (point
// object 0), the kick bursts rays from the right foot (point object 2), the
// block rings the right hand (point object 1); the get-up sends ribbons and
// streaks along the right hand's and foot's bones (the first selected
// objects, selectors 0 and 1), the fall streak quads along the left hand
// and the right foot (the second selected objects).
inline std::vector<std::pair<int16_t, std::vector<int16_t>>> MoveObjects(int move) {
    constexpr int16_t kAtPoint = 1016, kSelectedA = 1005, kSelectedB = 1006;
    switch (move) {
        case 4:  // the jab
            return {{3, {kAtPoint, 0, kRightHandPoint}}};
        case 5:  // the kick
            return {{6, {kAtPoint, 2, kRightFootPoint}}};
        case 10:  // the block
            return {{0, {kAtPoint, 1, kRightHandPoint}}};
        case 8:  // the get-up
            return {{0, {kSelectedA, kRightHandLane, 8, 0}}, {2, {kSelectedA, kRightFootLane, 8, 1}}};
        case 7:  // the fall
            return {{0, {kSelectedB, kLeftHandLane, 10, 0}}, {4, {kSelectedB, kRightFootLane, 10, 1}}};
        default:
            return {};
    }
}

}  // namespace fixture::spawned
