// Measuring a menu page, the label column, the row line, the cursor wrap,
// the element close request and the message band.
#include "game/frontend/menus/menu_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/render/debugtext/debug_items.h"
#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/render/debugtext/screen_text.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/list_records.h"
#include "game/frontend/menus/menu_internal.h"
#include "game/frontend/menus/menu_support.h"
#include "game/records/image_constants.h"
#include "game/render/draw/immediate_draw.h"
#include "game/text/text_lines.h"
#include "standins/crt/format.h"
#include "zuk/log.h"

namespace game::frontend {

using namespace menu;

namespace {

constexpr uint32_t kPrefixBufferSize = 64;

// The width of a label as the rows measure it: the label format with the
// row prefix and the prepared text.
float MeasureLabel(GuestAddress extent, GuestAddress prefix, GuestPtr<ScreenWork> screen, GuestAddress text) {
    GuestAddress prepared = PrepareMenuText(screen, text);
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugTextExtent), extent, extent + 4, kLabelMeasureFormat, prefix,
                    prepared);
    return LoadFloat(extent);
}

float MeasureNumber(GuestAddress extent, GuestAddress prefix, int32_t value) {
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugTextExtent), extent, extent + 4, image::kNumberMeasureFormat, prefix,
                    value);
    return LoadFloat(extent);
}

// Brings an option item's value in from its variable (or resets it), as the
// measuring does every frame.
void SyncOptionItem(GuestPtr<MenuOptionItem> item, GuestPtr<ScreenDescriptor> d, uint32_t reset) {
    const uint32_t flags = item->flags;
    if (reset != 0 && (flags & 0x100) != 0) {
        if (item->routine != 0u) {
            CallGuest<void>(item->routine);
        } else if (item->routine1 != 0u) {
            uint32_t argument = item->routineArg != 0u ? item->routineArg.get() : d->argument.get();
            CallGuest<void>(item->routine1, argument);
        }
    }
    const GuestAddress variable = item->variable;
    // Departure: an item without a variable has nothing to synchronise (the console read page 0).
    if (variable == 0) return;
    const uint32_t type = item->type;
    if (IsIntegerType(type)) {
        if (item->optionTable != 0u && item->optionText != 0u) {
            if (reset != 0 || (flags & 0x8) != 0) {
                int32_t value = ReadVariable(variable, type);
                int32_t count = std::min<int32_t>(item->count, kMaxMenuRows);
                int32_t found = 0;
                for (int32_t n = 0; n < count; ++n) {
                    if (ReadVariable(item->optionTable + n * TypeWidth(type), type) == value) {
                        found = n;
                        break;
                    }
                }
                item->current = found;
            }
        } else if ((flags & 0x8) != 0) {
            item->current = ReadVariable(variable, type);
        } else if (reset != 0) {
            item->current = item->defaultValue.get();
        } else {
            WriteVariable(variable, type, item->current);
        }
    } else if (type == 8) {
        float value = LoadFloat(variable);
        float current = item->currentFloat;
        if (current == value) {
            if (reset != 0) item->currentFloat = item->defaultFloat.get();
        } else if ((flags & 0x1) != 0 && reset != 0) {
            item->currentFloat = item->defaultFloat.get();
        } else {
            item->currentFloat = value;
        }
    }
}

}  // namespace

