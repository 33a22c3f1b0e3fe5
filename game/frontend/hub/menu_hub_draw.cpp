// The menu hub's drawing and its backdrop task.
#include "game/frontend/hub/menu_hub_draw.h"

#include <algorithm>
#include <cstring>

#include "game/render/debugtext/debug_print.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_vector.h"
#include "game/render/materials/texture_sets.h"
#include "game/fight/skeleton/drift_element.h"
#include "game/render/debugtext/debug_text.h"
#include "game/framework/fade.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/task.h"
#include "game/frontend/menus/menu_internal.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/selection/select_resident.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "game/frontend/hub/menu_hub.h"
#include "game/progress/storage_job.h"
#include "game/render/draw/immediate_draw.h"
#include "game/text/text_tables.h"

namespace game::frontend {

namespace {

using framework::Float4;
using frontend::menu::Bits;

constexpr uint32_t kTitleText = 0x010000E6;
constexpr GuestAddress kMeasureFormat = image::kAt82007580;
constexpr GuestAddress kCursorFormat = image::kCursorFormat, kRowFormat = image::kRowFormat,
                       kMarkerFormat = image::kMarkerFormat;
constexpr GuestAddress kPathFormat = image::kPathFormat, kPanelRowFormat = image::kPanelRowFormat,
                       kPanelCursorFormat = image::kPanelCursorFormat;
constexpr GuestAddress kSuffixSubList = image::kSuffixSubList, kSuffixOther = image::kSuffixOther;
constexpr uint32_t kWhite = 0xFFFFFFFFu, kYellow = 0xFFFF00FFu, kGold = 0xFFE38CFFu, kGrey = 0xC0C0C0FFu;
constexpr int32_t kMaxTopRows = 7;
constexpr uint32_t kLabelBuffer = 256;

// The width of `text` in `format`.
float Measure(GuestAddress extent, GuestAddress text) {
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugTextExtent), extent, extent + 4, kMeasureFormat, text);
    return LoadFloat(extent);
}
float FitScale(float width, float limit) {
    return width > limit && width > 0.0f && limit / width < 1.0f ? limit / width : 1.0f;
}
void PrintRow(GuestAddress format, float x, float y, float z, uint32_t colour, float scale, GuestAddress text) {
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), format, Bits(x), Bits(y), Bits(z), colour, Bits(scale),
                    Bits(z), text);
}

// The highlight bar around a row ending at `right`: three pairs, the middle
// one moved by the pulse.
void DrawHighlight(GuestPtr<frontend::SelectResidentBlock> block, float left, float right, float y, float pulse) {
    if (!block) return;
    const float top = y - LoadFloat(image::kAt82003F3C), bottom = y + LoadFloat(image::kAt82003F3C);
    const float middle = left + (right - left) * 0.5f + framework::AngleSin(pulse) * LoadFloat(image::kAt8200CD5C);
    const float xs[6] = {left, left, middle, middle, right, right};
    const float ys[6] = {top, bottom, top, bottom, top, bottom};
    for (int v = 0; v < 6; ++v) block->highlightVertices[v] = {xs[v], ys[v], LoadFloat(image::kAt82003F64), 1.0f};
    render::DrawPolygonFloatColours(6, GuestPtr<Float4>(block.Address() + 56), GuestPtr<Float4>(block.Address() + 152),
                                    2, 0.0f);
}

GuestPtr<MenuHubEntry> EntryAt(GuestAddress table, int32_t i) { return GuestPtr<MenuHubEntry>(table) + i; }
int32_t AvailabilityOf(GuestPtr<MenuHubEntry> e) { return CallGuest<int32_t>(e->available); }

}  // namespace

