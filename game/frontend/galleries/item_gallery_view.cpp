// The item gallery's item view phase: the character display with the opened
// item, its caption page, stepping to the neighbouring unlocked items, and
// the way back to the list.
#include "game/frontend/galleries/item_gallery_view.h"

#include "game/render/debugtext/debug_print.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/galleries/item_gallery.h"

#include "game/fight/records/buffer_slot.h"
#include "game/render/debugtext/debug_text.h"
#include "game/frontend/menus/menu_internal.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"
#include "game/sound/sound_requests.h"
#include "game/frontend/galleries/gallery_shared.h"
#include "game/frontend/galleries/text_page.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/progress/slot_maps.h"
#include "game/text/text_tables.h"

namespace game::frontend {

using framework::TaskNode;

namespace {

constexpr uint32_t kBack = 0x4020, kPrevious = 0x10800, kNext = 0x20400;
constexpr uint32_t kCaptionUp = 0x2000, kCaptionDown = 0x1000;
constexpr int32_t kSoundMoved = 25, kSoundBack = 27;
constexpr uint32_t kViewHelpText = 0x06000002;
constexpr uint32_t kBackFrames = 4, kShowFrames = 90;
constexpr int32_t kPageLines = static_cast<int32_t>(kTextPageLines);

bool DisplayReady(GuestAddress display) {
    return display != 0 && CallRegistered<&fight::GetEntryWord100>(display) != 0;
}

void DrawViewHelp() {
    const ItemGalleryImageData& k = g_itemGalleryImageData;
    if (HudLayout()->textEnable == 0u) return;
    GuestStackFrame frame(32);
    GuestPtr<framework::Float4> colour(frame.Take(16, 16));
    *colour = framework::Float4{0.0f, 0.0f, 0.0f, k.helpAlpha};
    CallRegistered<&render::DrawScreenRectColour>(k.helpRectX, k.helpRectY, k.helpRectZ, k.helpRectWidth,
                                                  k.helpRectHeight, colour, 1u);
    const GuestAddress text = CallRegistered<&text::LookupText>(kViewHelpText, flow::GetGameState()->textLanguage);
    if (k.helpMeasureFormat == 0 || k.helpPrintFormat == 0) return;
    const GuestAddress width = frame.Take(4, 4);
    const GuestAddress height = frame.Take(4, 4);
    StoreFloat(width, 0.0f);
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugTextExtent), width, height, k.helpMeasureFormat, text);
    const double x = k.helpRight - static_cast<double>(LoadFloat(width));
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), k.helpPrintFormat, DoubleBits(x), DoubleBits(k.helpY), -1,
                    text);
}

void DrawCaptionMarkers(const GalleryWork& g) {
    const ItemGalleryImageData& k = g_itemGalleryImageData;
    if (g.captionPage == 0u) return;
    const TextPage& page = *TextPageOf(g.captionPage);
    const float b = static_cast<float>(GalleryBounce(g));
    if (page.firstLine != 0 && k.captionUpFormat != 0)
        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrintAt), k.captionMarkerX, k.captionUpY + b, k.captionUpFormat,
                        -1);
    if (page.firstLine < page.lineCount - kPageLines && k.captionDownFormat != 0)
        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrintAt), k.captionMarkerX, k.captionDownY - b,
                        k.captionDownFormat, -1);
}

// The next item in `direction` whose status is non-zero; items 0 and 1 are
// always available, and the search makes one round at most.
int32_t NeighbourItem(int32_t code, int32_t item, int32_t direction) {
    int32_t i = item;
    for (int32_t n = 0; n < kGalleryItems; ++n) {
        i += direction;
        if (i < 0) i = kGalleryItems - 1;
        if (i >= kGalleryItems) i = 0;
        if (CallRegistered<&progress::GetMappedSlotStatus>(code, i) != 0) return i;
    }
    return item;
}

}  // namespace

