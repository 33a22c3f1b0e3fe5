#include "game/fight/records/fighter_constants.h"
#include "game/effects/fighters/fighter_points.h"

#include "game/fight/ground/ground.h"
#include "game/fight/ground/ground_contact.h"
#include "game/framework/math/math_native.h"
#include "game/records/fighter_record.h"
#include "game/sound/sound_requests.h"
#include "support/fake_routine.h"
#include "support/guest_fixture.h"
#include "support/sound_request_probe.h"

using namespace game::effects;
using game::fight::FighterRecord;
using game::framework::native::Load;
using game::framework::native::Store;
using game::framework::native::Vec4;
using guest::testing::FakeRoutine;
using namespace guest;
using game::framework::Matrix44;

namespace {

class FighterPointsTest : public guest::testing::GuestTest {
protected:
    FighterPointsTest() {
        f = game::fight::GetFighterRecord(1);
        f->fighterIndex = 1;
        StoreFloat(game::fight::kOneAddress, 1.0f);
        StoreFloat(kMidpointWeightAddress, 0.5f);
        for (uint32_t bank = 0; bank < 2; ++bank)
            for (int m = 0; m < 32; ++m) Place(bank, m, 100.0f * bank + m, 2.0f * m, -1.0f * m);
    }
    // Matrix m of a bank: identity rotation, translation (x, y, z).
    void Place(uint32_t bank, int m, float x, float y, float z) {
        GuestPtr<Matrix44> mat(f.Address() + game::fight::kFighterBoneSetRingOffset + (bank << 14) + 64u * m);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) mat->m[r][c] = r == c ? 1.0f : 0.0f;
        mat->m[3][0] = x, mat->m[3][1] = y, mat->m[3][2] = z;
    }
    Vec4 Point(int32_t id) {
        GuestPtr<Float4> out(Alloc(16));
        GetFighterPointPosition(f, id, out);
        return Load(*out);
    }
    GuestPtr<FighterRecord> f;
};

TEST_F(FighterPointsTest, PointIdsNameBonesTablePointsAndTheMidpoint) {
    struct Case {
        int32_t id;
        float x, y, z;
    } cases[] = {
        {0, 0, 0, 0},   {31, 31, 62, -31}, {50, 0, 0, 0},      {-1, 0, 0, 0},
        {267, 0, 0, 0}, {269, 0, 0, 0},    {268, 19, 38, -19},  // halfway between 21 and 17
    };
    for (const Case& c : cases) {
        const Vec4 p = Point(c.id);
        EXPECT_EQ(p.x, c.x) << c.id;
        EXPECT_EQ(p.y, c.y) << c.id;
        EXPECT_EQ(p.z, c.z) << c.id;
        EXPECT_EQ(p.w, 1.0f) << c.id;
    }
    // A bank other than 0 moves every matrix read.
    f->boneSetIndex = 1;
    EXPECT_EQ(Point(3).x, 103.0f);
    EXPECT_EQ(Point(268).x, 119.0f);
}

TEST_F(FighterPointsTest, TablePointsOffsetTheirBoneOrTheRoot) {
    // Point 32: offset (1, 2, 3) from bone 4, scaled by scale value 1 (2.0).
    GuestPtr<CharacterPointEntry> e = CharacterPointFor(32);
    Store(e->offset, Vec4{1.0f, 2.0f, 3.0f, 1.0f});
    e->bone = 4;
    e->scaleIndex = 1;
    f->poseState.lowerBodyScale = 2.0f;
    const Vec4 p = Point(32);
    EXPECT_EQ(p.x, 4.0f + 2.0f);
    EXPECT_EQ(p.y, 8.0f + 4.0f);
    EXPECT_EQ(p.z, -4.0f + 6.0f);
    // Point 44 is the last table point, 45 the first root-frame one: fighter
    // 1 reads the second column, placed by bone 0.
    Store(CharacterPointFor(44)->offset, Vec4{});
    CharacterPointFor(44)->bone = 7;
    EXPECT_EQ(Point(44).x, 7.0f);
    Store(RootFramePointFor(45)->fighter[0], Vec4{9.0f, 9.0f, 9.0f, 1.0f});
    Store(RootFramePointFor(45)->fighter[1], Vec4{1.0f, 2.0f, 3.0f, 1.0f});
    Place(0, 0, 10.0f, 0.0f, 0.0f);
    EXPECT_EQ(Point(45).x, 11.0f);
    EXPECT_EQ(Point(45).z, 3.0f);
}

TEST_F(FighterPointsTest, AttachmentPointsChooseRowColumnAndMatrix) {
    auto at = [&](int16_t selector, int32_t which) {
        f->colourB = selector;
        GuestPtr<Float4> out(Alloc(16));
        GetAttachmentPointPosition(f, out, which);
        return Load(*out);
    };
    for (uint32_t row = 0; row < 2; ++row)
        for (uint32_t col = 0; col < 33; ++col)
            Store(*AttachmentPointFor(row, col), Vec4{0.0f, static_cast<float>(row), static_cast<float>(col), 1.0f});
    EXPECT_EQ(at(5, 3).x, 24.0f);  // which 3 is which 1: matrix 24
    EXPECT_EQ(at(5, 3).y, 2.0f * 24 + 1.0f);
    EXPECT_EQ(at(40, 0).z, -23.0f + 32.0f);  // column 32
    EXPECT_EQ(at(11, 1).x, 31.0f);           // selector 11: matrix 31 for which 1
    EXPECT_EQ(at(11, 0).x, 23.0f);
    // A negative selector reads column 0 instead of before the table.
    EXPECT_EQ(at(-4, 0).z, -23.0f + 0.0f);
}

TEST_F(FighterPointsTest, TheGroundStateNeedsActiveGround) {
    auto record = game::fight::GroundContacts();
    record->rootSurfaceKind[1] = 6;
    game::fight::ClearGroundFlags();
    EXPECT_EQ(GetPlayerGroundState(record, f), 0);
    game::fight::Stage()->groundActiveFlag = 1;
    EXPECT_EQ(GetPlayerGroundState(record, f), 6);
    game::fight::Stage()->groundActiveFlag = 0;
}

TEST_F(FighterPointsTest, PositionalSound23PassesItsVariantAndLevel) {
    StoreFloat(kPositionalSound23LevelAddress, 0.7f);
    // Heard through the sound front-end's requests: code 23 at the level.
    guest::testing::SoundRequestProbe probe([this](uint32_t bytes) { return Alloc(bytes, 16); });
    probe.EchoSoundCodes(f->bodyNumber);
    EXPECT_EQ(PlayPositionalSound23(f, 2), 0u);
    std::vector<guest::testing::SoundRequestProbe::Named> heard = probe.Take();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].sound, 23);
    EXPECT_EQ(heard[0].volume, 0.7f);
    ProbeFighterPoint(f, 0);  // changes nothing
}

}  // namespace
