// The cloud: its counts, seeding, arena, both populations, the camera push,
// its end and its life under the fight frame.
#include <cmath>
#include <set>

#include "cloud_fixture.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/task_end.h"
#include "game/effects/stage/fight_frame_cloud.h"
#include "game/frontend/pages/page_layer.h"
#include "game/records/image_constants.h"
#include "game/records/game_state.h"
#include "support/layout_builder.h"

namespace particle_testing {
namespace {

using framework::Float4;
using framework::TaskNode;

GuestPtr<TaskNode> NodeOf(GuestPtr<CloudTask> c) { return GuestPtr<TaskNode>(c.Address()); }

TEST_F(CloudTest, SetUpWritesTheDrawRecordTheTemplateAndTheCorners) {
    GuestPtr<FightFrameTask> f = NewFrame(set_);
    GuestPtr<CloudTask> c = NewCloud(f);
    EXPECT_EQ(Load32(c.Address()), ::game::image::kCloudDescriptor);
    EXPECT_FLOAT_EQ(float(c->speedScale), 1.5f * 0.1f);
    EXPECT_EQ(float(c->lifeScale), 25.0f);
    EXPECT_EQ(c->count, 0);
    EXPECT_EQ(c->frame.Address(), f.Address());
    EXPECT_EQ(c->head.draw.elementForm, 2u);
    EXPECT_EQ(c->head.draw.elementCount, 1u);
    EXPECT_EQ(c->head.draw.elements, c.Address() + 112);
    EXPECT_EQ(c->head.draw.transform, c.Address() + 232);
    EXPECT_EQ(c->head.draw.textureAssigned, 1u);
    EXPECT_EQ(Load32(c.Address() + 28), 1u);
    EXPECT_EQ(Load8(c.Address() + 61), 1u);
    EXPECT_EQ(float(c->sprite.sizes[0]), 0.5f);
    EXPECT_EQ(float(c->corners[3].x), 1.0f);
    EXPECT_EQ(float(c->corners[1].y), 0.0f);
    EXPECT_EQ(float(c->corners[2].y), 1.0f);
    EXPECT_EQ(float(c->corners[0].z), 1.0f);
}

TEST_F(CloudTest, CountsFollowTheModeAndTheAttributeAndStayInsideTheBlocks) {
    frontend::g_frontEndImageData.gridLevelScale = 0.1f;
    struct Case {
        int16_t mode;
        bool object;
        int8_t level;  // the attribute is level / 10, clamped to 0..1
        float thinning, share;
        int32_t count, first, second;
    } cases[] = {
        {1, true, 5, 8.0f, 0.5f, 60, 30, 30},       // not the map mode: sixty
        {14, false, 5, 8.0f, 0.5f, 60, 30, 30},     // no front-end object: sixty
        {14, true, 0, 8.0f, 0.5f, 10, 5, 5},        // attribute 0
        {14, true, 10, 8.0f, 0.5f, 2, 1, 1},        // attribute 1: 10 - 8
        {14, true, 5, 8.0f, 0.5f, 8, 4, 4},         // 0.25 x 8 = 2
        {14, true, 30, 8.0f, 0.5f, 2, 1, 1},        // attribute 3 clamps to 1
        {14, true, 10, -100.0f, 0.5f, 60, 30, 30},  // 110 would run past the blocks
        {1, true, 0, 8.0f, 2.0f, 60, 0, 60},        // a share above 1 stays within the count
        {1, true, 0, 8.0f, -0.5f, 60, 60, 0},       // a negative share gives no second population
    };
    for (const auto& c : cases) {
        StoreFloat(0x8200EDE8, c.thinning);
        StoreFloat(0x82004344, c.share);
        flow::GetGameState()->gameMode = c.mode;
        layout_test::BindMapCursorCell([this](uint32_t n) { return Alloc(n); }, 0, c.level);
        frontend::FrontEndStateBlock()->gridSource = c.object ? 0x1234u : 0u;
        GuestPtr<CloudTask> cloud = StartedCloud();
        EXPECT_EQ(cloud->count, c.count) << c.mode << " " << int(c.level) << " " << c.thinning << " " << c.share;
        EXPECT_EQ(cloud->secondFirst, c.first);
        EXPECT_EQ(cloud->secondCount, c.second);
        EXPECT_EQ(cloud->head.draw.elementCount, static_cast<uint16_t>(c.count));
        EXPECT_EQ(cloud->head.draw.elements, cloud->records);
        EndCloudTask(NodeOf(cloud));
    }
    EXPECT_EQ(UsedUnits(), 0u);
}

TEST_F(CloudTest, ACountOfZeroOrLessTakesNoMemoryAndEndsOnItsFirstUpdate) {
    frontend::g_frontEndImageData.gridLevelScale = 0.1f;
    layout_test::BindMapCursorCell([this](uint32_t n) { return Alloc(n); }, 0, 10);
    frontend::FrontEndStateBlock()->gridSource = 1;
    flow::GetGameState()->gameMode = 14;
    for (float thinning : {10.0f, 25.0f}) {
        StoreFloat(0x8200EDE8, thinning);
        GuestPtr<CloudTask> cloud = StartedCloud();
        EXPECT_EQ(cloud->count, 10 - static_cast<int32_t>(thinning));
        EXPECT_EQ(cloud->records, 0u);
        EXPECT_EQ(cloud->states, 0u);
        EXPECT_EQ(cloud->anchors, 0u);
        EXPECT_EQ(UsedUnits(), 0u);
        AsRunning(NodeOf(cloud), [&] { UpdateSwarm(NodeOf(cloud)); });
        EXPECT_EQ(NodeOf(cloud)->command, 1u);
    }
}

TEST_F(CloudTest, SeedingHidesAtAHiddenAnchorAndAddsALifeUnitAtAKindOneAnchor) {
    GuestPtr<CloudTask> c = StartedCloud();
    GuestPtr<ParticleRecord> a = Rec(c, 0);
    GuestPtr<CloudParticleState> b = St(c, 0);
    std::memset(c->anchorKinds, 2, 16);
    a->inUse = 1;
    b->life = 7.0f;
    EXPECT_EQ(SeedCloudParticle(NodeOf(c), a, b), 0);
    EXPECT_EQ(a->inUse, 0u);
    EXPECT_EQ(float(b->life), 7.0f) << "nothing else changes";
    std::set<int> countdowns;
    for (uint8_t kind : {0, 1}) {
        std::memset(c->anchorKinds, kind, 16);
        for (int i = 0; i < 400; ++i) {
            ASSERT_EQ(SeedCloudParticle(NodeOf(c), a, b), 1);
            EXPECT_EQ(a->inUse, 1u);
            EXPECT_EQ(float(a->colour.w), 0.0f);
            EXPECT_EQ(float(b->lifeAtBirth), kind == 1 ? float(b->life) + 1.0f : float(b->life));
            EXPECT_GE(float(b->life), 25.0f);
            EXPECT_LE(float(b->life), 50.0f);
            EXPECT_LE(b->variant, 3u);
            countdowns.insert(b->retarget);
            EXPECT_FLOAT_EQ(float(b->target.y), float(c->speedScale) * 0.1f);
            // Near an anchor: within the jitter on each axis.
            bool near = false;
            for (uint32_t k = 0; k < 16; ++k) {
                GuestPtr<Float4> anchor(c->anchors + 16 * k);
                near |= std::fabs(float(a->base.x) - float(anchor->x)) <= 0.1f &&
                        std::fabs(float(a->base.y) - float(anchor->y)) <= 0.1f &&
                        std::fabs(float(a->base.z) - float(anchor->z)) <= 0.1f;
            }
            EXPECT_TRUE(near);
        }
    }
    // (r & 0x7F) x 50 / 60: 0 .. 105, in the steps that formula gives.
    EXPECT_EQ(*countdowns.begin(), 0);
    EXPECT_EQ(*countdowns.rbegin(), 105);
    for (int v : countdowns) {
        bool formed = false;
        for (int r = 0; r < 128; ++r) formed |= (r * 50) / 60 == v;
        EXPECT_TRUE(formed) << v;
    }
}

TEST_F(CloudTest, RegionCodesAtEachLimit) {
    struct Case {
        float x, z;
        uint32_t region;
    } cases[] = {
        {-6, -11, 0},
        {-5, -11, 4},
        {5, -11, 4},
        {6, -11, 1},  // below the near limit
        {-6, -10, 6},
        {6, 10, 6},
        {0, 0, 6},  // the middle band, limits included
        {-6, 11, 2},
        {-5, 11, 5},
        {5, 11, 5},
        {6, 11, 3},
        {-100, std::nanf(""), 6},  // a NaN z is in the middle band
    };
    GuestPtr<Float4> p(Alloc(16));
    for (const auto& c : cases) {
        p->x = c.x, p->y = 0.0f, p->z = c.z, p->w = 1.0f;
        EXPECT_EQ(SwarmRegionOf(p), c.region) << c.x << " " << c.z;
    }
}

TEST_F(CloudTest, TheWallTableAndTheWallDistances) {
    BuildSwarmWallTable();
    const float h = std::sqrt(0.5f);
    const float tangents[7][2] = {{h, -h}, {h, h}, {-h, -h}, {-h, h}, {1, 0}, {-1, 0}, {0, -1}};
    for (uint32_t k = 0; k < 7; ++k) {
        GuestPtr<Float4> t(kSwarmWallTangents + 16 * k);
        EXPECT_NEAR(float(t->x), tangents[k][0], 1e-6f) << k;
        EXPECT_EQ(float(t->y), 0.0f);
        EXPECT_NEAR(float(t->z), tangents[k][1], 1e-6f) << k;
        EXPECT_EQ(float(t->w), 1.0f);
        if (k < 4) {
            GuestPtr<Float4> n(kSwarmWallNormals + 16 * k);
            EXPECT_FLOAT_EQ(float(n->x), float(t->z));
            EXPECT_FLOAT_EQ(float(n->z), -float(t->x));
            EXPECT_EQ(float(n->w), 1.0f);
        }
    }
    GuestPtr<Float4> p(Alloc(16));
    p->x = -3.0f, p->y = 7.0f, p->z = -4.0f, p->w = 1.0f;
    EXPECT_FLOAT_EQ(MeasureBoundaryDistance(p, 6), 3.0f);
    EXPECT_FLOAT_EQ(MeasureBoundaryDistance(p, 4), 8.0f);
    EXPECT_FLOAT_EQ(MeasureBoundaryDistance(p, 5), 8.0f);
    // Corner 0 at (-5, -10): the distance along its normal.
    p->x = -5.0f, p->z = -9.0f;
    EXPECT_NEAR(MeasureBoundaryDistance(p, 0), h, 1e-6f);
    EXPECT_EQ(MeasureBoundaryDistance(p, 7), 0.0f);
    EXPECT_EQ(MeasureBoundaryDistance(p, 0xFFFFFFFFu), 0.0f);
}

TEST_F(CloudTest, FighterDistanceClassesAreStrict) {
    GuestPtr<Float4> p(Alloc(16));
    struct Case {
        float x;
        int32_t mode;
    } cases[] = {{-2.0f, 3}, {-3.0f, 3}, {-3.5f, 2}, {-5.0f, 2}, {-7.0f, 1}, {-7.5f, 0}, {3.0f, 3}};
    for (const auto& c : cases) {
        p->x = c.x, p->y = 0.0f, p->z = 0.0f, p->w = 1.0f;
        EXPECT_EQ(ClassifyPointByFighterDistance(0xDEAD, p), c.mode) << c.x;
    }
}

TEST_F(CloudTest, BoxTestsAreStrictOnEachFace) {
    // The two hosts keep their boxes at different places of different records.
    GuestPtr<TaskNode> host(Alloc(416)), ringHost(Alloc(416));
    framework::Mat44Identity(GuestPtr<framework::Matrix44>(host.Address() + 132));
    framework::Mat44Identity(GuestPtr<framework::Matrix44>(ringHost.Address() + 184));
    StoreFloat(ringHost.Address() + 184, 0.5f);  // the ring host's box is twice as wide in x
    GuestPtr<Float4> p(Alloc(16));
    struct Case {
        float x, y, z;
        int32_t inside, ringInside;
    } cases[] = {{0.9f, 0.9f, -0.9f, 1, 1},
                 {1.0f, 0.0f, 0.0f, 0, 1},
                 {0.0f, -1.0f, 0.0f, 0, 0},
                 {1.5f, 0.0f, 0.0f, 0, 1},
                 {2.0f, 0.0f, 0.0f, 0, 0}};
    for (const auto& c : cases) {
        p->x = c.x, p->y = c.y, p->z = c.z, p->w = 9.0f;
        EXPECT_EQ(IsInsideHostBox(host, p), c.inside) << c.x << c.y << c.z;
        EXPECT_EQ(IsInsideRingHostBox(ringHost, p), c.ringInside) << c.x << c.y << c.z;
    }
}

TEST_F(CloudTest, AnchorsAreBarredOrRestedByTheirDirectionFromTheCamera) {
    GuestPtr<CloudTask> c = StartedCloud();
    GuestPtr<FightFrameTask> f(c->frame.Address());
    f->camera.x = 0.0f, f->camera.y = 5.0f, f->camera.z = 0.0f;
    f->viewAxis.x = 0.0f, f->viewAxis.y = 3.0f, f->viewAxis.z = 2.0f, f->viewAxis.w = 1.0f;
    const float h = std::sqrt(0.5f);
    struct Case {
        float x, z;  // direction from the camera; the dot with the facing (0, 0, 1) is z
        uint8_t kind;
    } cases[] = {{0, 1, 0}, {1, 0, 1}, {h, h, 0}, {-1, -1, 2}, {0, -1, 2}, {0, 0, 2}};
    // The anchors are placed so that their normalised direction's z is at
    // 0 (the rest threshold), -0.5 (the bar threshold) and in between.
    for (uint32_t i = 0; i < 16; ++i) {
        const auto& cs = cases[i % 6];
        GuestPtr<Float4> a(c->anchors + 16 * i);
        a->x = cs.x * 3.0f, a->y = 1.0f, a->z = cs.z * 3.0f, a->w = 1.0f;
    }
    GuestPtr<Float4> bar(c->anchors + 16 * 15);
    bar->x = std::sqrt(0.75f), bar->z = -0.5f;  // exactly at the bar threshold: barred
    GuestPtr<Float4> rest(c->anchors + 16 * 14);
    rest->x = 1.0f, rest->z = 0.0f;  // exactly at the rest threshold: resting
    UpdateSwarm(NodeOf(c));
    for (uint32_t i = 0; i < 14; ++i) EXPECT_EQ(c->anchorKinds[i], cases[i % 6].kind) << i;
    EXPECT_EQ(c->anchorKinds[14], 1u);
    EXPECT_EQ(c->anchorKinds[15], 2u);
}

// A group A particle flying in the middle band, far from the fighters.
struct Flyer {
    GuestPtr<ParticleRecord> a;
    GuestPtr<CloudParticleState> b;
};

class CloudFlightTest : public CloudTest {
protected:
    CloudFlightTest() {
        cloud_ = StartedCloud();
        Place(0, 100.0f, 0.0f, 100.0f);
        Place(1, 101.0f, 0.0f, 100.0f);
        cloud_->secondFirst = 1;
        cloud_->secondCount = 1;
    }
    Flyer Particle(int32_t i, float x, float y, float z) {
        Flyer p{Rec(cloud_, i), St(cloud_, i)};
        p.a->base.x = x, p.a->base.y = y, p.a->base.z = z, p.a->base.w = 1.0f;
        p.a->offset.w = 1.0f;
        p.a->inUse = 1;
        p.b->life = 10.0f, p.b->lifeAtBirth = 12.0f;
        p.b->retarget = 5;
        p.b->velocity.x = p.b->velocity.y = p.b->velocity.z = 0.0f;
        p.b->target.x = p.b->target.y = p.b->target.z = 0.0f;
        return p;
    }
    GuestPtr<CloudTask> cloud_;
};

TEST_F(CloudFlightTest, ACountdownOfZeroRetargetsInTheNextFrame) {
    Flyer p = Particle(0, 0.0f, 1.0f, 0.0f);
    p.b->retarget = 0;
    SteerSwarmGroupA(NodeOf(cloud_));
    EXPECT_EQ(p.b->retarget, -1);
    EXPECT_EQ(float(p.b->target.x), 0.0f) << "no retarget yet";
    std::set<int> countdowns;
    for (int i = 0; i < 300; ++i) {
        p.b->retarget = -1;
        p.a->base.x = 0.0f, p.a->base.y = 1.0f, p.a->base.z = 0.0f;
        SteerSwarmGroupA(NodeOf(cloud_));
        countdowns.insert(p.b->retarget + 1);
        EXPECT_GE(float(p.b->brightnessTarget), 0.5f);
        EXPECT_LE(float(p.b->brightnessTarget), 1.0f);
    }
    EXPECT_EQ(*countdowns.begin(), 0);
    EXPECT_EQ(*countdowns.rbegin(), 52);
}

TEST_F(CloudFlightTest, TheEnvelopeIsZeroOutsideTheBandAndFollowsAgeAndLifeInside) {
    struct Case {
        float y, life, lifeAtBirth, envelope, lifeAfter;
    } cases[] = {
        {1.0f, 10.0f, 12.0f, 2.0f, 9.0f},   // inside: the time lived
        {1.0f, 1.5f, 12.0f, 1.5f, 0.5f},    // inside: the life left
        {-2.0f, 10.0f, 12.0f, 0.0f, 8.0f},  // below the low limit: always zero, life runs twice
        {3.5f, 10.0f, 12.0f, 0.5f, 8.0f},   // above the high limit: the ceiling's distance
        {4.5f, 10.0f, 12.0f, 0.0f, 8.0f},   // above the ceiling too
        {1.0f, -0.5f, 12.0f, 0.0f, -1.5f},  // life out while visible: keeps flying at zero
    };
    for (const auto& c : cases) {
        Flyer p = Particle(0, 0.0f, c.y, 0.0f);
        p.b->life = c.life, p.b->lifeAtBirth = c.lifeAtBirth;
        SteerSwarmGroupA(NodeOf(cloud_));
        EXPECT_FLOAT_EQ(float(p.b->alpha), c.envelope) << c.y << " " << c.life;
        EXPECT_FLOAT_EQ(float(p.b->life), c.lifeAfter) << c.y << " " << c.life;
        EXPECT_EQ(p.a->inUse, 1u);
    }
}

TEST_F(CloudFlightTest, ABarredRespawnIsRetriedEveryFrame) {
    Flyer p = Particle(0, 0.0f, 1.0f, 0.0f);
    p.a->inUse = 0;
    p.b->life = -1.0f;
    p.b->rebirthDelay = 0.5f;
    std::memset(cloud_->anchorKinds, 2, 16);
    SteerSwarmGroupA(NodeOf(cloud_));
    EXPECT_FLOAT_EQ(float(p.b->rebirthDelay), -0.5f);
    SteerSwarmGroupA(NodeOf(cloud_));
    EXPECT_FLOAT_EQ(float(p.b->rebirthDelay), -1.5f) << "still dormant, tried again";
    EXPECT_EQ(p.a->inUse, 0u);
    std::memset(cloud_->anchorKinds, 0, 16);
    SteerSwarmGroupA(NodeOf(cloud_));
    EXPECT_EQ(p.a->inUse, 1u);
    EXPECT_GE(float(p.b->rebirthDelay), 0.0f);
}

TEST_F(CloudFlightTest, TheSecondPopulationFadesByHeightAndKeepsLifeBelowZeroVisible) {
    Flyer p = Particle(1, 0.0f, 3.5f, 0.0f);
    StepCloudParticles(NodeOf(cloud_));
    EXPECT_FLOAT_EQ(float(p.b->alpha), 2.0f - 3.5f < 0.0f ? 0.0f : 2.0f - 3.5f);
    Flyer q = Particle(1, 0.0f, 2.5f, 0.0f);
    StoreFloat(0x8200EDF4, 2.0f);
    q.b->life = 5.0f;
    StepCloudParticles(NodeOf(cloud_));
    EXPECT_FLOAT_EQ(float(q.b->alpha), 2.0f - 2.5f < 0.0f ? 0.0f : 2.0f - 2.5f);
    StoreFloat(0x8200EDF4, 1.0f);
    Flyer r = Particle(1, 0.0f, 1.5f, 0.0f);
    r.b->life = 5.0f;
    StepCloudParticles(NodeOf(cloud_));
    EXPECT_FLOAT_EQ(float(r.b->alpha), 0.5f) << "edge = 2 - y limits the alpha by the height alone";
    Flyer s = Particle(1, 0.0f, 1.0f, 0.0f);
    StoreFloat(0x8200EDF4, 3.0f);
    s.b->life = -2.0f;
    s.b->velocity.x = 0.25f;
    StepCloudParticles(NodeOf(cloud_));
    EXPECT_EQ(float(s.b->alpha), 0.0f);
    EXPECT_GT(float(s.a->base.x), 0.0f) << "keeps moving";
    EXPECT_EQ(s.a->inUse, 1u);
    // No second population: nothing changes.
    cloud_->secondCount = 0;
    Flyer t = Particle(1, 0.0f, 1.0f, 0.0f);
    t.b->velocity.x = 0.25f;
    StepCloudParticles(NodeOf(cloud_));
    EXPECT_EQ(float(t.a->base.x), 0.0f);
}

TEST_F(CloudFlightTest, NearAWallTheSecondPopulationIsPushedAlongIt) {
    BuildSwarmWallTable();
    Flyer p = Particle(1, 5.8f, 1.0f, 0.0f);  // region 6, 0.2 from the side wall
    p.b->retarget = -1;
    StoreFloat(0x82003FE8, 1.0f);  // the velocity takes the target at once
    StepCloudParticles(NodeOf(cloud_));
    // direction = p x -0.1 + (0, 0, -1); its length is not 1.
    const float s = float(p.b->target.z) / -1.0f;
    EXPECT_GT(s, 0.0f);
    EXPECT_NEAR(float(p.b->target.x), 5.8f * -0.1f * s, 1e-5f);
}

TEST_F(CloudTest, TheCameraPushStopsAtTheRadiusAndCapsAndHides) {
    GuestPtr<CloudTask> c = StartedCloud();
    GuestPtr<FightFrameTask> f(c->frame.Address());
    f->camera.x = 0.0f, f->camera.y = 0.0f, f->camera.z = 0.0f;
    struct Case {
        float x, offsetW, brightness, smoothAlpha;
        bool pushed;
        float drawnBrightness, drawnAlpha;
        uint8_t visible;
    } cases[] = {
        {1.0f, 0.0f, 0.8f, 0.5f, true, 0.4f, 0.5f, 1},       // inside: dimmed and steered away
        {2.0f, 0.0f, 0.8f, 0.5f, false, 0.8f, 0.5f, 1},      // exactly on the radius: not pushed
        {1.0f, 0.5f, 0.8f, 0.5f, false, 0.8f, 0.5f, 1},      // +28 at the limit: not pushed
        {5.0f, 0.0f, 1.5f, 2.0f, false, 1.0f, 1.0f, 1},      // capped at 1
        {5.0f, 0.0f, 0.005f, 0.5f, false, 0.005f, 0.5f, 0},  // faded: hidden, colours still written
    };
    c->count = 1;
    for (const auto& cs : cases) {
        GuestPtr<ParticleRecord> a = Rec(c, 0);
        GuestPtr<CloudParticleState> b = St(c, 0);
        a->inUse = 1;
        a->base.x = cs.x, a->base.y = 0.0f, a->base.z = 0.0f;
        a->offset.w = cs.offsetW;
        b->brightness = cs.brightness, b->smoothAlpha = cs.smoothAlpha;
        b->target.x = 0.0f, b->target.y = 0.0f, b->target.z = 0.0f;
        PushCloudFromCamera(NodeOf(c));
        EXPECT_EQ(float(b->target.x) != 0.0f, cs.pushed) << cs.x << " " << cs.offsetW;
        if (cs.pushed) {
            EXPECT_GT(float(b->target.x), 0.0f);
        }
        EXPECT_FLOAT_EQ(float(a->colour.x), cs.drawnBrightness);
        EXPECT_FLOAT_EQ(float(a->colour.z), cs.drawnBrightness);
        EXPECT_FLOAT_EQ(float(a->colour.w), cs.drawnAlpha);
        EXPECT_EQ(a->inUse, cs.visible);
    }
    c->count = 0;
    GuestPtr<ParticleRecord> a = Rec(c, 0);
    a->colour.x = 0.3f;
    PushCloudFromCamera(NodeOf(c));
    EXPECT_FLOAT_EQ(float(a->colour.x), 0.3f) << "a count of 0 changes nothing";
}

TEST_F(CloudTest, TheEndReturnsOnlyTheBlocksTakenAndNothingTheSecondTime) {
    // A set-up that stopped after the records block.
    GuestPtr<CloudTask> c = NewCloud(NewFrame(set_));
    fight::PoolAlloc(GuestPtr<fight::BlockPool>(pool_), kCloudRecordBytes,
                     GuestPtr<be<uint32_t>>(c.Address() + offsetof(CloudTask, records)));
    ASSERT_NE(c->records, 0u);
    ASSERT_GT(UsedUnits(), 0u);
    EndCloudTask(NodeOf(c));
    EXPECT_EQ(c->records, 0u);
    EXPECT_EQ(UsedUnits(), 0u);
    EndCloudTask(NodeOf(c));
    EXPECT_EQ(UsedUnits(), 0u);
    // A full start, ended twice.
    GuestPtr<CloudTask> d = StartedCloud();
    ASSERT_NE(d->anchors, 0u);
    EndCloudTask(NodeOf(d));
    EXPECT_EQ(d->records | d->states | d->anchors, 0u);
    EndCloudTask(NodeOf(d));
    EXPECT_EQ(UsedUnits(), 0u);
}

TEST_F(CloudTest, LifetimeUnderTheFrameReturnsTheThreeBlocks) {
    SpawnSwarmHost(set_, GuestPtr<TaskNode>(0u));
    Frames(3);
    const std::vector<GuestAddress> clouds = WithDescriptor(::game::image::kCloudDescriptor);
    ASSERT_EQ(clouds.size(), 1u);
    GuestPtr<CloudTask> c(clouds[0]);
    EXPECT_EQ(c->count, 60);
    EXPECT_NE(c->records, 0u);
    EXPECT_NE(c->states, 0u);
    EXPECT_NE(c->anchors, 0u);
    const uint32_t used = UsedUnits();
    EXPECT_EQ(used, (4800 + 255) / 256 + (3840 + 255) / 256 + 1);
    // Ending the frame's tree ends the cloud: its blocks go back.
    const std::vector<GuestAddress> frames = WithDescriptor(::game::image::kFightFrameDescriptor);
    ASSERT_EQ(frames.size(), 1u);
    framework::FreeTaskTree(GuestPtr<TaskNode>(frames[0]));
    Frame();
    EXPECT_EQ(UsedUnits(), 0u);
    EXPECT_TRUE(WithDescriptor(::game::image::kCloudDescriptor).empty());
}

TEST_F(CloudTest, AMissingBlockEndsTheCloudInTheNextFrame) {
    while (fight::PoolAlloc(GuestPtr<fight::BlockPool>(pool_), kPoolUnit, GuestPtr<be<uint32_t>>(Alloc(4))) != 0u) {}
    SpawnSwarmHost(set_, GuestPtr<TaskNode>(0u));
    Frame();  // the frame starts and spawns the cloud
    Frame();  // the cloud starts and gets no memory
    Frames(2);
    EXPECT_TRUE(WithDescriptor(::game::image::kCloudDescriptor).empty());
    EXPECT_EQ(WithDescriptor(::game::image::kFightFrameDescriptor).size(), 1u);
}

}  // namespace
}  // namespace particle_testing
