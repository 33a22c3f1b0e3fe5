// The entry's book view: the book it opens on, the turns between the books,
// confirm and back, and the return to the running menu.
#include "game/render/materials/texture_sets.h"
#include "game/framework/task.h"
#include "game/frontend/grid/match_items.h"
#include "game/frontend/menu_flow/book_view.h"
#include "game/frontend/menu_flow/frontend_flow.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/menus/markup_text.h"
#include "game/frontend/menus/menu_drawing.h"
#include "game/frontend/menus/menu_screen_task.h"
#include "game/frontend/menus/menu_screens.h"
#include "game/frontend/menus/menu_sprites.h"
#include "game/frontend/menus/menu_support.h"
#include "game/frontend/pages/page_layer.h"
#include "game/frontend/settings/item_marks.h"
#include "game/input/pad_state.h"
#include "game/platform/memory.h"
#include "game/records/game_state.h"
#include "game/sound/sound_requests.h"
#include "support/fight_hud_world.h"

using namespace guest;
using namespace game;
using namespace game::frontend;
using framework::TaskNode;
using guest::testing::FakeRoutine;
using guest::testing::GuestTest;

namespace {

constexpr float kHome = 100.0f, kStep = 320.0f;

class BookViewTest : public GuestTest {
protected:
    static constexpr uint32_t kNodes = 32;
    BookViewTest() {
        GuestAddress block = Alloc(sizeof(framework::TaskManager) + kNodes * sizeof(TaskNode) + 16, 16);
        root_ = guest::testing::StartHudTaskWorld(block, kNodes);
        framework::Scheduler()->current = root_;
        StoreFloat(0x8200A034, kHome);
        StoreFloat(0x82003EA4, 1280.0f);
        StoreFloat(0x8200DED0, kStep);
        StoreFloat(0x82005004, 30.0f);
        StoreFloat(0x8200A27C, 50.0f);
        StoreFloat(0x82009E8C, 10.0f);
        StoreFloat(0x8200A154, 77.0f);
        StoreFloat(0x820007D0, 0.5f);
        input::PadTime()->frameStepFactor = 1.0f;
        Store32(kFrontEndWorkAreaWord, 0x20800000);
        textures_.Invokes(
            [](GuestAddress, uint32_t) { return GuestPtr<render::TextureSetHolder>(platform::OperatorNew(12)); });
        // Each rectangle is a record of its own whose first float is its x.
        rect_.Invokes([this](GuestPtr<TaskNode>, float x, float, float, float, float, float, float, GuestAddress,
                             GuestAddress, GuestAddress, uint32_t) {
            const GuestAddress r = Alloc(64);
            StoreFloat(r, x);
            return r;
        });
        FrontEndStateBlock()->settings = kSettingsBlockAddress;
        words_ = Alloc(464);
        ItemMarks()->words = words_;
        Store8(kMenuItemBaseIndexTable + 2, 6);
        player_ = Alloc(16);
        flow::GetGameState()->controllingPlayer = player_;
    }
    void Press(uint32_t bits) { GuestPtr<input::PadInputRecord>(input::kPadTimeStateAddress)->pressed = bits; }
    float First() const { return LoadFloat(FrontEndStateBlock()->dialogElement); }
    float Second() const { return LoadFloat(FrontEndStateBlock()->dialogElementB); }
    GuestPtr<TaskNode> root_;
    GuestAddress words_ = 0, player_ = 0;
    FakeRoutine<GuestPtr<render::TextureSetHolder>(GuestAddress, uint32_t)> textures_{&render::LoadTextureSet};
    FakeRoutine<GuestAddress(GuestPtr<TaskNode>, float, float, float, float, float, float, float, GuestAddress,
                             GuestAddress, GuestAddress, uint32_t)>
        rect_{GUEST_ADDRESS_OF(SpawnScreenElementTask)};
    FakeRoutine<int32_t(int32_t, float)> sound_{&sound::PlaySoundEffect};
    FakeRoutine<void(float, float, float, float, int32_t)> quads_{&DrawMenuPanelQuad};
    FakeRoutine<void()> style_{&PrintDebugHeaderLine};
};

TEST_F(BookViewTest, OpensOnBookZeroUnlessTheEntryIsClearedAndTheSecondBookReachable) {
    struct Case {
        int32_t secondBook;
        bool cleared;
        int32_t book;
    };
    for (const Case& c : {Case{0, true, 0}, Case{1, false, 0}, Case{1, true, 1}}) {
        GuestPtr<FrontEndSettingsBlock>(kSettingsBlockAddress)->secondBook = c.secondBook;
        Store32(words_ + 4 * (6 + 3), c.cleared ? 0x08000000 : 0);
        OpenEntryBookView(2, 3, 0);
        EXPECT_EQ(FrontEndStateBlock()->bookIndex, c.book);
        EXPECT_EQ(First(), kHome - 1280.0f * float(c.book));
        EXPECT_EQ(Second(), kHome - 1280.0f * float(c.book) + 1280.0f);
    }
    GuestPtr<MenuInfoTask> info(StateBanks()->taskF1);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->kind, 2);
    EXPECT_EQ(info->delay, 8);
    EXPECT_NE(uint32_t(StateBanks()->taskF2), 0u);
    EXPECT_NE(uint32_t(StateBanks()->taskF3), 0u);
    EXPECT_EQ(FrontEndStateBlock()->timer, 30u);
    EXPECT_EQ(std::get<0>(sound_.calls().back()), 14);
}

