// The category map's steps: the scroll, the notice step and the purchase
// page's set-up.
#include <algorithm>
#include <vector>

#include "game/frontend/grid/grid_sprites.h"
#include "game/frontend/grid/map_steps.h"
#include "game/render/materials/texture_sets.h"
#include "game/framework/fade.h"
#include "game/framework/task.h"
#include "game/frontend/grid/grid_pages.h"
#include "game/frontend/grid/map_page.h"
#include "game/frontend/grid/purchase_list.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/menu_sprites.h"
#include "game/frontend/pages/file_loading.h"
#include "game/input/pad_state.h"
#include "game/platform/memory.h"
#include "game/records/game_state.h"
#include "game/records/named_arenas.h"
#include "game/platform/empty_routines.h"
#include "game/sound/sound_requests.h"
#include "support/fight_hud_world.h"

using namespace guest;
using namespace game;
using namespace game::frontend;
using framework::TaskNode;
using guest::testing::FakeRoutine;
using guest::testing::GuestTest;

namespace {

constexpr GuestAddress kStepsWork = 0x20800000;

class MapStepsTest : public GuestTest {
protected:
    static constexpr uint32_t kNodes = 64;
    MapStepsTest() {
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + kNodes * sizeof(TaskNode) + 16, 16);
        root_ = guest::testing::StartHudTaskWorld(block, kNodes);
        framework::Scheduler()->current = root_;
        Store32(kFrontEndWorkAreaWord, kStepsWork);
        for (uint32_t k = 0; k < kFileCacheSlots; ++k) Store32(kStepsWork + kFileCacheFiles + 4 * k, 0xFFFFFFFFu);
        Store32(framework::kScreenEffectPointerAddress, Alloc(256, 16));
        StoreFloat(0x8200A514, -720.0f);
        StoreFloat(0x82003EA0, 720.0f);
        StoreFloat(0x8200A22C, -1280.0f);
        StoreFloat(0x82003EA4, 1280.0f);
        StoreFloat(0x82005004, 30.0f);
        input::PadTime()->frameStepFactor = 1.0f;
        input::PadTime()->frameCounter = 500;
        textures_.Invokes(
            [](GuestAddress, uint32_t) { return GuestPtr<render::TextureSetHolder>(platform::OperatorNew(12)); });
        player_ = Alloc(16);
        flow::GetGameState()->controllingPlayer = player_;
    }
    GuestPtr<SpriteMoveCommand> Move() const {
        return GuestPtr<SpriteMoveCommand>(kStepsWork + kWorkPictureMoveCommand);
    }
    void Notice(uint32_t i, int category, int kind, int direction) {
        Store32(kNoticeRingAddress + 4 * i, (uint32_t(category) << 24) | (uint32_t(kind) << 8) | uint32_t(direction));
    }
    void Press(uint32_t bits) { GuestPtr<input::PadInputRecord>(input::kPadTimeStateAddress)->pressed = bits; }
    GuestPtr<TaskNode> root_;
    GuestAddress player_ = 0;
    FakeRoutine<GuestPtr<render::TextureSetHolder>(GuestAddress, uint32_t)> textures_{&render::LoadTextureSet};
    FakeRoutine<int32_t(int32_t, float)> sound_{&sound::PlaySoundEffect};
};

TEST_F(MapStepsTest, AScrollBuildsTheNeighbourOnePageAwayAndMovesBothPages) {
    Store32(kStepsWork + kFileCacheFiles, 4);  // category 4's picture is in slot 0
    ScrollCategoryMapPage(4, 0, 2, 1);
    const GuestAddress page = Load32(kStepsWork + kWorkMapPageTasks + 4);
    ASSERT_NE(page, 0u);
    EXPECT_EQ(Move()->command, 1);
    EXPECT_EQ(Move()->stamp, 500);
    EXPECT_EQ(float(Move()->offsetX), 1280.0f);
    EXPECT_EQ(float(Move()->offsetY), 0.0f);
    EXPECT_EQ(Move()->arrived, 0u);
    EXPECT_EQ(std::get<0>(sound_.calls().back()), 28);
}

TEST_F(MapStepsTest, EntryNoticesWaitForTheCountdownOrAButton) {
    Store32(kNoticeWriteIndexAddress, 2);
    Notice(0, 3, 2, 0);
    Notice(1, 5, 2, 0);
    FrontEndStateBlock()->timer = 3;
    EXPECT_EQ(RunCategoryNoticeStep(), 2);
    EXPECT_EQ(FrontEndStateBlock()->inputLock, 0u);
    EXPECT_EQ(FrontEndStateBlock()->timer, 2u);
    Press(0x0020);
    EXPECT_EQ(RunCategoryNoticeStep(), 2);
    EXPECT_EQ(FrontEndStateBlock()->inputLock, 1u);
    FrontEndStateBlock()->inputLock = 0;
    Press(0);
    FrontEndStateBlock()->timer = 0;
    RunCategoryNoticeStep();
    EXPECT_EQ(FrontEndStateBlock()->inputLock, 1u);
}

TEST_F(MapStepsTest, ANeighbourNoticeScrollsAtOneTwentyAndEndsOnArrival) {
    Store32(kNoticeWriteIndexAddress, 1);
    Notice(0, 6, 0, 3);
    FrontEndStateBlock()->timer = 120;
    EXPECT_EQ(RunCategoryNoticeStep(), 0);
    EXPECT_EQ(float(Move()->offsetX), -1280.0f);
    FrontEndStateBlock()->timer = 1;
    RunCategoryNoticeStep();
    EXPECT_EQ(FrontEndStateBlock()->inputLock, 0u);  // not arrived yet
    Move()->arrived = 1;
    FrontEndStateBlock()->timer = 1;
    RunCategoryNoticeStep();
    EXPECT_EQ(FrontEndStateBlock()->inputLock, 1u);
}

