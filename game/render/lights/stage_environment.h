// The stage environment: a stage's environment record turns into light
// records of the light environment (other parts of the game call them draw
// descriptors of the draw layers), sets the light environment's distance cue
// (its fog) and the screen fade's environment colour; a stage's optional
// override replaces the cue settings. It serves the stage loading and the
// lights.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/render/lights/light_records.h"
#include "guest/kit.h"

namespace game::render {

inline constexpr uint32_t kEnvironmentItemCapacity = 32;
inline constexpr uint32_t kEnvironmentPoolSize = 32;

// ---- records of the stage data (big-endian, read in place) --------------------------

struct EnvironmentItem {
    be<float> firstAngle;    // +0x00
    be<float> secondAngle;   // +0x04
    uint8_t pad_08[8];       // +0x08
    be<uint32_t> v[4];       // +0x10  vector V: the light's base colour
    be<uint32_t> layerMask;  // +0x20  its low four bits select the sets
    uint8_t kind;            // +0x24  1..9
    uint8_t flagByte;        // +0x25
    uint8_t orderByte;       // +0x26
    uint8_t pad_27;          // +0x27
    uint8_t byteA;           // +0x28
    uint8_t pad_29[7];       // +0x29
    be<float> w[3];          // +0x30  vector W: the light's base position
    uint8_t pad_3C[20];      // +0x3C
    be<float> valueF;        // +0x50  kind 6 reads its two bytes instead
    uint8_t pad_54[8];       // +0x54
    be<uint32_t> orderWord;  // +0x5C
    be<uint32_t> valueG;     // +0x60  kinds 8 and 9
    be<uint32_t> q[4];       // +0x64  vector Q (kind 7)
    uint8_t pad_74[16];      // +0x74
    be<uint32_t> pairP[2];   // +0x84
    be<float> valueE;        // +0x8C
    uint8_t pad_90[20];      // +0x90
    char name[8];            // +0xA4  ended by a zero byte when shorter
    uint8_t pad_AC[4];       // +0xAC
};
static_assert(offsetof(EnvironmentItem, v) == 16 && offsetof(EnvironmentItem, layerMask) == 32);
static_assert(offsetof(EnvironmentItem, kind) == 36 && offsetof(EnvironmentItem, byteA) == 40);
static_assert(offsetof(EnvironmentItem, w) == 48 && offsetof(EnvironmentItem, valueF) == 80);
static_assert(offsetof(EnvironmentItem, orderWord) == 92 && offsetof(EnvironmentItem, valueG) == 96);
static_assert(offsetof(EnvironmentItem, q) == 100 && offsetof(EnvironmentItem, pairP) == 132);
static_assert(offsetof(EnvironmentItem, valueE) == 140 && offsetof(EnvironmentItem, name) == 164);
static_assert(sizeof(EnvironmentItem) == 176);

struct EnvironmentRecord {
    uint8_t itemCount;                                // +0x0000  0..32 taken (a byte: up to 255 given)
    uint8_t mode;                                     // +0x0001  2 applies the record
    be<uint16_t> cueFlag;                             // +0x0002  non-zero enables the distance cue
    uint8_t pad_0004[12];                             // +0x0004
    framework::Float4 cueColour;                      // +0x0010
    be<float> firstRange;                             // +0x0020
    be<float> secondRange;                            // +0x0024
    be<float> firstStrength;                          // +0x0028
    be<float> secondStrength;                         // +0x002C
    uint8_t pad_0030[32];                             // +0x0030
    EnvironmentItem items[kEnvironmentItemCapacity];  // +0x0050  the last one is taken first
    be<float> colourValues[3];                        // +0x1650
};
static_assert(offsetof(EnvironmentRecord, cueColour) == 16 && offsetof(EnvironmentRecord, firstRange) == 32);
static_assert(offsetof(EnvironmentRecord, secondStrength) == 44 && offsetof(EnvironmentRecord, items) == 80);
static_assert(offsetof(EnvironmentRecord, colourValues) == 5712);
inline constexpr uint32_t kEnvironmentRecordSize = sizeof(EnvironmentRecord);
static_assert(kEnvironmentRecordSize == 5724);

// The first seven words of a stage file's entry 3.
struct EnvironmentOverride {
    be<float> firstRange;      // +0x00
    be<float> firstStrength;   // +0x04
    be<float> secondRange;     // +0x08
    be<float> secondStrength;  // +0x0C
    be<float> colour[3];       // +0x10  x, y, z
};
static_assert(sizeof(EnvironmentOverride) == 28);
inline constexpr uint32_t kEnvironmentOverrideSize = sizeof(EnvironmentOverride);

// ---- the module's static records (the opponent data page) ---------------------------

struct EnvironmentState {
    GuestPtr<EnvironmentRecord> current;  // +0x00  the default record except while one is applied
    be<float> colourValues[4];            // +0x04  the fourth is never written here
    EnvironmentOverride override;         // +0x14
};
static_assert(offsetof(EnvironmentState, override) == 0x14 && sizeof(EnvironmentState) == 48);

struct EnvironmentConstants {
    be<uint32_t> flagWord;               // +0x00  the cue flag in the upper half
    be<float> firstRange;                // +0x04
    be<float> secondRange;               // +0x08
    be<float> firstStrengthComplement;   // +0x0C  1 - the record's (the override's taken unchanged)
    be<float> secondStrengthComplement;  // +0x10
    be<float> cueColour[3];              // +0x14
    be<float> colourValues[3];           // +0x20
};
static_assert(sizeof(EnvironmentConstants) == 44);

// The remembered light records of the last build, with their set masks.
struct EnvironmentRemembered {
    be<GuestAddress> kind5Primary;    // +0x00
    be<uint32_t> kind5PrimaryMask;    // +0x04
    be<GuestAddress> kind5Secondary;  // +0x08
    be<uint32_t> kind5SecondaryMask;  // +0x0C
    be<GuestAddress> kind2Primary;    // +0x10  kinds 2 and 6
    be<uint32_t> kind2PrimaryMask;    // +0x14
    be<GuestAddress> kind2Secondary;  // +0x18
    be<uint32_t> kind2SecondaryMask;  // +0x1C
};
static_assert(sizeof(EnvironmentRemembered) == 32);

inline constexpr GuestAddress kStageEnvironmentPage = 0x1BF88000;
struct StageEnvironmentPage {
    EnvironmentState state;                  // +0x0000
    uint8_t pad_0030[0x10];                  // +0x0030
    EnvironmentConstants constants;          // +0x0040
    uint8_t pad_006C[0x14];                  // +0x006C
    EnvironmentRemembered remembered;        // +0x0080
    GuestPtr<LightRecord> freeHead;          // +0x00A0  the pool's first free light
    be<uint32_t> poolExhaustedLogged;        // +0x00A4  1 once an exhausted pool was logged
    uint8_t pad_00A8[0x58];                  // +0x00A8
    LightRecord pool[kEnvironmentPoolSize];  // +0x0100
    uint8_t pad_1B80[0x2000 - 0x1B80];       // +0x1B80
    EnvironmentRecord defaultRecord;         // +0x2000  filled with the image's data
};
static_assert(offsetof(StageEnvironmentPage, constants) == 0x40 && offsetof(StageEnvironmentPage, remembered) == 0x80);
static_assert(offsetof(StageEnvironmentPage, freeHead) == 0xA0 && offsetof(StageEnvironmentPage, pool) == 0x100);
static_assert(offsetof(StageEnvironmentPage, defaultRecord) == 0x2000);
inline GuestPtr<StageEnvironmentPage> StageEnvironment() {
    return GuestPtr<StageEnvironmentPage>(kStageEnvironmentPage);
}
inline constexpr GuestAddress kEnvironmentRememberedAddress =
    kStageEnvironmentPage + offsetof(StageEnvironmentPage, remembered);

// ---- game-image data named by its role (host memory) -----------------------
struct EnvironmentImageData {
    float rangeThreshold = 0.0f;  // both ranges below it: no cue
    float rangeLower = 0.0f;      // the ranges' limits
    float rangeUpper = 0.0f;
    float strengthScale = 0.0f;    // the strengths' scaled copies
    float colourReduction = 0.0f;  // the first colour value's range
};
inline EnvironmentImageData g_environmentImageData;

// ---- routines ----------------------------------------------------------------------

// Applies a stage's environment record: its items become light records, its
// distance cue and colours go to the light environment. The two floats are
// not read.
void ApplyStageEnvironment(GuestAddress record, float unusedA, float unusedB);
// The same for the record of a stage file's entry 2 (the word is not read).
// Also called LoadCpuStageData.
void ApplyStageEnvironmentEntry(uint32_t unused, GuestAddress record);
// Keeps the first seven words of a stage file's entry 3 as the override of the
// distance cue. Also called SetCpuStageParams.
void StoreEnvironmentOverride(GuestAddress entry);
void ResetStageEnvironment();
void ApplyEnvironmentDistanceCue(GuestPtr<EnvironmentState> state);
void SetDistanceCueRanges(GuestAddress layerSet, float firstRange, float secondRange, float firstStrength,
                          float secondStrength);
// Clamp the strength to 0..1 and store it with its scaled copy in the layer
// set (the light environment).
void SetDistanceCueNearStrength(GuestAddress layerSet, float strength);
void SetDistanceCueFarStrength(GuestAddress layerSet, float strength);
void ApplyEnvironmentColour(GuestPtr<EnvironmentState> state);

// The current record's items as light records (at most 32 items; a pool that
// runs out takes no more).
void BuildEnvironmentItems();
void ResetEnvironmentDescriptorPool();
void InitEnvironmentItemKind1(GuestAddress descriptor, float firstAngle, float secondAngle, float valueF);
void InitEnvironmentItemKind2(GuestAddress descriptor, uint32_t unused2, uint32_t unused3, uint32_t unused4,
                              uint32_t order, uint32_t flag, float firstAngle, float secondAngle, float scale);
// Sets up a kind-2 item descriptor (a light of type 2); the order byte is the
// fifth integer argument. Also called SetUpSpriteDescriptorAlt.
void InitEffectItemKind2(GuestAddress descriptor, uint32_t unused2, uint32_t unused3, uint32_t unused4, uint32_t order,
                         float firstAngle, float secondAngle, float scale);  // 0x820FF090
// Sets up a kind-6 item descriptor (a sprite): the tint's complement, the
// fractional parts of the two offsets and the size; the tint is the fourth
// integer argument. Also called SetUpSpriteDescriptor.
void InitEnvironmentItemKind6(GuestAddress descriptor, uint32_t unused2, uint32_t unused3, uint32_t tint,
                              float firstOffset, float secondOffset, float size);  // 0x820FF130
void InitEnvironmentItemKind7(GuestAddress descriptor, uint32_t unused2, uint32_t unused3, uint32_t unused4,
                              uint32_t order, uint32_t unused6, GuestAddress valueE, float firstAngle,
                              float secondAngle, float scale);
// The remembered light records: the secondary one for selector 1, else the
// primary one. Also called GetCpuRecord (kind 5) and GetCpuRecordB (kinds 2 and 6).
GuestAddress GetEnvironmentKind5Item(GuestAddress remembered, int32_t selector);
GuestAddress GetEnvironmentKind2Item(GuestAddress remembered, int32_t selector);

}  // namespace game::render
