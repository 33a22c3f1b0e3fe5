// The fight HUD's sprites: set-up of each kind of piece, the shared size,
// corner, scale, icon and alpha routines, and the kinds' per-frame routines
// (panel pulse, health bar and its falling pieces, round timer, overlays, pop
// sprite).
#include "game/render/debugtext/debug_print.h"
#include "game/framework/math/math_angle.h"
#include "game/render/draw/sprite_entries.h"
#include "game/frontend/hud/hud_sprites.h"

#include <cmath>

#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_native.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/hud/hud_internal.h"
#include "game/frontend/menus/menu_internal.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/render/device/textures.h"
#include "game/text/text_sprite.h"
#include "game/render/materials/texture_sets.h"
#include "guest/machine.h"

namespace game::frontend {

namespace {

namespace native = framework::native;
using framework::Float4;
using framework::TaskNode;
using render::SpriteEntry;

using menu::Bits;

// ---- image constants -------------------------------------------------------------

// Set-up.
constexpr GuestAddress kStaticOverlayValue = image::kAt8200A518;
constexpr GuestAddress kPieceScale = image::kAt82013EBC;  // also K1 of the bars and the timer
constexpr GuestAddress kPopValue = image::kAt82004100;    // also the timer's
constexpr GuestAddress kIconValue = image::kAt82003F94;   // also the panel pieces'
constexpr GuestAddress kPortraitValue = image::kAt8200D200;
constexpr GuestAddress kPortraitHeight = image::kAt820067B8;
constexpr GuestAddress kPulseWidth = image::kAt820070E4;
constexpr GuestAddress kPulseHeight = image::kAt82006F84;
constexpr GuestAddress kBarHeight = image::kAt820072AC;
constexpr GuestAddress kFitLarge = image::kAt8200DED0;  // also the pop pulse period
constexpr GuestAddress kFitSmall = image::kAt82005000;
constexpr GuestAddress kFitLargeValue = image::kMinusOne;
constexpr GuestAddress kFitSmallValue = image::kAt82013EDC;

// Pulses and fades.
constexpr GuestAddress kPulseAmplitude = image::kAt82000930;  // K0
constexpr GuestAddress kPulseBase = image::kAt82000934;       // K1, also the fade's end time
constexpr GuestAddress kPulseStep = image::kAt82000938;       // K2
constexpr GuestAddress kFadeOutStart = image::kAt82003FB4;
constexpr GuestAddress kFadeInSlope = image::kAt82003F2C;
constexpr GuestAddress kFadeInOffset = image::kAt82003F90;
constexpr GuestAddress kFadeOutSlope = image::kTwo;
constexpr GuestAddress kPopRampDuration = image::kAt82000924;
constexpr GuestAddress kPopFadeStep = image::kAt820007DC;  // also the pulse's phase offset
constexpr GuestAddress kPopPulseWeight = image::kHalf;
constexpr GuestAddress kPopPulseColour = image::kAt82003F68;
constexpr GuestAddress kPopScaleRate = image::kAt82000950;
constexpr GuestAddress kPopSizeLarge = image::kAt82006934;

// Health bars.
constexpr GuestAddress kBarWidth = image::kAt82007034;        // Kw
constexpr GuestAddress kBarStepX = image::kAt8200A3CC;        // Kx
constexpr GuestAddress kBarMinEnd = image::kAt82000954;       // Kmin
constexpr GuestAddress kSlantStep = image::kAt82004194;       // Ks
constexpr GuestAddress kSlantLayout = image::kAt820041C4;     // Kc
constexpr GuestAddress kSlantBias = image::kAt82006934;       // Kb
constexpr GuestAddress kPieceFade = image::kTwo;              // Kf
constexpr GuestAddress kPieceClockStep = image::kAt820067A0;  // Kd
constexpr GuestAddress kDropGravity = image::kAt8200D200;     // Kg
constexpr GuestAddress kDropWidthLimit = image::kAt82003E60;  // Kmax
constexpr GuestAddress kPulsePieceLift = image::kAt8200092C;  // Kp
constexpr GuestAddress kBarLift = image::kAt82008A18;         // Ky
constexpr GuestAddress kBarScaleLift = image::kAt82004D50;    // Kz

// The timer.
constexpr GuestAddress kTimerLow = image::kAt82003F48;
constexpr GuestAddress kTimerOffsetX = image::kTwo;
constexpr GuestAddress kTimerLeft3 = image::kAt8200091C;
constexpr GuestAddress kTimerOffsetY = image::kAt82003F88;
constexpr GuestAddress kTimerBlinkSpeed = image::kAt820067A0;
constexpr GuestAddress kSignX = image::kAt8200DED4;
constexpr GuestAddress kSignLayoutScale = image::kAt82003F90;
constexpr GuestAddress kSignLayoutBias = image::kAt82006934;
constexpr GuestAddress kSignLift = image::kAt82003F2C;
constexpr GuestAddress kNumberFormat = image::kNumberFormat_13EB0;
constexpr int32_t kSteadyPrintState = 8;
constexpr int32_t kBlinkPrintState = 2;
constexpr int32_t kSignGlyphs[2] = {144, 145};

constexpr uint8_t kOverlayDrawFlags = 0xC4;
constexpr uint8_t kPanelDrawFlags = 0x04;
constexpr uint8_t kPortraitDrawFlags[2] = {0x14, 0x24};
constexpr uint32_t kPopColourPreset = 7;

GuestPtr<SpriteTask> Current() { return GuestPtr<SpriteTask>(framework::Scheduler()->current.Address()); }

void SetColour(GuestPtr<SpriteEntry> e, float r, float g, float b, float a) {
    native::Store(*EntryColour(e), {r, g, b, a});
}

using hud::WriteUnitCorners;

// The words every HUD piece gets: the sprite header, its one entry at z,
// w = 1, the holder and its texture index.
void InitCommon(GuestPtr<SpriteTask> node, GuestAddress holder, uint8_t texture, uint32_t header54) {
    node->header.flags = kHudSpriteFlags;
    node->header50 = 0;
    node->header54 = header54;
    node->entryCount = 1;
    node->mode = 2;
    node->byte5B = 0;
    node->byte6A = 0;
    node->byte6D = 0;
    node->entries = GuestPtr<SpriteEntry>(node.Address() + kSpriteEntryOffset);
    node->textures = GuestPtr<render::TextureSetHolder>(holder);
    node->textureIndex = texture;
    node->byte69 = 1;
    node->entry.base[2] = LoadFloat(image::kHudSpriteDepth);
    node->entry.word0C = 1.0f;
}

using hud::SetOwnUnitCorners;

void SizeFromTexture(GuestPtr<SpriteTask> node, GuestAddress holder, uint32_t texture) {
    const GuestAddress e = node.Address() + kSpriteEntryOffset;
    GetScaledTextureSize(GuestPtr<be<float>>(e + offsetof(SpriteEntry, widthA)),
                         GuestPtr<be<float>>(e + offsetof(SpriteEntry, heightA)), holder, texture);
}

void SetScale(GuestPtr<SpriteTask> node, float sx, float sy) {
    node->entry.widthB = sx;
    node->entry.heightB = sy;
}

void SetPosition(GuestPtr<SpriteTask> node, float x, float y) {
    node->entry.base[0] = x;
    node->entry.base[1] = y;
}

void SetEntryAlpha(GuestPtr<SpriteTask> node, float alpha) {
    if (node) EntryColour(GuestPtr<SpriteEntry>(node.Address() + kSpriteEntryOffset))->w = alpha;
}

// An overlay or icon set up from one texture of the holder.
void InitOverlay(GuestPtr<SpriteTask> node, GuestAddress holder, uint8_t texture, uint32_t header54, float value,
                 float scale, uint8_t visible, float x, float y) {
    InitCommon(node, holder, texture, header54);
    SizeFromTexture(node, holder, texture);
    node->entry.sizeOrDivisor = value;
    SetScale(node, scale, scale);
    node->entry.modeBits = kOverlayDrawFlags;
    node->entry.enabled = visible;
    SetPosition(node, x, y);
    SetColour(node->entries, 1.0f, 1.0f, 1.0f, 1.0f);
}

// A panel piece drawn through the shared read-only corners, with its own
// routine and a fixed size.
void InitPanelPiece(GuestPtr<SpriteTask> node, GuestAddress holder, uint8_t texture, GuestAddress routine, float width,
                    float height) {
    InitCommon(node, holder, texture, 1);
    node->header.wordB = routine;
    node->corners = image::kBarCorners;
    node->entry.widthA = width;
    node->entry.heightA = height;
    node->entry.sizeOrDivisor = LoadFloat(kIconValue);
    SetScale(node, LoadFloat(kPieceScale), LoadFloat(kPieceScale));
    node->entry.modeBits = kPanelDrawFlags;
    node->entry.enabled = 1;
}

// Frames of a duration of the game image: duration / frame time, truncated
// toward zero (saturating).
int32_t DurationFrames(GuestAddress duration) {
    return ConvertToS32Saturating(static_cast<double>(LoadFloat(duration) / input::PadTime()->frameStepFactor));
}

// Ends a falling piece: the end command, and hidden for the frame it still has.
void EndPiece(GuestPtr<SpriteTask> piece) {
    piece->header.command = framework::kTaskCommandEnd;
    piece->entry.enabled = 0;
}

}  // namespace

void hud::WriteUnitCorners(GuestPtr<Float4> corners) {
    const float uv[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    for (int i = 0; i < 4; ++i) {
        corners[i].x = uv[i][0];
        corners[i].y = uv[i][1];
        corners[i].z = 1.0f;
    }
}

void hud::SetOwnUnitCorners(GuestPtr<SpriteTask> node) {
    node->corners = node.Address() + kSpriteKindOffset;
    WriteUnitCorners(GuestPtr<Float4>(node.Address() + kSpriteKindOffset));
}

void GetScaledTextureSize(GuestPtr<be<float>> widthOut, GuestPtr<be<float>> heightOut, GuestAddress holder,
                          uint32_t index) {
    GuestStackFrame frame(16);
    GuestPtr<be<uint32_t>> width(frame.Take(4));
    GuestPtr<be<uint32_t>> height(frame.Take(4));
    render::GetTextureSize(width, height, holder, index);
    const float k = LoadFloat(kTextureSizeScaleAddress);
    *widthOut = static_cast<float>(static_cast<int32_t>(width->get())) * k;
    *heightOut = static_cast<float>(static_cast<int32_t>(height->get())) * k;
}
GUEST_ROUTINE_AT(0x821E3550, GetScaledTextureSize);

void UpdateHudTask() {
    GuestPtr<HudTask> hud(framework::Scheduler()->current.Address());
    if (hud->shown == 0) hud->header.flags = static_cast<uint16_t>(hud->header.flags | kHudHiddenFlags);
}
GUEST_ROUTINE_AT(0x821E35D0, UpdateHudTask);

void SetHudAlpha(GuestPtr<HudTask> hud, float alpha) {
    hud->alpha = alpha;
    SetEntryAlpha(hud->timer, alpha);
    for (int side = 0; side < 2; ++side) {
        if (GuestPtr<SidePanel> panel = hud->sidePanels[side]) {
            SetEntryAlpha(panel->frame, alpha);
            SetEntryAlpha(panel->bar, alpha);
        }
        // The slot count is read at every step, as the console did;
        // Departure: unlike the console, never past the side's eight markers.
        for (int32_t i = 0; i < hud->markerSlots[side] && i < 8; ++i) SetEntryAlpha(hud->markers[side][i], alpha);
        SetEntryAlpha(hud->cornerSprites[side], alpha);
    }
}
GUEST_ROUTINE_AT(0x821E3680, SetHudAlpha);

void SetCornersFromRegionTable(GuestPtr<SpriteTask> node, uint32_t region) {
    const GuestAddress e = kPortraitRegionsAddress + 12u * region;
    const float u = LoadFloat(e), v = LoadFloat(e + 4), width = LoadFloat(e + 8);
    const float right = u + LoadFloat(image::kRegionWidthScale) * width;
    const float bottom = v + LoadFloat(image::kRegionHeight);
    const float uv[4][2] = {{u, v}, {right, v}, {u, bottom}, {right, bottom}};
    for (int i = 0; i < 4; ++i) {
        node->ownCorners[i].x = uv[i][0];
        node->ownCorners[i].y = uv[i][1];
        node->ownCorners[i].z = 1.0f;
    }
    node->word104 = region;
    node->entry.widthA = width;
    node->entry.heightA = LoadFloat(kPortraitHeight);
}
GUEST_ROUTINE_AT(0x821E3700, SetCornersFromRegionTable);

void UpdateColourPulse() {
    GuestPtr<SpriteTask> node = Current();
    GuestPtr<Float4> colour = EntryColour(node->entries);
    if (node->pulse.mode != 1) {
        colour->x = 1.0f;
        colour->y = 1.0f;
        colour->z = 1.0f;
        return;
    }
    const float phase = node->pulse.phase;
    const float level = native::Fmadd(LoadFloat(kPulseAmplitude), framework::AngleSin(phase), LoadFloat(kPulseBase));
    const float next = phase + LoadFloat(kPulseStep);
    colour->x = level;
    colour->y = level;
    colour->z = level;
    node->pulse.phase = next - std::floor(next);
}
GUEST_ROUTINE_AT(0x821E37B8, UpdateColourPulse);

void SetBarSpan(GuestAddress bar, float start, float end) {
    GuestPtr<SpriteTask> node(bar);
    if (!(end >= 0.0f)) end = 0.0f;  // below 0, and NaN
    if (end > 1.0f) end = 1.0f;
    node->bar.start = start;
    node->bar.end = end;
    if (end < LoadFloat(kBarMinEnd)) {
        node->entry.enabled = 0;
        return;
    }
    node->entry.enabled = 1;
    const float lost = 1.0f - end;
    node->entry.widthA = LoadFloat(kBarWidth) * (end - start);
    const float g = lost * LoadFloat(kSlantStep) -
                    LoadFloat(kSlantLayout) * (HudLayout()->layoutValue + LoadFloat(kSlantBias)) * lost;
    const float o = node->bar.originX;
    const float kx = LoadFloat(kBarStepX);
    float a, b;
    if (node->bar.side == 0u) {
        a = o - start * kx - g;
        b = o - end * kx - g;
    } else {
        a = o + start * kx + g;
        b = o + end * kx + g;
    }
    node->entry.base[0] = LoadFloat(image::kHalf) * (a + b);
}
GUEST_ROUTINE_AT(0x821E3858, SetBarSpan);

void UpdateHealthBar() {
    GuestPtr<SpriteTask> node = Current();
    HealthBarState& s = node->bar;
    const int32_t state = s.pieceState;
    switch (state) {
        case 1:
        case 3:
            s.restY = node->entry.base[1];
            s.pieceState = state + 1;
            node->textureIndex = 3;
            s.clock = 0.0f;
            return;
        case 2: {
            const float t = s.clock;
            if (t > LoadFloat(image::kHalf)) return EndPiece(node);
            const float width = node->entry.widthA;
            const float limit = LoadFloat(kDropWidthLimit);
            const float w = width < limit ? width : limit;
            const float h = LoadFloat(image::kDropSpeed) * w;
            EntryColour(node->entries)->w = 1.0f - t * LoadFloat(kPieceFade);
            const float u = h * LoadFloat(kDropGravity) + h * t;
            node->entry.base[1] = s.restY - u * t;
            s.clock = t + LoadFloat(kPieceClockStep);
            return;
        }
        case 4: {
            const float t = s.clock;
            if (t > LoadFloat(image::kHalf)) return EndPiece(node);
            EntryColour(node->entries)->w = 1.0f - t * LoadFloat(kPieceFade);
            s.clock = t + LoadFloat(kPieceClockStep);
            return;
        }
        default:
            return;
    }
}
GUEST_ROUTINE_AT(0x821E3950, UpdateHealthBar);

void UpdateTimerDisplay() {
    GuestPtr<SpriteTask> node = Current();
    const float v = node->timer.value;
    const float low = LoadFloat(kTimerLow);
    float shift = v >= low ? LoadFloat(image::kTimerShift) : 0.0f;
    const int32_t n = ConvertToS32Saturating(static_cast<double>(v));
    const int32_t shown = n < 999 ? n : 999;
    const float scale = node->entry.widthB;
    float size = LoadFloat(image::kTimerSize2) * scale;
    if (n > 99) {
        size = LoadFloat(image::kTimerSize3) * scale;
        shift = LoadFloat(image::kTimerShift3);
    }
    render::ResetDebugText(0);
    float x0 = node->entry.base[0] + LoadFloat(kTimerOffsetX);
    if (n > 99) x0 = x0 - LoadFloat(kTimerLeft3);
    const float y = node->entry.base[1] + LoadFloat(kTimerOffsetY);
    if (v == low) node->timer.blinkPhase = 0.0f;
    // Departure: the blinking range is 0 <= v < low; a NaN value prints steady and
    // leaves the phase alone (the console's phase step would make it NaN
    // for good).
    if (v >= 0.0f && v < low) {
        const float phase = node->timer.blinkPhase;
        const bool off = framework::AngleSin(phase) < 0.0f;
        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), off ? image::kSteadyFormat : image::kBlinkFormat,
                        off ? kSteadyPrintState : kBlinkPrintState);
        node->timer.blinkPhase = phase + (low - v) * LoadFloat(kTimerBlinkSpeed);
    } else {
        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), image::kSteadyFormat, kSteadyPrintState);
    }
    const float alpha = EntryColour(node->entries)->w;
    const float second = scale * LoadFloat(kPieceScale);
    if (n < 0) {
        const float sx = LoadFloat(kSignX) +
                         (HudLayout()->layoutValue + LoadFloat(kSignLayoutBias)) * LoadFloat(kSignLayoutScale) + x0;
        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrintAt), sx, y - LoadFloat(kSignLift), image::kSignFormat,
                        Bits(size), Bits(second), Bits(alpha), Load64(image::kSignDouble), kSignGlyphs[0],
                        kSignGlyphs[1]);
    } else {
        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrintAt), x0 + shift, y, kNumberFormat, Bits(size), Bits(second),
                        Bits(alpha), Bits(shift), shown);
    }
}
GUEST_ROUTINE_AT(0x821E3A80, UpdateTimerDisplay);

