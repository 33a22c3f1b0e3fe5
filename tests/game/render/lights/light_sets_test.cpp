// The evaluation of light sets into their output blocks.
#include <cmath>

#include "game/framework/math/math_colour.h"
#include "game/render/lights/light_environment.h"
#include "game/render/lights/light_sets.h"
#include "light_fixture.h"

namespace game::render::light_testing {
namespace {

class LightSetsTest : public LightTest {
protected:
    LightSetsTest() {
        for (auto& g : env_->glare) g = 1.0f;
        // The camera far from every reference: no rim term.
        StoreFloat(view_.Address() + 1712, 100.0f);
    }
    GuestPtr<LightRecord> Coloured(uint8_t type, uint8_t lightClass, framework::Float4 rgb, float intensity = 1.0f,
                                   uint32_t level = 0) {
        GuestPtr<LightRecord> l = Light(type, lightClass, level);
        l->rgb = rgb;
        l->intensity = intensity;
        return l;
    }
    const LightOutputBlock& Out(uint32_t set) { return env_->outputs[set]; }
    void Evaluate(uint32_t set) { UpdateLightSets(env_, set); }
    void ClearOutputs() {
        std::memset(HostPtr(env_.Address() + offsetof(LightEnvironment, outputs)), 0, sizeof(env_->outputs));
    }
};

TEST_F(LightSetsTest, UpdateLightSetsVisitsTheSelectedSets) {
    const struct {
        uint32_t selector;
        uint32_t sets;
    } cases[] = {{3, 0x8}, {0x80000005, 0x5}, {0x80000000, 0}, {31, 0}, {20, 0}, {0x8000C000, 0xC000}};
    for (const auto& c : cases) {
        ClearOutputs();
        UpdateLightSets(env_, c.selector);
        for (uint32_t i = 0; i < 16; ++i)
            EXPECT_EQ(F(Out(i).tint.x), ((c.sets >> i) & 1) ? 1.0f : 0.0f) << std::hex << c.selector << " " << i;
    }
}

TEST_F(LightSetsTest, AmbientAndTintAverages) {
    LinkLightToSets(env_, Coloured(2, 6, {0.2f, 0.4f, 0.6f, 1.0f}), 1);
    LinkLightToSets(env_, Coloured(2, 6, {0.4f, 0.0f, 0.2f, 1.0f}), 1);
    LinkLightToSets(env_, Coloured(2, 5, {0.5f, 0.25f, 1.0f, 1.0f}), 1);
    Evaluate(0);
    EXPECT_FLOAT_EQ(F(Out(0).ambient.x), 0.3f);
    EXPECT_FLOAT_EQ(F(Out(0).ambient.y), 0.2f);
    EXPECT_FLOAT_EQ(F(Out(0).ambient.z), 0.4f);
    EXPECT_EQ(F(Out(0).ambient.w), 1.0f);
    EXPECT_EQ(F(Out(0).tint.x), 0.5f);
    EXPECT_EQ(F(Out(0).tint.y), 0.25f);
    EXPECT_EQ(F(Out(0).tint.z), 1.0f);
    EXPECT_EQ(F(Out(0).tint.w), 0.0f);
    // No ambient and no tint light: the defaults.
    Evaluate(1);
    EXPECT_EQ(F(Out(1).ambient.x), 0.3125f);
    EXPECT_EQ(F(Out(1).ambient.w), 1.0f);
    EXPECT_EQ(F(Out(1).tint.y), 1.0f);
}

TEST_F(LightSetsTest, AnInactiveOrLowerClassHeadIsPassedOver) {
    GuestPtr<LightRecord> high = Coloured(2, 7, {9, 9, 9, 1});
    high->flags = 0;  // the head is refreshed whatever its active bit
    high->intensity = 2.0f;
    LinkLightToSets(env_, high, 1);
    LinkLightToSets(env_, Coloured(2, 6, {0.5f, 0.5f, 0.5f, 1.0f}), 1);
    Evaluate(0);
    EXPECT_EQ(F(env_->heads[0]->strength1), 2.0f);
    EXPECT_EQ(F(Out(0).ambient.x), 0.5f);
}

TEST_F(LightSetsTest, GlareRaisesTheAmbientValue) {
    LinkLightToSets(env_, Coloured(2, 6, {0.5f, 0.25f, 0.25f, 1.0f}), 1);
    env_->glare[0] = 1.25f;
    Evaluate(0);
    GuestPtr<framework::Float4> hsv = Alloc(16), expected = Alloc(16);
    RgbToHsv(hsv, 0.5f, 0.25f, 0.25f, 1.0f);
    HsvToRgbaOverbright(expected, hsv->x, hsv->y, (F(hsv->z) + 1.25f) - 1.0f, hsv->w);
    EXPECT_FLOAT_EQ(F(Out(0).ambient.x), F(expected->x));
    EXPECT_FLOAT_EQ(F(Out(0).ambient.y), F(expected->y));
}

TEST_F(LightSetsTest, UnscaledLightsIgnoreFactorB) {
    GuestPtr<LightRecord> scaled = Coloured(2, 4, {1, 1, 1, 1}, 2.0f, 2);
    GuestPtr<LightRecord> unscaled = Coloured(2, 4, {1, 1, 1, 1}, 2.0f, 2);
    unscaled->unscaled = 1;
    LinkLightToSets(env_, scaled, 1);
    LinkLightToSets(env_, unscaled, 1);
    env_->factorA[0] = 0.5f;
    env_->factorB[0] = 0.25f;
    GuestPtr<LightLink> u = unscaled->linkRing, s = scaled->linkRing;
    Evaluate(0);
    EXPECT_EQ(F(u->strength1), 1.0f);
    EXPECT_EQ(F(s->strength1), 0.25f);
    EXPECT_EQ(F(s->strength0), 0.25f);  // the level copy was not 2 yet
    EXPECT_EQ(F(s->colour.x), 0.125f);
    EXPECT_EQ(F(s->colour.w), 1.0f);
    Evaluate(0);
    EXPECT_EQ(F(s->strength0), 0.0625f);  // level 2: the quarter factor
    EXPECT_EQ(F(u->strength0), 1.0f);
}

TEST_F(LightSetsTest, GetLightSetReference) {
    const struct {
        float w;
        bool divided;
    } cases[] = {{4.0f, true}, {1.0f, false}, {0.5f, false}, {NAN, false}};
    for (const auto& c : cases) {
        env_->references[5] = framework::Float4{2.0f, 4.0f, 8.0f, c.w};
        GuestPtr<framework::Float4> r = GetLightSetReference(env_, 0x80000020);
        if (c.divided) {
            EXPECT_EQ(r.Address(), env_.Address() + 1776);
            EXPECT_EQ(F(r->x), 0.5f);
            EXPECT_EQ(F(r->z), 2.0f);
            EXPECT_EQ(F(r->w), 1.0f);
        } else {
            EXPECT_EQ(r.Address(), env_.Address() + 1520 + 16 * 5) << c.w;
        }
    }
}

TEST_F(LightSetsTest, PointLightAttenuation) {
    GuestPtr<framework::Float4> at = Place(framework::Float4{1, 2, 3, 1}), dir = Alloc(16);
    // At the reference: I / k2, the direction straight down.
    EXPECT_EQ(AttenuatePointLight(at, at, 0, dir, 3.0f), 1.5f);
    EXPECT_EQ(F(dir->y), -1.0f);
    EXPECT_EQ(F(dir->w), 1.0f);
    // Two units away on curve 1 (a = 1, k2 = 1): 10 / 5.
    GuestPtr<framework::Float4> away = Place(framework::Float4{1, 4, 3, 1});
    EXPECT_EQ(AttenuatePointLight(away, at, 1, dir, 10.0f), 2.0f);
    EXPECT_EQ(F(dir->y), 1.0f);
    // Clamped to the attenuation maximum; a curve outside the table gives 0.
    EXPECT_EQ(AttenuatePointLight(at, at, 0, nullptr, 100.0f), 4.0f);
    EXPECT_EQ(AttenuatePointLight(at, at, 2, dir, 3.0f), 0.0f);
    EXPECT_EQ(AttenuatePointLight(at, at, 0xFFFFFFFF, dir, 3.0f), 0.0f);
}

TEST_F(LightSetsTest, SectorLightAttenuation) {
    GuestPtr<framework::Float4> centre = Place(framework::Float4{0, 0, 0, 1});
    const struct {
        float params[4];
        framework::Float4 reference;
        float inner, expected;
    } cases[] = {
        {{0.0f, 1.0f, 1.0f, 1.0f}, {0.25f, 7, 0, 1}, 0.5f, 1.0f},  // inside the inner part
        {{0.0f, 1.0f, 1.0f, 1.0f}, {0.75f, 0, 0, 1}, 0.5f, 0.5f},  // half way out
        {{0.0f, 2.0f, 1.0f, 1.0f}, {1.5f, 0, 0, 1}, 0.5f, 0.5f},   // radius x scales
        {{0.0f, 1.0f, 1.0f, 1.0f}, {3.0f, 0, 0, 1}, 0.5f, 0.0f},   // outside
        {{0.0f, 0.0f, 1.0f, 1.0f}, {0.25f, 0, 0, 1}, 0.5f, 0.0f},  // no extent
        {{0.0f, 1.0f, 0.0f, 1.0f}, {0.25f, 0, 0, 1}, 0.5f, 0.0f},
    };
    for (const auto& c : cases) {
        GuestAddress params = PlaceBytes(c.params, 16);
        for (uint32_t k = 0; k < 4; ++k) StoreFloat(params + 4 * k, c.params[k]);
        float a = AttenuateSectorLight(params, centre, Place(c.reference), c.inner);
        EXPECT_NEAR(a, c.expected, 1e-6f) << F(c.reference.x) << " " << c.params[1] << " " << c.params[2];
    }
}

TEST_F(LightSetsTest, FurtherLightsOfASlotMergeOrGoToTheBackColour) {
    // Both level 0; the second has half the strength and points 1/6 turn away.
    GuestPtr<LightRecord> a = Coloured(2, 2, {1, 0, 0, 1}, 2.0f), b = Coloured(2, 2, {0, 1, 0, 1}, 1.0f);
    GuestPtr<LightRecord> c = Coloured(2, 2, {0, 0, 1, 1}, 0.5f);
    a->direction = framework::Float4{1, 0, 0, 0};
    b->direction = framework::Float4{0.5f, 0.8660254f, 0, 0};
    c->direction = framework::Float4{-1, 0, 0, 0};
    for (auto l : {a, b, c}) LinkLightToSets(env_, l, 1);
    Evaluate(0);
    GuestPtr<LightLink> la = a->linkRing, lb = b->linkRing, lc = c->linkRing;
    EXPECT_EQ(env_->slots[0][0].link, la);
    EXPECT_EQ(la->merged, 0);
    EXPECT_EQ(lb->merged, 0x0100);
    EXPECT_EQ(lc->merged, 0);  // pointing away: back colour, not merged
    // The strength order: a, b, c.
    EXPECT_EQ(la->strengthNext, lb);
    EXPECT_EQ(lb->strengthNext, lc);
    // A scaled primary starts its fade at 0 and blends with the least factor.
    EXPECT_EQ(F(env_->slots[0][0].step) < 0.239f ? 0 : 1, 1);
    float step0 = 2.0f * 0.233f + 0.1f;
    EXPECT_FLOAT_EQ(F(env_->slots[0][0].fade), step0);
    // Slot colour: 0.1 of (red + u x green), u = 0.5 x sin(1/8 turn).
    float u = 0.5f * std::sin(3.14159265f / 4.0f);
    EXPECT_NEAR(F(Out(0).slotColour[0].x), 0.1f, 1e-6f);
    EXPECT_NEAR(F(Out(0).slotColour[0].y), 0.1f * u, 1e-5f);
    EXPECT_EQ(F(Out(0).slotColour[0].w), 0.0f);
}

TEST_F(LightSetsTest, AnUnscaledPrimaryTakesItsSlotAtOnce) {
    GuestPtr<LightRecord> a = Coloured(2, 2, {1, 1, 1, 1}, 2.0f);
    a->unscaled = 1;
    a->direction = framework::Float4{0, 0, 1, 0};
    LinkLightToSets(env_, a, 1);
    Evaluate(0);
    EXPECT_EQ(F(env_->slots[0][0].fade), 1.0f);
    EXPECT_NEAR(F(Out(0).slotDirection[0].z), 1.0f, 1e-6f);
    // Slots without lights move to the downward default.
    EXPECT_NEAR(F(Out(0).slotDirection[1].y), -1.0f, 1e-6f);
    EXPECT_EQ(F(Out(0).slotColour[1].x), 0.0f);
}

TEST_F(LightSetsTest, MainLightWrapsFreezesWhilePausedAndFollows) {
    GuestPtr<LightRecord> l = Coloured(2, 2, {1, 1, 1, 1}, 2.0f);
    l->direction = framework::Float4{0.70710678f, -0.70710678f, 0, 0};
    LinkLightToSets(env_, l, 2);
    Evaluate(1);
    const MainLightRecord& rec = env_->mainLights[1];
    EXPECT_NEAR(F(rec.elevation), -0.125f, 1e-6f);
    EXPECT_EQ(F(rec.turn), 0.5f);  // kept in (-0.5, 0.5]
    EXPECT_EQ(rec.link, l->linkRing);
    // Paused: the stored angles stay.
    GuestPtr<framework::TaskManager> manager = Alloc(sizeof(framework::TaskManager), 16);
    manager->pause = 1;
    Store32(framework::kMainTaskManagerWord, manager.Address());
    l->direction = framework::Float4{0, -1, 0.0001f, 0};
    Evaluate(1);
    EXPECT_NEAR(F(rec.elevation), -0.125f, 1e-6f);
    EXPECT_EQ(F(rec.turn), 0.5f);
    manager->pause = 0;
    Evaluate(1);
    EXPECT_NEAR(F(rec.elevation), -0.25f, 1e-3f);
    // Set 1 may raise the frame's largest facing level; the direction field
    // carries no NaN.
    EXPECT_FALSE(std::isnan(F(env_->mainDirections[1].x)));
}

// Angles in turns, as the evaluation measures them.
float Turns(float y, float x) { return static_cast<float>(std::atan2(y, x) / (2.0 * 3.14159265358979323846)); }
float CosTurns(float t) { return static_cast<float>(std::cos(t * 2.0 * 3.14159265358979323846)); }

// The main light's turn and elevation for a direction sum.
void ExpectMainAngles(const MainLightRecord& rec, float x, float y, float z) {
    EXPECT_NEAR(F(rec.turn), Turns(-z, -x), 1e-5f);
    float elevation = -std::fabs(Turns(-y, std::sqrt(x * x + z * z)));
    EXPECT_NEAR(F(rec.elevation), std::fmin(elevation, -0.01f), 1e-5f);
}

// The weight of a further collected light of relative weight x.
float CombineWeight(float x) { return x < 1.0f ? (CosTurns(x * 0.257f + 0.263f) + 1.0f) * 0.5f : x; }

TEST_F(LightSetsTest, TheWeakerMainLightTakesTheStrongestOnesYSign) {
    // First collected (strongest in I0) and strongest in main weight need not
    // be the same light: the first entry is never flipped.
    const struct {
        float mainWeight0, mainWeight1;
        framework::Float4 dir0, dir1;
        bool flipSecond;
    } cases[] = {
        {1.0f, 1.0f, {0.6f, -0.8f, 0, 0}, {0, 0.6f, 0.8f, 0}, true},    // second flipped down
        {1.0f, 1.0f, {0.6f, 0.8f, 0, 0}, {0, -0.6f, 0.8f, 0}, true},    // second flipped up
        {0.25f, 2.0f, {0.6f, -0.8f, 0, 0}, {0, 0.6f, 0.8f, 0}, false},  // the second is the strongest
    };
    uint32_t set = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(set);
        GuestPtr<LightRecord> a = Coloured(2, 2, {1, 1, 1, 1}, 2.0f), b = Coloured(2, 2, {1, 1, 1, 1}, 1.0f);
        a->direction = c.dir0;
        b->direction = c.dir1;
        a->mainWeight = c.mainWeight0;
        b->mainWeight = c.mainWeight1;
        LinkLightToSets(env_, a, 1u << set);
        LinkLightToSets(env_, b, 1u << set);
        Evaluate(set);
        const MainLightRecord& rec = env_->mainLights[set++];
        EXPECT_EQ(rec.link, a->linkRing);  // the first collected
        float w0 = 2.0f * c.mainWeight0, w1 = 1.0f * c.mainWeight1;
        framework::Float4 d0 = c.dir0, d1 = c.dir1;
        float y1 = F(d1.y);
        if (c.flipSecond) y1 = F(d0.y) < 0.0f ? -std::fabs(y1) : std::fabs(y1);
        // The second light's weight against the largest.
        float x = CombineWeight(w1 / std::fmax(w0, w1));
        ExpectMainAngles(rec, F(d0.x) + x * F(d1.x), F(d0.y) + x * y1, F(d0.z) + x * F(d1.z));
    }
}

TEST_F(LightSetsTest, AnUnscaledPointLightOfLevelTwoRestartsTheMainLight) {
    env_->references[0] = framework::Float4{0, 0, 0, 1};
    env_->mainFades[0] = 0.5f;
    env_->mainDirections[0] = framework::Float4{0, 0, 0, 0};
    // Strength order: before (8), point (4), unscaled (3), after (2).
    GuestPtr<LightRecord> before = Coloured(2, 2, {1, 1, 1, 1}, 8.0f);
    before->direction = framework::Float4{-1, 0, 0, 0};
    GuestPtr<LightRecord> point = Coloured(8, 4, {1, 1, 1, 1}, 2.0f, 2);
    point->unscaled = 1;
    point->position = framework::Float4{0, -3, 4, 1};  // direction (0, -0.6, 0.8)
    point->currentRange = 4.0f;                        // curve 0: attenuation 4 / 2
    point->currentCurve = 0;
    GuestPtr<LightRecord> unscaled = Coloured(2, 2, {1, 1, 1, 1}, 3.0f);
    unscaled->unscaled = 1;
    unscaled->direction = framework::Float4{0.8f, -0.6f, 0, 0};
    GuestPtr<LightRecord> after = Coloured(2, 2, {1, 1, 1, 1}, 2.0f);
    after->direction = framework::Float4{1, 0, 0, 0};
    for (auto l : {before, point, unscaled, after}) LinkLightToSets(env_, l, 1);
    Evaluate(0);
    const MainLightRecord& rec = env_->mainLights[0];
    EXPECT_EQ(rec.link, point->linkRing);
    EXPECT_EQ(F(rec.fade), 1.0f);  // from a scaled to an unscaled light
    EXPECT_EQ(F(env_->mainFades[0]), 0.0f);
    // Only the point light and the later unscaled light count: weights 4 and 3.
    float x = CombineWeight(0.75f);
    ExpectMainAngles(rec, 0.8f * x, -0.6f - 0.6f * x, 0.8f);
    // The direction moves by the restart level (times the fade of 1).
    EXPECT_FLOAT_EQ(F(env_->mainDirections[0].w), 0.313f);
}

TEST_F(LightSetsTest, AKeyColourBelowFactorCOneIsSaturated) {
    const struct {
        float factorC;
        framework::Float4 rgb;
        float y, z;  // the key colour's green and blue against its red
    } cases[] = {
        {0.5f, {1.0f, 0.4f, 0.4f, 1}, 0.1f, 0.1f},      // saturation 0.6 -> 0.9
        {0.5f, {1.0f, 0.2f, 0.2f, 1}, 0.0f, 0.0f},      // 0.8 -> 1.0 at most
        {0.5f, {1.0f, 0.98f, 0.5f, 1}, 0.97f, 0.25f},   // green close, blue not: 0.5 -> 0.75
        {0.5f, {1.0f, 0.96f, 0.97f, 1}, 0.96f, 0.97f},  // red close to both: unchanged
    };
    uint32_t set = 0;  // one linkable set per case
    GuestPtr<LightRecord> first;
    for (const auto& c : cases) {
        SCOPED_TRACE(set);
        GuestPtr<LightRecord> key = Coloured(0, 0, {1, 1, 1, 1});
        key->flags = kLightActive;
        GuestPtr<LightRecord> slot = Coloured(2, 2, c.rgb, 1.0f);
        slot->unscaled = 1;
        slot->direction = framework::Float4{0, -0.6f, 0.8f, 0};
        LinkLightToSets(env_, key, 1u << set);
        LinkLightToSets(env_, slot, 1u << set);
        env_->factorC[set] = c.factorC;
        Evaluate(set++);
        if (!first) first = key;
        float red = F(key->rgb.x);
        ASSERT_GT(red, 0.0f);
        EXPECT_NEAR(F(key->rgb.y) / red, c.y, 1e-5f);
        EXPECT_NEAR(F(key->rgb.z) / red, c.z, 1e-5f);
        EXPECT_EQ(F(key->rgb.w), 1.0f);
    }
    // Factor C 1 leaves the first colour as its slot gives it.
    env_->factorC[0] = 1.0f;
    Evaluate(0);
    EXPECT_NEAR(F(first->rgb.y) / F(first->rgb.x), 0.4f, 1e-5f);
    EXPECT_NEAR(F(first->rgb.z) / F(first->rgb.x), 0.4f, 1e-5f);
}

TEST_F(LightSetsTest, LightsPointingAwayFromTheirSlotAddTheBackColourToTheAmbient) {
    // The back colour is kb x (cp x I1) x colour, added to the ambient by the
    // least blend factor (0.1: a scaled primary starts at fade 0).
    const struct {
        framework::Float4 dir;
        framework::Float4 rgb;
        float intensity;
        framework::Float4 added;
    } cases[] = {
        {{-1, 0, 0, 0}, {0, 0, 1, 1}, 0.5f, {0, 0, 0.025f, 0}},
        {{-0.6f, 0.8f, 0, 0}, {1, 0.5f, 0, 1}, 1.0f, {0.03f, 0.015f, 0, 0}},
        {{0.6f, 0.8f, 0, 0}, {1, 1, 1, 1}, 1.0f, {0, 0, 0, 0}},  // merged, not behind
    };
    uint32_t set = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(set);
        GuestPtr<LightRecord> primary = Coloured(2, 2, {1, 0, 0, 1}, 2.0f);
        primary->direction = framework::Float4{1, 0, 0, 0};
        GuestPtr<LightRecord> other = Coloured(2, 2, c.rgb, c.intensity);
        other->direction = c.dir;
        LinkLightToSets(env_, primary, 1u << set);
        LinkLightToSets(env_, other, 1u << set);
        Evaluate(set);
        // No ambient light: the default level G in every channel.
        EXPECT_FLOAT_EQ(F(Out(set).ambient.x), 0.3125f + F(c.added.x));
        EXPECT_FLOAT_EQ(F(Out(set).ambient.y), 0.3125f + F(c.added.y));
        EXPECT_FLOAT_EQ(F(Out(set).ambient.z), 0.3125f + F(c.added.z));
        EXPECT_EQ(F(Out(set).ambient.w), 1.0f);
        ++set;
    }
}

