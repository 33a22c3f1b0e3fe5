// The picture sprite: one picture of a texture-set file shown as a single
// textured screen quad by a task whose work area is a sprite list of one
// entry (drawn by the task runner's quad hook, task flags 2).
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

// The whole task node. The sprite list overlays the node (its +92 names the
// entry), so the node itself is the sprite entries' owner.
struct PictureSprite {
    framework::TaskHeader header;                      // +0x000  TaskNode fields up to its work area
    be<uint32_t> fixedWord1;                           // +0x50  0
    be<uint32_t> fixedWord2;                           // +0x54  7 (the list's command word)
    be<uint16_t> quadCount;                            // +0x58  1
    uint8_t fixedByte1;                                // +0x5A  1
    uint8_t pad_5B;                                    // +0x5B
    GuestPtr<render::SpriteEntry> entries;             // +0x5C  the entry below
    be<GuestAddress> vertexBlock;                      // +0x60  shared by every picture sprite
    GuestPtr<render::TextureSetHolder> textures;       // +0x64  only when a holder was built
    uint8_t textureNumber;                             // +0x68
    uint8_t fixedBytes[3];                             // +0x69  1, 2, 0
    uint8_t byte6C;                                    // +0x6C  stays 0
    uint8_t fixedByte5;                                // +0x6D  0
    uint8_t pad_6E[2];                                 // +0x6E
    render::SpriteEntry entry;                         // +0x70
    GuestPtr<render::TextureSetHolder> ownedTextures;  // +0xC0  released by EndPictureSprite
    be<float> x;                                       // +0xC4
    be<float> y;                                       // +0xC8
    uint8_t pan;                                       // +0xCC  moved and zoomed with the pad
    uint8_t frame;                                     // +0xCD  drawn with a frame rectangle
    uint8_t pad_CE[2];                                 // +0xCE
};
static_assert(offsetof(PictureSprite, fixedWord1) == framework::kTaskWorkOffset);
static_assert(offsetof(PictureSprite, fixedWord2) == offsetof(render::SpriteList, commandWord));
static_assert(offsetof(PictureSprite, quadCount) == offsetof(render::SpriteList, entryCount));
static_assert(offsetof(PictureSprite, fixedByte1) == offsetof(render::SpriteList, commitOptions));
static_assert(offsetof(PictureSprite, entries) == offsetof(render::SpriteList, entries));
static_assert(offsetof(PictureSprite, vertexBlock) == offsetof(render::SpriteList, uvTable));
static_assert(offsetof(PictureSprite, textures) == offsetof(render::SpriteList, texture));
static_assert(offsetof(PictureSprite, textureNumber) == offsetof(render::SpriteList, level));
static_assert(offsetof(PictureSprite, byte6C) == offsetof(render::SpriteList, byte6C));
static_assert(offsetof(PictureSprite, fixedByte5) == offsetof(render::SpriteList, byte6D));
static_assert(offsetof(PictureSprite, entry) == sizeof(render::SpriteList));
static_assert(offsetof(PictureSprite, ownedTextures) == 0xC0 && offsetof(PictureSprite, x) == 0xC4);
static_assert(offsetof(PictureSprite, pan) == 0xCC && offsetof(PictureSprite, frame) == 0xCD);
static_assert(sizeof(PictureSprite) == 0xD0);
static_assert(sizeof(PictureSprite) <= sizeof(framework::TaskNode));

// The caller's records.
struct PictureSize {
    be<float> width;   // +0x00
    be<float> height;  // +0x04
};
static_assert(sizeof(PictureSize) == 8);

inline constexpr uint32_t kPictureNoPan = 1;      // flag bit 0
inline constexpr uint32_t kPictureKeepFlags = 2;  // flag bit 1: no 0x40 in the entry's flags byte
inline constexpr uint32_t kPictureNoFrame = 4;    // flag bit 2

// ---- game-image data named by its role (host memory) -----------------------
struct PictureSpriteImageData {
    GuestAddress routineTable = 0;  // the picture sprite's task descriptor (end: EndPictureSprite)
    GuestAddress vertexBlock = 0;   // the shared vertex parameter block
};
inline PictureSpriteImageData g_pictureSpriteImageData;

// Spawns a picture sprite under the running task showing texture
// `textureNumber` of the texture-set file of `dataSize` bytes at `data`; the
// node, or 0 when the task pool is exhausted (then no set is built).
GuestPtr<PictureSprite> SpawnPictureSprite(GuestAddress data, uint32_t dataSize, uint32_t textureNumber,
                                           GuestPtr<framework::Float4> position, GuestPtr<PictureSize> size,
                                           GuestPtr<PictureSize> scale, uint32_t flags);
void SetUpPictureSprite(GuestPtr<PictureSprite> node, GuestAddress data, uint32_t dataSize, uint32_t textureNumber,
                        GuestPtr<framework::Float4> position, GuestPtr<PictureSize> size, GuestPtr<PictureSize> scale,
                        uint32_t flags);
// The end routine: releases and frees the built texture set once.
void EndPictureSprite(GuestPtr<PictureSprite> node);

}  // namespace game::text