void SetMarkerIcon(GuestPtr<SpriteTask> node, uint32_t code, int32_t variant) {
    static constexpr uint8_t kVariantBase[kMarkerVariantCount] = {37, 63, 88, 104, 108, 111};
    int32_t b;
    uint8_t base;
    if (code < static_cast<uint32_t>(kCharacterCodeCount) && variant >= 0 && variant < kMarkerVariantCount) {
        b = static_cast<int8_t>(Load8(kMarkerIconTableAddress + code * kMarkerVariantCount + variant));
        base = kVariantBase[variant];
    } else {
        b = static_cast<int8_t>(Load8(kMarkerIconTableAddress));
        base = kVariantBase[0];
    }
    const uint8_t texture = b == -1 ? kNoMarkerIconTexture : static_cast<uint8_t>(b + base);
    node->textureIndex = texture;
    node->entry.rotation = (texture != kNoMarkerIconTexture && node->marker.side != 0u) ? 1 : 0;
}
GUEST_ROUTINE_AT(0x821E3CF8, SetMarkerIcon);

void InitStaticOverlay(GuestPtr<SpriteTask> node, float x, float y, GuestAddress holder) {
    InitOverlay(node, holder, 5, 1, LoadFloat(kStaticOverlayValue), LoadFloat(kPieceScale), 1, x, y);
    node->corners = 0;
}
GUEST_ROUTINE_AT(0x821E3DB8, InitStaticOverlay);

