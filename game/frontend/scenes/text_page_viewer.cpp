// The text-page viewer scene: a paged text over a picture, each page change
// a cross-fade, paging past the last page leaving with a mode change.
#include "game/frontend/scenes/text_page_viewer.h"

#include <cstdint>

#include "game/flow/modes/mode_control.h"
#include "game/framework/arena.h"
#include "game/framework/fade.h"
#include "game/framework/task.h"
#include "game/frontend/menu_flow/entry_descriptions.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_startup.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/menu_flow/page_texts.h"
#include "game/frontend/menus/markup_text.h"
#include "game/frontend/menus/menu_sprites.h"
#include "game/frontend/pages/page_layer.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"
#include "guest/machine.h"

namespace game::frontend {

namespace {

constexpr uint32_t kViewerPagesRunning = 0x3456;
constexpr uint32_t kViewerText = 0x08000015;
constexpr int32_t kLeaveFadeFrames = 60;
constexpr GuestAddress kLeaveLineHeight = image::kAt82003E60, kPageLineHeight = image::kAt82006934;
constexpr GuestAddress kPageX = image::kAt820068D0, kPageY = image::kPageY_A294;
constexpr GuestAddress kCounterX = image::kCounterX, kCounterY = image::kAt820079C0;
constexpr GuestAddress kViewerStandardFadeLength = image::kAt82004194;
constexpr int32_t kViewerHeadingKind = 6, kViewerDescriptionKind = 18;

int32_t Language() { return flow::GetGameState()->textLanguage; }

void DrawViewerPage(GuestAddress text, int32_t page, float opacity) {
    CallRegistered<&DrawScrolledMarkupText>(LoadFloat(kPageX), LoadFloat(kPageY), text::SkipPackedStrings(text, page),
                                            opacity, 0, 20);
}

}  // namespace

void RunTextPageViewer() {
    GuestPtr<FrontEndFlowTask> node(framework::Scheduler()->current.Address());
    if (node->enable == 0) return;  // the phase word
    if (framework::DimUpdate() != 0) return;
    FrontEndState& s = *FrontEndStateBlock();
    const int32_t turn =
        ConvertToS32Saturating(LoadFloat(kViewerStandardFadeLength) / input::PadTime()->frameStepFactor);
    if (s.menuState == 1) {
        framework::FadeStart(2, turn, 0.0f, 0.0f, 0.0f);
        s.menuState = 2;
    }
    if (s.inputLock != 0) {  // the leave flag
        CallRegistered<&flow::RequestModeChange>(flow::kFlowModeMenuFlow, kLeaveFadeFrames);
        text::SetTextLineHeight(LoadFloat(kLeaveLineHeight));
        return;
    }
    const uint32_t pad = GetActivePadWord() & 0xFFFF;
    if (node->enable != kViewerPagesRunning) {
        GuestPtr<framework::NamedArena> arena(node->mainArena);
        ShowMenuPicture(arena ? uint32_t(arena->base) : 0u, 0, 0, 0, 0);
        node->enable = kViewerPagesRunning;
        s.timer = 0;
        return;
    }
    const GuestAddress text = CallRegistered<&text::LookupText>(kViewerText, Language());
    const int32_t pages = text::MatchTextTag(text);
    CallRegistered<&PrintDebugHeaderLine>();
    const int32_t page = static_cast<int32_t>(uint32_t(s.timer));
    if (s.pageTurn == 0) {
        text::SetTextLineHeight(LoadFloat(kPageLineHeight));
        DrawViewerPage(text, page, 1.0f);
        // Departure: a change of 0 frames or fewer pages at once (the console divided
        // by it, and a negative count never ran out). Deliberate difference.
        const uint32_t change = turn > 0 ? static_cast<uint32_t>(turn) : 0u;
        if ((pad & 0x8040) != 0) {
            if (page + 1 < pages) {
                s.answer = static_cast<uint32_t>(page);
                s.timer = static_cast<uint32_t>(page + 1);
                s.pageTurn = change;
            } else {
                s.inputLock = 1;
            }
        } else if ((pad & 0x4020) != 0 && page >= 1) {
            s.answer = static_cast<uint32_t>(page);
            s.timer = static_cast<uint32_t>(page - 1);
            s.pageTurn = change;
        }
    } else {
        const float part = static_cast<float>(uint32_t(s.pageTurn)) / static_cast<float>(turn);
        DrawViewerPage(text, page, 1.0f - part);
        DrawViewerPage(text, static_cast<int32_t>(uint32_t(s.answer)), part);
        CallRegistered<&PrintDebugHeaderLine>();
        s.pageTurn = uint32_t(s.pageTurn) - 1;
    }
    const int32_t shown = static_cast<int32_t>(uint32_t(s.timer));
    CallGuest<float>(GUEST_ADDRESS_OF(text::DrawTextLinesRight), LoadFloat(kCounterX), LoadFloat(kCounterY),
                     CallRegistered<&text::LookupText>(kPageCounterText, Language()), shown + 1, pages);
    DrawPageInfoTexts(kViewerHeadingKind, 0, 0);
    DrawEntryDescription(kViewerDescriptionKind, shown, pages, 0);
}
GUEST_ROUTINE_AT(0x8213F3E8, RunTextPageViewer);

}  // namespace game::frontend
