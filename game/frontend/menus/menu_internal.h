// Shared helpers of the menu engine's source files: the game-image constants
// the menus read at their addresses, and small accessors.
#pragma once

#include <cstdint>
#include <cstring>

#include "game/framework/task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/records/image_constants.h"
#include "game/records/game_state.h"
#include "game/sound/sound_requests.h"
#include "game/text/text_tables.h"
#include "guest/kit.h"

namespace game::frontend::menu {

// ---- game-image constants, read where the image keeps them -------------------------

inline constexpr GuestAddress kZero = image::kZero;  // 0.0, start of every running width
inline constexpr GuestAddress kOne = image::kOne;    // 1.0
inline constexpr GuestAddress kHalf = image::kHalf;  // 0.5, centring
inline constexpr GuestAddress kSpacerScale = image::kTwo;
inline constexpr GuestAddress kAutoSizeThreshold = image::kAt82000958;  // also the element frame-count floor
inline constexpr GuestAddress kShortRowHeight = image::kAt82006808;
inline constexpr GuestAddress kRowHeight = image::kAt8200680C;
inline constexpr GuestAddress kColumnGap = image::kAt8200DED4;  // also the screens' x offset
inline constexpr GuestAddress kScreenOffsetY = image::kAt82000924;
inline constexpr GuestAddress kArrowWidth = image::kAt82004194;
inline constexpr GuestAddress kCompactValueWidth = image::kAt820067FC;
inline constexpr GuestAddress kCompactLabelWidth = image::kAt82006800;
inline constexpr GuestAddress kHeightAllowance = image::kAt820067B8;
inline constexpr GuestAddress kDepthBase = image::kAt820067AC;  // k0, also the band depth
inline constexpr GuestAddress kDepthLift = image::kAt820067B4;  // k2
inline constexpr GuestAddress kPanelGreen = image::kPanelGreen;
inline constexpr GuestAddress kPanelBlue = image::kPanelBlue;
inline constexpr GuestAddress kGreyLevel = image::kAt82003F68;       // translucency, band alpha, grey bar
inline constexpr GuestAddress kLargeFloatStep = image::kAt82003F48;  // also the page-width margin

// Texts and formats of the image.
inline constexpr GuestAddress kTextFormat = image::kAt8200552C;  // one string argument
inline constexpr GuestAddress kPrefixShort = image::kAt820067BC;
inline constexpr GuestAddress kPrefixSecond = image::kAt820067C4;
inline constexpr GuestAddress kLabelMeasureFormat = image::kLabelMeasureFormat;  // prefix, label

// ---- helpers ------------------------------------------------------------------------------

// A variadic routine takes doubles as their bit patterns.
inline uint64_t Bits(double value) {
    uint64_t out;
    std::memcpy(&out, &value, sizeof out);
    return out;
}

inline bool HasTextIndex(uint32_t id) { return (id & 0xFFFF) != 0; }
inline int32_t MenuLanguage() { return flow::GetGameState()->textLanguage; }
// The text of `id` in the current language. The special id answers no text
// until one is set: the menus take the empty text then (a null text would be
// printed from page 0).
inline GuestAddress MenuText(uint32_t id) {
    GuestAddress text = text::LookupText(id, MenuLanguage());
    return text != 0 ? text : text::kTextGlobalsAddress + offsetof(text::TextGlobals, emptyText);
}
// The text of `id` when its index is non-zero, else 0.
inline GuestAddress OptionalText(uint32_t id) { return HasTextIndex(id) ? MenuText(id) : 0; }

inline void MenuSound(int32_t effect) { sound::PlaySoundEffect(effect, 0.0f); }

inline bool NoScreenOpen() { return Screens()->top.Address() == Screens()->end.Address(); }
inline bool IsScreenNode(GuestAddress node) { return node != 0 && node != Screens()->end.Address(); }
inline GuestPtr<ScreenWork> TopWork() { return WorkOf(Screens()->top.Address()); }
// The descriptor of a screen's node; 0 for none.
inline GuestPtr<ScreenDescriptor> DescriptorOf(GuestAddress node) { return WorkOf(node)->descriptor; }

// The rows before the page's end row (at most kMaxMenuRows; none without a list).
inline int32_t ListedRows(GuestPtr<ScreenDescriptor> d) {
    int32_t rows = 0;
    if (d->entries == 0u) return 0;
    while (rows < kMaxMenuRows && Load32(d->entries + static_cast<uint32_t>(rows) * sizeof(MenuEntry)) != kRowEnd)
        ++rows;
    return rows;
}
// The rows the cursor, the actions and the drawing visit: the stored count,
// but never past the end row.
// Departure: a stored count larger than the list read the memory after it as rows.
inline int32_t VisitedRows(GuestPtr<ScreenDescriptor> d) {
    const int32_t listed = ListedRows(d);
    return d->rowCount < listed ? static_cast<int32_t>(d->rowCount) : listed;
}

// Integer steps wrap as the console's registers do.
inline int32_t AddWrapped(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t MulWrapped(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

inline float RowHeightFor(uint32_t flags) { return LoadFloat((flags & kPageShortRows) ? kShortRowHeight : kRowHeight); }

// The text depth of a screen's rows: (17 - id) steps from the base, less the lift.
inline float RowTextDepth(int32_t id) {
    float steps = 1.0f + static_cast<float>(16 - id);
    return __builtin_fmaf(steps, LoadFloat(image::kDepthStep), LoadFloat(kDepthBase)) - LoadFloat(kDepthLift);
}

// Integer variables of the item records, by value type (0 u8, 1 s8, 2 u16,
// 3 s16, 4 and 5 32-bit).
inline bool IsIntegerType(uint32_t type) { return type <= 5; }
inline int32_t ReadVariable(GuestAddress variable, uint32_t type) {
    switch (type) {
        case 0:
            return Load8(variable);
        case 1:
            return static_cast<int8_t>(Load8(variable));
        case 2:
            return Load16(variable);
        case 3:
            return static_cast<int16_t>(Load16(variable));
        default:
            return static_cast<int32_t>(Load32(variable));
    }
}
inline void WriteVariable(GuestAddress variable, uint32_t type, int32_t value) {
    switch (type) {
        case 0:
        case 1:
            Store8(variable, static_cast<uint8_t>(value));
            break;
        case 2:
        case 3:
            Store16(variable, static_cast<uint16_t>(value));
            break;
        case 4:
        case 5:
            Store32(variable, static_cast<uint32_t>(value));
            break;
        default:
            break;
    }
}
inline uint32_t TypeWidth(uint32_t type) { return type <= 1 ? 1 : type <= 3 ? 2 : 4; }

}  // namespace game::frontend::menu