void UpdateFadeInOut() {
    GuestPtr<SpriteTask> node = Current();
    const float t = node->clock;
    if (t > LoadFloat(kPulseBase)) {
        node->entry.enabled = 0;
    } else {
        const float start = LoadFloat(kFadeOutStart);
        const float alpha = t > start ? 1.0f - (t - start) * LoadFloat(kFadeOutSlope)
                                      : native::Fmadd(t, LoadFloat(kFadeInSlope), LoadFloat(kFadeInOffset));
        EntryColour(node->entries)->w = alpha;
    }
    node->clock = t + input::PadTime()->frameStep;
}
GUEST_ROUTINE_AT(0x821E3E88, UpdateFadeInOut);

void UpdateAlphaPulse() {
    GuestPtr<SpriteTask> node = Current();
    const float phase = node->clock;
    EntryColour(node->entries)->w = native::Fmadd(LoadFloat(kPulseAmplitude), framework::AngleSin(phase), 1.0f);
    node->clock = phase + input::PadTime()->frameStep;
}
GUEST_ROUTINE_AT(0x821E3F10, UpdateAlphaPulse);

void FitEntryScale(GuestPtr<SpriteTask> node, uint32_t flag) {
    GuestPtr<SpriteEntry> e = node->entries;
    const float target = LoadFloat((flag & 0xFF) != 0 ? kFitLarge : kFitSmall);
    e->sizeOrDivisor = LoadFloat((flag & 0xFF) != 0 ? kFitLargeValue : kFitSmallValue);
    e->widthB = target / e->widthA;
    e->heightB = target / e->heightA;
}
GUEST_ROUTINE_AT(0x821E3F78, FitEntryScale);

