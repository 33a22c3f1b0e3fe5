// The notices shown beside the in-match menus.
#include "game/frontend/in_match/mode_choice_notices.h"

#include <algorithm>
#include <array>

#include "game/flow/practice/practice_mode.h"
#include "game/flow/scene_records.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/task.h"
#include "game/frontend/menus/menu_internal.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/in_match/mode_choice.h"
#include "game/frontend/menus/menu_panels.h"
#include "game/records/image_constants.h"
#include "game/progress/storage_job.h"
#include "game/text/text_tables.h"

namespace game::frontend {

namespace {

using menu::Bits;

int32_t Language() { return int32_t(Load32(flow::kLanguageWordAddress)); }
constexpr GuestAddress kSceneHoldWord = flow::kGameStateAddress + offsetof(flow::GameState, sceneKind) + 32;
constexpr uint32_t kNoticeText = 0x100000C1;

}  // namespace

void DrawCentredNotice() {
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), image::kAt82005568, -1, Bits(GetTopScreenDepth()));
    GuestAddress text = text::LookupText(kNoticeText, Language());
    GuestStackFrame frame(16);
    GuestAddress extent = frame.Alloc<std::array<be<float>, 4>>().Address();
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugTextExtent), extent, extent + 4, image::kAt8200552C, text);
    float x = (LoadFloat(image::kAt82005000) - LoadFloat(extent)) * 0.5f;
    if (x < 0.0f) x = 0.0f;
    const float y = (LoadFloat(image::kAt82003EA4) - LoadFloat(extent + 4)) * 0.5f;
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrintAt), x + LoadFloat(image::kCentredNoticeShiftX), y,
                    image::kMarkupPlacedFormat, text);
}
GUEST_ROUTINE_AT(0x820FFE98, DrawCentredNotice);

void DrawCentredNoticeRoutine() { DrawCentredNotice(); }
GUEST_ROUTINE_AT(0x820FFF98, DrawCentredNoticeRoutine);

void UpdateNoticeFade() {
    GuestPtr<framework::TaskNode> node = framework::Scheduler()->current;
    if (flow::GetPracticeModeState()->freezePhase != 0) {
        node->command = 1;
        return;
    }
    if (Load32(kSceneHoldWord) != 0u) return;
    const GuestAddress n = node.Address();
    const float counter = LoadFloat(n + 72) + 1.0f;
    StoreFloat(n + 72, counter);
    if (counter > LoadFloat(image::kAt82004D54)) {
        node->command = 1;
        return;
    }
    if (counter > LoadFloat(image::kAt82003E60)) {
        StoreFloat(n + 260, std::max(0.0f, LoadFloat(n + 260) - LoadFloat(image::kAt82000950)));
        StoreFloat(n + 264, LoadFloat(n + 264) + LoadFloat(image::kAt82003F84));
        StoreFloat(n + 268, LoadFloat(n + 268) + LoadFloat(image::kAt82003F84));
    }
    const GuestAddress row = Load32(n + 92);
    if (row == 0) return;
    StoreFloat(row + 44, LoadFloat(n + 260));
    StoreFloat(row + 64, LoadFloat(n + 264));
    StoreFloat(row + 68, LoadFloat(n + 264));
}
GUEST_ROUTINE_AT(0x821066D8, UpdateNoticeFade);

void DrawModeChoiceStatus(GuestAddress status) {
    const int32_t language = Language();
    const uint32_t side = Load8(status) & 1u;
    const uint32_t colour = Load32(image::kModeChoiceSideColours + 8 * side);
    for (uint32_t line : {612u, 640u}) {
        if (Load32(status + line) != 1u) continue;
        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), text::LookupText(0x0400005B, language), colour,
                        Load32(status + line + 4), Load32(status + line + 8));
    }
    // Departure: only 0..31 name a choice (the console took a negative index as one).
    const int32_t entry = flow::GetPracticeModeState()->dummyAction;
    if (entry < 0 || entry >= 32) return;
    GuestAddress name = text::LookupText(Load32(image::kDummyActionNameTable + 4 * uint32_t(entry)), language);
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), text::LookupText(0x0400005A, language), name);
}
GUEST_ROUTINE_AT(0x82106CC0, DrawModeChoiceStatus);

}  // namespace game::frontend
