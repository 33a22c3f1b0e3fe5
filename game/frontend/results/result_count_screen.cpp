// The character count screen of game mode 6: its start, cells, frame and finished flag.
#include "game/frontend/results/result_count_screen.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "game/render/debugtext/debug_print.h"
#include "game/framework/game_state_fields.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_screen.h"
#include "game/frontend/records/records_internal.h"
#include "game/frontend/results/result_draw.h"
#include "game/frontend/results/result_internal.h"
#include "game/frontend/results/result_screens.h"
#include "game/frontend/results/result_widgets.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/records/image_constants.h"
#include "game/progress/unlocks/achievements.h"
#include "game/records/vectors.h"
#include "game/render/draw/immediate_draw.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_tables.h"
#include "standins/crt/format.h"

namespace game::frontend {

namespace {

using result_detail::IconOf;

GuestAddress SpawnCountIcon(GuestPtr<framework::Float4> at, float x, float y, float z, int32_t icon, uint32_t display) {
    *at = framework::Float4{x, y, z, 1.0f};
    const float s = LoadFloat(kCountIconHalfSizeAddress);
    return CallRegistered<&SpawnScreenIconTask>(at, 0u, 0u, Load32(kIconTextureSetWordAddress),
                                                static_cast<uint32_t>(icon), 2u, display, int32_t{7}, s, s, 1.0f);
}

}  // namespace

GuestAddress DestroyModeSixCondition7(GuestAddress condition, uint32_t flags) {
    Store32(condition, progress::AchievementClassTable(7));
    return CallRegistered<&progress::DeleteAchievementCondition>(condition, flags);
}
GUEST_ROUTINE(DestroyModeSixCondition7);

void CharacterCountScreenStartEntry(GuestPtr<framework::TaskNode>) { StartCharacterCountScreen(); }
GUEST_ROUTINE_AT(0x821ABB88, CharacterCountScreenStartEntry);

void CharacterCountScreenUpdateEntry(GuestPtr<framework::TaskNode> task) { UpdateCharacterCountScreen(task); }
GUEST_ROUTINE_AT(0x821ABB90, CharacterCountScreenUpdateEntry);

void StartCharacterCountScreen() {
    std::memset(HostPtr(kCountScreenIconsAddress), 0, 128);
    std::memset(HostPtr(kCountScreenSoundsAddress), 0, 100);
    std::memset(HostPtr(kCountScreenIdsAddress), 0, 100);
    Store32(kCountScreenCountAddress, 0);
    float x = LoadFloat(kCountFirstIconXAddress), y = LoadFloat(image::kCountFirstIconY);
    const float z = LoadFloat(kCountIconDepthAddress);
    GuestStackFrame frame(64);
    const GuestPtr<framework::Float4> at(frame.Take(16, 16));
    uint32_t k = 1, n = 0;
    for (uint32_t e = 0; e < kCharacterNameCount; ++e) {
        const int32_t id = static_cast<int8_t>(Load8(kCountedCharacterTableAddress + kCharacterNameEntrySize * e));
        if (Load16(kCharacterCountsAddress + 2 * static_cast<uint32_t>(id)) == 0) continue;
        Store32(kCountScreenIdsAddress + 4 * n, static_cast<uint32_t>(id));
        Store32(kCountScreenIconsAddress + 4 * n, SpawnCountIcon(at, x, y, z, IconOf(id, 0), 0u));
        Store32(kCountScreenCountAddress, ++n);
        x += LoadFloat(image::kCountColumnStep);
        if (k % 8 == 0) {
            x -= LoadFloat(image::kCountRowRewind);
            y += LoadFloat(image::kCountRowStep);
        }
        ++k;
    }
    const GuestAddress fighter = Load32(kControllingFighterWordAddress);
    if (fighter != 0) {
        const int32_t icon = IconOf(static_cast<int16_t>(Load16(fighter + kFighterCharacterOffset)),
                                    static_cast<int16_t>(Load16(fighter + kFighterVariantOffset)));
        Store32(kCountScreenPlayerIconAddress, SpawnCountIcon(at, LoadFloat(image::kCountPlayerIconX),
                                                              LoadFloat(image::kCountPlayerIconY), z, icon, 1u));
    }
    if (static_cast<int32_t>(Load32(kModeSubModeWordAddress)) == 9) {
        const GuestAddress condition = frame.Alloc<progress::AchievementCondition>().Address();
        CallRegistered<&progress::ConstructAchievementCondition7>(condition);
        CallRegistered<&progress::TryAwardAchievement>(condition, kCountScreenCountAddress);
        CallRegistered<&DestroyModeSixCondition7>(condition, 0u);
    }
    Store8(kCountScreenFinishedAddress, 0);
}
GUEST_ROUTINE_AT(0x821ABBF0, StartCharacterCountScreen);

uint32_t IsCharacterCountScreenFinished() { return Load8(kCountScreenFinishedAddress); }
GUEST_ROUTINE_AT(0x821ABE30, IsCharacterCountScreenFinished);

void DrawCharacterCountCell(int32_t column, int32_t row, int32_t index) {
    const int32_t count = static_cast<int32_t>(Load32(kCountScreenCountAddress));
    // The slot arrays hold 24 cells: an index past them is not read.
    if (index > count - 1 || index < 0 || index >= static_cast<int32_t>(kCountScreenCells)) return;
    const float dx = LoadFloat(image::kCountColumnStep), dy = LoadFloat(image::kCountRowStep);
    const float cx = LoadFloat(kCountCellBaseXAddress) + static_cast<float>(column) * dx;
    const float cy = LoadFloat(image::kCountCellBaseY) + static_cast<float>(row) * dy;
    const float s = LoadFloat(kCountIconHalfSizeAddress), side = LoadFloat(kCountCellSideAddress);

    GuestStackFrame frame(64);
    const GuestPtr<framework::Float4> corner(frame.Take(16, 16));
    const framework::FloatPtr width(frame.Take(4, 4));
    *width = side;
    CallRegistered<&framework::ScaleScreenPositionXyz>(64u, corner, cx - s, cy - s, LoadFloat(kCountCellDepthAddress),
                                                       width);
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
    CallRegistered<&render::DebugPrintAtCounted>(LoadFloat(kCountTextBaseXAddress) + static_cast<float>(column) * dx,
                                                 LoadFloat(image::kCountTextBaseY) + static_cast<float>(row) * dy,
                                                 image::kCountCellFormat, args, 2u);

    const GuestAddress sound = kCountScreenSoundsAddress + 4 * slot;
    if (Load32(sound) == 0) {
        CallRegistered<&sound::PlaySoundEffect>(kCountCellSound, 0.0f);
        Store32(sound, 1);
    }
}
GUEST_ROUTINE_AT(0x821ABE40, DrawCharacterCountCell);

namespace {

int32_t FighterWord(GuestAddress fighter, uint32_t offset) {
    return fighter ? static_cast<int32_t>(Load32(fighter + offset)) : 0;
}

int32_t FighterShort(GuestAddress fighter, uint32_t offset) {
    return fighter ? static_cast<int16_t>(Load16(fighter + offset)) : 0;
}

// The total and ratio lines with their backing, sound 26 the first time.
void DrawCountTotals(GuestAddress fighter) {
    uint32_t sum = 0;
    for (uint32_t e = 0; e < kCharacterNameCount; ++e) {
        const int32_t id = static_cast<int8_t>(Load8(kCountedCharacterTableAddress + kCharacterNameEntrySize * e));
        sum += Load16(kCharacterCountsAddress + 2 * static_cast<uint32_t>(id));
    }
    const uint32_t total = sum >= 100000 ? 99999u : sum;
    const int32_t language = records_detail::Language();

    GuestStackFrame frame(kCountTotalTextSize + 128);
    const GuestAddress buffer = frame.Take(kCountTotalTextSize, 8);
    crt::sprintf(buffer, kCountTotalTextSize, image::kCountTotalTextFormat,
                 CallRegistered<&text::LookupText>(kCountTotalText, language), total);
    const double k = LoadDouble(kCountTotalHeightScaleAddress);
    const auto extent =
        records_detail::Measure(image::kCountTotalLineFormat, buffer, int32_t{-1}, k, k, 0x00A08050u, int32_t{-1});
    const float s0 = LoadFloat(kCountTotalScaleAddress), wMax = LoadFloat(image::kCountTotalMaxWidth);
    float w = extent.w, s = s0;
    const float h = extent.h;
    if (w > wMax) {
        s = (s0 / w) * wMax;
        w = wMax;
    }
    const float x = LoadFloat(image::kCountTotalX);
    records_detail::PrintAt(x, LoadFloat(image::kCountTotalY), image::kCountTotalLineFormat, buffer, int32_t{-1}, s, k,
                            0x00A08050u, int32_t{-1});

    const float cw = std::min(s0 * w, LoadFloat(image::kCountBackingCap));
    const float half = 0.5f * cw, left = x - half, right = x + half, slant = LoadFloat(kCountBackingSlantAddress);
    const double yb = LoadDouble(image::kCountBackingBaseY), e = LoadDouble(image::kCountBackingOffsetY);
    const float yTop = static_cast<float>(yb + 0.5 * s0 * h - e);
    const float yBottom = static_cast<float>(yb + 0.5 * h + 0.5 * s0 * h - e);
    const float z = LoadFloat(kCountCellDepthAddress);
    result_detail::DrawCaptionBacking({left - slant, right, left, right + slant}, yTop, yBottom, z);

    const GuestPtr<framework::Float4> corner(frame.Take(16, 16));
    *corner = framework::Float4{left - LoadFloat(kCountBackingInsetAAddress) - LoadFloat(kCountBackingInsetBAddress),
                                LoadFloat(kCountNameBoxYAddress), LoadFloat(kCountBackingDepthAddress), 1.0f};
    CallRegistered<&render::DrawScreenRectXY>(corner, cw + LoadFloat(kCountBackingExtraWidthAddress),
                                              LoadFloat(kCountBackingHeightAddress), 0x00008040u, 0u);

    // A divisor of 0 gives 0. The product and quotient are taken wide and
    // held to the word, so a large record value cannot wrap or trap.
    int32_t ratio = 99;
    if (FighterWord(fighter, kFighterRatioCapOffset) == 0) {
        const int64_t divisor = FighterWord(fighter, kFighterRatioDivisorOffset);
        const int64_t dividend = 100 * int64_t{FighterWord(fighter, kFighterRatioDividendOffset)};
        ratio = divisor == 0 ? 0 : static_cast<int32_t>(std::clamp<int64_t>(dividend / divisor, INT32_MIN, INT32_MAX));
    }
    const double r = LoadDouble(kCountRatioScaleAddress);
    records_detail::PrintAt(x, LoadFloat(image::kCountRatioY), image::kCountRatioFormat, 0xFFFF00FFu, r, r,
                            CallRegistered<&text::LookupText>(kCountRatioText, language),
                            FighterWord(fighter, kFighterRatioValueAOffset),
                            FighterWord(fighter, kFighterRatioValueBOffset), ratio);

    const GuestAddress sound = kCountScreenSoundsAddress + 4 * kCountScreenCells;
    if (Load32(sound) == 0) {
        CallRegistered<&sound::PlaySoundEffect>(kCountTotalSound, 0.0f);
        Store32(sound, 1);
    }
    Store8(kCountScreenFinishedAddress, 1);
}

}  // namespace

void UpdateCharacterCountScreen(GuestPtr<framework::TaskNode> task) {
    const int32_t n = static_cast<int32_t>(task->word44);
    const int32_t subMode = static_cast<int32_t>(Load32(kModeSubModeWordAddress));
    const int32_t language = records_detail::Language();
    CallRegistered<&DrawScreenDimmer>();
    CallRegistered<&DrawResultTitle>(
        CallRegistered<&text::LookupText>(subMode == 7 ? kCountTitleText : kCountOtherTitleText, language));
    if (subMode >= 8 && subMode <= 10) {
        const double k = LoadDouble(image::kCountSubCaptionScale);
        records_detail::PrintAt(
            LoadFloat(kCountSubCaptionXAddress), LoadFloat(image::kCountSubCaptionY), kCountSubCaptionFormatAddress,
            0xFF0000FFu, k, k,
            CallRegistered<&text::LookupText>(0x01000014u + static_cast<uint32_t>(subMode - 8), language));
    }
    const GuestAddress fighter = Load32(kControllingFighterWordAddress);
    if (fighter != 0) {
        GuestStackFrame frame(16);
        const GuestAddress at = frame.Take(8, 8);
        StoreFloat(at, LoadFloat(kCountNameBoxXAddress));
        StoreFloat(at + 4, LoadFloat(kCountNameBoxYAddress));
        CallRegistered<&DrawCharacterNameBox>(
            FighterShort(fighter, kFighterCharacterOffset), FighterShort(fighter, kFighterVariantOffset),
            FighterShort(fighter, kFighterCostumeOffset), at, 1u, int32_t{subMode == 7 ? 0 : 1});
    }
    if (CallRegistered<&framework::IsPlayerRanked>() == 1) CallRegistered<&DrawBlinkingCaption>(n);
    for (int32_t i = 0; i < static_cast<int32_t>(kCountScreenCells); ++i) {
        if (n >= 61 + 7 * i) CallRegistered<&DrawCharacterCountCell>(i % 8, i / 8, i);
    }
    const int64_t count = static_cast<int32_t>(Load32(kCountScreenCountAddress));
    if (int64_t{n} > 7 * count + 70) DrawCountTotals(fighter);
    task->word44 = task->word44 + 1u;
}
GUEST_ROUTINE_AT(0x821ABFD0, UpdateCharacterCountScreen);

}  // namespace game::frontend
