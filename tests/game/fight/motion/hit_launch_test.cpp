// The launch velocity of a hit, the spin axis and the frozen root matrix.
#include <cmath>

#include "../records/fighter_fixture.h"
#include "game/fight/records/fighter_constants.h"
#include "game/fight/motion/hit_launch.h"
#include "game/fight/tasks/fight_tasks.h"
#include "game/framework/accessors.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_native.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/render/collision/collision_geometry.h"

using namespace guest;
using namespace game::fight;
using game::fight::testing::FighterTest;
namespace native = game::framework::native;

namespace {

constexpr GuestAddress kAngleUnit = 0x8200093C;
constexpr GuestAddress kSpeedUnit = 0x82000954;
constexpr GuestAddress kPushbackFactor = 0x82003FF4;
constexpr GuestAddress kSpinRateUnit = 0x82000958;
constexpr GuestAddress kShortestSpinAxis = 0x82011CA8;

class HitLaunchTest : public FighterTest {
protected:
    HitLaunchTest() {
        StoreFloat(kAngleUnit, 0.001f);
        StoreFloat(kSpeedUnit, 0.01f);
        StoreFloat(kPushbackFactor, 0.5f);
        StoreFloat(kSpinRateUnit, 0.1f);
        StoreFloat(kShortestSpinAxis, 0.001f);
        StoreFloat(kZeroAddress, 0.0f);
        StoreFloat(kHalfAddress, 0.5f);
        table = Alloc(16 * 4 + 96);
        game::flow::GetGameState()->levelWindowTable = table;
        for (GuestPtr<FighterRecord> f : {f0, f1}) {
            f->link7C = GuestPtr<FighterLinkRecord>(Alloc(sizeof(FighterLinkRecord)));
            f->link7C->weight = 10;
        }
        f1->yaw = 0.25f;
        vector = GuestPtr<ReactionVector>(Alloc(sizeof(ReactionVector)));
    }
    void Row(int r, float speedFactor, float pitchLift) {
        StoreFloat(table + 16 * r + 76, speedFactor);
        StoreFloat(table + 16 * r + 80, pitchLift);
    }
    void Reaction(int16_t speed, int16_t yaw, int16_t pitch) {
        vector->speed = speed;
        vector->yaw = yaw;
        vector->pitch = pitch;
    }
    // What DirectionFromAngles writes for these values.
    static native::Vec4 Direction(float speed, float yaw, float pitch) {
        float sy, cy, sp, cp;
        native::AngleSinCos(yaw, sy, cy);
        native::AngleSinCos(pitch, sp, cp);
        return {(sy * cp) * speed, -(sp * speed), speed * (cp * cy), 0.0f};
    }
    static void ExpectVelocity(GuestPtr<FighterRecord> f, const native::Vec4& v, const char* what) {
        EXPECT_FLOAT_EQ(f->vectorB[0], v.x) << what;
        EXPECT_FLOAT_EQ(f->vectorB[1], v.y) << what;
        EXPECT_FLOAT_EQ(f->vectorB[2], v.z) << what;
    }
    static float HorizontalLength(GuestPtr<FighterRecord> f) {
        return std::hypot(static_cast<float>(f->vectorB[0]), static_cast<float>(f->vectorB[2]));
    }

