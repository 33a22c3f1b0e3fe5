// Text sprites: a string rendered once into a texture and shown by a screen
// object until the sprite is destroyed or re-created; and the small texture
// routines beside them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/render/materials/texture_sets.h"
#include "guest/kit.h"

namespace game::text {

// Kept by the calling screen for as long as the sprite may be shown: the
// screen object holds references to its size, vector and shown factor.
struct TextSprite {
    be<GuestAddress> displayTask;               // +0x00  the screen-object task, 0 = none
    GuestPtr<render::TextureSetHolder> holder;  // +0x04  owned, 0 = none
    be<GuestAddress> parentTask;                // +0x08
    uint8_t pad_0C[4];                          // +0x0C
    be<float> vector[4];                        // +0x10  (0, 0, 0, 1)
    be<float> shownFactor;                      // +0x20  1.0 when the flag is set, else 0.0
    uint8_t flag;                               // +0x24
    uint8_t pad_25[11];                         // +0x25
    be<float> size[4];                          // +0x30  width, height, 0.0, 1.0
};
static_assert(offsetof(TextSprite, holder) == 4 && offsetof(TextSprite, parentTask) == 8);
static_assert(offsetof(TextSprite, vector) == 16 && offsetof(TextSprite, shownFactor) == 32);
static_assert(offsetof(TextSprite, flag) == 36 && offsetof(TextSprite, size) == 48);
static_assert(sizeof(TextSprite) == 64);

// ---- game-image data named by its role (host memory) -----------------------
struct TextSpriteImageData {
    GuestAddress screenObjectTag = 0;  // the text sprite's screen-object descriptor
};
inline TextSpriteImageData g_textSpriteImageData;

void InitTextSpriteParams(GuestPtr<TextSprite> sprite, GuestAddress parentTask, uint32_t flag);  // guest 0x820E7330
// Places the text's top-left corner at (x, y).
void SetTextSpritePosition(GuestPtr<TextSprite> sprite, float x, float y);  // guest 0x820E7380
void DestroyTextSprite(GuestPtr<TextSprite> sprite);                        // guest 0x820E73C0
// Renders `text` in `colour` and shows it centred at (x, y, z); an empty
// text changes nothing. `unused` has no effect.
void CreateTextSprite(GuestPtr<TextSprite> sprite, GuestAddress text, float x, float y, float z, float unused,
                      uint32_t colour);  // guest 0x820E7428
// A new holder of one texture, count 1, not borrowed.
GuestPtr<render::TextureSetHolder> MakeSingleTextureHolder(GuestAddress texture);

}  // namespace game::text