TEST_F(LightSetsTest, FixedKeyLight) {
    GuestPtr<LightRecord> key = Coloured(1, 1, {1, 1, 1, 1});
    key->param0 = 0.6f;
    key->currentLevel = 0;
    LinkLightToSets(env_, key, 1);
    Evaluate(0);
    EXPECT_FLOAT_EQ(F(Out(0).keyColour.x), 0.6f);
    EXPECT_FLOAT_EQ(F(Out(0).keyColour.z), 0.6f);
    EXPECT_EQ(F(Out(0).keyColour.w), 0.0f);
    EXPECT_NEAR(F(Out(0).keyDirection.x), 1.0f, 1e-6f);
    EXPECT_EQ(F(Out(0).keyDirection.w), 0.0f);
}

TEST_F(LightSetsTest, AClassZeroLightBecomesACameraRelativeKeyLight) {
    GuestPtr<LightRecord> key = Coloured(0, 0, {1, 1, 1, 1});
    key->flags = kLightActive;
    LinkLightToSets(env_, key, 1);
    Evaluate(0);
    EXPECT_EQ(key->lightClass, 1);
    EXPECT_EQ(key->type, 1);
    EXPECT_EQ(F(key->param0), 0.6f);
    EXPECT_EQ(key->level, 1u);
    EXPECT_EQ(key->currentLevel, 1u);
    EXPECT_EQ(key->keyLow, 0xFF);
    EXPECT_EQ(key->flags & kLightEnabled, kLightEnabled);
    EXPECT_EQ(F(key->rgb.w), 1.0f);
    EXPECT_EQ(env_->keyColours[0].x, Out(0).keyColour.x);
}

