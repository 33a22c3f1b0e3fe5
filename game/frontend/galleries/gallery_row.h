// The gallery row: one character of the item gallery's list as a strip of
// twelve item icons, full colour where the item is available and tinted where
// it is locked. A row is built once when it is spawned and never changes; the
// gallery replaces rows as its list scrolls. The task node is overlaid by a
// quad record (task kind 0x0B) whose quads lie in a block the gallery owns.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/render/materials/texture_sets.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/records/task_header.h"
#include "game/render/draw/sprite_recorders.h"
#include "guest/kit.h"

namespace game::frontend {

inline constexpr uint32_t kGalleryRowIcons = 12;
inline constexpr uint32_t kGalleryIconQuads = 5;
inline constexpr uint32_t kGalleryRowQuads = kGalleryRowIcons * kGalleryIconQuads;  // 60
inline constexpr uint16_t kGalleryRowTaskFlags = 0x030B;                            // kind 0x0B, holdable, unhookable
inline constexpr int32_t kGalleryRowResidentEntry = 1;  // of the front-end resident block (arena 5)
inline constexpr uint32_t kGalleryRowResidentArena = 5;

// One record of a row's block (64 bytes): a corner of an icon as the kind
// 0x0B hook reads it. Records 5k..5k+3 are icon k's corners in strip order
// (top left, bottom left, top right, bottom right); record 5k+4 repeats the
// bottom right corner and joins the strip to the next icon.
struct GalleryQuad {
    framework::Float4 position;  // +0x00  x, y, z, 1.0
    framework::Float4 colour;    // +0x10  red, green, blue, alpha
    be<float> u;                 // +0x20
    be<float> v;                 // +0x24
    uint8_t unused_28[24];       // +0x28  stays 0
};
static_assert(offsetof(GalleryQuad, colour) == 0x10 && offsetof(GalleryQuad, u) == 0x20);
static_assert(sizeof(GalleryQuad) == 64);
inline constexpr uint32_t kGalleryRowBlockBytes = kGalleryRowQuads * sizeof(GalleryQuad);
static_assert(kGalleryRowBlockBytes == 3840);

// The whole task node. The quad record's header is the sprite-list header
// the task runner's quad hooks read (render::SpriteList), with `sprites`
// naming the row's 64-byte records instead of 80-byte sprite entries.
struct GalleryRow {
    framework::TaskHeader header;                      // +0x000  TaskNode fields up to its work area
    be<uint32_t> fixedWord1;                           // +0x50  0
    be<uint32_t> fixedWord2;                           // +0x54  1 (the list's command word)
    be<uint16_t> quadCount;                            // +0x58  60
    uint8_t fixedByte1;                                // +0x5A  1
    uint8_t fixedByte2;                                // +0x5B  0
    GuestPtr<GalleryQuad> sprites;                     // +0x5C  the row's block
    be<GuestAddress> uvTable;                          // +0x60  stays 0
    GuestPtr<render::TextureSetHolder> textures;       // +0x64  only when a holder was built
    uint8_t icon;                                      // +0x68  the texture of the set the quads show
    uint8_t fixedBytes[3];                             // +0x69  1, 0, 0
    uint8_t fixedByte6;                                // +0x6C  0
    uint8_t fixedByte7;                                // +0x6D  1
    uint8_t pad_6E[2];                                 // +0x6E
    be<float> scale;                                   // +0x70  1.0
    GuestPtr<render::TextureSetHolder> ownedTextures;  // +0x74  released by EndGalleryRow
    be<GuestAddress> block;                            // +0x78  the block argument, kept for the owner
};
static_assert(offsetof(GalleryRow, fixedWord1) == framework::kTaskWorkOffset);
static_assert(offsetof(GalleryRow, fixedWord2) == offsetof(render::SpriteList, commandWord));
static_assert(offsetof(GalleryRow, quadCount) == offsetof(render::SpriteList, entryCount));
static_assert(offsetof(GalleryRow, fixedByte1) == offsetof(render::SpriteList, commitOptions));
static_assert(offsetof(GalleryRow, sprites) == offsetof(render::SpriteList, entries));
static_assert(offsetof(GalleryRow, uvTable) == offsetof(render::SpriteList, uvTable));
static_assert(offsetof(GalleryRow, textures) == offsetof(render::SpriteList, texture));
static_assert(offsetof(GalleryRow, icon) == offsetof(render::SpriteList, level));
static_assert(offsetof(GalleryRow, fixedByte6) == offsetof(render::SpriteList, byte6C));
static_assert(offsetof(GalleryRow, fixedByte7) == offsetof(render::SpriteList, byte6D));
static_assert(offsetof(GalleryRow, scale) == sizeof(render::SpriteList));
static_assert(offsetof(GalleryRow, ownedTextures) == 0x74 && offsetof(GalleryRow, block) == 0x78);
static_assert(sizeof(GalleryRow) == 0x7C);
static_assert(sizeof(GalleryRow) <= sizeof(framework::TaskNode));

// ---- game-image data named by its role (host memory) -----------------------
struct GalleryRowImageData {
    GuestAddress routineTable = 0;        // the row's task descriptor (end: EndGalleryRow)
    GuestAddress characterIconTable = 0;  // words by character code; the top byte is the icon index
    uint32_t characterIconCount = 0;      // words in that table
    float lockedTint = 0.0f;              // the four colour components of a locked item's icon
    float iconWidth = 0.0f;               // icon side before the layout adjustment
    float iconSpacing = 0.0f;             // x from one icon to the next
    float textureExtent = 0.0f;           // the far texture coordinate of an icon
};
inline GalleryRowImageData g_galleryRowImageData;

// Fills a freshly spawned row node for a character: its textures (entry 1 of
// the front-end resident block), and the 12 icons' quads in `sprites` (3,840
// bytes) placed from `position`, whose x advances by 12 icon spacings.
// Answers the node.
GuestAddress SetUpGalleryRow(GuestPtr<GalleryRow> node, int32_t code, GuestPtr<framework::Float4> position,
                             GuestAddress sprites);
// The end routine: releases and frees the row's texture set once.
void EndGalleryRow(GuestPtr<GalleryRow> node);

}  // namespace game::frontend
