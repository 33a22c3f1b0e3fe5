// The information task spawn and the four panel recipes.
#include <cmath>

#include "game/framework/task.h"
#include "game/frontend/grid/match_items.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/menu_flow/menu_info_panels.h"
#include "game/frontend/menu_flow/menu_info_task.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/settings/item_marks.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/text/text_tables.h"
#include "game/platform/empty_routines.h"
#include "support/fight_hud_world.h"

using namespace guest;
using namespace game;
using namespace game::frontend;
using framework::TaskNode;
using guest::testing::FakeRoutine;
using guest::testing::GuestTest;

namespace {

class InfoPanelTest : public GuestTest {
protected:
    static constexpr uint32_t kNodes = 16;
    InfoPanelTest() {
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + kNodes * sizeof(TaskNode) + 16, 16);
        root_ = guest::testing::StartHudTaskWorld(block, kNodes);
        manager_ = framework::Scheduler()->manager;
        framework::Scheduler()->current = root_;
        const std::pair<GuestAddress, float> floats[] = {
            {0x820068E8, 0.5f},  {0x8200091C, 6.0f},  {0x8200A0A0, 11.0f}, {0x82005000, 12.0f}, {0x82007404, 13.0f},
            {0x8200A094, 14.0f}, {0x82005080, 15.0f}, {0x8200DED0, 16.0f}, {0x82007034, 17.0f}, {0x82006808, 18.0f},
            {0x820068A8, 19.0f}, {0x820068D8, 20.0f}, {0x820070E4, 21.0f}, {0x8200A0F4, 22.0f}, {0x8200A0F8, 23.0f},
            {0x8200A11C, 24.0f}, {0x8200A120, 25.0f}, {0x82003D04, 26.0f}, {0x820072DC, 27.0f}, {0x8200A108, 28.0f},
            {0x8200A10C, 29.0f}};
        for (auto [at, v] : floats) StoreFloat(at, v);
        rect_.Invokes([this](GuestPtr<TaskNode>, float x, float y, float z, float w, float h, float open, float close,
                             GuestAddress, GuestAddress, GuestAddress, uint32_t mode) {
            rects_.push_back({x, y, z, w, h, open, close, mode, Serial()});
            return GuestAddress(0x20700000 + 0x100 * uint32_t(rects_.size()));
        });
    }
    uint32_t Serial() const { return manager_->nextSerial; }
    struct Rect {
        float x, y, z, w, h, open, close;
        uint32_t mode, serial;
    };
    GuestPtr<MenuInfoTask> Info(GuestAddress node) const { return GuestPtr<MenuInfoTask>(node); }
    GuestPtr<TaskNode> root_;
    GuestPtr<framework::TaskManager> manager_;
    std::vector<Rect> rects_;
    FakeRoutine<GuestAddress(GuestPtr<TaskNode>, float, float, float, float, float, float, float, GuestAddress,
                             GuestAddress, GuestAddress, uint32_t)>
        rect_{GUEST_ADDRESS_OF(SpawnScreenElementTask)};
};

TEST_F(InfoPanelTest, TheSpawnFillsTheTaskAndCopiesOnlyTheBlocksGiven) {
    const GuestAddress a = Alloc(16), b = Alloc(16);
    for (uint32_t i = 0; i < 4; ++i) {
        Store32(a + 4 * i, 0xA0 + i);
        Store32(b + 4 * i, i == 2 ? 0 : 0xB0 + i);
    }
    GuestPtr<MenuInfoTask> t = Info(SpawnMenuInfoTask(1.5f, 2.5f, a, b, 4, 0x8200A098, 8));
    ASSERT_TRUE(t);
    GuestPtr<TaskNode> node(t.Address());
    EXPECT_EQ(node->parent.Address(), root_.Address());
    EXPECT_EQ(node->descriptor.Address(), framework::kGenericTaskDescriptorAddress);
    EXPECT_EQ(node->priority, 1);
    EXPECT_EQ(uint32_t(node->wordB), GUEST_ADDRESS_OF(UpdateMenuInfoTask));
    EXPECT_EQ(uint32_t(node->wordC), GUEST_ADDRESS_OF(platform::DoNothing));
    EXPECT_EQ(float(t->x), 1.5f);
    EXPECT_EQ(float(t->y), 2.5f);
    EXPECT_EQ(t->colour, 0xFFFFFFFFu);
    EXPECT_EQ(t->kind, 4);
    EXPECT_EQ(t->delay, 8);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(t->blockA[i], 0xA0 + i);
        EXPECT_EQ(t->blockB[i], i == 2 ? 0 : 0xB0 + i);
    }
    GuestPtr<MenuInfoTask> none = Info(SpawnMenuInfoTask(0, 0, 0, 0, 9, 0, 0));
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(none->blockA[i] | none->blockB[i], 0u);
    EXPECT_EQ(none->colour, 0xFFFFFFFFu);
}

