// Screen sprites of the on-screen keyboard's panels: a task whose work area
// is a sprite list with one inline entry, drawing one texture of a texture
// set made from the loaded texture data. The owner places, sizes, colours,
// fades and shows it; its end routine frees the texture set.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/effects/spawned/spawned_records.h"
#include "game/framework/task.h"
#include "guest/kit.h"

namespace game::frontend {

using guest::be;
using guest::GuestAddress;
using guest::GuestPtr;

inline constexpr uint16_t kScreenSpriteTaskFlags = 0x382;

// The work area, node bytes 80..267.
struct ScreenSprite {
    be<uint32_t> drawWords[2];           // node 80: a row of the draw-class table (reserved word, listMode)
    be<uint16_t> entryCount;             // node 88
    uint8_t listEnabled;                 // node 90
    uint8_t pad_5B;                      // node 91
    be<uint32_t> entries;                // node 92: the inline entry
    be<uint32_t> listTable;              // node 96
    be<uint32_t> texture;                // node 100: the sprite's texture set holder
    uint8_t textureIndex;                // node 104
    uint8_t byte105;                     // node 105
    uint8_t byte106;                     // node 106
    uint8_t pad_6B[2];                   // node 107
    uint8_t byte109;                     // node 109
    uint8_t byte110;                     // node 110
    uint8_t pad_6F;                      // node 111
    effects::SpriteEntry entry;          // node 112
    GuestPtr<framework::TaskNode> node;  // node 192
    be<uint32_t> ownerSlot;              // node 196
    uint8_t pad_C8[64];                  // node 200
    be<uint32_t> ownedHolder;            // node 264
};
static_assert(offsetof(ScreenSprite, entryCount) == 88 - 80);
static_assert(offsetof(ScreenSprite, listEnabled) == 90 - 80);
static_assert(offsetof(ScreenSprite, entries) == 92 - 80);
static_assert(offsetof(ScreenSprite, listTable) == 96 - 80);
static_assert(offsetof(ScreenSprite, texture) == 100 - 80);
static_assert(offsetof(ScreenSprite, textureIndex) == 104 - 80);
static_assert(offsetof(ScreenSprite, byte110) == 110 - 80);
static_assert(offsetof(ScreenSprite, entry) == 112 - 80);
static_assert(offsetof(ScreenSprite, entry) + offsetof(effects::SpriteEntry, colour) + 12 ==
              76);  // SetObjectFloat76: alpha
static_assert(offsetof(ScreenSprite, node) == 192 - 80);
static_assert(offsetof(ScreenSprite, ownerSlot) == 196 - 80);
static_assert(offsetof(ScreenSprite, ownedHolder) == 264 - 80);
static_assert(sizeof(ScreenSprite) == 268 - 80);

// The draw-class table of the game image (two rows of two words) whose
// place is not known: 0 until the loader or a test fills it; without it a
// bound sprite keeps zero draw words (logged once).
struct ScreenSpriteImageData {
    GuestAddress drawClassTable = 0;
};
inline ScreenSpriteImageData g_screenSpriteImageData;

GuestPtr<ScreenSprite> CreateScreenSprite(GuestPtr<framework::TaskNode> parent, int32_t index, GuestAddress ownerSlot);
// Binds a texture set of its own over the `size` loaded bytes at `data`
// (the size bounds the texture set's reads of the file).
void BindSpriteTexture(GuestPtr<ScreenSprite> sprite, uint32_t drawClass, uint32_t listEnabled, GuestAddress listTable,
                       GuestAddress data, uint32_t size, uint32_t textureIndex);
void EndScreenSprite(GuestPtr<framework::TaskNode> node);
void SetSpritePosition(GuestPtr<ScreenSprite> sprite, float x, float y, float z);
void SetSpriteSize(GuestPtr<ScreenSprite> sprite, float width, float height);
void SetSpriteScale(GuestPtr<ScreenSprite> sprite, float x, float y);
void SetSpriteColour(GuestPtr<ScreenSprite> sprite, float red, float green, float blue);
void SetSpriteVisible(GuestPtr<ScreenSprite> sprite, uint32_t value);
// The fade of a screen sprite is its colour's alpha, set through the camera
// area's SetObjectFloat76 (game/camera/camera_node.h).

}  // namespace game::frontend
