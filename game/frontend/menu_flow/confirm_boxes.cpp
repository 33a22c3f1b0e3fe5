// The menus' two yes/no boxes: the box that leaves the front end (sub-state
// 0x10B) and the box whose answer the flow's exit reads (sub-state 0x10E).
#include "game/frontend/menu_flow/confirm_boxes.h"

#include "game/render/debugtext/debug_print.h"
#include "game/frontend/grid/grid_pages.h"

#include "game/flow/modes/mode_control.h"
#include "game/render/debugtext/debug_text.h"
#include "game/frontend/menu_flow/entry_descriptions.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_startup.h"
#include "game/frontend/menu_flow/page_texts.h"
#include "game/frontend/menus/markup_text.h"
#include "game/frontend/menus/menu_panels.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/pages/page_layer.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"

namespace game::frontend {

namespace {

int32_t Language() { return flow::GetGameState()->textLanguage; }
void Sound(int32_t effect) { CallRegistered<&sound::PlaySoundEffect>(effect, 0.0f); }

constexpr int32_t kOpeningFrames = 8;
constexpr uint32_t kWhite = 0xFFFFFFFFu, kHighlight = 0xFFFF00FFu;
constexpr uint32_t kChoiceTexts[2] = {113, 114};

struct BoxLayout {
    bool leave;  // the front end's leave box
    int32_t confirmKind;
    GuestAddress frame[5];
    GuestAddress choiceY[2];
    GuestAddress quadX, quadY[2], quadWidth, quadHeight;
};
constexpr BoxLayout kLeave{
    true,
    14,
    {image::kLeaveBoxFrameX, image::kLeaveBoxFrameY, image::kAt82006938, image::kAt8200A254, image::kTwo},
    {image::kLeaveBoxChoiceY0, image::kLeaveBoxChoiceY1},
    image::kLeaveBoxX,
    {image::kLeaveBoxQuadY0, image::kLeaveBoxQuadY1},
    image::kPanelHeight,
    image::kAt820068D8};
constexpr BoxLayout kChoice{
    false,
    12,
    {image::kAt82009E64, image::kAt8200A260, image::kAt82006938, image::kAt8200A0F0, image::kTwo},
    {image::kChoiceBoxChoiceY0, image::kChoiceBoxChoiceY1},
    image::kDialogX,
    {image::kAt8200A0F4, image::kChoiceBoxQuadY1},
    image::kDialogWidth,
    image::kAt820067B8};

void Close(FrontEndState& s) {
    s.inputLock = 1;
    s.timer = 0;
}

void RunBox(const BoxLayout& box) {
    FrontEndState& s = *FrontEndStateBlock();
    if (!box.leave) DrawPageInfoTexts(static_cast<int32_t>(s.menuState.get()), s.category, s.entry);
    const uint32_t choice = s.pageTurn == 0 ? 0 : 1;  // the choice under the cursor
    DrawEntryDescription(choice == 0 ? box.confirmKind : 0, 0, 0, 0);
    if (static_cast<int32_t>(s.timer.get()) < kOpeningFrames) {
        s.timer = s.timer + 1;
        return;
    }
    const uint32_t pad = s.inputLock == 0 ? (CallRegistered<&GetActivePadWord>() & 0xFFFF) : 0;
    render::DrawScreenRectAt(LoadFloat(box.frame[0]), LoadFloat(box.frame[1]), LoadFloat(box.frame[2]),
                             LoadFloat(box.frame[3]), LoadFloat(box.frame[4]), 0xFFFFFFFFu, 1);
    if (box.leave) {
        const GuestAddress question = text::LookupText(2, Language());
        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), image::kAt82005568, kWhite,
                        static_cast<double>(GetTopScreenDepth()));
        int32_t lines = 0;
        for (uint32_t i = 0; i < 8192; ++i) {
            const uint8_t c = Load8(question + i);
            if (c == 0) break;
            if (c == '\n') ++lines;
        }
        CallGuest<float>(
            GUEST_ADDRESS_OF(text::DrawTextLinesAt), LoadFloat(image::kAt82003D10),
            LoadFloat(image::kLeaveBoxQuestionY) - static_cast<float>(lines) * text::GetTextLineHeight() * 0.5f,
            question);
    } else {
        PrintDebugHeaderLine();
        CallGuest<float>(GUEST_ADDRESS_OF(text::DrawTextLinesAt), LoadFloat(image::kAt82003D10),
                         LoadFloat(image::kNoticeQuestionY), text::LookupText(4, Language()));
    }
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), image::kTitleStyle, Load64(image::kAt82006830),
                    Load64(image::kAt82006830));
    const uint32_t cursor = (input::PadTime()->frameCounter & 4) != 0 ? kHighlight : kWhite;
    for (uint32_t c = 0; c < 2; ++c) {
        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), image::kAt82006960, c == choice ? cursor : kWhite);
        CallGuest<float>(GUEST_ADDRESS_OF(text::DrawTextLinesAt), LoadFloat(image::kAt82003D10),
                         LoadFloat(box.choiceY[c]), text::LookupText(kChoiceTexts[c], Language()));
    }
    DrawPulsingScreenQuad(LoadFloat(box.quadX), LoadFloat(box.quadY[choice]), LoadFloat(image::kAt82006938),
                          LoadFloat(box.quadWidth), LoadFloat(box.quadHeight), 2, 0);

    if ((pad & 0x8040) != 0) {
        Sound(19);
        if (box.leave) {
            if (choice == 0) CallRegistered<&flow::RaiseModeFlowEvent2>();
            else Close(s);
        } else {
            s.answer = choice == 0 ? 1u : 0u;
            Close(s);
        }
    } else if ((pad & 0x4020) != 0) {
        Sound(15);
        if (!box.leave) s.answer = 0;
        Close(s);
    } else if ((pad & 0x3000) != 0) {
        Sound(18);
        s.pageTurn = choice == 0 ? 1u : 0u;
    }
}

}  // namespace

void RunLeaveConfirmBox() { RunBox(kLeave); }
GUEST_ROUTINE_AT(0x8213D830, RunLeaveConfirmBox);

void RunChoiceConfirmBox() { RunBox(kChoice); }
GUEST_ROUTINE_AT(0x8213DB58, RunChoiceConfirmBox);

}  // namespace game::frontend
