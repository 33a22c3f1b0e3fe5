// The twin sprite task's frame: two looping flip-books, a drifting colour
// pulse and a light band through each sprite that lives two frames.
#include "game/frontend/selection/drawing/selection_twin_sprites.h"

#include "game/fight/skeleton/drift_element.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_colour.h"
#include "game/framework/math/math_scalar.h"
#include "game/framework/math/math_vector.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"

namespace game::frontend {

namespace {

using fight::DriftElement;
using framework::Float4;

constexpr int32_t kTwinFrames = 60;
constexpr int32_t kTwinCells = 30;
constexpr uint8_t kFirstCell = 26;
constexpr uint8_t kFirstValue = 2;
constexpr uint32_t kBandFlags = 11;
constexpr int32_t kBandPriority = 1;

// The base colour moved in hue, saturation and value.
void ShiftedColour(GuestPtr<Float4> out, GuestPtr<Float4> base, GuestPtr<Float4> hsv) {
    const SelectionImageData& d = g_selectionImageData;
    framework::RgbToHsv(hsv, base->x, base->y, base->z, base->w);
    const float hue = framework::WrapFloat(hsv->x - d.bandHueShift, d.bandHuePeriod);
    const float saturation = framework::ClampFloat(hsv->y - d.bandSaturationDrop, 0.0f, 1.0f);
    framework::HsvToRgba(out, hue, saturation, hsv->z * d.bandValueGain, hsv->w);
}

void WriteVertex(GuestAddress v, float u, float vv, float x, float y, GuestPtr<Float4> colour, float alpha) {
    StoreFloat(v + 0, u);
    StoreFloat(v + 4, vv);
    StoreFloat(v + 12, 0.0f);
    StoreFloat(v + 16, x);
    StoreFloat(v + 20, y);
    StoreFloat(v + 24, g_selectionImageData.bandDepth);
    StoreFloat(v + 28, 1.0f);
    StoreFloat(v + 32, colour->x);
    StoreFloat(v + 36, colour->y);
    StoreFloat(v + 40, colour->z);
    StoreFloat(v + 44, alpha);
}

// Spawns this frame's band of sprite `k` over its drift sprite; a band the
// pool cannot give is skipped this frame.
void SpawnBand(GuestPtr<TwinSpriteTask> node, uint32_t k, GuestAddress sprite, uint8_t cell, uint8_t value) {
    const SelectionImageData& d = g_selectionImageData;
    const GuestAddress block = Load32(Load32(node.Address() + 0x0C) + 116);
    if (block == 0) return;
    GuestPtr<framework::TaskNode> band =
        CallRegistered<&framework::SpawnTaskUnderCurrent>(kBandFlags, kBandPriority, d.bandName, 0u, 0u, 0u);
    if (!band) return;
    const GuestAddress b = band.Address();
    const GuestAddress vertices =
        block + (k == 0 ? offsetof(SelectResidentBlock, bandVerticesA) : offsetof(SelectResidentBlock, bandVerticesB));
    Store16(b + 0x12, 8);
    Store16(b + 40, 4);
    Store16(b + 42, 2);
    Store8(b + 110, 1);
    StoreFloat(b + 120, 1.0f);
    Store32(b + 80, 0);
    Store32(b + 84, 2);
    Store16(b + 88, 6);
    Store8(b + 90, 0);
    Store8(b + 91, 1);
    Store32(b + 92, vertices);
    Store32(b + 100, node->spriteSet);
    Store8(b + 104, cell);
    Store8(b + 105, 1);
    Store8(b + 106, 2);
    Store8(b + 107, value);
    Store8(b + 109, 0);
    if (sprite == 0) return;
    GuestStackFrame frame(16 * 6);
    GuestPtr<Float4> base = frame.Alloc<Float4>(), shifted = frame.Alloc<Float4>(), tinted = frame.Alloc<Float4>();
    GuestPtr<Float4> mixed = frame.Alloc<Float4>(), hsv = frame.Alloc<Float4>(), factor = frame.Alloc<Float4>();
    *base = {LoadFloat(sprite + 144), LoadFloat(sprite + 148), LoadFloat(sprite + 152), LoadFloat(sprite + 156)};
    ShiftedColour(shifted, base, hsv);
    *factor = {d.bandTint[0], d.bandTint[1], d.bandTint[2], 1.0f};
    framework::Vec4Mul(tinted, base, factor);
    const float y = LoadFloat(sprite + 116) + LoadFloat(sprite + 132), s = LoadFloat(sprite + 164);
    const float top = y - s * d.bandTop, middle = y + s * d.bandMiddle;
    const float left = k == 0 ? 0.0f : d.bandSecondLeft, right = k == 0 ? d.bandFirstRight : d.screenWidth;
    const float uLeft = k == 0 ? 1.0f : 0.0f, uRight = 1.0f - uLeft;
    if (k == 0) {
        WriteVertex(vertices + 0, uLeft, 0.0f, left, top, shifted, 0.0f);
        framework::Vec4Lerp(mixed, shifted, base, d.bandMixA);
        WriteVertex(vertices + 64, uRight, 0.0f, right, top, mixed, 1.0f);
    } else {
        framework::Vec4Lerp(mixed, shifted, base, d.bandMixB);
        WriteVertex(vertices + 0, uLeft, 0.0f, left, top, mixed, 0.0f);
        WriteVertex(vertices + 64, uRight, 0.0f, right, top, base, 1.0f);
    }
    WriteVertex(vertices + 128, uLeft, d.bandMiddleV, left, middle, tinted, 1.0f);
    WriteVertex(vertices + 192, uRight, d.bandMiddleV, right, middle, tinted, 1.0f);
    WriteVertex(vertices + 256, uLeft, d.bandBottomV, left, d.bandBottomY, base, 0.0f);
    WriteVertex(vertices + 320, uRight, d.bandBottomV, right, d.bandBottomY, base, 0.0f);
}

}  // namespace

void UpdateTwinSpriteTask(GuestPtr<TwinSpriteTask> node) {
    const SelectionImageData& d = g_selectionImageData;
    float f[3];
    for (int k = 0; k < 3; ++k) {
        const float phase = framework::WrapFloat(
            node->phases[k] + CallRegistered<&framework::RandomFloatB>() * d.twinPulseStep + d.twinPulseDrift, 1.0f);
        node->phases[k] = phase;
        f[k] = framework::AngleSin(phase) * d.twinPulseScale + d.twinPulseBase;
    }
    int32_t counter = node->counter + 1;
    if (counter >= kTwinFrames) counter = 0;
    node->counter = counter;
    const int32_t h = counter / 2;
    const int16_t mode = flow::GetGameState()->gameMode;
    const bool bands = mode != flow::kGameModeTeam && mode != flow::kGameModeTeamVersus;
    int32_t j = (h + node->offset) % kTwinCells;
    if (j < 0) j += kTwinCells;
    const int32_t steps[2] = {h, j};
    for (uint32_t k = 0; k < 2; ++k) {
        const GuestAddress sprite = node->sprites[k];
        const uint8_t cell = uint8_t(kFirstCell + steps[k]), value = uint8_t(kFirstValue + steps[k]);
        if (sprite != 0) {
            GuestPtr<DriftElement>(sprite)->spriteNumber = cell;
            GuestPtr<DriftElement>(sprite)->secondNumber = value;
        }
        if (bands) SpawnBand(node, k, sprite, cell, value);
    }
    for (uint32_t k = 0; k < 2; ++k) {
        if (node->sprites[k] == 0) continue;
        GuestPtr<DriftElement> e(node->sprites[k]);
        e->red = node->colour.x * f[0];
        e->green = node->colour.y * f[1];
        e->blue = node->colour.z * f[2];
        e->alpha = 1.0f;
    }
}
GUEST_ROUTINE(UpdateTwinSpriteTask);

void DrawTwinSpriteBands(GuestPtr<TwinSpriteTask> node) {
    const SelectionImageData& d = g_selectionImageData;
    GuestStackFrame frame(16 * 6);
    GuestPtr<Float4> p[4] = {frame.Alloc<Float4>(), frame.Alloc<Float4>(), frame.Alloc<Float4>(),
                             frame.Alloc<Float4>()};
    GuestPtr<Float4> hsv = frame.Alloc<Float4>(), colour = frame.Alloc<Float4>();
    auto rectangle = [&](float top, float bottom) {
        *p[0] = {0.0f, top, d.bandsDepth, 1.0f};
        *p[1] = {d.screenWidth, top, d.bandsDepth, 1.0f};
        *p[2] = {0.0f, bottom, d.bandsDepth, 1.0f};
        *p[3] = {d.screenWidth, bottom, d.bandsDepth, 1.0f};
    };
    auto quad = [&](uint32_t topColour, uint32_t bottomColour, uint32_t mode) {
        CallRegistered<&render::DrawTriangle>(p[0], p[1], p[2], topColour, topColour, bottomColour, mode, 1.0f);
        CallRegistered<&render::DrawTriangle>(p[2], p[1], p[3], bottomColour, topColour, bottomColour, mode, 1.0f);
    };
    rectangle(d.lowerBandTop, d.lowerBandBottom);
    quad(0xFFFFFF00u, 0xFFFFFFFFu, 3);
    framework::RgbToHsv(hsv, node->colour.x, node->colour.y, node->colour.z, node->colour.w);
    framework::HsvToRgba(colour, hsv->x, d.upperBandSaturation, 1.0f, 1.0f);
    framework::Vec4Scale(colour, d.upperBandScale, colour);
    const uint32_t upper = CallRegistered<&framework::PackColourFloat4>(colour);
    rectangle(0.0f, d.upperBandHeight);
    quad(upper, 0x000000FFu, 2);
}
GUEST_ROUTINE(DrawTwinSpriteBands);

}  // namespace game::frontend
