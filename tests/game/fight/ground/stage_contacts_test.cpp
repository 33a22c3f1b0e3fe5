#include "game/framework/accessors.h"
#include "game/fight/ground/stage_contacts.h"

#include <cmath>

#include "game/effects/fighters/character_effects.h"
#include "game/effects/fighters/ground_effects.h"
#include "game/records/fighter_record.h"
#include "game/sound/sound_requests.h"
#include "stage_fixture.h"
#include "support/fake_routine.h"

using namespace stage_testing;
using game::framework::native::Load;
using game::framework::native::Store;
using guest::testing::FakeRoutine;

namespace {

// The distance of a point from a face's plane, as the effects compute it.
float PlaneDistance(GuestAddress face, GuestPtr<Float4> point) {
    const GuestPtr<GroundFace> f(face);
    return (point->x - f->vertex0.x) * f->plane.x + (point->y - f->vertex0.y) * f->plane.y +
           (point->z - f->vertex0.z) * f->plane.z;
}

class StageContactsTest : public StageTest {
protected:
    StageContactsTest() : distance(&game::effects::PointPlaneDistance) {
        distance.Invokes(PlaneDistance);
        ResetStageRecord(Stage());
    }
    FakeRoutine<float(GuestAddress, GuestPtr<Float4>)> distance;
};

// ---- point lists and the match hookup -------------------------------------------------------

TEST_F(StageContactsTest, StartUpFillsTheTrackedPointsAndSegments) {
    SetUpStagePointLists();
    const uint32_t want[] = {32, 3, 38, 37, 20, 16, 35, 36, 33, 34, 45, 48, 47, 46, 2};
    ASSERT_EQ(Stage()->trackedPointCount, 15);
    for (int k = 0; k < 15; ++k) EXPECT_EQ(Stage()->trackedPointIds[k], want[k]) << k;
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(Stage()->pointSegmentCounts[i], 3);
        const uint32_t segments[3][2] = {{44, 268}, {21, 17}, {3, 15}};
        for (int s = 0; s < 3; ++s) {
            EXPECT_EQ(Stage()->pointSegments[i][s][0], segments[s][0]);
            EXPECT_EQ(Stage()->pointSegments[i][s][1], segments[s][1]);
        }
    }
    EXPECT_FLOAT_EQ(Stage()->kind12PushThreshold, kProbeDistance);
    EXPECT_FLOAT_EQ(Stage()->otherPushThreshold, kKind13Deep);
    EXPECT_FLOAT_EQ(Stage()->fighterFrontDirection[1].z, 1.0f);
    // A ninth segment changes nothing.
    for (int n = 0; n < 6; ++n) AddPointSegment(Stage(), 0, 1, 2);
    EXPECT_EQ(Stage()->pointSegmentCounts[0], 8);
    AddPointSegment(Stage(), 0, 9, 9);
    EXPECT_EQ(Stage()->pointSegmentCounts[0], 8);
    EXPECT_EQ(Stage()->pointSegments[0][7][0], 1u);
}

TEST_F(StageContactsTest, TrackedPointListsEndAndStayWithinTheirRoom) {
    auto add = [&](std::vector<int32_t> ids) {
        Stage()->trackedPointCount = 0;
        switch (ids.size()) {
            case 3:
                CallGuest<void>(GUEST_ADDRESS_OF(AddTrackedPoints), Stage(), ids[0], ids[1], ids[2]);
                break;
            case 4:
                CallGuest<void>(GUEST_ADDRESS_OF(AddTrackedPoints), Stage(), ids[0], ids[1], ids[2], ids[3]);
                break;
        }
        return int32_t{Stage()->trackedPointCount};
    };
    EXPECT_EQ(add({0, 5, -1}), 0);     // a first id of 0 adds nothing
    EXPECT_EQ(add({50, 5, -1}), 0);    // nor one of 50
    EXPECT_EQ(add({7, 0, 9, -1}), 3);  // 0 later in the list is added
    EXPECT_EQ(Stage()->trackedPointIds[1], 0u);
    EXPECT_EQ(add({7, -2, 9, -1}), 1);  // -2 ends the list
    EXPECT_EQ(add({7, 50, 9, -1}), 1);  // so does an id above 49
    // Adding to a full list stops at 49 ids.
    Stage()->trackedPointCount = 48;
    CallGuest<void>(GUEST_ADDRESS_OF(AddTrackedPoints), Stage(), 4, 5, 6, -1);
    EXPECT_EQ(Stage()->trackedPointCount, 49);
    EXPECT_EQ(Stage()->trackedPointIds[48], 4u);
}