void DrawMenuHub(GuestPtr<MenuHubTask> hub) {
    if (framework::DimUpdate() != 0 || hub->state == 0) return;
    const int32_t language = int32_t(Load32(flow::kLanguageWordAddress));
    GuestPtr<MenuHubList> current(Hub()->currentList);
    const int32_t currentCursor = CallVirtual<int32_t>(current.Address(), 4);
    if (hub->state == 2 && current->entryTable && currentCursor >= 0) {
        GuestPtr<MenuHubEntry> e = EntryAt(current->entryTable, currentCursor);
        if (e->message1 != 0u || e->message2 != 0u)
            frontend::DrawInfoPanelText(e->message1, e->message2, e->promptKind, 0);
    }
    GuestStackFrame frame(kLabelBuffer + 64);
    GuestAddress extent = frame.Alloc<Float4>().Address();
    GuestPtr<frontend::SelectResidentBlock> block(hub->block);

    // The title.
    {
        GuestPtr<Float4> base = frame.Alloc<Float4>(), at = frame.Alloc<Float4>();
        *base = {LoadFloat(image::kAt82003D10), LoadFloat(image::kAt8200B768), LoadFloat(image::kAt82003FE0), 1.0f};
        framework::Vec4Add(at, base, GuestPtr<Float4>(hub.Address() + offsetof(MenuHubTask, titleOffset)));
        GuestAddress title = text::LookupText(kTitleText, language);
        const float scale = FitScale(Measure(extent, title), LoadFloat(image::kAt8200A4A4));
        const float fade = hub->keepTitle != 0 ? 1.0f - hub->transition : 1.0f;
        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrintAt), at->x, at->y, kMeasureFormat, Bits(scale), Bits(fade),
                        title);
    }

    // List 0.
    GuestPtr<MenuHubList> list0 = MenuHubListAt(0);
    const bool topCurrent = current.Address() == list0.Address();
    const float rowX = LoadFloat(image::kHubRowX) + hub->rowOffset.x;
    int32_t shown = 0;
    for (int32_t i = 0; i < kMaxTopRows; ++i) {
        GuestPtr<MenuHubEntry> e = EntryAt(image::kMenuHubTopTable, i);
        if (e->text == 0u) break;
        const int32_t availability = AvailabilityOf(e);
        if (availability == 0) continue;
        const float y =
            LoadFloat(image::kHubRowTop) + float(shown) * LoadFloat(image::kHubRowHeight) + hub->rowOffset.y;
        ++shown;
        GuestAddress label = text::LookupText(e->text, language);
        const float scale = FitScale(Measure(extent, label), LoadFloat(image::kHubLabelWidth));
        const float x = rowX - LoadFloat(extent) * scale;
        if (i == list0->cursor && topCurrent) {
            const uint32_t colour = (input::PadTime()->frameCounter & 0x4u) ? kWhite : kYellow;
            PrintRow(kCursorFormat, x, y, 0.0f, colour, scale, label);
            DrawHighlight(block, x, rowX, y, hub->pulse);
        } else if (i == list0->cursor) {
            PrintRow(kCursorFormat, x, y, 0.0f, kGold, scale, label);
        } else {
            PrintRow(kRowFormat, x, y, 0.0f, kGrey, scale, label);
        }
        if (availability == 2) PrintRow(kMarkerFormat, rowX, y, 0.0f, kWhite, 1.0f, label);
    }

    // The second panel: the open list, or at depth 0 a preview of the cursor entry's sub-list.
    const int32_t depth = Hub()->depth;
    GuestAddress table = 0;
    if (depth == 0) {
        if (list0->entryTable && list0->cursor >= 0) {
            const int32_t id = EntryAt(list0->entryTable, list0->cursor)->action;
            if (id >= 0 && id < 13) table = Load32(kMenuHubSubTablesAddress + 4u * uint32_t(id));
        }
    } else {
        table = current->entryTable;
    }
    if (table == 0 || Load32(table) == 0u) return;
    const float panelX = LoadFloat(image::kHubRowX) + hub->panelOffset.x,
                panelY = LoadFloat(image::kHubRowTop) + hub->titleOffset.y;
    // While sliding the rows come in (deeper) or go out (back) along a quadratic of the timer.
    float slide = 0.0f, alpha = 1.0f;
    if (hub->state == 3 || hub->state == 4) {
        const float t = std::clamp(hub->slideTimer / LoadFloat(image::kAt82000930), 0.0f, 1.0f);
        const float moving = hub->state == 3 ? t : 1.0f - t;
        slide = moving * moving * LoadFloat(image::kHubRowHeight) * 4.0f;
        alpha = 1.0f - moving;
    }
    float y = panelY;
    for (int32_t level = 1; level <= depth; ++level) {
        GuestPtr<MenuHubList> above = MenuHubListAt(uint32_t(level - 1));
        if (!above->entryTable || above->cursor < 0) continue;
        GuestAddress label = text::LookupText(EntryAt(above->entryTable, above->cursor)->text, language);
        PrintRow(kPathFormat, panelX, y, 0.0f, kGold, 1.0f, label);
        y += LoadFloat(image::kHubRowHeight);
    }
    GuestAddress buffer = frame.Alloc<std::array<uint8_t, kLabelBuffer>>().Address();
    const uint32_t greyAlpha = uint32_t(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
    for (int32_t i = 0;; ++i) {
        GuestPtr<MenuHubEntry> e = EntryAt(table, i);
        if (e->text == 0u) break;
        if (AvailabilityOf(e) == 0) continue;
        // Departure: a text the tables do not give (an address of 0) is an empty label
        // (the console read the null page).
        const GuestAddress labelText = text::LookupText(e->text, language);
        const char* label = labelText != 0 ? reinterpret_cast<const char*>(HostPtr(labelText)) : nullptr;
        const char* suffix = reinterpret_cast<const char*>(HostPtr(e->action < 13 ? kSuffixSubList : kSuffixOther));
        char* out = reinterpret_cast<char*>(HostPtr(buffer));
        std::snprintf(out, kLabelBuffer, "%s%s", label ? label : "", e->action < 13 ? suffix : "");
        const bool cursorRow = depth > 0 && i == current->cursor;
        uint32_t colour = (kGrey & 0xFFFFFF00u) | greyAlpha;
        if (cursorRow) colour = hub->state == 4 ? kGrey : kWhite;
        const float x = panelX + slide;
        PrintRow(cursorRow ? kPanelCursorFormat : kPanelRowFormat, x, y, 0.0f, colour, 1.0f, buffer);
        if (cursorRow) DrawHighlight(block, x, x + Measure(extent, buffer), y, hub->pulse);
        y += LoadFloat(image::kHubRowHeight);
    }
}
GUEST_ROUTINE_AT(0x8215E210, DrawMenuHub);

