// Menu sprites: the spawn, the frame's delay, pulse, fade and move, the id
// set marks, the group task and the picture.
#include "game/framework/task_runner.h"
#include "game/frontend/menus/menu_sprites.h"

#include <cmath>

#include "game/render/materials/texture_sets.h"
#include "game/framework/task.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/input/pad_state.h"
#include "game/records/image_constants.h"
#include "game/platform/memory.h"
#include "support/fight_hud_world.h"

using namespace guest;
using namespace game::frontend;
using game::framework::TaskNode;
using guest::testing::FakeRoutine;
using guest::testing::GuestTest;

namespace {

constexpr uint32_t kNodes = 24;
constexpr float kPulseLength = 40.0f;
constexpr float kAngle = 6.2831853f;
constexpr float kGlide = 0.25f;
constexpr float kSmallStep = 0.125f;

class MenuSpriteTest : public GuestTest {
protected:
    MenuSpriteTest() {
        GuestAddress block = Alloc(sizeof(game::framework::TaskManager) + kNodes * sizeof(TaskNode) + 16, 16);
        root_ = guest::testing::StartHudTaskWorld(block, kNodes);
        manager_ = game::framework::Scheduler()->manager;
        game::framework::Scheduler()->current = root_;
        StoreFloat(0x820007C8, 1.0f);
        StoreFloat(0x820007CC, 0.0f);
        StoreFloat(0x820007D0, 0.5f);
        StoreFloat(0x820007EC, 255.0f);
        StoreFloat(kMenuSpriteAngleAddress, kAngle);
        StoreFloat(kMenuSpritePulseLengthAddress, kPulseLength);
        StoreFloat(::game::image::kMenuSpriteSmallStep, kSmallStep);
        StoreFloat(kMenuSpriteGlideAddress, kGlide);
        StoreFloat(::game::image::kMenuSpriteWideDepth, 0.875f);
        StoreFloat(kMenuSpriteWideWidthAddress, 200.0f);  // the 32-texel default is not wide
        game::input::PadTime()->frameStepFactor = 1.0f;
        game::input::PadTime()->frameCounter = 1000;
        idSet_ = SpriteIdSetAt(0);
        SpawnMenuGroupTask(0.0f, idSet_.Address(), 0, 0, 0, root_.Address());
    }
    GuestPtr<MenuSpriteRecord> Spawn(uint32_t element = 0, int32_t delay = 0, float scale = 1.0f, GuestAddress move = 0,
                                     uint32_t fullSize = 0) {
        return GuestPtr<MenuSpriteRecord>(SpawnMenuSprite(10.0f, 20.0f, 0, element, 3, 7, scale, delay,
                                                          idSet_.Address(), 0x82009F7C, move, 0, 0, fullSize, 0.5f));
    }
    void Step(GuestPtr<MenuSpriteRecord> s) {
        game::framework::SchedulerContextSave save;
        game::framework::Scheduler()->current = GuestPtr<TaskNode>(s.Address());
        UpdateMenuSprite();
    }
    void RunFrame() {
        game::framework::RunTaskList(manager_);
        game::input::PadTime()->frameCounter = game::input::PadTime()->frameCounter + 1;
    }
    uint8_t Alpha(GuestPtr<MenuSpriteRecord> s) { return Load8(s.Address() + offsetof(MenuSpriteRecord, colour) + 3); }

