// The character count screen of game mode 6: its cells and its finished flag.
#include "game/framework/debugtext/debug_text.h"
#include "game/framework/math_routines.h"
#include "game/frontend/mode_screens.h"
#include "game/frontend/result_screens.h"
#include "game/render/immediate_draw.h"
#include "game/sound/sound_requests.h"

namespace game::frontend {

namespace {

float F(GuestAddress address) { return LoadFloat(address); }

}  // namespace

uint32_t IsCharacterCountScreenFinished() { return Load8(kCountScreenFinishedAddress); }
GUEST_ROUTINE_AT(0x821ABE30, IsCharacterCountScreenFinished);

void DrawCharacterCountCell(int32_t column, int32_t row, int32_t index) {
    const int32_t count = static_cast<int32_t>(Load32(kCountScreenCountAddress));
    // The slot arrays hold 24 cells: an index past them is not read.
    if (index > count - 1 || index < 0 || index >= static_cast<int32_t>(kCountScreenCells)) return;
    const float dx = F(kCountColumnStepAddress), dy = F(kCountRowStepAddress);
    const float cx = F(kCountCellBaseXAddress) + static_cast<float>(column) * dx;
    const float cy = F(kCountCellBaseYAddress) + static_cast<float>(row) * dy;
    const float s = F(kCountIconHalfSizeAddress), side = F(kCountCellSideAddress);

    GuestStackFrame frame(64);
    const GuestPtr<framework::Float4> corner(frame.Take(16, 16));
    const framework::FloatPtr width(frame.Take(4, 4));
    *width = side;
    CallRegistered<&framework::ScaleScreenPositionXyz>(64u, corner, cx - s, cy - s, F(kCountCellDepthAddress), width);
    CallRegistered<&render::DrawScreenRectXY>(corner, static_cast<float>(*width), side, 0x00000080u, 0u);

    const uint32_t slot = static_cast<uint32_t>(index);
    const GuestAddress icon = Load32(kCountScreenIconsAddress + 4 * slot);
    if (icon != 0) Store8(icon + offsetof(ScreenIconTask, sprite) + offsetof(ScreenIconSprite, display), 1);

    const uint32_t character = Load32(kCountScreenIdsAddress + 4 * slot);
    uint32_t shown = character < 256 ? Load16(kCharacterCountsAddress + 2 * character) : 0u;
    if (shown >= 1000) shown = 999;
    const GuestAddress args = frame.Take(16, 8);
    Store64(args, 0);
    Store64(args + 8, shown);
    CallRegistered<&framework::DebugPrintAtCounted>(F(kCountTextBaseXAddress) + static_cast<float>(column) * dx,
                                                    F(kCountTextBaseYAddress) + static_cast<float>(row) * dy,
                                                    kCountCellFormatAddress, args, 2u);

    const GuestAddress sound = kCountScreenSoundsAddress + 4 * slot;
    if (Load32(sound) == 0) {
        CallRegistered<&sound::PlaySoundEffect>(kCountCellSound, 0.0f);
        Store32(sound, 1);
    }
}
GUEST_ROUTINE_AT(0x821ABE40, DrawCharacterCountCell);

}  // namespace game::frontend