TEST_F(StageContactsTest, TheMatchHookupClearsPointDataAndKeepsTheLists) {
    SetUpStagePointLists();
    Stage()->stageUpdateCounter[1] = 9;
    Stage()->pointEdgeFlags[0][3] = 1;
    Stage()->pointPositions[1][48].x = 4.0f;
    for (int n : {50, 51, 52}) f0->byteVariables[n] = 1, f1->byteVariables[n] = 1;
    FighterStageWord()[1] = 1;
    Place(f0, 21, 1, 2, 3);
    Place(f1, 17, 4, 5, 6);
    HookUpStageForMatch(f0, f1);
    EXPECT_EQ(Stage()->stageUpdateCounter[1], 0);
    EXPECT_EQ(Stage()->pointEdgeFlags[0][3], 0);
    EXPECT_EQ(Stage()->pointPositions[1][48].x, 0.0f);
    EXPECT_EQ(Stage()->trackedPointCount, 15);
    EXPECT_EQ(Stage()->pointSegmentCounts[1], 3);
    for (int n : {50, 51, 52}) EXPECT_EQ(f0->byteVariables[n] + f1->byteVariables[n], 0) << n;
    EXPECT_EQ(FighterStageWord()[1], 0);
    const GroundContactRecord& r = *GroundContacts();
    EXPECT_EQ(r.contactState[1][0], 1);
    EXPECT_EQ(r.impactBoneWord[0], 8);
    EXPECT_EQ(r.surfaceLevel[1], 1.0f);
    EXPECT_EQ(r.previousMiddleMarker[0], -1);
    EXPECT_EQ(r.zoneHighMarker[1], 3);
    EXPECT_EQ(r.previousPoints[0].pointA.z, 3.0f);
    EXPECT_EQ(r.previousPoints[1].pointB.y, 5.0f);
}

// ---- the stage update and the wall pass ---------------------------------------------------

TEST_F(StageContactsTest, APointMovingIntoAWallIsPushedOutToTheMargin) {
    ground_testing::GroundScope ground(FloorAndWall());
    Track({20});
    PlaceAll(f0, 6.0f, 1.0f, 0.0f);
    PlaceAll(f1, -6.0f, 1.0f, 0.0f);
    SetFrame(10);
    // The first update after a match start only records the points.
    EXPECT_EQ(UpdateFighterStageContacts(f0, 0, 0), 0);
    EXPECT_EQ(Stage()->pointPositions[0][20].x, 6.0f);
    PlaceAll(f0, 4.0f, 1.0f, 0.0f);  // through the wall at x = 5
    SetFrame(11);
    EXPECT_EQ(UpdateFighterStageContacts(f0, 0, 0), 1);
    EXPECT_NEAR(Bone(f0, 20).x, 5.0f + kWallMargin, 1e-5f);
    EXPECT_NEAR(Bone(f0, 7).x, 5.0f + kWallMargin, 1e-5f);  // the whole fighter moves
    EXPECT_EQ(Bone(f0, 20).y, 1.0f);
    EXPECT_EQ(Bone(f1, 20).x, -6.0f);  // no link: the opponent stays
    EXPECT_EQ(Stage()->pointPassResults[0][0], 1);
    EXPECT_EQ(Stage()->lastContactPlane[0].x, 1.0f);
    EXPECT_EQ(Stage()->lastContactKind[0], 0);
    EXPECT_GE(Stage()->fighterGroundFace[0], 8);  // one of the wall's faces
}

TEST_F(StageContactsTest, TheLinkMovesTheOpponentAndAPointMovingAwayIsKept) {
    ground_testing::GroundScope ground(FloorAndWall());
    Track({20});
    PlaceAll(f0, 6.0f, 1.0f, 0.0f);
    PlaceAll(f1, 8.0f, 1.0f, 0.0f);
    SetFrame(1);
    UpdateFighterStageContacts(f0, 1, 0);
    PlaceAll(f0, 4.0f, 1.0f, 0.0f);
    SetFrame(2);
    EXPECT_EQ(UpdateFighterStageContacts(f0, 1, 0), 1);
    EXPECT_NEAR(Bone(f1, 3).x, 8.0f + 1.0f + kWallMargin, 1e-5f);
    // A point that crosses the wall moving away from it (s >= 0) keeps u = 1
    // and is not moved: from the wall's back, inside, toward the outside.
    Stage()->pointPositions[0][20] = Float4{};
    Store(Stage()->pointPositions[0][20], Vec4{4.0f, 1.0f, 0.0f, 1.0f});
    PlaceAll(f0, 6.0f, 1.0f, 0.0f);
    EXPECT_EQ(CollideFighterPointWithWalls(f0, 0, kPointPass, 0), 1);
    EXPECT_EQ(Bone(f0, 20).x, 6.0f);
    // A point that did not move crosses nothing.
    Store(Stage()->pointPositions[0][20], Vec4{6.0f, 1.0f, 0.0f, 1.0f});
    EXPECT_EQ(CollideFighterPointWithWalls(f0, 0, kPointPass, 0), 0);
}

