// The frame pieces every result screen draws: the dimmed backdrop, the title
// band with its caption, the caption that flashes during the first 60 frames,
// and the pad word of both fighters the screens step their cursors with. They
// keep no state and draw every frame they are called.
#pragma once

#include <cstdint>

#include "guest/kit.h"
#include "game/records/image_constants.h"

namespace game::frontend {

// Image constants (floats unless told).
inline constexpr GuestAddress kResultScreenWidthAddress = image::kAt82003EA4;
inline constexpr GuestAddress kResultScreenHeightAddress = image::kAt82003EA0;
inline constexpr GuestAddress kResultDimmerDepthAddress = image::kAt82004110;
// The left text margin all result screens share.
inline constexpr GuestAddress kResultLeftMarginAddress = image::kAt82003D10;
inline constexpr GuestAddress kResultTitleSizeAddress = image::kAt82009E28;    // a double
inline constexpr GuestAddress kResultCaptionSizeAddress = image::kAt82009ED0;  // a double
inline constexpr GuestAddress kResultTitleFormatAddress = image::kAt82011F38;

inline constexpr uint32_t kResultDimmerColour = 0x00250025;
inline constexpr uint32_t kResultBandColour = 0x000000C0;
inline constexpr uint32_t kResultTitleColour = 0xFFCE3FFF;
inline constexpr uint32_t kResultCaptionText = 0x0700007A;
// The caption shows while the screen's frame count is below this.
inline constexpr int32_t kResultCaptionFrames = 60;

// Image data whose address no description gives: filled by the image loader
// or a test.
struct ResultDrawImageData {
    float bandDepth = 0.0f;  // depth of the title band
};
inline ResultDrawImageData g_resultDrawImageData;

// Also called DrawModeScreenBackground. The whole screen in a dark,
// translucent colour behind the screen's texts.
void DrawScreenDimmer();
// Also called DrawModeScreenTitle. The title band and `text` (a looked-up
// caption) on it; the text layer is reset first.
void DrawResultTitle(GuestAddress text);
// Also called DrawTimedNotice. Text 0x0700007A while `frames` is below 60, its
// style changing every two frames (14, then 2).
void DrawBlinkingCaption(int32_t frames);
// Also called GetBothPadsWord. The larger (signed) of both fighters' pad words
// of a kind: 0 the held word, 1 the press word, 2 the step word; 0 for any
// other kind. A fighter whose pad number names no pad (outside 0..3) reads 0.
int32_t GetFightersPadWord(int32_t kind);

}  // namespace game::frontend
