// Stage effect tables (the stage's table index, its slot bytes and the
// surface colour words they give), the grid-cell corners and halfword table
// of the effect reset, and the effect-kind templates with their rescale to
// the frame rate.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/doors/effects.h"
#include "guest/kit.h"
#include "game/framework/math/math_routines.h"
#include "game/effects/effect_globals.h"

namespace game::effects {

// ---- records and image data ---------------------------------------------------------------

// One of the thirteen templates copied into effect and burst tasks; the
// fields the rescale and the reset touch are named.
struct EffectKindTemplate {
    uint8_t pad_00[20];          // +0x00
    be<uint32_t> textureSet;     // +0x14  the effect texture set at the last reset
    uint8_t pad_18[40];          // +0x18
    framework::Float4 velocity;  // +0x40  per frame
    be<float> float50;           // +0x50  per frame
    uint8_t pad_54[8];           // +0x54
    be<float> float5C;           // +0x5C  per frame
    uint8_t pad_60[12];          // +0x60
    be<float> float6C;           // +0x6C  per frame
    uint8_t pad_70[4];           // +0x70
    be<int16_t> frameCount;      // +0x74  frames
    uint8_t pad_76[2];           // +0x76
    be<int16_t> repeatCount;     // +0x78  bursts per script effect
    uint8_t pad_7A[14];          // +0x7A
    be<float> float88;           // +0x88  per frame
    uint8_t pad_8C[8];           // +0x8C
    be<float> float94;           // +0x94  per frame
    uint8_t pad_98[20];          // +0x98
    be<float> floatAC;           // +0xAC  per frame
    be<float> floatB0;           // +0xB0  per frame
    uint8_t pad_B4[12];          // +0xB4
};
static_assert(offsetof(EffectKindTemplate, textureSet) == 20 && offsetof(EffectKindTemplate, velocity) == 64);
static_assert(offsetof(EffectKindTemplate, float50) == 80 && offsetof(EffectKindTemplate, float5C) == 92);
static_assert(offsetof(EffectKindTemplate, float6C) == 108 && offsetof(EffectKindTemplate, frameCount) == 116);
static_assert(offsetof(EffectKindTemplate, repeatCount) == 120);
static_assert(offsetof(EffectKindTemplate, float88) == 136 && offsetof(EffectKindTemplate, float94) == 148);
static_assert(offsetof(EffectKindTemplate, floatAC) == 172 && offsetof(EffectKindTemplate, floatB0) == 176);
static_assert(sizeof(EffectKindTemplate) == 192);

inline constexpr uint32_t kEffectKindCount = 13;
inline constexpr GuestAddress kEffectKindTemplatesAddress = 0x82501BC0;
inline GuestPtr<EffectKindTemplate> EffectKindTemplates() {
    return GuestPtr<EffectKindTemplate>(kEffectKindTemplatesAddress);
}
static_assert(sizeof(EffectKindTemplate) * kEffectKindCount == 192 * 13);
// Per-kind counters and draw stamps.
inline constexpr GuestAddress kEffectKindCountersAddress = 0x82567408;
inline constexpr GuestAddress kEffectKindStampsAddress = 0x8256743C;
// The frame rate the templates are scaled for now.
inline constexpr GuestAddress kTemplateRateByteAddress = 0x82502998;

// The stage tables: four slot bytes per stage index, and four tables of one
// word per stage index; 39 indexes.
inline constexpr GuestAddress kStageSlotBytesAddress = 0x82502650;
inline constexpr GuestAddress kStageWordTablesAddress = 0x82502728;
inline constexpr uint32_t kStageWordTableStride = 156;
inline constexpr int32_t kStageTableEntries = 39;
// The 99 halfwords the effect reset clears.
inline constexpr GuestAddress kEffectHalfwordTableAddress = 0x825672F8;
inline constexpr uint32_t kEffectHalfwordCount = 99;

// ---- routines -----------------------------------------------------------------------------

void RescaleEffectTemplates();  // 0x8211fa28
// Texture-coordinate corners of one cell of a grid: four rows (u, v, 1, 0).
void BuildGridCellMatrix(int32_t columns, int32_t rows, int32_t cell, GuestPtr<framework::Matrix44> out);  // 0x8211fbb8
void ResetEffectKindTemplates();  // 0x82120470 (also called ResetEffectEventState)
void ClearEffectHalfwordTable();  // 0x82120d28

// ApplyStageEffectWords, StageSlotDiffers: in the effects door (game/doors/effects.h), which lower rooms call them
// through.

}  // namespace game::effects
