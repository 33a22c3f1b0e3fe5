// The twin sprite task's frame and its light bands.
#include "game/fight/skeleton/drift_element.h"
#include "game/framework/math/math_colour.h"
#include "game/framework/random.h"
#include "game/framework/task.h"
#include "game/frontend/selection/drawing/selection_twin_sprites.h"
#include "game/framework/task_runner.h"
#include "game/records/game_state.h"
#include "game/render/draw/immediate_draw.h"
#include "../selection_fixture.h"
#include "support/fake_routine.h"

using namespace guest;
using namespace game;
using namespace game::frontend;
using game::fight::DriftElement;
using game::frontend::testing::SelectionTest;
using guest::testing::FakeRoutine;

namespace {

class SelectionTwinSpritesTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        SelectionImageData& d = g_selectionImageData;
        d.twinPulseScale = 0.0f;
        d.twinPulseBase = 1.0f;
        d.bandHuePeriod = 1.0f;
        d.bandValueGain = 1.0f;
        d.bandTint[0] = d.bandTint[1] = d.bandTint[2] = 0.5f;
        d.bandTop = 10.0f;
        d.bandMiddle = 2.0f;
        d.bandBottomY = 700.0f;
        d.bandFirstRight = 900.0f;
        d.bandSecondLeft = 300.0f;
        d.screenWidth = 1280.0f;
        flow::GetGameState()->gameMode = 1;
        block_ = Alloc(sizeof(SelectResidentBlock));
        GuestAddress screen = Alloc(416);
        Store32(screen + 116, block_);
        node_ = GuestPtr<TwinSpriteTask>(Alloc(416));
        Store32(node_.Address() + 0x0C, screen);
        node_->spriteSet = 0x8200B000;
        node_->colour = {0.5f, 0.25f, 1.0f, 1.0f};
        for (auto& s : node_->sprites) {
            s = Alloc(256);
            GuestPtr<DriftElement>(s)->red = 1.0f;
            GuestPtr<DriftElement>(s)->alpha = 1.0f;
            StoreFloat(s + 116, 200.0f);
            StoreFloat(s + 132, 20.0f);
            StoreFloat(s + 164, 3.0f);
        }
        spawn_.Invokes([this](uint32_t flags, int32_t priority, GuestAddress, uint32_t, uint32_t, uint32_t) {
            EXPECT_EQ(flags, 11u);
            EXPECT_EQ(priority, 1);
            if (refuse_) return GuestPtr<framework::TaskNode>();
            if (realPool_) return framework::SpawnTaskUnderCurrent(flags, priority, 0, 0, 0, 0);
            bands_.push_back(Alloc(416));
            return GuestPtr<framework::TaskNode>(bands_.back());
        });
    }
    uint8_t Cell(int k) { return GuestPtr<DriftElement>(node_->sprites[k])->spriteNumber; }
    GuestAddress block_ = 0;
    GuestPtr<TwinSpriteTask> node_;
    bool refuse_ = false;
    bool realPool_ = false;
    std::vector<GuestAddress> bands_;
    FakeRoutine<GuestPtr<framework::TaskNode>(uint32_t, int32_t, GuestAddress, uint32_t, uint32_t, uint32_t)> spawn_{
        &framework::SpawnTaskUnderCurrent};
    FakeRoutine<float()> random_{&framework::RandomFloatB};
};

TEST_F(SelectionTwinSpritesTest, FlipBooksCycle) {
    node_->counter = 58;
    node_->offset = 21;
    UpdateTwinSpriteTask(node_);  // counter 59: h 29
    EXPECT_EQ(node_->counter, 59);
    EXPECT_EQ(Cell(0), 55);
    EXPECT_EQ(GuestPtr<DriftElement>(node_->sprites[0])->secondNumber, 31);
    EXPECT_EQ(Cell(1), 46);  // (29 + 21) mod 30 = 20
    UpdateTwinSpriteTask(node_);
    EXPECT_EQ(node_->counter, 0);
    EXPECT_EQ(Cell(0), 26);
    UpdateTwinSpriteTask(node_);
    EXPECT_EQ(Cell(0), 26);  // each cell two frames
    UpdateTwinSpriteTask(node_);
    EXPECT_EQ(Cell(0), 27);
    EXPECT_EQ(random_.callCount(), 12u);  // three draws a frame
}