TEST_F(LightSetsTest, ExposureBands) {
    GuestPtr<LightRecord> key = Coloured(1, 1, {1, 1, 1, 1});
    key->param0 = 0.6f;
    LinkLightToSets(env_, key, 1);
    LinkLightToSets(env_, Coloured(2, 5, {0.5f, 0.5f, 0.5f, 1}), 1);
    // Within [x0, x1] nothing changes; C = 2 (x2 x C = 1) scales the key
    // colour by exactly 1, and C = 3 brightens as C = 2 does.
    const struct {
        float c, key;
        bool sameAsTwo;
    } cases[] = {{0.8f, 0.6f, false}, {1.0f, 0.6f, false}, {1.2f, 0.6f, false}, {2.0f, 0.6f, true}, {3.0f, 0.6f, true}};
    float tintAtTwo = 0.0f;
    for (const auto& c : cases) {
        env_->factorC[0] = c.c;
        Evaluate(0);
        EXPECT_FLOAT_EQ(F(Out(0).keyColour.x), c.key) << c.c;
        if (c.c == 2.0f) tintAtTwo = Out(0).tint.x;
        if (c.sameAsTwo) {
            EXPECT_EQ(F(Out(0).tint.x), tintAtTwo);
        } else {
            EXPECT_EQ(F(Out(0).tint.x), 0.5f);
        }
    }
    EXPECT_NE(tintAtTwo, 0.5f);
    // Darkening below x0 scales the key colour down.
    env_->factorC[0] = 0.5f;
    Evaluate(0);
    EXPECT_LT(F(Out(0).keyColour.x), 0.6f);
}

