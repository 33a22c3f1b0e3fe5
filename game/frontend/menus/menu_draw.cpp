// Drawing a menu page: labels, values, headings, the cursor bar and arrows.
#include "game/frontend/menus/menu_draw.h"

#include <algorithm>
#include <cstdint>

#include "game/render/debugtext/debug_items.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/render/debugtext/screen_text.h"
#include "game/frontend/list_records.h"
#include "game/frontend/menus/menu_internal.h"
#include "game/frontend/menus/menu_layout.h"
#include "game/frontend/menus/menu_panels.h"
#include "game/frontend/menus/menu_support.h"
#include "game/frontend/settings/pad_config.h"
#include "game/records/image_constants.h"
#include "standins/crt/format.h"

namespace game::frontend {

using namespace menu;

namespace {

constexpr uint32_t kRowTextBufferSize = 256;

struct RowColours {
    uint32_t label, value;
};

RowColours ColoursOf(GuestPtr<ScreenWork> screen, uint32_t kind, bool cursorRow, bool available) {
    if (kind == kRowHeading || kind == kRowHeading2) return {0xF16131FFu, 0x00FF00FFu};
    RowColours c;
    if (kind == kRowScreenText || kind == kRowSpacer) c = {0xFFFFFFFFu, 0x00FF00FFu};
    else if (!cursorRow) c = {0xF8F8F8FFu, 0x00F800FFu};
    else if (screen->steadyHighlight != 0u) c = {0xFFFFFFFFu, 0x00FF00FFu};
    else if ((screen->frameCounter & 0x4u) != 0u) c = {0xFFFFFFFFu, 0x50F0A0FFu};
    else c = {0xFFFF00FFu, 0xC0E080FFu};
    if (!available) c = {0x8F8F8FFFu, 0x80A080FFu};
    return c;
}

void Print(GuestAddress format, float x, float y, uint32_t colour, GuestAddress text) {
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), format, Bits(x), Bits(y), colour, text);
}

float Extent(GuestAddress extent, GuestAddress text) {
    render::DebugTextExtentText(extent, extent + 4, text);
    return LoadFloat(extent);
}

}  // namespace

