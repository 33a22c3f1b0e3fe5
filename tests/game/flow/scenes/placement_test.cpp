// The fighters' placement: the stage's start entry, the start-point and
// saved-centre modes (ellipse and circle), separations, turns, the option
// page's shift and the front end's orientation.
#include <cmath>
#include <numbers>

#include "../flow_fixture.h"
#include "game/fight/motion/fighter_handlers.h"
#include "game/flow/match_records.h"
#include "game/flow/scenes/character_scene.h"
#include "game/flow/scenes/placement.h"
#include "game/framework/accessors.h"
#include "game/framework/math/math_routines.h"
#include "game/frontend/grid/map_cursor.h"
#include "game/frontend/menu_flow/frontend_state.h"
#include "game/frontend/menus/screens.h"
#include "game/records/image_constants.h"
#include "game/records/fighter_record.h"
#include "game/records/game_state.h"
#include "game/records/player_setup.h"
#include "support/fake_routine.h"

using namespace flow_testing;
using guest::testing::FakeRoutine;

namespace {

using fight::GetFighterRecord;

constexpr float kTolerance = 1e-4f;

class PlacementTest : public FlowTest {
protected:
    PlacementTest() {
        StoreFloat(::game::image::kRadiansToAngle, static_cast<float>(1.0 / (2.0 * std::numbers::pi)));
        StoreFloat(0x820007C8, 1.0f);
        StoreFloat(0x820007CC, 0.0f);
        StoreFloat(0x820007D0, 0.5f);    // half turn
        StoreFloat(0x820007DC, 0.25f);   // quarter turn
        StoreFloat(0x820007E0, 0.125f);  // second turn offset
        StoreFloat(0x820007E8, -1.0f);   // fighter 0's side factor
        StoreFloat(0x82003F88, 0.5f);    // the option page's z shift
        StoreFloat(0x82007DFC, 2.0f);    // default separation
        StoreFloat(0x820126C8, 3.0f);    // attract
        StoreFloat(0x820126CC, 4.0f);    // character 5 beside character 19
        const GuestAddress kinds[4] = {0x82011900, 0x82003F68, 0x82003F4C, 0x820040F0};
        for (int i = 0; i < 4; ++i) StoreFloat(kinds[i], 10.0f + i);
        StoreFloat(framework::kWrapLowerBoundAddress, -0.5f);
        flow::CurrentStage()->stageId = 0;
        flow::CurrentStage()->stageKind = 3;
        Entry(3, 0.0f, 1.0f, 2.0f, 5.0f, 0.0f);
    }
    void Entry(int index, float direction, float x, float z, float rx, float rz) {
        GuestPtr<flow::StageStartEntry> e = GuestPtr<flow::StageStartEntry>(flow::kStageStartTableAddress) + index;
        e->direction = direction;
        e->centreX = x;
        e->centreZ = z;
        e->radiusX = rx;
        e->radiusZ = rz;
    }
    float X(int i) { return GetFighterRecord(i)->position[0]; }
    float Z(int i) { return GetFighterRecord(i)->position[2]; }
    float Facing(int i) { return GetFighterRecord(i)->yaw; }
    float MidX() { return (X(0) + X(1)) / 2; }
    float MidZ() { return (Z(0) + Z(1)) / 2; }
    float Separation() { return std::hypot(X(0) - X(1), Z(0) - Z(1)) / 2; }
    flow::GameState& game() { return *flow::GetGameState(); }
};

TEST_F(PlacementTest, StartPointModeFacesTheFightersAcrossTheCentre) {
    game().word1F0 = 1;
    for (int i = 0; i < 2; ++i)
        for (int v : {49, 50, 51, 52}) GetFighterRecord(i)->byteVariables[v] = 7;
    for (int i = 0; i < 2; ++i) GetFighterRecord(i)->vectorB[1] = 4.0f;
    flow::PositionFightersForStage(-1, -1, -1);
    // Direction: the entry's 0 plus a half turn; fighter 0 on the negative side.
    EXPECT_NEAR(X(0), 3.0f, kTolerance);
    EXPECT_NEAR(X(1), -1.0f, kTolerance);
    EXPECT_NEAR(Z(0), 2.0f, kTolerance);
    EXPECT_NEAR(Z(1), 2.0f, kTolerance);
    EXPECT_NEAR(Facing(0), -0.25f, kTolerance);
    EXPECT_NEAR(Facing(1), 0.25f, kTolerance);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(GetFighterRecord(i)->vectorB[1], 0.0f) << "velocities cleared";
    for (int i = 0; i < 2; ++i)
        for (int v : {49, 50, 51, 52}) EXPECT_EQ(GetFighterRecord(i)->byteVariables[v], 0) << i << "/" << v;
}

TEST_F(PlacementTest, SelectorsPlaceOneBothOrNone) {
    game().word1F0 = 1;
    struct Case {
        int32_t selector;
        bool first, second;
    } cases[] = {{-1, true, true}, {0, true, false}, {1, false, true}, {2, false, false}, {-2, false, false}};
    for (const auto& c : cases) {
        for (int i = 0; i < 2; ++i) GetFighterRecord(i)->position[0] = 99.0f;
        flow::PositionFightersForStage(c.selector, -1, -1);
        EXPECT_EQ(X(0) != 99.0f, c.first) << c.selector;
        EXPECT_EQ(X(1) != 99.0f, c.second) << c.selector;
    }
}

TEST_F(PlacementTest, Separations) {
    game().word1F0 = 1;
    struct Case {
        const char* name;
        int32_t kind;
        int16_t attract;
        float expected;
    } cases[] = {
        {"default", -1, 0, 2.0f},
        {"attract", -1, 1, 3.0f},
        {"attract 4 is not 1", -1, 4, 2.0f},
        {"kind 0", 0, 0, 10.0f},
        {"kind 3 over attract", 3, 1, 13.0f},
        {"kind 4 keeps", 4, 1, 3.0f},
    };
    for (const auto& c : cases) {
        game().attractFlag = c.attract;
        flow::PositionFightersForStage(-1, c.kind, -1);
        EXPECT_NEAR(Separation(), c.expected, kTolerance) << c.name;
    }
}

TEST_F(PlacementTest, SavedCentreIsKeptInsideTheArea) {
    game().word1F0 = 2;
    struct Case {
        const char* name;
        float rx, rz;
        float savedX, savedZ;  // relative to the centre (1, 2)
        float midX, midZ;      // expected, relative
    } cases[] = {
        {"inside the ellipse", 2.0f, 1.0f, 1.0f, 0.5f, 1.0f, 0.5f},
        {"outside the ellipse", 2.0f, 1.0f, 4.0f, 0.0f, 2.0f, 0.0f},
        {"outside the ellipse, scaled", 2.0f, 1.0f, 0.0f, 3.0f, 0.0f, 1.0f},
        {"inside the circle", 5.0f, 0.0f, 3.0f, 0.0f, 3.0f, 0.0f},
        {"outside the circle", 1.0f, -1.0f, 3.0f, 4.0f, 0.6f, 0.8f},
        {"at the centre", 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Entry(3, 0.25f, 1.0f, 2.0f, c.rx, c.rz);
        game().savedCentre[0] = 1.0f + c.savedX;
        game().savedCentre[2] = 2.0f + c.savedZ;
        flow::PositionFightersForStage(-1, -1, -1);
        EXPECT_NEAR(MidX(), 1.0f + c.midX, kTolerance);
        EXPECT_NEAR(MidZ(), 2.0f + c.midZ, kTolerance);
        EXPECT_NEAR(Separation(), 2.0f, kTolerance);
    }
    // At the centre the line's direction is the half turn (the entry's direction is not used).
    EXPECT_NEAR(Facing(1), 0.25f, kTolerance);
}

TEST_F(PlacementTest, TurnKindsTurnOneFighter) {
    game().word1F0 = 1;
    struct Case {
        int32_t kind;
        float turn0, turn1;
    } cases[] = {{-1, 0, 0},   {1, 0, 0.25f},  {2, 0.25f, 0},  {3, 0, 0.5f},
                 {4, 0.5f, 0}, {5, 0, 0.125f}, {6, 0.125f, 0}, {7, 0, 0}};
    for (const auto& c : cases) {
        flow::PositionFightersForStage(-1, -1, c.kind);
        EXPECT_NEAR(Facing(0), -0.25f + c.turn0, kTolerance) << c.kind;
        EXPECT_NEAR(Facing(1), 0.25f + c.turn1, kTolerance) << c.kind;
    }
}

TEST_F(PlacementTest, StageEntriesByKindAndVariant) {
    game().word1F0 = 1;
    struct Case {
        int32_t id, kind, index;
    } cases[] = {{0, 5, 5},       {0x100, 12, 13}, {0x100, 13, 15},       {0x300, 14, 19},
                 {0x800, 15, 28}, {0, 16, 29},     {0x7FFF0005, 0x105, 5}};
    for (const auto& c : cases) {
        Entry(c.index, 0.0f, 100.0f + c.index, 0.0f, 1.0f, 0.0f);
        flow::CurrentStage()->stageId = c.id;
        flow::CurrentStage()->stageKind = c.kind;
        flow::PositionFightersForStage(-1, -1, -1);
        EXPECT_NEAR(MidX(), 100.0f + c.index, kTolerance) << c.kind;
    }
}

TEST_F(PlacementTest, OptionPageFourShiftsTheCentre) {
    game().word1F0 = 1;
    struct Case {
        uint32_t enable, side0, side1;
        bool shifted;
    } cases[] = {{0, 0, 0, false}, {1, 1, 0, true}, {0x00010000, 0, 1, true}, {0x00010000, 0, 0x00010000, false}};
    for (const auto& c : cases) {
        game::fight::GetPlayerSetupTable()->entries[0].mask = c.enable;
        *game::fight::PlayerItemWord(0, 4) = c.side0;
        *game::fight::PlayerItemWord(1, 4) = c.side1;
        flow::PositionFightersForStage(-1, -1, -1);
        EXPECT_NEAR(MidZ(), c.shifted ? 1.5f : 2.0f, kTolerance);
    }
}

TEST_F(PlacementTest, FrontEndTurn) {
    FakeRoutine orientation(&frontend::GetCurrentCellLinks);
    EXPECT_EQ(flow::GetFrontEndTurn(), 0.0f) << "no front end";
    frontend::FrontEndStateBlock()->gridSource = 0x20001000;
    struct Case {
        int32_t variant;
        uint8_t code;
        uint32_t wanted;
        int32_t quarters;
    } cases[] = {{0, 0x1, 0x1, 0}, {1, 0x1, 0x2, 1}, {2, 0x1, 0x4, 2}, {3, 0x1, 0x8, 3}, {4, 0x8, 0x1, 1},
                 {5, 0x3, 0x6, 1}, {6, 0x1, 0x3, 4}, {9, 0x2, 0x4, 1}, {-3, 0x2, 0x4, 1}};
    for (const auto& c : cases) {
        for (int i = 0; i < 9; ++i) Store8(flow::kStageOrientationTableAddress + i, 0);
        Store8(flow::kStageOrientationTableAddress + (c.variant >= 0 && c.variant < 8 ? c.variant : 8), c.code);
        flow::CurrentStage()->stageVariant = c.variant;
        orientation.Returns(c.wanted);
        EXPECT_EQ(flow::GetFrontEndTurn(), framework::WrapSignedUnit(0.25f * c.quarters)) << c.variant;
    }
    // Start-point mode with the front end driving: the offset joins the entry's direction and a half turn.
    game().word1F0 = 1;
    game().short0A = 1;
    Store8(flow::kStageOrientationTableAddress, 1);
    flow::CurrentStage()->stageVariant = 0;
    orientation.Returns(1);
    flow::PositionFightersForStage(-1, -1, -1);
    EXPECT_NEAR(X(0), -1.0f, kTolerance) << "two half turns: fighter 0 on the other side";
}

}  // namespace
