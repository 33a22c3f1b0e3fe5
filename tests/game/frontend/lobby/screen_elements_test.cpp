// Sprite elements, icon elements, layer depths, two-state icons and arrow
// pairs.
#include "game/render/debugtext/debug_print.h"
#include "game/frontend/lobby/screen_elements.h"

#include <bit>

#include "game/render/debugtext/debug_text.h"
#include "game/records/image_constants.h"
#include "game/frontend/list_records.h"
#include "game/frontend/lobby/icon_widgets.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"
#include "game/text/text_lines.h"
#include "game/text/text_tables.h"
#include "screens_fixture.h"
#include "support/fake_routine.h"

namespace game::frontend::lobby_testing {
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
        EXPECT_EQ(Load32(node.Address()), image::kTwoStateIconDescriptor);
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

// The header and prompt row: texts as the layout takes them, the row
// right-aligned from the measured width, nothing while the text is off.
class HeaderAndPromptsTest : public ScreenElementsTest {
protected:
    HeaderAndPromptsTest() {
        PlaceFloats({{0x820068E4, 10.0f},
                     {0x820067AC, 0.5f},
                     {0x82003EA4, 640.0f},
                     {0x820068E8, 48.0f},
                     {0x82003F68, 0.75f},
                     {0x82000928, 32.0f},
                     {0x820068EC, 20.0f},
                     {0x820068A8, 600.0f}});
        Store64(0x82010CD8, std::bit_cast<uint64_t>(440.0));
        Store32(0x82577CD4, 1);
        lookup_.Invokes([](uint32_t id, int32_t) { return GuestAddress(0x83000000 + (id & 0xFFFF)); });
        // What the measure and the prints were given, read while they run.
        extent_.Invokes([this](GuestAddress w, GuestAddress, GuestAddress format, GuestAddress args, uint32_t n) {
            StoreFloat(w, 150.0f);
            measured_.push_back({format, SlotsOf(args, n)});
        });
        print_.Invokes([this](GuestAddress format, GuestAddress args, uint32_t n) {
            printed_.push_back({format, SlotsOf(args, n)});
        });
        rect_.Invokes([this](float, float, float, float, float, GuestPtr<framework::Float4> colour, uint32_t) {
            barColour_ = *colour;
        });
    }
    using Slots = std::vector<uint64_t>;
    static Slots SlotsOf(GuestAddress args, uint32_t n) {
        Slots out;
        for (uint32_t i = 0; i < n; ++i) out.push_back(Load64(args + 8 * i));
        return out;
    }
    struct Print {
        GuestAddress format;
        Slots slots;
    };
    std::vector<Print> measured_, printed_;
    framework::Float4 barColour_{};
    guest::testing::FakeRoutine<decltype(text::LookupText)> lookup_{&text::LookupText};
    guest::testing::FakeRoutine<decltype(render::DebugTextExtentCounted)> extent_{&render::DebugTextExtentCounted};
    guest::testing::FakeRoutine<decltype(render::DebugPrintCounted)> print_{&render::DebugPrintCounted};
    guest::testing::FakeRoutine<decltype(render::DrawScreenRectColour)> rect_{&render::DrawScreenRectColour};
    guest::testing::FakeRoutine<decltype(render::SetCommandListMode)> mode_{&render::SetCommandListMode};
    guest::testing::FakeRoutine<decltype(text::DrawTextLines)> lines_{&text::DrawTextLines};
};

TEST_F(HeaderAndPromptsTest, EachLayoutTakesItsPromptTexts) {
    const struct {
        int32_t layout;
        Slots texts;
        GuestAddress measure, print;
    } cases[] = {
        {1, {0x83000002}, 0x8200686C, 0x8200685C},
        {2, {0x83000002, 0x83000001}, 0x82010C44, 0x82010C30},
        {3, {0x83000002, 0x83000003, 0x83000001}, 0x820068AC, 0x8200688C},
        {4, {0x83000002, 0x830000B1, 0x83000001}, 0x82010C70, 0x82010C54},
        {5, {0x83000002, 0x83000003, 0x83000004, 0x83000001}, 0x82010CA4, 0x82010C84},
        {0x10006, {0x83000002, 0x83000004}, 0x82010CE0, 0x82010CC0},  // the layout is a 16-bit number
    };
    for (const auto& c : cases) {
        measured_.clear(), printed_.clear();
        DrawScreenHeaderAndPrompts(0x10000020, c.layout, 0x10000001, 0x10000002, 0x10000003, 0x10000004);
        ASSERT_EQ(measured_.size(), 1u) << c.layout;
        EXPECT_EQ(measured_[0].format, c.measure) << c.layout;
        EXPECT_EQ(measured_[0].slots, c.texts) << c.layout;
        // The header's two style prints, then the row.
        ASSERT_EQ(printed_.size(), 3u) << c.layout;
        EXPECT_EQ(printed_[0].format, 0x82006900u);
        EXPECT_EQ(printed_[1].format, 0x820068DCu);
        EXPECT_EQ(printed_[2].format, c.print) << c.layout;
        Slots expected = {std::bit_cast<uint64_t>(450.0), std::bit_cast<uint64_t>(440.0), ~uint64_t{0}};
        expected.insert(expected.end(), c.texts.begin(), c.texts.end());
        EXPECT_EQ(printed_[2].slots, expected) << c.layout;
    }
}

TEST_F(HeaderAndPromptsTest, TheHeaderAloneForOtherLayoutsAndNothingWhileTextIsOff) {
    for (int32_t layout : {0, 7, -1}) {
        DrawScreenHeaderAndPrompts(0x10000020, layout, 1, 2, 3, 4);
        EXPECT_EQ(extent_.callCount(), 0u) << layout;
    }
    ASSERT_EQ(rect_.callCount(), 3u);
    const auto [x, y, z, width, height, colour, m] = rect_.calls()[0];
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 10.0f);
    EXPECT_EQ(width, 640.0f);
    EXPECT_EQ(height, 48.0f);
    EXPECT_EQ(barColour_.w, 0.75f);
    EXPECT_EQ(barColour_.x + barColour_.y + barColour_.z, 0.0f);
    ASSERT_EQ(lines_.callCount(), 3u);
    EXPECT_EQ(std::get<0>(lines_.calls()[0]), 32.0f);
    EXPECT_EQ(std::get<1>(lines_.calls()[0]), 20.0f);
    // The bar is drawn between the two command-list modes.
    ASSERT_EQ(mode_.callCount(), 6u);
    EXPECT_EQ(std::get<0>(mode_.calls()[0]), 0);
    EXPECT_EQ(std::get<0>(mode_.calls()[1]), 1);
    // No title text: the bar without a title.
    lookup_.Invokes([](uint32_t, int32_t) { return GuestAddress(0); });
    DrawScreenHeaderAndPrompts(0x10000020, 0, 1, 2, 3, 4);
    EXPECT_EQ(rect_.callCount(), 4u);
    EXPECT_EQ(lines_.callCount(), 3u);
    Store32(0x82577CD4, 0);
    DrawScreenHeaderAndPrompts(0x10000020, 2, 1, 2, 3, 4);
    EXPECT_EQ(rect_.callCount(), 4u);
    EXPECT_EQ(print_.callCount(), 8u);
}

}  // namespace
}  // namespace game::frontend::lobby_testing