TEST_F(SelectionTwinSpritesTest, BandsLiveTwoFramesAndFollowTheSprite) {
    UpdateTwinSpriteTask(node_);
    ASSERT_EQ(bands_.size(), 2u);
    for (uint32_t k = 0; k < 2; ++k) {
        const GuestAddress b = bands_[k];
        EXPECT_EQ(Load16(b + 40), 4);
        EXPECT_EQ(Load16(b + 42), 2);
        EXPECT_EQ(Load16(b + 88), 6);
        EXPECT_EQ(Load32(b + 92), block_ + (k == 0 ? 3568u : 4592u));
        EXPECT_EQ(Load32(b + 100), 0x8200B000u);
        EXPECT_EQ(Load8(b + 104), Cell(int(k)));
    }
    const GuestAddress first = block_ + 3568, second = block_ + 4592;
    EXPECT_FLOAT_EQ(LoadFloat(first + 20), 220.0f - 30.0f);       // top: Y - S x top
    EXPECT_FLOAT_EQ(LoadFloat(first + 128 + 20), 220.0f + 6.0f);  // middle
    EXPECT_FLOAT_EQ(LoadFloat(first + 256 + 20), 700.0f);         // bottom stays
    EXPECT_FLOAT_EQ(LoadFloat(first + 0), 1.0f);                  // u falls from the left
    EXPECT_FLOAT_EQ(LoadFloat(first + 64 + 16), 900.0f);
    EXPECT_FLOAT_EQ(LoadFloat(second + 16), 300.0f);
    EXPECT_FLOAT_EQ(LoadFloat(second + 64 + 16), 1280.0f);
    EXPECT_FLOAT_EQ(LoadFloat(first + 128 + 32), 0.5f);  // tinted base
    EXPECT_FLOAT_EQ(LoadFloat(first + 44), 0.0f);
    EXPECT_FLOAT_EQ(LoadFloat(second + 64 + 44), 1.0f);
    // The sprite rises: the band's top follows.
    StoreFloat(node_->sprites[0] + 116, 100.0f);
    UpdateTwinSpriteTask(node_);
    EXPECT_FLOAT_EQ(LoadFloat(first + 20), 120.0f - 30.0f);
    EXPECT_FLOAT_EQ(LoadFloat(first + 256 + 20), 700.0f);
    // The pulsed colour comes after the bands took the base.
    EXPECT_FLOAT_EQ(GuestPtr<DriftElement>(node_->sprites[0])->red, 0.5f);
}

TEST_F(SelectionTwinSpritesTest, NoBandsInModes4And5) {
    for (int16_t mode : {int16_t(4), int16_t(5)}) {
        flow::GetGameState()->gameMode = mode;
        const uint8_t before = Cell(0);
        UpdateTwinSpriteTask(node_);
        UpdateTwinSpriteTask(node_);
        EXPECT_NE(Cell(0), before);
    }
    EXPECT_EQ(spawn_.callCount(), 0u);
    EXPECT_FLOAT_EQ(GuestPtr<DriftElement>(node_->sprites[1])->blue, 1.0f);
}

// A band the pool cannot give is skipped this frame; the sprites animate on.
TEST_F(SelectionTwinSpritesTest, RefusedBandIsSkipped) {
    refuse_ = true;
    UpdateTwinSpriteTask(node_);
    UpdateTwinSpriteTask(node_);
    EXPECT_EQ(spawn_.callCount(), 4u);
    EXPECT_EQ(Cell(0), 27);
    EXPECT_FLOAT_EQ(LoadFloat(block_ + 3568 + 20), 0.0f);  // no vertices written
    EXPECT_FLOAT_EQ(GuestPtr<DriftElement>(node_->sprites[0])->green, 0.25f);
}

