// Two-state icons and arrow pairs.
#include "game/frontend/lobby/icon_widgets.h"

#include "game/frontend/lobby/screen_elements.h"
#include "game/records/image_constants.h"

namespace game::frontend {

namespace {

constexpr GuestAddress kIconSize = image::kAt8200754C;
constexpr GuestAddress kArrowWidth = image::kAt82005004;
constexpr GuestAddress kArrowHeight = image::kAt82003E60;
constexpr GuestAddress kHalfTurn = image::kHalf;
constexpr GuestAddress kQuarterTurn = image::kAt820007DC;
constexpr GuestAddress kThreeQuarterTurn = image::kAt820042A8;

// A size block {width, height, 0.0, 1.0} on the guest stack.
GuestAddress SizeBlock(GuestStackFrame& frame, float width, float height) {
    const GuestAddress block = frame.Take(16, 16);
    StoreFloat(block, width);
    StoreFloat(block + 4, height);
    StoreFloat(block + 8, 0.0f);
    StoreFloat(block + 12, 1.0f);
    return block;
}

void SetPictures(GuestAddress first, GuestAddress second, uint32_t firstVisible, uint32_t secondVisible) {
    SetSpriteElementVisible(second, secondVisible);
    SetSpriteElementVisible(first, firstVisible);
}

}  // namespace

// ---- arrow pairs ---------------------------------------------------------------------------

GuestAddress CreateArrowPair(GuestAddress node, GuestAddress holder, GuestAddress place, int32_t orientation) {
    GuestPtr<SpriteGroup> pair(node);
    pair->holder = GuestPtr<render::TextureSetHolder>(holder);
    Store32(node, kSpriteGroupDescriptorAddress);
    GuestStackFrame frame(16);
    const GuestAddress size = SizeBlock(frame, LoadFloat(kArrowWidth), LoadFloat(kArrowHeight));
    pair->elements[1] = CallRegistered<&SpawnSpriteElement>(holder, uint32_t{kArrowSprites[1]}, place, size, 1.0f);
    pair->elements[0] = CallRegistered<&SpawnSpriteElement>(holder, uint32_t{kArrowSprites[0]}, place, size, 1.0f);
    uint8_t mirror = 0;
    float rotation = 0.0f;
    switch (orientation) {
        case 0:
            mirror = 1, rotation = LoadFloat(kHalfTurn);
            break;
        case 1:
            rotation = LoadFloat(kQuarterTurn);
            break;
        case 3:
            mirror = 1, rotation = LoadFloat(kThreeQuarterTurn);
            break;
        default:
            break;  // 2, and anything outside 0..3: unturned
    }
    for (uint32_t i = 0; i < 2; ++i) {
        // Absent elements (an exhausted pool) are skipped.
        if (pair->elements[i] == 0u) continue;
        SpriteDrawRecord& r = GuestPtr<SpriteElement>(pair->elements[i])->draw;
        r.mirror = mirror;
        r.rotation = rotation;
    }
    return node;
}
GUEST_ROUTINE_AT(0x82195440, CreateArrowPair);

void ShowSecondPicture(GuestPtr<SpriteGroup> pair) { SetPictures(pair->elements[0], pair->elements[1], 0, 1); }
GUEST_ROUTINE_AT(0x82195578, ShowSecondPicture);

void ShowFirstPicture(GuestPtr<SpriteGroup> pair) { SetPictures(pair->elements[0], pair->elements[1], 1, 0); }
GUEST_ROUTINE_AT(0x821955A0, ShowFirstPicture);

// ---- the two-state icon ------------------------------------------------------------------

void ShowTwoStateIcon(GuestPtr<TwoStateIcon> icon) { icon->shown = 1; }
GUEST_ROUTINE_AT(0x82199A70, ShowTwoStateIcon);

void SetTwoStateIconShown(GuestPtr<TwoStateIcon> icon, uint32_t shown) { icon->shown = static_cast<uint8_t>(shown); }
GUEST_ROUTINE_AT(0x82199A80, SetTwoStateIconShown);

void SetIconPairVisible(GuestAddress pair, uint32_t visible) {
    const uint32_t v = visible & 0xFF;
    SetPictures(Load32(pair + offsetof(TwoStateIcon, elementA)), Load32(pair + offsetof(TwoStateIcon, elementB)), v, v);
}
GUEST_ROUTINE_AT(0x82199A88, SetIconPairVisible);

GuestAddress CreateTwoStateIcon(GuestAddress node, GuestAddress holder, GuestAddress place, uint32_t variant,
                                uint32_t creatorWord) {
    GuestPtr<TwoStateIcon> icon(node);
    icon->creatorWord = creatorWord;
    icon->holder = GuestPtr<render::TextureSetHolder>(holder);
    Store32(node, image::kTwoStateIconDescriptor);
    const uint8_t* sprites = kTwoStateIconSprites[(variant & 0xFF) != 0 ? 1 : 0];
    GuestStackFrame frame(16);
    const float s = LoadFloat(kIconSize);
    const GuestAddress size = SizeBlock(frame, s, s);
    icon->elementB = CallRegistered<&SpawnSpriteElement>(holder, uint32_t{sprites[1]}, place, size, 1.0f);
    icon->elementA = CallRegistered<&SpawnSpriteElement>(holder, uint32_t{sprites[0]}, place, size, 1.0f);
    SetPictures(icon->elementA, icon->elementB, 1, 0);
    return node;
}
GUEST_ROUTINE_AT(0x82199AA8, CreateTwoStateIcon);

}  // namespace game::frontend
