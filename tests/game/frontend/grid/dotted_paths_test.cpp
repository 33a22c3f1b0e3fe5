// The dotted paths: dots per segment, their positions, the animated sprites'
// phases along the path, a zero-length segment, and an exhausted pool.
#include <algorithm>
#include <cmath>

#include "game/framework/task.h"
#include "game/frontend/grid/dotted_paths.h"
#include "game/frontend/grid/map_page.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/menus/menu_sprites.h"
#include "game/records/image_constants.h"
#include "support/fight_hud_world.h"

using namespace guest;
using namespace game::frontend;
using game::framework::TaskNode;
using guest::testing::GuestTest;

namespace {

class DottedPathTest : public GuestTest {
protected:
    static constexpr uint32_t kNodes = 64;
    DottedPathTest() {
        GuestAddress block = Alloc(sizeof(game::framework::TaskManager) + kNodes * sizeof(TaskNode) + 16, 16);
        root_ = guest::testing::StartHudTaskWorld(block, kNodes);
        manager_ = game::framework::Scheduler()->manager;
        StoreFloat(::game::image::kPathDotsPerUnit, 0.3f);
        StoreFloat(::game::image::kPathDotDepth, 0.75f);
        Store32(kFrontEndWorkAreaWord, 0x20800000);
        TextureSetWords()->menuSprites = 0;  // no set: 32 x 32
    }
    void Path(std::vector<std::array<float, 4>> segments, int32_t animated, int32_t count = INT32_MIN) {
        const uint32_t n = uint32_t(segments.size());
        GuestAddress a = Alloc(16 * (n + 1));
        for (uint32_t s = 0; s < n; ++s)
            for (uint32_t k = 0; k < 4; ++k) StoreFloat(a + 4 * (k * n + s), segments[s][k]);
        SpawnDottedPath(a, a + 4 * n, a + 8 * n, a + 12 * n, count == INT32_MIN ? int32_t(n) : count, root_.Address(),
                        animated);
    }
    // The sprites under the root in spawn order.
    std::vector<GuestPtr<MenuSpriteRecord>> Sprites(uint8_t element) const {
        std::vector<std::pair<uint32_t, GuestAddress>> found;
        for (uint32_t i = 0; i < kNodes; ++i) {
            GuestPtr<TaskNode> n = GuestPtr<TaskNode>(manager_->nodes) + int32_t(i);
            if (game::framework::IsFreeTask(n) || n->parent.Address() != root_.Address() || n->state == 12) continue;
            if (GuestPtr<MenuSpriteRecord>(n.Address())->element != element) continue;
            found.push_back({uint32_t(n->serial), n.Address()});
        }
        std::sort(found.begin(), found.end());
        std::vector<GuestPtr<MenuSpriteRecord>> out;
        for (auto [serial, node] : found) out.push_back(GuestPtr<MenuSpriteRecord>(node));
        return out;
    }
    GuestPtr<TaskNode> root_;
    GuestPtr<game::framework::TaskManager> manager_;
};

TEST_F(DottedPathTest, ACountOfZeroOrLessSpawnsNothing) {
    Path({{0, 0, 10, 5}}, 1, 0);
    Path({{0, 0, 10, 5}}, 1, -3);
    EXPECT_EQ(root_->childCount, 0);
}

TEST_F(DottedPathTest, DotsOfASegmentLieEvenlyFromItsStartToItsEnd) {
    Path({{0, 0, 10, 5}}, 0);
    std::vector<GuestPtr<MenuSpriteRecord>> dots = Sprites(kPathDotElement);
    ASSERT_EQ(dots.size(), 5u);
    const float xs[] = {0, 2, 5, 7, 10}, ys[] = {0, 1, 2, 3, 5};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(float(dots[i]->x), xs[i]) << i;
        EXPECT_EQ(float(dots[i]->y), ys[i]) << i;
    }
    GuestPtr<MenuSpriteRecord> d = dots[0];
    EXPECT_EQ(Load32(d.Address()), game::framework::kGenericTaskDescriptorAddress);
    EXPECT_EQ(uint32_t(GuestPtr<TaskNode>(d.Address())->wordB), GUEST_ADDRESS_OF(UpdateMenuSprite));
    EXPECT_EQ(d->runMask, 1);
    EXPECT_EQ(uint64_t(d->blendMode), 1u);
    EXPECT_EQ(d->entries, d.Address() + 112);
    // The menu sprites' default draw style: drawn through it, the word beside
    // it stays the texture set holder it is (without a style the recorder takes
    // it for a texture).
    EXPECT_EQ(d->style, kDefaultMenuSpriteStyleAddress);
    EXPECT_EQ(d->textureSet, uint32_t(TextureSetWords()->menuSprites));
    EXPECT_EQ(float(d->z), 0.75f);
    EXPECT_EQ(float(d->extentX), 16.0f);
    EXPECT_EQ(d->colour, 0xFFFFFFFFu);
    EXPECT_EQ(d->scaleForm, 1);
    EXPECT_EQ(d->visible, 1);
    EXPECT_EQ(d->move, 0x20800000u + kWorkPictureMoveCommand);
    EXPECT_TRUE(Sprites(kPathGlowElement).empty());  // not animated
}

