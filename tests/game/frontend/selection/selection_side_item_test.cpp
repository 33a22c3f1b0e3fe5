// The side item task and the twin sprite task's start routine.
#include <string>

#include "game/fight/objects/object_control.h"
#include "game/fight/skeleton/drift_element.h"
#include "game/framework/random.h"
#include "game/frontend/selection/selection_items.h"
#include "game/frontend/selection/selection_side_item.h"
#include "game/frontend/selection/drawing/selection_twin_sprites.h"
#include "game/input/pad_state.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"
#include "selection_fixture.h"
#include "support/fake_routine.h"

using namespace guest;
using namespace game;
using namespace game::frontend;
using game::fight::DriftElement;
using game::frontend::testing::SelectionTest;
using guest::testing::FakeRoutine;

namespace {

class SelectionSideItemTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        SelectionImageData& d = g_selectionImageData;
        d.itemEntryX[0] = -100.0f;
        d.itemEntryX[1] = 1380.0f;
        d.itemRestX[0] = 200.0f;
        d.itemRestX[1] = 1080.0f;
        d.itemY = 400.0f;
        d.itemResetRate = 0.5f;
        d.itemFlashRate = 0.25f;
        d.itemShowRate = 0.5f;
        d.itemResetAngle = 0.25f;
        d.itemColourScale = 1.0f;
        d.itemHalfWidth = 640.0f;
        d.itemFlashY = 10.0f;
        d.itemFlashHeight = 700.0f;
        d.itemFlashAngle = 0.25f;
        input::PadTime()->frameStep = 1.0f;
        spawn_.Invokes([this](GuestAddress, int32_t number, GuestAddress, GuestAddress, GuestAddress, int32_t priority,
                              GuestAddress, int32_t) -> GuestAddress {
            numbers_.push_back(number);
            priorities_.push_back(priority);
            return refuse_ ? 0 : Alloc(256);
        });
    }
    GuestPtr<SideItem> NewItem(int32_t side) {
        GuestPtr<SideItem> item(Alloc(416));
        item->side = side;
        item->value = 20;
        item->spriteSet = 0x8200B000;
        StartSideItem(item);
        return item;
    }
    bool refuse_ = false;
    std::vector<int32_t> numbers_, priorities_;
    FakeRoutine<GuestAddress(GuestAddress, int32_t, GuestAddress, GuestAddress, GuestAddress, int32_t, GuestAddress,
                             int32_t)>
        spawn_{&fight::SpawnDriftTask};
    FakeRoutine<void(GuestAddress)> clear_{&fight::ClearSpawnedObjects};
    FakeRoutine<void(GuestAddress)> respawn_{&fight::SpawnModeObjectSet};
};

TEST_F(SelectionSideItemTest, Start) {
    GuestPtr<SideItem> item = NewItem(1);
    EXPECT_EQ(item->header.runMask, 4);
    EXPECT_FLOAT_EQ(item->entryPosition.x, 1380.0f);
    EXPECT_FLOAT_EQ(item->restPosition.x, 1080.0f);
    EXPECT_FLOAT_EQ(item->restPosition.z, 0.5f);
    EXPECT_EQ(numbers_.back(), 20);
    EXPECT_EQ(priorities_.back(), 2);
    GuestPtr<DriftElement> e(item->display);
    EXPECT_EQ(e->secondNumber, 252);
    EXPECT_EQ(e->placed, 0);
    EXPECT_EQ(Load16(item->display + 0x12), 4);
    EXPECT_EQ(item->request, 0);
    EXPECT_FLOAT_EQ(item->float84, 1.0f);
    EXPECT_EQ(NewItem(0)->header.runMask, 2);
    refuse_ = true;
    GuestPtr<SideItem> bare = NewItem(0);
    EXPECT_EQ(bare->display, 0u);
    bare->request = 3;
    UpdateSideItem(bare);  // nothing to write into
}

TEST_F(SelectionSideItemTest, ShowingClearsTheFightersObjectsEveryFrame) {
    GuestPtr<SideItem> item = NewItem(0);
    item->request = 1;  // never given a value
    for (int f = 0; f < 3; ++f) UpdateSideItem(item);
    EXPECT_EQ(clear_.callCount(), 3u);
    EXPECT_EQ(std::get<0>(clear_.calls()[0]), fight::GetFighterRecord(0).Address());
    EXPECT_EQ(GuestPtr<DriftElement>(item->display)->placed, 0);
    SetSelectionItemValue(item, 20);
    UpdateSideItem(item);
    UpdateSideItem(item);
    GuestPtr<DriftElement> e(item->display);
    EXPECT_EQ(e->placed, 1);
    EXPECT_FLOAT_EQ(item->float80, 1.0f);
    EXPECT_NEAR(float(e->x), 200.0f, 1e-3f);  // fully in: the rest position
    item->request = 0;
    UpdateSideItem(item);
    EXPECT_EQ(e->placed, 0);
}