void MenuHubDrawEntry() { DrawMenuHub(GuestPtr<MenuHubTask>(framework::Scheduler()->current.Address())); }
GUEST_ROUTINE_AT(0x8215F2F8, MenuHubDrawEntry);

void EndHubBackdropTask(GuestPtr<framework::TaskNode> node) {
    const GuestAddress holder = Load32(node.Address() + 188);
    if (holder != 0) {
        render::ReleaseTextureSet(GuestPtr<render::TextureSetHolder>(holder));
        platform::OperatorDelete(holder);
        Store32(node.Address() + 188, 0);
    }
    input::SetInputRepeatTiming(LoadFloat(image::kAt820068C0), LoadFloat(image::kAt820040F0));
}
GUEST_ROUTINE_AT(0x8215F318, EndHubBackdropTask);

void StartHubBackdropTask(GuestPtr<framework::TaskNode> node) {
    const GuestAddress data = Load32(node.Address() + 184);
    GuestPtr<framework::TaskNode> hubNode = node->parent;
    GuestPtr<MenuHubTask> hub(hubNode.Address());
    const uint32_t size =
        hub && hub->block ? uint32_t(GuestPtr<frontend::SelectResidentBlock>(hub->block)->menuLoad[3]) : 0u;
    const GuestAddress holder = render::LoadTextureSet(data, size).Address();
    Store32(node.Address() + 188, holder);
    GuestStackFrame frame(32);
    GuestPtr<Float4> first = frame.Alloc<Float4>(), second = frame.Alloc<Float4>();
    static constexpr int32_t kIndex[9] = {0, 0, 2, 1, 3, 3, 4, 4, 4};
    static constexpr GuestAddress kParameters[9] = {
        image::kBackdropSpriteA1,    image::kBackdropSpriteA2, image::kBackdropSpriteB,
        image::kBackdropEntrySprite, image::kBackdropSpriteO1, image::kBackdropSpriteO2,
        image::kBackdropSpriteW1,    image::kBackdropSpriteW2, image::kBackdropSpriteW3};
    static constexpr GuestAddress kHooks[4] = {image::kHubBackdropHook0, image::kHubBackdropHook1,
                                               image::kHubBackdropHook2, image::kHubBackdropHook3};
    for (int32_t k = 0; k < 9; ++k) {
        *first = {k == 1 ? LoadFloat(image::kBackdropSpriteA2X) : 0.0f, 0.0f, LoadFloat(image::kAt82003F48), 1.0f};
        *second = {LoadFloat(image::kBackdropSpriteAWidth), LoadFloat(image::kAt82003EA0), 0.0f, 1.0f};
        const GuestAddress anchor = node.Address() + (kIndex[k] >= 3 ? 96 : 80);
        const GuestAddress sprite = CallRegistered<&fight::SpawnDriftTask>(
            holder, kIndex[k], first.Address(), second.Address(), kParameters[k], 0, anchor, 0);
        if (k < 2) Store32(node.Address() + 112 + 4 * uint32_t(k), sprite);
        if (sprite != 0) GuestPtr<fight::DriftElement>(sprite)->motionHook = kHooks[std::min(kIndex[k], 3)];
    }
    GuestPtr<framework::TaskNode> current = framework::Scheduler()->current;
    const GuestAddress names[2] = {image::kHubBackdropTaskName, image::kHubOverlayTaskName};
    const int32_t priorities[2] = {2, 8};
    for (int32_t k = 0; k < 2; ++k) {
        GuestPtr<framework::TaskNode> t = framework::SpawnTask(current, 13, priorities[k], names[k], 0, 0, 0);
        if (!t) continue;
        t->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
        Store32(t.Address() + 100, data);
    }
    node->wordC = 1;
}
GUEST_ROUTINE_AT(0x8215F3C8, StartHubBackdropTask);

}  // namespace game::frontend
