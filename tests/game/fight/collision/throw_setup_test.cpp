#include "../records/fighter_fixture.h"
#include "game/fight/records/fighter_constants.h"
#include "game/fight/collision/throw_setup.h"
#include "game/fight/records/fighter_reset.h"
#include "game/framework/accessors.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "support/fake_routine.h"

using namespace guest;
using namespace game::fight;
using game::fight::testing::FighterTest;
using guest::testing::FakeRoutine;

namespace {

class ThrowSetupTest : public FighterTest {
protected:
    ThrowSetupTest() {
        InitFighterMotionSlots(f0);
        InitFighterMotionSlots(f1);
        f0->currentSlot = FighterSlot(f0, 1);
        f1->loadState3 = kLoadStateReady;
        StoreFloat(kHalfAddress, 0.5f);
        StoreFloat(kQueuedTurnScaleAddress, 1.0f / 65536.0f);
        // The attacker's clip source 2 names entry 0 of a table whose turn
        // field gives 0x3000 / 65536 turns.
        const GuestAddress table = Alloc(64);
        Store32(table + 8, 24);
        Store16(table + 24 + 16, 0x3ABC);
        GuestPtr<MotionLayer> source = FighterClipSource(f0, 2);
        source->reference.motionBank = table;
        source->reference.motion = 0;
        f0->bodyX = 1.0f;
        f0->bodyZ = 2.0f;
        f0->rootHeight = 3.0f;
        f1->bodyX = 7.0f;
        f1->bodyZ = 8.0f;
        f1->rootHeight = 9.0f;
        f0->yaw = 0.5f;
        f1->yaw = 0.25f;
        f1->angle1668 = 0.0f;
        f0->slots[1].motionId = 0x123;
        for (int k = 0; k < 4; ++k) FighterTrack(f1, k)->rootOffset[1] = 5.0f;
    }
    ~ThrowSetupTest() override { MotionSwitch()->throwAttacker = GuestPtr<FighterRecord>(); }
};

TEST_F(ThrowSetupTest, FirstThrowTurnsBothFightersToFaceEachOther) {
    SetUpThrow(f0, 40, 41);
    auto state = game::flow::GetGameState();
    EXPECT_EQ(MotionSwitch()->throwAttacker.Address(), f0.Address());
    EXPECT_EQ(PendingThrow()->motion, 40);
    EXPECT_EQ(PendingThrow()->clip, 41);
    EXPECT_EQ(state->throwAttacker, f0.Address());
    EXPECT_EQ(state->throwMotion, 0x123);
    EXPECT_EQ(state->throwFrames, 0u);
    EXPECT_EQ(f0->bodyX, 7.0f);
    EXPECT_EQ(f0->bodyZ, 8.0f);
    EXPECT_EQ(f1->rootHeight, 3.0f);
    EXPECT_EQ(f1->throwCount, 1);
    EXPECT_EQ(f0->throwTurn, 0.1875f);
    // The defender turns by -0.6875 (0.3125 wrapped); its bearing shrinks by
    // as much. The attacker then faces the defender's yaw less its throw turn.
    using game::framework::WrapSignedUnit;
    EXPECT_FLOAT_EQ(f1->yaw, WrapSignedUnit(0.25f + 0.3125f));
    EXPECT_FLOAT_EQ(f1->angle1668, WrapSignedUnit(-0.3125f));
    EXPECT_FLOAT_EQ(f0->yaw, WrapSignedUnit(f1->yaw - 0.1875f));
    EXPECT_EQ(FighterTrack(f1, 0)->rootOffset[1], 5.0f);  // the opponent's tracks keep their vectors
    EXPECT_EQ(f0->byteVariables[28], 1);
    EXPECT_EQ(f0->slots[1].overrideMask, 0x10000000u);
}

TEST_F(ThrowSetupTest, FurtherThrowsOrAHeldOpponentClearTheTrackVectors) {
    struct Case {
        int32_t count;
        uint8_t variable32;
        size_t turns;
        float offset;
    };
    const Case cases[] = {{1, 0, 0, 0.0f}, {0, 1, 2, 0.0f}, {0, 0, 2, 5.0f}};
    for (const Case& c : cases) {
        f1->yaw = 0.25f;
        f1->angle1668 = 0.0f;
        for (int k = 0; k < 4; ++k) FighterTrack(f1, k)->rootOffset[1] = 5.0f;
        f1->throwCount = c.count;
        f1->byteVariables[32] = c.variable32;
        SetUpThrow(f0, 1, 2);
        // Turning moves the defender's yaw off 0.25.
        EXPECT_EQ(f1->yaw != 0.25f, c.turns != 0) << c.count;
        for (int k = 0; k < 4; ++k) EXPECT_EQ(FighterTrack(f1, k)->rootOffset[1], c.offset) << k;
        EXPECT_EQ(FighterTrack(f1, 4)->rootOffset[1], 0.0f);
    }
}

TEST_F(ThrowSetupTest, AHeldOpponentIsQueuedToLetGo) {
    f1->byteVariables[21] = 1;
    f1->poseState.bone1Rotation = GuestPtr<Matrix44>(0x20001000);
    f0->byteVariables[21] = 1;
    SetUpThrow(f0, 1, 2);
    EXPECT_EQ(f1->pendingFlags[21], 1);
    EXPECT_EQ(f1->pendingFlags[18], 1);
    EXPECT_EQ(f1->pendingValues[21], 0);
    EXPECT_EQ(f1->pendingValues[18], 0);
    EXPECT_EQ(f1->poseState.bone1Rotation.Address(), 0u);
    EXPECT_EQ(f0->byteVariables[21], 0);
}

TEST_F(ThrowSetupTest, NothingHappensInTheBarredScenesOrBeforeTheOpponentIsReady) {
    struct Case {
        int32_t scene;
        int32_t load;
    };
    const Case cases[] = {{18, kLoadStateReady}, {11, kLoadStateReady}, {2, 4}};
    for (const Case& c : cases) {
        game::flow::GetGameState()->sceneState = c.scene;
        f1->loadState3 = c.load;
        SetUpThrow(f0, 1, 2);
        EXPECT_FALSE(MotionSwitch()->throwAttacker) << c.scene;
        EXPECT_EQ(f1->throwCount, 0);
        EXPECT_EQ(f0->bodyX, 1.0f);
    }
    EXPECT_EQ(f0->yaw, 0.5f);  // neither fighter turned
    EXPECT_EQ(f1->yaw, 0.25f);
}

}  // namespace
