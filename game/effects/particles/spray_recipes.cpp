// The spawn routines: preset recipes of factory objects and particle sprays,
// the segment sprays of a fighter's limb and the spray spawn itself.

#include "game/effects/particles/spray_recipes.h"

#include <cmath>

#include "game/effects/particles/particle_spray.h"
#include "game/effects/spawned/spawned_factories.h"
#include "game/effects/spawned/spawned_objects.h"
#include "game/fight/objects/object_control.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_vector.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/records/fighter_record.h"
#include "zuk/log.h"

namespace game::effects {

using framework::Float4;
using framework::TaskNode;

namespace {

// Colour entry `index` of the object colour table, or null (logged) when the
// table does not have it.
GuestPtr<Float4> RecipeColour(uint32_t index) {
    const SpawnedImageData& d = g_spawnedImageData;
    if (!d.colourTable || index >= d.colourCount) {
        ZUK_LOG_WARN("game", "spray recipe: colour entry {} does not exist", index);
        return {};
    }
    return GuestPtr<Float4>(d.colourTable + 16u * index);
}

void Factory(int32_t type, int32_t count, int32_t colourIndex, GuestAddress position, GuestAddress point) {
    CallRegistered<&ObjectFactoryA>(type, count, 1.0f, -1, colourIndex, position, point, 0u, GuestAddress{0},
                                    GuestAddress{0});
}

void Spray(GuestAddress point, GuestAddress aim, uint32_t colourEntry, int32_t count, int32_t preset, int32_t style) {
    GuestPtr<Float4> colour = RecipeColour(colourEntry);
    if (!colour) return;
    CallRegistered<&SpawnParticleSpray>(GuestPtr<Float4>(point), GuestPtr<Float4>(aim), colour, count, preset, style);
}

// Factory types 20/21 and 19 with colour 20/21, then six of type 2.
void CoreRecipe(int32_t type, GuestAddress position, GuestAddress point) {
    Factory(type, 1, -1, position, point);
    Factory(19, 1, type, position, point);
    Factory(2, 6, -1, position, point);
}

}  // namespace

void SpawnObjectAtPoint(GuestAddress point, GuestAddress position, uint32_t kind) {
    if (GuestPtr<Float4> entry0 = RecipeColour(0)) entry0->w = 1.0f;
    if (kind > 9) return;
    const GuestAddress aim = g_sprayImageData.defaultAim;
    switch (kind) {
        case 0:
            Factory(1, 3, -1, position, point);
            Factory(2, 6, -1, position, point);
            break;
        case 1:
            CoreRecipe(20, position, point);
            break;
        case 2:
        case 3:
            Factory(10, 3, -1, position, point);
            Factory(4, 12, -1, position, point);
            break;
        case 4:
            Spray(point, position, 0, 16, 1, 2);
            Factory(1, 4, -1, position, point);
            break;
        case 5:
            Spray(point, 0, 1, 8, 4, 8);
            break;
        case 6:
            Spray(point, 0, 0, 1, 5, 5);
            Spray(point, aim, 0, 16, 3, 2);
            for (int32_t style = 10; style <= 12; ++style) Spray(point, aim, 2, 16, 7, style);
            break;
        case 7:
            Spray(point, 0, 0, 1, 8, 5);
            Spray(point, aim, 0, 24, 3, 2);
            break;
        case 8:
            Spray(point, 0, 0, 1, 9, 14);
            break;
        case 9:
            CoreRecipe(21, position, point);
            break;
    }
}
GUEST_ROUTINE(SpawnObjectAtPoint);

void ScaleSprayEmission(GuestPtr<SprayEmission> out, GuestPtr<SprayEmission> emissionTemplate,
                        GuestPtr<be<float>> modifier) {
    const SprayEmission& t = *emissionTemplate;
    SprayEmission& o = *out;
    const float m0 = modifier[0], m1 = modifier[1], m2 = modifier[2], m4 = modifier[4];
    o.radiusBase = t.radiusBase * m0;
    o.radiusRange = t.radiusRange * m0;
    o.spreadBox = {t.spreadBox.x * m1, t.spreadBox.y * m1, t.spreadBox.z * m1, t.spreadBox.w * m1};
    o.spreadCentre = {t.spreadCentre.x * m1, t.spreadCentre.y * m1, t.spreadCentre.z * m1, t.spreadCentre.w * m1};
    o.speedBase = t.speedBase * m2;
    o.speedRange = t.speedRange * m2;
    o.damping = static_cast<float>(modifier[3]);
    o.drift = {t.drift.x * m4, t.drift.y * m4, t.drift.z * m4, t.drift.w * m4};
    o.last = static_cast<float>(modifier[5]);
}
GUEST_ROUTINE(ScaleSprayEmission);

void SpawnParticleSpray(GuestPtr<Float4> origin, GuestPtr<Float4> aimBias, GuestPtr<Float4> colour, int32_t count,
                        int32_t presetIndex, int32_t styleIndex) {
    const SprayImageData& d = g_sprayImageData;
    // The preset and style indexes come from recipes and motion data: an index
    // past its table spawns nothing.
    const uint32_t styleRecord = static_cast<uint32_t>(styleIndex) & 0x0FFFFFFFu;
    if (!d.presetTable || static_cast<uint32_t>(presetIndex) >= d.presetCount) {
        ZUK_LOG_WARN("game", "particle spray: preset {} does not exist", presetIndex);
        return;
    }
    if (!d.styleTable || styleRecord >= d.styleCount) {
        ZUK_LOG_WARN("game", "particle spray: style {} does not exist", styleIndex);
        return;
    }
    const GuestPtr<SprayPreset> preset(d.presetTable + sizeof(SprayPreset) * static_cast<uint32_t>(presetIndex));
    if (!preset->emissionTemplate || !preset->emissionModifier || !preset->channelBlock) {
        ZUK_LOG_WARN("game", "particle spray: preset {} is incomplete", presetIndex);
        return;
    }
    GuestPtr<TaskNode> node = fight::SpawnPooledObjectTask(
        kSprayPoolRoot, kSprayPriority, kSprayTaskFlags, GUEST_ADDRESS_OF(StartParticleSpray),
        GUEST_ADDRESS_OF(UpdateParticleSpray), GUEST_ADDRESS_OF(EndParticleSpray));
    if (!node) return;
    node->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    GuestPtr<ParticleSpray> spray = ParticleSprayOf(node);
    ParticleSpray& s = *spray;
    s.headerWord = 0;
    s.origin = origin ? static_cast<Float4>(*origin) : Float4{0.0f, 0.0f, 0.0f, 1.0f};
    s.aimBias = aimBias ? static_cast<Float4>(*aimBias) : Float4{0.0f, 0.0f, 0.0f, 0.0f};
    s.totalCount = static_cast<uint32_t>(count);
    const SprayPreset& p = *preset;
    ScaleSprayEmission(GuestPtr<SprayEmission>(spray.Address() + offsetof(ParticleSpray, emission)),
                       GuestPtr<SprayEmission>(p.emissionTemplate), GuestPtr<be<float>>(p.emissionModifier));
    s.rateFactor = static_cast<float>(p.rateFactor);
    s.sizeXBase = static_cast<float>(p.sizeXBase);
    s.sizeYBase = static_cast<float>(p.sizeYBase);
    s.sizeXRange = static_cast<float>(p.sizeXRange);
    s.sizeYRange = static_cast<float>(p.sizeYRange);
    s.lifeBase = static_cast<float>(p.lifeBase);
    s.lifeRange = static_cast<float>(p.lifeRange);
    s.channelBlock = static_cast<uint32_t>(p.channelBlock);
    s.sprayFlags = p.sprayFlags | 0x02u;
    const GuestAddress style = d.styleTable + sizeof(StyleRecord) * styleRecord;
    s.style = style;
    s.entryTag = static_cast<uint32_t>(GuestPtr<StyleRecord>(style)->entryTag);
    s.baseColour = *colour;
}
GUEST_ROUTINE(SpawnParticleSpray);

void SpawnObjectBetweenModelPoints(GuestPtr<fight::FighterRecord> fighter) {
    const GuestAddress current = fighter->boneMatrices, previous = fighter->previousBoneMatrices;
    if (!current || !previous) {
        ZUK_LOG_WARN("game", "segment sprays: the fighter has no bone matrices");
        return;
    }
    GuestStackFrame frame(7 * sizeof(Float4));
    GuestPtr<Float4> a17 = frame.Alloc<Float4>(), a21 = frame.Alloc<Float4>();
    GuestPtr<Float4> b17 = frame.Alloc<Float4>(), b21 = frame.Alloc<Float4>();
    GuestPtr<Float4> d1 = frame.Alloc<Float4>(), aim = frame.Alloc<Float4>(), p = frame.Alloc<Float4>();
    const auto translation = [](GuestAddress bones, uint32_t bone, GuestPtr<Float4> out) {
        const Float4 t = *GuestPtr<Float4>(bones + 64u * bone + 48u);
        *out = {t.x, t.y, t.z, 1.0f};
    };
    translation(current, 17, a17);
    translation(current, 21, a21);
    translation(previous, 17, b17);
    translation(previous, 21, b21);
    framework::Vec3Sub(d1, b17, a17);
    framework::Vec3Sub(aim, b21, a21);  // d2
    framework::Vec3Lerp(aim, d1, aim, g_sprayImageData.segmentMidFactor);
    aim->w = 1.0f;
    for (int32_t i = 0; i < 16; ++i) {
        const float t = framework::RandomFloatTaus();
        framework::Vec3Lerp(p, a17, a21, t);
        Spray(p.Address(), aim.Address(), 0, 2, 6, 9);
    }
}
GUEST_ROUTINE(SpawnObjectBetweenModelPoints);

int32_t NormaliseOrRandomDirection(GuestPtr<Float4> vector) {
    if (framework::Vec3Length(vector) >= g_spawnedImageData.minNormalLength) {
        const float w = vector->w;
        framework::Vec3Normalize(vector, vector);
        vector->w = w;
        return 0;
    }
    const float s = g_sprayImageData.randomDirectionScale;
    const float x = std::fmaf(framework::RandomFloatTaus(), s, -1.0f);
    const float y = std::fmaf(framework::RandomFloatTaus(), s, -1.0f);
    const float z = std::fmaf(framework::RandomFloatTaus(), s, -1.0f);
    vector->x = x, vector->y = y, vector->z = z;
    return -1;
}
GUEST_ROUTINE(NormaliseOrRandomDirection);

}  // namespace game::effects