TEST_F(LightSetsTest, TheRimTermNeedsAMarkedSetNearTheCamera) {
    LinkLightToSets(env_, Coloured(2, 6, {0.25f, 0.25f, 0.5f, 1}), 1);
    GuestPtr<LightRecord> slot = Coloured(2, 2, {1, 1, 1, 1}, 1.0f);
    slot->unscaled = 1;
    slot->direction = framework::Float4{1, 0, 0, 0};
    LinkLightToSets(env_, slot, 1);
    Evaluate(0);
    framework::Float4 unmarked = Out(0).ambient;
    env_->markedSets = 1;  // marked, but 100 away
    Evaluate(0);
    EXPECT_EQ(F(Out(0).ambient.x), F(unmarked.x));
    StoreFloat(view_.Address() + 1712, 0.0f);  // now at the reference
    Evaluate(0);
    EXPECT_NE(F(Out(0).ambient.x), F(unmarked.x));
}

TEST_F(LightSetsTest, TheRimTermFadesBetweenOneAndTwoAway) {
    env_->references[0] = framework::Float4{0, 0, 0, 1};
    LinkLightToSets(env_, Coloured(2, 6, {0.25f, 0.25f, 0.5f, 1}), 1);
    GuestPtr<LightRecord> slot = Coloured(2, 2, {0.5f, 0.5f, 0.5f, 1}, 1.0f);
    slot->unscaled = 1;
    // The main direction then faces along the view: the facing value r0.
    slot->direction = framework::Float4{0, -0.6f, -0.8f, 0};
    LinkLightToSets(env_, slot, 1);
    const struct {
        float dist, t;
    } cases[] = {
        {0.5f, 0.373f},                         // before the fade start
        {1.0f, 0.373f},                         // at the fade start
        {1.5f, 0.373f * (1.0f - 0.5f * 0.9f)},  // half way: 1 - (d - r5) x r6
        {1.9f, 0.373f * (1.0f - 0.9f * 0.9f)},
    };
    GuestPtr<framework::Float4> hsv = Alloc(16), rim = Alloc(16), expected = Alloc(16), ambient = Alloc(16);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dist);
        env_->markedSets = 0;
        StoreFloat(view_.Address() + 1712, 100.0f);
        Evaluate(0);
        *ambient = Out(0).ambient;
        framework::Float4 slot0 = Out(0).slotColour[0];
        env_->markedSets = 1;
        StoreFloat(view_.Address() + 1712, c.dist);
        Evaluate(0);
        // The slot counts 0.2 times (1 - dot with the forward axis), halved;
        // the empty slots are black.
        *rim = framework::Float4{0.1f * F(slot0.x), 0.1f * F(slot0.y), 0.1f * F(slot0.z), 1.0f};
        float bRim = ColourBrightness(rim), bA = ColourBrightness(ambient);
        RgbToHsv(hsv, ambient->x, ambient->y, ambient->z, ambient->w);
        HsvToRgbaOverbright(expected, hsv->x, F(hsv->y) * (1.0f - c.t * 2.0f), F(hsv->z) * (1.0f + (bRim * c.t) / bA),
                            hsv->w);
        EXPECT_NEAR(F(Out(0).ambient.x), F(expected->x), 1e-5f);
        EXPECT_NEAR(F(Out(0).ambient.y), F(expected->y), 1e-5f);
        EXPECT_NEAR(F(Out(0).ambient.z), F(expected->z), 1e-5f);
        // Slots 0 and 1 lose value by t.
        EXPECT_NEAR(F(Out(0).slotColour[0].x), F(slot0.x) * (1.0f - c.t), 1e-5f);
    }
}

TEST_F(LightSetsTest, ZeroLengthDirectionsAndNaNColoursLeaveNoNaN) {
    GuestPtr<LightRecord> l = Coloured(2, 2, {NAN, 1, 1, 1}, 1.0f);
    l->direction = framework::Float4{0, 0, 0, 0};
    LinkLightToSets(env_, l, 1);
    LinkLightToSets(env_, Coloured(2, 5, {NAN, 0.5f, NAN, 1}), 1);
    for (int k = 0; k < 3; ++k) Evaluate(0);
    EXPECT_EQ(F(Out(0).tint.x), 0.197f);  // the colour fallback
    EXPECT_EQ(F(Out(0).tint.y), 0.5f);
    for (uint32_t off = 0; off < 192; off += 4) EXPECT_FALSE(std::isnan(LoadFloat(env_.Address() + 2304 + off))) << off;
}

}  // namespace
}  // namespace game::render::light_testing
