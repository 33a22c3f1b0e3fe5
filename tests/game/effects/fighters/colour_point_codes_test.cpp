// Colour codes in hue, saturation, value and alpha form, and the positions of
// a fighter's point codes.
#include <gtest/gtest.h>

#include <cstring>

#include "../spawned/spawned_fixture.h"
#include "game/effects/fighters/fighter_point_codes.h"
#include "game/effects/spawned/spawned_factories.h"
#include "game/effects/spawned/spawned_objects.h"
#include "game/effects/spawned/spawned_records.h"
#include "game/fight/ground/ground.h"
#include "game/fight/objects/object_control.h"
#include "game/framework/math/math_routines.h"
#include "game/records/fighter_record.h"
#include "support/guest_fixture.h"

namespace game::effects {
namespace {

using fight::FighterRecord;
using framework::Float4;

class ColourPointTest : public guest::testing::GuestTest {
protected:
    ColourPointTest() {
        image_.Install([this](uint32_t size) { return Alloc(size, 16); });
        // Entry 0 pure red, entry 44 green at half alpha, entry 63 blue.
        SetEntry(0, {1.0f, 0.0f, 0.0f, 1.0f});
        SetEntry(44, {0.0f, 1.0f, 0.0f, 0.5f});
        SetEntry(63, {0.0f, 0.0f, 1.0f, 0.25f});
        out_ = GuestPtr<Float4>(Alloc(16, 16));
        Fill(out_, -9.0f);
        for (int i = 0; i < 2; ++i) {
            fighter_[i] = GuestPtr<FighterRecord>(Alloc(sizeof(FighterRecord), 16));
            bones_[i] = Alloc(64 * 40, 16);
            fighter_[i]->boneMatrices = bones_[i];
            // Bone b of fighter i: an axis-aligned frame scaled by 2 at (100 i + b, 10 + b, 20 + b).
            for (uint32_t b = 0; b < 40; ++b) {
                GuestPtr<framework::Matrix44> m(bones_[i] + 64 * b);
                std::memset(HostPtr(m.Address()), 0, 64);
                StoreFloat(m.Address() + 0, 2.0f), StoreFloat(m.Address() + 20, 2.0f);
                StoreFloat(m.Address() + 40, 2.0f), StoreFloat(m.Address() + 60, 1.0f);
                StoreFloat(m.Address() + 48, 100.0f * i + b);
                StoreFloat(m.Address() + 52, 10.0f + b);
                StoreFloat(m.Address() + 56, 20.0f + b);
            }
        }
        fighter_[0]->opponent = fighter_[1];
        fighter_[1]->opponent = fighter_[0];
        fight::ObjectControl()->currentAnchor = 0;
    }
    ~ColourPointTest() override {
        g_spawnedImageData = {};
        fight::g_objectImageData = {};
    }

    void SetEntry(uint32_t i, Float4 c) { *GuestPtr<Float4>(image_.colours + 16 * i) = c; }
    static void Fill(GuestPtr<Float4> v, float f) { *v = Float4{f, f, f, f}; }
    static void ExpectVec(GuestPtr<Float4> v, float x, float y, float z, float w) {
        EXPECT_FLOAT_EQ(v->x, x);
        EXPECT_FLOAT_EQ(v->y, y);
        EXPECT_FLOAT_EQ(v->z, z);
        EXPECT_FLOAT_EQ(v->w, w);
    }
    GuestAddress Origin(int i, uint32_t b) { return bones_[i] + 64 * b + 48; }