    GuestAddress table = 0;
    GuestPtr<ReactionVector> vector;
};

TEST_F(HitLaunchTest, ModesSetTheVelocityFromTheReaction) {
    Row(2, 0.5f, 0.02f);
    Row(3, 2.0f, 0.5f);
    const float yaw = native::Fmadd(64.0f, 0.001f, 0.25f);
    struct Case {
        const char* name;
        int16_t pitch;
        int32_t mode;
        float speed, pitchOut;
    };
    const Case cases[] = {
        {"plain keeps a negative pitch", -50, kLaunchPlain, 2.0f, -50 * 0.001f},
        {"a row lifts a negative pitch", -50, 2, 1.0f, -50 * 0.001f + 0.02f},
        {"never above level", -50, 3, 4.0f, 0.0f},
        {"a rising launch is not adjusted", 50, 2, 2.0f, 50 * 0.001f},
    };
    for (const Case& c : cases) {
        Reaction(100, 64, c.pitch);
        SetHitLaunchVelocity(f0, vector.Address(), c.mode, 2.0f);
        ExpectVelocity(f0, Direction(c.speed, yaw, c.pitchOut), c.name);
        EXPECT_EQ(f0->launchCopyX, f0->vectorB[0]) << c.name;
        EXPECT_EQ(f0->runThresholdBase, f0->vectorB[1]) << c.name;
        EXPECT_EQ(f0->launchCopyZ, f0->vectorB[2]) << c.name;
        EXPECT_EQ(f1->vectorB[0], 0.0f) << c.name << ": the opponent is not pushed";
    }
}

TEST_F(HitLaunchTest, PushApartSharesTheSpeedByWeight) {
    // Equal weights: the struck fighter takes 1.5 w / 2.5 w of the speed,
    // the opponent w / 2.5 w (3 : 2), half a turn the other way and level.
    Reaction(100, 0, 0);
    f1->vectorB[1] = 7.0f;
    f0->vectorBW = 9.0f;
    SetHitLaunchVelocity(f0, vector.Address(), kLaunchPushApart, 1.0f);
    ExpectVelocity(f0, Direction(1.0f * (15.0f / 25.0f), 0.25f, 0.0f), "fighter");
    ExpectVelocity(f1, Direction(1.0f * (10.0f / 25.0f), 0.75f, 0.0f), "opponent");
    EXPECT_NEAR(HorizontalLength(f0) / HorizontalLength(f1), 1.5f, 1e-5f);
    EXPECT_EQ(f1->vectorB[1], 0.0f);
    EXPECT_LT(f0->vectorB[0] * f1->vectorB[0], 0.0f) << "opposite directions";
    EXPECT_EQ(f0->launchCopyW, 9.0f);

    // An opponent that is down (byte variable 32) or held (4) is pushed less.
    for (int variable : {32, 4}) {
        f1->byteVariables[32] = f1->byteVariables[4] = 0;
        f1->byteVariables[variable] = 1;
        SetHitLaunchVelocity(f0, vector.Address(), kLaunchPushApart, 1.0f);
        ExpectVelocity(f1, Direction(0.5f * (10.0f / 25.0f), 0.75f, 0.0f), "pushed less");
    }
}

TEST_F(HitLaunchTest, PushApartWithoutWeightsPushesNothing) {
    // Fighters without info records weigh 0: the shares of a zero sum would
    // divide by zero, so neither velocity changes.
    Reaction(100, 0, 0);
    f0->link7C = nullptr;
    f1->link7C = nullptr;
    f0->vectorB[0] = 3.0f;
    f1->vectorB[0] = 4.0f;
    SetHitLaunchVelocity(f0, vector.Address(), kLaunchPushApart, 1.0f);
    EXPECT_EQ(f0->vectorB[0], 3.0f);
    EXPECT_EQ(f1->vectorB[0], 4.0f);
    EXPECT_EQ(f0->launchCopyX, 3.0f);
    // One weightless fighter: the other's weight decides alone.
    f1->link7C = GuestPtr<FighterLinkRecord>(Alloc(sizeof(FighterLinkRecord)));
    f1->link7C->weight = 10;
    SetHitLaunchVelocity(f0, vector.Address(), kLaunchPushApart, 1.0f);
    ExpectVelocity(f0, Direction(1.0f, 0.25f, 0.0f), "all of the speed");
    EXPECT_EQ(HorizontalLength(f1), 0.0f);
    EXPECT_FALSE(std::isnan(static_cast<float>(f1->vectorB[0])));
}

class SpinAxisTest : public HitLaunchTest {
protected:
    SpinAxisTest() {
        Matrix44& bone0 = *FighterBone(f1, 0);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) bone0.m[i][j] = i == j ? 1.0f : 0.0f;
        f1->yaw = 0.0f;
        hit = GuestPtr<HitDataRecord>(Alloc(sizeof(HitDataRecord)));
        StoreFloat(kSpinDirectionTableAddress + 8 * 3, 1.0f);
        StoreFloat(kSpinDirectionTableAddress + 8 * 3 + 4, 0.0f);
        Reaction(30, 0, 0);
        f0->reactionVector = vector.Address();
    }
    GuestPtr<HitDataRecord> hit;
};

TEST_F(SpinAxisTest, TheAxisCrossesTheStrikeWithTheOpponentsFacing) {
    hit->flags = 0x13;  // low four bits: row 3, direction (1, 0)
    SetHitSpinAxis(f0, hit.Address());
    // (1, 0, 0) x (sin 0, 0, cos 0) = (0, -1, 0)
    EXPECT_FLOAT_EQ(f0->spinAxis[0], 0.0f);
    EXPECT_FLOAT_EQ(f0->spinAxis[1], -1.0f);
    EXPECT_FLOAT_EQ(f0->spinAxis[2], 0.0f);
    EXPECT_FLOAT_EQ(f0->spinSpeed, 3.0f);
}

