// The result task's frame: the booked result of a grid or menu fight shown
// and counted up, the fanfare of a band change and the return of the stage
// music.
#include "game/frontend/results/grid_result_task.h"

#include "game/render/debugtext/debug_print.h"
#include "game/frontend/grid/grid_pages.h"

#include <algorithm>
#include <cmath>

#include "game/render/debugtext/debug_text.h"
#include "game/framework/task.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/page_texts.h"
#include "game/frontend/menus/markup_text.h"
#include "game/frontend/menus/menu_drawing.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/settings/item_marks.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/game_state.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"
#include "guest/machine.h"
#include "game/frontend/pages/cell_queries.h"
#include "game/sound/music.h"

namespace game::frontend {

namespace {

int32_t Language() { return flow::GetGameState()->textLanguage; }
// A frame count of the image over the speed factor.
int32_t T(float frames) { return ConvertToS32Saturating(frames / input::PadTime()->frameStepFactor); }

struct KindRow {
    int32_t wait, argument;
    GuestAddress first, second;
};
// By result kind 0..4 (3 the band change).
constexpr KindRow kKinds[5] = {{210, 8, image::kGridResultKind0First, image::kGridResultKind0Second},
                               {210, 2, image::kGridResultKind0First, image::kGridResultKind1Second},
                               {420, 14, image::kGridResultKind2First, image::kGridResultKind2Second},
                               {180, 14, image::kGridResultKind3First, image::kAt82003C1B},
                               {240, 8, image::kGridResultKind4First, image::kAt82003C1B}};

enum : uint32_t { kWait = 0, kCount = 1, kBandLabel = 2, kHold = 3, kMusicReturn = 4 };
constexpr int32_t kModeFourCounter = 10000;
constexpr int32_t kCountCut = 601;
constexpr uint32_t kWhite = 0xFFFFFFFFu, kHighlight = 0xFFFF00FFu;
constexpr int32_t kBandRows = 101;

void Print(GuestAddress format, uint32_t value) {
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), format, value);
}

void DrawFrameAt(float x, float y, float width) {
    DrawRectOutline(x, y, LoadFloat(image::kAt8200729C), width, LoadFloat(image::kAt82006808), 0xFFFFFFFFu);
}

void DrawGrowthMark(GuestAddress firstDouble) {
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), image::kGrowthMarkFormat, Load64(firstDouble),
                    Load64(image::kCaptionAY), kHighlight, Load64(image::kAt82009ED0),
                    Load64(image::kCountSubCaptionScale));
}

void Draw(GuestPtr<GridResultTask> task) {
    const FrontEndState& s = *FrontEndStateBlock();
    PrintDebugHeaderLine();
    if (s.gridSource == 0 || IsCursorEntryFlagged() != 0) DrawPageInfoTexts(4, 0, 0);
    const int32_t k = task->result;
    const KindRow& row = kKinds[k >= 0 && k < 5 ? k : 0];
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrintAt), LoadFloat(image::kAt82003D10),
                    LoadFloat(image::kAt82007034), image::kGridResultCaptionFormat, row.argument, row.first);
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrintAt), LoadFloat(image::kAt82003D10),
                    LoadFloat(image::kAt8200A260), image::kGridResultCaptionFormat, row.argument, row.second);
    Print(image::kGridResultClearFormat, 0);
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), image::kAt8200A314, Load64(image::kHeaderLineValue));
    DrawRectOutline(LoadFloat(image::kGridResultLeftX), LoadFloat(image::kGridResultOutlineY),
                    LoadFloat(image::kAt8200729C), LoadFloat(image::kGridResultOutlineWidth),
                    LoadFloat(image::kAt82006808), 0xFFFFFFFFu);
    Print(image::kColourFormat, kWhite);
    CallGuest<float>(GUEST_ADDRESS_OF(text::DrawTextLinesRight), LoadFloat(image::kGridResultRightX),
                     LoadFloat(image::kClipBottom), text::LookupText(0x08000036, Language()));

    // The band of the points shown: the first whose limit lies above them.
    Print(image::kAt8200A2F4, kHighlight);
    const int32_t shown = task->pointsBefore;
    int32_t band = 1;
    uint32_t result = Load32(kBandResultsAddress + 8), limit = Load32(kBandResultsAddress + 8);  // band 1's result
    for (int32_t m = 0; m < kBandRows; ++m) {
        const uint32_t l = Load32(kBandLimitsAddress + 8 * static_cast<uint32_t>(m));
        if (static_cast<int32_t>(l) > shown) {
            band = m;
            result = Load32(kBandResultsAddress + 8 * static_cast<uint32_t>(m));
            limit = l;
            break;
        }
    }
    CallGuest<float>(GUEST_ADDRESS_OF(text::DrawTextLinesAt), LoadFloat(image::kGridResultTitleX),
                     LoadFloat(image::kGridResultTitleY), image::kGridResultTitleFormat,
                     text::LookupText(0x08000037, Language()), band, result, limit);

    DrawFrameAt(LoadFloat(image::kGridResultLeftX), LoadFloat(image::kGridResultFrameY),
                LoadFloat(image::kGridResultFrameWidth));
    Print(image::kColourFormat, kWhite);
    CallGuest<float>(GUEST_ADDRESS_OF(text::DrawTextLinesRight), LoadFloat(image::kGridResultRightX),
                     LoadFloat(image::kGridResultLineY), text::LookupText(0x08000038, Language()));
    DrawFundsAmount(LoadFloat(image::kAt82007034), LoadFloat(image::kAt820079C0), task->pointsBefore);
    if (task->points > 0) DrawGrowthMark(image::kPointsGrowthMarkX);

    DrawFrameAt(LoadFloat(image::kHighlightWidth), LoadFloat(image::kGridResultFrameY),
                LoadFloat(image::kGridResultFrameWidth));
    Print(image::kColourFormat, kWhite);
    CallGuest<float>(GUEST_ADDRESS_OF(text::DrawTextLinesRight), LoadFloat(image::kGridResultFundsLabelX),
                     LoadFloat(image::kGridResultLineY), text::LookupText(0x08000039, Language()));
    DrawFundsAmount(LoadFloat(image::kGridResultFundsX), LoadFloat(image::kAt820079C0), task->currencyBefore);
    if (task->currency > 0) DrawGrowthMark(image::kFundsGrowthMarkX);

    const int32_t slot = task->unlockedSlot;
    if (slot >= 0 && progress::GetSlotStatus(slot, 0) == 0) {
        Print(image::kColourFormat, (input::PadTime()->frameCounter & 4) != 0 ? kHighlight : kWhite);
        CallGuest<float>(GUEST_ADDRESS_OF(text::DrawTextLinesAt), LoadFloat(image::kAt82003D10),
                         LoadFloat(image::kLeaveBoxX), text::LookupText(0x0800003A, Language()));
    }
}

