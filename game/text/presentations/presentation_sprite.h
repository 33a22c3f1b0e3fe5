// The presentation sprite: one textured screen quad of a scripted
// presentation, a task of its own (task flags 2: clipped to a rectangle,
// 3: plain) that moves, fades and ends itself after a lifetime. Its node is
// laid out like the picture sprite's: the sprite list overlays the node and
// its single entry follows at +0x70.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/render/materials/texture_sets.h"
#include "game/framework/task.h"
#include "game/records/task_header.h"
#include "game/render/draw/sprite_recorders.h"
#include "guest/kit.h"

namespace game::text {

inline constexpr uint16_t kSpriteFlagsClipped = 2;
inline constexpr uint16_t kSpriteFlagsPlain = 3;

// One corner of the quad: its texture coordinates and the constant 1.0.
struct SpriteVertex {
    be<float> u;          // +0x00
    be<float> v;          // +0x04
    be<float> one;        // +0x08  1.0
    be<uint32_t> word0C;  // +0x0C  not written
};
static_assert(sizeof(SpriteVertex) == 16);

enum SpriteCorner : uint32_t { kTopLeft = 0, kTopRight = 1, kBottomLeft = 2, kBottomRight = 3 };

// The whole task node.
struct PresentationSprite {
    framework::TaskHeader header;                 // +0x000  TaskNode fields up to its work area
    be<uint32_t> elementWord0;                    // +0x50  0
    be<uint32_t> elementWord1;                    // +0x54  7 (the list's command word)
    be<uint16_t> quadCount;                       // +0x58  1
    uint8_t flagByte;                             // +0x5A  1
    uint8_t pad_5B;                               // +0x5B
    GuestPtr<render::SpriteEntry> entries;        // +0x5C  the entry below
    GuestPtr<SpriteVertex> vertices;              // +0x60  the four vertex records below
    GuestPtr<render::TextureSetHolder> textures;  // +0x64  only when a holder is given
    uint8_t textureElement;                       // +0x68  the frame of the set that is shown
    uint8_t fixedBytes[3];                        // +0x69  1, 2, 0
    uint8_t byte6C;                               // +0x6C  stays 0
    uint8_t fixedByte5;                           // +0x6D  0
    uint8_t pad_6E[2];                            // +0x6E
    render::SpriteEntry entry;                    // +0x70
    be<int32_t> textureWidth;                     // +0xC0
    be<int32_t> textureHeight;                    // +0xC4
    be<float> x;                                  // +0xC8  left edge (plain: centre x)
    be<float> width;                              // +0xCC  (plain: half width)
    be<float> y;                                  // +0xD0  top edge (plain: centre y)
    be<float> height;                             // +0xD4  (plain: half height)
    be<float> clipLeft;                           // +0xD8
    be<float> clipRight;                          // +0xDC
    be<float> clipTop;                            // +0xE0
    be<float> clipBottom;                         // +0xE4
    be<float> velocityX;                          // +0xE8  per frame
    be<float> velocityY;                          // +0xEC
    be<float> depthVelocity;                      // +0xF0
    be<int32_t> alphaFramesLeft;                  // +0xF4  0: no ramp; the step is the node's float field
    be<int32_t> lifetimeFrames;                   // +0xF8
    uint8_t lifetimeFlag;                         // +0xFC  1 when a lifetime was given
    uint8_t pad_FD[3];                            // +0xFD
    SpriteVertex corners[4];                      // +0x100  top-left, top-right, bottom-left, bottom-right
};
static_assert(offsetof(PresentationSprite, elementWord0) == framework::kTaskWorkOffset);
static_assert(offsetof(PresentationSprite, elementWord1) == offsetof(render::SpriteList, commandWord));
static_assert(offsetof(PresentationSprite, quadCount) == offsetof(render::SpriteList, entryCount));
static_assert(offsetof(PresentationSprite, flagByte) == offsetof(render::SpriteList, commitOptions));
static_assert(offsetof(PresentationSprite, entries) == offsetof(render::SpriteList, entries));
static_assert(offsetof(PresentationSprite, vertices) == offsetof(render::SpriteList, uvTable));
static_assert(offsetof(PresentationSprite, textures) == offsetof(render::SpriteList, texture));
static_assert(offsetof(PresentationSprite, textureElement) == offsetof(render::SpriteList, level));
static_assert(offsetof(PresentationSprite, byte6C) == offsetof(render::SpriteList, byte6C));
static_assert(offsetof(PresentationSprite, entry) == sizeof(render::SpriteList));
static_assert(offsetof(PresentationSprite, textureWidth) == 0xC0 && offsetof(PresentationSprite, x) == 0xC8);
static_assert(offsetof(PresentationSprite, clipLeft) == 0xD8 && offsetof(PresentationSprite, velocityX) == 0xE8);
static_assert(offsetof(PresentationSprite, alphaFramesLeft) == 0xF4 &&
              offsetof(PresentationSprite, lifetimeFlag) == 0xFC);
static_assert(offsetof(PresentationSprite, corners) == 0x100);
static_assert(sizeof(PresentationSprite) == 0x140);
static_assert(sizeof(PresentationSprite) <= sizeof(framework::TaskNode));

// What CreatePresentationSprite hands the set-up.
struct PresentationSpriteParams {
    be<float> x;              // +0x00
    be<float> y;              // +0x04
    be<float> z;              // +0x08  the entry's third position component
    be<float> width;          // +0x0C
    be<float> height;         // +0x10
    be<float> velocityX;      // +0x14
    be<float> velocityY;      // +0x18
    be<float> depthVelocity;  // +0x1C
    be<float> last;           // +0x20  0.0
};
static_assert(sizeof(PresentationSpriteParams) == 0x24);

// A 44-byte record of a presentation's script.
struct TimelineRecord {
    be<uint32_t> kind;  // +0x00  0x0000FFFF ends the list
    be<int32_t> time;   // +0x04
    be<int32_t> word1;  // +0x08
    be<int32_t> word2;  // +0x0C
    be<int32_t> word3;  // +0x10
    be<float> f[6];     // +0x14  floats 1..6
};
static_assert(offsetof(TimelineRecord, word3) == 16 && offsetof(TimelineRecord, f) == 20);
static_assert(sizeof(TimelineRecord) == 44);

// ---- game-image data named by its role (host memory) -----------------------
struct PresentationSpriteImageData {
    float screenRight = 0.0f;   // the screen extent: the default clip right
    float screenBottom = 0.0f;  // and bottom
    float baseSize = 0.0f;      // S0 of a plain sprite
    float offsetFactor = 0.0f;  // K1: of the plain sprite's y
    float sizeFactor = 0.0f;    // K2: of the plain sprite's sizes
};
inline PresentationSpriteImageData g_presentationSpriteImageData;

// Spawns a sprite under the running task from a converted record (lifetime
// word 3 in frames, velocities per frame); the node, or null when the task
// pool is exhausted.
GuestPtr<PresentationSprite> CreatePresentationSprite(GuestPtr<TimelineRecord> record,
                                                      GuestPtr<render::TextureSetHolder> holder, uint32_t element,
                                                      uint32_t clipped);
void SetUpPresentationSprite(GuestPtr<PresentationSprite> node, GuestPtr<render::TextureSetHolder> holder,
                             GuestPtr<PresentationSpriteParams> parameters, uint32_t element, int32_t lifetimeFrames);
void UpdatePresentationSprite(GuestPtr<PresentationSprite> node);
void ClipPresentationSprite(GuestPtr<PresentationSprite> node, float x, float y, float width, float height,
                            float sourceX, float sourceY);

// The entry's alpha (the fourth of its inline colour floats).
inline GuestAddress SpriteAlphaAddress(GuestPtr<PresentationSprite> node) {
    return node.Address() +
           static_cast<GuestAddress>(offsetof(PresentationSprite, entry) + offsetof(render::SpriteEntry, colour) + 12);
}

}  // namespace game::text
