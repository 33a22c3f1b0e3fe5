// The trails' style and colours by arming arguments and by fighter state.
#include <gtest/gtest.h>

#include "../../fight/objects/object_fixture.h"
#include "game/effects/spawned/spawned_records.h"
#include "game/effects/trails/trail_records.h"
#include "game/effects/trails/trail_style.h"
#include "game/effects/trails/trails.h"
#include "game/framework/math/math_colour.h"
#include "game/framework/math/math_routines.h"
#include "trail_fixture.h"

namespace game::effects {
namespace {

using framework::Float4;

class TrailStyleTest : public fight::testing::ObjectTest {
protected:
    TrailStyleTest() {
        testing::InstallTrailImage([this](uint32_t size) { return Alloc(size, 16); });
        trail_ = GuestPtr<TrailObject>(Alloc(sizeof(TrailObject), 16));
        trail_->life = 10.0f, trail_->spawnScale = 0.75f, trail_->slot = 3, trail_->lastTrailState = 0xFFFF;
        f0->characterId = 2;  // hue 0.2 in the fixture's table
    }
    ~TrailStyleTest() override { g_trailImageData = {}; }

    // Colour k as ComputeTrailColours makes it from set entry k of style s.
    Float4 Expected(uint32_t s, uint32_t k, float hue, float sat, float alpha) {
        GuestPtr<Float4> out(Alloc(16, 16));
        const Float4 e = *GuestPtr<Float4>(Load32(g_trailImageData.colourSets + 4 * s) + 16 * k);
        framework::HsvToRgbaOverbright(out, hue < 0.0f ? static_cast<float>(e.x) : hue, sat, e.z, e.w * alpha);
        return *out;
    }
    void ExpectColour(uint32_t k, const Float4& c) {
        EXPECT_FLOAT_EQ(trail_->colours[k].x, c.x) << k;
        EXPECT_FLOAT_EQ(trail_->colours[k].y, c.y) << k;
        EXPECT_FLOAT_EQ(trail_->colours[k].z, c.z) << k;
        EXPECT_FLOAT_EQ(trail_->colours[k].w, c.w) << k;
    }
    uint32_t Style() const { return (trail_->style - g_trailImageData.styleRecords) / 16; }

    GuestPtr<TrailObject> trail_;
};

TEST_F(TrailStyleTest, StatesChooseStyleAndFactors) {
    struct Case {
        uint16_t state;
        uint32_t flags;
        uint32_t style;
        int32_t index;
    } cases[] = {
        {12, kTrailFollowsState, 0, 4},  // 12 acts as 3
        {12, kTrailFollowsState | kTrailSecondStyle, 1, 4},
        {4, kTrailFollowsState, 2, 5},
        {7, kTrailFollowsState, 4, 8},
        {0xFFFF, kTrailFollowsState, 0, 1},      // state 0 without the special bit
        {0x8000 | 5, kTrailFollowsState, 2, 6},  // special, but short variable 19 is not 4
        {40, kTrailFollowsState, 0, 1},          // past 17: state 0
    };
    for (const Case& c : cases) {
        RefreshTrailStyle(trail_, f0, c.flags, 0, 0, 0);  // not yet: lastTrailState is 0xFFFF for 0xFFFF
        f0->trailState = c.state;
        RefreshTrailStyle(trail_, f0, c.flags, 1, 0, 0);
        EXPECT_EQ(Style(), c.style) << c.state;
        EXPECT_EQ(trail_->lastTrailState, c.state);
        EXPECT_FLOAT_EQ(trail_->alphaScale, 0.75f);
        const float alpha = (c.flags & kTrailSecondStyle ? 0.02f : 0.05f) * c.index;
        for (uint32_t k = 0; k < 4; ++k) {
            ExpectColour(k, Expected(c.style, k, 0.2f, 0.5f * 0.1f * c.index, alpha));
        }
    }
}

TEST_F(TrailStyleTest, StateEightHoldsAnObjectUntilTheStateChanges) {
    f0->trailState = 8;
    RefreshTrailStyle(trail_, f0, kTrailFollowsState, 1, 0, 0);
    EXPECT_EQ(Style(), 4u);
    const GuestAddress held = trail_->heldObjectA.Address();
    EXPECT_NE(held, 0u);
    EXPECT_EQ(trail_->heldObjectB.Address(), 0u);
    // The same state at the next update: nothing changes.
    trail_->colours[0].x = 99.0f;
    RefreshTrailStyle(trail_, f0, kTrailFollowsState, 0, 0, 0);
    EXPECT_FLOAT_EQ(trail_->colours[0].x, 99.0f);
    EXPECT_EQ(trail_->heldObjectA.Address(), held);
    // A new state lets the held object go.
    f0->trailState = 1;
    RefreshTrailStyle(trail_, f0, kTrailFollowsState, 0, 0, 0);
    EXPECT_EQ(trail_->heldObjectA.Address(), 0u);
    EXPECT_EQ(Style(), 0u);
}

TEST_F(TrailStyleTest, TheSpecialStateWithVariable19GoesGreyAtFullAlpha) {
    f0->shortVariables[19] = 4;
    f0->trailState = 0x8000 | 2;
    RefreshTrailStyle(trail_, f0, kTrailFollowsState, 1, 0, 0);
    EXPECT_EQ(Style(), 3u);
    EXPECT_FLOAT_EQ(trail_->alphaScale, 1.0f);
    for (uint32_t k = 0; k < 4; ++k) ExpectColour(k, Expected(3, k, -1.0f, 0.0f, 0.05f * 10));
}

TEST_F(TrailStyleTest, ArmingWithoutFollowingUsesItsArgumentsOnce) {
    struct Case {
        int32_t style, hue;
        float expectedHue, sat;
    } cases[] = {
        {1, 192, -1.0f, 0.0f},  // grey
        {1, 193, -1.0f, 0.0f},
        {0, 255, 0.2f, 0.5f},   // the character's hue
        {2, 200, -1.0f, 0.5f},  // no hue: the entries' own
        {4, 96, 96 * (1.0f / 192.0f), 0.5f},
    };
    for (const Case& c : cases) {
        RefreshTrailStyle(trail_, f0, 0, 1, c.style, c.hue);
        EXPECT_EQ(Style(), static_cast<uint32_t>(c.style));
        for (uint32_t k = 0; k < 4; ++k) ExpectColour(k, Expected(c.style, k, c.expectedHue, c.sat, 1.0f));
    }
    // A change of state later changes nothing.
    f0->trailState = 7;
    RefreshTrailStyle(trail_, f0, 0, 0, 0, 0);
    EXPECT_EQ(Style(), 4u);
    // A following trail whose life is over keeps its style too.
    trail_->life = 0.0f;
    RefreshTrailStyle(trail_, f0, kTrailFollowsState, 0, 0, 0);
    EXPECT_EQ(Style(), 4u);
}

TEST_F(TrailStyleTest, TimedCodesBySlotAndColourNumber) {
    f0->colourB = 2;
    EXPECT_EQ(TrailTimedType(f0, 3), 3);
    f0->colourB = 27;
    EXPECT_EQ(TrailTimedType(f0, 3), 43);
    Store32(g_trailImageData.timedTypes + 4 * 5, 21);
    f0->colourB = 11;
    EXPECT_EQ(TrailTimedType(f0, 5), 29);
    EXPECT_EQ(TrailTimedType(f0, 15), 0);
}

}  // namespace
}  // namespace game::effects