void InitPopSprite(GuestPtr<SpriteTask> node, GuestAddress sizeWord, float x, float y, GuestAddress holder) {
    node->header.descriptor = GuestPtr<framework::TaskDescriptor>(image::kPopSpriteDescriptor);
    node->header50 = 0;
    node->header54 = 1;
    node->entryCount = 1;
    node->mode = 2;
    node->byte5B = 0;
    node->entries = GuestPtr<SpriteEntry>(node.Address() + kSpriteEntryOffset);
    SetOwnUnitCorners(node);
    if (holder != 0) {
        node->textures = GuestPtr<render::TextureSetHolder>(holder);
        node->textureIndex = kPopSpriteTexture;
    }
    node->byte69 = 0;
    node->byte6A = 0;
    node->byte6B = 0;
    node->byte6D = 0;
    node->word104 = sizeWord;
    GuestStackFrame frame(16);
    GuestPtr<be<float>> width(frame.Take(4));
    GuestPtr<be<float>> height(frame.Take(4));
    GetScaledTextureSize(width, height, node->textures.Address(), node->textureIndex);
    WriteSpriteRow(node.Address(), 0, x, y, LoadFloat(image::kHudSpriteDepth), *width, *height,
                   render::kSpriteColourPresetsAddress + 16 * kPopColourPreset, 1, 0, 1.0f, 1.0f, LoadFloat(kPopValue),
                   0);
    node->entry.modeBits = static_cast<uint8_t>(node->entry.modeBits | 0xC0);
}
GUEST_ROUTINE_AT(0x821E3FC8, InitPopSprite);

