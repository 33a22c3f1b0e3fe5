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
#include "game/platform/image_constants.h"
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

float F(GuestAddress a) { return LoadFloat(a); }
int32_t Language() { return flow::GetGameState()->textLanguage; }
// A frame count of the image over the speed factor.
int32_t T(float frames) { return ConvertToS32Saturating(frames / input::PadTime()->frameStepFactor); }

struct KindRow {
    int32_t wait, argument;
    GuestAddress first, second;
};
// By result kind 0..4 (3 the band change).
constexpr KindRow kKinds[5] = {{210, 8, 0x8200A3B4, 0x8200A350},
                               {210, 2, 0x8200A3B4, 0x8200A33C},
                               {420, 14, 0x8200A3A0, 0x8200A32C},
                               {180, 14, 0x8200A388, 0x82003C1B},
                               {240, 8, 0x8200A378, 0x82003C1B}};

enum : uint32_t { kWait = 0, kCount = 1, kBandLabel = 2, kHold = 3, kMusicReturn = 4 };
constexpr int32_t kModeFourCounter = 10000;
constexpr int32_t kCountCut = 601;
constexpr uint32_t kWhite = 0xFFFFFFFFu, kHighlight = 0xFFFF00FFu;
constexpr int32_t kBandRows = 101;

void Print(GuestAddress format, uint32_t value) {
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), format, value);
}

void DrawFrameAt(float x, float y, float width) {
    DrawRectOutline(x, y, F(0x8200729C), width, F(0x82006808), 0xFFFFFFFFu);
}

void DrawGrowthMark(GuestAddress firstDouble) {
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), GuestAddress{0x8200A2B8}, Load64(firstDouble),
                    Load64(0x8200A2D0), kHighlight, Load64(0x82009ED0), Load64(0x820069D0));
}

void Draw(GuestPtr<GridResultTask> task) {
    const FrontEndState& s = *FrontEndStateBlock();
    PrintDebugHeaderLine();
    if (s.gridSource == 0 || IsCursorEntryFlagged() != 0) DrawPageInfoTexts(4, 0, 0);
    const int32_t k = task->result;
    const KindRow& row = kKinds[k >= 0 && k < 5 ? k : 0];
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrintAt), F(0x82003D10), F(0x82007034), GuestAddress{0x8200A320},
                    row.argument, row.first);
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrintAt), F(0x82003D10), F(0x8200A260), GuestAddress{0x8200A320},
                    row.argument, row.second);
    Print(0x8200A318, 0);
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), GuestAddress{0x8200A314}, Load64(0x82007090));
    DrawRectOutline(F(0x8200A310), F(0x8200A308), F(0x8200729C), F(0x8200A30C), F(0x82006808), 0xFFFFFFFFu);
    Print(image::kColourFormat, kWhite);
    CallGuest<float>(GUEST_ADDRESS_OF(text::DrawTextLinesRight), F(0x8200A2FC), F(0x8200A208),
                     text::LookupText(0x08000036, Language()));

    // The band of the points shown: the first whose limit lies above them.
    Print(0x8200A2F4, kHighlight);
    const int32_t shown = task->pointsBefore;
    int32_t band = 1;
    uint32_t result = Load32(0x825159D8), limit = Load32(0x825159D8);
    for (int32_t m = 0; m < kBandRows; ++m) {
        const uint32_t l = Load32(kBandLimitsAddress + 8 * static_cast<uint32_t>(m));
        if (static_cast<int32_t>(l) > shown) {
            band = m;
            result = Load32(kBandResultsAddress + 8 * static_cast<uint32_t>(m));
            limit = l;
            break;
        }
    }
    CallGuest<float>(GUEST_ADDRESS_OF(text::DrawTextLinesAt), F(0x8200A2EC), F(0x8200A2F0), GuestAddress{0x8200A2E0},
                     text::LookupText(0x08000037, Language()), band, result, limit);

    DrawFrameAt(F(0x8200A310), F(0x8200A2DC), F(0x82009E60));
    Print(image::kColourFormat, kWhite);
    CallGuest<float>(GUEST_ADDRESS_OF(text::DrawTextLinesRight), F(0x8200A2FC), F(0x8200A2D8),
                     text::LookupText(0x08000038, Language()));
    DrawFundsAmount(F(0x82007034), F(0x820079C0), task->pointsBefore);
    if (task->points > 0) DrawGrowthMark(0x8200A2B0);

    DrawFrameAt(F(0x8200A108), F(0x8200A2DC), F(0x82009E60));
    Print(image::kColourFormat, kWhite);
    CallGuest<float>(GUEST_ADDRESS_OF(text::DrawTextLinesRight), F(0x8200A2AC), F(0x8200A2D8),
                     text::LookupText(0x08000039, Language()));
    DrawFundsAmount(F(0x8200A2A8), F(0x820079C0), task->currencyBefore);
    if (task->currency > 0) DrawGrowthMark(0x8200A2A0);

    const int32_t slot = task->unlockedSlot;
    if (slot >= 0 && progress::GetSlotStatus(slot, 0) == 0) {
        Print(image::kColourFormat, (input::PadTime()->frameCounter & 4) != 0 ? kHighlight : kWhite);
        CallGuest<float>(GUEST_ADDRESS_OF(text::DrawTextLinesAt), F(0x82003D10), F(0x82009E88),
                         text::LookupText(0x0800003A, Language()));
    }
}

// Departure: a count's length: the square root of the amount within the image's two
// bounds, at least 1 (the console divided by a length of 0 when the lower
// bound was below 1).
int32_t CountLength(int32_t amount) {
    const float length = std::clamp(std::sqrt(std::fabs(static_cast<float>(amount))), F(0x82000924), F(0x82009E8C));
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
            if (n <= T(F(0x820070E4))) break;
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
            if (n != kModeFourCounter - T(F(0x8200A298))) break;
            CallRegistered<&sound::PlayMusicForMode>(flow::CurrentStage()->stageKind.get(), 0, 0);
            CallRegistered<&sound::SetEffectLevelClamped>(0.0f);
            CallRegistered<&sound::SetMusicVolume>(0.0f, 0.5f, T(F(0x82006CF4)), 0);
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
