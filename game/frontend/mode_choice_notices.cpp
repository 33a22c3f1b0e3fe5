// The notices shown beside the in-match menus.
#include <algorithm>
#include <array>

#include "game/fight/records/practice_marker.h"
#include "game/framework/debugtext/debug_text.h"
#include "game/framework/task.h"
#include "game/frontend/menu_internal.h"
#include "game/frontend/menu_screens.h"
#include "game/frontend/mode_choice.h"
#include "game/progress/storage_job.h"
#include "game/text/text_tables.h"

namespace game::frontend {

namespace {

using menu::Bits;

float F(GuestAddress a) { return LoadFloat(a); }
int32_t Language() { return int32_t(Load32(progress::kLanguageWordAddress)); }
constexpr GuestAddress kSceneHoldWord = 0x825A0204 + 32;
constexpr uint32_t kNoticeText = 0x100000C1;

}  // namespace

void DrawCentredNotice() {
    CallGuest<void>(GUEST_ADDRESS_OF(framework::DebugPrint), GuestAddress{0x82005568}, -1,
                    Bits(GetTopScreenDepth()));
    GuestAddress text = text::LookupText(kNoticeText, Language());
    GuestStackFrame frame(16);
    GuestAddress extent = frame.Alloc<std::array<be<float>, 4>>().Address();
    CallGuest<void>(GUEST_ADDRESS_OF(framework::DebugTextExtent), extent, extent + 4, GuestAddress{0x8200552C}, text);
    float x = (F(0x82005000) - LoadFloat(extent)) * 0.5f;
    if (x < 0.0f) x = 0.0f;
    const float y = (F(0x82003EA4) - LoadFloat(extent + 4)) * 0.5f;
    CallGuest<void>(GUEST_ADDRESS_OF(framework::DebugPrintAt), x + F(0x82005564), y, GuestAddress{0x8200555C}, text);
}
GUEST_ROUTINE_AT(0x820FFE98, DrawCentredNotice);

void DrawCentredNoticeRoutine() { DrawCentredNotice(); }
GUEST_ROUTINE_AT(0x820FFF98, DrawCentredNoticeRoutine);

void UpdateNoticeFade() {
    GuestPtr<framework::TaskNode> node = framework::Scheduler()->current;
    if (fight::GetModeChoiceBlock()->cameraRelinked != 0) {
        node->command = 1;
        return;
    }
    if (Load32(kSceneHoldWord) != 0u) return;
    const GuestAddress n = node.Address();
    const float counter = LoadFloat(n + 72) + 1.0f;
    StoreFloat(n + 72, counter);
    if (counter > F(0x82004D54)) {
        node->command = 1;
        return;
    }
    if (counter > F(0x82003E60)) {
        StoreFloat(n + 260, std::max(0.0f, LoadFloat(n + 260) - F(0x82000950)));
        StoreFloat(n + 264, LoadFloat(n + 264) + F(0x82003F84));
        StoreFloat(n + 268, LoadFloat(n + 268) + F(0x82003F84));
    }
    const GuestAddress row = Load32(n + 92);
    if (row == 0) return;
    StoreFloat(row + 44, LoadFloat(n + 260));
    StoreFloat(row + 64, LoadFloat(n + 264));
    StoreFloat(row + 68, LoadFloat(n + 264));
}
GUEST_ROUTINE_AT(0x821066D8, UpdateNoticeFade);

void ClearNoticeWord() { Store32(0x82565C54, 0); }
GUEST_ROUTINE_AT(0x821067E0, ClearNoticeWord);

namespace {

// The player slot records of the fighter code, 276 bytes apiece.
constexpr GuestAddress kPlayerSlotWordA = 0x82565A94;
constexpr GuestAddress kPlayerSlotWordB = 0x82565AC8;
constexpr uint32_t kPlayerSlotStride = 276;
constexpr uint32_t kSlideText = 0x0700007C;
constexpr int32_t kSlideFrames = 20;

// The player notices end once no record is in use, a choice put the camera
// back, or the player's slot was let go; true when the task ended.
bool PlayerNoticeEnds(GuestPtr<framework::TaskNode> node) {
    GuestPtr<fight::ModeChoiceBlock> block = fight::GetModeChoiceBlock();
    const GuestAddress record = block->recordInUse;
    bool ends = record == 0 || block->cameraRelinked != 0;
    if (!ends) {
        const uint32_t slot = kPlayerSlotStride * Load8(record);
        ends = Load32(kPlayerSlotWordA + slot) == 0u && Load32(kPlayerSlotWordB + slot) != 0u;
    }
    if (ends) node->command = 1;
    return ends;
}

}  // namespace

void UpdatePlayerNoticeText() {
    GuestPtr<framework::TaskNode> node = framework::Scheduler()->current;
    if (PlayerNoticeEnds(node)) return;
    if (fight::GetModeChoiceBlock()->noticeTextsShown == 0) return;
    const GuestAddress n = node.Address();
    const int32_t frames = int32_t(Load32(n + 84));
    const uint32_t tint = Load8(n + 108);
    uint32_t colour;
    if ((Load32(n + 88) & 0x4u) != 0) colour = 0xFFFFFF00u + tint;
    else colour = (frames >= 120 ? 0xFF000000u : 0xFFFF0000u) + tint;
    CallGuest<void>(GUEST_ADDRESS_OF(framework::DebugPrint), GuestAddress{0x82006B30}, Bits(LoadFloat(n + 100)),
                    Bits(LoadFloat(n + 104)), colour);
    if (Load32(kSceneHoldWord) != 0u) return;
    StoreFloat(n + 100, LoadFloat(n + 100) + LoadFloat(n + 92));
    StoreFloat(n + 104, LoadFloat(n + 104) + LoadFloat(n + 96));
    Store32(n + 84, uint32_t(frames + 1));
}
GUEST_ROUTINE_AT(0x821067F0, UpdatePlayerNoticeText);

// States: 0 slides in from the left over 20 frames and then rests (2); from
// frame 181 it slides back out (1) and the task ends at frame 201; 3 keeps
// the notice hidden while it counts.
void UpdatePlayerNoticeSlide() {
    GuestPtr<framework::TaskNode> node = framework::Scheduler()->current;
    if (PlayerNoticeEnds(node)) return;
    if (fight::GetModeChoiceBlock()->noticeTextsShown == 0) return;
    const GuestAddress n = node.Address();
    const int32_t frames = int32_t(Load32(n + 84));
    if (frames >= 201) {
        node->command = 1;
        return;
    }
    int32_t state = int32_t(Load32(n + 112));
    if (frames >= 181) state = 1;
    else if (state == 0 && frames >= kSlideFrames) state = 2;
    Store32(n + 112, uint32_t(state));
    GuestAddress text = CallGuest<GuestAddress>(GUEST_ADDRESS_OF(text::LookupText), kSlideText, Language());
    if (state != 3 && text != 0) {
        GuestStackFrame frame(16);
        GuestAddress extent = frame.Alloc<std::array<be<float>, 4>>().Address();
        CallGuest<void>(GUEST_ADDRESS_OF(framework::DebugTextExtent), extent, extent + 4, text);
        const float width = LoadFloat(extent);
        float hidden = 0.0f;  // the part of the text still off its place
        if (state == 0) hidden = float(kSlideFrames - frames) / float(kSlideFrames);
        if (state == 1) hidden = float(std::min(frames - 181, kSlideFrames)) / float(kSlideFrames);
        const float x = LoadFloat(n + 100) - (width + LoadFloat(n + 100)) * hidden;
        CallGuest<void>(GUEST_ADDRESS_OF(framework::DebugPrintAt), x, LoadFloat(n + 104), text);
    }
    if (Load32(kSceneHoldWord) == 0u) Store32(n + 84, uint32_t(frames + 1));
}
GUEST_ROUTINE_AT(0x82106980, UpdatePlayerNoticeSlide);

void DrawModeChoiceStatus(GuestAddress status) {
    const int32_t language = Language();
    const uint32_t side = Load8(status) & 1u;
    const uint32_t colour = Load32(0x82006B88 + 8 * side);
    for (uint32_t line : {612u, 640u}) {
        if (Load32(status + line) != 1u) continue;
        CallGuest<void>(GUEST_ADDRESS_OF(framework::DebugPrint), text::LookupText(0x0400005B, language), colour,
                        Load32(status + line + 4), Load32(status + line + 8));
    }
    // Only 0..31 name a choice (the console took a negative index as one).
    const int32_t entry = fight::GetModeChoiceBlock()->chosenEntry;
    if (entry < 0 || entry >= 32) return;
    GuestAddress name = text::LookupText(Load32(0x82006A08 + 4 * uint32_t(entry)), language);
    CallGuest<void>(GUEST_ADDRESS_OF(framework::DebugPrint), text::LookupText(0x0400005A, language), name);
}
GUEST_ROUTINE_AT(0x82106CC0, DrawModeChoiceStatus);

}  // namespace game::frontend
