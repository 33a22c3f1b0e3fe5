// Sprite elements, icon elements, layer depths, two-state icons and arrow
// pairs.
#include "game/online/screens/screen_elements.h"

#include "game/flow/scene_records.h"
#include "game/online/screens/icon_widgets.h"
#include "game/frontend/list_records.h"
#include "screens_fixture.h"
#include "support/fake_routine.h"

namespace game::online::testing {
namespace {

class ScreenElementsTest : public ScreensTest {
protected:
    ScreenElementsTest() {
        PlaceFloats({{0x82000958, 0.25f},
                     {0x82006938, 4.0f},
                     {0x820007EC, 255.0f},
                     {0x820007D0, 0.5f},
                     {0x8200754C, 24.0f},
                     {0x82005004, 30.0f},
                     {0x82003E60, 20.0f},
                     {0x820007DC, 1.5f},
                     {0x820042A8, 2.5f}});
        flow::GetModeControl()->currentMode = 7;
        holder_ = Alloc(16);
        place_ = Alloc(16);
        StoreFloat(place_, 100.0f);
        StoreFloat(place_ + 4, 200.0f);
        StoreFloat(place_ + 8, 3.0f);
        size_ = Alloc(16);
        StoreFloat(size_, 64.0f);
        StoreFloat(size_ + 4, 32.0f);
    }
    static SpriteElement& Element(GuestAddress node) { return *GuestPtr<SpriteElement>(node); }
    GuestAddress holder_ = 0, place_ = 0, size_ = 0;
};

TEST_F(ScreenElementsTest, TheLobbyListCursorsAreRefreshedSlotBySlot) {
    guest::testing::FakeRoutine refresh(&frontend::RefreshListCursor);
    RefreshLobbyListCursors();
    ASSERT_EQ(refresh.callCount(), 7u);
    for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(std::get<0>(refresh.calls()[i]), int32_t(26 + i)) << i;
}

TEST_F(ScreenElementsTest, LayerDepthIsLinearFromItsOffset) {
    EXPECT_EQ(LayerDepth(0), 4.0f);
    EXPECT_EQ(LayerDepth(12), 7.0f);
    EXPECT_EQ(LayerDepth(100) - LayerDepth(50), LayerDepth(50) - LayerDepth(0));
    EXPECT_EQ(LayerDepth(-4), 3.0f);
}

TEST_F(ScreenElementsTest, ASpriteElementCarriesItsDrawRecord) {
    const GuestAddress node = SpawnSpriteElement(holder_, 0x1234, place_, size_, 0.5f);
    ASSERT_NE(node, 0u);
    const SpriteElement& e = Element(node);
    GuestPtr<framework::TaskNode> task(node);
    EXPECT_EQ(task->parent.Address(), root_.Address());
    EXPECT_EQ(task->flags, 6);
    EXPECT_EQ(task->descriptor.Address(), framework::kGenericTaskDescriptorAddress);
    EXPECT_EQ(e.record.Address(), node + 112);
    EXPECT_EQ(e.drawClass, 0x8251C5E8u);
    EXPECT_EQ(e.holder.Address(), holder_);
    EXPECT_EQ(e.sprite, 0x34);
    EXPECT_EQ(e.word54, 1u);
    EXPECT_EQ(Load8(node + 109), 1u);
    EXPECT_EQ(e.draw.x, 100.0f);
    EXPECT_EQ(e.draw.y, 200.0f);
    EXPECT_EQ(e.draw.depth, 3.0f);
    EXPECT_EQ(Load32(node + 144), 0xFFFFFF7Fu);  // 0.5 x 255 = 127
    EXPECT_EQ(e.draw.halfWidth, 32.0f);
    EXPECT_EQ(e.draw.halfHeight, 16.0f);
    EXPECT_EQ(LoadFloat(node + 168), 1.0f);
    EXPECT_EQ(Load8(node + 188), 1u);
    EXPECT_EQ(Load32(node + 192), 1u);
    EXPECT_EQ(Load32(node + 196), 7u);
}

TEST_F(ScreenElementsTest, IconCodesPickTheirSprites) {
    const struct {
        int32_t code;
        uint8_t sprite;
    } cases[] = {{0, 80}, {7, 80}, {60, 80}, {-1, 80}, {1, 76}, {2, 34}, {29, 80}, {41, 79}, {58, 33}, {59, 77}};
    for (const auto& c : cases) {
        const GuestAddress node = SpawnCodeIconElement(holder_, c.code, place_, size_);
        ASSERT_NE(node, 0u);
        EXPECT_EQ(Element(node).sprite, c.sprite) << c.code;
        EXPECT_EQ(Load32(node + 144), 0xFFFFFFFFu) << "opaque";
    }
}

// An exhausted pool: nothing is spawned or written, and the widgets built on
// elements skip the absent ones.
TEST_F(ScreenElementsTest, AnExhaustedPoolSpawnsNothingAndTheWidgetsSkipIt) {
    GuestPtr<framework::TaskNode> iconNode = framework::SpawnTask(root_, 0, 0, 0, 0, 0, 0);
    GuestPtr<framework::TaskNode> arrowNode = framework::SpawnTask(root_, 0, 0, 0, 0, 0, 0);
    ExhaustPool();
    EXPECT_EQ(SpawnSpriteElement(holder_, 1, place_, size_, 1.0f), 0u);
    EXPECT_EQ(SpawnCodeIconElement(holder_, 1, place_, size_), 0u);
    EXPECT_EQ(CreateTwoStateIcon(iconNode.Address(), holder_, place_, 0, 9), iconNode.Address());
    GuestPtr<TwoStateIcon> icon(iconNode.Address());
    EXPECT_EQ(icon->elementA, 0u);
    EXPECT_EQ(icon->elementB, 0u);
    SetIconPairVisible(icon.Address(), 1);
    CreateArrowPair(arrowNode.Address(), holder_, place_, 0);
    GuestPtr<SpriteGroup> pair(arrowNode.Address());
    ShowFirstPicture(pair);
    ShowSecondPicture(pair);
    EXPECT_EQ(pair->elements[0], 0u);
    SetSpriteElementVisible(0, 1);
}

TEST_F(ScreenElementsTest, TwoStateIconVariantsAndVisibility) {
    for (uint32_t variant : {0u, 1u, 0x55u}) {
        GuestPtr<framework::TaskNode> node = framework::SpawnTask(root_, 0, 0, 0, 0, 0, 0);
        EXPECT_EQ(CreateTwoStateIcon(node.Address(), holder_, place_, variant, 0xBEEF), node.Address());
        GuestPtr<TwoStateIcon> icon(node.Address());
        EXPECT_EQ(Load32(node.Address()), kTwoStateIconDescriptorAddress);
        EXPECT_EQ(icon->creatorWord, 0xBEEFu);
        EXPECT_EQ(icon->holder.Address(), holder_);
        EXPECT_EQ(icon->shown, 0);
        const SpriteElement& a = Element(icon->elementA);
        const SpriteElement& b = Element(icon->elementB);
        EXPECT_EQ(a.sprite, variant == 0 ? 87 : 117);
        EXPECT_EQ(b.sprite, variant == 0 ? 88 : 118);
        EXPECT_EQ(a.draw.visible, 1);
        EXPECT_EQ(b.draw.visible, 0);
        EXPECT_EQ(a.draw.halfWidth, 12.0f);
        EXPECT_EQ(a.draw.x, 100.0f);
        SetIconPairVisible(icon.Address(), 1);
        EXPECT_EQ(b.draw.visible, 1);
        SetIconPairVisible(icon.Address(), 0x100);  // the low byte: 0
        EXPECT_EQ(a.draw.visible, 0);
        EXPECT_EQ(b.draw.visible, 0);
        CallGuest<void>(GUEST_ADDRESS_OF(ShowTwoStateIcon), icon);
        EXPECT_EQ(icon->shown, 1);
        SetTwoStateIconShown(icon, 0x200);
        EXPECT_EQ(icon->shown, 0);
    }
}

TEST_F(ScreenElementsTest, ArrowPairsTurnByOrientationAndSwitchPictures) {
    const struct {
        int32_t orientation;
        uint8_t mirror;
        float rotation;
    } cases[] = {{0, 1, 0.5f}, {1, 0, 1.5f}, {2, 0, 0.0f}, {3, 1, 2.5f}};
    for (const auto& c : cases) {
        GuestPtr<framework::TaskNode> node = framework::SpawnTask(root_, 0, 0, 0, 0, 0, 0);
        CreateArrowPair(node.Address(), holder_, place_, c.orientation);
        GuestPtr<SpriteGroup> pair(node.Address());
        EXPECT_EQ(Load32(node.Address()), kSpriteGroupDescriptorAddress);
        EXPECT_EQ(pair->holder.Address(), holder_);
        for (uint32_t i = 0; i < 2; ++i) {
            const SpriteElement& e = Element(pair->elements[i]);
            EXPECT_EQ(e.sprite, 82 + i);
            EXPECT_EQ(e.draw.mirror, c.mirror) << c.orientation;
            EXPECT_EQ(e.draw.rotation, c.rotation) << c.orientation;
            EXPECT_EQ(e.draw.halfWidth, 15.0f);
            EXPECT_EQ(e.draw.halfHeight, 10.0f);
        }
        ShowSecondPicture(pair);
        ShowFirstPicture(pair);
        EXPECT_EQ(Element(pair->elements[0]).draw.visible, 1);
        EXPECT_EQ(Element(pair->elements[1]).draw.visible, 0);
        ShowSecondPicture(pair);
        EXPECT_EQ(Element(pair->elements[0]).draw.visible, 0);
        EXPECT_EQ(Element(pair->elements[1]).draw.visible, 1);
        SetIconPairVisible(pair.Address(), 0);
        EXPECT_EQ(Element(pair->elements[1]).draw.visible, 0);
    }
}

}  // namespace
}  // namespace game::online::testing