TEST_F(StageContactsTest, ModeThreeAndAStageWithoutGroundDoNothing) {
    EXPECT_EQ(UpdateFighterStageContacts(f0, 1, 0), 0);  // flags clear
    EXPECT_EQ(Stage()->stageUpdateCounter[0], 0);
    Stage()->pointPassResults[0][2] = 7;
    ground_testing::GroundScope ground(FloorAndWall());
    EXPECT_EQ(CollideFighterPointWithWalls(f0, 2, 3, 0), 0);
    EXPECT_EQ(Stage()->pointPassResults[0][2], 0);
    f0->fighterIndex = 2;
    EXPECT_EQ(UpdateFighterStageContacts(f0, 1, 0), 0);
}

TEST_F(StageContactsTest, WallSlamsSixtyFramesApartSpawnTheEffectOnce) {
    ground_testing::GroundScope ground(FloorAndWall());
    FakeRoutine<void(GuestAddress, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)> effect(
        GUEST_ADDRESS_OF(game::effects::SpawnScriptEffect));
    Track({20});
    f0->byteVariables[39] = 1;
    Store(Stage()->fighterFrontDirection[0], Vec4{-1.0f, 0.0f, 0.0f, 0.0f});  // facing the wall
    auto slam = [&](uint32_t frame) {
        SetFrame(frame);
        PlaceAll(f0, 4.0f, 1.0f, 0.0f);
        Place(f0, 2, 4.0f, 1.0f, 0.0f);  // point 2 one unit over the ground level 0
        Store(Stage()->pointPositions[0][20], Vec4{6.0f, 1.0f, 0.0f, 1.0f});
        Store(Stage()->pointPositions[0][2], Vec4{6.0f, 1.0f, 0.0f, 1.0f});  // straight at the wall
        return CollideFighterPointWithWalls(f0, 0, kPointPass, 0);
    };
    EXPECT_EQ(slam(100), kSlamFacingWall);
    EXPECT_EQ(effect.callCount(), 1u);
    EXPECT_EQ(std::get<1>(effect.calls()[0]), 4362);
    EXPECT_EQ(std::get<2>(effect.calls()[0]), 61540);
    EXPECT_EQ(Stage()->wallSlamFrame[0], 100u);
    EXPECT_EQ(Stage()->wallReaction[0], kSlamFacingWall);
    EXPECT_EQ(f0->wallPoseWord, 1);
    EXPECT_EQ(slam(160), kSlamFacingWall);  // 60 frames on: oriented, no effect
    EXPECT_EQ(effect.callCount(), 1u);
    EXPECT_EQ(Stage()->wallSlamFrame[0], 100u);
    EXPECT_EQ(slam(221), kSlamFacingWall);  // 61 frames after the first
    EXPECT_EQ(effect.callCount(), 2u);
    // Back to the wall: reaction 2, and the turn by half a turn is left out,
    // so the fighter faces half a turn away from where it faced the wall.
    const float facingWall = f0->yaw;
    Store(Stage()->fighterFrontDirection[0], Vec4{1.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(slam(400), kSlamBackToWall);
    EXPECT_FLOAT_EQ(std::fabs(game::framework::WrapSignedUnit(facingWall - f0->yaw)), 0.5f);
}

TEST_F(StageContactsTest, TheTiltRampRisesWhileTiltedAndFallsAfter) {
    ground_testing::GroundScope ground(FloorAndWall());
    Track({});
    PlaceAll(f0, 0.0f, 1.0f, 0.0f);
    PlaceAll(f1, -5.0f, 1.0f, 0.0f);
    Stage()->wallSlamFace[0] = -1;  // no wall pull, only the ramp
    std::vector<int32_t> ramp;
    f0->shortVariables[9] = 17;
    for (int n = 0; n < 3; ++n) {
        UpdateFighterStageContacts(f0, 0, 0);
        ramp.push_back(Stage()->tiltRamp[0]);
    }
    f0->shortVariables[9] = 0;
    for (int n = 0; n < 33; ++n) {
        UpdateFighterStageContacts(f0, 0, 0);
        ramp.push_back(Stage()->tiltRamp[0]);
    }
    EXPECT_EQ(ramp[0], 2);
    EXPECT_EQ(ramp[2], 4);
    EXPECT_EQ(ramp[3], -2);  // released: -1, stored -2
    EXPECT_EQ(ramp[33], -32);
    EXPECT_EQ(ramp[34], 0);  // past -32: back at rest
    EXPECT_EQ(ramp[35], 0);
}

TEST_F(StageContactsTest, TheWallPullFollowsTheRampWeightAndTheReaction) {
    ground_testing::GroundScope ground(FloorAndWall());
    Track({});
    PlaceAll(f0, 6.0f, 1.0f, 0.0f);
    Place(f0, 38, 7.0f, 1.0f, 0.0f);
    Stage()->wallSlamFace[0] = 8;  // a wall face (x = 5, normal +x)
    Stage()->wallReaction[0] = kSlamBackToWall;
    f0->shortVariables[9] = 17;
    UpdateFighterStageContacts(f0, 0, 0);
    // Weight 1 x the up step; point 38 stands 2 from the wall: pulled 0.25 toward it.
    EXPECT_NEAR(Bone(f0, 0).x, 6.0f - 0.125f * 2.0f, 1e-5f);
    // With a reaction other than 2 or 3 the update ends before the ground height.
    Stage()->wallReaction[0] = 1;
    f0->groundProbeHeight = 77.0f;
    UpdateFighterStageContacts(f0, 0, 0);
    EXPECT_EQ(f0->groundProbeHeight, 77.0f);
}

TEST_F(StageContactsTest, ByteVariable28EndsTheUpdateBeforeTheEdgePushBack) {
    ground_testing::GroundScope ground(FloorAndWall(0, 12));
    Track({});
    PlaceAll(f0, 0.0f, 1.0f, 0.0f);
    Place(f0, 37, 0.0f, 1.0f, 1.0f);
    PlaceAll(f1, -5.0f, 1.0f, 0.0f);
    f0->byteVariables[59] = 1;
    f1->byteVariables[28] = 1;
    Store(Stage()->lastContactPlane[0], Vec4{1.0f, 0.0f, 0.0f, 0.0f});
    GuestPtr<be<int32_t>> outs(Alloc(8));
    UpdatePairStageContacts(f0, f1, 1, outs, outs + 1);
    EXPECT_EQ(f0->byteVariables[50], 1);  // the ground height ran
    EXPECT_EQ(Bone(f0, 0).x, 0.0f);       // the push-back did not
}

TEST_F(StageContactsTest, TheEdgePushBackUsesTheLastWallsPlane) {
    // A kind-12 floor: the root lookup raises byte variable 50, the probes
    // around point 2 all find kind 12 too.
    ground_testing::GroundScope ground(FloorAndWall(0, 12));
    Track({});
    PlaceAll(f0, 0.0f, 1.0f, 0.0f);
    Place(f0, 37, 0.0f, 1.0f, 1.0f);
    PlaceAll(f1, -5.0f, 1.0f, 0.0f);
    f0->byteVariables[59] = 1;
    Store(Stage()->lastContactPlane[0], Vec4{1.0f, 0.0f, 0.0f, 0.0f});
    Stage()->lastContactKind[0] = 13;
    UpdateFighterStageContacts(f0, 0, 0);
    EXPECT_EQ(f0->byteVariables[50], 1);
    EXPECT_NEAR(Bone(f0, 0).x, 0.3f, 1e-6f);  // the kind-13 factor
    Stage()->lastContactKind[0] = 0;
    UpdateFighterStageContacts(f0, 0, 0);
    EXPECT_NEAR(Bone(f0, 0).x, 0.5f, 1e-6f);  // then the ordinary one
}

TEST_F(StageContactsTest, Kind12And13WallsHaveRulesOfTheirOwn) {
    // A point moving from x = 6 to x = 4 into the wall at x = 5.
    auto cross = [&](GuestPtr<FighterRecord> f, int32_t id, float y) {
        Track({id});
        PlaceAll(f, 4.0f, y, 0.0f);
        Store(Stage()->pointPositions[0][id], Vec4{6.0f, y, 0.0f, 1.0f});
        return CollideFighterPointWithWalls(f, 0, kPointPass, 0);
    };
    {
        ground_testing::GroundScope ground(FloorAndWall(13));
        EXPECT_EQ(cross(f0, 20, 1.0f), 0);  // 1.25 above the ground level: not deep enough
        EXPECT_EQ(Bone(f0, 20).x, 4.0f);
        f0->groundLevel = 2.5f;  // now 1.25 deep, past the deep depth
        EXPECT_EQ(cross(f0, 20, 1.0f), 1);
        EXPECT_EQ(Stage()->lastContactKind[0], 13);
        f0->groundLevel = 0.0f;
        f0->byteVariables[51] = 1;
        EXPECT_EQ(cross(f0, 20, 1.0f), 1);
        f0->byteVariables[51] = 0;
    }
    FillStageImageData();  // the scope's end cleared the constants
    {
        // A kind-12 wall over kind-12 ground: point 20 a quarter above the
        // ground level (with the margin) is pushed 0.75 x the kind-12 push
        // along the normal before the normal correction of 1.25.
        ground_testing::GroundScope ground(FloorAndWall(12, 12));
        EXPECT_EQ(cross(f0, 20, 0.0f), 1);
        EXPECT_NEAR(Bone(f0, 20).x, 4.0f + 0.4f * 0.75f + 1.25f, 1e-5f);
        f0->byteVariables[49] = 1;  // byte variable 49 ends a kind-12 contact
        EXPECT_EQ(cross(f0, 20, 0.0f), 0);
        f0->byteVariables[49] = 0;
        // A point-33 contact asks about point 35.
        FakeRoutine<int32_t(GuestAddress, int32_t)> kind(GUEST_ADDRESS_OF(game::effects::IsPointOffSurfaceKind12));
        EXPECT_EQ(cross(f0, 33, 0.0f), 1);
        ASSERT_GE(kind.callCount(), 1u);
        EXPECT_EQ(std::get<1>(kind.calls()[0]), 35);
        // Too high over the ground level the height test ends the pass.
        kind.Returns(1);
        const size_t asked = kind.callCount();
        EXPECT_EQ(cross(f0, 35, 3.0f), 0);
        ASSERT_EQ(kind.callCount(), asked + 1);
        EXPECT_EQ(std::get<1>(kind.calls()[asked]), 33);
    }
}

TEST_F(StageContactsTest, ASegmentPointingAwayIsSwappedAndPushedAllTheSame) {
    ground_testing::GroundScope ground(FloorAndWall());
    PlaceAll(f0, 6.0f, 1.0f, 0.0f);
    Place(f0, 21, 4.0f, 1.0f, 0.0f);  // segment 1 (21 -> 17) points from inside to outside
    Place(f0, 17, 6.0f, 1.0f, 0.0f);
    Stage()->pointSegments[0][1][0] = 21;
    Stage()->pointSegments[0][1][1] = 17;
    EXPECT_EQ(CollideFighterPointWithWalls(f0, 1, kSegmentPass, 0), 1);
    // Swapped, the end inside is brought 1.25 out, scaled by the second
    // segment's factor; the second pass casts the moved segment again.
    const float first = 1.25f * 0.7f;
    const float second = (5.0f - (4.0f + first) + kWallMargin) * 0.7f;
    EXPECT_NEAR(Bone(f0, 0).x, 6.0f + first + second, 1e-5f);
}

TEST_F(StageContactsTest, ThePairCarriesTheLinkWithTheFighterOverTheEdge) {
    ground_testing::GroundScope ground(FloorAndWall());
    Track({20});
    GuestPtr<be<int32_t>> outs(Alloc(8));
    auto frame = [&](bool edgeOrder) {
        Stage()->stageUpdateCounter[0] = 1;
        Stage()->stageUpdateCounter[1] = 1;
        PlaceAll(f0, 4.0f, 1.0f, 0.0f);
        PlaceAll(f1, 8.0f, 1.0f, 0.0f);
        Store(Stage()->pointPositions[0][20], Vec4{6.0f, 1.0f, 0.0f, 1.0f});
        Store(Stage()->pointPositions[1][20], Vec4{8.0f, 1.0f, 0.0f, 1.0f});
        f1->byteVariables[3] = edgeOrder ? 1 : 0;
        Stage()->pointEdgeFlags[1][30] = 1;
        UpdatePairStageContacts(f0, f1, 1, outs, outs + 1);
    };
    frame(false);  // A first with the link: its correction moves B too
    EXPECT_EQ(outs[0], 1);
    EXPECT_NEAR(Bone(f1, 0).x, 8.0f + 1.25f, 1e-5f);
    frame(true);  // B over the edge goes first; A follows without the link
    EXPECT_EQ(outs[0], 1);
    EXPECT_EQ(outs[1], 0);
    EXPECT_EQ(Bone(f1, 0).x, 8.0f);
}

// ---- extent points -------------------------------------------------------------------------

TEST_F(StageContactsTest, ExtentsGrowAtOnceShrinkAfterFortyOneFramesAndSnapOnATurn) {
    g_groundImageData.extentSourcePoints[0] = 10;
    g_groundImageData.extentSourcePoints[1] = -1;
    auto maxX = [&] { return float{game::effects::RootFramePointFor(46)->fighter[0].x}; };
    game::effects::RootFramePointFor(46)->fighter[0].x = 0.0f;
    Place(f0, 10, 2.0f, 0.0f, 0.0f);
    EXPECT_EQ(UpdateFighterExtentPoints(Stage(), f0), 0);
    EXPECT_EQ(maxX(), 2.0f);  // grown at once
    Place(f0, 10, 1.0f, 0.0f, 0.0f);
    for (int n = 0; n < 41; ++n) UpdateFighterExtentPoints(Stage(), f0);
    EXPECT_EQ(maxX(), 2.0f);  // held for 41 frames
    UpdateFighterExtentPoints(Stage(), f0);
    EXPECT_FLOAT_EQ(maxX(), 2.0f + (0.3f - 2.0f) * 0.5f);  // eases toward the default
    f0->yaw = 0.5f;                                        // a turn: all four snap to what is measured
    EXPECT_EQ(UpdateFighterExtentPoints(Stage(), f0), 1);
    EXPECT_EQ(maxX(), 1.0f);
    EXPECT_EQ(float{game::effects::RootFramePointFor(45)->fighter[0].z}, 0.0f);
    // The reset puts the defaults back and clears the counters.
    game::effects::RootFramePointFor(46)->spare.x = 9.0f;
    *ExtentShrinkCounter(1, 0) = 30;
    ResetFighterExtentPoints(0);
    EXPECT_EQ(maxX(), 9.0f);
    EXPECT_EQ(*ExtentShrinkCounter(1, 0), 0);
}

// ---- wall state --------------------------------------------------------------------------

TEST_F(StageContactsTest, AZeroFrontDirectionKeepsThePreviousOne) {
    Store(Stage()->fighterFrontDirection[0], Vec4{0.0f, 0.0f, 1.0f, 0.0f});
    Place(f0, 2, 1.0f, 1.0f, 1.0f);
    Place(f0, 37, 1.0f, 1.0f, 1.0f);
    UpdateFighterFrontDirection(Stage(), f0);
    EXPECT_EQ(Stage()->fighterFrontDirection[0].z, 1.0f);
    Place(f0, 37, 1.0f, 1.0f, 3.0f);
    Place(f0, 2, 1.0f, 1.0f, 1.0f);
    Place(f0, 37, 3.0f, 1.0f, 1.0f);
    UpdateFighterFrontDirection(Stage(), f0);
    EXPECT_EQ(Stage()->fighterFrontDirection[0].x, 1.0f);
    // A vertical direction has no horizontal part: the probes keep it too.
    ground_testing::GroundScope ground(FloorAndWall(0, 12));
    GuestPtr<Float4> point(Alloc(16)), direction(Alloc(16));
    Store(*direction, Vec4{0.0f, 1.0f, 0.0f, 0.0f});
    EXPECT_EQ(IsPointSurroundedByKind12(point, direction, 0.5f), 0);
    EXPECT_EQ(direction->y, 1.0f);
    EXPECT_FALSE(std::isnan(direction->x));
}

TEST_F(StageContactsTest, TheBlendWeightTakesItsPieces) {
    EXPECT_EQ(WallPushBlendWeight(0.0f, 0.25f), 0.0f);
    EXPECT_EQ(WallPushBlendWeight(0.0f, 0.0f), kProbeDistance);
    EXPECT_FLOAT_EQ(WallPushBlendWeight(10.0f, 0.25f), 0.1f * (kProbeDistance / 0.25f));
    EXPECT_FLOAT_EQ(WallPushBlendWeight(-50.0f, 0.25f), 0.5f + (kProbeDistance - 0.25f));
    EXPECT_FLOAT_EQ(WallPushBlendWeight(65.0f, 0.1f), (0.65f - 0.1f - 0.1f) * 2.0f);
    EXPECT_FLOAT_EQ(WallPushBlendWeight(80.0f, 0.1f), 0.8f + (0.2f - 0.1f));
    EXPECT_FLOAT_EQ(WallPushBlendWeight(500.0f, 0.1f), (1.0f * kProbeDistance + 0.2f - 0.1f) / (1.5f - 0.1f));
}

TEST_F(StageContactsTest, TheRelativeYawWrapsOnce) {
    GuestPtr<Float4> plane(Alloc(16));
    Store(*plane, Vec4{0.0f, 0.0f, 1.0f, 0.0f});  // atan2(0, 1) = 0 turns
    f0->yaw = 0.0f;
    UpdateWallRelativeYaw(Stage(), f0, plane);
    EXPECT_EQ(Stage()->fighterGroundValueB[0], 0.0f);
    f0->yaw = -0.5f;  // D = 180: kept (the test is strict)
    UpdateWallRelativeYaw(Stage(), f0, plane);
    EXPECT_FLOAT_EQ(Stage()->fighterGroundValueB[0], 180.0f);
    f0->yaw = -0.75f;  // D = 270: wrapped to -90
    UpdateWallRelativeYaw(Stage(), f0, plane);
    EXPECT_FLOAT_EQ(Stage()->fighterGroundValueB[0], -90.0f);
}

// ---- the ground under a fighter ----------------------------------------------------------

TEST_F(StageContactsTest, TheRootLookupRaisesTheKind12AndKind4Flags) {
    ground_testing::GridLayout layout = ground_testing::HeightField(0.0f, 0.0f);
    ground_testing::AddSquare(layout, -10, -10, 10, 10, 0.0f, 3.0f, 4);  // a kind-4 roof above
    // Kind 12 under everything comes first in each row.
    for (auto& t : layout.tris) t.kind = t.flat == 3.0f ? 4u : 12u;
    ground_testing::GroundScope ground(layout);
    FakeRoutine<void(GuestAddress)> kind4(GUEST_ADDRESS_OF(game::effects::SpawnGroundImpactEffects));
    PlaceAll(f0, 1.0f, 1.0f, 1.0f);
    GuestPtr<be<uint32_t>> face(Alloc(4));
    const float h = LookUpFighterRootGround(StageGroundGrid(), f0, face);
    EXPECT_EQ(h, ground_testing::kNoGround);  // nothing but kinds 12 and 4
    EXPECT_EQ(*face, 0u);
    EXPECT_EQ(f0->byteVariables[50], 1);  // kind 12 under the root
    EXPECT_EQ(f0->byteVariables[51], 0);  // ... lower than the root
    EXPECT_EQ(f0->byteVariables[52], 1);  // kind 4 above it
    EXPECT_EQ(kind4.callCount(), 1u);
    EXPECT_EQ(FighterStageWord()[0], 1);
    LookUpFighterRootGround(StageGroundGrid(), f0, face);
    EXPECT_EQ(kind4.callCount(), 1u);  // once per match
    // Outside the grid's x range the flags stay as they were.
    PlaceAll(f0, 30.0f, 1.0f, 1.0f);
    LookUpFighterRootGround(StageGroundGrid(), f0, face);
    EXPECT_EQ(f0->byteVariables[50], 1);
    EXPECT_EQ(f0->byteVariables[52], 1);
}

TEST_F(StageContactsTest, ZoneMarkersTakeTheFirstFaceOfTheFrame) {
    ground_testing::GridLayout layout;
    layout.cellSize = 20.0f;
    ground_testing::Tri marker{{{-20, 0, -20}, {-20, 0, 20}, {20, 0, 20}}};
    marker.faceClass = 3;
    marker.middle = 2;
    ground_testing::Tri solid = marker;
    solid.faceClass = 0;
    solid.middle = 15;
    solid.low = 1;
    layout.tris = {marker, solid};
    ground_testing::GroundScope ground(layout);
    SetFrame(5);
    PlaceAll(f0, -1.0f, 1.0f, 1.0f);
    GuestPtr<be<uint32_t>> face(Alloc(4));
    LookUpFighterRootGround(StageGroundGrid(), f0, face);
    EXPECT_EQ(GroundContacts()->zoneMiddleMarker[0], 2);
    EXPECT_EQ(GroundContacts()->zoneLowMarker[0], 1);
    GroundContacts()->zoneMiddleMarker[0] = 9;
    LookUpFighterRootGround(StageGroundGrid(), f0, face);
    EXPECT_EQ(GroundContacts()->zoneMiddleMarker[0], 9);  // once per frame
}

TEST_F(StageContactsTest, TheGroundUnderAPointRecordsTheContactKinds) {
    ground_testing::GroundScope ground(FloorAndWall(0, 6));
    Place(f0, 21, 1.0f, 2.0f, 1.0f);
    GuestPtr<Float4> plane(Alloc(16));
    EXPECT_EQ(GetGroundUnderFighterPoint(f0, 21, plane), 0.0f);
    EXPECT_EQ(GroundContacts()->contactSurfaceKind[0][0], 6);
    EXPECT_EQ(plane->y, 1.0f);
    GroundContacts()->rootSurfaceKind[0] = 0;
    plane->y = 0.0f;
    EXPECT_EQ(GetGroundUnderFighterPoint(f0, 5, plane), 0.0f);
    EXPECT_EQ(GroundContacts()->rootSurfaceKind[0], 0);  // point 5 records nothing
    EXPECT_EQ(plane->y, 1.0f);                           // but copies the plane
}

TEST_F(StageContactsTest, WithoutAGridTheGroundUnderAPointIsTheFlatGround) {
    GuestPtr<Float4> plane(Alloc(16));
    Place(f0, 2, 1.0f, 5.0f, 1.0f);
    EXPECT_EQ(GetGroundUnderFighterPoint(f0, 2, plane), 0.0f);
    EXPECT_EQ(plane->y, 1.0f);
    Place(f0, 2, 100.0f, 5.0f, 1.0f);
    plane->y = 0.0f;
    EXPECT_EQ(GetGroundUnderFighterPoint(f0, 2, plane), ground_testing::kNoGround);
    EXPECT_EQ(plane->y, 1.0f);
}

TEST_F(StageContactsTest, AGridNoStageSetUpAnswersNoGround) {
    // Before any stage: the grid has no header to read.
    StageGroundGrid()->header = GuestPtr<GroundGridHeader>(GuestAddress{0});
    GuestPtr<be<uint32_t>> face(Alloc(4));
    *face = 0xFFFFFFFFu;
    EXPECT_EQ(LookUpGroundFace(StageGroundGrid(), 1.0f, 1.0f, face, 0), ground_testing::kNoGround);
    EXPECT_EQ(*face, 0u);
    EXPECT_EQ(GroundProbePoints()[1].y, ground_testing::kProbeBottom);  // the probe is still written
    f0->byteVariables[50] = 1;
    EXPECT_EQ(LookUpFighterRootGround(StageGroundGrid(), f0, face), ground_testing::kNoGround);
    EXPECT_EQ(f0->byteVariables[50], 1);
    EXPECT_EQ(CollideFighterPointWithWalls(f0, 0, kPointPass, 0), 0);
}

// ---- edge probes ---------------------------------------------------------------------------

TEST_F(StageContactsTest, EdgeProbesFindTheFirstFailingHeight) {
    // Kind 12 for x < 0.25, ordinary ground at height 2 beyond.
    ground_testing::GridLayout layout;
    layout.cellSize = 40.0f;
    ground_testing::AddSquare(layout, -20, -20, 0.25f, 20, 0.0f, 0.0f, 12);
    ground_testing::AddSquare(layout, 0.25f, -20, 20, 20, 0.0f, 2.0f, 0);
    ground_testing::GroundScope ground(layout);
    PlaceAll(f0, 0.0f, 3.0f, 0.0f);
    f0->groundLevel = -7.0f;
    // Point 37 toward -x: the first probe lands on kind 12, the turned
    // second one at x = 0.25 + on ordinary ground.
    Place(f0, 37, -1.0f, 3.0f, 0.0f);
    EXPECT_EQ(UpdateFighterGroundHeight(f0), 1);
    EXPECT_EQ(f0->groundLevel, 2.0f);
    EXPECT_EQ(f0->groundProbeHeight, 2.0f);
    EXPECT_EQ(f0->byteVariables[50], 0);
    // All around kind 12: the ground level is kept.
    PlaceAll(f0, -10.0f, 3.0f, 0.0f);
    Place(f0, 37, -11.0f, 3.0f, 0.0f);
    f0->groundLevel = -7.0f;
    EXPECT_EQ(UpdateFighterGroundHeight(f0), 1);
    EXPECT_EQ(f0->byteVariables[50], 1);
    EXPECT_EQ(f0->groundLevel, -7.0f);
    EXPECT_EQ(f0->groundProbeHeight, ground_testing::kNoGround);
    // The point probe leaves its direction turned twice.
    GuestPtr<Float4> point(Alloc(16)), direction(Alloc(16));
    Store(*point, Vec4{-10.0f, 0.0f, 0.0f, 1.0f});
    Store(*direction, Vec4{0.0f, 3.0f, 2.0f, 0.0f});
    EXPECT_EQ(IsPointSurroundedByKind12(point, direction, 0.5f), 1);
    EXPECT_NEAR(std::hypot(direction->x, direction->z), 0.5f, 1e-5f);
    EXPECT_EQ(direction->y, 0.0f);
    Store(*point, Vec4{30.0f, 0.0f, 0.0f, 1.0f});  // no face at all
    EXPECT_EQ(IsPointSurroundedByKind12(point, direction, 0.5f), 0);
}

}  // namespace