    GuestPtr<TaskNode> root_;
    GuestPtr<game::framework::TaskManager> manager_;
    GuestPtr<SpriteIdSet> idSet_;
};

TEST_F(MenuSpriteTest, TheSpawnWritesTheRecord) {
    GuestAddress move = Alloc(sizeof(SpriteMoveCommand));
    GuestPtr<MenuSpriteRecord> s = Spawn(2, 0, 1.0f, move);
    ASSERT_TRUE(s);
    GuestPtr<TaskNode> node(s.Address());
    EXPECT_EQ(node->parent.Address(), root_.Address());  // the running task
    EXPECT_EQ(node->descriptor.Address(), game::framework::kGenericTaskDescriptorAddress);
    EXPECT_EQ(node->priority, 1);
    EXPECT_EQ(uint32_t(node->wordB), GUEST_ADDRESS_OF(UpdateMenuSprite));
    EXPECT_EQ(s->runMask, 1);
    EXPECT_EQ(uint64_t(s->blendMode), 7u);
    EXPECT_EQ(s->entryCount, 1);
    EXPECT_EQ(s->entries, s.Address() + 112);
    EXPECT_EQ(s->style, kDefaultMenuSpriteStyleAddress);
    EXPECT_EQ(s->element, 2);
    EXPECT_EQ(s->mode, 3);
    EXPECT_EQ(s->headerFlag5A, 1);
    EXPECT_EQ(s->headerFlag69, 1);
    EXPECT_EQ(s->headerFlag6D, 1);
    EXPECT_EQ(float(s->x), 10.0f);
    EXPECT_EQ(float(s->y), 20.0f);
    EXPECT_EQ(float(s->z), 0.5f);
    EXPECT_EQ(float(s->w), 1.0f);
    EXPECT_EQ(s->colour, 0xFFFFFFFFu);
    EXPECT_EQ(float(s->extentX), 16.0f);  // half the 32 x 32 default
    EXPECT_EQ(float(s->extentY), 16.0f);
    EXPECT_EQ(float(s->float0A8), 1.0f);
    EXPECT_EQ(float(s->scaleX), 1.0f);
    EXPECT_EQ(s->scaleForm, 1);
    EXPECT_EQ(s->visible, 1);
    EXPECT_EQ(s->move, move);
    EXPECT_EQ(s->moveStamp, 999);
    EXPECT_EQ(s->pulse, 0);
    EXPECT_EQ(s->fadeActive, 0);
}

TEST_F(MenuSpriteTest, ScalesFullSizeAndWideElements) {
    GuestPtr<MenuSpriteRecord> s = Spawn(0, 0, 1.5f, 0, 1);
    EXPECT_EQ(float(s->scaleX), 1.5f);
    EXPECT_EQ(float(s->scaleY), 1.5f);
    EXPECT_EQ(s->scaleForm, 2);
    EXPECT_EQ(float(s->extentX), 32.0f);
    StoreFloat(kMenuSpriteWideWidthAddress, 31.0f);  // now 32 texels is wide
    EXPECT_EQ(float(Spawn()->z), 0.875f);
}

TEST_F(MenuSpriteTest, MarksOnlyElementsOfTheSetInsideItsBitWords) {
    struct Case {
        uint32_t element;
        uint32_t word;  // 4: none
        uint32_t bit;
    };
    const Case cases[] = {{5, 0, 5}, {37, 1, 5}, {127, 3, 31}, {0xFFFFFFFFu, 4, 0}, {128, 4, 0}, {1000, 4, 0}};
    // The id sets, the bit words and the second bit array around them.
    const GuestAddress from = 0x82574F40, to = 0x82574FC0;
    for (const Case& c : cases) {
        SpawnMenuGroupTask(0.0f, idSet_.Address(), 0, 0, 0, root_.Address());
        std::vector<uint8_t> before(HostPtr(from), HostPtr(to));
        EXPECT_TRUE(Spawn(c.element)) << c.element;
        for (GuestAddress a = from; a < to; ++a) {
            const bool inWord =
                c.word < 4 && a >= kSpriteIdBitsAddress + 4 * c.word && a < kSpriteIdBitsAddress + 4 * c.word + 4;
            if (!inWord) {
                EXPECT_EQ(Load8(a), before[a - from]) << c.element << " at " << std::hex << a;
            }
        }
        if (c.word < 4) {
            EXPECT_EQ(Load32(kSpriteIdBitsAddress + 4 * c.word), 1u << c.bit) << c.element;
        }
    }
    // A set without its tag is left alone.
    idSet_->tag = 0;
    Spawn(6);
    EXPECT_EQ(Load32(kSpriteIdBitsAddress), 0u);
}

TEST_F(MenuSpriteTest, ADelayOfThreeShowsInTheFourthRunAndMinusOneNever) {
    GuestPtr<MenuSpriteRecord> three = Spawn(0, 3), never = Spawn(1, -1);
    std::vector<int> shown;
    for (int run = 0; run < 6; ++run) {
        RunFrame();
        shown.push_back(three->visible);
        EXPECT_EQ(never->visible, 0);
        EXPECT_EQ(never->delay, -1);
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 0, 0, 1, 1, 1}));
}

