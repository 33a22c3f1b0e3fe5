// The screen-probe fader (the model-point effect) with its orbit sprite and
// screen sprites, the ground rings of a chain and the spin sprite's set-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "game/effects/particles/particle_effects.h"
#include "game/effects/particles/screen_probe.h"
#include "game/effects/particles/screen_probe_sprites.h"
#include "game/framework/math/math_native.h"
#include "game/framework/task_runner.h"
#include "game/records/image_constants.h"
#include "game/render/frame_globals.h"
#include "game/render/frame/render_pass.h"
#include "game/render/view_records.h"
#include "particle_array_fixture.h"

using namespace game;
using namespace game::effects;
using framework::Float4;
using framework::TaskNode;
using framework::native::Vec4;
using guest::testing::FakeRoutine;
using particle_testing::ParticleArrayTest;

namespace {

class FaderTest : public ParticleArrayTest {
protected:
    FaderTest() {
        SetUpScreenProbe();
        count_.Returns(48);
        panel_.Returns(0.625f);
    }
    // A fader on a set of `points` points; point 0 on screen.
    GuestPtr<TaskNode> MakeFader(int points, float duration = 0.5f) {
        const GuestAddress set = BuildSet(points, 2.0f, 1.0f, 1.0f, 0, 0, 0, 0.0f, duration);
        if (points > 0) SetPoint(set, 0, Vec(100, 120, 0.5f), Vec(0, 0, 0, 0));
        GuestPtr<TaskNode> parent = SpawnTaskWith(0);
        return SpawnModelPointEffect(GuestPtr<RenderSet>(set), parent);
    }
    FakeRoutine<decltype(render::ReadVisibilityProbeCount)> count_{&render::ReadVisibilityProbeCount};
    FakeRoutine<decltype(GetCaptionWindowConstant)> panel_{&GetCaptionWindowConstant};
};

TEST_F(FaderTest, TheSetUpPlacesTheProbeAndSpawnsTheOrbitSpriteAndOneScreenSpritePerPoint) {
    GuestPtr<TaskNode> fader = MakeFader(3, 0.5f);
    ASSERT_TRUE(fader);
    GuestPtr<ScreenProbeFaderNode> f(fader.Address());
    EXPECT_EQ(fader->descriptor.Address(), g_particleImageData.modelPointDescriptor);
    EXPECT_EQ(fader->hookEnabled, 1);
    EXPECT_EQ(ScreenProbe()->point[0], 100.0f);
    EXPECT_EQ(ScreenProbe()->level, 0.66f) << "MpLightLevel";
    EXPECT_FLOAT_EQ(f->mpProgressStep, 1.0f / 30.0f);
    std::vector<GuestAddress> kids = Children(fader);
    ASSERT_EQ(kids.size(), 3u) << "the orbit sprite and two screen sprites";
    GuestPtr<OrbitSpriteNode> orbit(kids[0]);
    EXPECT_EQ(GuestPtr<TaskNode>(kids[0])->descriptor.Address(), ::game::image::kOrbitSpriteDescriptor);
    EXPECT_EQ(orbit->level, fader.Address() + 84);
    EXPECT_EQ(orbit->position, fader.Address() + 96);
    EXPECT_EQ(orbit->sprite.sizes[0], 2.0f * 0.3f);
    EXPECT_EQ(orbit->sprite.sizes[1], 2.0f * 0.3f);
    EXPECT_EQ(orbit->sprite.inUse, 0);
    GuestPtr<SingleSpriteNode> screen(kids[1]);
    EXPECT_EQ(GuestPtr<TaskNode>(kids[1])->descriptor.Address(), ::game::image::kScreenSpriteDescriptor);
    EXPECT_EQ(screen->flareIntensity, fader.Address() + 84);
    EXPECT_EQ(screen->alphaSource, fader.Address() + 96);
    EXPECT_EQ(screen->fadeCounter, 0);
}

TEST_F(FaderTest, ModelPointsGiveTheirChildrenTheirParameters) {
    GuestPtr<TaskNode> one = MakeFader(1);
    EXPECT_EQ(Children(one).size(), 1u) << "one point: only the sprite child";
    const GuestAddress set = BuildSet(3, 2.0f, 1.0f, 1.0f, 0, 0, 0);
    SetPoint(set, 1, Vec(3.7f, 0.25f, 2.0f), Vec(0.5f, 0, 0, 0));
    SetPoint(set, 2, Vec(-3.7f, 0.5f, 4.0f), Vec(1.0f, 0, 0, 0));
    GuestPtr<TaskNode> fader = SpawnModelPointEffect(GuestPtr<RenderSet>(set), SpawnTaskWith(0));
    std::vector<GuestAddress> kids = Children(fader);
    ASSERT_EQ(kids.size(), 3u);
    GuestPtr<SingleSpriteNode> a(kids[1]), b(kids[2]);
    EXPECT_EQ(a->fade, 0.25f) << "y unchanged";
    EXPECT_EQ(a->sprite.sizes[0], 2.0f * 0.5f) << "z x MpChildScale";
    EXPECT_EQ(a->flareShrink, 1.0f - 0.5f * 0.5f);
    EXPECT_EQ(b->flareShrink, 0.5f);
    EXPECT_EQ(a->fadeLimit, static_cast<int32_t>(set));
}

TEST_F(FaderTest, TheTextureIndexIsThePointsXTruncated) {
    const GuestAddress set = BuildSet(3, 2.0f, 1.0f, 1.0f, 0, 0, 0);
    for (uint32_t i = 0; i < 5; ++i) Store32(Load32(set + 4) + 4 * i, 0x1000 + i);
    SetPoint(set, 1, Vec(3.7f, 0, 0), Vec(0, 0, 0, 0));
    SetPoint(set, 2, Vec(-3.7f, 0, 0), Vec(0, 0, 0, 0));
    GuestPtr<TaskNode> fader = SpawnModelPointEffect(GuestPtr<RenderSet>(set), SpawnTaskWith(0));
    std::vector<GuestAddress> kids = Children(fader);
    ASSERT_EQ(kids.size(), 3u);
    EXPECT_EQ(GuestPtr<OrbitSpriteNode>(kids[0])->head.draw.texture, 0x1000u) << "the orbit sprite: texture 0";
    EXPECT_EQ(GuestPtr<SingleSpriteNode>(kids[1])->head.draw.texture, 0x1003u) << "3.7 gives 3";
    EXPECT_EQ(GuestPtr<SingleSpriteNode>(kids[2])->head.draw.texture, 0u) << "-3.7 gives -3: no texture";
}

TEST_F(FaderTest, TheDurationSetsTheEasingRate) {
    struct Case {
        float duration, step;
    } cases[] = {{0.0f, 1.0f / 12.0f}, {0.001f, 1.0f}, {0.5f, 1.0f / 30.0f}};  // 0: PuffGapScale x 60
    for (const Case& c : cases) {
        GuestPtr<TaskNode> fader = MakeFader(1, c.duration);
        EXPECT_FLOAT_EQ(GuestPtr<ScreenProbeFaderNode>(fader.Address())->mpProgressStep, c.step) << c.duration;
    }
    // No header: the default origin, scale and duration.
    GuestPtr<TaskNode> bare = SpawnModelPointEffect(GuestPtr<RenderSet>(Alloc(sizeof(RenderSet))), SpawnTaskWith(0));
    EXPECT_EQ(ScreenProbe()->point[1], 3.5f) << "MpDefaultHeight";
    EXPECT_EQ(GuestPtr<OrbitSpriteNode>(Children(bare)[0])->sprite.sizes[0], 2.5f * 0.3f);
}

TEST_F(FaderTest, TheFaderEasesTowardTheProbesIntensity) {
    GuestPtr<TaskNode> fader = MakeFader(1, 0.5f);
    GuestPtr<ScreenProbeFaderNode> f(fader.Address());
    f->mpProgressStep = 0.5f;
    AsRunning(fader, [&] { UpdateScreenProbeFader(fader); });
    EXPECT_EQ(f->state, 1);
    EXPECT_EQ(f->mpProgress, 0.0f) << "the first frame only switches the state";
    EXPECT_EQ(ScreenProbe()->request, 0u) << "asked and served";
    AsRunning(fader, [&] { UpdateScreenProbeFader(fader); });
    EXPECT_EQ(f->mpValue, 0.75f);
    EXPECT_EQ(f->mpProgress, 0.375f);
    EXPECT_EQ(f->mpAnchor.x, 100.0f);
    EXPECT_EQ(f->mpAnchor.y, 120.0f);
    EXPECT_EQ(f->mpAnchor.z, 0.625f) << "the caption window's value";
    // A zero target fades by the rate until below the threshold, then snaps to 0.
    count_.Returns(0);
    AsRunning(fader, [&] { UpdateScreenProbeFader(fader); });
    EXPECT_EQ(f->mpProgress, 0.1875f);
    f->mpProgress = 0.01f;  // at the threshold: still eased
    AsRunning(fader, [&] { UpdateScreenProbeFader(fader); });
    EXPECT_EQ(f->mpProgress, 0.005f);
    AsRunning(fader, [&] { UpdateScreenProbeFader(fader); });
    EXPECT_EQ(f->mpProgress, 0.0f);
    // A NaN target is not zero: the easing runs.
    count_.Returns(48);
    StoreFloat(0x82007E54, NAN);
    f->mpProgress = 0.001f;
    AsRunning(fader, [&] { UpdateScreenProbeFader(fader); });
    EXPECT_TRUE(std::isnan(f->mpProgress));
    f->state = 7;
    f->mpProgress = 0.5f;
    AsRunning(fader, [&] { UpdateScreenProbeFader(fader); });
    EXPECT_EQ(f->mpProgress, 0.5f) << "another state only asks the probe";
}

// ---- the orbit sprite ----

class OrbitSpriteTest : public ParticleArrayTest {
protected:
    OrbitSpriteTest() {
        level_ = Alloc(4);
        position_ = Alloc(16);
        sizes_ = Alloc(8);
        StoreFloat(sizes_, 3.0f), StoreFloat(sizes_ + 4, 4.0f);
        Put(position_, Vec(740, 360, 0));  // right of the centre
        node_ = SpawnTaskWith(0);
        InitOrbitSpriteTask(node_, GuestPtr<RenderSet>(set_), GuestPtr<Float4>(position_), GuestPtr<be<float>>(sizes_),
                            level_);
        o_ = GuestPtr<OrbitSpriteNode>(node_.Address());
    }
    void Update() { UpdateOrbitSpriteTask(node_); }
    GuestAddress level_ = 0, position_ = 0, sizes_ = 0;
    GuestPtr<TaskNode> node_;
    GuestPtr<OrbitSpriteNode> o_;
};

TEST_F(OrbitSpriteTest, TheFirstFrameOnlyKeepsThePositionAndLevelZeroHides) {
    EXPECT_EQ(node_->descriptor.Address(), ::game::image::kOrbitSpriteDescriptor);
    EXPECT_EQ(o_->sprite.sizes[1], 4.0f);
    StoreFloat(level_, 0.5f);
    Update();
    EXPECT_EQ(o_->state, 1);
    EXPECT_EQ(o_->sprite.inUse, 0);
    EXPECT_EQ(o_->previous.x, 740.0f);
    Update();
    EXPECT_EQ(o_->sprite.inUse, 1);
    EXPECT_EQ(o_->sprite.colour.w, 0.5f);
    EXPECT_EQ(o_->sprite.base.x, 740.0f);
    StoreFloat(level_, 0.0f);
    Put(position_, Vec(640, 460, 0));
    o_->sprite.turn = 0.5f;
    Update();
    EXPECT_EQ(o_->sprite.inUse, 0) << "hidden";
    EXPECT_EQ(o_->sprite.turn, 0.5f) << "no turn while hidden";
    EXPECT_EQ(o_->previous.y, 460.0f) << "the previous position still follows";
}

TEST_F(OrbitSpriteTest, ATurnIsLimitedPerFrameAndTheAngleWrapsIntoTheUnit) {
    StoreFloat(level_, 1.0f);
    Update();
    // A small sweep: an eighth of a turn per 45 degrees, times the scale 2.
    StoreFloat(kSparkAttractScaleAddress, 0.5f);
    Put(position_, Vec(640 + 100 * std::cos(0.2f), 360 + 100 * std::sin(0.2f), 0));
    o_->sprite.turn = 0.5f;
    Update();
    const float sweep = 0.2f / (2.0f * 3.14159265f) * 0.5f;
    EXPECT_NEAR(std::fabs(o_->sprite.turn - 0.5f), sweep, 1e-4f);
    // A large jump: at most the frame step times the limit.
    StoreFloat(kSparkAttractScaleAddress, 2.0f);
    Put(position_, Vec(640, 460, 0));
    const float before = o_->sprite.turn;
    Update();
    EXPECT_NEAR(std::fabs(o_->sprite.turn - before), 0.125f, 1e-6f);
    // The wrap keeps the angle in [0, 1].
    struct Wrap {
        float start, y, turn;
    } wraps[] = {{0.99f, 460.0f, 0.115f}, {0.01f, 260.0f, 0.885f}};
    for (const Wrap& w : wraps) {
        Put(position_, Vec(740, 360, 0));
        Update();
        Put(position_, Vec(640, w.y, 0));
        o_->sprite.turn = w.start;
        Update();
        EXPECT_NEAR(o_->sprite.turn, w.turn, 1e-5f) << w.start;
    }
    // On the centre: NaN directions, no turn.
    Put(position_, Vec(640, 360, 0));
    o_->sprite.turn = 0.25f;
    Update();
    EXPECT_EQ(o_->sprite.turn, 0.25f);
}

// ---- rings and spin sprites ----

class RingChainTest : public ParticleArrayTest {
protected:
    RingChainTest() {
        ParticleImageData& d = g_particleImageData;
        d.ringChainStartScale = 1.0f, d.ringChainEndScale = 3.0f, d.ringChainLifeSeconds = 2.5f;
        d.ringChainElements = Alloc(4 * 64);
    }
    GuestPtr<TaskNode> MakeRing(float start, float end, float life, int32_t remaining) {
        GuestPtr<TaskNode> parent = SpawnTaskWith(0);
        GuestPtr<TaskNode> node = framework::SpawnTask(parent, 0x0309, 0, kRingChainName, 0, 0, 0);
        node->descriptor = GuestPtr<framework::TaskDescriptor>(::game::image::kRingChainDescriptor);
        GuestPtr<RingChainNode> r(node.Address());
        r->startScale = start, r->endScale = end, r->lifetime = life, r->remaining = remaining;
        Put(node.Address() + offsetof(RingChainNode, centre), Vec(1, 2, 3, 1));
        r->set = GuestPtr<RenderSet>(set_);
        r->head.draw.elements = Alloc(4 * 64);
        return node;
    }
    float Alpha(GuestPtr<TaskNode> ring, uint32_t k) {
        return GuestPtr<EffectElement>(GuestPtr<RingChainNode>(ring.Address())->head.draw.elements + 64 * k)->colour.w;
    }
    // The rings under the ring's parent other than the ring itself.
    std::vector<GuestAddress> Successors(GuestPtr<TaskNode> ring) {
        std::vector<GuestAddress> out;
        for (GuestAddress c : Children(ring->parent))
            if (c != ring.Address()) out.push_back(c);
        return out;
    }
};

TEST_F(RingChainTest, TheSetUpFillsTheRingFromItsArgumentsAndTheImage) {
    input::PadTime()->framesPerSecond = 60;
    const GuestAddress centre = Alloc(16);
    Put(centre, Vec(4, 5, 6, 1));
    for (int32_t count : {0, 3}) {
        GuestPtr<TaskNode> node = SpawnTaskWith(0);
        // A node coming back from the pool with another task's bytes.
        std::memset(HostPtr(node.Address() + 80), 0xA5, 416 - 80);
        InitRingChainTask(node, GuestPtr<Float4>(centre), GuestPtr<RenderSet>(set_), count);
        GuestPtr<RingChainNode> r(node.Address());
        EXPECT_EQ(node->descriptor.Address(), ::game::image::kRingChainDescriptor);
        EXPECT_EQ(r->remaining, count);
        EXPECT_EQ(r->frameCounter, 0);
        EXPECT_EQ(r->startScale, 1.0f);
        EXPECT_EQ(r->endScale, 3.0f);
        EXPECT_EQ(r->lifetime, 150.0f) << "2.5 seconds at 60 frames a second";
        EXPECT_EQ(std::memcmp(HostPtr(node.Address() + offsetof(RingChainNode, centre)), HostPtr(centre), 16), 0);
        EXPECT_EQ(r->set.Address(), set_);
        const EffectDrawRecord& d = r->head.draw;
        EXPECT_EQ(d.word00, 0u);
        EXPECT_EQ(d.elementForm, 2u) << "vertex elements";
        EXPECT_EQ(d.elementCount, 4);
        EXPECT_EQ(d.elements, g_particleImageData.ringChainElements);
        EXPECT_EQ(d.transform, node.Address() + offsetof(RingChainNode, world));
        EXPECT_EQ(d.texture, 0u);
        EXPECT_EQ(d.shown, 0);
        for (uint32_t k = 112; k < 128; ++k) EXPECT_EQ(Load8(node.Address() + k), 0u) << k;
    }
}

TEST_F(RingChainTest, TheRingFadesInGrowsFlatAndStartsOneSuccessor) {
    input::PadTime()->framesPerSecond = 4;  // a fade-in of 2 frames
    GuestPtr<TaskNode> ring = MakeRing(1.0f, 3.0f, 10.0f, 2);
    GuestPtr<RingChainNode> r(ring.Address());
    AsRunning(ring, [&] { UpdateRingChainTask(ring); });
    EXPECT_EQ(Alpha(ring, 0), 0.5f);
    EXPECT_EQ(Alpha(ring, 3), 0.5f);
    EXPECT_EQ(r->world.m[3][0], 1.0f);
    EXPECT_EQ(r->world.m[3][2], 3.0f);
    EXPECT_FLOAT_EQ(r->world.m[0][0], 1.2f);
    EXPECT_EQ(r->world.m[1][1], 0.0f) << "flat";
    EXPECT_TRUE(Successors(ring).empty()) << "grown by 0.2, not past 0.5";
    for (int f = 0; f < 2; ++f) AsRunning(ring, [&] { UpdateRingChainTask(ring); });
    EXPECT_FLOAT_EQ(Alpha(ring, 1), 1.0f - 1.0f / 8.0f) << "frame 3: fading out over the rest";
    const std::vector<GuestAddress> next = Successors(ring);
    ASSERT_EQ(next.size(), 1u) << "grown by 0.6";
    GuestPtr<RingChainNode> n(next[0]);
    EXPECT_EQ(n->head.header.descriptor.Address(), ::game::image::kRingChainDescriptor);
    EXPECT_EQ(n->head.header.flags & 0x0309, 0x0309);
    EXPECT_EQ(std::memcmp(HostPtr(next[0] + offsetof(RingChainNode, centre)),
                          HostPtr(ring.Address() + offsetof(RingChainNode, centre)), 16),
              0);
    EXPECT_EQ(n->set.Address(), set_);
    EXPECT_EQ(n->remaining, 1);
    EXPECT_EQ(n->lifetime, 10.0f) << "2.5 seconds at 4 frames a second";
    EXPECT_EQ(r->remaining, 0);
    for (int f = 0; f < 7; ++f) AsRunning(ring, [&] { UpdateRingChainTask(ring); });
    EXPECT_EQ(Successors(ring).size(), 1u) << "at most one successor";
    EXPECT_EQ(ring->command, 0) << "frame 10 of 10";
    AsRunning(ring, [&] { UpdateRingChainTask(ring); });
    EXPECT_EQ(ring->command, framework::kTaskCommandEnd);
}

TEST_F(RingChainTest, AChainOfThreeRingsRunsOutUnderTheTaskRunner) {
    input::PadTime()->framesPerSecond = 4;  // rings of 10 frames
    GuestPtr<TaskNode> parent = SpawnTaskWith(0);
    GuestPtr<TaskNode> ring = framework::SpawnTask(parent, 0x0309, 0, kRingChainName, 0, 0, 0);
    const GuestAddress centre = Alloc(16);
    Put(centre, Vec(1, 2, 3, 1));
    InitRingChainTask(ring, GuestPtr<Float4>(centre), GuestPtr<RenderSet>(set_), 2);
    std::vector<GuestAddress> seen;
    size_t most = 0;
    for (int frame = 0; frame < 100 && !Children(parent).empty(); ++frame) {
        for (GuestAddress a : Children(parent))
            if (std::find(seen.begin(), seen.end(), a) == seen.end()) seen.push_back(a);
        most = std::max(most, Children(parent).size());
        framework::RunTaskList(manager_);
    }
    EXPECT_TRUE(Children(parent).empty()) << "every ring ends";
    EXPECT_EQ(seen.size(), 3u) << "a count of 2 gives two successors";
    EXPECT_EQ(most, 3u) << "each ring starts its successor early in its own life";
}

TEST_F(RingChainTest, ARateByteOfZeroOrOneStartsInTheFadeOutAndSmallGrowthStartsNoSuccessor) {
    for (uint8_t fps : {0, 1}) {
        input::PadTime()->framesPerSecond = fps;
        GuestPtr<TaskNode> ring = MakeRing(1.0f, 1.5f, 4.0f, 3);
        AsRunning(ring, [&] { UpdateRingChainTask(ring); });
        EXPECT_EQ(Alpha(ring, 2), 0.75f) << "1 - 1 / 4";
        for (int f = 0; f < 3; ++f) AsRunning(ring, [&] { UpdateRingChainTask(ring); });
        EXPECT_TRUE(Successors(ring).empty()) << "grown by 0.5 at most over its life: not past 0.5";
    }
}

TEST_F(RingChainTest, ARingWithoutItsElementTableStillGrowsAndEnds) {
    GuestPtr<TaskNode> ring = MakeRing(1.0f, 2.0f, 1.0f, 0);
    GuestPtr<RingChainNode>(ring.Address())->head.draw.elements = 0;
    for (int f = 0; f < 2; ++f) AsRunning(ring, [&] { UpdateRingChainTask(ring); });
    EXPECT_FLOAT_EQ(GuestPtr<RingChainNode>(ring.Address())->world.m[0][0], 3.0f);
    EXPECT_EQ(ring->command, framework::kTaskCommandEnd);
}

class SpinSpriteTest : public ParticleArrayTest {};

TEST_F(SpinSpriteTest, TheSizeComesFromTheHeaderAndZeroOrNoHeaderGivesOne) {
    struct Case {
        bool header;
        float headerZ, size;
    } cases[] = {{true, 3.0f, 6.0f}, {true, 0.0f, 1.0f}, {false, 0.0f, 1.0f}};  // K = 2
    const GuestAddress position = Alloc(16);
    Put(position, Vec(5, 6, 7));
    input::PadTime()->framesPerSecond = 61;
    for (const Case& c : cases) {
        GuestAddress set = BuildSet(1, 1, 1, 1, 0, 0, c.headerZ);
        if (!c.header) Store32(set, 0);
        GuestPtr<TaskNode> node = SpawnTaskWith(0);
        InitSpinSpriteTask(node, GuestPtr<Float4>(position), GuestPtr<RenderSet>(set));
        GuestPtr<SpinSpriteNode> s(node.Address());
        EXPECT_EQ(s->size, c.size) << c.headerZ;
        EXPECT_EQ(node->descriptor.Address(), ::game::image::kSpinSpriteDescriptor);
        EXPECT_EQ(s->sprite.sizes[0], c.size);
        EXPECT_EQ(s->sprite.sizes[1], 0.5f * c.size);
        EXPECT_EQ(s->sprite.offset.y, s->sprite.sizes[1]);
        EXPECT_EQ(s->sprite.base.z, 7.0f);
        EXPECT_EQ(s->sprite.inUse, 1);
        EXPECT_EQ(s->halfRate, 30);
        EXPECT_EQ(s->frameCounter, 0);
        EXPECT_EQ(node->hookEnabled, 1);
        EXPECT_EQ(s->head.draw.transform, kDripListTableAddress);
    }
}

TEST_F(SpinSpriteTest, TheDirectionFollowsBitSevenOfTheRandomValue) {
    const GuestAddress position = Alloc(16);
    int seen[2] = {0, 0};
    for (int i = 0; i < 64; ++i) {
        framework::ResetRandomState();
        framework::SeedRandomGenerators(static_cast<uint32_t>(i));
        const uint32_t r = framework::RandomNextB();
        framework::ResetRandomState();
        framework::SeedRandomGenerators(static_cast<uint32_t>(i));
        GuestPtr<TaskNode> node = SpawnTaskWith(0);
        InitSpinSpriteTask(node, GuestPtr<Float4>(position), GuestPtr<RenderSet>(set_));
        GuestPtr<SpinSpriteNode> s(node.Address());
        const int32_t want = (r & 0x80) ? -1 : 1;
        EXPECT_EQ(s->direction, want) << i;
        EXPECT_EQ(s->sprite.scaleValue, static_cast<float>(want));
        ++seen[want < 0 ? 0 : 1];
    }
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
}

// The caption window's constant is the image float, read each call.
class CaptionWindowConstantTest : public ParticleArrayTest {};

TEST_F(CaptionWindowConstantTest, IsTheImageFloat) {
    StoreFloat(::game::image::kCaptionWindowConstant, 0.75f);
    EXPECT_EQ(GetCaptionWindowConstant(), 0.75f);
}

}  // namespace
