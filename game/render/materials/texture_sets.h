// Texture sets: the textures of one data file (one per entry of a PAR file,
// or one made from raw image data) held by a 12-byte holder.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"
#include "game/records/image_constants.h"

namespace game::render {

struct TextureSetHolder {
    be<GuestAddress> textures;  // +0x00  the one texture object, or element 0 of an array; 0 when released
    be<uint32_t> count;         // +0x04  entries of the PAR file, or 1 for raw image data
    uint8_t borrowed;           // +0x08  ReleaseTextureSet leaves a borrowed holder alone
    uint8_t pad_09[3];          // +0x09
};
static_assert(offsetof(TextureSetHolder, count) == 4);
static_assert(offsetof(TextureSetHolder, borrowed) == 8);
static_assert(sizeof(TextureSetHolder) == 12);

// An array of texture objects keeps its element count 16 bytes before
// element 0.
inline constexpr uint32_t kTextureArrayPrefix = 16;
// The image's default texture descriptor, the name raw image data loads
// under.

// A new holder with the textures of the `size` loaded bytes at `data`: a
// PAR file gives one texture per entry, each entry bounded by the file's
// end; anything else is one texture from raw image data.
GuestPtr<TextureSetHolder> LoadTextureSet(GuestAddress data, uint32_t size);  // 0x820E4BB0
// Destroys the holder's textures unless it is borrowed; the holder stays.
void ReleaseTextureSet(GuestPtr<TextureSetHolder> holder);  // 0x820E48C0
// Class slot 1 of texture objects: bit 1 of the flags destroys a whole array
// (last element first), bit 0 frees the block; the block's address.
GuestAddress DeleteTextureObject(GuestAddress object, uint32_t flags);  // 0x820E23C8
// Writes the width and height of texture `index` of a holder through the two
// pointers and answers the height; 32 x 32 when there is no holder or texture.
int32_t GetTextureSize(GuestPtr<be<uint32_t>> widthOut, GuestPtr<be<uint32_t>> heightOut, GuestAddress holder,
                       uint32_t index);  // guest 0x820E72C8

}  // namespace game::render