TEST_F(SelectionSideItemTest, ResetRespawnsOnceAndEnds) {
    GuestPtr<SideItem> item = NewItem(1);
    SetSelectionItemValue(item, 20);
    item->request = 3;
    UpdateSideItem(item);
    EXPECT_EQ(respawn_.callCount(), 1u);
    EXPECT_FLOAT_EQ(item->float84, 0.5f);
    item->request = 3;  // raised again before the first finished
    UpdateSideItem(item);
    EXPECT_EQ(respawn_.callCount(), 1u);
    EXPECT_EQ(item->request, 3);
    UpdateSideItem(item);
    EXPECT_EQ(item->request, 0);
    EXPECT_FLOAT_EQ(item->float84, 0.0f);
    EXPECT_FLOAT_EQ(item->float88, 0.25f);
}

TEST_F(SelectionSideItemTest, FlashOverTheSidesHalf) {
    FakeRoutine<float(int32_t)> mode(&render::SetCommandListMode);
    FakeRoutine<void(float, float, float, float, float, uint32_t, uint32_t)> rect(&render::DrawScreenRectAt);
    for (int32_t side : {0, 1}) {
        GuestPtr<SideItem> item = NewItem(side);
        DrawSideItem(item);  // request 0: nothing
        item->request = 3;
        DrawSideItem(item);  // no value set: nothing
        EXPECT_EQ(rect.callCount(), size_t(side));
        item->valueSet = 1;
        DrawSideItem(item);
        auto call = rect.calls().back();
        EXPECT_FLOAT_EQ(std::get<0>(call), side == 0 ? 0.0f : 640.0f);
        EXPECT_FLOAT_EQ(std::get<3>(call), 640.0f);
        EXPECT_FLOAT_EQ(std::get<4>(call), 700.0f);
        EXPECT_EQ(std::get<5>(call), 255u);
        EXPECT_EQ(std::get<6>(call), 2u);
    }
    EXPECT_EQ(mode.calls().back(), std::make_tuple(1));
}

TEST_F(SelectionSideItemTest, TwinSpritesDrawInOrder) {
    std::vector<std::string> order;
    FakeRoutine<float()> b(&framework::RandomFloatB), taus(&framework::RandomFloatTaus), c(&framework::RandomFloatC);
    b.Invokes([&] {
        order.push_back("B");
        return 0.25f;
    });
    taus.Invokes([&] {
        order.push_back("T");
        return 0.5f;
    });
    c.Invokes([&] {
        order.push_back("C");
        return 0.75f;
    });
    g_selectionImageData.twinValue[1] = 1.0f;
    g_selectionImageData.twinAlpha = 1.0f;
    flow::GetGameState()->gameMode = 4;
    GuestPtr<TwinSpriteTask> node(Alloc(416));
    node->spriteSet = 0x8200B000;
    // The two rand draws come from the seed as it stands.
    const uint32_t seed = Load32(framework::kCrtRandSeedWord);
    const int32_t first = framework::CrtRand(), second = framework::CrtRand();
    Store32(framework::kCrtRandSeedWord, seed);
    StartTwinSpriteTask(node);
    EXPECT_EQ(order, (std::vector<std::string>{"B", "T", "C"}));
    EXPECT_FLOAT_EQ(node->phases[0], 0.25f);
    EXPECT_FLOAT_EQ(node->phases[1], 0.5f);
    EXPECT_FLOAT_EQ(node->phases[2], 0.75f);
    EXPECT_EQ(node->offset, first % 15 + 7);
    EXPECT_EQ(node->counter, (second % 30) * 2);
    EXPECT_EQ(node->runMask, 1);
    ASSERT_EQ(numbers_, (std::vector<int32_t>{26, 26}));
    EXPECT_EQ(GuestPtr<DriftElement>(node->sprites[0])->mirrored, 1);
    EXPECT_EQ(GuestPtr<DriftElement>(node->sprites[1])->mirrored, 0);
    EXPECT_FLOAT_EQ(GuestPtr<DriftElement>(node->sprites[0])->alpha, 1.0f);
    EXPECT_FLOAT_EQ(node->colour.w, 1.0f);
}

// Both twin sprites refused: the task keeps empty slots and its frames write
// into nothing.
TEST_F(SelectionSideItemTest, TwinSpritesRefused) {
    refuse_ = true;
    flow::GetGameState()->gameMode = 4;
    GuestPtr<TwinSpriteTask> node(Alloc(416));
    node->spriteSet = 0x8200B000;
    StartTwinSpriteTask(node);
    EXPECT_EQ(numbers_.size(), 2u);
    EXPECT_EQ(node->sprites[0], 0u);
    EXPECT_EQ(node->sprites[1], 0u);
    EXPECT_EQ(node->runMask, 1);
    for (int f = 0; f < 2; ++f) UpdateTwinSpriteTask(node);
    EXPECT_EQ(node->sprites[0], 0u);
    EXPECT_EQ(node->sprites[1], 0u);
}

}  // namespace