TEST_F(MenuSpriteTest, FadeSteps) {
    struct Case {
        float from, target, step;
        std::vector<int> alphas;  // after each frame
        bool runsOn;
    };
    const Case cases[] = {
        {0.0f, 0.5f, 0.25f, {63, 127, 127}, false},
        {1.5f, 0.0f, -0.25f, {255, 255, 191}, true},
        {0.5f, 0.0f, 0.0f, {127, 127, 127}, true},  // step 0 never ends
        {0.25f, 1.0f, 1.0f, {255, 255, 255}, false},
    };
    for (const Case& c : cases) {
        GuestPtr<MenuSpriteRecord> s = Spawn();
        s->fadeActive = 1;
        s->fadeValue = c.from;
        s->fadeTarget = c.target;
        s->fadeStep = c.step;
        std::vector<int> alphas;
        for (size_t i = 0; i < c.alphas.size(); ++i) {
            Step(s);
            alphas.push_back(Alpha(s));
        }
        EXPECT_EQ(alphas, c.alphas) << c.from << " " << c.step;
        EXPECT_EQ(s->fadeActive != 0, c.runsOn) << c.from << " " << c.step;
    }
}

TEST_F(MenuSpriteTest, PulseFollowsTheFrameCounterAndAZeroPeriodIsSkipped) {
    GuestPtr<MenuSpriteRecord> s = Spawn();
    s->pulse = 1;
    s->pulsePhase = 10;
    for (uint32_t frame : {1000u, 1005u, 1030u}) {
        game::input::PadTime()->frameCounter = frame;
        Step(s);
        const uint32_t r = (frame + 10) % 40;
        const float a = (1.0f + std::sin(float(r) / 40.0f * kAngle)) * 0.5f;
        EXPECT_NEAR(Alpha(s), int(a * 255.0f), 1) << frame;
    }
    // A fade that runs overrides the pulse.
    s->fadeActive = 1;
    s->fadeValue = 0.0f;
    s->fadeTarget = 0.0f;
    s->fadeStep = 0.0f;
    Step(s);
    EXPECT_EQ(Alpha(s), 0);
    s->fadeActive = 0;
    // A period that truncates to 0 frames leaves the alpha as it is.
    StoreFloat(kMenuSpritePulseLengthAddress, 0.5f);
    Store8(s.Address() + offsetof(MenuSpriteRecord, colour) + 3, 77);
    Step(s);
    EXPECT_EQ(Alpha(s), 77);
}

TEST_F(MenuSpriteTest, MovesTakeNewerStampsOnlyAndGlideToTheTarget) {
    GuestPtr<SpriteMoveCommand> m(Alloc(sizeof(SpriteMoveCommand)));
    m->command = 1;
    m->stamp = 999;  // the sprite's own stamp: not taken
    m->offsetX = 8.0f;
    m->offsetY = -4.0f;
    GuestPtr<MenuSpriteRecord> s = Spawn(0, 0, 1.0f, m.Address());
    Step(s);
    EXPECT_EQ(s->moveState, 0);
    m->stamp = 1001;
    Step(s);  // taken: nothing moves this frame
    EXPECT_EQ(s->moveState, 1);
    EXPECT_EQ(float(s->targetX), 18.0f);
    EXPECT_EQ(float(s->targetY), 16.0f);
    EXPECT_EQ(float(s->x), 10.0f);
    Step(s);
    EXPECT_EQ(float(s->x), 12.0f);  // a quarter of the way
    EXPECT_EQ(float(s->y), 19.0f);
    int frames = 0;
    while (s->moveState == 1 && frames < 100) {
        Step(s);
        ++frames;
    }
    EXPECT_LT(frames, 100);
    EXPECT_EQ(float(s->x), 18.0f);
    EXPECT_EQ(float(s->y), 16.0f);
    EXPECT_EQ(m->arrived, 1u);
    Step(s);  // the same stamp again: nothing
    EXPECT_EQ(s->moveState, 0);
}

TEST_F(MenuSpriteTest, ASmallStepIsRaisedToOneTexel) {
    GuestPtr<SpriteMoveCommand> m(Alloc(sizeof(SpriteMoveCommand)));
    m->command = 1;
    m->stamp = 1000;  // the current frame: a sprite spawned now takes it on its first update
    m->offsetX = 2.0f;
    m->offsetY = 0.0f;
    GuestPtr<MenuSpriteRecord> s = Spawn(0, 0, 1.0f, m.Address());
    Step(s);
    EXPECT_EQ(s->moveState, 1);
    Step(s);  // 2 x 0.25 = 0.5 is above the small step and below 1: one texel
    EXPECT_EQ(float(s->x), 11.0f);
}