void UpdatePopSprite(GuestPtr<SpriteTask> node) {
    using native::Vec4;
    GuestPtr<SpriteEntry> e = node->entries;
    const int32_t f = static_cast<int32_t>(node->word100.get());
    const int32_t n = DurationFrames(kPopRampDuration);
    const Vec4 zero{0.0f, 0.0f, 0.0f, 0.0f}, white{1.0f, 1.0f, 1.0f, 1.0f}, red{1.0f, 0.0f, 0.0f, 1.0f};
    Vec4 colour;
    if (f >= n) {
        // Departure: a period shorter than one frame took
        // the phase modulo 0; the period is at least one frame.
        int32_t m = DurationFrames(kFitLarge);
        if (m < 1) m = 1;
        const int32_t r = RemS32(static_cast<int32_t>(static_cast<uint32_t>(f) - static_cast<uint32_t>(n)), m);
        const float s = framework::AngleSin(static_cast<float>(r) / static_cast<float>(m) - LoadFloat(kPopFadeStep));
        const float w = (s + 1.0f) * LoadFloat(kPopPulseWeight);
        const float p = LoadFloat(kPopPulseColour);
        colour = native::Lerp4(red, Vec4{1.0f, p, p, 1.0f}, w);
    } else if (f < 5) {
        colour = native::Lerp4(zero, white, static_cast<float>(f) * LoadFloat(kPopFadeStep));
    } else {
        colour = native::Lerp4(red, white, static_cast<float>(n - f) / static_cast<float>(n));
    }
    native::Store(*EntryColour(e), colour);
    // Departure: without a size word the small size is
    // taken instead of reading address 0.
    const GuestAddress sizeWord = node->word104;
    const float base = LoadFloat(sizeWord != 0 && Load32(sizeWord) != 0 ? kPopSizeLarge : image::kPopSizeSmall);
    float sx = base / e->widthA;
    float sy = base / e->heightA;
    float u = LoadFloat(kPopScaleRate) * static_cast<float>(f);
    if (u > 1.0f) u = 1.0f;
    const float grow = 2.0f - u * u;
    sx = sx * grow;
    sy = sy * grow;
    e->widthB = sx;
    e->heightB = sy;
    node->word100 = static_cast<uint32_t>(f) + 1u;
}
GUEST_ROUTINE_AT(0x821E4110, UpdatePopSprite);

