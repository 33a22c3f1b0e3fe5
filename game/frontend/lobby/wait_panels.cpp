// Wait panels: the plain panel, the animated caption and the prompt panel.
#include "game/frontend/lobby/wait_panels.h"

#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/lobby/notices.h"
#include "game/frontend/lobby/screen_elements.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/records/image_constants.h"
#include "game/records/game_state.h"
#include "game/text/text_tables.h"
#include "standins/crt/format.h"

namespace game::frontend {

using framework::TaskNode;

namespace {

constexpr GuestAddress kPanelWidth = image::kPanelWidth_1119C;
constexpr GuestAddress kPanelHeight = image::kPanelHeight_111A0;
constexpr GuestAddress kPanelFrames = image::kAt82003F48;
constexpr GuestAddress kTextX = image::kAt82003D10;
constexpr GuestAddress kCaptionY = image::kAt82003D0C;
constexpr GuestAddress kCaptionFormat = image::kCaptionFormat_111D0;
constexpr GuestAddress kSuffixFormats[3] = {image::kWaitSuffixFormat0, image::kWaitSuffixFormat1,
                                            image::kWaitSuffixFormat2};  // by phase
constexpr GuestAddress kPromptFormat = image::kPromptFormat_11218;
constexpr GuestAddress kSecondLineY = image::kAt82007534;
constexpr uint32_t kCaptionBytes = 64;
constexpr uint32_t kPhaseFrames = 60;
constexpr uint32_t kCaptionTextA = 0x0F000014, kCaptionTextB = 0x100000B6, kCaptionTextC = 0x10000066;
constexpr uint32_t kWaitPromptText = 0x0F000015, kSecondLineText = 0x06000002;
constexpr int32_t kTextLayer = 11, kPanelLayer = 12;

int32_t WaitLanguage() { return flow::GetGameState()->textLanguage; }

// The frame sync, then whether the panel draws this frame; a closed frame
// ends the panel.
bool SyncAndCheck(GuestPtr<WaitPanel> panel) {
    SyncWaitPanelFrame(panel);
    const uint32_t state = panel->frameState;
    // Departure: unlike the console, which wrote through a frame it never had
    // and waited for a state that never came: no frame counts as closed.
    if (state == kWindowClosed || panel->frame == 0u) {
        framework::Scheduler()->current->command = uint16_t{framework::kTaskCommandEnd};
        return false;
    }
    return state != kWindowOpening && state != kWindowClosing;
}

GuestAddress CreateCaption(GuestAddress node, uint32_t text) {
    CreateWaitCaption(node);
    GuestPtr<WaitPanel>(node)->caption = text;
    return node;
}

}  // namespace

GuestAddress CreateWaitPanel(GuestAddress node) {
    GuestPtr<WaitPanel> panel(node);
    panel->x = LoadFloat(image::kPanelX);
    Store32(node, image::kWaitPanelDescriptor);
    panel->y = LoadFloat(image::kPanelY);
    panel->depth = LayerDepth(kPanelLayer);
    const float frames = LoadFloat(kPanelFrames);
    panel->frame = CallRegistered<&frontend::SpawnScreenElementTask>(
        GuestPtr<TaskNode>(node), float(panel->x), float(panel->y), float(panel->depth), LoadFloat(kPanelWidth),
        LoadFloat(kPanelHeight), frames, frames, GuestAddress{0}, GuestAddress{0},
        node + offsetof(WaitPanel, frameState), uint32_t{0});
    return node;
}
GUEST_ROUTINE_AT(0x82199598, CreateWaitPanel);

void SyncWaitPanelFrame(GuestPtr<WaitPanel> panel) {
    const GuestAddress frame = panel->frame;
    if (frame == 0) return;
    Store32(frame, Load32(panel.Address() + offsetof(WaitPanel, x)));
    Store32(frame + 4, Load32(panel.Address() + offsetof(WaitPanel, y)));
    Store32(frame + 8, Load32(panel.Address() + offsetof(WaitPanel, depth)));
    Store32(frame + 12, panel->placeWord);
}
GUEST_ROUTINE_AT(0x82199648, SyncWaitPanelFrame);

GuestAddress CreateWaitCaption(GuestAddress node) {
    CreateWaitPanel(node);
    GuestPtr<WaitPanel>(node)->counter = 0;
    Store32(node, image::kWaitCaptionDescriptor);
    return node;
}
GUEST_ROUTINE_AT(0x82199678, CreateWaitCaption);

void UpdateWaitCaption(GuestPtr<WaitPanel> panel) {
    if (!SyncAndCheck(panel)) return;
    const uint32_t n = panel->counter;
    const uint32_t phase = (n / kPhaseFrames) % 3;
    const GuestAddress caption = CallRegistered<&text::LookupText>(uint32_t(panel->caption), WaitLanguage());
    GuestStackFrame frame(kCaptionBytes);
    const GuestAddress buffer = frame.Take(kCaptionBytes, 8);
    crt::sprintf(buffer, kCaptionBytes, kSuffixFormats[phase], caption);
    CallRegistered<&render::ResetDebugText>(int32_t{0});
    PrintDepthText(LoadFloat(kTextX), LoadFloat(kCaptionY), kCaptionFormat, buffer, LayerDepth(kTextLayer));
    panel->counter = n + 1;
}
GUEST_ROUTINE_AT(0x821996C0, UpdateWaitCaption);

GuestAddress CreateWaitCaptionA(GuestAddress node) { return CreateCaption(node, kCaptionTextA); }
GUEST_ROUTINE_AT(0x82199820, CreateWaitCaptionA);

GuestAddress CreateWaitCaptionB(GuestAddress node) { return CreateCaption(node, kCaptionTextB); }
GUEST_ROUTINE_AT(0x82199868, CreateWaitCaptionB);

GuestAddress CreateWaitCaptionC(GuestAddress node) { return CreateCaption(node, kCaptionTextC); }
GUEST_ROUTINE_AT(0x821998B0, CreateWaitCaptionC);

GuestAddress CreatePromptPanel(GuestAddress node) {
    CreateWaitPanel(node);
    Store32(node, image::kPromptPanelDescriptor);
    return node;
}
GUEST_ROUTINE_AT(0x821998F8, CreatePromptPanel);

void UpdatePromptPanel(GuestPtr<WaitPanel> panel) {
    if (!SyncAndCheck(panel)) return;
    CallRegistered<&render::ResetDebugText>(int32_t{0});
    const GuestAddress text1 = CallRegistered<&text::LookupText>(kWaitPromptText, WaitLanguage());
    PrintDepthText(LoadFloat(kTextX), LoadFloat(image::kPromptY), kPromptFormat, text1, LayerDepth(kTextLayer));
    const GuestAddress text2 = CallRegistered<&text::LookupText>(kSecondLineText, WaitLanguage());
    GuestStackFrame frame(8);
    const GuestAddress args = frame.Take(8, 8);
    Store64(args, text2);
    CallRegistered<&render::DebugPrintAtCounted>(LoadFloat(kTextX), LoadFloat(kSecondLineY), image::kSecondLineFormat,
                                                 args, 1u);
}
GUEST_ROUTINE_AT(0x82199938, UpdatePromptPanel);

}  // namespace game::frontend
