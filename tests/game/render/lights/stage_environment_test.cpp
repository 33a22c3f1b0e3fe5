// The stage environment: the distance cue, the override, the colours and the
// environment items as light records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "game/framework/fade.h"
#include "game/render/lights/light_environment.h"
#include "game/render/lights/light_records.h"
#include "game/render/lights/stage_environment.h"
#include "support/guest_fixture.h"
#include "support/log_capture.h"

namespace game::render {
namespace {

constexpr uint32_t kAllSets = 0x8000000Fu;

class StageEnvironmentTest : public guest::testing::GuestTest {
protected:
    StageEnvironmentTest() {
        render::PlaceLightEnvironment();
        env_ = render::LightEnvironmentPointer();
        render::InitLightEnvironment(env_);
        for (uint32_t t = 0; t < 11; ++t) Store16(render::kLightTypeClassTableAddress + 2 * t, 0xAB00 | (0x10 + t));
        render::AttachLightLinkPool(env_, Alloc(64 * 200, 16), 200);
        EnvironmentImageData& k = g_environmentImageData;
        k.rangeThreshold = 1.0f;
        k.rangeLower = 2.0f;
        k.rangeUpper = 5000.0f;
        k.strengthScale = 64.0f;
        k.colourReduction = 1.0f;
        record_ = GuestPtr<EnvironmentRecord>(Alloc(sizeof(EnvironmentRecord), 16));
        r().mode = 2;
        r().cueFlag = uint16_t{1};
        r().cueColour = framework::Float4{0.25f, 0.5f, 0.75f, 0.125f};
        r().firstRange = 10.0f;
        r().secondRange = 9000.0f;
        r().firstStrength = 0.25f;
        r().secondStrength = 1.5f;
        r().colourValues[0] = 0.5f;
        r().colourValues[1] = 0.0f;
        r().colourValues[2] = 0.75f;
        SetOverride({0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f});
        StageEnvironment()->state.colourValues[3] = 1.0f;
    }
    ~StageEnvironmentTest() override { g_environmentImageData = {}; }

    EnvironmentRecord& r() { return *record_; }
    void SetOverride(std::initializer_list<float> values) {
        GuestAddress entry = Alloc(28, 4);
        uint32_t i = 0;
        for (float v : values) StoreFloat(entry + 4 * i++, v);
        StoreEnvironmentOverride(entry);
    }
    EnvironmentItem& Item(uint32_t i, uint8_t kind, uint32_t mask = kAllSets) {
        EnvironmentItem& item = r().items[i];
        item.kind = kind;
        item.layerMask = mask;
        if (r().itemCount < i + 1) r().itemCount = static_cast<uint8_t>(i + 1);
        return item;
    }
    void Apply() { ApplyStageEnvironment(record_.Address(), 0.0f, 0.0f); }
    std::vector<GuestAddress> Lights() {
        std::vector<GuestAddress> out;
        for (GuestPtr<LightRecord> l = env_->firstLight; l && out.size() < 100; l = l->next) out.push_back(l.Address());
        return out;
    }
    GuestAddress Pool(uint32_t i) {
        return kStageEnvironmentPage + offsetof(StageEnvironmentPage, pool) + i * sizeof(LightRecord);
    }

