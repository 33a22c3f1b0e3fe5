// Screen fade and dim.
#include "game/framework/fade.h"

#include <cmath>

#include "game/records/pad_time.h"
#include "game/records/game_state.h"

namespace game::framework {

namespace {

flow::FadeBlock& Fade() { return flow::GetModeControl()->fade; }

GuestAddress Effect() { return Load32(kScreenEffectPointerAddress); }

void ClearTint(GuestAddress effect) {
    StoreFloat(effect + kEffectTintRed, 0.0f);
    StoreFloat(effect + kEffectTintGreen, 0.0f);
    StoreFloat(effect + kEffectTintBlue, 0.0f);
    StoreFloat(effect + kEffectTintFourth, 0.0f);
}

}  // namespace

void FadeStop() {
    Fade().fadeLevel = 0.0f;
    Fade().fadeMode = 0;
}
GUEST_ROUTINE_AT(0x821AFA30, FadeStop);

void FadeStart(int32_t mode, int32_t frames, float red, float green, float blue) {
    flow::FadeBlock& fade = Fade();
    GuestAddress effect = Effect();
    if (!(red < 0.0f)) {
        StoreFloat(effect + kEffectTintRed, red);
        StoreFloat(effect + kEffectTintGreen, green);
        StoreFloat(effect + kEffectTintBlue, blue);
        StoreFloat(effect + kEffectTintFourth, 0.0f);
    } else if (mode == 2 && LoadFloat(effect + kEffectFadeLevel) == 0.0f &&
               LoadFloat(effect + kEffectDimLevel) == 1.0f) {
        return;  // fading in on a screen that is already clear and bright
    }
    fade.covered = 0;
    fade.fadeHold = 0;
    float rate = frames == 0 ? 1.0f : 1.0f / static_cast<float>(frames);
    fade.fadeRate = rate;
    fade.fadeMode = mode;
    if (mode == 1) {
        fade.fadeLevel = 0.0f;
    } else if (mode == 2) {
        fade.fadeRate = -rate;
        fade.fadeLevel = 1.0f;
    }
}
GUEST_ROUTINE_AT(0x821AFA50, FadeStart);

uint32_t FadeUpdate() {
    flow::FadeBlock& fade = Fade();
    GuestAddress effect = Effect();
    StoreFloat(effect + kEffectFadeLevel, fade.fadeLevel);
    int32_t mode = fade.fadeMode;
    if (mode == 0) return 0;
    if (mode == 2) {
        fade.dimLevel = 1.0f;
        StoreFloat(effect + kEffectDimLevel, 1.0f);
    }
    float level = fade.fadeLevel + fade.fadeRate;
    fade.fadeLevel = level;
    if (level > 0.0f) {
        if (level <= 1.0f) return 1;
        fade.fadeLevel = 1.0f;
        fade.fadeHold = fade.fadeHold + 1;
        if (fade.fadeHold <= 2) return 1;
        fade.fadeRate = 0.0f;
        fade.fadeMode = 0;
        fade.covered = 1;
        return 0;
    }
    fade.fadeLevel = 0.0f;
    fade.fadeHold = fade.fadeHold + 1;
    if (fade.fadeHold <= 2) return 1;
    fade.fadeRate = 0.0f;
    fade.fadeMode = 0;
    return 0;
}
GUEST_ROUTINE_AT(0x821AFB20, FadeUpdate);

void DimReset() {
    Fade().dimLevel = 1.0f;
    Store32(kDimActiveAddress, 0);
    StoreFloat(kDimRateAddress, 0.0f);
    StoreFloat(Effect() + kEffectDimLevel, 1.0f);
    input::PadTime()->frameHoldRequest = 0;
}
GUEST_ROUTINE_AT(0x821AFBF0, DimReset);

void DimStart(int32_t frames) {
    flow::FadeBlock& fade = Fade();
    float x = fade.dimLevel;
    if (!(x < 1.0f)) x = 1.0f;
    else if (x < g_fadeImageData.dimFloor) x = g_fadeImageData.dimFloor;
    fade.dimLevel = x;
    fade.fadeRate = 0.0f;
    fade.dimHold = 0;
    Store32(kDimActiveAddress, 1);
    fade.fadeMode = 0;
    StoreFloat(kDimRateAddress, -(x / static_cast<float>(frames)));
    if (frames > 1) input::PadTime()->frameHoldRequest = 1;
}
GUEST_ROUTINE_AT(0x821AFC40, DimStart);

uint32_t DimUpdate() {
    if (Load32(kDimActiveAddress) == 0) return 0;
    flow::FadeBlock& fade = Fade();
    GuestAddress effect = Effect();
    float level = fade.dimLevel + LoadFloat(kDimRateAddress);
    fade.dimLevel = level;
    StoreFloat(effect + kEffectDimLevel, level);
    if (!(level < 0.0f)) return 1;
    fade.dimLevel = 0.0f;
    StoreFloat(effect + kEffectDimLevel, 0.0f);
    ClearTint(effect);
    fade.dimHold = fade.dimHold + 1;
    if (fade.dimHold <= 2) return 1;
    StoreFloat(kDimRateAddress, 0.0f);
    Store32(kDimActiveAddress, 0);
    input::PadTime()->frameHoldRequest = 0;
    return 0;
}
GUEST_ROUTINE_AT(0x821AFCE8, DimUpdate);

uint32_t IsFadeActive() { return Fade().fadeMode != 0 ? 1u : 0u; }
GUEST_ROUTINE_AT(0x821AFDB0, IsFadeActive);

uint32_t IsDimActive() { return Load32(kDimActiveAddress) != 0 ? 1u : 0u; }
GUEST_ROUTINE(IsDimActive);

}  // namespace game::framework