TEST_F(MenuSpriteTest, TheGroupTaskAndAnExhaustedPool) {
    GuestPtr<MenuGroupRecord> g(SpawnMenuGroupTask(2.5f, SpriteIdSetAt(2).Address(), 0x1234, 99, 0, 0));
    ASSERT_TRUE(g);
    GuestPtr<TaskNode> node(g.Address());
    EXPECT_EQ(node->parent.Address(), root_.Address());
    EXPECT_EQ(node->flags, 13);
    EXPECT_EQ(node->descriptor.Address(), game::framework::kGenericTaskDescriptorAddress);
    EXPECT_EQ(g->flag5A, 1);
    EXPECT_EQ(g->flag5B, 1);
    EXPECT_EQ(float(g->value), 2.5f);
    EXPECT_EQ(g->word, 0x1234u);
    EXPECT_EQ(g->flag69, 1);
    EXPECT_EQ(g->flag6A, 1);
    EXPECT_EQ(SpriteIdSetAt(2)->bits, kSpriteIdBitsAddress);
    EXPECT_EQ(SpriteIdSetAt(2)->tag, kSpriteIdSetTag);
    while (Spawn(3)) {}
    EXPECT_EQ(Load32(kSpriteIdBitsAddress), 1u << 3);
    // No node left: the set is still reset.
    GuestPtr<SpriteIdSet> other = SpriteIdSetAt(1);
    EXPECT_EQ(SpawnMenuGroupTask(0.0f, other.Address(), 0, 0, 0, 0), 0u);
    EXPECT_EQ(other->bitCount, kSpriteIdBitCount);
    EXPECT_EQ(other->tag, kSpriteIdSetTag);
    EXPECT_EQ(Load32(kSpriteIdBitsAddress), 0u);
}

TEST_F(MenuSpriteTest, APictureReplacesTheLastSetAndFollowsTheWorkAreaCommand) {
    const GuestAddress work = 0x20400000;
    Store32(kFrontEndWorkAreaWord, work);
    StoreFloat(kMenuPictureXAddress, 640.0f);
    StoreFloat(kMenuPictureYAddress, 360.0f);
    StoreFloat(kMenuPictureDepthAddress, 0.25f);
    FakeRoutine load(&game::render::LoadTextureSet);
    FakeRoutine release(&game::render::ReleaseTextureSet);
    std::vector<GuestAddress> holders{Alloc(12), game::platform::OperatorNew(12)};
    load.ReturnsInOrder({holders[1], holders[0]});
    const GuestAddress data = work + 0x300000;
    GuestPtr<MenuSpriteRecord> first(ShowMenuPicture(data, 0, 0, 0, 1));
    ASSERT_TRUE(first);
    EXPECT_EQ(uint32_t(TextureSetWords()->picture), holders[1]);
    ASSERT_EQ(load.callCount(), 1u);
    EXPECT_EQ(std::get<0>(load.calls()[0]), data);
    EXPECT_EQ(std::get<1>(load.calls()[0]), 0x80000u);  // bounded by the picture buffer
    EXPECT_EQ(float(first->x), 640.0f);
    EXPECT_EQ(float(first->y), 360.0f);
    EXPECT_EQ(float(first->z), 0.25f);
    EXPECT_EQ(first->mode, 2);
    EXPECT_EQ(float(first->extentX), 32.0f);
    EXPECT_EQ(first->move, work + kWorkPictureMoveCommand);
    EXPECT_EQ(release.callCount(), 0u);
    GuestPtr<MenuSpriteRecord> second(ShowMenuPicture(data, 1, 0, 0, 0));
    ASSERT_EQ(release.callCount(), 1u);
    EXPECT_EQ(std::get<0>(release.calls()[0]).Address(), holders[1]);
    EXPECT_EQ(uint32_t(TextureSetWords()->picture), holders[0]);
    EXPECT_EQ(second->textureSet, holders[0]);
    EXPECT_EQ(Load32(SpriteIdSetAt(0)->bits), 0x3u);  // elements 0 and 1 marked
}

}  // namespace
