// Character 19's follow and fade meshes and the tracked-object sprite.
#include "game/effects/fighters/companion_effects.h"

#include <cmath>
#include <cstring>

#include "game/effects/effect_globals.h"
#include "game/effects/effect_image.h"
#include "game/effects/render_sets.h"
#include "game/fight/records/fighter_damage.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_scalar.h"
#include "game/framework/math/math_vector.h"
#include "game/framework/random.h"
#include "game/records/layout_records.h"
#include "game/input/pad_state.h"
#include "game/render/lights/light_environment.h"
#include "game/render/lights/stage_environment.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"
#include "game/doors/frontend.h"

namespace game::effects {

using framework::Float4;
using framework::TaskNode;

namespace {

// Image data of the character-19 tasks, by role.
constexpr GuestAddress kFollowLowBound = image::kAt82007E18;   // the set's first x below it: follow
constexpr GuestAddress kFollowHighBound = image::kAt82006E84;  // above it: follow
constexpr GuestAddress kFollowDrawValue = image::kTwo;         // also the brightness ceiling
constexpr GuestAddress kFollowHeight = image::kAt82004124;
constexpr GuestAddress kShadeValue = image::kAt82003F4C;
constexpr GuestAddress kShadeCeiling = image::kAt82006F24;
constexpr GuestAddress kSmoothKeep = image::kAt820042A8;  // K1
constexpr GuestAddress kSmoothTake = image::kAt820007DC;  // K2
constexpr GuestAddress kBrightLimit = image::kAt82007DFC;
constexpr GuestAddress kIntensityCeiling = image::kAt8200DED4;
constexpr GuestAddress kFollowY = image::kAt82004140;
constexpr GuestAddress kFadeDuration = image::kAt82003F88;
constexpr GuestAddress kFadeStartAlpha = image::kAt82000950;
constexpr GuestAddress kFadeGateBound = image::kAt82006F84;
constexpr uint16_t kFollowFlags = 0x0009;
constexpr uint16_t kFadeFlags = 0x0309;
constexpr uint16_t kRunsWhilePaused = 0x8000;
constexpr uint8_t kTaskFinished = 12;
constexpr uint8_t kMarkedKind = 0x80;
constexpr uint32_t kElementAlphaOffset = 44;

// The tracked sprite's image data.
constexpr GuestAddress kScrollAScale = image::kAt82003F84;
constexpr GuestAddress kScrollABias = image::kAt820040D8;
constexpr GuestAddress kScrollBScale = image::kAt82000958;
constexpr GuestAddress kSpriteEndLevel = image::kAt82003F60;
constexpr uint32_t kSpriteSizeFactorCount = 8;

GuestPtr<render::LightEnvironment> DrawOwner() {
    return GuestPtr<render::LightEnvironment>(Load32(render::kLightEnvironmentPointerAddress));
}

// The draw record's words both task types share.
void SetUpMeshRecord(GuestPtr<Character19Work> w, GuestPtr<TaskNode> node, uint16_t count, GuestAddress elements,
                     float drawValue) {
    EffectDrawRecord& r = w->record;
    r.word00 = 0;
    r.elementForm = 2;
    r.elementCount = count;
    r.byte0A = 1;
    r.meshFlag = 1;
    r.elements = elements;
    r.transform = node.Address() + 128;
    r.drawSlot = 0;
    std::memset(r.pad_19, 0, sizeof r.pad_19);
    r.byte1D = 1;
    w->drawValue = drawValue;
}

}  // namespace

// ---- character 19 ---------------------------------------------------------------------

void EndCharacter19FadeTask(GuestPtr<TaskNode> node) {
    (void)node;
    Store32(kFadeTaskSetAddress, 0);
}
GUEST_ROUTINE_AT(0x82118970, EndCharacter19FadeTask);

void StartCharacter19FollowTask(GuestPtr<TaskNode> node) {
    GuestPtr<Character19Work> w = Character19Of(node);
    SetUpMeshRecord(w, node, kFollowElementCount, kFollowElementsAddress, LoadFloat(kFollowDrawValue));
    w->record.shown = 1;
    node->flags = kFollowFlags;
    CallRegistered<&render::AssignSetEntry>(node.Address(), GuestAddress{w->set}, int32_t{0});
    w->record.textureAssigned = 1;
    GuestPtr<framework::Matrix44> m(node.Address() + 128);
    framework::Mat44Identity(m);
    StoreFloat(node.Address() + 180, LoadFloat(kFollowHeight));
    GuestPtr<fight::FighterRecord> f(w->word0);
    w->display = f->mainDisplayTask;
    for (uint32_t k = 0; k < kFollowElementCount; ++k) {
        const uint8_t b = Load8(kFollowElementKindsAddress + k);
        const GuestAddress to = kFollowElementsAddress + 64 * k;
        std::memmove(HostPtr(to), HostPtr(kCompanionSourceElementsAddress + 64u * (b & 0x7Fu)), 64);
        if (b & kMarkedKind) Store32(to + 12, 1);
    }
    w->float3 = 1.0f;
}
GUEST_ROUTINE_AT(0x82118980, StartCharacter19FollowTask);

void UpdateCharacter19FollowTask(GuestPtr<TaskNode> node) {
    GuestPtr<Character19Work> w = Character19Of(node);
    const GuestPtr<TaskNode> display = w->display;
    if (!display) {
        w->record.shown = 0;
        return;
    }
    GuestPtr<render::LightEnvironment> owner = DrawOwner();
    if (owner) owner->shadeStrength = framework::ClampFloat(LoadFloat(kShadeValue), 0.0f, LoadFloat(kShadeCeiling));
    const GuestAddress tracked = Load32(display.Address() + 92);
    const float px = LoadFloat(tracked + 240), py = LoadFloat(tracked + 244), pz = LoadFloat(tracked + 248);
    const float h = py > 0.0f ? py : 0.0f;
    const float k1 = LoadFloat(kSmoothKeep), k2 = LoadFloat(kSmoothTake);
    const float s = std::fmaf(w->float1, k1, h * k2);
    w->float1 = s;
    float v;
    if (s < LoadFloat(kBrightLimit)) v = LoadFloat(image::kBrightBase) - s;
    else
        v = framework::ClampFloat(std::fmaf(-(s - LoadFloat(kBrightLimit)), k1, 1.0f), 0.0f,
                                  LoadFloat(kFollowDrawValue));
    GuestPtr<fight::FighterRecord> f(w->word0);
    const float factor = (CallRegistered<&fight::GetCharacter19EffectScale>(f.Address()) + 1.0f) * 0.5f;
    float target;
    if (f->health > 0.0f) {
        target = v * factor;
        if (flow::GetGameState()->sceneHold == 0)
            node->float48 = framework::WrapFloat(node->float48 + LoadFloat(image::kTurnStep), 1.0f);
    } else {
        target = std::fmaf(w->float2, k1, LoadFloat(image::kIntensityDecay));
    }
    w->float2 = framework::ClampFloat(target, 0.0f, LoadFloat(kIntensityCeiling));
    {
        GuestStackFrame frame(2 * sizeof(Float4));
        GuestPtr<Float4> a = frame.Alloc<Float4>();
        GuestPtr<Float4> b = frame.Alloc<Float4>();
        *a = Float4{w->world.m[3][0], w->world.m[3][1], w->world.m[3][2], 1.0f};
        *b = Float4{px, LoadFloat(kFollowY), pz, 1.0f};
        framework::Vec4Lerp(a, a, b, k2);
        GuestPtr<framework::Matrix44> m(node.Address() + 128);
        framework::Mat44RotationY(m, node->float48);
        m->m[3][0] = a->x, m->m[3][1] = a->y, m->m[3][2] = a->z, m->m[3][3] = 1.0f;
    }
    const float intensity = w->float2;
    for (uint32_t k = 0; k < kFollowElementCount; ++k) {
        const uint8_t kind = Load8(kFollowElementKindsAddress + k) & 0x7F;
        const GuestAddress alpha = kFollowElementsAddress + 64 * k + kElementAlphaOffset;
        if (kind == 0) StoreFloat(alpha, intensity);
        else if (kind <= 4) StoreFloat(alpha, intensity * 0.5f);
    }
    w->record.shown = Load8(display.Address() + 103);
}
GUEST_ROUTINE_AT(0x82118A80, UpdateCharacter19FollowTask);

void StartCharacter19FadeTask(GuestPtr<TaskNode> node) {
    GuestPtr<Character19Work> w = Character19Of(node);
    node->flags = kFadeFlags;
    const GuestAddress set = Load32(kFadeTaskSetAddress);
    if (set == 0) {
        w->record.texture = 0;
        w->record.drawSlot = 0;
        w->record.textureAssigned = 0;
        w->record.shown = 0;
    } else {
        CallRegistered<&render::AssignSetEntry>(node.Address(), set, int32_t{0});
        w->record.shown = 1;
    }
    SetUpMeshRecord(w, node, kFadeElementCount, kFadeElementsAddress, LoadFloat(image::kFadeDrawValue));
    framework::Mat44ResetRotation(GuestPtr<framework::Matrix44>(node.Address() + 128));
    GuestPtr<be<float>> duration(node.Address() + 192);
    if (!(*duration > 0.0f)) *duration = LoadFloat(kFadeDuration);
    if (!(w->float1 > 0.0f)) w->float1 = LoadFloat(kFadeStartAlpha);
    w->float3 = w->float1;
    w->float2 = w->float1 / *duration * input::PadTime()->frameStepFactor;
}
GUEST_ROUTINE_AT(0x82118CD0, StartCharacter19FadeTask);

void UpdateCharacter19FadeTask(GuestPtr<TaskNode> node) {
    GuestPtr<Character19Work> w = Character19Of(node);
    for (uint32_t k = 0; k < kFadeElementCount; ++k)
        StoreFloat(kFadeElementsAddress + 64 * k + kElementAlphaOffset, w->float3);
    if (w->fadeGate < 0.0f || w->fadeGate > LoadFloat(kFadeGateBound)) w->float3 = w->float3 * 0.5f;
    w->float3 = w->float3 - w->float2;
    if (w->float3 < 0.0f) node->state = kTaskFinished;
}
GUEST_ROUTINE_AT(0x82118DE0, UpdateCharacter19FadeTask);

void SpawnCharacter19Effects(GuestPtr<RenderSet> set, GuestPtr<TaskNode> parent) {
    for (int32_t i = 0; i < 2; ++i) {
        GuestPtr<fight::FighterRecord> f = fight::GetFighterRecord(i);
        if (f->characterId != kCharacter19) continue;
        GuestStackFrame frame(2 * sizeof(Float4));
        GuestPtr<Float4> first = frame.Alloc<Float4>();
        GuestPtr<Float4> second = frame.Alloc<Float4>();
        PrepareRenderEntry(set, 0, first, second);
        const float x = first->x;
        GuestPtr<TaskNode> node;
        if (x < LoadFloat(kFollowLowBound) || x > LoadFloat(kFollowHighBound)) {
            node = framework::SpawnTask(parent, 0, 0, image::kFollowLabel, 0, 0, 0);
            if (!node) continue;
            node->descriptor = GuestPtr<framework::TaskDescriptor>(image::kCharacter19FollowDescriptor);
            Character19Of(node)->word0 = f.Address();
            Character19Of(node)->set = set.Address();
        } else {
            node = framework::SpawnTask(parent, 0, 0, image::kFadeLabel, 0, 0, 0);
            if (!node) continue;
            node->descriptor = GuestPtr<framework::TaskDescriptor>(image::kCharacter19FadeDescriptor);
            node->flags = static_cast<uint16_t>(node->flags | kRunsWhilePaused);
            Store32(kFadeTaskSetAddress, set.Address());
        }
        node->wordC = 1;
    }
}
GUEST_ROUTINE_AT(0x82118E68, SpawnCharacter19Effects);

// ---- the tracked-object sprite ------------------------------------------------------------

void EndTrackedObjectSprite(GuestPtr<TaskNode> node) {
    Store32(kLiveTrackedSpritesAddress, Load32(kLiveTrackedSpritesAddress) - 1);
    CallRegistered<&render::UnlinkLightFromSets>(DrawOwner(), GuestPtr<render::LightRecord>(node.Address() + 80),
                                                 kTrackedSpriteLayerMask, GuestPtr<render::LightLink>());
}
GUEST_ROUTINE_AT(0x82118FA0, EndTrackedObjectSprite);

void UpdateTrackedObjectSprite(GuestPtr<TaskNode> node) {
    GuestPtr<TrackedSpriteWork> w = TrackedSpriteOf(node);
    if (w->tracked->serial == w->trackedSerial) {
        std::memmove(HostPtr(node.Address() + 212), HostPtr(w->trackedWork + 132), 16);
        return;
    }
    if (w->sprite.intensity < LoadFloat(kSpriteEndLevel)) EndRunningTask();
    else w->sprite.intensityScale = w->sprite.intensityScale * LoadFloat(image::kSpriteShrink);
}
GUEST_ROUTINE_AT(0x82118FD0, UpdateTrackedObjectSprite);

void SpawnTrackedObjectSprite(GuestPtr<TaskNode> tracked) {
    const float m = frontend::ReadGridEntryAttribute();
    if (!(m > 0.5f)) return;
    GuestPtr<TaskNode> current = framework::Scheduler()->current;
    GuestPtr<TaskNode> parent = current ? current->parent : GuestPtr<TaskNode>();
    GuestPtr<TaskNode> node = framework::SpawnTask(parent, 0, 0, image::kSpriteLabel, 0, 0, 0);
    if (!node) return;
    GuestPtr<TrackedSpriteWork> w = TrackedSpriteOf(node);
    w->tracked = tracked;
    node->descriptor = GuestPtr<framework::TaskDescriptor>(image::kTrackedSpriteDescriptor);
    w->size = m;
    w->trackedSerial = tracked->serial;
}
GUEST_ROUTINE_AT(0x82119050, SpawnTrackedObjectSprite);

void StartTrackedObjectSprite(GuestPtr<TaskNode> node) {
    GuestPtr<TrackedSpriteWork> w = TrackedSpriteOf(node);
    const uint32_t count = Load32(kLiveTrackedSpritesAddress) + 1;
    Store32(kLiveTrackedSpritesAddress, count);
    w->size = w->size * LoadFloat(image::kSpriteSizeFactor);
    if (static_cast<int32_t>(count) >= 2) {
        const uint32_t i = count - 2 < kSpriteSizeFactorCount - 1 ? count - 2 : kSpriteSizeFactorCount - 1;
        w->size = w->size * LoadFloat(kTrackedSpriteSizeFactorsAddress + 4 * i);
    }
    w->trackedWork = w->tracked.Address() + 80;
    // a first, then b: the order of the two draws.
    const float a = std::fmaf(framework::RandomFloatB(), LoadFloat(kScrollAScale), -LoadFloat(kScrollABias));
    const float b = std::fmaf(framework::RandomFloatB(), LoadFloat(kScrollBScale), LoadFloat(image::kScrollBBias));
    const GuestAddress sprite = node.Address() + 80;
    CallRegistered<&render::InitEnvironmentItemKind6>(sprite, uint32_t{0}, uint32_t{0}, uint32_t{0}, b, a,
                                                      float{w->size});
    Store8(node.Address() + 156, 1);
    Store8(node.Address() + 157, 1);
    Store16(node.Address() + 154, 0xF0F0);
    w->sprite.unscaled = 1;
    CallRegistered<&render::LinkLightToSets>(DrawOwner(), GuestPtr<render::LightRecord>(sprite),
                                             kTrackedSpriteLayerMask);
    node->wordC = 1;
}
GUEST_ROUTINE_AT(0x821190E8, StartTrackedObjectSprite);

}  // namespace game::effects
