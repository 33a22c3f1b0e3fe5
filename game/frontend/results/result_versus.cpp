// The versus result screen of the two-player flow: both fighters' name boxes
// and counts, the shared count, and the winner's count blinking.
#include "game/frontend/results/result_versus.h"

#include <cmath>

#include "game/render/debugtext/debug_text.h"
#include "game/framework/math/math_routines.h"
#include "game/frontend/records/records_internal.h"
#include "game/frontend/results/result_draw.h"
#include "game/frontend/results/result_internal.h"
#include "game/frontend/results/result_screens.h"
#include "game/frontend/results/result_widgets.h"
#include "game/frontend/selection/selection_screen.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/render/draw/immediate_draw.h"
#include "game/text/text_tables.h"
#include "standins/crt/format.h"

namespace game::frontend {

namespace {

using framework::Float4;

GuestAddress Text(uint32_t id) { return CallRegistered<&text::LookupText>(id, records_detail::Language()); }

GuestPtr<fight::FighterRecord> Fighter(int side) {
    return GuestPtr<fight::FighterRecord>(side == 0 ? fight::kFighterRecord0Address : fight::kFighterRecord1Address);
}

uint32_t Shown(uint32_t count) { return count > 999 ? 999u : count; }

void DrawHeadingBacking() {
    GuestStackFrame frame(kVersusHeadingTextSize + 16);
    const GuestAddress buffer = frame.Take(kVersusHeadingTextSize, 8);
    crt::sprintf(buffer, kVersusHeadingTextSize, kVersusMeasureFormatAddress, Text(kVersusHeadingText));
    const auto extent = records_detail::Measure(buffer);
    const float width = LoadFloat(kResultScreenWidthAddress), slant = LoadFloat(kVersusPolygonSlantAddress);
    const double d = static_cast<double>(width - extent.w);
    const float left = static_cast<float>(0.5 * d);
    const float right = static_cast<float>(-std::fma(0.5, d, -static_cast<double>(width)));
    const float yTop = LoadFloat(image::kVersusHeadingY);
    const float yBottom =
        LoadFloat(image::kVersusPolygonBaseY) + 0.5f * extent.h - LoadFloat(image::kVersusPolygonOffsetY);
    const float z = LoadFloat(kVersusPolygonDepthAddress);
    result_detail::DrawCaptionBacking(
        {static_cast<float>(std::fma(0.5, d, -static_cast<double>(slant))), right, left, slant + right}, yTop, yBottom,
        z);
}

void DrawNameBox(int side, float x, int32_t verticalMode) {
    const GuestPtr<fight::FighterRecord> f = Fighter(side);
    GuestStackFrame frame(16);
    const GuestAddress at = frame.Take(8, 8);
    StoreFloat(at, x);
    StoreFloat(at + 4, LoadFloat(image::kVersusNameBoxY));
    CallRegistered<&DrawCharacterNameBox>(
        static_cast<int32_t>(static_cast<int16_t>(Load16(f.Address() + kFighterCharacterOffset))),
        static_cast<int32_t>(static_cast<int16_t>(Load16(f.Address() + kFighterVariantOffset))),
        static_cast<int32_t>(static_cast<int16_t>(Load16(f.Address() + kFighterCostumeOffset))), at,
        static_cast<uint32_t>(side), verticalMode);
}

void DrawFighterCount(int side, float x, uint32_t colour) {
    records_detail::PrintAt(x, LoadFloat(image::kVersusCountHeadingY), image::kSummaryHeadingFormat, int32_t{-1},
                            Text(side == 0 ? kVersusSideTextA : kVersusSideTextB));
    const uint32_t count = Shown(Load16(Fighter(side).Address() + kFighterVersusCountOffset));
    const float shift = count < 10 ? 0.0f : LoadFloat(image::kVersusTwoDigitShift);
    records_detail::PrintAt(x + shift, LoadFloat(image::kVersusCountValueY), image::kVersusCountFormat, int32_t{-1},
                            colour, shift, count);
}

}  // namespace

void VersusResultScreenStartEntry(GuestPtr<framework::TaskNode>) { SetUpTwoFighterResult(); }
GUEST_ROUTINE_AT(0x821AF1D8, VersusResultScreenStartEntry);

void VersusResultScreenUpdateEntry(GuestPtr<framework::TaskNode> task) { UpdateVersusResultScreen(task); }
GUEST_ROUTINE_AT(0x821AF1E0, VersusResultScreenUpdateEntry);

void UpdateVersusResultScreen(GuestPtr<framework::TaskNode> task) {
    const int32_t n = static_cast<int32_t>(task->word44);
    const int32_t v = static_cast<int32_t>(Load32(kResultTitleWordAddress)) == 1 ? 1 : 0;
    CallRegistered<&DrawScreenDimmer>();
    CallRegistered<&DrawResultTitle>(Text(v == 1 ? 0x07000085u : 0x07000084u));
    const float width = LoadFloat(kResultScreenWidthAddress);
    CallRegistered<&render::DrawScreenRectAt>(0.0f, LoadFloat(image::kVersusBandY), LoadFloat(kVersusBandDepthAddress),
                                              width, LoadFloat(image::kVersusBandHeight), 0x00008040u, 1u);
    const float margin = LoadFloat(kResultLeftMarginAddress);
    records_detail::PrintAt(margin, LoadFloat(image::kVersusHeadingY), image::kSummaryHeadingFormat, int32_t{-1},
                            Text(kVersusHeadingText));
    DrawHeadingBacking();
    DrawNameBox(0, LoadFloat(kVersusNameBoxAXAddress), v);
    DrawNameBox(1, LoadFloat(kVersusNameBoxBXAddress), v);

    uint32_t colour[3] = {kTallyColour, kTallyColour, kTallyColour};  // side 0, side 1, shared
    if ((n & 2) != 0) {
        const int8_t winner = static_cast<int8_t>(Load8(kWinningSideAddress));
        if (winner == 0 || winner == 1) colour[winner] = kTallyBlinkColour;
        if (winner == -1) colour[2] = kTallyBlinkColour;
    }
    DrawFighterCount(0, LoadFloat(image::kVersusCountAX), colour[0]);
    DrawFighterCount(1, LoadFloat(image::kVersusCountBX), colour[1]);

    records_detail::PrintAt(margin, LoadFloat(image::kVersusSharedHeadingY), image::kSummaryHeadingFormat, int32_t{-1},
                            Text(kSharedTallyText));
    const uint32_t shared = Shown(Load32(kVersusSharedCountAddress));
    const float shift = shared < 10 ? 0.0f : LoadFloat(kVersusSharedShiftAddress);
    const double k = LoadDouble(kVersusSharedScaleAddress);
    records_detail::PrintAt(margin + shift, LoadFloat(image::kVersusSharedValueY), image::kVersusSharedFormat,
                            int32_t{-1}, colour[2], k, k, shift, shared);
    Store8(kVersusFinishedAddress, 1);
    task->word44 = task->word44 + 1u;
}
GUEST_ROUTINE_AT(0x821AF330, UpdateVersusResultScreen);

void SetUpTwoFighterResult() {
    const TwoFighterResultImageData& k = g_twoFighterResultImageData;
    GuestStackFrame frame(32);
    const GuestPtr<Float4> at(frame.Take(16, 16));
    for (int side = 0; side < 2; ++side) {
        const GuestAddress f = Fighter(side).Address();
        const int32_t icon = result_detail::IconOf(static_cast<int16_t>(Load16(f + kFighterCharacterOffset)),
                                                   static_cast<int16_t>(Load16(f + kFighterVariantOffset)));
        *at = Float4{k.x[side], k.y, k.z, 1.0f};
        CallRegistered<&SpawnScreenIconTask>(at, 0u, 0u, Load32(kIconTextureSetWordAddress),
                                             static_cast<uint32_t>(icon), 2u, 1u, int32_t{7}, k.halfWidth, k.halfHeight,
                                             k.extent);
    }
    Store8(kVersusFinishedAddress, 0);
}
GUEST_ROUTINE(SetUpTwoFighterResult);

}  // namespace game::frontend
