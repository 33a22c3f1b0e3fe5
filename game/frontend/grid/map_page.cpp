// The category map page: the page task with its entry icons, shadows, link
// paths and picture.
#include <cstdint>

#include "game/framework/task.h"
#include "game/frontend/grid/dotted_paths.h"
#include "game/frontend/grid/match_items.h"
#include "game/frontend/menu_flow/flow_internal.h"
#include "game/frontend/menu_flow/frontend_banks.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/settings/item_marks.h"
#include "game/frontend/grid/map_page.h"
#include "game/frontend/menus/menu_drawing.h"
#include "game/frontend/menus/menu_sprites.h"
#include "game/frontend/pages/page_layer.h"
#include "game/framework/task_spawning.h"
#include "game/records/image_constants.h"

namespace game::frontend {

namespace {

constexpr float kEdgeX[4] = {40.0f, 40.0f, 0.0f, 80.0f}, kEdgeY[4] = {0.0f, 80.0f, 40.0f, 40.0f};
constexpr float kPageWidth = 1280.0f, kPageHeight = 720.0f;
constexpr uint16_t kPageExitBits = 0xDEAD;
constexpr uint32_t kClearedBit = 0x08000000;
constexpr GuestAddress kIconSlots = 0x82575218, kShadowSlots = 0x82575258;
constexpr GuestAddress kMarkerBytesA = 0x825751A2, kMarkerBytesB = 0x825751B2;
constexpr int32_t kGridColumns = 8;

GuestAddress Work() { return Load32(kFrontEndWorkAreaWord); }
GuestAddress PageMove() { return Work() + kWorkPictureMoveCommand; }

// Record `entry` of the category's table; 0 outside it.
GuestPtr<CategoryEntryRecord> Record(int32_t category, int32_t entry) {
    if (category < 0 || category >= kCategoryCount) return GuestPtr<CategoryEntryRecord>();
    GuestPtr<CategoryInfoRecord> info = CategoryInfo(category);
    if (entry < 0 || entry >= info->entryCount || info->entries == 0) return GuestPtr<CategoryEntryRecord>();
    return GuestPtr<CategoryEntryRecord>(info->entries) + entry;
}

struct Point {
    float x, y;
};
Point Edge(GuestPtr<CategoryEntryRecord> r, int k) {
    return {static_cast<float>(int16_t(r->x)) + kEdgeX[k], static_cast<float>(int16_t(r->y)) + kEdgeY[k]};
}
// Moves a point by an offset along the axis of direction k (x for 2 and 3).
Point Bend(Point p, int k, int16_t offset) {
    if (k >= 2) p.x += static_cast<float>(offset);
    else p.y += static_cast<float>(offset);
    return p;
}
// The direction of the target's link that leads back to (category, entry); -1 none.
int BackDirection(GuestPtr<CategoryEntryRecord> target, int32_t category, int32_t entry) {
    for (int k = 0; k < 4; ++k)
        if (target->links[k][0] == category && target->links[k][1] == entry) return k;
    return -1;
}
// The page offset of a target category: a neighbour's page lies one page
// away; false for any other category.
bool PageOffset(int32_t from, int32_t to, Point& offset) {
    offset = {0.0f, 0.0f};
    if (from == to) return true;
    const int8_t* n = CategoryInfo(from)->neighbours;
    if (n[0] == to) offset.y = -kPageHeight;
    else if (n[1] == to) offset.y = kPageHeight;
    else if (n[2] == to) offset.x = -kPageWidth;
    else if (n[3] == to) offset.x = kPageWidth;
    else return false;
    return true;
}

}  // namespace

void SpawnEntryLinkPaths(int32_t category, int32_t entry, GuestAddress parent, float x, float y) {
    SpawnMenuGroupTask(LoadFloat(image::kGroupValue), SpriteIdSetAt(0).Address(), Work() + kWorkMenuTextureFile, 0,
                       image::kEntryLinkGroupTaskName, parent);
    GuestPtr<SpriteIdSet> ids = SpriteIdSetAt(0);
    if (ids->tag == kSpriteIdSetTag) {
        const GuestAddress word = ids->bits + 4 * (kPathDotElement / 32);
        Store32(word, Load32(word) | (1u << (kPathDotElement % 32)) | (1u << (kPathGlowElement % 32)));
    }
    GuestPtr<CategoryEntryRecord> r = Record(category, entry);
    if (!r) return;
    for (int k = 0; k < 4; ++k) {
        const int32_t toCategory = r->links[k][0], toEntry = r->links[k][1];
        if (toCategory == -1 || toEntry == -1) continue;
        const int16_t b1 = r->bends[k][0], b2 = r->bends[k][1];
        const bool pageExit = (static_cast<uint16_t>(b1) & kPageExitBits) == kPageExitBits;
        const int32_t state = TestItemMarks(ItemMarks()->words, category, entry, k);
        if (pageExit ? toCategory == category : state == 0) continue;
        // Departure: a target outside its category's table, or one with no link back,
        // draws no path (the console read the record and its offsets unchecked).
        GuestPtr<CategoryEntryRecord> target = Record(toCategory, toEntry);
        if (!target) continue;
        const int back = BackDirection(target, category, entry);
        if (back < 0) continue;
        Point page;
        if (!PageOffset(category, toCategory, page)) continue;
        Point p0, c1, c2, p3;
        if (!pageExit) {
            p0 = Edge(r, k);
            c1 = Bend(p0, k, b1);
            p3 = Edge(target, back);
            p3 = {p3.x + page.x, p3.y + page.y};
            c2 = Bend(p3, back, b2);
        } else {
            p0 = Edge(target, back);
            p0 = {p0.x + page.x, p0.y + page.y};
            c1 = Bend(p0, back, target->bends[back][0]);
            p3 = Edge(r, k);
            c2 = Bend(p3, k, target->bends[back][1]);
        }
        const Point points[4] = {p0, c1, c2, p3};
        GuestStackFrame frame(48);
        const GuestAddress arrays = frame.Take(48, 4);
        for (uint32_t seg = 0; seg < 3; ++seg) {
            StoreFloat(arrays + 4 * seg, points[seg].x + x);
            StoreFloat(arrays + 12 + 4 * seg, points[seg].y + y);
            StoreFloat(arrays + 24 + 4 * seg, points[seg + 1].x + x);
            StoreFloat(arrays + 36 + 4 * seg, points[seg + 1].y + y);
        }
        SpawnDottedPath(arrays, arrays + 12, arrays + 24, arrays + 36, 3, parent, state == 1 ? 1 : 0);
    }
}
GUEST_ROUTINE_AT(0x82141600, SpawnEntryLinkPaths);

void SpawnCategoryEntrySprites(int32_t category, int32_t slot, GuestAddress parent, float x, float y) {
    GuestPtr<CategoryInfoRecord> info = CategoryInfo(category >= 0 && category < kCategoryCount ? category : 0);
    // Departure: at most the grid's eight entries (the console took any count).
    int32_t count = category >= 0 && category < kCategoryCount ? int32_t(info->entryCount) : 0;
    if (count > kGridColumns) count = kGridColumns;
    GuestPtr<ListLayoutRecord> list(kListLayoutRecordsAddress);
    const GuestAddress words = ItemMarks()->words;
    GuestPtr<FrontEndSettingsBlock> profile(FrontEndStateBlock()->settings);
    const bool secondBook = profile && profile->secondBook > 0;
    const float o = LoadFloat(image::kAt82003E60), shadow = LoadFloat(image::kAt82003F2C);
    const GuestAddress holder = TextureSetWords()->menuSprites;
    for (int32_t i = 0; i < count; ++i) {
        GuestPtr<CategoryEntryRecord> r = Record(category, i);
        // Departure: only an entry number inside the list's cells names a cell (the
        // console indexed the cells with the file's number).
        const ListLayoutCell* cell = nullptr;
        if (list->file != 0) {
            const int32_t e = GuestPtr<ListLayoutFile>(list->file)->cellGrid[category][i];
            if (e >= 0 && static_cast<uint32_t>(e) < list->cellCount) cell = &GuestPtr<ListLayoutCell>(list->cells)[e];
        }
        if (r && cell) {
            const int32_t n = static_cast<int8_t>(Load8(kMenuItemBaseIndexTable + uint32_t(category))) + i;
            bool cleared = false;
            if (words != 0 && n >= 0 && n < 58) {
                const bool a = (Load32(words + 4 * uint32_t(n)) & kClearedBit) != 0;
                const bool b = (Load32(words + kItemMarkSecondArray + 4 * uint32_t(n)) & kClearedBit) != 0;
                cleared = secondBook ? a && b : a;
            }
            const uint32_t element = cell->bytes12[0];
            const float px = x + static_cast<float>(int16_t(r->x)) + o, py = y + static_cast<float>(int16_t(r->y)) + o;
            const GuestAddress icon = SpawnMenuSprite(px, py, holder, element + (cleared ? 36 : 18), 2, 0, 1.0f, 0,
                                                      SpriteIdSetAt(0).Address(), image::kCategoryEntrySpriteName,
                                                      PageMove(), parent, 0, 0, LoadFloat(image::kAt82009F8C));
            const GuestAddress shade = SpawnMenuSprite(
                px + shadow, py + shadow, holder, 18, 2, 0, 1.0f, 0, SpriteIdSetAt(0).Address(),
                image::kCategoryEntrySecondSpriteName, PageMove(), parent, 0, 0, LoadFloat(image::kAt82009F8C));
            SetScreenObjectOpacity(shade, LoadFloat(image::kAt820042A8));
            Store32(kIconSlots + 4 * uint32_t(i), icon);
            Store32(kShadowSlots + 4 * uint32_t(i), shade);
        }
        SpawnEntryLinkPaths(category, i, parent, x, y);
    }
    if (slot >= 0 && slot < 16) {
        Store8(kMarkerBytesA + uint32_t(slot), 1);
        Store8(kMarkerBytesB + uint32_t(slot), 1);
    }
}
GUEST_ROUTINE_AT(0x82141B90, SpawnCategoryEntrySprites);

GuestAddress BuildCategoryMapPage(int32_t category, int32_t slot, float x, float y, GuestAddress fallbackPicture) {
    GuestPtr<framework::TaskNode> page =
        SpawnTaskWithBaseVtable(framework::Scheduler()->current, 0, 1, image::kCategoryMapPageTaskName, 0, 0,
                                GUEST_ADDRESS_OF(FreeTaskTextureSet));
    if (!page) return 0;
    SpawnCategoryEntrySprites(category, slot, page.Address(), x, y);
    const GuestAddress work = Work();
    GuestAddress picture = fallbackPicture;
    for (uint32_t k = 0; k < kFileCacheSlots; ++k) {
        if (static_cast<int32_t>(Load32(work + kFileCacheFiles + 4 * k)) == category) {
            picture = work + kFileCacheSlotBytes * (k + 1);
            break;
        }
    }
    if (picture == 0) return 0;
    const GuestAddress set = flow_detail::LoadSetInRoom(picture);
    Store32(page.Address() + 80, set);
    const GuestAddress sprite =
        SpawnMenuSprite(x + LoadFloat(image::kAt82003D10), y + LoadFloat(image::kAt82003D0C), set, 0, 2, 0, 1.0f, 0,
                        SpriteIdSetAt(0).Address(), image::kCategoryMapPageSpriteName, 0, page.Address(), 0, 0,
                        LoadFloat(image::kAt82009F8C));
    if (sprite != 0) GuestPtr<MenuSpriteRecord>(sprite)->move = PageMove();
    return page.Address();
}
GUEST_ROUTINE_AT(0x82141E38, BuildCategoryMapPage);

}  // namespace game::frontend
