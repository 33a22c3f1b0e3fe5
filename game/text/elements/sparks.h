// Spark sprites: small textured quads the character-bound effects throw out
// at a point of the world. Each grows in, drifts, flickers and fades within a
// short life. Two families; a family emits only while a registration task
// holds its texture set in the family's slot, and its live sparks end as soon
// as the slot empties.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/render/materials/texture_sets.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/records/task_header.h"
#include "game/render/draw/sprite_recorders.h"
#include "guest/kit.h"

namespace game::text {

inline constexpr uint32_t kSparkFlags = 0x303;        // family 1's first spark and family 2
inline constexpr uint32_t kSecondSparkFlags = 0x305;  // family 1's second spark
inline constexpr int32_t kSparkPriority = 1000;
inline constexpr int32_t kSecondSparkPriority = 1001;
inline constexpr uint32_t kSparkStyle = 7;       // family 1's colour: DebugStyleTable entry 7
inline constexpr int32_t kSecondSparkIndex = 2;  // its texture

// The whole task node. The quad header overlays the node like a
// render::SpriteList (its +92 names the entry), so the node owns its entry.
struct SparkSprite {
    framework::TaskHeader header;                 // +0x000  TaskNode fields up to its work area; float +0x48: progress
    be<uint32_t> firstWord;                       // +0x50  0
    be<uint32_t> commandWord;                     // +0x54  2 (family 1) or 1 (family 2)
    be<uint16_t> quadCount;                       // +0x58  1
    uint8_t flagByte;                             // +0x5A  1
    uint8_t pad_5B;                               // +0x5B
    GuestPtr<render::SpriteEntry> entries;        // +0x5C  the entry below
    be<GuestAddress> vertexBlock;                 // +0x60  shared by every spark
    be<uint32_t> texture;                         // +0x64  AssignSetEntry's
    uint8_t flagBytes[4];                         // +0x68  0
    uint8_t assigned;                             // +0x6C  AssignSetEntry's
    uint8_t pad_6D[3];                            // +0x6D
    render::SpriteEntry entry;                    // +0x70
    framework::Float4 origin;                     // +0xC0  the emit position
    framework::Float4 start;                      // +0xD0  the emit position with w 1.0
    GuestPtr<render::TextureSetHolder> textures;  // +0xE0  the family's set at emission
    be<int32_t> kind;                             // +0xE4  family 1: 0 or 1; family 2: the texture index
    be<uint32_t> indexOrSize;                     // +0xE8  family 1: the texture index; family 2: the size (a float)
    be<float> sizeOrLife;                         // +0xEC  family 1: the size; family 2: the life count
    be<float> life;                               // +0xF0  family 1: the life count
    be<float> spin;                               // +0xF4  family 1, kind 1: added to the entry's angle
    be<float> swing;                              // +0xF8  family 1, kind 1: amplitude of the offset's y
};
static_assert(offsetof(SparkSprite, firstWord) == framework::kTaskWorkOffset);
static_assert(offsetof(SparkSprite, commandWord) == offsetof(render::SpriteList, commandWord));
static_assert(offsetof(SparkSprite, quadCount) == offsetof(render::SpriteList, entryCount));
static_assert(offsetof(SparkSprite, flagByte) == offsetof(render::SpriteList, commitOptions));
static_assert(offsetof(SparkSprite, entries) == offsetof(render::SpriteList, entries));
static_assert(offsetof(SparkSprite, vertexBlock) == offsetof(render::SpriteList, uvTable));
static_assert(offsetof(SparkSprite, texture) == offsetof(render::SpriteList, texture));
static_assert(offsetof(SparkSprite, flagBytes) == offsetof(render::SpriteList, level));
static_assert(offsetof(SparkSprite, assigned) == offsetof(render::SpriteList, byte6C));
static_assert(offsetof(SparkSprite, entry) == sizeof(render::SpriteList));
static_assert(offsetof(SparkSprite, origin) == 0xC0 && offsetof(SparkSprite, textures) == 0xE0);
static_assert(offsetof(SparkSprite, kind) == 0xE4 && offsetof(SparkSprite, indexOrSize) == 0xE8);
static_assert(offsetof(SparkSprite, life) == 0xF0 && offsetof(SparkSprite, swing) == 0xF8);
static_assert(sizeof(SparkSprite) == 0xFC);
static_assert(sizeof(SparkSprite) <= sizeof(framework::TaskNode));

// ---- game-image data named by its role (host memory) -----------------------
struct SparkFamilyImageData {
    float sizeBase = 0.0f;  // the random size range
    float sizeSpan = 0.0f;
    float sizeFactor = 0.0f;        // of the (first) spark's size
    float secondChance = 0.0f;      // family 1: a draw below it emits a second spark
    float secondSizeFactor = 0.0f;  // family 1
    float divisorBound = 1.0f;      // upper bound of the size divisor (the lower is 1.0)
    float spread = 0.0f;            // of the drift
    float lifeCount = 0.0f;
    float halfWidthFactor = 1.0f;  // family 2 (family 1's half width is its size)
    float fifthFloat = 0.0f;       // the entry's depth factor
    GuestAddress colour = 0;       // family 2: a colour record of four floats
    float riseStep = 0.0f;         // family 1, kind 0: the fall of position y; family 2: step A
    float riseStepB = 0.0f;        // family 2: once progress is past the switch value
    float switchValue = 0.0f;      // family 2
    float spinConstant = 0.0f;     // family 1, kind 1
    float swingRate = 0.0f;        // family 1, kind 1
    float fadeStep = 0.0f;         // family 1, kind 1
};
struct SparkImageData {
    SparkFamilyImageData family[2];
    GuestAddress vertexBlock = 0;   // the shared vertex block
    float progressStep = 0.0f;      // W
    float angle = 0.0f;             // Q
    float flickerThreshold = 0.0f;  // P
    float alphaEnd = 0.0f;          // E
    float flickerScale = 0.0f;      // of the random flicker above 1.0
};
inline SparkImageData g_sparkImageData;

// ---- routines ----------------------------------------------------------------

// Registration tasks: hold a family's texture set in its slot while alive.
void RegisterSparkTextures1(GuestPtr<render::TextureSetHolder> textures, GuestPtr<framework::TaskNode> parent);
void RegisterSparkTextures2(GuestPtr<render::TextureSetHolder> textures, GuestPtr<framework::TaskNode> parent);
void BeginSparkTextures1(GuestPtr<framework::TaskNode> node);  // start
void BeginSparkTextures2(GuestPtr<framework::TaskNode> node);  // start
void EndSparkTextures1(GuestPtr<framework::TaskNode> node);    // end
void EndSparkTextures2(GuestPtr<framework::TaskNode> node);    // end
// Emits family 2's spark at `position`. Also called SpawnSurfaceKind11Task.
void EmitSpark2(GuestPtr<framework::TaskNode> parent, GuestPtr<framework::Float4> position);  // guest 0x82118268
// Emits family 1's spark, and with a chance a second. Also called
// SpawnSurfaceKind9Task.
void EmitSparks1(GuestPtr<framework::TaskNode> parent, GuestPtr<framework::Float4> position);  // guest 0x82118778
void SetUpSpark1(GuestPtr<framework::TaskNode> node, GuestPtr<render::TextureSetHolder> textures,
                 GuestPtr<framework::Float4> position, int32_t kind, int32_t index, float size);
void SetUpSpark2(GuestPtr<framework::TaskNode> node, GuestPtr<render::TextureSetHolder> textures,
                 GuestPtr<framework::Float4> position, int32_t index, float size);
void UpdateSpark1(GuestPtr<framework::TaskNode> node);  // update
void UpdateSpark2(GuestPtr<framework::TaskNode> node);  // update

inline GuestPtr<SparkSprite> SparkOf(GuestPtr<framework::TaskNode> node) {
    return GuestPtr<SparkSprite>(node.Address());
}

}  // namespace game::text
