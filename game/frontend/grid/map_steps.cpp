// The category map's steps: the purchase page's set-up, the page scroll and
// the notice step.
#include "game/frontend/grid/map_steps.h"

#include <cstdint>

#include "game/flow/match_records.h"
#include "game/framework/fade.h"
#include "game/framework/offset_table.h"
#include "game/framework/task.h"
#include "game/frontend/grid/grid_sprites.h"
#include "game/frontend/pages/data_tables.h"
#include "game/frontend/pages/file_loading.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/grid/map_page.h"
#include "game/frontend/grid/grid_pages.h"
#include "game/frontend/grid/purchase_list.h"
#include "game/frontend/menu_flow/frontend_startup.h"
#include "game/frontend/menus/menu_drawing.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/menu_sprites.h"
#include "game/frontend/pages/page_layer.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/sound/sound_requests.h"
#include "guest/machine.h"

namespace game::frontend {

namespace {

constexpr int32_t kNoticeEntryOpened = 2, kNoticeNeighbourOpened = 0, kNoticeElsewhereOpened = 1;
constexpr int32_t kNoticeRingSize = 16;
constexpr GuestAddress kOrigins[4][2] = {
    {0, image::kPurchasePageOriginY0}, {0, image::kAt82003EA0}, {image::kNextSlide, 0}, {image::kAt82003EA4, 0}};

GuestAddress Work() { return Load32(kFrontEndWorkAreaWord); }
GuestPtr<SpriteMoveCommand> PageMove() { return GuestPtr<SpriteMoveCommand>(Work() + kWorkPictureMoveCommand); }
void EndTask(GuestAddress node) {
    if (node != 0) GuestPtr<framework::TaskNode>(node)->state = 12;
}
void EndPageAndCursors() {
    EndTask(Load32(Work() + kWorkMapPageTasks));
    EndTask(MenuSpriteSlots()[0]);
    EndTask(MenuSpriteSlots()[1]);
}

}  // namespace

void EnterItemPurchasePage() {
    FrontEndState& s = *FrontEndStateBlock();
    s.frameCounter = 0;          // the picture step word
    FillCharacterPanelFloats();  // FillFrontEndFloatTable
    // Departure: entry 1 is located within the resident block's loaded bytes (the
    // console took the block's offsets as they stood): a block that does not hold
    // it gives the page's group no picture data (logged).
    const GuestAddress entry = LocateResidentEntry(1).address;
    SpawnMenuGroupTask(LoadFloat(image::kPurchasePageGroupValue), SpriteIdSetAt(1).Address(), entry, 0,
                       image::kPurchasePageGroupTaskName, 0);
    const GuestPtr<framework::TaskNode> parent = framework::Scheduler()->current;
    const float frames = LoadFloat(image::kAt8200091C);
    s.dialogElement = CallRegistered<&SpawnScreenElementTask>(
        parent, LoadFloat(image::kAt82006F24), LoadFloat(image::kWaitSeconds), LoadFloat(image::kAt820068E8),
        LoadFloat(image::kAt82007D64), LoadFloat(image::kFinaleStagingMark), frames, frames, 0, 0, 0, 1);
    s.dialogElementB = CallRegistered<&SpawnScreenElementTask>(
        parent, LoadFloat(image::kBoxRest), LoadFloat(image::kElementHeight), LoadFloat(image::kAt820068E8),
        LoadFloat(image::kNoticeMarkerWidth), LoadFloat(image::kAt82009E7C), frames, frames, 0, 0, 0, 1);
    // The records' first floats (an absent element has none).
    const GuestAddress records[3] = {s.dialogElement, s.objectHandles[1], s.dialogElementB};
    const float xs[3] = {LoadFloat(image::kAt82006F24), LoadFloat(image::kAt82006F24), LoadFloat(image::kBoxRest)};
    for (int i = 0; i < 3; ++i)
        if (records[i] != 0) StoreFloat(records[i], xs[i]);
    s.inputLock = 0;  // the finished flag
    s.timer = static_cast<uint32_t>(
        ConvertToS32Saturating(LoadFloat(image::kAt82005004) / input::PadTime()->frameStepFactor));
    GuestPtr<UnlockItemList> list(kUnlockItemListAddress);
    list->cursor = 0;
    list->first = 0;
    // The icons are hidden at once: their start delay is not read.
    CallRegistered<&SpawnPriceListIcons>(kUnlockItemListAddress, int32_t{s.category}, int32_t{0});
    // Both default speeds are restored (the step named only the first).
    input::SetInputRepeatTiming(LoadFloat(image::kAt820068C0), LoadFloat(image::kAt820040F0));
}
GUEST_ROUTINE_AT(0x82141FB0, EnterItemPurchasePage);

void ScrollCategoryMapPage(int32_t category, int32_t entry, int32_t direction, int32_t keepCursor) {
    const int d = direction >= 0 && direction < 4 ? direction : 3;
    const GuestAddress originX = kOrigins[d][0], originY = kOrigins[d][1];  // 0: no offset on that axis
    const float x = originX != 0 ? LoadFloat(originX) : 0.0f, y = originY != 0 ? LoadFloat(originY) : 0.0f;
    Store32(Work() + kWorkMapPageTasks + 4, BuildCategoryMapPage(category, 0, x, y, 0));
    if (keepCursor == 0) {
        GuestPtr<CategoryInfoRecord> info = CategoryInfo(category >= 0 && category < kCategoryCount ? category : 0);
        if (category >= 0 && category < kCategoryCount && entry >= 0 && entry < info->entryCount &&
            info->entries != 0) {
            GuestPtr<CategoryEntryRecord> r = GuestPtr<CategoryEntryRecord>(info->entries) + entry;
            const float o = LoadFloat(image::kAt82003E60);
            for (int i = 0; i < 2; ++i)
                SetScreenObjectPlacement(MenuSpriteSlots()[i], x + float(int16_t(r->x)) + o,
                                         y + float(int16_t(r->y)) + o, 1.0f);
        }
    }
    GuestPtr<SpriteMoveCommand> m = PageMove();
    m->stamp = static_cast<int32_t>(uint32_t(input::PadTime()->frameCounter));
    m->command = 1;
    m->offsetX = -x;
    m->offsetY = -y;
    m->arrived = 0;
    CallRegistered<&sound::PlaySoundEffect>(28, 0.0f);
}
GUEST_ROUTINE_AT(0x82142190, ScrollCategoryMapPage);

int32_t RunCategoryNoticeStep() {
    FrontEndState& s = *FrontEndStateBlock();
    const int32_t queued = static_cast<int32_t>(Load32(kNoticeWriteIndexAddress));
    GuestPtr<NoticeRing> ring(kNoticeRingAddress);
    int32_t kind = kNoticeEntryOpened;
    // Departure: the ring holds 16 notices: no more are scanned (the console took the index as it stood).
    for (int32_t i = 0; i < queued && i < kNoticeRingSize; ++i) {
        const int32_t k = static_cast<int32_t>((uint32_t(ring->notices[i]) >> 8) & 0xFF);
        if (k != kNoticeEntryOpened) {
            kind = k;
            break;
        }
    }
    const uint32_t first = ring->notices[0];
    const int32_t category = static_cast<int8_t>(first >> 24);
    const int32_t direction = static_cast<int8_t>(first & 0xFF);
    const int32_t countdown = static_cast<int32_t>(uint32_t(s.timer));
    if (kind == kNoticeEntryOpened) {
        const uint32_t pad = s.inputLock == 0 ? GetActivePadWord() : 0;
        if (countdown <= 0 || (pad & 0xFC60) != 0) s.inputLock = 1;
    } else if (kind == kNoticeNeighbourOpened) {
        if (countdown == 120) ScrollCategoryMapPage(category, 0, direction, 1);
        if (countdown < 2 && PageMove()->arrived != 0) s.inputLock = 1;
    } else if (kind == kNoticeElsewhereOpened) {
        const GuestAddress work = Work();
        switch (countdown) {
            case 220:
                LoadFrontEndFile(category + kFrontEndFileBase, work + kWorkPictureBuffer,
                                 work + kWorkMenuFileRecords[0], work + 0x5520D0);
                break;
            case 160:
                framework::FadeStart(1, 30, 0.0f, 0.0f, 0.0f);
                break;
            case 130:
                EndPageAndCursors();
                break;
            case 129:
                if (Load32(work + kWorkMenuFileRecords[0] + 8) == 0) return kind;  // the page file is not in yet
                Store32(work + kWorkMapPageTasks,
                        BuildCategoryMapPage(category, 0, 0.0f, 0.0f, work + kWorkPictureBuffer));
                framework::FadeStart(2, 20, 0.0f, 0.0f, 0.0f);
                break;
            case 31:
                framework::FadeStart(1, 30, 0.0f, 0.0f, 0.0f);
                break;
            case 1:
                EndPageAndCursors();
                s.inputLock = 1;
                break;
            default:
                break;
        }
    }
    s.timer = static_cast<uint32_t>(countdown - 1);
    return kind;
}
GUEST_ROUTINE_AT(0x82142348, RunCategoryNoticeStep);

}  // namespace game::frontend
