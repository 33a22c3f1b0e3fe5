// The menu's information panels: the information task spawn and the four
// recipes that open a panel with its background rectangle.
#include "game/frontend/menu_flow/menu_info_panels.h"

#include <cmath>
#include <cstdint>

#include "game/framework/task.h"
#include "game/frontend/grid/match_items.h"
#include "game/frontend/menu_flow/flow_internal.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/menu_flow/menu_info_task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/settings/item_marks.h"
#include "game/platform/empty_routines.h"
#include "game/records/image_constants.h"
#include "game/records/game_state.h"
#include "game/text/text_tables.h"

namespace game::frontend {

namespace {

using flow_detail::PanelRectangle;

// A four-word block in the caller's frame.
GuestAddress Block(GuestStackFrame& frame, uint32_t a, uint32_t b) {
    const GuestAddress block = frame.Take(16, 4);
    Store32(block, a);
    Store32(block + 4, b);
    return block;
}

}  // namespace

GuestAddress SpawnMenuInfoTask(float x, float y, GuestAddress blockA, GuestAddress blockB, int32_t kind,
                               GuestAddress name, int32_t delay) {
    GuestPtr<framework::TaskNode> node =
        framework::SpawnTask(framework::Scheduler()->current, 0, 1, name, 0, GUEST_ADDRESS_OF(UpdateMenuInfoTask),
                             GUEST_ADDRESS_OF(platform::DoNothing));
    if (!node) return 0;
    node->descriptor = GuestPtr<framework::TaskDescriptor>(framework::kGenericTaskDescriptorAddress);
    GuestPtr<MenuInfoTask> info(node.Address());
    info->x = x;
    info->y = y;
    info->colour = 0xFFFFFFFFu;
    for (uint32_t i = 0; i < 4; ++i) {
        if (blockA != 0) info->blockA[i] = Load32(blockA + 4 * i);
        if (blockB != 0) info->blockB[i] = Load32(blockB + 4 * i);
    }
    info->kind = kind;
    info->delay = delay;
    return node.Address();
}
GUEST_ROUTINE_AT(0x8213A318, SpawnMenuInfoTask);

GuestAddress SpawnInfoPanelKind3() {
    StateBanks()->infoKind3 = SpawnMenuInfoTask(LoadFloat(image::kInfoPanelKind3X), LoadFloat(image::kAt82005000), 0, 0,
                                                3, image::kInfoPanelTaskName, kInfoPanelDelay);
    return PanelRectangle(LoadFloat(image::kAt82007404), LoadFloat(image::kAt82005000),
                          LoadFloat(image::kInfoPanelKind3Width), LoadFloat(image::kAt82005080));
}
GUEST_ROUTINE_AT(0x8213A410, SpawnInfoPanelKind3);

GuestAddress SpawnNoticeInfoPanel() {
    const int32_t notices = static_cast<int32_t>(Load32(kNoticeWriteIndexAddress));
    if (notices == 0) return 0;
    const float height =
        std::fmaf(static_cast<float>(notices - 1), LoadFloat(image::kAt820068D8), LoadFloat(image::kAt820070E4));
    const GuestAddress rectangle = PanelRectangle(LoadFloat(image::kAt82006808), LoadFloat(image::kAt82007034),
                                                  LoadFloat(image::kAt820068A8), height);
    StateBanks()->infoKind7 = SpawnMenuInfoTask(LoadFloat(image::kAt8200DED0), LoadFloat(image::kAt82007034), 0, 0, 7,
                                                image::kNoticeInfoPanelName, kInfoPanelDelay);
    return rectangle;
}
GUEST_ROUTINE_AT(0x8213A4D0, SpawnNoticeInfoPanel);

GuestAddress SpawnCategoryInfoPanel(int32_t category) {
    // Departure: only a menu category has a record: another index reads none (the
    // console read the table at any index). Deliberate difference.
    const bool known = category >= 0 && category < kCategoryCount;
    GuestPtr<CategoryInfoRecord> e = CategoryInfo(known ? category : 0);
    const int32_t flagged = known ? CountFlaggedOptions(ItemMarks()->words, category) : 0;
    GuestPtr<FrontEndSettingsBlock> profile(FrontEndStateBlock()->settings);
    int32_t total = known ? int32_t(e->entryCount) : 0;
    if (profile && profile->secondBook > 0) total = static_cast<int32_t>(static_cast<uint32_t>(total) << 1);
    const GuestAddress text =
        text::LookupText(0x0C000001u + static_cast<uint32_t>(category), flow::GetGameState()->textLanguage);
    const float x = known ? static_cast<float>(int16_t(e->panelX)) : 0.0f;
    const float y = known ? static_cast<float>(int16_t(e->panelY)) : 0.0f;
    GuestStackFrame frame(32);
    const GuestAddress a = Block(frame, text, 0);
    const GuestAddress b = Block(frame, static_cast<uint32_t>(flagged), static_cast<uint32_t>(total));
    StateBanks()->taskB = SpawnMenuInfoTask(x, y, a, b, 0, image::kCategoryInfoPanelName, kInfoPanelDelay);
    return PanelRectangle(x, y, LoadFloat(image::kAt8200A0F4), LoadFloat(image::kPageY));
}
GUEST_ROUTINE_AT(0x8213A958, SpawnCategoryInfoPanel);

GuestAddress SpawnValueInfoPanel(int32_t value) {
    GuestStackFrame frame(16);
    const GuestAddress b = Block(frame, static_cast<uint32_t>(value), 0);
    StateBanks()->infoKind6 = SpawnMenuInfoTask(LoadFloat(image::kIntroTextY), LoadFloat(image::kValueInfoPanelY), 0, b,
                                                6, image::kValueInfoPanelName, kInfoPanelDelay);
    FrontEndStateBlock()->descriptionValue = 0;
    return PanelRectangle(LoadFloat(image::kPictureFadeColour), LoadFloat(image::kWaitSeconds),
                          LoadFloat(image::kHighlightWidth), LoadFloat(image::kVersusSharedValueY));
}
GUEST_ROUTINE_AT(0x8213AAD0, SpawnValueInfoPanel);

}  // namespace game::frontend
