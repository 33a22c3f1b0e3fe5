// Panels drawn from the immediate draw routines under a list mode of the
// caller's choosing: the framed panel of the menus and fighter screens, and
// the gradient panel.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/math/math_routines.h"
#include "game/records/image_constants.h"
#include "game/records/vectors.h"
#include "guest/kit.h"

namespace game::render {

// Game-image constants of the framed panel.
inline constexpr GuestAddress kPanelDepthLiftAddress = image::kAt820067B4;  // K0
inline constexpr GuestAddress kPanelLineInsetAddress = image::kAt82003F2C;  // C2
inline constexpr GuestAddress kPanelLineSpanAddress = image::kAt82003F3C;   // C3
inline constexpr GuestAddress kPanelShadeAddress = image::kAt82003F90;      // S

struct FramedPanelStyle {
    be<float> x;                       // +0x00
    be<float> y;                       // +0x04
    be<float> z;                       // +0x08  depth of the fill
    be<float> widthReduction;          // +0x0C  p
    be<float> heightReduction;         // +0x10  q
    be<float> float14;                 // +0x14
    be<float> w;                       // +0x18
    be<float> h;                       // +0x1C
    framework::Float4 fillColours[4];  // +0x20  in the fill's vertex order
    framework::Float4 frameColour;     // +0x60
};
static_assert(offsetof(FramedPanelStyle, w) == 24 && offsetof(FramedPanelStyle, fillColours) == 32);
static_assert(offsetof(FramedPanelStyle, frameColour) == 96);
static_assert(sizeof(FramedPanelStyle) == 112);

struct PanelDescription {
    be<float> x;                          // +0x00  top-left corner
    be<float> y;                          // +0x04
    be<float> z;                          // +0x08
    be<float> width;                      // +0x0C
    be<float> height;                     // +0x10
    be<float> float14;                    // +0x14
    be<float> sideBorder;                 // +0x18
    be<float> topBottomBorder;            // +0x1C
    framework::Float4 topLeftColour;      // +0x20
    framework::Float4 topRightColour;     // +0x30
    framework::Float4 bottomLeftColour;   // +0x40
    framework::Float4 bottomRightColour;  // +0x50
    framework::Float4 centreColour;       // +0x60
    framework::Float4 borderColour;       // +0x70
};
static_assert(offsetof(PanelDescription, sideBorder) == 24 && offsetof(PanelDescription, topLeftColour) == 32);
static_assert(offsetof(PanelDescription, centreColour) == 96 && offsetof(PanelDescription, borderColour) == 112);
static_assert(sizeof(PanelDescription) == 128);

// A quad with one colour per corner framed by four thick strips and eight
// thin lines; the list mode in force afterwards is the one before. Not the
// fighter screens' routine of the same name. Also called DrawFramedWindow
// (the menus' screen panels and elements draw through it).
void DrawFramedPanel(GuestPtr<FramedPanelStyle> style, uint32_t modeWord, int32_t listMode);  // guest 0x821F7248
// Four triangles fanning from the centre colour to the corner colours, with
// optional border rectangles. Also called DrawPanelBlock.
void DrawGradientPanel(GuestPtr<PanelDescription> panel, uint32_t flag, int32_t listMode);  // guest 0x821F7548

}  // namespace game::render
