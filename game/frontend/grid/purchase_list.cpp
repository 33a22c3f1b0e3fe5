// The unlock-item purchase list. The list is rebuilt by every call (it runs
// every frame of its page) into its 39 entries, and nothing is allocated.
#include "game/frontend/grid/purchase_list.h"

#include <algorithm>

#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/frontend/menu_flow/frontend_startup.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/menus/markup_text.h"
#include "game/frontend/menus/menu_drawing.h"
#include "game/frontend/menus/menu_internal.h"
#include "game/frontend/menus/menu_panels.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/pages/page_layer.h"
#include "game/records/image_constants.h"
#include "game/progress/slot_maps.h"
#include "game/progress/unlocks/unlock_table.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"
#include "zuk/log.h"

namespace game::frontend {

namespace {

constexpr uint32_t kKindTwoText = 0x01000027, kKindFourText = 0x08000061, kCharacterTextBase = 0x0500009C;
constexpr uint32_t kPriceText = 0x0800003B, kOwnedText = 0x0800003C;
constexpr GuestAddress kNamedFormat = image::kAt82009E74, kPriceFormat = image::kPriceFormat;
constexpr int32_t kIconHidden = -10;

int32_t ItemId(const UnlockItemRecord& r) { return static_cast<int16_t>(r.word0.get() >> 16); }

// A missing text is drawn as the empty text (a null one would be printed from
// page 0).
GuestAddress OrEmpty(GuestAddress text) {
    return text != 0 ? text : text::kTextGlobalsAddress + offsetof(text::TextGlobals, emptyText);
}

GuestAddress Text(uint32_t id) { return OrEmpty(CallRegistered<&text::LookupText>(id, menu::MenuLanguage())); }

uint32_t EntryCount(const UnlockItemList& l) {
    uint32_t n = 0;
    while (n < kUnlockListRoom && ItemId(l.entries[n]) != -1) ++n;
    return n;
}

int32_t KindOf(int32_t item) {
    GuestPtr<progress::UnlockEntry> info = CallRegistered<&progress::GetUnlockEntry>(item);
    return info ? info->kind.get() : -1;
}

// The owning character of an item of kind 2, 4 or 8; -1 for other kinds.
int32_t OwnerOf(int32_t item, int32_t kind) {
    if (kind == 2 || kind == 4)
        return item >= 0 ? static_cast<int32_t>(Load32(kItemOwnerTable + 4u * static_cast<uint32_t>(item))) : -1;
    if (kind != 8) return -1;
    GuestStackFrame frame(8);
    GuestPtr<be<int32_t>> code = frame.Alloc<be<int32_t>>(), index = frame.Alloc<be<int32_t>>();
    CallRegistered<&progress::DecodeItemIdToCharacter>(item, code, index);
    return *code;
}

}  // namespace

int32_t UnlockItemPrice(int32_t base, float factor) {
    const int64_t v = ConvertToS32Saturating(static_cast<float>(base) * factor);
    // Departure: rounded up in 64 bits, where the console's round-up overflowed near 2^31.
    return static_cast<int32_t>(std::min<int64_t>((v + 99) / 100 * 100, kUnlockPriceCap));
}

void BuildUnlockItemList(GuestPtr<UnlockItemList> list, int32_t group) {
    UnlockItemList& l = *list;
    uint32_t n = 0;
    if (group < 0 || group >= 16) {
        ZUK_LOG_WARN("game", "Unlock item list {} is outside the 16 lists: nothing listed", group);
    } else {
        const GuestAddress source = l.source;
        // Departure: the walk stops at the records IndexEntryGroups indexed: the console
        // read on to a terminator, past the end of a list without one.
        const uint32_t limit = l.limit;
        const int32_t start = l.groupStart[group];
        if (source != 0 && (start < 0 || static_cast<uint32_t>(start) > limit))
            ZUK_LOG_WARN("game", "Unlock item list {} starts at record {}, outside its {} records: nothing listed",
                         group, start, limit);
        const bool empty = source == 0 || start < 0 || static_cast<uint32_t>(start) >= limit;
        for (uint32_t k = static_cast<uint32_t>(start); !empty; ++k) {
            if (k == limit) {
                ZUK_LOG_WARN("game", "Unlock item list {} has no end within its {} records: listed to there", group,
                             limit);
                break;
            }
            const UnlockItemRecord& r = *GuestPtr<UnlockItemRecord>(source + 12u * k);
            const int32_t item = ItemId(r);
            if (item == -1) break;
            float factor = 1.0f;
            const int32_t kind = KindOf(item);
            if (kind == 2 || kind == 4 || kind == 8) {
                const int32_t owner = OwnerOf(item, kind);
                if (CallRegistered<&progress::GetCharacterUnlockStatus>(owner) == 0) continue;
                const float standing = CallRegistered<&GetCharacterPanelFloat>(owner);
                static constexpr float kNoBand = 1.0f;
                factor = kNoBand;
                for (int b = 0; b < 4; ++b) {
                    if (standing > LoadFloat(kPriceThresholds[b])) {
                        factor = LoadFloat(kPriceFactors[b]);
                        break;
                    }
                }
            }
            if (n == kUnlockListRoom) {
                ZUK_LOG_WARN("game", "Unlock item list {} is longer than its {} entries: the rest is left out", group,
                             kUnlockListRoom);
                break;
            }
            UnlockItemRecord& e = l.entries[n++];
            e.word0 = r.word0.get();
            e.price = UnlockItemPrice(r.price, factor);
            e.word8 = r.word8.get();
        }
    }
    l.entries[n].word0 = (l.entries[n].word0.get() & 0xFFFFu) | 0xFFFF0000u;
}
GUEST_ROUTINE_AT(0x821343F0, BuildUnlockItemList);

void DrawUnlockItemList(GuestPtr<UnlockItemList> list, float x, float y, int32_t group, int32_t funds,
                        uint32_t pressed) {
    BuildUnlockItemList(list, group);
    UnlockItemList& l = *list;
    const int32_t n = static_cast<int32_t>(EntryCount(l));
    int32_t cur = l.cursor, first = l.first;
    if ((pressed & 0x2000) && cur >= 1) {
        CallRegistered<&sound::PlaySoundEffect>(18, 0.0f);
        --cur;
        if (cur < first) --first;
    } else if ((pressed & 0x1000) && cur < n - 1) {
        CallRegistered<&sound::PlaySoundEffect>(18, 0.0f);
        ++cur;
        // In 64 bits: the words of a list never set up may be anything.
        if (int64_t{cur} - first + 1 >= kUnlockListShownRows + 1) ++first;
    }
    l.cursor = cur;
    l.first = first;

    const GuestAddress work = Load32(kFrontEndWorkAreaWord);
    auto iconOf = [&](int32_t k) {
        return work != 0 ? Load32(work + kWorkObjectList + 4u * static_cast<uint32_t>(k)) : 0u;
    };
    for (int32_t k = 0; k < n; ++k) {
        if (KindOf(ItemId(l.entries[k])) != 8) continue;
        if (const GuestAddress icon = iconOf(k)) Store32(icon + 68, static_cast<uint32_t>(kIconHidden));
    }
    const FrontEndImageData& image = g_frontEndImageData;
    const bool blink = (Load32(kFrameCounterWord) & 4u) != 0;
    const GuestAddress drawLeft = GUEST_ADDRESS_OF(text::DrawTextLines),
                       drawRight = GUEST_ADDRESS_OF(text::DrawTextLinesRight);
    int32_t rows = 0;
    for (int32_t k = first < 0 ? 0 : first; k < n && rows < kUnlockListShownRows; ++k, ++rows) {
        const UnlockItemRecord& e = l.entries[k];
        const int32_t item = ItemId(e);
        const float rowY = y + static_cast<float>(rows) * image.purchaseRowSpacing;
        const int32_t status = CallRegistered<&progress::GetSlotStatus>(item, 0);
        uint32_t colour = 0xFFFFFFFFu;
        if (k == cur) {
            CallRegistered<&DrawPulsingScreenQuad>(x + image.purchaseBarX, rowY, image.purchaseBarDepth,
                                                   image.purchaseBarWidth, image.purchaseBarHeight, 2u,
                                                   GuestAddress{0});
            if (blink) colour = 0xFFFF00FFu;
        }
        if (e.price > funds || status != 0) colour = 0x999999FFu;
        CallGuest<void>(GUEST_ADDRESS_OF(render::DebugPrint), kMarkupColourFormat, colour);
        GuestPtr<progress::UnlockEntry> info = CallRegistered<&progress::GetUnlockEntry>(item);
        const int32_t kind = info ? info->kind.get() : -1;
        // An item without an entry (or its text) is named by the empty text.
        const GuestAddress name = OrEmpty(info ? CallRegistered<&progress::LookupEntryText>(info) : GuestAddress{0});
        if (kind == 2 || kind == 4) {
            CallGuest<float>(drawLeft, x, rowY, kNamedFormat, Text(kind == 2 ? kKindTwoText : kKindFourText), name);
        } else if (kind == 8) {
            const int32_t owner = OwnerOf(item, kind);
            CallGuest<float>(drawLeft, x, rowY, kNamedFormat, Text(kCharacterTextBase + static_cast<uint32_t>(owner)),
                             name);
            if (const GuestAddress icon = iconOf(k)) {
                Store32(icon + 68, 0);
                CallRegistered<&SetScreenObjectPlacement>(icon, x + image.purchaseIconX, rowY, 1.0f);
            }
        } else {
            CallGuest<float>(drawLeft, x, rowY, kMarkupStringFormat, name);
        }
        if (status == 0)
            CallGuest<float>(drawRight, x + image.purchasePriceX, rowY, kPriceFormat, Text(kPriceText),
                             static_cast<uint32_t>(e.price.get()));
        else CallGuest<float>(drawRight, x + image.purchasePriceX, rowY, kMarkupStringFormat, Text(kOwnedText));
    }
    if (first > 0) CallRegistered<&PrintAnimatedMarker>(x + image.purchaseMarkerX, y + image.purchaseMarkerUpY, 0);
    if (int64_t{n} - first > kUnlockListShownRows)
        CallRegistered<&PrintAnimatedMarker>(x + image.purchaseMarkerX, y + image.purchaseMarkerDownY, 1);
}
GUEST_ROUTINE_AT(0x821345E0, DrawUnlockItemList);

int32_t CanBuyCursorItem(GuestPtr<UnlockItemList> list, int32_t group, int32_t funds, GuestPtr<be<int32_t>> idOut,
                         GuestPtr<be<int32_t>> priceOut) {
    BuildUnlockItemList(list, group);
    const UnlockItemList& l = *list;
    const int32_t cur = l.cursor, n = static_cast<int32_t>(EntryCount(l));
    // A cursor outside the built list (or an empty list) buys nothing.
    if (group >= 0 && group < 16 && cur >= 0 && cur < n) {
        const UnlockItemRecord& e = l.entries[cur];
        if (CallRegistered<&progress::GetSlotStatus>(ItemId(e), 0) == 0 && e.price <= funds) {
            *idOut = ItemId(e);
            *priceOut = e.price.get();
            return 1;
        }
    }
    *priceOut = -1;
    *idOut = -1;
    return 0;
}
GUEST_ROUTINE_AT(0x82134AC0, CanBuyCursorItem);

}  // namespace game::frontend