TEST_F(BookViewTest, TurnsSlideBothPagesToTheHomeEdgeAndIgnoreTheButtonsMeanwhile) {
    GuestPtr<FrontEndSettingsBlock>(kSettingsBlockAddress)->secondBook = 1;
    OpenEntryBookView(2, 3, 0);
    Press(0x0400);
    EXPECT_EQ(RunEntryBookView(), 0);
    EXPECT_EQ(FrontEndStateBlock()->bookIndex, 1);
    EXPECT_EQ(FrontEndStateBlock()->timer, 10000u);
    Press(0x8040);  // ignored while turning
    int frames = 0;
    while (FrontEndStateBlock()->timer == 10000u && frames < 20) {
        EXPECT_EQ(RunEntryBookView(), 0);
        ++frames;
    }
    EXPECT_EQ(frames, 5);  // 1380 down to 100 by 320: four steps, then the arrival
    EXPECT_EQ(Second(), kHome);
    EXPECT_EQ(First(), kHome - 4 * kStep);
    EXPECT_EQ(FrontEndStateBlock()->timer, 30u);
    EXPECT_EQ(float(GuestPtr<MenuSpriteRecord>(StateBanks()->taskF3)->x), kHome + 40.0f);
    EXPECT_EQ(float(GuestPtr<MenuSpriteRecord>(StateBanks()->taskF3)->y), 77.0f);
    EXPECT_EQ(RunEntryBookView(), 2);  // now the confirm counts
    EXPECT_EQ(FrontEndStateBlock()->inputLock, 1u);
    EXPECT_EQ(std::get<0>(sound_.calls().back()), 26);
    EXPECT_EQ(RunEntryBookView(), 0);  // the lock reads no button
}

TEST_F(BookViewTest, BackLeavesAndTheSecondBookNeedsItsCounter) {
    OpenEntryBookView(2, 3, 0);
    Press(0x0400);
    EXPECT_EQ(RunEntryBookView(), 0);
    EXPECT_EQ(FrontEndStateBlock()->bookIndex, 0);  // +520 is 0: no turn
    EXPECT_EQ(FrontEndStateBlock()->timer, 30u);
    Press(0x0800);
    EXPECT_EQ(RunEntryBookView(), 0);  // already on book 0
    Press(0x4020);
    EXPECT_EQ(RunEntryBookView(), 1);
    EXPECT_EQ(std::get<0>(sound_.calls().back()), 27);
}

TEST_F(BookViewTest, TheReturnRestoresTheMenusPanel) {
    FakeRoutine<void()> close(&CloseTopScreenWithSound);
    FrontEndStateBlock()->menuState = kFlowCategoryMenu;
    FrontEndStateBlock()->category = 2;
    FrontEndStateBlock()->inputLock = 1;
    ReturnToRunningMenu(0x105);
    EXPECT_NE(FrontEndStateBlock()->panelHandles[0], 0u);
    EXPECT_EQ(FrontEndStateBlock()->subState, 0x105u);
    EXPECT_EQ(FrontEndStateBlock()->inputLock, 0u);
    EXPECT_EQ(FrontEndStateBlock()->timer, 30u);
    FrontEndStateBlock()->subState = 0x106;
    ReturnToRunningMenu(0x104);  // another value only clears the lock and the timer
    EXPECT_EQ(FrontEndStateBlock()->subState, 0x106u);
}

}  // namespace
