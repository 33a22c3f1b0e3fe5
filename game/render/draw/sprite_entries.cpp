// Sprite entries and the sprite object callbacks.
#include "game/render/draw/sprite_entries.h"

#include <cstring>

#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_screen.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"

namespace game::render {

namespace {

GuestPtr<SpriteEntry> FirstEntry(GuestPtr<SpriteList> object) { return GuestPtr<SpriteEntry>(object->entries); }

// The held-buttons word of the controlling player's pad; 0 without one.
uint32_t ControllingHeldButtons() {
    GuestAddress fighter = flow::GetGameState()->controllingPlayer;
    if (fighter == 0) return 0;
    uint32_t pad = Load8(fighter + flow::kFighterPadOffset);
    // Departure: unlike the console, a pad number past the eight pad records reads no
    // word beyond them: no button counts as held.
    if (pad >= input::kPadSlotCount) return 0;
    return input::PadTime()->input.slots[pad].held;
}

}  // namespace

void SetSpriteEntry(GuestPtr<SpriteList> owner, uint32_t index, GuestAddress position, float width, float height,
                    uint32_t colour, uint32_t visible, uint32_t frame, float scaleX, float scaleY, float depthFactor,
                    uint32_t option) {
    GuestPtr<SpriteEntry> entry = GuestPtr<SpriteEntry>(owner->entries) + static_cast<int32_t>(index);
    if (position != 0) std::memmove(HostPtr(entry.Address()), HostPtr(position), 16);
    GuestAddress from = colour < kSpriteColourPresetCount ? kSpriteColourPresetsAddress + 16 * colour : colour;
    for (uint32_t word = 0; word < 4; ++word)
        Store32(entry.Address() + offsetof(SpriteEntry, colour) + 4 * word, Load32(from + 4 * word));
    entry->widthA = width;
    entry->heightA = height;
    entry->sizeOrDivisor = depthFactor;
    entry->widthB = scaleX;
    entry->heightB = scaleY;
    entry->modeBits = kSpriteColourFourFloats;
    entry->enabled = static_cast<uint8_t>(visible);
    entry->frame = static_cast<uint16_t>(frame);
    entry->passByte = static_cast<uint8_t>(option);
}
GUEST_ROUTINE_AT(0x8210DED0, SetSpriteEntry);

void MoveSpriteWithPad(GuestPtr<SpriteList> object) {
    if (Load8(object.Address() + kSpritePadControlOffset) == 0) return;
    uint32_t held = ControllingHeldButtons();
    GuestPtr<SpriteEntry> entry = FirstEntry(object);
    const float step = LoadFloat(image::kSpritePositionStep);
    const float scaleStep = LoadFloat(kSpriteScaleStepAddress);
    const float largestScale = LoadFloat(image::kSpriteLargestScale);
    const float smallestScale = LoadFloat(kSpriteSmallestScaleAddress);
    if (held & 0x0800) {
        float x = entry->base[0] - step;
        entry->base[0] = x < 0.0f ? 0.0f : x;
    }
    if (held & 0x0400) {
        float x = entry->base[0] + step;
        float largest = LoadFloat(kSpriteLargestXAddress);
        entry->base[0] = x > largest ? largest : x;
    }
    if (held & 0x2000) {
        float y = entry->base[1] - step;
        entry->base[1] = y < 0.0f ? 0.0f : y;
    }
    if (held & 0x1000) {
        float y = entry->base[1] + step;
        float largest = LoadFloat(kSpriteLargestYAddress);
        entry->base[1] = y > largest ? largest : y;
    }
    if (held & 0x0200) {
        float s = entry->widthB + scaleStep;
        entry->widthB = s > largestScale ? largestScale : s;
        entry->heightB = entry->widthB;
    }
    if (held & 0x0100) {
        float s = entry->widthB - scaleStep;
        entry->widthB = s < smallestScale ? smallestScale : s;
        entry->heightB = entry->widthB;
    }
}
GUEST_ROUTINE_AT(0x8210DF70, MoveSpriteWithPad);

void DrawSpriteBacking(GuestPtr<SpriteList> object) {
    GuestPtr<SpriteEntry> entry = FirstEntry(object);
    if (entry->enabled == 0 || Load8(object.Address() + kSpriteBackingOffset) == 0) return;
    const float margin = LoadFloat(kSpriteBackingMarginAddress);
    const float factor = LoadFloat(kSpriteBackingFactorAddress);
    float w = entry->widthA * entry->widthB;
    float h = entry->heightA * entry->heightB;
    GuestStackFrame frame(32);
    GuestPtr<framework::Float4> corner(frame.Take(16, 16));
    framework::FloatPtr width(frame.Take(4));
    *width = w * factor;
    framework::ScaleScreenPositionXyz(0x40, corner, entry->base[0] - w + margin, entry->base[1] - h + margin,
                                      entry->base[2] + 1.0f, width);
    DrawScreenRectAt(corner->x, corner->y, corner->z, *width, h * factor, 0x000000C0u, 1);
}
GUEST_ROUTINE_AT(0x8210E120, DrawSpriteBacking);

}  // namespace game::render
