// Facing: the tracked point, the bearing, the direction-sector byte, the turn
// toward the opponent, the turn of SetFighterParamFloats and the facing flags.
#include <cmath>
#include <cstdint>

#include "../records/fighter_fixture.h"
#include "game/flow/practice/practice_marker.h"
#include "game/fight/tasks/facing.h"
#include "game/fight/tasks/fighter_motion.h"
#include "game/framework/accessors.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_routines.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "support/fake_routine.h"

using namespace guest;
using namespace game::fight;
using game::fight::testing::FighterTest;
using game::framework::WrapSignedUnit;
using guest::testing::FakeRoutine;

namespace {

constexpr GuestAddress kFlagLimit = 0x820007DC;
constexpr GuestAddress kSlotSpan = 0x82003F3C;
constexpr GuestAddress kFactorFloor = 0x82003FB4;
constexpr GuestAddress kUpperLimit = 0x82009F70;
constexpr GuestAddress kLowerLimit = 0x820126A8;
constexpr GuestAddress kSectorScale = 0x82012FA4;
constexpr GuestAddress kTooCloseDistance = 0x82000930;

class FacingTest : public FighterTest {
protected:
    FacingTest() {
        StoreFloat(game::framework::kWrapLowerBoundAddress, -0.5f);  // turns wrap to -0.5..0.5
        StoreFloat(kFlagLimit, 0.25f);
        StoreFloat(kSlotSpan, 1.0f);
        StoreFloat(kFactorFloor, 0.5f);
        StoreFloat(kUpperLimit, 0.1f);
        StoreFloat(kLowerLimit, -0.1f);
        StoreFloat(kSectorScale, 8192.0f);
        StoreFloat(kTooCloseDistance, 0.01f);
        // The character data: the +184 table's byte i is i, the +216 table's 40 + i.
        const GuestAddress data = Alloc(256);
        for (uint32_t i = 0; i < 32; ++i) {
            Store8(data + 184 + i, static_cast<uint8_t>(i));
            Store8(data + 216 + i, static_cast<uint8_t>(40 + i));
        }
        for (GuestPtr<FighterRecord> f : {f0, f1}) {
            f->link7C = GuestPtr<FighterLinkRecord>(data);
            f->floatCurrent[3] = 1.0f;  // own tracking factor
            f->floatCurrent[4] = 1.0f;  // read on the opponent
            f->turnFloats[1] = 1.0f;    // the fixed turn-speed factor
        }
    }
    void Place(GuestPtr<FighterRecord> f, float x, float z) {
        f->position[0] = x;
        f->position[2] = z;
    }
    GuestPtr<game::flow::GameState> state = game::flow::GetGameState();
};

TEST_F(FacingTest, TracksTheOpponentAndMeasuresTheBearing) {
    Place(f0, 1.0f, 1.0f);
    Place(f1, 4.0f, 5.0f);
    f0->floatCurrent[3] = 0.5f;  // half of the way per frame
    f0->yaw = 0.125f;
    f0->turnFloats[1] = 0.0f;  // no turn
    UpdateFighterFacing(f0.Address());
    EXPECT_EQ(f0->vector1654[0], 2.0f);
    EXPECT_EQ(f0->vector1654[2], 2.5f);
    EXPECT_FLOAT_EQ(f0->fighterDistance, std::sqrt(1.0f + 2.25f));
    const float bearing = WrapSignedUnit(game::framework::AngleAtan2(1.0f, 1.5f) - 0.125f);
    EXPECT_FLOAT_EQ(f0->angle1668, bearing);
    EXPECT_EQ(Load32(kTooCloseWordsAddress), 0u);
    EXPECT_FLOAT_EQ(f0->angle166C, bearing);  // pose yaw 0
    EXPECT_EQ(f0->turnApplied, 0.0f);
}

TEST_F(FacingTest, OpponentOnTheReferencePointKeepsTheOldBearing) {
    Place(f0, 3.0f, 3.0f);
    Place(f1, 3.0f, 3.0f);
    f0->angle1668 = 0.0625f;
    f0->turnFloats[1] = 0.0f;
    Store32(kTooCloseWordsAddress, 0);
    UpdateFighterFacing(f0.Address());
    EXPECT_EQ(f0->fighterDistance, 0.0f);
    EXPECT_EQ(Load32(kTooCloseWordsAddress), 1u);
    EXPECT_EQ(f0->angle1668, 0.0625f);
    // Fighter 1 uses its own word.
    UpdateFighterFacing(f1.Address());
    EXPECT_EQ(Load32(kTooCloseWordsAddress + 4), 1u);
}

TEST_F(FacingTest, SectorByteFromTheScaledBearing) {
    struct Case {
        float bearing;
        uint8_t variable3;
        int32_t sector;
    };
    // 8192 x bearing: 0.25 is 2048 (capped at 2047, index 0), -0.25 is -2048
    // (index 31), below that index 31 as well.
    const Case cases[] = {
        {0.25f, 0, 0},   {0.3f, 0, 0},    {0.2f, 0, 3},   {0.125f, 0, 7}, {0.01f, 0, 15},  {0.0f, 0, 15},
        {-0.01f, 0, 16}, {-0.25f, 0, 31}, {-0.3f, 0, 31}, {0.0f, 1, 55},  {-0.25f, 1, 71},
    };
    Place(f0, 3.0f, 3.0f);
    Place(f1, 3.0f, 3.0f);  // too close: the preset bearing stays
    for (const Case& c : cases) {
        f0->angle1668 = c.bearing;
        f0->byteVariables[3] = c.variable3;
        f0->turnFloats[1] = 0.0f;
        UpdateFighterFacing(f0.Address());
        EXPECT_EQ(f0->contactTableIndex, c.sector) << c.bearing << " " << int(c.variable3);
        EXPECT_EQ(f0->sectorTable, f0->link7C.Address() + (c.variable3 ? 216u : 184u));
    }
    // Game mode 7 with a move-list flag set picks the second table.
    FakeRoutine flag(&game::flow::AnyMoveListFlag);
    flag.Returns(1);
    state->gameMode = 7;
    f0->byteVariables[3] = 0;
    f0->angle1668 = 0.0f;
    UpdateFighterFacing(f0.Address());
    EXPECT_EQ(f0->contactTableIndex, 55);
    // Byte variable 20 with short variable 9 at 2 skips the sector byte.
    f0->contactTableIndex = -7;
    f0->byteVariables[20] = 1;
    f0->shortVariables[9] = 2;
    UpdateFighterFacing(f0.Address());
    EXPECT_EQ(f0->contactTableIndex, -7);
    f0->shortVariables[9] = 1;
    UpdateFighterFacing(f0.Address());
    EXPECT_EQ(f0->contactTableIndex, 55);
}

TEST_F(FacingTest, TurnTowardTheTarget) {
    struct Case {
        float bearing;
        uint8_t variable10, variable40;
        float target, applied;
    };
    const Case cases[] = {
        {0.05f, 0, 0, 0.05f, 0.05f},   {0.3f, 0, 0, 0.3f, 0.1f},        // the upper limit
        {-0.3f, 0, 0, -0.3f, -0.1f},   {-0.05f, 0, 0, -0.05f, -0.05f},  // the lower limit
        {0.45f, 1, 0, -0.05f, -0.05f},                                  // the back turns toward the opponent
        {0.45f, 1, 1, 0.45f, 0.1f},                                     // byte variable 40: the front
    };
    for (const Case& c : cases) {
        f0->yaw = 0.0f;
        f0->facingYaw = 0.0f;
        f0->angle1668 = c.bearing;
        f0->byteVariables[10] = c.variable10;
        f0->byteVariables[40] = c.variable40;
        f0->variableBytesB[28] = 1;  // keep the facing flags as they are
        TurnFighterTowardTarget(f0);
        EXPECT_FLOAT_EQ(f0->turnTarget, c.target) << c.bearing << " " << int(c.variable10);
        EXPECT_FLOAT_EQ(f0->turnApplied, c.applied) << c.bearing;
        EXPECT_FLOAT_EQ(f0->yaw, c.applied);
        EXPECT_FLOAT_EQ(f0->angle1668, WrapSignedUnit(c.bearing - c.applied));
        EXPECT_FLOAT_EQ(f0->facingYaw, f0->yaw);  // pose yaw 0
    }
}

TEST_F(FacingTest, TurnSpeedRampFloorAndHold) {
    f0->variableBytesB[28] = 1;
    // The ramp: two frames of factor + step, clamped to 0..1, then the fixed factor.
    f0->turnWord = 2;
    f0->turnFloats[0] = 0.25f;
    f0->turnFloats[2] = 0.125f;
    f0->turnFloats[1] = 0.75f;
    const float expected[] = {0.375f, 0.5f, 0.75f, 0.75f};
    for (float e : expected) {
        f0->angle1668 = 0.08f;
        TurnFighterTowardTarget(f0);
        EXPECT_FLOAT_EQ(f0->turnFloats[0], e);
        EXPECT_FLOAT_EQ(f0->turnApplied, e * 0.08f);
    }
    EXPECT_EQ(f0->turnWord, 0);
    f0->turnWord = 1;
    f0->turnFloats[0] = 0.95f;
    f0->turnFloats[2] = 0.5f;
    TurnFighterTowardTarget(f0);
    EXPECT_EQ(f0->turnFloats[0], 1.0f);
    f0->turnWord = 1;
    f0->turnFloats[0] = 0.1f;
    f0->turnFloats[2] = -0.5f;
    TurnFighterTowardTarget(f0);
    EXPECT_EQ(f0->turnFloats[0], 0.0f);

    // A motion with bit 0x20 of its +52 word and byte variable 57: the factor
    // has a floor.
    const GuestAddress motion = Alloc(sizeof(ActionRecord));
    Store16(motion + 52, 0x0020);
    f0->action = GuestPtr<ActionRecord>(motion);
    f0->byteVariables[57] = 1;
    f0->turnFloats[1] = 0.125f;
    f0->angle1668 = 0.08f;
    TurnFighterTowardTarget(f0);
    EXPECT_FLOAT_EQ(f0->turnApplied, 0.5f * 0.08f);
    EXPECT_EQ(f0->turnFloats[0], 0.125f);  // the stored factor is the one before the floor

    // A hold without byte variable 20 stops before the turn.
    f0->byteVariables[28] = 1;
    f0->turnTarget = 9.0f;
    const float yaw = f0->yaw;
    TurnFighterTowardTarget(f0);
    EXPECT_EQ(f0->turnTarget, 9.0f);
    EXPECT_EQ(f0->yaw, yaw);
}

TEST_F(FacingTest, ParamFloatsTurnKeepsTheOpponentsDirection) {
    for (float d : {0.25f, 1.25f, -0.75f}) {
        f0->yaw = 0.1f;
        f0->facingYaw = 0.2f;
        f0->angle1668 = 0.3f;
        f0->angle166C = 0.05f;
        SetFighterParamFloats(f0.Address(), d);
        EXPECT_FLOAT_EQ(f0->yaw, 0.35f) << d;
        EXPECT_FLOAT_EQ(f0->facingYaw, 0.45f);
        EXPECT_FLOAT_EQ(f0->angle1668, 0.05f);
        EXPECT_FLOAT_EQ(f0->angle166C, -0.2f);
        // Root yaw plus bearing: the opponent's absolute direction.
        EXPECT_FLOAT_EQ(f0->yaw + f0->angle1668, 0.4f);
        EXPECT_EQ(f0->byteVariables[10], 0);  // the flags follow the new bearings
        EXPECT_EQ(f0->byteVariables[47], 0);
    }
    SetFighterParamFloats(f0.Address(), 0.4f);  // bearing -0.35: beyond 0.25
    EXPECT_EQ(f0->byteVariables[10], 1);
    EXPECT_EQ(f0->byteVariables[47], 1);  // -0.6 wraps to 0.4
}

TEST_F(FacingTest, FacingFlags) {
    struct Case {
        int16_t hold;
        uint8_t variable28, byte330;
        float slotSpan;
        uint8_t flag10, flag47;
    };
    const Case cases[] = {
        {0, 0, 0, 0.0f, 1, 0},  // bearing 0.3 beyond 0.25, pose bearing 0.1 within
        {1, 0, 0, 0.0f, 9, 9},  // the game-state short stops it
        {0, 0, 1, 0.0f, 9, 9},  // the byte +330
        {0, 1, 0, 0.5f, 9, 9},  // a hold with too short a slot span
        {0, 1, 0, 2.0f, 1, 1},  // a hold: the offset 0.2 turns 0.1 to 0.3; 10 copies 47
    };
    for (const Case& c : cases) {
        state->sceneHold = c.hold;
        f0->byteVariables[28] = c.variable28;
        f0->variableBytesB[28] = c.byte330;
        f0->slots[1].clock = 1.0f;
        f0->slots[1].endFrame = 1.0f + c.slotSpan;
        f0->byteVariables[10] = 9;
        f0->byteVariables[47] = 9;
        f0->angle1668 = 0.3f;
        f0->angle166C = 0.1f;
        f0->throwTurn = c.variable28 ? 0.2f : 0.0f;
        UpdateFacingFlags(f0.Address());
        EXPECT_EQ(f0->byteVariables[10], c.flag10) << c.hold << int(c.variable28) << int(c.byte330);
        EXPECT_EQ(f0->byteVariables[47], c.flag47);
    }
}

}  // namespace
