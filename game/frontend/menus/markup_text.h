// Front-end markup text: the two renderers the page routines draw their texts
// with ('#' and a character changes the colour or inserts a name, a newline
// starts a line), the debug text resets before a page draws and the animated
// scroll marker.
#pragma once

#include <cstdint>

#include "guest/kit.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"

namespace game::frontend {

// The bytes a renderer copies one segment into (a longer segment is cut there).
inline constexpr uint32_t kMarkupSegmentBytes = 256;
// The name an insert of '#P' reads at most.
inline constexpr uint32_t kMarkupNameBytes = 11;

// Image texts and constants of the renderers.
inline constexpr GuestAddress kMarkupScale = image::kAt82007CA8;         // double, passed twice
inline constexpr GuestAddress kMarkupStringFormat = image::kAt8200552C;  // one string
inline constexpr GuestAddress kMarkupColourFormat = image::kAt82006960;  // colour word 0xRRGGBBAA
inline constexpr GuestAddress kMarkupAlphaScale = image::kAt820007EC;    // float
inline constexpr GuestAddress kHeaderScreenFloat = image::kAt8200729C;
inline constexpr GuestAddress kMarkerFormats[4] = {image::kMarkerFormat0, image::kMarkerFormat1, image::kMarkerFormat2,
                                                   image::kMarkerFormat3};
inline constexpr GuestAddress kMarkerSideArguments[2] = {image::kAt82009E28, image::kMarkerSideArgumentB};  // doubles
inline constexpr GuestAddress kFrameCounterWord =
    input::kPadTimeStateAddress + offsetof(input::PadTimeState, frameCounter);

// Resets the debug text and prints the header reset line. Also called
// ResetMenuTextStyle.
void PrintDebugHeaderLine();  // guest 0x8212FE30
// The same, then the screen-text reset line. Also called ResetPanelTextState.
void TraceTimestampScreen();  // guest 0x8212FE78
// Prints scroll marker `style` (0 up, 1 down, 2 left, 3 right) beside (x, y),
// moving a pixel every eight frames. Also called DrawScrollArrow.
void PrintAnimatedMarker(float x, float y, int32_t style);  // guest 0x82130B98
// Draws lines `first`..`end`-1 (counted, always from the text's first line)
// centred on (x, y); '#0'..'#2' change the colour.
void DrawFrontEndPageText(float x, float y, GuestAddress text, int32_t first, int32_t end,
                          float opacity);  // guest 0x821310B0
// Draws the text left-aligned from (x, y), lines before `first` hidden, up to
// line `limit`; '#0'..'#2' colours with the opacity's alpha, '#P', '#R' and
// '#S' insert the player's name, the character's page name, the fixed text.
void DrawScrolledMarkupText(float x, float y, GuestAddress text, float opacity, int32_t first,
                            int32_t limit);  // guest 0x82131330

}  // namespace game::frontend