    testing::SpawnedImage image_;
    GuestPtr<Float4> out_;
    GuestPtr<FighterRecord> fighter_[2];
    GuestAddress bones_[2] = {};
};

// ---- colour codes ------------------------------------------------------------------------------------

TEST_F(ColourPointTest, TableCodesConvertTheirEntry) {
    // A negative code: entry 0, result 1 - code; with a null output nothing is written.
    EXPECT_EQ(ColourCodeToHsva({}, -3, {}, {}), 4);
    EXPECT_EQ(ColourCodeToHsva(out_, -3, {}, {}), 4);
    ExpectVec(out_, 0.0f, 1.0f, 1.0f, 1.0f);
    // Code 300: entry 44, green (two sextants round), half alpha.
    EXPECT_EQ(ColourCodeToHsva(out_, 300, {}, {}), -1);
    ExpectVec(out_, 2.0f, 1.0f, 1.0f, 0.5f);
    EXPECT_EQ(ColourCodeToHsva(out_, 256 + 63, {}, {}), -1);
    ExpectVec(out_, 4.0f, 1.0f, 1.0f, 0.25f);
}

TEST_F(ColourPointTest, ACodePastTheTableTakesEntryZero) {
    const int32_t past = 256 + static_cast<int32_t>(testing::kTestColourCount);
    for (int32_t code : {past, 0x7FFFFFFF}) {
        Fill(out_, -9.0f);
        EXPECT_EQ(ColourCodeToHsva(out_, code, {}, {}), -1) << code;
        ExpectVec(out_, 0.0f, 1.0f, 1.0f, 1.0f);
    }
    // Without a table the output stays as it was.
    g_spawnedImageData.colourTable = 0, g_spawnedImageData.colourCount = 0;
    Fill(out_, -9.0f);
    EXPECT_EQ(ColourCodeToHsva(out_, 300, {}, {}), -1);
    EXPECT_EQ(ColourCodeToHsva(out_, -1, {}, {}), 2);
    ExpectVec(out_, -9.0f, -9.0f, -9.0f, -9.0f);
}

TEST_F(ColourPointTest, CodesBelow256ChangeTheBase) {
    GuestPtr<Float4> base(Alloc(16, 16));
    *base = Float4{0.3f, 0.5f, 0.6f, 0.7f};
    fighter_[0]->characterId = 3;  // hue 0.3 in the fixture's table
    struct Case {
        int32_t code;
        bool withBase;
        bool withOwner;
        Float4 expected;
    } cases[] = {
        {0, false, false, {0.0f, 1.0f, 1.0f, 1.0f}},
        {96, true, false, {0.5f, 0.5f, 0.6f, 0.7f}},    // 96 hue steps of 1/192
        {192, false, false, {0.0f, 0.0f, 1.0f, 1.0f}},  // white
        {193, true, false, {0.3f, 0.0f, 0.6f, 0.7f}},
        {255, false, false, {0.0f, 1.0f, 1.0f, 1.0f}},  // no owner: the base hue
        {255, true, false, {0.3f, 0.5f, 0.6f, 0.7f}},
        {255, false, true, {0.3f, 1.0f, 1.0f, 1.0f}},  // the owner's character hue
        {200, true, true, {0.3f, 0.5f, 0.6f, 0.7f}},   // unchanged
    };
    for (const Case& c : cases) {
        Fill(out_, -9.0f);
        EXPECT_EQ(ColourCodeToHsva(out_, c.code, c.withBase ? base : GuestPtr<Float4>(),
                                   c.withOwner ? fighter_[0] : GuestPtr<FighterRecord>()),
                  -1)
            << c.code;
        EXPECT_NEAR(out_->x, c.expected.x, 1e-6f) << c.code;
        EXPECT_FLOAT_EQ(out_->y, c.expected.y) << c.code;
        EXPECT_FLOAT_EQ(out_->z, c.expected.z) << c.code;
        EXPECT_FLOAT_EQ(out_->w, c.expected.w) << c.code;
    }
    // A character id past the hue table keeps the hue.
    fighter_[0]->characterId = 40;
    EXPECT_EQ(ColourCodeToHsva(out_, 255, base, fighter_[0]), -1);
    EXPECT_FLOAT_EQ(out_->x, 0.3f);
    EXPECT_EQ(ColourCodeToHsva({}, 12, base, fighter_[0]), -1);
}

// ---- point codes -------------------------------------------------------------------------------------

TEST_F(ColourPointTest, BoneOriginsAndTheSpecialRecord) {
    // Special point tables: colour number 2, point set 5; record 1 is (1, 2, 3).
    const GuestAddress records = Alloc(32 * 2, 16);
    std::memset(HostPtr(records), 0, 64);
    StoreFloat(records + 32, 1.0f), StoreFloat(records + 36, 2.0f), StoreFloat(records + 40, 3.0f);
    StoreFloat(records + 44, 7.0f);  // the record's width: not a coordinate
    const GuestAddress index = Alloc(2 * 60 * 3, 16);
    std::memset(HostPtr(index), 0xFF, 2 * 60 * 3);
    Store16(index + 2 * (2 * 60 + 0 * 12 + 5), 1);  // row 0: point 21
    Store16(index + 2 * (2 * 60 + 1 * 12 + 5), 1);  // row 1: points 22..29
    SpawnedImageData& d = g_spawnedImageData;
    d.specialPointRecords = records, d.specialPointRecordCount = 2;
    d.specialPointIndex = index, d.specialPointColourCount = 3;
    fighter_[0]->colourB = 2;
    fighter_[0]->itemKind = 5;

    EXPECT_EQ(GetFighterPointCodePosition(out_, 0x0015, fighter_[0]), 0u);
    ExpectVec(out_, 23.0f, 33.0f, 43.0f, 1.0f);  // the origin of bone 23
    EXPECT_EQ(GetFighterPointCodePosition(out_, 0x1015, fighter_[0]), 0u);
    ExpectVec(out_, 25.0f, 37.0f, 49.0f, 1.0f);  // (1, 2, 3) in bone 23's frame
    GetFighterPointCodePosition(out_, 0x8016, fighter_[0]);
    ExpectVec(out_, 26.0f, 38.0f, 50.0f, 1.0f);  // row 1, bone 24
    GetFighterPointCodePosition(out_, 0x0000, fighter_[0]);
    ExpectVec(out_, 2.0f, 12.0f, 22.0f, 1.0f);
    // A point set or colour number outside the index writes nothing.
    for (auto [colour, set] : {std::pair{3, 5}, std::pair{-1, 5}, std::pair{2, 12}, std::pair{2, -1}}) {
        fighter_[0]->colourB = static_cast<int16_t>(colour);
        fighter_[0]->itemKind = static_cast<int16_t>(set);
        Fill(out_, -9.0f);
        EXPECT_EQ(GetFighterPointCodePosition(out_, 0x1015, fighter_[0]), 0u);
        EXPECT_FLOAT_EQ(out_->x, -9.0f) << colour << " " << set;
    }
}

TEST_F(ColourPointTest, TableBonesMidpointGroundAndAnchor) {
    for (uint32_t i = 0; i < 4; ++i) fight::g_objectImageData.specialPoints[i] = 30 + 2 * i;
    g_spawnedImageData.polarScaleU = 0.25f;  // MidFactor
    GetFighterPointCodePosition(out_, 33, fighter_[0]);
    ExpectVec(out_, 36.0f, 46.0f, 56.0f, 1.0f);
    // Point 34: a quarter of the way from this fighter's bone 1 to the opponent's.
    GetFighterPointCodePosition(out_, 34, fighter_[0]);
    ExpectVec(out_, 26.0f, 11.0f, 21.0f, 1.0f);
    // Point 37: bone 14 on the ground.
    StoreFloat(Origin(0, 14) + 4, 500.0f);
    GetFighterPointCodePosition(out_, 37, fighter_[0]);
    const float ground = fight::GetGroundPlane(14.0f, 34.0f, GuestPtr<Float4>(), 0, 0);
    ExpectVec(out_, 14.0f, ground, 34.0f, 1.0f);
    // Points 36 and from 38 on write nothing; 35 answers the current anchor.
    for (int32_t code : {36, 38, 0xFFF, 35}) {
        Fill(out_, -9.0f);
        EXPECT_EQ(GetFighterPointCodePosition(out_, code, fighter_[0]), 0u) << code;
        EXPECT_FLOAT_EQ(out_->x, -9.0f) << code;
    }
    fight::ObjectControl()->currentAnchor = 0x20001230u;
    EXPECT_EQ(GetFighterPointCodePosition(out_, 35, fighter_[0]), 0x20001230u);
    EXPECT_EQ(GetFighterPointCodePosition({}, 35, fighter_[0]), 0x20001230u);
    EXPECT_FLOAT_EQ(out_->x, -9.0f);
}

TEST_F(ColourPointTest, ANullOutputOrAFighterWithoutBonesWritesNothing) {
    for (int32_t code : {0, 0x15, 0x1015, 30, 34, 37}) {
        EXPECT_EQ(GetFighterPointCodePosition({}, code, fighter_[0]), 0u) << code;
    }
    fighter_[1]->boneMatrices = 0;
    for (int32_t code : {0, 0x15, 0x1015, 30, 34, 37}) {
        Fill(out_, -9.0f);
        EXPECT_EQ(GetFighterPointCodePosition(out_, code, fighter_[1]), 0u) << code;
        EXPECT_FLOAT_EQ(out_->x, -9.0f) << code;
    }
    // This fighter has bones, its opponent none: no midpoint.
    GetFighterPointCodePosition(out_, 34, fighter_[0]);
    EXPECT_FLOAT_EQ(out_->x, -9.0f);
}

}  // namespace
}  // namespace game::effects
