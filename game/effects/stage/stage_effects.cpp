// Stage effect tables, the effect reset's small routines and the effect-kind
// templates' rescale to the frame rate.
#include "game/effects/stage/stage_effects.h"

#include "game/effects/effect_globals.h"
#include "game/effects/effect_image.h"
#include "game/fight/ground/ground.h"
#include "game/fight/objects/object_control.h"
#include "game/framework/math/math_native.h"
#include "game/input/pad_state.h"
#include "game/records/game_state.h"
#include "guest/machine.h"

namespace game::effects {

namespace {
using image::kOne;
using image::kZero;

bool InStageTables(int32_t index) { return index >= 0 && index < kStageTableEntries; }

int8_t StageSlotByte(int32_t index, uint32_t j) {
    return static_cast<int8_t>(Load8(kStageSlotBytesAddress + 4u * static_cast<uint32_t>(index) + j));
}

}  // namespace

void RescaleEffectTemplates() {
    const uint8_t a = Load8(kTemplateRateByteAddress);
    const uint8_t b = input::PadTime()->framesPerSecond;
    if (a == b) return;
    // Departure: a rate of 0 gives no ratio: the templates stay as they are (the
    // console divided by it).
    if (a == 0 || b == 0) return;
    const float v = static_cast<float>(a) / static_cast<float>(b);
    const float w = LoadFloat(kOne) / v;
    GuestPtr<EffectKindTemplate> t = EffectKindTemplates();
    for (uint32_t k = 0; k < kEffectKindCount; ++k) {
        EffectKindTemplate& e = t[k];
        framework::native::Vec4 vel = framework::native::Load(e.velocity);
        framework::native::Store(e.velocity, {vel.x * v, vel.y * v, vel.z * v, vel.w * v});
        for (be<float>* f : {&e.float50, &e.float88, &e.floatB0, &e.float5C, &e.float6C, &e.float94, &e.floatAC})
            *f = static_cast<float>(*f) * v;
        const float n = static_cast<float>(static_cast<int16_t>(e.frameCount));
        e.frameCount = static_cast<int16_t>(ConvertToS32Saturating(n * w));
    }
    Store8(kTemplateRateByteAddress, b);
}
GUEST_ROUTINE_AT(0x8211FA28, RescaleEffectTemplates);

int32_t GetStageTableIndex() {
    const int32_t stage = flow::CurrentStage()->stageKind;
    if (stage < 12) return stage;
    if (stage > 16) return 0;
    static constexpr int32_t kBase[5] = {12, 14, 16, 20, 30};
    return kBase[stage - 12] + flow::CurrentStage()->stageVariant;
}
GUEST_ROUTINE_AT(0x8211FB50, GetStageTableIndex);

void BuildGridCellMatrix(int32_t columns, int32_t rows, int32_t cell, GuestPtr<framework::Matrix44> out) {
    if (cell >= columns * rows) return;
    // Departure: a negative cell or a grid without columns or rows has no corners (the
    // console wrote them, or divided by zero).
    if (cell < 0 || columns <= 0 || rows <= 0) return;
    const int32_t q = cell / columns;
    const int32_t col = cell - q * columns;
    const int32_t row = q;
    const float rc = LoadFloat(kOne) / static_cast<float>(columns);
    const float rr = LoadFloat(kOne) / static_cast<float>(rows);
    const float u0 = static_cast<float>(col) * rc;
    const float v0 = static_cast<float>(row) * rr;
    const float u1 = u0 + rc;
    const float v1 = v0 + rr;
    const float us[4] = {u0, u1, u0, u1};
    const float vs[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; ++i) {
        out->m[i][0] = us[i];
        out->m[i][1] = vs[i];
        out->m[i][2] = LoadFloat(kOne);
        out->m[i][3] = LoadFloat(kZero);
    }
}
GUEST_ROUTINE_AT(0x8211FBB8, BuildGridCellMatrix);

int32_t StageSlotDiffers(int32_t value) {
    const int32_t s = GetStageTableIndex();
    // Departure: a stage index outside the tables has no slot byte: it differs (the
    // console read past the table).
    if (!InStageTables(s)) return 1;
    return static_cast<uint32_t>(value) - static_cast<uint32_t>(static_cast<int32_t>(StageSlotByte(s, 0))) != 0 ? 1 : 0;
}
GUEST_ROUTINE_AT(0x8211FCB8, StageSlotDiffers);

void ApplyStageEffectWords() {
    const int32_t s = GetStageTableIndex();
    // Departure: a stage index outside the tables writes nothing (the console took
    // words from past the tables).
    if (!InStageTables(s)) return;
    for (uint32_t j = 0; j < 4; ++j) {
        const int32_t n = StageSlotByte(s, j);
        const uint32_t word =
            Load32(kStageWordTablesAddress + kStageWordTableStride * j + 4u * static_cast<uint32_t>(s));
        // The word's bytes in reverse order.
        Store32(fight::kSurfaceColourTableAddress + 4u * static_cast<uint32_t>(n), __builtin_bswap32(word));
    }
}
GUEST_ROUTINE_AT(0x8211FD00, ApplyStageEffectWords);

void ResetEffectKindTemplates() {
    for (uint32_t k = 0; k < kEffectKindCount; ++k) Store32(kEffectKindCountersAddress + 4 * k, 0);
    const uint32_t stamp = input::PadTime()->frameCounter;
    for (uint32_t k = 0; k < kEffectKindCount; ++k) Store32(kEffectKindStampsAddress + 4 * k, stamp);
    const uint32_t textures = fight::ObjectControl()->effectTextureSet;
    GuestPtr<EffectKindTemplate> t = EffectKindTemplates();
    for (uint32_t k = 0; k < kEffectKindCount; ++k) t[k].textureSet = textures;
    RescaleEffectTemplates();
}
GUEST_ROUTINE_AT(0x82120470, ResetEffectKindTemplates);

void ClearEffectHalfwordTable() {
    for (uint32_t i = 0; i < kEffectHalfwordCount; ++i) Store16(kEffectHalfwordTableAddress + 2 * i, 0);
}
GUEST_ROUTINE_AT(0x82120D28, ClearEffectHalfwordTable);

}  // namespace game::effects
