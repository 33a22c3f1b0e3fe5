// Widgets made of two sprite elements of one texture set: the two-state icon
// (one picture in two looks, one visible at a time, and a shown flag its
// owner sets) and the arrow pair (one arrow in two pictures, blinked by
// switching which one is visible).
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/render/materials/texture_sets.h"
#include "game/framework/task.h"
#include "game/records/image_constants.h"
#include "game/records/task_header.h"
#include "guest/kit.h"

namespace game::frontend {

// ---- the two-state icon ------------------------------------------------------------------

// In the work area of a node its creator spawned.
struct TwoStateIcon {
    framework::TaskHeader header;               // +0x000  the TaskNode header
    be<uint32_t> elementA;                      // +0x050  visible after creation
    be<uint32_t> elementB;                      // +0x054  hidden after creation
    GuestPtr<render::TextureSetHolder> holder;  // +0x058  the creator's; never released here
    be<uint32_t> creatorWord;                   // +0x05C  e.g. the peer entry
    uint8_t shown;                              // +0x060
    uint8_t pad_061[0x1A0 - 0x61];              // +0x061
};
static_assert(offsetof(TwoStateIcon, elementA) == 80);
static_assert(offsetof(TwoStateIcon, elementB) == 84);
static_assert(offsetof(TwoStateIcon, holder) == 88);
static_assert(offsetof(TwoStateIcon, creatorWord) == 92);
static_assert(offsetof(TwoStateIcon, shown) == 96);
static_assert(sizeof(TwoStateIcon) == sizeof(framework::TaskNode));

// The pictures of each look: {A, B} by variant.
inline constexpr uint8_t kTwoStateIconSprites[2][2] = {{87, 88}, {117, 118}};

// Makes `node` a two-state icon at the three floats `place`; the node.
GuestAddress CreateTwoStateIcon(GuestAddress node, GuestAddress holder, GuestAddress place, uint32_t variant,
                                uint32_t creatorWord);  // guest 0x82199AA8
// The descriptor's routine: sets the shown flag.
void ShowTwoStateIcon(GuestPtr<TwoStateIcon> icon);                      // guest 0x82199A70
void SetTwoStateIconShown(GuestPtr<TwoStateIcon> icon, uint32_t shown);  // guest 0x82199A80
// Shows or hides both elements of any record keeping two at +80 and +84
// (the low byte of `visible` counts).
void SetIconPairVisible(GuestAddress pair, uint32_t visible);  // guest 0x82199A88

// ---- arrow pairs ---------------------------------------------------------------------------

inline constexpr GuestAddress kSpriteGroupDescriptorAddress = image::kAt82010F54;

// A node keeping sprite elements from +80; an arrow pair uses two.
struct SpriteGroup {
    framework::TaskHeader header;               // +0x000  the TaskNode header
    be<uint32_t> elements[2];                   // +0x050  pictures 82 and 83
    GuestPtr<render::TextureSetHolder> holder;  // +0x058  not owned
    uint8_t pad_05C[0x1A0 - 0x5C];              // +0x05C
};
static_assert(offsetof(SpriteGroup, elements) == 80);
static_assert(offsetof(SpriteGroup, holder) == 88);
static_assert(sizeof(SpriteGroup) == sizeof(framework::TaskNode));

inline constexpr uint8_t kArrowSprites[2] = {82, 83};

// Makes `node` an arrow pair at the position block `place` pointing by
// `orientation` 0..3 (0 and 3 mirrored); the node.
GuestAddress CreateArrowPair(GuestAddress node, GuestAddress holder, GuestAddress place,
                             int32_t orientation);   // guest 0x82195440
void ShowSecondPicture(GuestPtr<SpriteGroup> pair);  // guest 0x82195578
void ShowFirstPicture(GuestPtr<SpriteGroup> pair);   // guest 0x821955A0

}  // namespace game::frontend