TEST_F(InfoPanelTest, NoticePanelsGrowByTheirNoticesAndNeedOne) {
    Store32(kNoticeWriteIndexAddress, 0);
    StateBanks()->infoKind7 = 0x1234;
    EXPECT_EQ(SpawnNoticeInfoPanel(), 0u);
    EXPECT_TRUE(rects_.empty());
    EXPECT_EQ(StateBanks()->infoKind7, 0x1234u);
    Store32(kNoticeWriteIndexAddress, 1);
    EXPECT_NE(SpawnNoticeInfoPanel(), 0u);
    ASSERT_EQ(rects_.size(), 1u);
    EXPECT_EQ(rects_[0].h, 21.0f);
    EXPECT_EQ(rects_[0].x, 18.0f);
    EXPECT_EQ(rects_[0].z, 0.5f);
    EXPECT_EQ(rects_[0].open, 6.0f);
    EXPECT_EQ(rects_[0].mode, 1u);
    GuestPtr<MenuInfoTask> t = Info(StateBanks()->infoKind7);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->kind, 7);
    EXPECT_EQ(float(t->x), 16.0f);
    EXPECT_EQ(t->delay, 8);
    Store32(kNoticeWriteIndexAddress, 3);
    SpawnNoticeInfoPanel();
    EXPECT_EQ(rects_[1].h, std::fmaf(2.0f, 20.0f, 21.0f));
}

TEST_F(InfoPanelTest, APoolWithoutRoomLeavesTheSlotZeroAndTheRectangleStillSpawns) {
    while (framework::SpawnTask(root_, 0, 1, 0, 0, 0, 0)) {}
    Store32(kNoticeWriteIndexAddress, 2);
    StateBanks()->infoKind7 = 0x1234;
    EXPECT_NE(SpawnNoticeInfoPanel(), 0u);
    EXPECT_EQ(StateBanks()->infoKind7, 0u);
    EXPECT_EQ(rects_.size(), 1u);
    StateBanks()->taskB = 0x1234;
    SpawnCategoryInfoPanel(1);
    EXPECT_EQ(StateBanks()->taskB, 0u);
    EXPECT_EQ(rects_.size(), 2u);
}

TEST_F(InfoPanelTest, TheCategoryPanelCountsClearedEntriesAndDoublesForTheSecondBook) {
    GuestPtr<CategoryInfoRecord> e = CategoryInfo(2);
    e->entryCount = 3;
    e->panelX = -40;
    e->panelY = 300;
    Store8(kMenuItemBaseIndexTable + 2, 5);
    const GuestAddress words = Alloc(464);
    ItemMarks()->words = words;
    Store32(words + 4 * 5, 0x08000000);
    Store32(words + 4 * 7, 0x08000001);
    Store32(words + kItemMarkSecondArray + 4 * 5, 0x08000000);
    Store32(words + 4 * 8, 0x08000000);  // past the category's three entries
    FrontEndStateBlock()->settings = kSettingsBlockAddress;
    struct Case {
        int32_t secondBook, total;
    };
    for (const Case& c : {Case{0, 3}, Case{-2, 3}, Case{1, 6}}) {
        GuestPtr<FrontEndSettingsBlock>(kSettingsBlockAddress)->secondBook = c.secondBook;
        SpawnCategoryInfoPanel(2);
        GuestPtr<MenuInfoTask> t = Info(StateBanks()->taskB);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->kind, 0);
        EXPECT_EQ(t->blockA[0], text::LookupText(0x0C000003, 0));
        EXPECT_EQ(t->blockB[0], 3u);
        EXPECT_EQ(int32_t(t->blockB[1]), c.total) << c.secondBook;
        EXPECT_EQ(float(t->x), -40.0f);
        EXPECT_EQ(float(t->y), 300.0f);
        EXPECT_EQ(rects_.back().x, -40.0f);
        EXPECT_EQ(rects_.back().w, 22.0f);
        EXPECT_GT(rects_.back().serial, uint32_t(GuestPtr<TaskNode>(t.Address())->serial));  // the task first
    }
    e->entryCount = 0;
    SpawnCategoryInfoPanel(2);
    EXPECT_EQ(Info(StateBanks()->taskB)->blockB[1], 0u);
}

TEST_F(InfoPanelTest, TheValueAndPointsPanels) {
    FrontEndStateBlock()->descriptionValue = 9;
    SpawnValueInfoPanel(7);
    GuestPtr<MenuInfoTask> v = Info(StateBanks()->infoKind6);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->kind, 6);
    EXPECT_EQ(v->blockB[0], 7u);
    EXPECT_EQ(v->blockA[0], 0u);
    EXPECT_EQ(float(v->x), 24.0f);
    EXPECT_EQ(FrontEndStateBlock()->descriptionValue, 0);
    EXPECT_EQ(rects_.back().x, 26.0f);
    SpawnInfoPanelKind3();
    GuestPtr<MenuInfoTask> p = Info(StateBanks()->infoKind3);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->kind, 3);
    EXPECT_EQ(float(p->x), 11.0f);
    EXPECT_EQ(rects_.back().x, 13.0f);
    EXPECT_EQ(rects_.back().h, 15.0f);
}

}  // namespace
