// The picture and item panels: their information tasks, sprites, rectangles
// and texture sets.
#include <cstring>

#include "game/render/materials/texture_sets.h"
#include "game/framework/task.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/menu_flow/picture_panels.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/menu_sprites.h"
#include "game/frontend/settings/item_marks.h"
#include "game/platform/memory.h"
#include "game/records/game_state.h"
#include "game/text/text_table_builder.h"
#include "game/text/text_tables.h"
#include "support/fight_hud_world.h"

using namespace guest;
using namespace game;
using namespace game::frontend;
using framework::TaskNode;
using guest::testing::FakeRoutine;
using guest::testing::GuestTest;

namespace {

class PicturePanelTest : public GuestTest {
protected:
    static constexpr uint32_t kNodes = 32;
    static constexpr GuestAddress kWork = 0x20800000;
    PicturePanelTest() {
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + kNodes * sizeof(TaskNode) + 16, 16);
        root_ = guest::testing::StartHudTaskWorld(block, kNodes);
        manager_ = framework::Scheduler()->manager;
        framework::Scheduler()->current = root_;
        Store32(kFrontEndWorkAreaWord, kWork);
        const std::pair<GuestAddress, float> floats[] = {
            {0x820007C8, 1.0f},  {0x820007D0, 0.5f},  {0x820007D8, 2.0f},  {0x82003F4C, 3.0f},
            {0x8200A03C, 10.0f}, {0x8200DED4, 4.0f},  {0x82006F94, 6.0f},  {0x82006BD0, 20.0f},
            {0x82003F48, 5.0f},  {0x82004130, 1.5f},  {0x8200A128, 0.25f}, {0x8200A0CC, 0.75f},
            {0x8200A0DC, 30.0f}, {0x8200A0D8, 31.0f}, {0x82006F24, 32.0f}, {0x8200A0F0, 33.0f}};
        for (auto [at, v] : floats) StoreFloat(at, v);
        textures_.Invokes([this](GuestAddress data, uint32_t) {
            loaded_.push_back(data);
            return GuestPtr<render::TextureSetHolder>(platform::OperatorNew(12));
        });
        rect_.Returns(0x20700000);
        FrontEndStateBlock()->settings = kSettingsBlockAddress;
    }
    GuestPtr<TaskNode> root_;
    GuestPtr<framework::TaskManager> manager_;
    std::vector<GuestAddress> loaded_;
    FakeRoutine<GuestPtr<render::TextureSetHolder>(GuestAddress, uint32_t)> textures_{&render::LoadTextureSet};
    FakeRoutine<void(GuestPtr<render::TextureSetHolder>)> release_{&render::ReleaseTextureSet};
    FakeRoutine<GuestAddress(GuestPtr<TaskNode>, float, float, float, float, float, float, float, GuestAddress,
                             GuestAddress, GuestAddress, uint32_t)>
        rect_{GUEST_ADDRESS_OF(SpawnScreenElementTask)};
};

TEST_F(PicturePanelTest, ThePicturePanelStacksThreeSpritesAndMarksInsideTheIdBits) {
    flow::GetGameState()->pictureData = 0x20900000;
    const std::vector<uint8_t> before(HostPtr(0x82574F40), HostPtr(0x82574FC0));
    EXPECT_EQ(SpawnPictureInfoPanel(), 0x20700000u);
    GuestPtr<MenuInfoTask> info(StateBanks()->taskA);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->kind, 4);
    EXPECT_EQ(float(info->x), 32.0f);
    ASSERT_EQ(loaded_.size(), 1u);
    EXPECT_EQ(loaded_[0], 0x20900000u);
    EXPECT_EQ(uint32_t(TextureSetWords()->setA),
              uint32_t(GuestPtr<MenuSpriteRecord>(Load32(kWork + kWorkObjectWords + 4))->textureSet));
    EXPECT_NE(Load32(kPictureGroupWordAddress), 0u);
    // Reset to the second bit array, then pointed at the first by the group spawn.
    EXPECT_EQ(SpriteIdSetAt(2)->bits, kSpriteIdBitsAddress);
    EXPECT_EQ(SpriteIdSetAt(2)->tag, kSpriteIdSetTag);
    const uint8_t elements[3] = {0, 71, 72};
    for (uint32_t i = 0; i < 3; ++i) {
        GuestPtr<MenuSpriteRecord> s(Load32(kWork + kWorkObjectWords + 4 * i));
        ASSERT_TRUE(s) << i;
        if (i > 0) {
            EXPECT_EQ(s->element, elements[i]);
        }
        EXPECT_EQ(s->delay, 8);
        EXPECT_EQ(float(s->scaleX), 0.75f);
        EXPECT_EQ(s->scaleForm, 2);
        EXPECT_EQ(float(s->extentX), 32.0f);  // full size
    }
    GuestPtr<MenuSpriteRecord> third(Load32(kWork + kWorkObjectWords + 8));
    EXPECT_EQ(third->entryFlags, 4);
    EXPECT_EQ(LoadFloat(third.Address() + offsetof(MenuSpriteRecord, colour) + 12), 1.0f);
    // Every mark lies inside the two bit arrays.
    for (GuestAddress a = 0x82574F40; a < 0x82574FC0; ++a) {
        if (a >= kSpriteIdSetsAddress && a < kSpriteIdSetsAddress + 36) continue;  // the three sets
        if (a >= kSpriteIdBitsAddress && a < kSpriteIdBitsAddress + 32) continue;
        EXPECT_EQ(Load8(a), before[a - 0x82574F40]) << std::hex << a;
    }
    // Character 0's picture is id-list element 73; then 71 and 72.
    EXPECT_EQ(Load32(kSpriteIdBitsAddress + 8), (1u << 9) | (1u << 7) | (1u << 8));
    for (uint32_t w = 0; w < 4; ++w) EXPECT_EQ(Load32(kSpriteIdBitsBAddress + 4 * w), 0u);
    // A second call releases the first set and resets the slots.
    const GuestAddress first = TextureSetWords()->setA;
    SpawnPictureInfoPanel();
    ASSERT_EQ(release_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(release_.calls()[0]).Address(), first);
}