void InitHistoryIcon(GuestPtr<SpriteTask> node, int32_t code, float x, float y, GuestAddress holder) {
    // Departure: unlike the console, which read the word of any code: a code
    // outside the table keeps the node's texture.
    uint8_t texture = node->textureIndex;
    if (code >= 0 && code < kCharacterCodeCount)
        texture = static_cast<uint8_t>(Load32(kHistoryIconTableAddress + 4u * static_cast<uint32_t>(code)));
    InitOverlay(node, holder, texture, 1, LoadFloat(kIconValue), 1.0f, 0, x, y);
    SetOwnUnitCorners(node);
    node->word100 = static_cast<uint32_t>(code);
}
GUEST_ROUTINE_AT(0x821E46D8, InitHistoryIcon);

void InitSideCornerSprite(GuestPtr<SpriteTask> node, uint32_t side, GuestAddress holder) {
    InitCommon(node, holder, 11, 1);
    node->header.wordB = 0;
    node->corners = node.Address() + kSpriteKindOffset;
    node->entry.sizeOrDivisor = LoadFloat(kPortraitValue);
    SetScale(node, 1.0f, 1.0f);
    node->entry.modeBits = kPortraitDrawFlags[side != 0u ? 1 : 0];
    node->entry.enabled = 1;
    SetColour(node->entries, 1.0f, 1.0f, 1.0f, 1.0f);
    node->word100 = side;
    SetCornersFromRegionTable(node, 1);
}
GUEST_ROUTINE_AT(0x821E4A48, InitSideCornerSprite);

