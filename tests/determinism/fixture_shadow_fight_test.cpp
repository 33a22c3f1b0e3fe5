// The shadow pass of the headless fight: every frame whose view casts
// shadows computes the light's matrices from the shadow pass's own camera
// (the fixture image's near and far distances and field of view) and the
// shadow box over the stage. Without those values the camera's projection
// has no inverse, the light volume stays empty and the light's matrices are
// not finite; with them the volume holds the camera's frustum clipped to the
// box and the matrices map the stage into the map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/framework/math/math_native.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/shadow/shadow_setup.h"
#include "programs/matchrun/match_world.h"
#include "support/child_run.h"

namespace fixture_shadow_testing {

using guest::GuestPtr;
namespace render = game::render;

constexpr uint32_t kShadowFightFrames = 60;

struct ShadowRun {
    bool started = false;
    bool setupMade = false;
    uint32_t mode = 0xFFFFFFFFu;
    // Frames after which the light's view-projection was finite, and those
    // whose light volume held points.
    uint32_t finiteFrames = 0;
    uint32_t volumeFrames = 0;
    uint32_t frames = 0;
    // The largest point count a volume had, and whether every one of its
    // points lay inside the shadow box (with a small margin).
    uint32_t mostPoints = 0;
    bool pointsInBox = true;
};

bool FiniteMatrix(const game::framework::Matrix44& m) {
    const game::framework::native::Mat44 h = game::framework::native::Load(m);
    for (const auto& row : h.m)
        for (float e : row)
            if (!std::isfinite(e)) return false;
    return true;
}

ShadowRun RunShadowFight() {
    return guest::testing::RunInChildProcess<ShadowRun>([] {
        ShadowRun r;
        matchrun::MatchWorld world(matchrun::WorldOptions{});
        if (!world.ok()) return r;
        r.started = true;
        matchrun::PadScript script(5);
        for (uint32_t n = 0; n < kShadowFightFrames; ++n) {
            uint32_t words[2];
            script.Next(words);
            world.Frame(words);
            const GuestPtr<render::GraphicsRoot> root = render::GraphicsRootRecord();
            if (!root || !root->wrapper) continue;
            const GuestPtr<render::ShadowMapSetup> setup = root->wrapper->shadowSetup;
            if (!setup) continue;
            r.setupMade = true;
            r.mode = setup->shadowMode;
            ++r.frames;
            if (FiniteMatrix(setup->lightViewProjection)) ++r.finiteFrames;
            const uint32_t count = (setup->points.last.Address() - setup->points.first.Address()) / 16u;
            if (count == 0) continue;
            ++r.volumeFrames;
            r.mostPoints = std::max(r.mostPoints, count);
            constexpr float kMargin = 1.0e-3f;
            for (uint32_t i = 0; i < count; ++i) {
                const guest::GuestAddress p = setup->points.first.Address() + 16u * i;
                for (int k = 0; k < 3; ++k) {
                    const float v = guest::LoadFloat(p + 4u * static_cast<uint32_t>(k));
                    if (!(v >= setup->boxMin[k] - kMargin && v <= setup->boxMax[k] + kMargin)) r.pointsInBox = false;
                }
            }
        }
        return r;
    });
}

const ShadowRun& ShadowSeen() {
    static const ShadowRun run = RunShadowFight();
    return run;
}

// The fight's view computes the perspective shadow of mode 1 every frame, and
// each frame's light matrices are finite numbers.
TEST(FixtureShadowFight, EveryFramesLightMatricesAreFinite) {
    const ShadowRun& r = ShadowSeen();
    ASSERT_TRUE(r.started);
    ASSERT_TRUE(r.setupMade);
    EXPECT_EQ(r.mode, 1u);
    EXPECT_EQ(r.frames, kShadowFightFrames);
    EXPECT_EQ(r.finiteFrames, r.frames);
}

// The light volume is the shadow camera's frustum clipped to the box (and
// extended toward the light inside it): it holds points every frame, none
// outside the box.
TEST(FixtureShadowFight, TheLightVolumeIsTheFrustumInsideTheBox) {
    const ShadowRun& r = ShadowSeen();
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.volumeFrames, r.frames);
    EXPECT_GE(r.mostPoints, 4u);
    EXPECT_TRUE(r.pointsInBox);
}

}  // namespace fixture_shadow_testing