void MeasureMenuScreen(GuestPtr<ScreenWork> screen, uint32_t reset) {
    GuestPtr<ScreenDescriptor> d = screen->descriptor;
    if (!d) return;
    const uint32_t flags = d->flags;
    const float lineHeight = RowHeightFor(flags);
    const float threshold = LoadFloat(kAutoSizeThreshold);
    const bool autoWidth = d->width < threshold;
    const float gap = LoadFloat(kColumnGap);
    const float margin = LoadFloat(image::kRowMargin);
    const float arrow = LoadFloat(kArrowWidth);
    float valueWidth = 0.0f, valuedLabels = 0.0f, plainLabels = 0.0f, panelWidth = 0.0f, spacers = 0.0f;

    GuestStackFrame frame(kPrefixBufferSize + 16);
    GuestAddress prefix = frame.Take(kPrefixBufferSize);
    GuestAddress extent = frame.Take(8);
    GuestAddress prefixFormat = (flags & kPageShortRows)        ? kPrefixShort
                                : (flags & kPageSecondRowStyle) ? kPrefixSecond
                                                                : image::kPrefixNormal;

    int32_t rows = 0;
    for (; d->entries != 0u; ++rows) {  // a page without an entry list has no rows
        // Departure: the walk ends after 256 rows when no
        // end row came (the console walked on through memory).
        if (rows >= kMaxMenuRows) {
            ZUK_LOG_WARN("game", "menu page {:08X} has no end row within {} rows", d.Address(), kMaxMenuRows);
            break;
        }
        GuestPtr<MenuEntry> entry(d->entries + static_cast<uint32_t>(rows) * sizeof(MenuEntry));
        const uint32_t kind = entry->kind;
        if (kind == kRowEnd) break;
        crt::sprintf(prefix, kPrefixBufferSize, prefixFormat);
        GuestAddress text = OptionalText(entry->text);
        const GuestAddress item = entry->item;
        float labelWidth = 0.0f;
        float value = 0.0f;
        bool measure = true;
        switch (kind) {
            case kRowHeading:
            case kRowHeading2:
                if (text == 0) text = OptionalText(d->titleText);
                break;
            case kRowSpinner:
                if (item != 0) {
                    GuestPtr<MenuSpinnerItem> s(item);
                    if (s->variable != 0u) {
                        int32_t variable = static_cast<int32_t>(Load32(s->variable));
                        if (s->shown != variable && (s->flags & 0x2) != 0u) s->shown = variable;
                    }
                    value =
                        std::max(MeasureNumber(extent, prefix, s->lowest), MeasureNumber(extent, prefix, s->highest));
                }
                break;
            case kRowSwitch:
                if (item != 0) {
                    GuestPtr<MenuValueItem> v(item);
                    const uint32_t type = v->type;
                    if (v->variable != 0u && IsIntegerType(type)) {
                        if ((v->flags & 0x8) != 0u) v->shown = ReadVariable(v->variable, type);
                        int32_t variable = ReadVariable(v->variable, type);
                        uint32_t mask = type <= 1 ? 0xFFu : type <= 3 ? 0xFFFFu : 0xFFFFFFFFu;
                        bool differ =
                            (static_cast<uint32_t>(variable) & mask) != (static_cast<uint32_t>(v->shown.get()) & mask);
                        if (differ && (v->flags & 0x2) != 0u) v->shown = variable;
                    }
                }
                value = LoadFloat(image::kSwitchWidth);
                break;
            case kRowOption:
                if (item != 0) {
                    GuestPtr<MenuOptionItem> o(item);
                    SyncOptionItem(o, d, reset);
                    if (text == 0) text = OptionalText(o->labelText);
                    if ((o->flags & 0x80) != 0u) {
                        labelWidth = LoadFloat(kCompactLabelWidth);
                        value = LoadFloat(kCompactValueWidth);
                        measure = false;
                    } else {
                        // Departure: at most 256 options are measured.
                        const int32_t count = std::min<int32_t>(o->count, kMaxMenuRows);
                        for (int32_t n = 0; n < count; ++n) {
                            GuestAddress option = OptionalText(o->optionText + static_cast<uint32_t>(n));
                            float w = MeasureLabel(extent, prefix, screen, option);
                            if (!(o->noWrap != 0 && n + 1 >= o->count)) w += arrow;
                            if (!(o->noWrap != 0 && n <= o->lowest)) w += arrow;
                            value = std::max(value, w);
                        }
                    }
                } else if (text == 0) {
                    measure = true;
                }
                break;
            case kRowBlank:
            case kRowBlank2:
            case kRowSpacer:
                measure = false;
                if (kind == kRowSpacer && item != 0) {
                    double add = static_cast<double>(LoadFloat(item)) * static_cast<double>(LoadFloat(kSpacerScale)) -
                                 static_cast<double>(lineHeight);
                    spacers = static_cast<float>(static_cast<double>(spacers) + add);
                }
                break;
            case kRowSubPage:
                if (text == 0 && item != 0) text = OptionalText(Load32(item));
                break;
            case kRowBack:
                if (text == 0 && item != 0) text = OptionalText(Load32(item));
                break;
            case kRowScreenText:
                // Departure: the label is data: measured through the literal form (the
                // console handed it to the screen-text channel as a format).
                if (text != 0) render::ScreenTextExtentText(extent, extent + 4, text);
                labelWidth = text != 0 ? LoadFloat(extent) : 0.0f;
                measure = false;
                break;
            case kRowList:
                if (item != 0) {
                    GuestPtr<ListRecord> l(item);
                    if (l->menu.labelText != 0u) text = MenuText(l->menu.labelText);
                    else if (text == 0) text = l->label != 0u ? l->label.get() : image::kEmptyLabelText;
                    const int32_t highest = std::min<int32_t>(l->lastIndex, kMaxMenuRows - 1);
                    for (int32_t n = 0; n <= highest; ++n) {
                        GuestAddress itemText =
                            l->textIdBase != 0u
                                ? MenuText(l->textIdBase + static_cast<uint32_t>(n))
                                : PrepareMenuText(screen, l->textTable != 0u ? Load32(l->textTable + 4u * n) : 0u);
                        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugTextExtent), extent, extent + 4,
                                        kLabelMeasureFormat, prefix, itemText);
                        float w = LoadFloat(extent);
                        if (CanMoveListCursorFrom(item, n, 1) != 0) w += arrow;
                        if (CanMoveListCursorFrom(item, n, -1) != 0) w += arrow;
                        value = std::max(value, w);
                    }
                }
                break;
            case kRowCommand:
            case kRowCall:
            case kRowTask:
                break;
            default:
                measure = false;
                break;
        }
        if (measure) labelWidth = MeasureLabel(extent, prefix, screen, text);
        valueWidth = std::max(valueWidth, value);
        if (autoWidth) {
            float rowWidth;
            if (value > 0.0f) {
                valuedLabels = std::max(valuedLabels, labelWidth);
                rowWidth = valueWidth + valuedLabels + gap;
            } else {
                plainLabels = std::max(plainLabels, labelWidth);
                rowWidth = plainLabels;
            }
            rowWidth += margin;
            if ((flags & kPageExtraWidth) != 0u) rowWidth += d->extraWidth;
            panelWidth = std::max(panelWidth, rowWidth);
        }
    }
    if (d->rowCount < rows) d->rowCount = rows;
    if (screen->panelHeight >= threshold) {
        double rowsHeight =
            static_cast<double>(d->rowCount.get()) * static_cast<double>(lineHeight) + static_cast<double>(spacers);
        screen->panelHeight = LoadFloat(kHeightAllowance) + static_cast<float>(rowsHeight);
    }
    screen->valueColumnWidth = valueWidth;
    if (autoWidth) screen->panelWidth = panelWidth;
}
GUEST_ROUTINE_AT(0x82100E10, MeasureMenuScreen);

