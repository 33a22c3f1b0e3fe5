// The shower: its counts and population splits, its blocks, the seeding of
// its first two populations, its update order, its colour pass and its end.
#include <cmath>
#include <limits>

#include "../stage/cloud_fixture.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/task_end.h"
#include "game/effects/particles/shower_tasks.h"
#include "game/frontend/pages/page_layer.h"
#include "game/records/image_constants.h"
#include "game/records/game_state.h"
#include "support/layout_builder.h"

namespace particle_testing {
namespace {

using framework::Float4;
using framework::TaskNode;

constexpr uint32_t kGuardBytes = 256;

class ShowerTest : public CloudTest {
protected:
    ShowerTest() {
        StoreFloat(0x8200EE68, 8.0f);  // thinning factor
        StoreFloat(0x82000934, 0.5f);  // first population's share
        StoreFloat(0x8200EE64, 3.0f);  // anchor radius
        StoreFloat(0x8200DED4, 4.0f);  // second population's square
        StoreFloat(0x82003FD0, 0.5f);  // its size factor
        StoreFloat(0x82003F2C, 2.0f);  // life spread
        StoreFloat(0x82000950, 0.5f);  // life base
        StoreFloat(0x820007D8, 2.0f);  // brightness cap
        PlaceDescriptor4(::game::image::kShowerDescriptor, GUEST_ADDRESS_OF(StartShowerTask),
                         GUEST_ADDRESS_OF(UpdateShowerTask), GUEST_ADDRESS_OF(EndShowerTask),
                         GUEST_ADDRESS_OF(FinishShowerColours));
        host_ = framework::SpawnTask(GuestPtr<TaskNode>(0u), 0, 0, 0, 0, 0, 0);
        flow::CurrentStage()->stageKind = 0;
        flow::CurrentStage()->stageVariant = 0;
    }
    GuestPtr<ShowerTask> NewShower() {
        GuestPtr<TaskNode> node = framework::SpawnTask(host_, 0x0185, 0, 0, 0, 0, 0);
        SetUpTrioSprite(node, GuestPtr<RenderSet>(set_), 0, 0.6f, 1.5f, 0.1f, 0.2f, 2.0f, Alloc(64), host_);
        return GuestPtr<ShowerTask>(node.Address());
    }
    GuestPtr<ShowerTask> Started() {
        GuestPtr<ShowerTask> s = NewShower();
        StartShowerTask(GuestPtr<TaskNode>(s.Address()));
        return s;
    }
    static GuestPtr<ParticleRecord> Sprite(GuestPtr<ShowerTask> s, int k) {
        return GuestPtr<ParticleRecord>(s->records + 80 * k);
    }
    static GuestPtr<ShowerParticleState> State(GuestPtr<ShowerTask> s, int k) {
        return GuestPtr<ShowerParticleState>(s->states + 80 * k);
    }
    GuestPtr<TaskNode> host_;
};

TEST_F(ShowerTest, CountsAndSplitsFollowTheModesAndStayInsideTheBlocks) {
    frontend::g_frontEndImageData.gridLevelScale = 0.1f;
    struct Case {
        int16_t mode;
        int32_t stageKind, stageVariant;
        int8_t level;
        float thinning, share;
        int32_t count, first, second, third;
        uint8_t split[3];
    } cases[] = {
        {1, 0, 0, 0, 8.0f, 0.5f, 12, 0, 0, 12, {4, 4, 4}},     // default: all in the third
        {15, 0, 0, 0, 8.0f, 0.5f, 48, 33, 15, 0, {0, 0, 0}},   // front-end mode 15
        {1, 15, 5, 0, 8.0f, 0.5f, 48, 18, 18, 12, {4, 4, 4}},  // stage 15/5: 48
        {1, 15, 5, 0, 8.0f, 0.125f, 48, 32, 4, 12, {4, 4, 4}},
        {14, 0, 0, 10, -1.0f, 0.5f, 13, 1, 0, 12, {4, 4, 4}},      // attribute 1: 12 - trunc(-1) = 13
        {14, 0, 0, 10, -100.0f, 0.5f, 48, 18, 18, 12, {4, 4, 4}},  // 112 would run past the blocks
        {1, 15, 5, 0, 8.0f, -2.0f, 48, 48, 0, 0, {0, 0, 0}},       // first population of 108: cut to 48
        {1, 15, 5, 0, 8.0f, 2.0f, 48, 0, 48, 0, {0, 0, 0}},        // a negative first, a second of 72
    };
    for (const auto& c : cases) {
        flow::GetGameState()->gameMode = c.mode;
        flow::CurrentStage()->stageKind = c.stageKind;
        flow::CurrentStage()->stageVariant = c.stageVariant;
        StoreFloat(0x8200EE68, c.thinning);
        StoreFloat(0x82000934, c.share);
        layout_test::BindMapCursorCell([this](uint32_t n) { return Alloc(n); }, 0, c.level);
        frontend::FrontEndStateBlock()->gridSource = c.mode == 14 ? 1u : 0u;
        GuestPtr<ShowerTask> s = Started();
        EXPECT_EQ(s->count, c.count) << c.mode << " " << c.thinning << " " << c.share;
        EXPECT_EQ(s->sizes[0], c.first) << c.mode << " " << c.thinning << " " << c.share;
        EXPECT_EQ(s->sizes[1], c.second) << c.mode << " " << c.thinning << " " << c.share;
        EXPECT_EQ(s->sizes[2], c.third);
        EXPECT_LE(s->sizes[0] + s->sizes[1] + s->sizes[2], 48);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(s->thirdSplit[i], c.split[i]) << i;
        EXPECT_EQ(s->head.draw.elementCount, static_cast<uint16_t>(c.count));
        EXPECT_EQ(s->head.draw.elements, s->records);
        EXPECT_EQ(s->head.draw.transform, s->drawWord);
        EndShowerTask(GuestPtr<TaskNode>(s.Address()));
    }
    EXPECT_EQ(UsedUnits(), 0u);
}

TEST_F(ShowerTest, AThinnedCountOfThirteenAndACountOfZeroThatTakesNothing) {
    flow::GetGameState()->gameMode = 14;
    frontend::g_frontEndImageData.gridLevelScale = 0.1f;
    layout_test::BindMapCursorCell([this](uint32_t n) { return Alloc(n); }, 0, 10);
    frontend::FrontEndStateBlock()->gridSource = 1;
    StoreFloat(0x8200EE68, -1.0f);
    StoreFloat(0x82000934, 0.0f);
    GuestPtr<ShowerTask> s = Started();
    ASSERT_EQ(s->count, 13);
    EXPECT_EQ(s->sizes[0], 1);
    EXPECT_EQ(s->sizes[2], 12);
    StoreFloat(0x8200EE68, 12.0f);
    GuestPtr<ShowerTask> none = Started();
    EXPECT_EQ(none->count, 0);
    EXPECT_EQ(none->records | none->states | none->anchors, 0u);
    AsRunning(GuestPtr<TaskNode>(none.Address()), [&] { UpdateShowerTask(GuestPtr<TaskNode>(none.Address())); });
    EXPECT_EQ(GuestPtr<TaskNode>(none.Address())->command, 1u);
}

TEST_F(ShowerTest, SeedingPlacesTheTwoPopulations) {
    flow::GetGameState()->gameMode = 15;
    GuestPtr<ShowerTask> s = Started();
    ASSERT_EQ(s->sizes[0], 33);
    for (int k = 0; k < 48; ++k) {
        GuestPtr<ParticleRecord> a = Sprite(s, k);
        GuestPtr<ShowerParticleState> b = State(s, k);
        EXPECT_EQ(a->inUse, 1u);
        EXPECT_EQ(float(a->colour.w), 0.0f);
        EXPECT_EQ(b->retarget, 0);
        EXPECT_EQ(float(b->frameAccumulator), 0.0f);
        EXPECT_EQ(float(b->lifeAtBirth), float(b->life));
        EXPECT_LE(std::fabs(float(b->spinRate)), 0.05f);
        if (k < 33) {
            // On the anchors' circle of radius 3 at the anchor height.
            EXPECT_NEAR(std::hypot(float(a->base.x), float(a->base.z)), 3.0f, 1e-4f);
            EXPECT_EQ(float(a->base.y), -1.0f);
            EXPECT_FLOAT_EQ(float(b->target.y), 1.5f * 0.5f);
            EXPECT_GE(float(b->life), 0.5f * 2.0f);
            EXPECT_LE(float(b->life), 2.5f * 2.0f);
        } else {
            // In the square, at the template's +52 height, half the template's size.
            EXPECT_LE(std::fabs(float(a->base.x)), 2.0f);
            EXPECT_LE(std::fabs(float(a->base.z)), 2.0f);
            EXPECT_EQ(float(a->base.y), 0.6f);
            EXPECT_EQ(float(a->sizes[0]), 0.3f);
            EXPECT_EQ(float(a->sizes[1]), 0.3f);
            EXPECT_FLOAT_EQ(float(b->target.y), 0.75f);
        }
    }
}

TEST_F(ShowerTest, TheUpdateStepsThePopulationsAndTheColoursCapAndHide) {
    flow::GetGameState()->gameMode = 15;
    GuestPtr<ShowerTask> s = Started();
    // Both emitters step their populations: each fresh particle retargets
    // (A: (r + 10) & 63, B: (r + 5) & 15) and counts down.
    UpdateShowerTask(GuestPtr<TaskNode>(s.Address()));
    const int32_t seen[2] = {State(s, 0)->retarget, State(s, 33)->retarget};
    EXPECT_GE(seen[0], -1);
    EXPECT_LE(seen[0], 62);
    EXPECT_GE(seen[1], -1);
    EXPECT_LE(seen[1], 14);
    struct Case {
        float alpha, red, brightness;
        float drawnAlpha, drawn;
        uint8_t visible;
    } cases[] = {
        {0.5f, 0.5f, 1.5f, 0.5f, 1.5f, 1},
        {1.5f, 0.5f, 3.0f, 1.0f, 2.0f, 1},
        {0.005f, 0.5f, 1.0f, 0.005f, 1.0f, 0},
        {0.5f, 0.005f, 1.0f, 0.5f, 1.0f, 0},
    };
    for (const auto& cs : cases) {
        GuestPtr<ParticleRecord> p = Sprite(s, 0);
        p->inUse = 1, p->colour.w = cs.alpha, p->colour.x = cs.red;
        State(s, 0)->brightness = cs.brightness;
        FinishShowerColours(GuestPtr<TaskNode>(s.Address()));
        EXPECT_EQ(float(p->colour.w), cs.drawnAlpha);
        EXPECT_EQ(float(p->colour.x), cs.drawn);
        EXPECT_EQ(float(p->colour.z), cs.drawn);
        EXPECT_EQ(p->inUse, cs.visible) << cs.alpha << " " << cs.red;
    }
}

TEST_F(ShowerTest, AMissingBlockEndsTheShowerAndTheEndReturnsWhatWasTaken) {
    while (fight::PoolAlloc(GuestPtr<fight::BlockPool>(pool_), kPoolUnit, GuestPtr<be<uint32_t>>(Alloc(4))) != 0u) {}
    const uint32_t full = UsedUnits();
    GuestPtr<ShowerTask> s = Started();
    EXPECT_EQ(s->records, 0u);
    AsRunning(GuestPtr<TaskNode>(s.Address()), [&] { FinishShowerColours(GuestPtr<TaskNode>(s.Address())); });
    EXPECT_EQ(GuestPtr<TaskNode>(s.Address())->command, 1u);
    EndShowerTask(GuestPtr<TaskNode>(s.Address()));
    EXPECT_EQ(UsedUnits(), full);
}

TEST_F(ShowerTest, ThroughTheRunnerEachShowerReturnsItsThreeBlocks) {
    flow::GetGameState()->gameMode = 15;
    for (int i = 0; i < 3; ++i) NewShower();
    Frames(3);
    const std::vector<GuestAddress> showers = WithDescriptor(::game::image::kShowerDescriptor);
    ASSERT_EQ(showers.size(), 3u);
    for (GuestAddress sh : showers) EXPECT_NE(GuestPtr<ShowerTask>(sh)->anchors, 0u);
    EXPECT_EQ(UsedUnits(), 3u * (15 + 15 + 1));
    framework::FreeTaskTree(host_);
    Frame();
    EXPECT_EQ(UsedUnits(), 0u);
}

TEST_F(ShowerTest, TheShowersBlocksStayInsideTheirGuardBands) {
    // The blocks are followed by guard bytes; a full mode-15 start writes none.
    flow::GetGameState()->gameMode = 15;
    GuestPtr<ShowerTask> s = NewShower();
    const GuestAddress records = Alloc(kShowerBlockBytes + kGuardBytes),
                       states = Alloc(kShowerBlockBytes + kGuardBytes);
    const GuestAddress anchors = Alloc(256 + kGuardBytes);
    for (auto [at, bytes] :
         {std::pair{records, kShowerBlockBytes}, std::pair{states, kShowerBlockBytes}, std::pair{anchors, 256u}})
        std::memset(HostPtr(at + bytes), 0xA5, kGuardBytes);
    s->records = records, s->states = states, s->anchors = anchors;
    StartShowerTask(GuestPtr<TaskNode>(s.Address()));
    for (auto [at, bytes] :
         {std::pair{records, kShowerBlockBytes}, std::pair{states, kShowerBlockBytes}, std::pair{anchors, 256u}})
        for (uint32_t i = 0; i < kGuardBytes; ++i) ASSERT_EQ(Load8(at + bytes + i), 0xA5) << i;
}

class ShowerEmitterTest : public ShowerTest {
protected:
    ShowerEmitterTest() {
        StoreFloat(0x82006F1C, 0.5f);  // visible from this dot product on; also the force damping
        StoreFloat(0x82000938, 1.0f);  // the velocity takes the target at once
        StoreFloat(0x82008914, 0.1f);
        StoreFloat(0x82003F84, 0.1f);
        flow::GetGameState()->gameMode = 15;
        GuestPtr<ShowerHostTask> h(host_.Address());
        h->camera.x = 0.0f, h->camera.y = 0.0f, h->camera.z = -10.0f, h->camera.w = 1.0f;
        h->viewAxis.x = 0.0f, h->viewAxis.y = 0.0f, h->viewAxis.z = 1.0f, h->viewAxis.w = 1.0f;
        framework::Mat44Identity(GuestPtr<framework::Matrix44>(h.Address() + 184));
        shower_ = Started();
    }
    // Particle k alive at (x, y, z), far from a retarget.
    void Live(int k, float x, float y, float z) {
        GuestPtr<ParticleRecord> a = Sprite(shower_, k);
        GuestPtr<ShowerParticleState> t = State(shower_, k);
        a->base.x = x, a->base.y = y, a->base.z = z;
        t->life = 5.0f, t->lifeAtBirth = 6.0f, t->retarget = 10;
    }
    GuestPtr<ShowerTask> shower_;
};

TEST_F(ShowerEmitterTest, VisibilityIsTheDirectionFromTheViewpointAtTheLimitIncluded) {
    const float limitX = std::sqrt(0.75f) * 10.0f / 0.5f;  // d = 0.5 exactly: 60 degrees off the axis
    struct Case {
        float x, z;
        uint8_t visible;
    } cases[] = {{0.0f, 0.0f, 1}, {100.0f, -9.0f, 0}, {limitX, 0.0f, 1}, {0.0f, -10.0f, 1}};
    for (const auto& c : cases) {
        Live(0, c.x, 0.0f, c.z);
        ShowerEmitterA(GuestPtr<TaskNode>(shower_.Address()));
        EXPECT_EQ(Sprite(shower_, 0)->inUse, c.visible) << c.x << " " << c.z;
    }
}

TEST_F(ShowerEmitterTest, TheForceIsSkippedForHiddenOrOutsideSpritesButTheDampingStays) {
    const int k = 33;  // the first of the second population
    struct Case {
        float x, z;
        bool forced;
    } cases[] = {{0.0f, 0.0f, true}, {100.0f, -9.0f, false}, {0.0f, 5.0f, false}};
    for (const auto& c : cases) {
        Live(k, c.x, 0.0f, c.z);
        GuestPtr<ShowerParticleState> t = State(shower_, k);
        t->retarget = 0;
        t->force.x = 8.0f, t->force.y = 0.0f, t->force.z = 0.0f;
        ShowerEmitterB(GuestPtr<TaskNode>(shower_.Address()));
        // No field manager: the sum is 0, so a looked-up force is replaced.
        EXPECT_FLOAT_EQ(float(t->force.x), c.forced ? 0.0f : 8.0f * 0.5f) << c.x << " " << c.z;
        if (c.forced) {
            EXPECT_FLOAT_EQ(float(t->force.y), 0.5f * 1.5f * 0.5f);
        }
    }
}

TEST_F(ShowerEmitterTest, TheFrameAccumulatorPlaysThirtyTwoCellsAndTheSpinWrapsOnce) {
    struct Case {
        float clock;
        uint16_t frame;
        float clockAfter;
    } cases[] = {{31.9f - 0.2f, 31, 31.9f}, {32.0f - 0.2f, 0, 0.0f}, {-0.5f - 0.2f, 0, -0.5f}};
    for (const auto& c : cases) {
        Live(0, 0.0f, 0.0f, 0.0f);
        GuestPtr<ShowerParticleState> t = State(shower_, 0);
        t->frameAccumulator = c.clock;
        ShowerEmitterA(GuestPtr<TaskNode>(shower_.Address()));
        EXPECT_EQ(Sprite(shower_, 0)->frame, c.frame) << c.clock;
        EXPECT_FLOAT_EQ(float(t->frameAccumulator), c.clockAfter) << c.clock;
    }
    struct Spin {
        float angle, rate, after;
    } spins[] = {{0.9f, 0.3f, 0.2f}, {0.1f, -0.3f, 0.8f}, {0.5f, 2.5f, 2.0f}};
    for (const auto& sp : spins) {
        Live(0, 0.0f, 0.0f, 0.0f);
        Sprite(shower_, 0)->turn = sp.angle;
        State(shower_, 0)->spinRate = sp.rate;
        ShowerEmitterA(GuestPtr<TaskNode>(shower_.Address()));
        EXPECT_NEAR(float(Sprite(shower_, 0)->turn), sp.after, 1e-6f) << sp.angle << " " << sp.rate;
    }
}

TEST_F(ShowerEmitterTest, ADeadHiddenParticleIsReseededAndAFreshOneRetargetsInItsFirstFrame) {
    GuestPtr<ParticleRecord> a = Sprite(shower_, 0);
    GuestPtr<ShowerParticleState> t = State(shower_, 0);
    a->inUse = 0;
    t->life = -1.0f;
    ShowerEmitterA(GuestPtr<TaskNode>(shower_.Address()));
    EXPECT_EQ(a->inUse, 1u);
    EXPECT_GT(float(t->life), 0.0f);
    EXPECT_GE(t->retarget, 0) << "reseeded, not stepped: the seed's countdown";
    EXPECT_LE(t->retarget, 63);
    // A started particle (countdown 0) retargets in its first frame: (r + 10) & 63, less one.
    GuestPtr<ShowerTask> other = Started();
    GuestPtr<ShowerParticleState> fresh = State(other, 1);
    ASSERT_EQ(fresh->retarget, 0);
    const float before = fresh->target.y;
    ShowerEmitterA(GuestPtr<TaskNode>(other.Address()));
    EXPECT_NE(float(fresh->target.y), before);
    EXPECT_GE(fresh->retarget, -1);
    EXPECT_LE(fresh->retarget, 62);
}

class RingGroupCTest : public ShowerEmitterTest {
protected:
    RingGroupCTest() {
        ParticleImageData& d = g_particleImageData;
        d.ringTurnRate = 0.5f, d.ringPulseLimit = 3.0f, d.ringSizeScale = 0.5f, d.ringStartAlpha = 0.0f;
        d.ringBase = 0.5f, d.ringMark = 2.0f, d.ringRise = 1.0f;
        flow::GetGameState()->gameMode = 1;
        third_ = Started();  // twelve in the third population: 4, 4, 4
    }
    GuestPtr<ShowerTask> third_;
};

TEST_F(RingGroupCTest, TheCellClockRestartsAtThirtyTwoAndBelowMinusOne) {
    const int k = 0;  // sub-group 0's first particle
    struct Case {
        float clock;
        uint16_t cell;
        float after;
    } cases[] = {{31.9f, 31, 31.9f}, {32.0f, 0, 0.0f}, {-1.0f, 0, 0.0f}, {-0.5f, 0, -0.5f}};
    third_->animRate = 0.0f;
    for (const auto& c : cases) {
        GuestPtr<ParticleRecord> e = Sprite(third_, k);
        GuestPtr<ShowerParticleState> t = State(third_, k);
        e->inUse = 1, t->life = 2.0f, t->lifeAtBirth = 3.0f;
        t->frameAccumulator = c.clock;
        UpdateRingGroupC(GuestPtr<TaskNode>(third_.Address()));
        EXPECT_EQ(e->frame, c.cell) << c.clock;
        EXPECT_FLOAT_EQ(float(t->frameAccumulator), c.after) << c.clock;
    }
    GuestPtr<ParticleRecord> e = Sprite(third_, k);
    e->turn = 0.9f;
    State(third_, k)->spinRate = 0.3f;
    UpdateRingGroupC(GuestPtr<TaskNode>(third_.Address()));
    EXPECT_NEAR(float(e->turn), 0.2f, 1e-6f);
}

TEST_F(RingGroupCTest, ALiveParticlesCountdownWrapsPastTheLowestValue) {
    struct Case {
        int32_t before, after;
    } cases[] = {{10, 9}, {0, -1}, {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}};
    for (const auto& c : cases) {
        GuestPtr<ParticleRecord> e = Sprite(third_, 0);
        GuestPtr<ShowerParticleState> t = State(third_, 0);
        e->inUse = 1, t->life = 2.0f, t->lifeAtBirth = 3.0f;
        t->retarget = c.before;
        UpdateRingGroupC(GuestPtr<TaskNode>(third_.Address()));
        EXPECT_EQ(t->retarget, c.after) << c.before;
    }
}

TEST_F(RingGroupCTest, ADeadParticleIsCountedOutOnce) {
    third_->liveCounts[1] = 2;
    GuestPtr<ShowerParticleState> t = State(third_, 4);  // sub-group 1's first
    Sprite(third_, 4)->inUse = 0;
    t->life = -1.0f;
    t->force.w = 2.0f;
    UpdateRingGroupC(GuestPtr<TaskNode>(third_.Address()));
    EXPECT_EQ(third_->liveCounts[1], 1u);
    EXPECT_EQ(float(t->force.w), 1.0f);
    UpdateRingGroupC(GuestPtr<TaskNode>(third_.Address()));
    EXPECT_EQ(third_->liveCounts[1], 1u);
}

TEST_F(RingGroupCTest, AWentLowFighterEmitsItsSubGroupAtItsPoint) {
    GuestPtr<ShowerHostTask> h(host_.Address());
    h->wentLow[0] = 1;
    h->lowPoint[0].x = 3.0f, h->lowPoint[0].y = 9.0f, h->lowPoint[0].z = -2.0f, h->lowPoint[0].w = 1.0f;
    UpdateRingGroupC(GuestPtr<TaskNode>(third_.Address()));
    // Live count 0 of sub-group 0: sub-group 2's size of slots from 2 x size 0, counted in sub-group 2.
    EXPECT_EQ(third_->liveCounts[0], 0u);
    EXPECT_EQ(third_->liveCounts[2], 4u);
    for (int k = 8; k < 12; ++k) {
        GuestPtr<ParticleRecord> e = Sprite(third_, k);
        EXPECT_EQ(e->inUse, 1u);
        EXPECT_EQ(float(e->base.x), 3.0f);
        EXPECT_EQ(float(e->base.z), -2.0f);
        EXPECT_EQ(float(e->base.y), float(e->sizes[0])) << "starts at its own size's height";
        EXPECT_FLOAT_EQ(float(e->sizes[0]), 0.6f * 0.5f);
        EXPECT_EQ(float(State(third_, k)->force.w), 2.0f);
    }
    // Sub-groups 0 and 2 both live: sub-group 0 is skipped.
    third_->liveCounts[0] = 1;
    UpdateRingGroupC(GuestPtr<TaskNode>(third_.Address()));
    EXPECT_EQ(third_->liveCounts[2], 4u);
}

TEST_F(RingGroupCTest, AnEmissionOfALargerSubGroupTwoStaysInsideTheThirdPopulation) {
    // The third population of 13 (4, 4, 5) at the end of the blocks, with
    // guard bytes after them; sub-group 2's reserved trigger set.
    GuestPtr<ShowerTask> s = NewShower();
    const GuestAddress records = Alloc(kShowerBlockBytes + kGuardBytes);
    const GuestAddress states = Alloc(kShowerBlockBytes + kGuardBytes);
    for (GuestAddress at : {records, states}) std::memset(HostPtr(at + kShowerBlockBytes), 0xA5, kGuardBytes);
    s->records = records, s->states = states, s->anchors = Alloc(256);
    s->count = 48;
    s->sizes[0] = 33, s->sizes[1] = 2, s->sizes[2] = 13;
    s->thirdSplit[0] = 4, s->thirdSplit[1] = 4, s->thirdSplit[2] = 5;
    GuestPtr<ShowerHostTask> h(host_.Address());
    h->reservedTrigger = 1;
    UpdateRingGroupC(GuestPtr<TaskNode>(s.Address()));
    for (GuestAddress at : {records, states})
        for (uint32_t i = 0; i < kGuardBytes; ++i) ASSERT_EQ(Load8(at + kShowerBlockBytes + i), 0xA5) << i;
    // Slots 35 + 10 .. 47 were filled and counted; 48 and 49 do not exist.
    EXPECT_EQ(s->liveCounts[2], 3u);
    for (int k = 45; k < 48; ++k) EXPECT_EQ(Sprite(s, k)->inUse, 1u) << k;
}

}  // namespace
}  // namespace particle_testing
