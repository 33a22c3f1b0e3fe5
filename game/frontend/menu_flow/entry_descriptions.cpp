// The description box below every front-end page: the entry's description,
// growing upwards from a fixed baseline, and the button legend.
#include "game/frontend/menu_flow/entry_descriptions.h"

#include <cmath>
#include <cstdint>

#include "game/framework/math/math_routines.h"
#include "game/frontend/grid/purchase_list.h"
#include "game/frontend/hud/fight_hud.h"
#include "game/frontend/menu_flow/flow_internal.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/menus/markup_text.h"
#include "game/frontend/menus/menu_internal.h"
#include "game/frontend/settings/item_marks.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/progress/slot_maps.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/records/vectors.h"
#include "game/render/draw/immediate_draw.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"
#include "guest/machine.h"

namespace game::frontend {

namespace {

using flow_detail::CategoryGroup;
using flow_detail::LineBreaks;
using menu::MenuLanguage;

constexpr GuestAddress kDescriptionX = image::kAt820068D0, kBaseline = image::kBaseline, kLegendX = image::kAt820068A8;
constexpr GuestAddress kBoxY = image::kBoxY, kBoxZ = image::kBoxZ, kBoxWidth = image::kAt82003EA4,
                       kBoxHeight = image::kAt82009EB8;
constexpr GuestAddress kBoxAlpha = image::kAt82003F68;
constexpr GuestAddress kIdleLength = image::kAt82005004;
constexpr int32_t kFirstCharacterSlot = 288;
// Departure: the entry name's copy without its line breaks: longer names are cut here.
constexpr uint32_t kNameCopyBytes = 256;

struct Legend {
    int32_t layout = 2;
    uint32_t e = 0x06000001, f = 0x0600000F, g = 0x06000008;
};

// The variadic routines' addresses, found once.
const GuestAddress& kLines = kRegisteredEntry<&text::DrawTextLines>.address;
const GuestAddress& kLinesRight = kRegisteredEntry<&text::DrawTextLinesRight>.address;

GuestAddress Text(uint32_t id) { return CallRegistered<&text::LookupText>(id, MenuLanguage()); }

// Draws `format` with its arguments as the description, its first line as
// many line heights above the baseline as it has line breaks; the breaks.
template <typename... Args>
int32_t Describe(float lineHeight, GuestAddress format, Args... args) {
    const int32_t lines = LineBreaks(format);
    const float y = std::fmaf(-static_cast<float>(lines), lineHeight, LoadFloat(kBaseline));
    CallGuest<float>(kLines, LoadFloat(kDescriptionX), y, format, args...);
    return lines;
}

// The kinds of the price list (11, and 19 while a purchase is confirmed).
int32_t DescribePriceEntry(float t, int32_t kind, int32_t group, Legend& legend) {
    GuestPtr<UnlockItemList> list(kUnlockItemListAddress);
    CallRegistered<&BuildUnlockItemList>(list, group);
    const int32_t cursor = list->cursor;
    // Departure: a cursor outside the built list names no entry (the console read past it).
    int32_t item = cursor >= 0 && cursor <= int32_t(kUnlockListRoom)
                       ? static_cast<int16_t>(uint32_t(list->entries[cursor].word0) >> 16)
                       : -1;
    const int32_t phase = static_cast<int32_t>(uint32_t(FrontEndStateBlock()->timer));
    const int32_t idle = ConvertToS32Saturating(LoadFloat(kIdleLength) / input::PadTime()->frameStepFactor);
    int32_t lines = 0;
    if (phase == idle) {
        GuestStackFrame frame(16);
        GuestAddress out = frame.Take(8, 4);
        GuestPtr<FrontEndSettingsBlock> settings(FrontEndStateBlock()->settings);
        const int32_t funds = settings ? int32_t(settings->funds) : 0;
        if (CallRegistered<&CanBuyCursorItem>(list, group, funds, GuestPtr<be<int32_t>>(out),
                                              GuestPtr<be<int32_t>>(out + 4)) == 0) {
            legend.layout = 11;
            return Describe(t, Text(0x0500004F));
        }
        item = static_cast<int32_t>(Load32(out));
    }
    if (item < 0 || item >= kFirstCharacterSlot) {
        legend.layout = 11;
        return 0;
    }
    GuestPtr<progress::UnlockEntry> record = CallRegistered<&progress::GetUnlockEntry>(item);
    switch (record ? int32_t(record->kind) : -1) {
        case 2:
            lines = Describe(t, Text(0x05000046), CallRegistered<&progress::LookupEntryText>(record));
            break;
        case 4:
            lines = Describe(t, Text(0x05000045), CallRegistered<&progress::LookupEntryText>(record));
            break;
        case 7: {
            uint32_t id = 0;
            switch (item) {
                case 73:
                    id = 0x05000047;
                    break;
                case 74:
                    id = 0x05000048;
                    break;
                case 75:
                    id = 0x05000049;
                    break;
                case 76:
                    id = 0x0500004A;
                    break;
                case 77:
                    id = 0x0500004B;
                    break;
                case 82:
                    id = 0x0500004E;
                    break;
                default:
                    break;
            }
            if (id != 0) lines = Describe(t, Text(id));
            break;
        }
        case 8: {
            GuestStackFrame frame(16);
            GuestAddress out = frame.Take(8, 4);
            CallRegistered<&progress::DecodeItemIdToCharacter>(item, GuestPtr<be<int32_t>>(out),
                                                               GuestPtr<be<int32_t>>(out + 4));
            lines = Describe(t, Text(0x05000044), Text(0x0500009Cu + Load32(out)));
            break;
        }
        default:
            break;
    }
    legend.layout = phase < 10003 ? 2 : 0;
    legend.e = kind == 19 ? 0x06000001 : 0x06000010;
    return lines;
}

// Kind 0x104: entry P3 of the category, its name without its line breaks.
int32_t DescribeEntry(float t, int32_t category, int32_t entry) {
    GuestStackFrame frame(kNameCopyBytes + 16);
    const GuestAddress copy = frame.Take(kNameCopyBytes, 4);
    const bool isCategory = category >= 0 && category < 16;
    const int32_t base = isCategory ? static_cast<int8_t>(Load8(kMenuItemBaseIndexTable + uint32_t(category))) : 0;
    const GuestAddress name = Text(0x0C000011u + static_cast<uint32_t>(base + entry));
    // Departure: the copy keeps what fits its buffer and is always ended (the console
    // copied the whole name into its stack frame). Line breaks are left out
    // as the console removed them.
    uint32_t out = 0;
    for (uint32_t i = 0; out + 1 < kNameCopyBytes; ++i) {
        const uint8_t c = Load8(name + i);
        if (c == 0) break;
        if (c == '\n') continue;
        Store8(copy + out++, c);
    }
    Store8(copy + out, 0);
    return Describe(t, Text(0x0800000A), entry + 1, copy);
}

}  // namespace

void DrawEntryDescription(int32_t kind, int32_t index, int32_t count, int32_t text) {
    if (frontend::HudLayout()->textEnable == 0u) return;
    const float t = CallRegistered<&text::GetTextLineHeight>();
    CallRegistered<&PrintDebugHeaderLine>();
    Legend legend;
    int32_t lines = 0;
    switch (kind) {
        case 0:
            lines = Describe(t, Text(0x020000E5));
            break;
        case 1:
            lines = Describe(t, Text(0x0800000D));
            break;
        case 2:
            lines = Describe(t, Text(0x0800000E));
            break;
        case 3:
            lines = Describe(t, Text(0x020000E1));
            break;
        case 4:
        case 14:
            lines = Describe(t, Text(0x020000DE));
            break;
        case 5:
        case 12:
            lines = Describe(t, Text(0x0200019C));
            break;
        case 6:
        case 13:
            break;
        case 7:
            lines = Describe(t, Text(0x08000008));
            legend.layout = 21;
            legend.g = 0x06000009;
            break;
        case 8:
            lines = Describe(t, Text(0x0800000C));
            legend.layout = text == 0 ? 2 : 3;
            legend.f = 0x0800003E;
            legend.g = 0x06000019;
            break;
        case 9:
            // The caller's text is an argument of the image's format, never a format.
            lines = LineBreaks(static_cast<uint32_t>(text));
            CallGuest<float>(kLines, LoadFloat(kDescriptionX),
                             std::fmaf(-static_cast<float>(lines), t, LoadFloat(kBaseline)), image::kCallerTextFormat,
                             static_cast<uint32_t>(text));
            legend.layout = 11;
            legend.f = 0x0800003E;
            break;
        case 10:
            lines = Describe(t, Text(0x0800000E));
            legend.layout = 3;
            legend.f = 0x0800003E;
            legend.g = 0x06000009;
            break;
        case 11:
        case 19:
            lines = DescribePriceEntry(t, kind, index, legend);
            break;
        case 15:
            lines = Describe(t, Text(0x08000013));
            legend.e = 0x0600000E;
            break;
        case 16:
        case 17: {
            if (index < 10) lines = Describe(t, Text(0x0800000F), index + 1);
            else if (index < 14) lines = Describe(t, Text(0x08000010));
            else lines = Describe(t, Text(0x08000011));
            legend.f = 0x06000008;
            if (kind == 16) {
                if (count == 1) {
                    legend.layout = 1;
                    legend.e = 0x06000005;
                } else {
                    legend.layout = 2;
                    legend.e = count == -1 ? 0x06000007 : 0x06000005;
                }
            } else {
                legend.e = 0x06000005;
                legend.layout = count >= 2 ? 3 : count == -1 ? 22 : count == -2 ? 11 : 2;
            }
            break;
        }
        case 18:
            legend.layout = index == 0 ? 1 : 2;
            legend.e = index == count - 1 ? 0x06000006 : 0x06000005;
            legend.f = 0x06000008;
            break;
        case 20:
            legend.layout = 0;
            break;
        case 0x103: {
            uint32_t group = 0;
            int32_t number = 0;
            CategoryGroup(index, group, number);
            lines =
                Describe(t, Text(0x08000009), Text(group), number, Text(0x0C000001u + static_cast<uint32_t>(index)));
            legend.layout = 21;
            legend.e = 0x0600000A;
            legend.g = 0x0600000B;
            break;
        }
        case 0x104:
            lines = DescribeEntry(t, index, count);
            legend.e = 0x0600000C;
            legend.f = 0x0600000D;
            break;
        case 0x105:
            lines = Describe(t, Text(0x0800000B));
            legend.e = 0x0600000E;
            legend.f = 0x06000012;
            break;
        default:
            break;  // 21..258 and 262 up: no description, the default legend
    }

    GuestStackFrame frame(16);
    GuestPtr<framework::Float4> colour = frame.Alloc<framework::Float4>();
    colour->x = 0.0f;
    colour->y = 0.0f;
    colour->z = 0.0f;
    colour->w = LoadFloat(kBoxAlpha);
    const float grow = static_cast<float>(lines) * t;
    CallRegistered<&render::DrawScreenRectColour>(0.0f, LoadFloat(kBoxY) - grow, LoadFloat(kBoxZ), LoadFloat(kBoxWidth),
                                                  LoadFloat(kBoxHeight) + grow, colour, 1u);
    const GuestAddress right = kLinesRight;
    const float x = LoadFloat(kLegendX), y = LoadFloat(kBaseline);
    switch (legend.layout) {
        case 1:
            CallGuest<float>(right, x, y, image::kAt82006884, Text(legend.e));
            break;
        case 2:
            CallGuest<float>(right, x, y, image::kAt8200684C, Text(legend.e), Text(legend.f));
            break;
        case 3:
            CallGuest<float>(right, x, y, image::kEntryLegend3Format, Text(legend.e), Text(legend.g), Text(legend.f));
            break;
        case 11:
            CallGuest<float>(right, x, y, image::kAt8200686C, Text(legend.f));
            break;
        case 21:
            CallGuest<float>(right, x, y, image::kEntryLegend21Format, Text(legend.e), Text(legend.g));
            break;
        case 22:
            CallGuest<float>(right, x, y, image::kEntryLegendGFFormat, Text(legend.g), Text(legend.f));
            break;
        default:
            break;
    }
}
GUEST_ROUTINE_AT(0x821379B0, DrawEntryDescription);

}  // namespace game::frontend