void LayoutSidePanel(GuestPtr<SidePanel> panel, float x, float y, float scale) {
    GuestPtr<SpriteTask> frame = panel->frame;
    if (!frame) return;
    SetPosition(frame, x, y);
    SetScale(frame, scale, scale);
    GuestPtr<SpriteTask> bar = panel->bar;
    GuestPtr<SpriteTask> pulse = panel->pulse;
    if (!bar || !pulse) return;
    SetPosition(pulse, x, y - LoadFloat(kPulsePieceLift));
    SetScale(bar, scale, scale);
    const float bx = bar->bar.side == 0u ? x + LoadFloat(kBarWidth) : x - LoadFloat(kBarWidth);
    const float by = (y - LoadFloat(kBarLift)) - (scale - LoadFloat(kPieceScale)) * LoadFloat(kBarScaleLift);
    SetPosition(bar, bx, by);
    bar->bar.originX = bx;
    bar->bar.restY = by;
    SetBarSpan(bar.Address(), bar->bar.start, bar->bar.end);
}
GUEST_ROUTINE_AT(0x821E4AE8, LayoutSidePanel);

void HudEmptyRoutineA() {}
GUEST_ROUTINE_AT(0x821E4BB8, HudEmptyRoutineA);

void InitPanelFrame(GuestPtr<SpriteTask> node, uint32_t side, GuestAddress holder) {
    GuestPtr<render::TextureSetHolder> h(holder);
    if (h && h->textures != 0u && h->count != 0u) {
        GuestPtr<render::TextureObject> texture(h->textures);
        texture->addressMode[0] = 6;
        texture->addressMode[1] = 6;
        texture->addressMode[2] = 0;
    }
    InitCommon(node, holder, 0, 1);
    node->header.wordB = 0;
    SetOwnUnitCorners(node);
    SizeFromTexture(node, holder, 0);
    node->entry.sizeOrDivisor = LoadFloat(kIconValue);
    SetScale(node, LoadFloat(kPieceScale), LoadFloat(kPieceScale));
    node->entry.modeBits = kPanelDrawFlags;
    node->entry.enabled = 1;
    node->entry.rotation = side != 0u ? 1 : 0;
    SetColour(node->entries, 1.0f, 1.0f, 1.0f, 1.0f);
}
GUEST_ROUTINE_AT(0x821E4BC0, InitPanelFrame);