// In a real pool, through the task list: each frame lays two bands, each band
// lives two frames and its node goes back to the pool; a pool one node short
// gives the second band every other frame, and the sprites animate on.
TEST_F(SelectionTwinSpritesTest, BandsLiveTwoFramesInThePool) {
    realPool_ = true;
    struct Case {
        uint32_t nodes;
        std::vector<uint32_t> liveAfterUpdate, liveAfterList;
    } cases[] = {
        {6, {4, 6, 6, 6, 6, 6}, {4, 4, 4, 4, 4, 4}},  // the screen, the twin task, two frames of bands
        {5, {4, 5, 5, 5, 5, 5}, {4, 3, 4, 3, 4, 3}},
    };
    for (const Case& c : cases) {
        GuestAddress pool = Alloc(sizeof(framework::TaskManager) + c.nodes * sizeof(framework::TaskNode) + 16, 16);
        GuestPtr<framework::TaskManager> manager = framework::InitTaskManager(pool, 0, c.nodes);
        framework::Scheduler()->manager = manager;
        framework::Scheduler()->currentLevel = 0xFF;
        GuestPtr<framework::TaskNode> screen =
            framework::SpawnTask(GuestPtr<framework::TaskNode>(0u), 0, 0, 0, 0, 0, 0);
        Store32(screen.Address() + 116, block_);
        GuestPtr<framework::TaskNode> twinNode = framework::SpawnTask(screen, 0, 0, 0, 0, 0, 0);
        GuestPtr<TwinSpriteTask> twin(twinNode.Address());
        twin->spriteSet = node_->spriteSet;
        twin->colour = node_->colour;
        twin->sprites[0] = node_->sprites[0];
        twin->sprites[1] = node_->sprites[1];
        auto live = [&] {
            uint32_t n = 0;
            for (uint32_t i = 0; i < c.nodes; ++i) n += framework::IsFreeTask(manager->nodes + int32_t(i)) ? 0 : 1;
            return n;
        };
        for (size_t frame = 0; frame < c.liveAfterUpdate.size(); ++frame) {
            framework::Scheduler()->current = twinNode;
            const uint8_t cell = Cell(0);
            UpdateTwinSpriteTask(twin);
            EXPECT_EQ(live(), c.liveAfterUpdate[frame]) << c.nodes << " nodes, frame " << frame;
            framework::RunTaskList(manager);
            EXPECT_EQ(live(), c.liveAfterList[frame]) << c.nodes << " nodes, frame " << frame;
            if (frame % 2 == 1) {
                EXPECT_NE(Cell(0), cell) << "the flip-book goes on";
            }
            // Every band alive is this frame's or last frame's: at most two frames old.
            for (uint32_t i = 0; i < c.nodes; ++i) {
                GuestPtr<framework::TaskNode> n = manager->nodes + int32_t(i);
                if (framework::IsFreeTask(n) || n->parent.Address() != twinNode.Address()) continue;
                EXPECT_EQ(n->command, framework::kTaskCommandEndAtZero);
                EXPECT_EQ(n->counter, 1) << "a band that took its first step";
                const GuestAddress vertices = Load32(n.Address() + 92);
                EXPECT_TRUE(vertices == block_ + 3568 || vertices == block_ + 4592) << vertices;
            }
        }
    }
}

TEST_F(SelectionTwinSpritesTest, DrawBands) {
    SelectionImageData& d = g_selectionImageData;
    d.lowerBandTop = 500.0f;
    d.lowerBandBottom = 720.0f;
    d.upperBandSaturation = 0.0f;  // white in the task colour's hue
    d.upperBandScale = 1.0f;
    d.upperBandHeight = 90.0f;
    struct Tri {
        float y0, y2;
        uint32_t c0, c2, mode;
    };
    std::vector<Tri> tris;
    FakeRoutine<uint32_t(GuestPtr<framework::Float4>)> pack(&framework::PackColourFloat4);
    pack.Returns(0x11223344u);
    FakeRoutine draw(&render::DrawTriangle);
    draw.Invokes([&](GuestPtr<framework::Float4> a, GuestPtr<framework::Float4>, GuestPtr<framework::Float4> c,
                     uint32_t c0, uint32_t, uint32_t c2, uint32_t mode, float) {
        tris.push_back({a->y, c->y, c0, c2, mode});
    });
    DrawTwinSpriteBands(node_);
    ASSERT_EQ(tris.size(), 4u);
    EXPECT_FLOAT_EQ(tris[0].y0, 500.0f);
    EXPECT_FLOAT_EQ(tris[0].y2, 720.0f);
    EXPECT_EQ(tris[0].c0, 0xFFFFFF00u);
    EXPECT_EQ(tris[0].c2, 0xFFFFFFFFu);
    EXPECT_EQ(tris[1].mode, 3u);
    EXPECT_FLOAT_EQ(tris[2].y0, 0.0f);
    EXPECT_FLOAT_EQ(tris[2].y2, 90.0f);
    EXPECT_EQ(tris[2].c0, 0x11223344u);
    EXPECT_EQ(pack.callCount(), 1u);
    EXPECT_EQ(tris[2].c2, 0x000000FFu);
    EXPECT_EQ(tris[3].mode, 2u);
}

}  // namespace
