// The particle spray: one task whose work area is a sprite list of up to
// `totalCount` particles, launched from preset recipes (the spawn routines).
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/effects/spawned/spawned_records.h"
#include "game/framework/math/math_routines.h"
#include "game/records/fighter_record.h"
#include "guest/kit.h"

namespace game::fight {
struct FighterRecord;
}
namespace game::framework {
struct TaskNode;
}

namespace game::effects {

// The emission block of a spray (72 bytes).
struct SprayEmission {
    be<float> radiusBase;            // +0x00
    be<float> radiusRange;           // +0x04
    framework::Float4 spreadBox;     // +0x08  per-axis ranges of the random direction
    framework::Float4 spreadCentre;  // +0x18
    be<float> speedBase;             // +0x28
    be<float> speedRange;            // +0x2C
    be<float> damping;               // +0x30  velocity factor per unit of time step
    framework::Float4 drift;         // +0x34  constant velocity
    be<float> last;                  // +0x44  not read by the spray
};
static_assert(offsetof(SprayEmission, spreadCentre) == 24 && offsetof(SprayEmission, damping) == 48);
static_assert(offsetof(SprayEmission, drift) == 52 && sizeof(SprayEmission) == 72);

// One record of the spray preset table (44 bytes).
struct SprayPreset {
    be<uint32_t> emissionTemplate;  // +0x00  a SprayEmission
    be<uint32_t> emissionModifier;  // +0x04  six floats
    be<float> rateFactor;           // +0x08
    be<float> sizeXBase;            // +0x0C
    be<float> sizeYBase;            // +0x10
    be<float> sizeXRange;           // +0x14
    be<float> sizeYRange;           // +0x18
    be<float> lifeBase;             // +0x1C
    be<float> lifeRange;            // +0x20
    be<uint32_t> channelBlock;      // +0x24  a SprayChannelBlock
    be<uint32_t> sprayFlags;        // +0x28
};
static_assert(offsetof(SprayPreset, channelBlock) == 36 && sizeof(SprayPreset) == 44);

// Ten particle channels and the emission channel, with their wrap and bounce
// masks (bit k: channel k; bit 10 the emission channel). 184 bytes.
struct SprayChannelBlock {
    ChannelDescriptor channels[11];  // +0x00
    be<uint32_t> wrapMask;           // +0xB0
    be<uint32_t> bounceMask;         // +0xB4
};
static_assert(offsetof(SprayChannelBlock, wrapMask) == 176 && sizeof(SprayChannelBlock) == 184);

inline constexpr uint32_t kSprayChannelCount = 10;
inline constexpr uint32_t kSprayEmissionChannel = 10;

// A particle's animation state (96 bytes), behind the sprite entries.
struct SprayParticleState {
    struct Channel {
        be<float> value;
        be<float> rate;
    };
    Channel channels[kSprayChannelCount];  // +0x00
    framework::Float4 velocity;            // +0x50
};
static_assert(offsetof(SprayParticleState, velocity) == 80 && sizeof(SprayParticleState) == 96);

// The spray task's work area (task node +80).
struct ParticleSpray {
    // sprite list header
    be<uint32_t> listModeHigh;     // +0x00  high word of the 64-bit list mode: 0
    be<uint32_t> listMode;         // +0x04  1 for draw slot 33, else 2
    be<uint16_t> entryCount;       // +0x08  particles emitted so far
    uint8_t listEnabled;           // +0x0A
    uint8_t listFlag;              // +0x0B
    be<uint32_t> entries;          // +0x0C  the particle block
    be<uint32_t> listTable;        // +0x10  the style's frames
    be<uint32_t> textureEntry;     // +0x14
    uint8_t listSlot;              // +0x18
    uint8_t byte25, byte26;        // +0x19
    uint8_t pad_1B[2];             // +0x1B
    uint8_t byte29;                // +0x1D
    uint8_t pad_1E[2];             // +0x1E
    be<uint32_t> headerWord;       // +0x20  0 (not read by the spray)
    be<uint32_t> word24;           // +0x24
    framework::Float4 origin;      // +0x28
    uint8_t pad_38[16];            // +0x38
    framework::Float4 aimBias;     // +0x48
    SprayEmission emission;        // +0x58
    be<uint32_t> totalCount;       // +0xA0
    be<float> rateFactor;          // +0xA4
    be<float> sizeXBase;           // +0xA8
    be<float> sizeYBase;           // +0xAC  0: sizeY takes sizeX
    be<float> sizeXRange;          // +0xB0
    be<float> sizeYRange;          // +0xB4
    be<float> lifeBase;            // +0xB8
    be<float> lifeRange;           // +0xBC
    be<uint32_t> channelBlock;     // +0xC0  a SprayChannelBlock
    be<uint32_t> style;            // +0xC4  a StyleRecord
    be<uint32_t> entryTag;         // +0xC8
    be<uint32_t> sprayFlags;       // +0xCC
    framework::Float4 baseColour;  // +0xD0
    be<float> emitChannelValue;    // +0xE0
    be<float> emitChannelRate;     // +0xE4
    be<uint32_t> blockSize;        // +0xE8  totalCount x 176
};
static_assert(offsetof(ParticleSpray, entries) == 12 && offsetof(ParticleSpray, listSlot) == 24);
static_assert(offsetof(ParticleSpray, byte29) == 29 && offsetof(ParticleSpray, headerWord) == 32);
static_assert(offsetof(ParticleSpray, origin) == 40 && offsetof(ParticleSpray, aimBias) == 72);
static_assert(offsetof(ParticleSpray, emission) == 88 && offsetof(ParticleSpray, totalCount) == 160);
static_assert(offsetof(ParticleSpray, channelBlock) == 192 && offsetof(ParticleSpray, sprayFlags) == 204);
static_assert(offsetof(ParticleSpray, baseColour) == 208 && offsetof(ParticleSpray, blockSize) == 232);
static_assert(sizeof(ParticleSpray) == 236);

inline constexpr uint32_t kSprayParticleBytes = sizeof(SpriteEntry) + sizeof(SprayParticleState);  // 176
inline constexpr uint32_t kSprayTaskFlags = 0x0385;
inline constexpr int32_t kSprayPriority = 5;
inline constexpr int32_t kSprayPoolRoot = 1;

inline GuestPtr<ParticleSpray> ParticleSprayOf(GuestPtr<framework::TaskNode> node) {
    return GuestPtr<ParticleSpray>(node.Address() + 80u);
}

// Host memory: the sprays' tables and constants of the game image (addresses
// not known), filled by the image loader or a test. A table address of 0 (or
// a length of 0) means the table is missing: whatever indexes it spawns
// nothing.
struct SprayImageData {
    GuestAddress presetTable = 0;  // SprayPreset records
    uint32_t presetCount = 0;
    GuestAddress styleTable = 0;  // 16-byte StyleRecords
    uint32_t styleCount = 0;
    GuestAddress defaultAim = 0;        // Float4: the aim of the recipes' sprays
    float segmentMidFactor = 0.0f;      // MidFactor: the blend of the two bones' travel
    float randomDirectionScale = 0.0f;  // S of a replaced direction (components r x S - 1)
    float param5Default = 0.0f;         // SpriteParam5Default: every particle's param5
};
inline SprayImageData g_sprayImageData{};

// Sixteen two-particle sprays along the segment between bones 17 and 21,
// aimed back along their travel. Also called SpawnSegmentSprays.
// (SpawnObjectBetweenModelPoints is declared in spray_recipes.h.)

// The spray task's routines.
void StartParticleSpray(GuestPtr<framework::TaskNode> node);
void UpdateParticleSpray(GuestPtr<framework::TaskNode> node);
void EndParticleSpray(GuestPtr<framework::TaskNode> node);
void IdleParticleSpray(GuestPtr<framework::TaskNode> node);
// Steps one {value, rate} channel by `timeStep` (one fused multiply-add) and
// keeps it in its descriptor's bounds: clamped, or wrapped or bounced by bit
// 0 of the two words (bounce wins). Answers the new value.
float StepSprayChannel(GuestPtr<ChannelDescriptor> descriptor, GuestPtr<SprayParticleState::Channel> channel,
                       float timeStep, uint32_t wrapBits, uint32_t bounceBits);

}  // namespace game::effects
