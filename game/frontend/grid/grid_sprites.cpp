// The grid page's sprites (its frame, one icon per reachable cell with the
// links between reachable neighbours, the two cursor sprites) and the price
// list's hidden icons. Guest-address order.
#include "game/frontend/grid/grid_sprites.h"

#include "game/frontend/grid/grid_marks.h"
#include "game/frontend/grid/grid_pages.h"
#include "game/render/materials/texture_sets.h"
#include "game/flow/match_records.h"
#include "game/framework/offset_table.h"
#include "game/framework/task.h"
#include "game/frontend/grid/purchase_list.h"
#include "game/frontend/menu_flow/flow_internal.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/menu_sprites.h"
#include "game/frontend/pages/data_tables.h"
#include "game/frontend/pages/layout_files.h"
#include "game/frontend/pages/layout_readers.h"
#include "game/records/image_constants.h"
#include "game/progress/slot_maps.h"
#include "game/progress/unlocks/unlock_table.h"

namespace game::frontend {

namespace {

constexpr int32_t kRows = 10, kColumns = 6;
constexpr int32_t kCellDelay = 8;
constexpr int16_t kCharacterItemKind = 8;
// The character icon table holds one element per character code 0..32.
constexpr int32_t kCharacterIconCodes = 33;
constexpr int32_t kHiddenDelay = -10;

GuestAddress GridSprite(float x, float y, uint32_t element, int32_t delay, float z) {
    return SpawnMenuSprite(x, y, TextureSetWords()->menuSprites, element, 0, 1, 1.0f, delay, SpriteIdSetAt(0).Address(),
                           image::kDefaultMenuSpriteName, 0, 0, 0, 0, z);
}

bool Reachable(GuestPtr<MapPageRecord> record, int32_t row, int32_t column) {
    GuestPtr<uint8_t> mark = GridCellMark(record, row, column);
    return mark && (*mark & 1) != 0 && MapCellAt(record, record->group, row, column);
}

}  // namespace

void SpawnGridCursorSprites(GuestPtr<MapPageRecord>, int32_t row, int32_t column) {
    const float s = LoadFloat(image::kCursorSpacing);
    const float x = LoadFloat(image::kAt82006934) + static_cast<float>(row) * s + LoadFloat(image::kAt82004200);
    const float y = LoadFloat(image::kAt82003E60) + static_cast<float>(5 - column) * s + LoadFloat(image::kAt8200DED0);
    MenuSpriteSlots()[0] = GridSprite(x, y, 6, 0, LoadFloat(image::kAt8200723C));
    MenuSpriteSlots()[1] = GridSprite(x, y - 1.0f, 9, 0, LoadFloat(image::kAt8200723C));
}
GUEST_ROUTINE_AT(0x8213E850, SpawnGridCursorSprites);

GuestAddress SpawnGridPageSprites(GuestPtr<MapPageRecord> record) {
    const float frames = LoadFloat(image::kAt8200091C);
    const GuestAddress frame = SpawnScreenElementTask(
        framework::Scheduler()->current, LoadFloat(image::kAt82008A28), LoadFloat(image::kGridPageFrameY),
        LoadFloat(image::kGridPageFrameDepth), LoadFloat(image::kAt8200A288), LoadFloat(image::kGridPageFrameHeight),
        frames, frames, 0, 0, 0, 1);
    const float s = LoadFloat(image::kCursorSpacing), inset = LoadFloat(image::kAt82006934);
    for (int32_t i = 0; i < kRows; ++i) {
        for (int32_t j = 0; j < kColumns; ++j) {
            if (!Reachable(record, i, j)) continue;
            GuestPtr<MapLayoutCell> cell = MapCellAt(record, record->group, i, j);
            const float x = static_cast<float>(i) * s + LoadFloat(image::kCursorOriginY);
            const float y = static_cast<float>(5 - j) * s + LoadFloat(image::kAt82009E9C);
            const uint32_t kind = cell->flags & ~0x40u;
            uint32_t element = kind == 0 ? 5 : 8;
            float z = kind == 0 ? LoadFloat(image::kAt82006FF8) : LoadFloat(image::kAt82006E54);
            if ((*GridCellMark(record, i, j) & 2) != 0) {
                element = 7;
                z = LoadFloat(image::kAt82006FF8);
            }
            if ((cell->flags & 0x40) != 0) element = 4;
            GridSprite(x + inset, y + inset, element, kCellDelay, z);
            if (cell->linkColumn != 0 && Reachable(record, i, j + 1))
                GridSprite(x + LoadFloat(image::kAt82006E84),
                           y + LoadFloat(image::kTwo) - LoadFloat(image::kAt82003FE0), 11, kCellDelay,
                           LoadFloat(image::kAt8200A0DC));
            if (cell->linkRow != 0 && Reachable(record, i + 1, j))
                GridSprite(x + LoadFloat(image::kTopInset), y + inset, 11, kCellDelay, LoadFloat(image::kAt8200A0DC));
        }
    }
    return frame;
}
GUEST_ROUTINE_AT(0x8213EBD8, SpawnGridPageSprites);

void SpawnPriceListIcons(GuestAddress listAddress, int32_t group, int32_t delay) {
    GuestPtr<UnlockItemList> list(listAddress);
    BuildUnlockItemList(list, group);
    // Departure: the previous page's set is released first (the console kept none of
    // them and never freed one).
    be<uint32_t>& setWord = *GuestPtr<be<uint32_t>>(kPriceIconSetWordAddress);
    flow_detail::FreeTextureSetWord(setWord);
    // Departure: entry 1 is located within the resident block's loaded bytes (the
    // console took the block's offsets as they stood): a block that does not hold
    // it gives the icons no set (logged).
    const framework::OffsetTableEntry icons1 = LocateResidentEntry(1);
    if (icons1.address != 0) setWord = CallRegistered<&render::LoadTextureSet>(icons1.address, icons1.size).Address();
    const GuestAddress icons = Load32(kCharacterIconTableWord);
    const GuestAddress table = Load32(kFrontEndWorkAreaWord) + kWorkObjectList;
    for (int32_t k = 0; k <= static_cast<int32_t>(kUnlockListRoom) && k < kWorkObjectListSize; ++k) {
        const int16_t id = static_cast<int16_t>(list->entries[k].word0.get() >> 16);
        if (id == -1) break;
        GuestPtr<progress::UnlockEntry> item = progress::GetUnlockEntry(id);
        if (!item || item->kind != kCharacterItemKind || icons == 0) continue;
        GuestStackFrame frame(16);
        GuestPtr<be<int32_t>> code(frame.Take(4, 4)), itemOut(frame.Take(4, 4));
        *code = -1;
        progress::DecodeItemIdToCharacter(id, code, itemOut);
        if (*code < 0 || *code >= kCharacterIconCodes) continue;
        const uint32_t element = Load32(icons + 4 * static_cast<uint32_t>(code->get()));
        const GuestAddress sprite =
            SpawnMenuSprite(0.0f, 0.0f, setWord, element, 0, 1, 1.0f, delay, SpriteIdSetAt(1).Address(),
                            image::kPriceIconName, 0, 0, 0, 0, LoadFloat(image::kAt82009EB8));
        Store32(table + 4 * static_cast<uint32_t>(k), sprite);
        if (sprite != 0) GuestPtr<MenuSpriteRecord>(sprite)->delay = kHiddenDelay;
    }
}
GUEST_ROUTINE_AT(0x8213F160, SpawnPriceListIcons);

}  // namespace game::frontend