TEST_F(SpinAxisTest, AShortAxisFallsBackToTheVerticalWithoutSpin) {
    hit->flags = 5;  // a row of (0, 0)
    SetHitSpinAxis(f0, hit.Address());
    EXPECT_EQ(f0->spinAxis[0], 0.0f);
    EXPECT_EQ(f0->spinAxis[1], 1.0f);
    EXPECT_EQ(f0->spinAxis[2], 0.0f);
    EXPECT_EQ(f0->spinAxis[3], 1.0f);
    EXPECT_EQ(f0->spinSpeed, 0.0f);
}

// With no shortest length to compare with (an image that leaves it 0), a
// strike with no direction still gives the vertical without spin, not an axis
// of no length that would turn the fighter's bones into not-a-number.
TEST_F(SpinAxisTest, AnAxisOfNoLengthFallsBackEvenWithoutAShortestLength) {
    StoreFloat(kShortestSpinAxis, 0.0f);
    hit->flags = 5;  // a row of (0, 0)
    SetHitSpinAxis(f0, hit.Address());
    EXPECT_EQ(f0->spinAxis[0], 0.0f);
    EXPECT_EQ(f0->spinAxis[1], 1.0f);
    EXPECT_EQ(f0->spinAxis[2], 0.0f);
    EXPECT_EQ(f0->spinSpeed, 0.0f);
    hit->flags = 3;  // a real direction still spins
    SetHitSpinAxis(f0, hit.Address());
    EXPECT_FLOAT_EQ(f0->spinAxis[1], -1.0f);
    EXPECT_FLOAT_EQ(f0->spinSpeed, 3.0f);
}

TEST_F(SpinAxisTest, NoChosenReactionSpinsAtRateZero) {
    hit->flags = 3;
    f0->reactionVector = 0;
    SetHitSpinAxis(f0, hit.Address());
    EXPECT_FLOAT_EQ(f0->spinAxis[1], -1.0f);
    EXPECT_EQ(f0->spinSpeed, 0.0f);
}

class FreezeTest : public HitLaunchTest {
protected:
    FreezeTest() {
        SetBone(0, Identity());
        SetBone(2, Identity());
        native::Mat44 b1 = Identity();
        b1.m[3][0] = 1.0f, b1.m[3][1] = 2.0f, b1.m[3][2] = 3.0f;
        SetBone(1, b1);
        f0->spinSpeed = 5.0f;
    }
    static native::Mat44 Identity() { return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}; }
    void SetBone(int b, const native::Mat44& m) { native::Store(*FighterBone(f0, b), m); }
    GuestAddress Orientation() const { return f0.Address() + offsetof(FighterRecord, orientation); }
};

TEST_F(FreezeTest, TheFirstFreezeTurnsTheRootOntoItsAxes) {
    FreezeFighterRootMatrix(f0);
    EXPECT_EQ(f0->spinSpeed, 0.0f);
    EXPECT_EQ(f0->bodyX, 1.0f);
    EXPECT_EQ(f0->rootHeight, 2.0f);
    EXPECT_EQ(f0->bodyZ, 3.0f);
    EXPECT_EQ(f0->bodyW, 1.0f);
    const native::Mat44 m = native::Load(f0->orientation);
    const float axes[3][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(m.m[i][j], axes[i][j]) << i << j;
    EXPECT_EQ(f0->poseState.bone1Rotation.Address(), Orientation());
    EXPECT_EQ(f0->byteVariables[21], 1);
}

TEST_F(FreezeTest, ASecondFreezeKeepsTheStoredMatrixUnlessTilted) {
    FreezeFighterRootMatrix(f0);
    const native::Mat44 first = native::Load(f0->orientation);
    native::Mat44 moved = Identity();
    moved.m[3][0] = 9.0f;
    moved.m[0][0] = 0.0f, moved.m[0][1] = 1.0f, moved.m[1][0] = 1.0f, moved.m[1][1] = 0.0f;
    SetBone(1, moved);
    SetBone(2, moved);
    f0->byteVariables[21] = 0;
    FreezeFighterRootMatrix(f0);
    const native::Mat44 second = native::Load(f0->orientation);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(second.m[i][j], first.m[i][j]) << i << j;
    EXPECT_EQ(f0->bodyX, 1.0f) << "the root position stays too";
    EXPECT_EQ(f0->byteVariables[21], 1);
    // Short variable 9 at 17 takes the tilt matrix and bone 1 every time.
    native::Mat44 tilt = Identity();
    tilt.m[2][1] = 0.5f;
    native::Store(f0->bodyTiltMatrix, tilt);
    f0->shortVariables[9] = 17;
    FreezeFighterRootMatrix(f0);
    EXPECT_EQ(native::Load(f0->orientation).m[2][1], 0.5f);
    EXPECT_EQ(f0->bodyX, 9.0f);
    EXPECT_EQ(f0->poseState.bone1Rotation.Address(), Orientation());
}

}  // namespace