void DrawMenuScreen(GuestPtr<ScreenWork> screen) {
    GuestPtr<ScreenDescriptor> d = screen->descriptor;
    if (!d) return;
    const float column = MeasureMenuLabelColumn(screen);
    const uint32_t flags = d->flags;
    const float h = RowHeightFor(flags);
    const float depth = RowTextDepth(screen->screenId);
    render::SetDebugItemDepth(depth);
    const float half = LoadFloat(kHalf);
    float ox = screen->x, oy = screen->y;
    if (d->placementKind == 1u || d->placementKind == 3u) {
        ox = __builtin_fmaf(-half, screen->panelWidth, ox);
        oy = __builtin_fmaf(-half, screen->panelHeight, oy);
    }
    const float inset = screen->offsetX;
    ox += screen->offsetX;
    oy += screen->offsetY;
    const float valueX = ox + column;
    const float rightX = ox - inset + screen->panelWidth - inset;
    const float lineWidth = screen->panelWidth - 2.0f * inset;
    const float arrow = LoadFloat(kArrowWidth);
    const float threshold = LoadFloat(kAutoSizeThreshold);
    const int32_t setId = Screens()->screenSetId;
    const int32_t cursor = screen->cursor;

    GuestStackFrame frame(kRowTextBufferSize + 16);
    GuestAddress buffer = frame.Take(kRowTextBufferSize);
    GuestAddress extent = frame.Take(8);

    const int32_t rows = VisitedRows(d);
    float y = oy;
    for (int32_t r = 0; r < rows; ++r) {
        GuestPtr<MenuEntry> entry(d->entries + static_cast<uint32_t>(r) * sizeof(MenuEntry));
        const uint32_t kind = entry->kind;
        const GuestAddress item = entry->item;
        if ((flags & kPageShortRows) != 0u)
            CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), image::kMenuRowStyleFormat,
                            Load64(image::kAt82006828));
        else if ((flags & kPageSecondRowStyle) != 0u)
            CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), image::kMenuSecondRowStyleFormat,
                            Load64(image::kAt82006828));
        else
            CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), image::kMenuRowStyleFormat,
                            Load64(image::kAt82006830));
        if (setId == 26)
            CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), image::kMenuRowMarkFormat, Bits(ox), Bits(y));
        if (setId == 28 || screen->openedWith.Address() == kPadConfigDefinitionAddress)
            CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), image::kMenuRowMarkFormat, Bits(rightX), Bits(y));
        const uint32_t availability = FilterEntryForCharacter(entry->availability);
        GuestAddress label = OptionalText(entry->text);
        const bool cursorRow = r == cursor;
        const RowColours colours = ColoursOf(screen, kind, cursorRow, availability != 0);
        if (cursorRow && screen->inputEnable != 0u) DrawScreenCursorBar(screen, ox, y);
        const bool twoPart = (flags & kPageTwoPartLabels) != 0u || availability == 3;
        auto printLabel = [&](GuestAddress text) {
            GuestAddress prepared = PrepareMenuText(screen, text);
            if (twoPart) {
                CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), image::kAt82006960, Bits(ox), Bits(y),
                                colours.label);
                render::DebugPrintAtText(ox, y, prepared);
            } else {
                Print(image::kBannerTextFormat, ox, y, colours.label, prepared);
            }
        };
        float advance = h;
        switch (kind) {
            case kRowHeading:
                Print(image::kBannerTextFormat, ox, y, colours.label,
                      PrepareMenuText(screen, label != 0 ? label : OptionalText(d->titleText)));
                DrawScreenLine(ox, y + h, depth, lineWidth, 0.0f);
                break;
            case kRowSpinner:
                printLabel(label);
                if (item != 0) {
                    GuestPtr<MenuSpinnerItem> s(item);
                    float x = s->column >= threshold ? s->column.get() : valueX;
                    CallGuest<void>(
                        GUEST_ADDRESS_OF(render::DebugPrint),
                        GuestAddress{twoPart ? image::kMenuSpinnerTwoPartFormat : image::kMenuSpinnerFormat}, Bits(x),
                        Bits(y), colours.label, s->shown.get());
                }
                break;
            case kRowSwitch:
                printLabel(label);
                if (item != 0) {
                    GuestPtr<MenuValueItem> v(item);
                    const bool on = v->shown != 0;
                    GuestAddress text = on ? image::kMenuSwitchOnText : image::kMenuSwitchOffText;
                    float w = Extent(extent, text);
                    float x = v->column >= threshold ? v->column.get() : valueX;
                    Print(on ? image::kMenuSwitchOnFormat : image::kMenuSwitchOffFormat, x, y, colours.value, text);
                    if (cursorRow) DrawValueArrows(x - arrow, y, x + w, y, 1, 1);
                }
                break;
            case kRowOption:
                if (item != 0) {
                    GuestPtr<MenuOptionItem> o(item);
                    printLabel(label != 0 ? label : OptionalText(o->labelText));
                    GuestAddress option = OptionalText(o->optionText + static_cast<uint32_t>(o->current.get()));
                    if (option != 0) {
                        GuestAddress text = PrepareMenuText(screen, option);
                        float w = Extent(extent, text);
                        float x = (flags & kPageValuesLeft) != 0u ? valueX : rightX - w;
                        uint32_t colour = o->current == o->defaultValue ? colours.value
                                          : availability != 0           ? 0xFFFFFFFFu
                                                                        : 0x8F8F8FFFu;
                        Print(image::kBannerTextFormat, x, y, colour, text);
                        if (cursorRow) DrawValueArrows(x - arrow, y, x + w, y, 1, 1);
                    }
                } else {
                    printLabel(label);
                }
                break;
            case kRowBlank:
                break;
            case kRowCommand:
                if (item != 0) {
                    GuestPtr<MenuCommandItem> c(item);
                    if (c->labelText != 0u) label = MenuText(c->labelText);
                    else if (label == 0) label = item + offsetof(MenuCommandItem, label);
                }
                render::BeginScreenTextPass();
                render::SetScreenTextDepth(depth);
                printLabel(label);
                break;
            case kRowCall:
            case kRowTask:
                printLabel(label);
                break;
            case kRowBack:
                printLabel(label != 0 || item == 0 ? label : OptionalText(Load32(item)));
                break;
            case kRowSubPage:
                printLabel(label != 0 || item == 0 ? label : OptionalText(Load32(item)));
                break;
            case kRowScreenText:
                // Departure: the label is data: it is formatted through "%s" and printed
                // as text (the console used it as the format).
                crt::sprintf(buffer, kRowTextBufferSize, render::LiteralFormat(), label);
                render::SetScreenTextDepth(depth);
                CallGuest<void>(GUEST_ADDRESS_OF(render::ScreenDebugPrintfStyled), ox, y, colours.label, uint32_t{0},
                                image::kAt82006960, Bits(ox), Bits(y), colours.label);
                CallGuest<void>(GUEST_ADDRESS_OF(render::ScreenDebugPrintf), ox, y, render::LiteralFormat(), buffer);
                break;
            case kRowBlank2:
                crt::sprintf(buffer, kRowTextBufferSize, render::LiteralFormat(), label);
                Print(image::kBannerTextFormat, ox, y, colours.label, buffer);
                break;
            case kRowList:
                if (item != 0) {
                    GuestPtr<ListRecord> l(item);
                    GuestAddress text = l->menu.labelText != 0u ? MenuText(l->menu.labelText)
                                        : label != 0            ? label
                                        : l->label != 0u        ? l->label.get()
                                                                : image::kEmptyLabelText;
                    Print(image::kMenuListRowFormat, ox, y, colours.label, PrepareMenuText(screen, text));
                    GuestAddress value = PrepareMenuText(screen, GetListRecordText(item));
                    float w = Extent(extent, value);
                    float x;
                    if ((flags & kPageValuesLeft) != 0u) x = valueX;
                    else if ((flags & kPageListPlacementA) != 0u) x = valueX + 0.5f * (rightX - valueX - w);
                    else if ((flags & kPageListPlacementB) != 0u) x = ox + d->extraWidth - w;
                    else x = rightX - w;
                    if (setId == 26) x -= LoadFloat(image::kMenuSet26ValueShift);
                    uint32_t colour = l->index == l->defaultIndex ? colours.value
                                      : availability != 0         ? 0xFFFFFFFFu
                                                                  : 0x8F8F8FFFu;
                    Print(image::kMenuListRowFormat, x, y, colour, value);
                    DrawValueArrows(x - arrow, y, x + w, y, CanMoveListCursor(item, -1), CanMoveListCursor(item, 1));
                }
                break;
            case kRowHeading2:
                Print(image::kMenuHeading2Format, ox, y, colours.label, PrepareMenuText(screen, label));
                DrawScreenLine(ox, y + h, depth, lineWidth, 0.0f);
                break;
            case kRowSpacer:
                advance = item != 0 ? LoadFloat(item) * LoadFloat(kSpacerScale) : 0.0f;
                break;
            default:
                break;
        }
        if (availability == 4) DrawScreenLine(ox, y + 0.5f * h, depth, lineWidth, 0.0f);
        else if (availability == 5) DrawScreenLine(ox, y + h, depth, lineWidth, 0.0f);
        y += advance;
    }
    render::SetDebugItemDepth(0.0f);
}
GUEST_ROUTINE_AT(0x82102E18, DrawMenuScreen);

}  // namespace game::frontend
