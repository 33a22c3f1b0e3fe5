// Two small routines of the front-end screens reached from tables of the game
// image: the selector label task (a caption left of a screen element, a value
// right of it, blinking markers on either side) and the fade option.
#pragma once

#include <cstddef>
#include <cstdint>

#include "guest/kit.h"
#include "game/records/image_constants.h"

namespace game::flow {

// The selector label task's work record (its routine's argument).
struct SelectorLabelWork {
    uint8_t pad_00[92];    // +0x00
    be<uint32_t> element;  // +0x5C  the screen element record it labels
    uint8_t pad_60[96];    // +0x60
    be<uint32_t> watched;  // +0xC0  the float it watches (the element's fade value)
    be<uint32_t> frames;   // +0xC4  frames drawn; bit 5 blinks the markers
    be<uint32_t> markers;  // +0xC8  bit 0 the left marker, bit 1 the right
};
static_assert(offsetof(SelectorLabelWork, element) == 92 && offsetof(SelectorLabelWork, watched) == 192);
static_assert(offsetof(SelectorLabelWork, frames) == 196 && offsetof(SelectorLabelWork, markers) == 200);
static_assert(sizeof(SelectorLabelWork) == 204);

// Fields of the labelled element: +0 left edge, +4 top, +48 width, +52
// height, +64 the watched value copied in.
inline constexpr uint32_t kLabelElementLeft = 0;
inline constexpr uint32_t kLabelElementTop = 4;
inline constexpr uint32_t kLabelElementWidth = 48;
inline constexpr uint32_t kLabelElementHeight = 52;
inline constexpr uint32_t kLabelElementValue = 64;

// Game-image data of the label.
inline constexpr GuestAddress kLabelFactorAddress = image::kHalf;
inline constexpr GuestAddress kLabelEndValueAddress = image::kMinusOne;
inline constexpr GuestAddress kLabelGapAddress = image::kAt820068C4;
inline constexpr GuestAddress kLabelLeftMarkerOffsetAddress = image::kAt820072AC;
inline constexpr GuestAddress kLabelRightMarkerOffsetAddress = image::kAt8200DED4;
inline constexpr GuestAddress kLabelMarkerHeightAddress = image::kTwo;
inline constexpr GuestAddress kLabelStyleFormatAddress = image::kAt8200A2F4;
inline constexpr uint32_t kLabelCaptionTextId = 0x0500001F;
inline constexpr uint32_t kLabelValueTextId = 0x05000020;
// The fade option: its value and upper bound, and the fade object's field.
inline constexpr GuestAddress kFadeOptionValueAddress = 0x82577CEC;
inline constexpr GuestAddress kFadeOptionLimitAddress = image::kAt82003F64;
inline constexpr uint32_t kFadeOptionField = 88;

// Draws one frame of the label, or ends the running task once the watched
// value has reached the end value.
void UpdateSelectorLabelTask(GuestPtr<SelectorLabelWork> work);  // guest 0x8216EAF8
// The fade object's +88 = the option value clamped to 0..limit; 0.
int32_t ApplyFadeOption();  // guest 0x8216ED10

}  // namespace game::flow
