// What the galleries share: the controlling player's pad words, the dark
// title band that fades out to the right, and float positions passed to the
// variadic debug printers.
#pragma once

#include <cstdint>
#include <cstring>

#include "game/framework/math/math_routines.h"
#include "game/input/pad_state.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"
#include "guest/kit.h"

namespace game::frontend {

// The pressed and repeat words of the controlling player's pad; both 0
// without a controlling player.
inline void ControllingPadWords(uint32_t& pressed, uint32_t& repeat) {
    pressed = 0;
    repeat = 0;
    const GuestAddress player = flow::GetGameState()->controllingPlayer;
    if (player == 0) return;
    const uint32_t pad = Load8(player + flow::kFighterPadOffset);
    if (pad >= input::kPadSlotCount) return;
    const input::PadInputRecord& r = input::PadTime()->input.slots[pad];
    pressed = r.pressed;
    repeat = r.repeat;
}

// A double's bits, as a variadic printer takes a floating-point argument.
inline uint64_t DoubleBits(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// A six-vertex black band from x 0 over `middleX` to `rightX` between `topY`
// and `bottomY`: the left and middle vertices at `alpha`, the right ones at
// 0.0. The vertices are built on the host and copied to the stack whole
// (every byte of both arrays is written).
inline void DrawFadingBand(float middleX, float rightX, float topY, float bottomY, float z, float alpha) {
    framework::Float4 positions[6], colours[6];
    const float xs[6] = {0.0f, 0.0f, middleX, middleX, rightX, rightX};
    const float ys[6] = {topY, bottomY, topY, bottomY, topY, bottomY};
    for (uint32_t v = 0; v < 6; ++v) {
        positions[v] = framework::Float4{xs[v], ys[v], z, 1.0f};
        colours[v] = framework::Float4{0.0f, 0.0f, 0.0f, v < 4 ? alpha : 0.0f};
    }
    GuestStackFrame frame(sizeof positions + sizeof colours);
    const GuestPtr<framework::Float4> guestPositions(frame.TakeCopy(positions, sizeof positions, 16));
    const GuestPtr<framework::Float4> guestColours(frame.TakeCopy(colours, sizeof colours, 16));
    CallRegistered<&render::DrawPolygonFloatColours>(6, guestPositions, guestColours, 1u, 1.0f);
}

}  // namespace game::frontend