void InitPanelPulse(GuestPtr<SpriteTask> node, GuestAddress holder) {
    InitPanelPiece(node, holder, 8, GUEST_ADDRESS_OF(UpdateColourPulse), LoadFloat(kPulseWidth),
                   LoadFloat(kPulseHeight));
    SetColour(node->entries, 1.0f, 1.0f, 1.0f, 1.0f);
    node->pulse.mode = 0;
}
GUEST_ROUTINE_AT(0x821E4D08, InitPanelPulse);

void InitHealthBar(GuestPtr<SpriteTask> node, uint32_t side, GuestAddress holder) {
    InitPanelPiece(node, holder, 2, GUEST_ADDRESS_OF(UpdateHealthBar), LoadFloat(kBarWidth), LoadFloat(kBarHeight));
    // The alpha is left to SetHudAlpha.
    GuestPtr<Float4> colour = EntryColour(node->entries);
    colour->x = 1.0f;
    colour->y = 1.0f;
    colour->z = 1.0f;
    node->bar.side = side;
    SetBarSpan(node.Address(), 0.0f, 1.0f);
}
GUEST_ROUTINE_AT(0x821E4DE0, InitHealthBar);

void InitTimerDisplay(GuestPtr<SpriteTask> node, GuestAddress holder) {
    InitCommon(node, holder, 1, 1);
    node->header.wordB = GUEST_ADDRESS_OF(UpdateTimerDisplay);
    node->corners = kTimerCornersAddress;
    WriteUnitCorners(GuestPtr<Float4>(kTimerCornersAddress));
    SizeFromTexture(node, holder, 1);
    node->entry.sizeOrDivisor = LoadFloat(kPopValue);
    SetScale(node, LoadFloat(kPieceScale), LoadFloat(kPieceScale));
    node->entry.modeBits = kPanelDrawFlags;
    node->entry.enabled = 1;
    node->entry.base[0] = LoadFloat(image::kTimerX);
    SetColour(node->entries, 1.0f, 1.0f, 1.0f, 1.0f);
}
GUEST_ROUTINE_AT(0x821E4ED0, InitTimerDisplay);

void FitMarkerScale(GuestPtr<SpriteTask> node, uint32_t flag) {
    node->marker.sizeFlag = flag & 0xFF;
    const float target = LoadFloat((flag & 0xFF) != 0 ? kFitLarge : kFitSmall);
    node->entry.widthB = target / node->entry.widthA;
    node->entry.heightB = target / node->entry.heightA;
    if (node->marker.shade != 0u) FitEntryScale(GuestPtr<SpriteTask>(node->marker.shade), flag);
}
GUEST_ROUTINE_AT(0x821E4FE8, FitMarkerScale);

void HudEmptyRoutineB() {}
GUEST_ROUTINE_AT(0x821E5030, HudEmptyRoutineB);

void InitFadeOverlay(GuestPtr<SpriteTask> node, float x, float y, GuestAddress holder) {
    InitOverlay(node, holder, 7, 2, LoadFloat(image::kOverlayValue), LoadFloat(kPieceScale), 1, x, y);
    node->header.wordB = GUEST_ADDRESS_OF(UpdateFadeInOut);
    node->corners = 0;
    node->clock = 0.0f;
}
GUEST_ROUTINE_AT(0x821E5038, InitFadeOverlay);

void InitPulseOverlay(GuestPtr<SpriteTask> node, float x, float y, GuestAddress holder) {
    InitOverlay(node, holder, 6, 2, LoadFloat(image::kOverlayValue), 1.0f, 1, x, y);
    node->header.wordB = GUEST_ADDRESS_OF(UpdateAlphaPulse);
    node->corners = 0;
    node->clock = 0.0f;
}
GUEST_ROUTINE_AT(0x821E5120, InitPulseOverlay);

}  // namespace game::frontend
