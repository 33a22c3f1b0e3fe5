// The screen fade (a tint level that moves between clear and covered) and the
// dim (a brightness level that falls to dark while drawing is held back).
// Both are stepped once per frame by their owners and publish their levels
// into the renderer's screen-effect record.
#pragma once

#include <cstdint>

#include "game/framework/framework_data.h"
#include "game/framework/math/math_routines.h"
#include "guest/kit.h"

namespace game::framework {

// Globals of the dim (guest words).
inline constexpr GuestAddress kDimRateAddress = 0x8257D914;    // float
inline constexpr GuestAddress kDimActiveAddress = 0x8257D918;  // 32-bit
// Drawing is held back while a dim runs: the pad/time state's frameHoldRequest.
// The word holding the address of the renderer's screen-effect record is
// kScreenEffectPointerAddress (math_routines.h), shared with the screen scale.

// Fields of the screen-effect record written here.
inline constexpr uint32_t kEffectDimLevel = 80;
inline constexpr uint32_t kEffectTintRed = 140;
inline constexpr uint32_t kEffectTintGreen = 144;
inline constexpr uint32_t kEffectTintBlue = 148;
inline constexpr uint32_t kEffectTintFourth = 152;
inline constexpr uint32_t kEffectFadeLevel = 188;
// The fade's environment colour (four floats, apart from the fade colour),
// which the stage environment writes; its place in the image is not known.
inline constexpr GuestAddress kFadeEnvironmentColourAddress = kFrameworkDataPage + 0xD70;

// ---- host-side: image constants ------------------------------------------------
// Host memory, not guest memory.
// The lowest level a dim starts from: a constant of the game image whose place
// is not known; the image loader (or a test) fills it.
struct FadeImageData {
    float dimFloor = 0.0f;
};
inline FadeImageData g_fadeImageData;

// ---- routines ------------------------------------------------------------------

void FadeStop();  // also known as FadeClear
void FadeStart(int32_t mode, int32_t frames, float red, float green, float blue);
uint32_t FadeUpdate();          // also known as StepScreenFade
void DimReset();                // also known as ResetFadeRamp
void DimStart(int32_t frames);  // also known as StartFadeRamp
uint32_t DimUpdate();           // also known as StepFadeRamp, StepModeFade, StepTransitionFade, FadeStartAlt
uint32_t IsFadeActive();        // also known as GetFadeState, IsFadeRunning
uint32_t IsDimActive();

}  // namespace game::framework