float MeasureMenuLabelColumn(GuestPtr<ScreenWork> screen) {
    GuestPtr<ScreenDescriptor> d = screen->descriptor;
    const float gap = LoadFloat(kColumnGap);
    if (!d) return gap;
    const uint32_t flags = d->flags;
    const float threshold = LoadFloat(kAutoSizeThreshold);
    GuestAddress styleFormat = (flags & (kPageShortRows | kPageSecondRowStyle)) == kPageSecondRowStyle
                                   ? image::kMenuSecondLabelStyleFormat
                                   : image::kMenuLabelStyleFormat;
    uint64_t styleScale =
        Load64((flags & (kPageShortRows | kPageSecondRowStyle)) != 0u ? image::kAt82006828 : image::kAt82006830);
    GuestStackFrame frame(16);
    GuestAddress extent = frame.Take(8);
    auto measure = [&](GuestAddress text) {
        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugTextExtent), extent, extent + 4, image::kCentredDoubleByteFormat,
                        PrepareMenuText(screen, text));
        return LoadFloat(extent);
    };
    float widest = 0.0f, label = 0.0f;
    const int32_t rows = VisitedRows(d);
    for (int32_t i = 0; i < rows; ++i) {
        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), styleFormat, styleScale, styleScale);
        GuestPtr<MenuEntry> entry(d->entries + static_cast<uint32_t>(i) * sizeof(MenuEntry));
        GuestAddress text = OptionalText(entry->text);
        const GuestAddress item = entry->item;
        switch (entry->kind) {
            case kRowSpinner:
            case kRowSwitch: {
                if (item == 0) break;
                float fixed = LoadFloat(item + (entry->kind == kRowSpinner ? 4u : 8u));
                label = fixed < threshold ? measure(text) : fixed;
                break;
            }
            case kRowOption: {
                if (item == 0) break;
                GuestPtr<MenuOptionItem> o(item);
                if (text == 0) text = OptionalText(o->labelText);
                if (text != 0) label = o->labelWidth >= threshold ? o->labelWidth.get() : measure(text);
                label += LoadFloat(kArrowWidth);
                break;
            }
            case kRowList: {
                if (item == 0) break;
                GuestPtr<ListRecord> l(item);
                if (l->menu.labelText != 0u) text = MenuText(l->menu.labelText);
                else if (text == 0) text = l->label;
                if (text != 0) label = measure(text);
                break;
            }
            default:
                break;
        }
        widest = std::max(widest, label);
    }
    if ((flags & kPageExtraWidth) != 0u) widest += d->extraWidth;
    return widest + gap;
}
GUEST_ROUTINE_AT(0x821019C8, MeasureMenuLabelColumn);