TEST_F(MapStepsTest, ASwitchElsewhereWaitsAtOneTwentyNineForThePageFile) {
    Store32(kNoticeWriteIndexAddress, 1);
    Notice(0, 7, 1, 0);
    Store32(kStepsWork + kWorkMenuFileRecords[0] + 8, 0);
    FrontEndStateBlock()->timer = 129;
    EXPECT_EQ(RunCategoryNoticeStep(), 1);
    EXPECT_EQ(FrontEndStateBlock()->timer, 129u);  // not lowered: tried again next time
    EXPECT_EQ(Load32(kStepsWork + kWorkMapPageTasks), 0u);
    Store32(kStepsWork + kWorkMenuFileRecords[0] + 8, 1);
    RunCategoryNoticeStep();
    EXPECT_EQ(FrontEndStateBlock()->timer, 128u);
    EXPECT_NE(Load32(kStepsWork + kWorkMapPageTasks), 0u);  // built with the loaded page file as its picture
    EXPECT_EQ(std::get<0>(textures_.calls().back()), kStepsWork + kWorkPictureBuffer);
    EXPECT_EQ(flow::GetModeControl()->fade.fadeMode, 2);
    const GuestAddress page = Load32(kStepsWork + kWorkMapPageTasks);
    FrontEndStateBlock()->timer = 1;
    RunCategoryNoticeStep();
    EXPECT_EQ(GuestPtr<TaskNode>(page)->state, 12);
    EXPECT_EQ(FrontEndStateBlock()->inputLock, 1u);
}

TEST_F(MapStepsTest, ThePurchasePageSetsUpItsElementsAndSpeeds) {
    FakeRoutine<void(GuestAddress, int32_t, int32_t)> icons(&SpawnPriceListIcons);
    FrontEndStateBlock()->category = 6;
    StoreFloat(0x82006F24, 12.0f);
    StoreFloat(0x8200A230, 34.0f);
    StoreFloat(0x820068C0, 24.0f);
    StoreFloat(0x820040F0, 6.0f);
    FrontEndStateBlock()->inputLock = 1;
    EnterItemPurchasePage();
    EXPECT_NE(FrontEndStateBlock()->dialogElement, 0u);
    EXPECT_EQ(LoadFloat(FrontEndStateBlock()->dialogElement), 12.0f);
    EXPECT_EQ(LoadFloat(FrontEndStateBlock()->dialogElementB), 34.0f);
    EXPECT_EQ(FrontEndStateBlock()->inputLock, 0u);
    EXPECT_EQ(FrontEndStateBlock()->timer, 30u);
    ASSERT_EQ(icons.callCount(), 1u);
    EXPECT_EQ(icons.calls()[0], std::make_tuple(kUnlockItemListAddress, 6, 0));
    EXPECT_EQ(LoadFloat(0x825B3A44), 24.0f);
    EXPECT_EQ(LoadFloat(0x825B3A48), 6.0f);
}

TEST_F(MapStepsTest, ThePurchasePagesGroupGetsEntryOneOnlyWhenTheLoadedBlockHoldsIt) {
    FakeRoutine<void(GuestAddress, int32_t, int32_t)> icons(&SpawnPriceListIcons);
    // The resident block as the boot's load leaves it in named arena 5: two entries.
    const GuestAddress block = Alloc(64, 16);
    Store32(block, 2);
    Store32(block + 4, 16);
    Store32(block + 8, 32);
    Store32(block + 12, 48);
    Store32(flow::kOffsetTableBlockWordAddress, block);
    struct Case {
        const char* what;
        uint32_t loaded;
        uint32_t entryOneEnd;
        GuestAddress want;
    } cases[] = {
        {"held", 48, 48, block + 32},
        {"loaded short of it", 40, 48, 0},
        {"ending past the block", 48, 0x7FFFFFF0, 0},
        {"no block", 0, 48, 0},
    };
    for (const Case& c : cases) {
        Store32(flow::kOffsetTableBlockWordAddress, c.loaded != 0 ? block : 0);
        flow::GetNamedArena(kResidentArenaIndex)->current = c.loaded != 0 ? block + c.loaded : 0;
        Store32(block + 12, c.entryOneEnd);
        // The page's group is the one node with the empty update that was not there before.
        auto groups = [] {
            std::vector<GuestAddress> out;
            for (uint32_t i = 0; i < kNodes; ++i) {
                GuestPtr<TaskNode> n = GuestPtr<TaskNode>(framework::Scheduler()->manager->nodes) + int32_t(i);
                if (!framework::IsFreeTask(n) && uint32_t(n->wordB) == GUEST_ADDRESS_OF(platform::DoNothing))
                    out.push_back(n.Address());
            }
            return out;
        };
        const std::vector<GuestAddress> before = groups();
        EnterItemPurchasePage();
        GuestAddress word = 0xFFFFFFFFu;
        for (GuestAddress n : groups())
            if (std::find(before.begin(), before.end(), n) == before.end()) word = GuestPtr<MenuGroupRecord>(n)->word;
        EXPECT_EQ(word, c.want) << c.what;
    }
}

}  // namespace