// Departure: a count's length: the square root of the amount within the image's two
// bounds, at least 1 (the console divided by a length of 0 when the lower
// bound was below 1).
int32_t CountLength(int32_t amount) {
    const float length = std::clamp(std::sqrt(std::fabs(static_cast<float>(amount))), LoadFloat(image::kAt82000924),
                                    LoadFloat(image::kAt82009E8C));
    return std::max(1, ConvertToS32Saturating(length));
}

int32_t StepTowards(int32_t value, int32_t step, int32_t target) {
    if (value >= target) return value;
    const int64_t next = int64_t(value) + step;
    return next > target ? target : static_cast<int32_t>(next);
}

void ModeStep(GuestPtr<GridResultTask> task) {
    FrontEndState& s = *FrontEndStateBlock();
    GuestPtr<FrontEndSettingsBlock> profile(s.settings);
    const int32_t pointsTarget = profile ? static_cast<int32_t>(profile->settingsWord.get()) : task->pointsBefore.get();
    const int32_t currencyTarget = profile ? profile->funds.get() : task->currencyBefore.get();
    const int32_t n = task->frameCount;
    const int32_t k = task->result;
    const KindRow& row = kKinds[k >= 0 && k < 5 ? k : 0];
    switch (s.panelMode) {
        case kWait:
            if (n <= T(LoadFloat(image::kAt820070E4))) break;
            s.panelMode = kCount;
            task->pointsStep = (pointsTarget - task->pointsBefore) / CountLength(task->points);
            task->currencyStep = (currencyTarget - task->currencyBefore) / CountLength(task->currency);
            break;
        case kCount: {
            const int32_t points = task->pointsBefore, currency = task->currencyBefore;
            task->pointsBefore = StepTowards(points, task->pointsStep, pointsTarget);
            task->currencyBefore = StepTowards(currency, task->currencyStep, currencyTarget);
            if (n >= kCountCut) {
                task->pointsBefore = pointsTarget;
                task->currencyBefore = currencyTarget;
            }
            if (task->pointsBefore == points && task->currencyBefore == currency) s.panelMode = kHold;
            else if ((input::PadTime()->frameCounter & 3) == 0) CallRegistered<&sound::PlaySoundEffect>(29, 0.0f);
            break;
        }
        case kHold:
            if (n <= task->delay + T(static_cast<float>(row.wait))) break;
            if (task->bandChanged == 0) {
                s.panelMode = kMusicReturn;
                task->frameCount = kModeFourCounter;
            } else {
                CallRegistered<&sound::PlayMusicTrack>(61, 0, 0, 0);
                task->result = 3;
                task->bandStart = n;
                s.panelMode = kBandLabel;
            }
            break;
        case kBandLabel:
            if (n <= task->bandStart + T(static_cast<float>(row.wait))) break;
            s.panelMode = kMusicReturn;
            task->frameCount = kModeFourCounter;
            break;
        case kMusicReturn:
            // Kept from the console: the counter is past 10000 once mode 4
            // runs, so this frame comes only for a negative length.
            if (n != kModeFourCounter - T(LoadFloat(image::kGridResultModeFourWait))) break;
            CallRegistered<&sound::PlayMusicForMode>(flow::CurrentStage()->stageKind.get(), 0, 0);
            CallRegistered<&sound::SetEffectLevelClamped>(0.0f);
            CallRegistered<&sound::SetMusicVolume>(0.0f, 0.5f, T(LoadFloat(image::kAt82006CF4)), 0);
            break;
        default:
            break;
    }
}

}  // namespace

void UpdateGridResultTask() {
    GuestPtr<GridResultTask> task(framework::Scheduler()->current.Address());
    if (task->frameCount > task->delay) {
        Draw(task);
        ModeStep(task);
    }
    task->frameCount = task->frameCount + 1;
}
GUEST_ROUTINE_AT(0x8213FC48, UpdateGridResultTask);

}  // namespace game::frontend