void DrawScreenLine(float x, float y, float z, float dx, float dy) {
    GuestStackFrame frame(2 * sizeof(framework::Float4));
    GuestPtr<framework::Float4> a = frame.Alloc<framework::Float4>();
    GuestPtr<framework::Float4> b = frame.Alloc<framework::Float4>();
    a->x = x, a->y = y, a->z = z, a->w = 1.0f;
    b->x = x + dx, b->y = y + dy, b->z = z, b->w = 1.0f;
    render::DrawLine(a, b, 0xFFFFFFFFu, 0);
}
GUEST_ROUTINE_AT(0x82101C90, DrawScreenLine);

void WrapMenuCursor(GuestPtr<ScreenWork> screen) {
    GuestPtr<ScreenDescriptor> d = screen->descriptor;
    if (!d) return;
    const int32_t n = d->rowCount;
    const int32_t cursor = screen->cursor, move = screen->move;
    const bool noWrap = screen->noWrap != 0u;
    const int32_t last = AddWrapped(n, -1);
    if (cursor < 0 && move == -1) screen->cursor = noWrap ? 0 : last;
    else if (cursor > last && move == 1) screen->cursor = noWrap ? last : 0;
}
GUEST_ROUTINE_AT(0x82101CF0, WrapMenuCursor);

void RequestObjectClose(GuestAddress element) {
    // Departure: callers close words that may still be empty: 0 closes nothing (the
    // console wrote into page 0).
    if (element == 0) return;
    GuestPtr<ScreenElement> e(element);
    e->state = kElementClosing;
    if (e->status != 0u) Store32(e->status, kElementClosing);
}
GUEST_ROUTINE_AT(0x82101D68, RequestObjectClose);

namespace {

int32_t CountNewlines(GuestAddress text) {
    if (text == 0) return 0;
    int32_t count = 0;
    for (uint32_t i = 0; i < text::kTextLineBufferSize; ++i) {
        uint8_t c = Load8(text + i);
        if (c == 0) break;
        if (c == '\n') ++count;
    }
    return count;
}

struct PromptLine {
    int16_t kind;
    uint32_t texts[3];
    int32_t count;
    GuestAddress measureFormat, printFormat;
};
constexpr PromptLine kPromptLines[] = {
    {1, {0x6000001, 0x6000002, 0}, 2, image::kAt8200684C, image::kAt82006838},
    {2, {0x6000002, 0, 0}, 1, image::kAt8200686C, image::kAt8200685C},
    {3, {0x6000001, 0, 0}, 1, image::kAt82006884, image::kAt82006874},
    {4, {0x6000003, 0, 0}, 1, image::kAt82006884, image::kAt82006874},
    {6, {0xF00004D, 0x6000001, 0x6000002}, 3, image::kAt820068AC, image::kAt8200688C},
};

}  // namespace