    GuestPtr<LightEnvironment> env_;
    GuestPtr<EnvironmentRecord> record_;
};

TEST_F(StageEnvironmentTest, ARecordNotInMode2OnlySetsTheFloatSlots) {
    r().mode = 1;
    Item(0, 5);
    for (uint32_t s = 0; s < 16; ++s) env_->factorB[s] = 0.5f;
    env_->fogEnable = 7u;
    Apply();
    EXPECT_EQ(env_->factorB[0], 1.0f);
    EXPECT_EQ(env_->factorB[1], 1.0f);
    EXPECT_EQ(env_->factorB[2], 1.0f);
    EXPECT_EQ(env_->factorB[3], 0.5f);
    EXPECT_EQ(env_->fogEnable, 7u);
    EXPECT_TRUE(Lights().empty());
    EXPECT_EQ(StageEnvironment()->state.current.Address(),
              kStageEnvironmentPage + offsetof(StageEnvironmentPage, defaultRecord));
}

TEST_F(StageEnvironmentTest, TheRecordsOwnCueWithANeutralOverride) {
    Apply();
    EXPECT_EQ(env_->fogEnable, 1u);
    EXPECT_EQ(env_->fogNear, 10.0f);
    EXPECT_EQ(env_->fogFar, 5000.0f);  // lowered to the upper limit
    EXPECT_EQ(env_->fogNearFraction, 0.25f);
    EXPECT_EQ(env_->fogFarFraction, 1.0f);  // 1.5 is stored as 1.0
    EXPECT_EQ(env_->fogNearScaled, 16.0f);
    EXPECT_EQ(env_->fogFarScaled, 64.0f);
    EXPECT_EQ(env_->fogColour.w, 0.125f);
    const EnvironmentConstants& k = StageEnvironment()->constants;
    EXPECT_EQ(k.flagWord, 0x00010000u);
    EXPECT_EQ(k.firstRange, 10.0f);
    EXPECT_EQ(k.secondRange, 9000.0f);
    EXPECT_EQ(k.firstStrengthComplement, 0.75f);
    EXPECT_EQ(k.secondStrengthComplement, -0.5f);
    EXPECT_EQ(k.cueColour[2], 0.75f);
}

TEST_F(StageEnvironmentTest, AnOverrideThatDiffersInOneValueReplacesThemAll) {
    const float neutral[7] = {0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    for (int changed = 0; changed < 7; ++changed) {
        float values[7];
        std::memcpy(values, neutral, sizeof values);
        values[changed] = changed == 0 || changed == 2 ? 300.0f : 0.5f;
        SetOverride({values[0], values[1], values[2], values[3], values[4], values[5], values[6]});
        Apply();
        EXPECT_EQ(env_->fogNear, std::max(values[0], 2.0f)) << changed;
        EXPECT_EQ(env_->fogNearFraction, values[1]) << changed;
        EXPECT_EQ(env_->fogFar, std::max(values[2], 2.0f)) << changed;
        EXPECT_EQ(env_->fogFarFraction, values[3]) << changed;
        EXPECT_EQ(env_->fogColour.x, values[4]) << changed;
        EXPECT_EQ(env_->fogColour.w, 1.0f) << changed;
        const EnvironmentConstants& k = StageEnvironment()->constants;
        EXPECT_EQ(k.firstStrengthComplement, values[1]) << changed;  // the override's, unchanged
        EXPECT_EQ(k.cueColour[0], values[4]) << changed;
    }
    SetOverride({0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, std::nanf("")});  // not a number: never neutral
    Apply();
    EXPECT_EQ(env_->fogNear, 2.0f);
}

TEST_F(StageEnvironmentTest, RangesBelowTheThresholdLoseTheFlagInPlace) {
    r().firstRange = 0.5f;
    r().secondRange = 0.25f;
    env_->fogEnable = 1u;
    Apply();
    EXPECT_EQ(r().cueFlag, 0);
    EXPECT_EQ(env_->fogEnable, 0u);
    EXPECT_EQ(StageEnvironment()->constants.flagWord, 0u);
    env_->fogEnable = 1u;
    Apply();  // the flag-0 path: only the colour and the enable word
    EXPECT_EQ(env_->fogEnable, 0u);
    EXPECT_EQ(env_->fogColour.x, 0.25f);
    // One range at the threshold is enough for the cue; a NaN counts as not below.
    r().cueFlag = uint16_t{1};
    r().firstRange = std::nanf("");
    Apply();
    EXPECT_EQ(env_->fogEnable, 1u);
}

TEST_F(StageEnvironmentTest, StrengthsAreClamped) {
    const struct { float in, out; } cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}};
    for (const auto& c : cases) {
        SetDistanceCueNearStrength(env_.Address(), c.in);
        SetDistanceCueFarStrength(env_.Address(), c.in);
        EXPECT_EQ(env_->fogNearFraction, c.out) << c.in;
        EXPECT_EQ(env_->fogFarFraction, c.out) << c.in;
        EXPECT_EQ(env_->fogFarScaled, c.out * 64.0f) << c.in;
    }
}

TEST_F(StageEnvironmentTest, TheColourGoesToTheFade) {
    Apply();
    const framework::Float4& c = *GuestPtr<framework::Float4>(framework::kFadeEnvironmentColourAddress);
    // Hue 0.5, saturation 0, value 0.75: grey.
    EXPECT_FLOAT_EQ(c.x, 0.75f);
    EXPECT_FLOAT_EQ(c.y, 0.75f);
    EXPECT_FLOAT_EQ(c.z, 0.75f);
    EXPECT_EQ(c.w, 1.0f);
    EXPECT_EQ(StageEnvironment()->constants.colourValues[0], 0.5f);
    EXPECT_EQ(StageEnvironment()->constants.colourValues[2], 0.75f);
}

TEST_F(StageEnvironmentTest, ARecordWithNoItemsClearsTheSetsAndRebuildsThePool) {
    GuestPtr<LightRecord> stray(Alloc(sizeof(LightRecord), 16));
    render::ClearLightRecord(stray);
    render::LinkLightToSets(env_, stray, kAllSets);
    ASSERT_EQ(Lights().size(), 1u);
    Apply();
    EXPECT_TRUE(Lights().empty());
    EXPECT_EQ(StageEnvironment()->freeHead.Address(), Pool(0));
    EXPECT_EQ(Load32(Pool(0)), Pool(1));
    EXPECT_EQ(Load32(Pool(31)), 0u);
    EXPECT_EQ(env_->factorB[2], 1.0f);
}

TEST_F(StageEnvironmentTest, ItemsBecomeLightsLastFirst) {
    EnvironmentItem& a = Item(0, 5, 0x80000001u);
    std::strcpy(a.name, "AMBIENT");
    a.v[2] = 0x3F000000u;  // 0.5
    a.w[0] = 3.0f;
    a.byteA = 1;
    a.valueE = 0.375f;
    a.pairP[0] = 11u;
    Item(1, 5, 0x80000001u);  // a second primary kind 5: the first in the record is remembered
    EnvironmentItem& b = Item(2, 2, 0x80000002u);
    b.orderWord = 0x12345u;  // not remembered; the flag word is the whole order word
    Item(3, 0);
    Item(4, 10);
    Apply();
    std::vector<GuestAddress> lights = Lights();
    ASSERT_EQ(lights.size(), 5u);
    EXPECT_EQ(lights[0], Pool(4));  // the first item was taken last: the newest light
    GuestPtr<LightRecord> l(Pool(4));
    EXPECT_STREQ(l->name, "AMBIENT");
    EXPECT_EQ(l->type, 5);
    EXPECT_EQ(l->lightClass, 0x15);
    EXPECT_EQ(l->baseColour.z, 0.5f);
    EXPECT_EQ(l->basePosition.x, 3.0f);
    EXPECT_EQ(l->basePosition.w, 1.0f);
    EXPECT_EQ(l->animationKind, 1);
    EXPECT_EQ(l->amplitude, 0.375f);
    EXPECT_EQ(l->curve, 11u);
    EXPECT_EQ(l->intensityScale, 1.0f);
    EXPECT_EQ(l->flags & render::kLightEnabled, render::kLightEnabled);
    const EnvironmentRemembered& m = StageEnvironment()->remembered;
    EXPECT_EQ(m.kind5Primary, Pool(4));
    EXPECT_EQ(m.kind5PrimaryMask, 0x80000001u);
    EXPECT_EQ(GetEnvironmentKind5Item(kEnvironmentRememberedAddress, 0), Pool(4));
    EXPECT_EQ(m.kind2Primary, 0u);
    EXPECT_EQ(m.kind2Secondary, 0u);
    EXPECT_EQ(GuestPtr<LightRecord>(Pool(2))->level, 0x12345u);
    // Kinds 0 and 10: only the common fields, registered all the same.
    EXPECT_EQ(GuestPtr<LightRecord>(Pool(0))->type, 10);
    EXPECT_EQ(GuestPtr<LightRecord>(Pool(0))->flags & render::kLightEnabled, 0);
    EXPECT_EQ(GuestPtr<LightRecord>(Pool(1))->type, 0);
}

TEST_F(StageEnvironmentTest, KindSetUpsAndTheGetters) {
    EnvironmentItem& one = Item(0, 1);
    one.firstAngle = 1.75f;
    one.secondAngle = -0.25f;
    one.valueF = 0.5f;
    EnvironmentItem& six = Item(1, 6, 0x80000004u);
    std::memcpy(&six.valueF, "\x03\x00", 2);
    EnvironmentItem& two = Item(2, 2, 0x80000001u);
    two.orderByte = 4;
    two.flagByte = 9;
    EnvironmentItem& eight = Item(3, 8);
    eight.orderWord = 0x1FFu;
    eight.valueG = 0x40400000u;  // 3.0
    Apply();
    GuestPtr<LightRecord> l1(Pool(3));
    EXPECT_EQ(l1->type, 1);
    EXPECT_EQ(l1->keyLow, 255);
    EXPECT_EQ(l1->level, 0u);
    EXPECT_EQ(l1->pitch, 0.75f);
    EXPECT_EQ(l1->yaw, -0.25f);
    EXPECT_EQ(l1->param0, 0.5f);
    GuestPtr<LightRecord> l6(Pool(2));
    EXPECT_EQ(l6->type, 6);
    EXPECT_EQ(l6->directionMode, 3);  // the byte at 80
    EXPECT_EQ(Load8(Pool(2) + offsetof(LightRecord, param0)), 1);
    EXPECT_EQ(Load8(Pool(2) + offsetof(LightRecord, param0) + 1), 0);
    GuestPtr<LightRecord> l2(Pool(1));
    EXPECT_EQ(l2->keyLow, 128);
    EXPECT_EQ(l2->directionMode, 4);
    EXPECT_EQ(l2->level, 0u);  // the order word, 0
    GuestPtr<LightRecord> l8(Pool(0));
    EXPECT_EQ(l8->level, 0xFFu);
    EXPECT_EQ(l8->directionMode, 2);
    EXPECT_EQ(l8->typeFloat64, 3.0f);
    // Kind 2 with set 0 alone is primary, kind 6 with another set secondary.
    EXPECT_EQ(GetEnvironmentKind2Item(kEnvironmentRememberedAddress, 0), Pool(1));
    EXPECT_EQ(GetEnvironmentKind2Item(kEnvironmentRememberedAddress, 1), Pool(2));
    EXPECT_EQ(GetEnvironmentKind2Item(kEnvironmentRememberedAddress, 7), Pool(1));
}

TEST_F(StageEnvironmentTest, AKind9ItemTakesTwoLightsTheSecondRegisteredFirst) {
    EnvironmentItem& nine = Item(0, 9);
    nine.valueG = 0x3F400000u;  // 0.75
    Apply();
    std::vector<GuestAddress> lights = Lights();
    ASSERT_EQ(lights.size(), 2u);
    EXPECT_EQ(lights[0], Pool(0));  // registered last: the newest
    EXPECT_EQ(lights[1], Pool(1));
    EXPECT_EQ(GuestPtr<LightRecord>(Pool(0))->type, 9);
    EXPECT_EQ(GuestPtr<LightRecord>(Pool(1))->type, 10);
    EXPECT_EQ(GuestPtr<LightRecord>(Pool(0))->typeFloat64, 0.75f);
    // Built again, the second record starts clear like the first (it still
    // held the pool's word and the last build's links).
    Apply();
    Apply();
    EXPECT_EQ(Lights().size(), 2u);
    EXPECT_EQ(GuestPtr<LightRecord>(Pool(1))->sets, GuestPtr<LightRecord>(Pool(0))->sets);
}

// The item count is a byte, but only 32 items fit before the colour values;
// and a pool run empty (kind 9 takes two) takes no more descriptors, logged
// once (the console read the colours as items and wrote through address 0).
TEST_F(StageEnvironmentTest, AtMost32ItemsAndNoDescriptorPastThePool) {
    for (uint32_t i = 0; i < 32; ++i) Item(i, 4);
    r().itemCount = 255;
    guest::testing::LogCapture log("io");
    Apply();
    EXPECT_EQ(Lights().size(), 32u);
    EXPECT_EQ(r().colourValues[0], 0.5f);
    EXPECT_FALSE(log.Lines().empty());

    for (uint32_t i = 0; i < 32; ++i) Item(i, 9);
    r().itemCount = 32;
    guest::testing::LogCapture pool("io");
    Apply();
    EXPECT_EQ(Lights().size(), 32u);  // sixteen pairs
    EXPECT_EQ(pool.Lines().size(), 1u);
    EXPECT_EQ(StageEnvironment()->freeHead.Address(), 0u);
}

TEST_F(StageEnvironmentTest, TheEntryFormAndTheReset) {
    Item(0, 4);
    ApplyStageEnvironmentEntry(0xDEADu, record_.Address());
    EXPECT_EQ(Lights().size(), 1u);
    StageEnvironment()->state.current = record_;
    ResetStageEnvironment();
    EXPECT_EQ(StageEnvironment()->state.current.Address(),
              kStageEnvironmentPage + offsetof(StageEnvironmentPage, defaultRecord));
}

}  // namespace
}  // namespace game::render
