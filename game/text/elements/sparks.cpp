// Spark sprites.
#include "game/text/elements/sparks.h"

#include <bit>

#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_scalar.h"
#include "game/render/draw/sprite_entries.h"
#include "game/framework/random.h"
#include "game/render/draw/immediate_draw.h"
#include "game/text/hud_popup.h"

namespace game::text {

using framework::TaskNode;

namespace {

GuestAddress GlobalsField(size_t offset) { return kHudElementGlobalsAddress + static_cast<GuestAddress>(offset); }

void PutDescriptor(framework::TaskDescriptor& d, GuestAddress start, GuestAddress update, GuestAddress end) {
    d.start = start;
    d.update = update;
    d.end = end;
    d.hook = 0u;
}

void Register(GuestPtr<render::TextureSetHolder> textures, GuestPtr<TaskNode> parent, size_t descriptor,
              GuestAddress begin, GuestAddress end) {
    GuestPtr<TaskNode> node = framework::SpawnTask(parent, 0, 0, 0, 0, 0, 0);
    if (!node) return;
    Store32(node.Address() + framework::kTaskWorkOffset, textures.Address());
    node->wordC = 1u;
    PutDescriptor(*GuestPtr<framework::TaskDescriptor>(GlobalsField(descriptor)), begin, 0, end);
    node->descriptor = GuestPtr<framework::TaskDescriptor>(GlobalsField(descriptor));
}

GuestAddress RegisteredSet(GuestPtr<TaskNode> node) { return Load32(node.Address() + framework::kTaskWorkOffset); }

GuestAddress AlphaAddress(GuestPtr<TaskNode> node) {
    return node.Address() + offsetof(SparkSprite, entry) + offsetof(render::SpriteEntry, colour) + 12;
}

// Steps 1 to 7 of both families' set-up; answers the size after its divisor.
float SetUpSpark(GuestPtr<TaskNode> node, int family, GuestPtr<render::TextureSetHolder> textures,
                 GuestPtr<framework::Float4> position, int32_t kind, float size, float divisorInput) {
    const SparkFamilyImageData& k = g_sparkImageData.family[family];
    const size_t descriptor = family == 0 ? offsetof(HudElementGlobals, spark1) : offsetof(HudElementGlobals, spark2);
    PutDescriptor(*GuestPtr<framework::TaskDescriptor>(GlobalsField(descriptor)), 0,
                  family == 0 ? GUEST_ADDRESS_OF(UpdateSpark1) : GUEST_ADDRESS_OF(UpdateSpark2), 0);
    node->descriptor = GuestPtr<framework::TaskDescriptor>(GlobalsField(descriptor));
    SparkSprite& spark = *SparkOf(node);
    spark.textures = textures;
    spark.kind = kind;
    spark.origin = *position;
    spark.start = *position;
    const float d = framework::ClampFloat(divisorInput, 1.0f, k.divisorBound);
    const float sized = size / d;
    spark.start.w = 1.0f;
    spark.firstWord = 0u;
    spark.commandWord = family == 0 ? 2u : 1u;
    spark.quadCount = uint16_t{1};
    spark.flagByte = 1;
    spark.entries = GuestPtr<render::SpriteEntry>(node.Address() + offsetof(SparkSprite, entry));
    spark.vertexBlock = g_sparkImageData.vertexBlock;
    for (uint8_t& b : spark.flagBytes) b = 0;
    return sized;
}

void FinishSetUp(GuestPtr<TaskNode> node, int family, int32_t index, float size) {
    const SparkFamilyImageData& k = g_sparkImageData.family[family];
    SparkSprite& spark = *SparkOf(node);
    CallRegistered<&render::AssignSetEntry>(node.Address(), spark.textures.Address(), index);
    const float halfWidth = family == 0 ? size : size * k.halfWidthFactor;
    const uint32_t colour = family == 0 ? kSparkStyle : k.colour;
    render::SetSpriteEntry(GuestPtr<render::SpriteList>(node.Address()), 0,
                           node.Address() + offsetof(SparkSprite, start), halfWidth, size, colour, 1, 0, 0.0f, 0.0f,
                           k.fifthFloat, 0);
    spark.entry.rotation = static_cast<uint8_t>(framework::LookRandomNext() & 3u);
    if (family == 0) {
        spark.life = k.lifeCount;
    } else {
        spark.sizeOrLife = k.lifeCount;
    }
    const float x = framework::LookRandomFloat();
    spark.entry.offset[0] = (x - 0.5f) * k.spread;
    const float z = framework::LookRandomFloat();
    spark.entry.offset[2] = (z - 0.5f) * k.spread;
}

// Steps 1 and 2 of both updates: false when the spark ended.
bool GrowSpark(GuestPtr<TaskNode> node, GuestAddress slot) {
    if (slot == 0) {
        node->command = uint16_t{framework::kTaskCommandEnd};
        return false;
    }
    const SparkImageData& k = g_sparkImageData;
    const float progress = framework::ClampFloat(node->float48 + k.progressStep, 0.0f, 1.0f);
    node->float48 = progress;
    const float s = framework::AngleSin(progress * k.angle);
    SparkSprite& spark = *SparkOf(node);
    spark.entry.widthB = s;
    spark.entry.heightB = s;
    return true;
}

// The rising spark's alpha: a flicker above 1.0 until the threshold, then a
// sine fade.
float RisingAlpha(float progress) {
    const SparkImageData& k = g_sparkImageData;
    if (progress > k.flickerThreshold) return framework::AngleSin((progress - k.flickerThreshold) + k.angle);
    return 1.0f + framework::RandomFloatTaus() * k.flickerScale;
}

// Step 5: the alpha goes to the entry; the spark ends below the end
// threshold or when its life runs out.
void EndOrAge(GuestPtr<TaskNode> node, float alpha, be<float>& life) {
    StoreFloat(AlphaAddress(node), alpha);
    if (alpha < g_sparkImageData.alphaEnd) {
        node->command = uint16_t{framework::kTaskCommandEnd};
        return;
    }
    life = life - 1.0f;
    if (life < 0.0f) node->command = uint16_t{framework::kTaskCommandEnd};
}

}  // namespace

void EmitSpark2(GuestPtr<TaskNode> parent, GuestPtr<framework::Float4> position) {
    const GuestAddress slot = HudElements()->sparkTextureSlot2;
    if (slot == 0) return;
    const SparkFamilyImageData& k = g_sparkImageData.family[1];
    const float v = framework::RandomFloatLehmer() * k.sizeSpan + k.sizeBase;
    GuestPtr<TaskNode> node = framework::SpawnTask(parent, kSparkFlags, kSparkPriority, 0, 0, 0, 0);
    if (!node) return;
    const int32_t index = framework::RandomFloatLehmer() < 0.5f ? 1 : 0;
    SetUpSpark2(node, GuestPtr<render::TextureSetHolder>(slot), position, index, v * k.sizeFactor);
}
GUEST_ROUTINE_AT(0x82118268, EmitSpark2);

void EmitSparks1(GuestPtr<TaskNode> parent, GuestPtr<framework::Float4> position) {
    const GuestAddress slot = HudElements()->sparkTextureSlot1;
    if (slot == 0) return;
    const SparkFamilyImageData& k = g_sparkImageData.family[0];
    const float v = framework::RandomFloatLehmer() * k.sizeSpan + k.sizeBase;
    GuestPtr<TaskNode> node = framework::SpawnTask(parent, kSparkFlags, kSparkPriority, 0, 0, 0, 0);
    if (node) {
        const int32_t index = framework::RandomFloatLehmer() < 0.5f ? 1 : 0;
        SetUpSpark1(node, GuestPtr<render::TextureSetHolder>(slot), position, 0, index, v * k.sizeFactor);
    }
    if (framework::RandomFloatLehmer() < k.secondChance) {
        GuestPtr<TaskNode> second = framework::SpawnTask(parent, kSecondSparkFlags, kSecondSparkPriority, 0, 0, 0, 0);
        if (second)
            SetUpSpark1(second, GuestPtr<render::TextureSetHolder>(slot), position, 1, kSecondSparkIndex,
                        v * k.secondSizeFactor);
    }
}
GUEST_ROUTINE_AT(0x82118778, EmitSparks1);

// ---- reached by placeholder ----

void RegisterSparkTextures1(GuestPtr<render::TextureSetHolder> textures, GuestPtr<TaskNode> parent) {
    Register(textures, parent, offsetof(HudElementGlobals, sparkTextures1), GUEST_ADDRESS_OF(BeginSparkTextures1),
             GUEST_ADDRESS_OF(EndSparkTextures1));
}
GUEST_ROUTINE(RegisterSparkTextures1);

void RegisterSparkTextures2(GuestPtr<render::TextureSetHolder> textures, GuestPtr<TaskNode> parent) {
    Register(textures, parent, offsetof(HudElementGlobals, sparkTextures2), GUEST_ADDRESS_OF(BeginSparkTextures2),
             GUEST_ADDRESS_OF(EndSparkTextures2));
}
GUEST_ROUTINE(RegisterSparkTextures2);

void BeginSparkTextures1(GuestPtr<TaskNode> node) { HudElements()->sparkTextureSlot1 = RegisteredSet(node); }
GUEST_ROUTINE(BeginSparkTextures1);

void BeginSparkTextures2(GuestPtr<TaskNode> node) { HudElements()->sparkTextureSlot2 = RegisteredSet(node); }
GUEST_ROUTINE(BeginSparkTextures2);

void EndSparkTextures1(GuestPtr<TaskNode>) { HudElements()->sparkTextureSlot1 = 0u; }
GUEST_ROUTINE(EndSparkTextures1);

void EndSparkTextures2(GuestPtr<TaskNode>) { HudElements()->sparkTextureSlot2 = 0u; }
GUEST_ROUTINE(EndSparkTextures2);

void SetUpSpark1(GuestPtr<TaskNode> node, GuestPtr<render::TextureSetHolder> textures,
                 GuestPtr<framework::Float4> position, int32_t kind, int32_t index, float size) {
    const SparkImageData& k = g_sparkImageData;
    const float sized = SetUpSpark(node, 0, textures, position, kind, size, float(position->w) * 1.0f);
    SparkSprite& spark = *SparkOf(node);
    spark.indexOrSize = static_cast<uint32_t>(index);
    spark.sizeOrLife = sized;
    FinishSetUp(node, 0, index, sized);
    if (kind != 1) return;
    StoreFloat(AlphaAddress(node), k.flickerThreshold);
    float spin = (framework::RandomFloatB() + 1.0f) * k.family[0].spinConstant;
    if ((framework::RandomNextB() & 8u) != 0) spin = -spin;
    spark.spin = spin;
    spark.swing = (framework::RandomFloatB() + 1.0f) * sized;
}
GUEST_ROUTINE(SetUpSpark1);

void SetUpSpark2(GuestPtr<TaskNode> node, GuestPtr<render::TextureSetHolder> textures,
                 GuestPtr<framework::Float4> position, int32_t index, float size) {
    const float sized =
        SetUpSpark(node, 1, textures, position, index, size, float(position->w) * g_sparkImageData.flickerThreshold);
    SparkOf(node)->indexOrSize = std::bit_cast<uint32_t>(sized);
    FinishSetUp(node, 1, index, sized);
}
GUEST_ROUTINE(SetUpSpark2);

void UpdateSpark1(GuestPtr<TaskNode> node) {
    if (!GrowSpark(node, HudElements()->sparkTextureSlot1)) return;
    const SparkFamilyImageData& k = g_sparkImageData.family[0];
    SparkSprite& spark = *SparkOf(node);
    const float progress = node->float48;
    const float size = spark.sizeOrLife;
    float alpha;
    if (spark.kind == 0) {
        spark.entry.offset[1] = size * progress;
        spark.entry.base[1] = spark.entry.base[1] - k.riseStep;
        alpha = RisingAlpha(progress);
    } else {
        spark.entry.offset[1] = spark.swing * framework::AngleSin(progress * k.swingRate);
        spark.entry.angle = spark.entry.angle + spark.spin;
        alpha = framework::ClampFloat(LoadFloat(AlphaAddress(node)) - k.fadeStep, 0.0f, 1.0f);
    }
    EndOrAge(node, alpha, spark.life);
}
GUEST_ROUTINE(UpdateSpark1);

void UpdateSpark2(GuestPtr<TaskNode> node) {
    if (!GrowSpark(node, HudElements()->sparkTextureSlot2)) return;
    const SparkFamilyImageData& k = g_sparkImageData.family[1];
    SparkSprite& spark = *SparkOf(node);
    const float progress = node->float48;
    const float size = std::bit_cast<float>(static_cast<uint32_t>(spark.indexOrSize));
    spark.entry.base[1] = size * progress;
    spark.entry.offset[1] = spark.entry.offset[1] - (progress > k.switchValue ? k.riseStepB : k.riseStep);
    EndOrAge(node, RisingAlpha(progress), spark.sizeOrLife);
}
GUEST_ROUTINE(UpdateSpark2);

}  // namespace game::text