void GalleryViewPhase(GuestPtr<TaskNode> node) {
    const ItemGalleryImageData& k = g_itemGalleryImageData;
    GalleryWork& g = *GalleryWorkOf(node);
    DrawGalleryTitle(node);
    DrawViewHelp();
    DrawCaptionMarkers(g);
    DrawItemStepMarkers(node);
    DrawItemCaption(node);
    if (DisplayReady(g.display)) {
        if (node->word44 != 0u) {
            node->word44 = node->word44 - 1;
        } else {
            const GuestPtr<fight::BufferSlotTaskWork> display = fight::BufferSlotTaskWorkOf(g.display);
            const float phase = display->yaw + k.displayPhaseStep;
            display->yaw = phase >= 1.0f ? 0.0f : phase;
        }
    }
    if (g.transition == 0u) {
        uint32_t pressed = 0, repeat = 0;
        ControllingPadWords(pressed, repeat);
        if ((pressed & kBack) != 0) {
            CallRegistered<&RequestObjectClose>(GuestAddress{g.confirmElement});
            g.phase = uint16_t{kItemGalleryList};
            node->word44 = kBackFrames;
            g.nextPhase = uint16_t{kItemGalleryList};
            g.transition = uint16_t{2};
            if (g.showPending != 1u && g.display != 0u) {
                CallRegistered<&fight::ReleaseBufferSlot>(GuestAddress{g.display});
                g.display = 0u;
            }
            if (g.captionPage != 0u)
                GuestPtr<TaskNode>(GuestAddress{g.captionPage})->state = uint8_t{framework::kTaskStateFinish};
            g.captionPage = 0u;
            g.showPending = uint16_t{0};
            CallRegistered<&sound::PlaySoundEffect>(kSoundBack, 0.0f);
        } else {
            if (g.showPending == 1u) {
                g.display = ShowSelectedItem(node);
                node->word44 = kShowFrames;
                g.showPending = uint16_t{0};
            }
            if (DisplayReady(g.display)) {
                const int32_t code = SelectedGalleryEntry(g).code;
                int32_t direction = 0;
                if (pressed & kPrevious) direction = -1;
                else if (pressed & kNext) direction = 1;
                if (direction != 0) {
                    CallRegistered<&fight::ReleaseBufferSlot>(GuestAddress{g.display});
                    g.display = 0u;
                    g.item = static_cast<int16_t>(NeighbourItem(code, g.item, direction));
                    g.showPending = uint16_t{1};
                    CallRegistered<&sound::PlaySoundEffect>(kSoundMoved, 0.0f);
                }
                if (g.captionPage != 0u) {
                    TextPage& page = *TextPageOf(g.captionPage);
                    if ((repeat & kCaptionUp) && page.firstLine > 0) page.firstLine = page.firstLine - 1;
                    if ((repeat & kCaptionDown) && page.lineCount > kPageLines &&
                        page.firstLine < page.lineCount - kPageLines)
                        page.firstLine = page.firstLine + 1;
                }
            }
        }
    }
    PlaceGalleryHighlight(g);
}
GUEST_ROUTINE(GalleryViewPhase);

void DrawItemStepMarkers(GuestPtr<TaskNode> node) {
    const ItemGalleryImageData& k = g_itemGalleryImageData;
    GalleryWork& g = *GalleryWorkOf(node);
    const float b = static_cast<float>(GalleryBounce(g));
    if (k.stepLeftFormat != 0)
        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrintAt), k.stepLeftX + b, k.stepMarkerY, k.stepLeftFormat,
                        0xFFFFFFu);
    if (k.stepRightFormat != 0)
        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrintAt), k.stepRightX - b, k.stepMarkerY, k.stepRightFormat,
                        0xFFFFFFu);
    g.bounce = static_cast<int16_t>(g.bounce + 1 >= 32 ? 0 : g.bounce + 1);
}
GUEST_ROUTINE(DrawItemStepMarkers);

}  // namespace game::frontend