void DrawInfoPanelText(uint32_t text1Id, uint32_t text2Id, uint32_t promptKind, uint32_t text3Id) {
    if (frontend::HudLayout()->textEnable == 0u || !HasTextIndex(text1Id)) return;
    const GuestAddress fixed = image::kAt82003C1B;
    GuestAddress text1 = fixed, text2 = fixed, text3 = fixed;
    int32_t m = 0;
    if (!HasTextIndex(text2Id)) {
        if (!HasTextIndex(text3Id)) {
            text1 = MenuText(text1Id);
            m = 1;
        }
    } else if (!HasTextIndex(text3Id)) {
        text1 = MenuText(text1Id);
        text2 = MenuText(text2Id);
        m = 2;
    } else {
        text1 = MenuText(text1Id);
        text2 = MenuText(text2Id);
        text3 = MenuText(text3Id);
        m = 3;
    }
    const int32_t a = CountNewlines(text1), b = CountNewlines(text2);
    const int32_t lines = a + b + m;
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), image::kAt82006900, Load64(image::kHeaderStyleDouble));
    render::SetCommandListMode(0);
    float bandY, bandHeight, y;
    if (lines == 1) {
        bandY = LoadFloat(image::kHeaderBarY), bandHeight = LoadFloat(image::kAt820068E8),
        y = LoadFloat(image::kTitleY);
    } else if (lines == 2) {
        bandY = LoadFloat(image::kAt8200DEC8), bandHeight = LoadFloat(image::kHeadingDrop), y = bandY;
    } else {
        bandY = LoadFloat(image::kInfoPanelBandY), bandHeight = LoadFloat(image::kInfoPanelBandHeight),
        y = LoadFloat(image::kInfoPanelTextY);
    }
    GuestStackFrame frame(32);
    GuestPtr<framework::Float4> colour = frame.Alloc<framework::Float4>();
    const float zero = LoadFloat(kZero);
    colour->x = zero, colour->y = zero, colour->z = zero, colour->w = LoadFloat(kGreyLevel);
    render::DrawScreenRectColour(zero, bandY, LoadFloat(kDepthBase), LoadFloat(image::kAt82003EA4), bandHeight, colour,
                                 0);
    render::SetCommandListMode(1);
    CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), image::kTitleStyleFormat, int32_t{-1});
    text::SetTextLineHeight(LoadFloat(image::kAt820068D8));
    const float x = LoadFloat(image::kAt820068D0), advance = LoadFloat(image::kAt820068C4);
    auto draw = [&](float at, GuestAddress text) {
        CallGuest<float>(GUEST_ADDRESS_OF(text::DrawTextLines), x, at, kTextFormat, text);
    };
    if (m == 1) {
        draw(y, text1);
        y = __builtin_fmaf(static_cast<float>(a), advance, y);
    } else if (m == 2) {
        draw(y, text1);
        float y2 = __builtin_fmaf(static_cast<float>(a + 1), advance, y);
        draw(y2, text2);
        y = __builtin_fmaf(static_cast<float>(b), advance, y2);
    } else if (m == 3) {
        draw(LoadFloat(image::kInfoPanelLine1Y), text1);
        draw(LoadFloat(image::kInfoPanelLine2Y), text2);
        draw(LoadFloat(image::kInfoPanelLine3Y), text3);
        y = LoadFloat(image::kInfoPanelLine3Y);
    }
    text::ResetTextLineHeight();
    const int16_t kind = static_cast<int16_t>(promptKind & 0xFFFF);
    for (const PromptLine& prompt : kPromptLines) {
        if (prompt.kind != kind) continue;
        render::SetDebugItemDepth(LoadFloat(kDepthBase));
        GuestAddress t[3] = {0, 0, 0};
        for (int32_t i = 0; i < prompt.count; ++i) t[i] = MenuText(prompt.texts[i]);
        GuestAddress extent = frame.Take(8);
        StoreFloat(extent, LoadFloat(image::kAt820068C0));
        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugTextExtent), extent, extent + 4, prompt.measureFormat, t[0], t[1],
                        t[2]);
        float px = LoadFloat(image::kAt820068A8) - LoadFloat(extent);
        float py = y + LoadFloat(kOne);
        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), prompt.printFormat, Bits(px), Bits(py), int32_t{-1}, t[0],
                        t[1], t[2]);
        render::SetDebugItemDepth(0.0f);
        break;
    }
}
GUEST_ROUTINE_AT(0x82101D88, DrawInfoPanelText);

}  // namespace game::frontend
