// The fighter handlers the motion commands and the scene flow call directly:
// the axis angle of bone 2 and the small resets of the velocity and turn fields.
#include <cmath>

#include "../records/fighter_fixture.h"
#include "game/fight/records/fighter_constants.h"
#include "game/fight/motion/fighter_handlers.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_routines.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"

using namespace guest;
using namespace game::fight;
using game::fight::testing::FighterTest;

namespace {

constexpr float kHalfSentinel = 0.46875f;  // the image's half turn, a value no computation makes

class FighterHandlerTest : public FighterTest {
protected:
    FighterHandlerTest() {
        StoreFloat(::game::image::kRadiansToAngle, 0.15915494f);
        StoreFloat(kHalfAddress, kHalfSentinel);
    }
};

// Selector 1 reads the x row, 2 the y row, 3 is half a turn less the y row's
// heading, and every other selector (0, 4, negative) the x row's less half a turn.
TEST_F(FighterHandlerTest, BoneAxisAngleBySelector) {
    f0->boneSetIndex = 1;
    GuestPtr<Matrix44> bone = FighterBone(f0, 2);
    bone->m[0][0] = 1.0f;  // x row along +x: a quarter turn
    bone->m[0][2] = 0.0f;
    bone->m[1][0] = 0.0f;  // y row along -z: half a turn
    bone->m[1][2] = -1.0f;
    const float x = game::framework::AngleAtan2(1.0f, 0.0f);
    const float y = game::framework::AngleAtan2(0.0f, -1.0f);
    ASSERT_NEAR(x, 0.25f, 1e-6f);
    ASSERT_NEAR(y, 0.5f, 1e-6f);
    struct Case {
        int32_t selector;
        float angle;
    } cases[] = {{1, x},
                 {2, y},
                 {3, kHalfSentinel - y},
                 {0, x - kHalfSentinel},
                 {4, x - kHalfSentinel},
                 {-1, x - kHalfSentinel}};
    for (const Case& c : cases) EXPECT_EQ(GetBoneAxisAngle(f0, c.selector), c.angle) << c.selector;
}

// The float reset clears the run velocities and rates, +10240, and the launch,
// motion and drift velocities; +5664 between them is kept.
TEST_F(FighterHandlerTest, FloatFieldsAreClearedExceptTheWordBetweenThem) {
    const uint32_t cleared[] = {5652,  5656,  5660,  5668,  5672,  5676,  10240, 10564,
                                10568, 10572, 10580, 10584, 10588, 10596, 10600, 10604};
    for (uint32_t offset : cleared) StoreFloat(f0.Address() + offset, 3.0f);
    StoreFloat(f0.Address() + 5664, 7.0f);
    StoreFloat(f0.Address() + 10576, 7.0f);  // beside the velocities
    ClearFighterFloatFields(f0);
    for (uint32_t offset : cleared) EXPECT_EQ(LoadFloat(f0.Address() + offset), 0.0f) << offset;
    EXPECT_EQ(LoadFloat(f0.Address() + 5664), 7.0f);
    EXPECT_EQ(LoadFloat(f0.Address() + 10576), 7.0f);
}

TEST_F(FighterHandlerTest, TurnRampAndRootApproachStop) {
    f0->turnWord = 4;
    for (int i = 0; i < 3; ++i) f0->turnFloats[i] = 0.5f;
    f0->fadeStep = 0.5f;  // after the ramp
    f0->approachFraction = 0.75f;
    ClearTurnSpeedRamp(f0);
    EXPECT_EQ(f0->turnWord, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f0->turnFloats[i], 0.0f) << i;
    EXPECT_EQ(f0->fadeStep, 0.5f);
    EXPECT_EQ(f0->approachFraction, 0.75f);
    StopRootApproach(f0);
    EXPECT_EQ(f0->approachFraction, 0.0f);
}

// The empty callback sits among the handlers at its own address and does nothing.
TEST_F(FighterHandlerTest, EmptyCallbackAnswersAtItsAddress) {
    EXPECT_EQ(GUEST_ADDRESS_OF(EmptyFighterCallback), 0x821C8BD8u);
    f0->yaw = 0.25f;
    CallGuest<void>(GUEST_ADDRESS_OF(EmptyFighterCallback));
    EXPECT_EQ(f0->yaw, 0.25f);
}

}  // namespace
