// The page heading band and its text, drawn once a frame for every page.
#include "game/frontend/menu_flow/page_texts.h"

#include <cstdint>

#include "game/render/debugtext/debug_print.h"
#include "game/render/debugtext/debug_text.h"
#include "game/frontend/menu_flow/flow_internal.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menus/markup_text.h"
#include "game/frontend/menus/menu_drawing.h"
#include "game/frontend/settings/item_marks.h"
#include "game/records/image_constants.h"
#include "game/records/game_state.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"

namespace game::frontend {

namespace {

using flow_detail::CategoryGroup;

constexpr GuestAddress kBandY = image::kAt820068E8, kTextY = image::kAt82006BF4;
constexpr GuestAddress kBandYKind4 = image::kBandYKind4, kTextYKind4 = image::kAt82006800;
constexpr GuestAddress kBandWidth = image::kAt82006FF8, kBandHeight = image::kAt82006808;
constexpr GuestAddress kHeadingX = image::kAt82009F18;
constexpr GuestAddress kNumberedHeadingFormat = image::kAt82009F10;
constexpr int32_t kCategories = 16;

// The variadic routines' addresses, found once.
const GuestAddress& kPrint = kRegisteredEntry<&render::DebugPrint>.address;
const GuestAddress& kLines = kRegisteredEntry<&text::DrawTextLines>.address;

GuestAddress Text(uint32_t id) { return CallRegistered<&text::LookupText>(id, flow::GetGameState()->textLanguage); }

}  // namespace

void DrawPageInfoTexts(int32_t kind, int32_t index, int32_t variant) {
    const float bandY = LoadFloat(kind == 4 ? kBandYKind4 : kBandY);
    const float textY = LoadFloat(kind == 4 ? kTextYKind4 : kTextY);
    const float width = LoadFloat(kBandWidth), height = LoadFloat(kBandHeight);
    CallRegistered<&DrawMenuPanelQuad>(0.0f, bandY, width, height, 1);
    CallRegistered<&DrawMenuPanelQuad>(width, bandY, width, height, 2);
    CallRegistered<&PrintDebugHeaderLine>();
    CallGuest<void>(kPrint, image::kHeadingStyleFormat, int32_t{-1});

    const float x = LoadFloat(kHeadingX);
    const GuestAddress lines = kLines;
    auto single = [&](uint32_t id) { CallGuest<float>(lines, x, textY, Text(id)); };
    switch (kind) {
        case 0:
            single(0x08000022);
            break;
        case 1:
            single(0x08000023);
            break;
        case 2:
            single(0x08000024);
            break;
        case 3:
        case 0x104: {
            uint32_t group = 0;
            int32_t number = 0;
            CategoryGroup(index, group, number);
            CallGuest<float>(lines, x, textY, image::kCategoryHeadingFormat, Text(group), number,
                             Text(0x0C000001u + static_cast<uint32_t>(index)));
            break;
        }
        case 4:
            single(0x08000025);
            break;
        case 5:
            if (index < 10) CallGuest<float>(lines, x, textY, kNumberedHeadingFormat, Text(0x08000059), index + 1);
            else if (index < 14) single(0x0800005A);
            else single(0x0800005B);
            break;
        case 6:
            single(0x08000029);
            break;
        case 0x103:
            single(0x0600000D);
            break;
        case 0x105:
            // Departure: only a menu category has a base entry: the console read the
            // table at any index it was given. Another index draws no text.
            if (index >= 0 && index < kCategories) {
                const int32_t base = static_cast<int8_t>(Load8(kMenuItemBaseIndexTable + static_cast<uint32_t>(index)));
                single(0x0C000011u + static_cast<uint32_t>(base + variant));
            }
            break;
        default:
            break;  // the band alone
    }
}
GUEST_ROUTINE_AT(0x82137568, DrawPageInfoTexts);

}  // namespace game::frontend
