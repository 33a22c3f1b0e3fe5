// The frame pieces the result screens share.
#include "game/frontend/results/result_draw.h"

#include "game/render/debugtext/debug_print.h"
#include "game/frontend/in_match/match_screens.h"
#include "game/frontend/records/records_internal.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/render/draw/immediate_draw.h"
#include "game/text/text_tables.h"

namespace game::frontend {

namespace {}  // namespace

void DrawScreenDimmer() {
    CallRegistered<&render::DrawScreenRectAt>(0.0f, 0.0f, LoadFloat(kResultDimmerDepthAddress),
                                              LoadFloat(kResultScreenWidthAddress),
                                              LoadFloat(kResultScreenHeightAddress), kResultDimmerColour, 1u);
}
GUEST_ROUTINE(DrawScreenDimmer);

void DrawResultTitle(GuestAddress text) {
    CallRegistered<&render::DrawScreenRectAt>(0.0f, LoadFloat(image::kResultBandTop), g_resultDrawImageData.bandDepth,
                                              LoadFloat(kResultScreenWidthAddress), LoadFloat(image::kResultBandHeight),
                                              kResultBandColour, 1u);
    CallRegistered<&render::ResetDebugText>(int32_t{0});
    const double size = LoadDouble(kResultTitleSizeAddress);
    records_detail::PrintAt(LoadFloat(kResultLeftMarginAddress), LoadFloat(image::kResultTitleRow),
                            kResultTitleFormatAddress, kResultTitleColour, size, size, text);
}
GUEST_ROUTINE(DrawResultTitle);

void DrawBlinkingCaption(int32_t frames) {
    if (frames >= kResultCaptionFrames) return;
    const GuestAddress text = CallRegistered<&text::LookupText>(kResultCaptionText, records_detail::Language());
    const double size = LoadDouble(kResultCaptionSizeAddress);
    const int32_t style = (frames & 2) == 0 ? 14 : 2;
    records_detail::PrintAt(LoadFloat(kResultLeftMarginAddress), LoadFloat(image::kResultCaptionRow),
                            image::kResultCaptionFormat, size, size, int32_t{-1}, style, text);
}
GUEST_ROUTINE(DrawBlinkingCaption);

int32_t GetFightersPadWord(int32_t kind) {
    uint32_t offset;
    switch (kind) {
        case 0:
            offset = offsetof(input::PadInputRecord, held);
            break;
        case 1:
            offset = offsetof(input::PadInputRecord, pressed);
            break;
        case 2:
            offset = offsetof(input::PadInputRecord, repeat);
            break;
        default:
            return 0;
    }
    const auto word = [offset](GuestAddress fighter) {
        const int32_t pad = static_cast<int8_t>(Load8(fighter + offsetof(fight::FighterRecord, padNumber)));
        if (pad < 0 || pad > 3) return int32_t{0};
        return static_cast<int32_t>(
            Load32(input::kPadTimeStateAddress + kPadRecordSize * static_cast<uint32_t>(pad) + offset));
    };
    const int32_t a = word(fight::kFighterRecord0Address), b = word(fight::kFighterRecord1Address);
    return b > a ? b : a;
}
GUEST_ROUTINE(GetFightersPadWord);

}  // namespace game::frontend
