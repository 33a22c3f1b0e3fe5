// The character count screen of game mode 6: its cells and its finished flag.
#include "game/framework/debugtext/debug_text.h"
#include <cstring>

#include "game/framework/math_routines.h"
#include "game/frontend/mode_screens.h"
#include "game/frontend/selection_screen.h"
#include "game/progress/achievements.h"
#include "game/frontend/result_screens.h"
#include "game/render/immediate_draw.h"
#include "game/sound/sound_requests.h"

namespace game::frontend {

namespace {

float F(GuestAddress address) { return LoadFloat(address); }

int32_t IconOf(int32_t id, int32_t variant) {
    const int32_t icon = CallRegistered<&GetIdListEntry>(id, variant);
    return icon == -1 ? CallRegistered<&GetIdListEntry>(int32_t{0}, int32_t{0}) : icon;
}

GuestAddress SpawnCountIcon(GuestPtr<framework::Float4> at, float x, float y, float z, int32_t icon,
                            uint32_t display) {
    *at = framework::Float4{x, y, z, 1.0f};
    const float s = F(kCountIconHalfSizeAddress);
    return CallRegistered<&SpawnScreenIconTask>(at, 0u, 0u, Load32(kIconTextureSetWordAddress),
                                                static_cast<uint32_t>(icon), 2u, display, int32_t{7}, s, s, 1.0f);
}

}  // namespace

void StartCharacterCountScreen() {
    std::memset(HostPtr(kCountScreenIconsAddress), 0, 128);
    std::memset(HostPtr(kCountScreenSoundsAddress), 0, 100);
    std::memset(HostPtr(kCountScreenIdsAddress), 0, 100);
    Store32(kCountScreenCountAddress, 0);
    float x = F(kCountFirstIconXAddress), y = F(kCountFirstIconYAddress);
    const float z = F(kCountIconDepthAddress);
    GuestStackFrame frame(64);
    const GuestPtr<framework::Float4> at(frame.Take(16, 16));
    uint32_t k = 1, n = 0;
    for (uint32_t e = 0; e < kCharacterNameCount; ++e) {
        const int32_t id = static_cast<int8_t>(Load8(kCountedCharacterTableAddress + kCharacterNameEntrySize * e));
        if (Load16(kCharacterCountsAddress + 2 * static_cast<uint32_t>(id)) == 0) continue;
        Store32(kCountScreenIdsAddress + 4 * n, static_cast<uint32_t>(id));
        Store32(kCountScreenIconsAddress + 4 * n, SpawnCountIcon(at, x, y, z, IconOf(id, 0), 0u));
        Store32(kCountScreenCountAddress, ++n);
        x += F(kCountColumnStepAddress);
        if (k % 8 == 0) {
            x -= F(kCountRowRewindAddress);
            y += F(kCountRowStepAddress);
        }
        ++k;
    }
    const GuestAddress fighter = Load32(kControllingFighterWordAddress);
    if (fighter != 0) {
        const int32_t icon = IconOf(static_cast<int16_t>(Load16(fighter + kFighterCharacterOffset)),
                                    static_cast<int16_t>(Load16(fighter + kFighterVariantOffset)));
        Store32(kCountScreenPlayerIconAddress,
                SpawnCountIcon(at, F(kCountPlayerIconXAddress), F(kCountPlayerIconYAddress), z, icon, 1u));
    }
    if (static_cast<int32_t>(Load32(kModeSubModeWordAddress)) == 9) {
        const GuestAddress condition = frame.Alloc<progress::AchievementCondition>().Address();
        CallRegistered<&progress::ConstructAchievementCondition7>(condition);
        CallRegistered<&progress::TryAwardAchievement>(condition, kCountScreenCountAddress);
        Store32(condition, progress::ConditionTableOf(7));
        CallRegistered<&progress::DeleteAchievementCondition>(condition, 0u);
    }
    Store8(kCountScreenFinishedAddress, 0);
}
GUEST_ROUTINE_AT(0x821ABBF0, StartCharacterCountScreen);

void CharacterCountScreenStartEntry(GuestPtr<framework::TaskNode>) { StartCharacterCountScreen(); }
GUEST_ROUTINE_AT(0x821ABB88, CharacterCountScreenStartEntry);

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
