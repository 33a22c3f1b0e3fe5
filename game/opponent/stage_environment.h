// The stage environment: the distance cue of the layer set and the item
// descriptors of the environment.
#pragma once

#include <cstdint>

#include "guest/kit.h"

namespace game::opponent {

// The bytes of an EnvironmentRecord up to its three colour values' end, and
// of the override's part of a stage's entry 3.
inline constexpr uint32_t kEnvironmentRecordSize = 5724;
inline constexpr uint32_t kEnvironmentOverrideSize = 28;

// The stage environment's static records, in the opponent data page.
inline constexpr GuestAddress kStageEnvironmentPage = 0x1BF88000;
// The eight remembered words: the primary kind-5 light and its set mask, the
// secondary kind-5 light and its mask, then the same for kinds 2 and 6.
inline constexpr GuestAddress kEnvironmentRememberedAddress = kStageEnvironmentPage + 0x80;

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
// The remembered light records: the secondary one for selector 1, else the
// primary one. Also called GetCpuRecord (kind 5) and GetCpuRecordB (kind 2/6).
GuestAddress GetEnvironmentKind5Item(GuestAddress remembered, int32_t selector);
GuestAddress GetEnvironmentKind2Item(GuestAddress remembered, int32_t selector);

// Clamp the strength to 0..1 and store it with its scaled copy in the layer
// set (the light environment).
void SetDistanceCueNearStrength(GuestAddress layerSet, float strength);
void SetDistanceCueFarStrength(GuestAddress layerSet, float strength);
// Sets up a kind-2 item descriptor (a light of type 2); the order byte is the
// fifth integer argument. Also called SetUpSpriteDescriptorAlt.
void InitEffectItemKind2(GuestAddress descriptor, uint32_t unused2, uint32_t unused3, uint32_t unused4, uint32_t order,
                         float firstAngle, float secondAngle, float scale);  // 0x820FF090
// Sets up a kind-6 item descriptor (a sprite): the tint's complement, the
// fractional parts of the two offsets and the size; the tint is the fourth
// integer argument. Also called SetUpSpriteDescriptor.
void InitEnvironmentItemKind6(GuestAddress descriptor, uint32_t unused2, uint32_t unused3, uint32_t tint,
                              float firstOffset, float secondOffset, float size);  // 0x820FF130

}  // namespace game::opponent