TEST_F(DottedPathTest, AnimatedSpritesPulseAlongTheWholePath) {
    // Lengths 11.18, 5 and 15 at 0.3 dots a unit: n = 4, 2, 5.
    Path({{0, 0, 10, 5}, {10, 5, 13, 9}, {13, 9, 13, 24}}, 1);
    std::vector<GuestPtr<MenuSpriteRecord>> dots = Sprites(kPathDotElement), glows = Sprites(kPathGlowElement);
    ASSERT_EQ(dots.size(), 14u);
    ASSERT_EQ(glows.size(), 14u);
    for (size_t i = 0; i < glows.size(); ++i) {
        EXPECT_EQ(glows[i]->pulse, 1);
        EXPECT_EQ(glows[i]->pulsePhase, -6 * int32_t(i)) << i;
        EXPECT_EQ(glows[i]->entries, glows[i].Address() + 112);
        EXPECT_EQ(float(glows[i]->x), float(dots[i]->x));
        EXPECT_EQ(glows[i]->move, dots[i]->move);
    }
    EXPECT_EQ(glows[8]->pulsePhase, -48);  // the third segment's first
    EXPECT_EQ(float(dots[8]->y), 9.0f);
}

TEST_F(DottedPathTest, AProductJustAboveAWholeNumberRoundsUp) {
    StoreFloat(::game::image::kPathDotsPerUnit, 0.21f);
    Path({{0, 0, 10, 0}}, 0);  // 2.1: n = 3
    EXPECT_EQ(Sprites(kPathDotElement).size(), 4u);
}

TEST_F(DottedPathTest, AZeroLengthSegmentGetsOneDotAtItsStart) {
    Path({{4, 6, 4, 6}, {4, 6, 14, 6}}, 1);
    std::vector<GuestPtr<MenuSpriteRecord>> dots = Sprites(kPathDotElement);
    ASSERT_EQ(dots.size(), 1u + 4u);
    EXPECT_EQ(float(dots[0]->x), 4.0f);
    EXPECT_EQ(float(dots[0]->y), 6.0f);
    EXPECT_EQ(Sprites(kPathGlowElement)[1]->pulsePhase, -6);
}

TEST_F(DottedPathTest, NotANumberGivesNoDotsAndAHugeSegmentStopsAtThePool) {
    Path({{std::nanf(""), 0, 1, 1}}, 1);
    EXPECT_EQ(root_->childCount, 0);
    Path({{0, 0, INFINITY, 0}, {0, 0, 0, -INFINITY}}, 1);
    EXPECT_EQ(root_->childCount, 0);
    Path({{0, 0, 1e30f, 0}, {0, 0, 10, 5}}, 1);
    // Pairs until the pool ran dry; the last animated sprite without its dot is ended.
    const size_t dots = Sprites(kPathDotElement).size(), glows = Sprites(kPathGlowElement).size();
    EXPECT_EQ(dots, glows);
    EXPECT_EQ(dots, (kNodes - 1) / 2);
    EXPECT_EQ(game::framework::SpawnTask(root_, 0, 1, 0, 0, 0, 0).Address(), 0u);
}

}  // namespace