class ItemPanelTest : public PicturePanelTest {
protected:
    ItemPanelTest() {
        GuestPtr<ListLayoutRecord> list(kListLayoutRecordsAddress);
        const GuestAddress file = Alloc(sizeof(ListLayoutFile), 4);
        for (uint32_t i = 0; i < 256; ++i) Store16(file + 28 + 2 * i, 0xFFFF);
        Store16(file + 28 + 2 * (3 * 8 + 2), 1);  // category 3, entry 2: cell 1
        list->file = file;
        list->cells = Alloc(64, 4);
        list->cellCount = 2;
        GuestPtr<ListLayoutCell> cell = GuestPtr<ListLayoutCell>(list->cells) + 1;
        cell->bytes12[0] = 13;  // picture element 12
        cell->half1A = 50;
        cell->half1C = 40;
        Store8(kMenuItemBaseIndexTable + 3, 4);
    }
    void Name(const std::string& text) {
        std::vector<std::string> names(30, "x");
        names[16 + 4 + 2] = text;
        std::vector<uint8_t> bytes = text::testing::TextTableBytes(0, names);
        const GuestAddress table = Alloc(uint32_t(bytes.size()));
        std::memcpy(HostPtr(table), bytes.data(), bytes.size());
        text::SetTextTable(12, table, 0, uint32_t(bytes.size()));
    }
};

TEST_F(ItemPanelTest, TheItemPanelSitsByTheCellAndMovesUpPerLine) {
    struct Case {
        std::string text;
        float textY, spriteY;
    };
    // X = 50 x 2 = 100, Y = 40 x 3 = 120.
    for (const Case& c : {Case{"one line", 130.0f, 140.0f}, Case{"three\nline\nname", 122.0f, 130.0f}}) {
        Name(c.text);
        EXPECT_EQ(SpawnItemInfoPanel(3, 2), 0x20700000u);
        GuestPtr<MenuInfoTask> info(StateBanks()->taskC1);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->kind, 1);
        EXPECT_EQ(float(info->x), 100.0f);
        EXPECT_EQ(float(info->y), c.textY) << c.text;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(HostPtr(info->blockA[0]))), c.text);
        GuestPtr<MenuSpriteRecord> s(StateBanks()->taskC2);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->element, 12);
        EXPECT_EQ(float(s->x), 105.0f);
        EXPECT_EQ(float(s->y), c.spriteY) << c.text;
        EXPECT_EQ(float(s->scaleX), 1.5f);
        EXPECT_EQ(s->mode, 2);
        EXPECT_EQ(loaded_.back(), kWork + 0x4A2000);
    }
}

TEST_F(ItemPanelTest, ASecondCallLetsThePreviousPictureGo) {
    Name("a");
    SpawnItemInfoPanel(3, 2);
    const GuestAddress sprite = StateBanks()->taskC2, set = TextureSetWords()->setC;
    ASSERT_NE(sprite, 0u);
    SpawnItemInfoPanel(3, 2);
    EXPECT_EQ(GuestPtr<TaskNode>(sprite)->state, 12);
    ASSERT_EQ(release_.callCount(), 1u);
    EXPECT_EQ(std::get<0>(release_.calls()[0]).Address(), set);
    EXPECT_NE(StateBanks()->taskC2, sprite);
}

TEST_F(ItemPanelTest, AnEntryWithoutACellSitsAtTheOrigin) {
    Name("a");
    SpawnItemInfoPanel(3, 5);
    GuestPtr<MenuInfoTask> info(StateBanks()->taskC1);
    EXPECT_EQ(float(info->x), 0.0f);
    EXPECT_EQ(Load32(kSpriteIdBitsAddress + 12), 0u);  // element -1 marks nothing
}

}  // namespace
