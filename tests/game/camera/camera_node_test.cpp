// The camera node: accessors, names, the pad nudge, initialisation, view
// matrices, blending, the motion steps and the angle functions.
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "../fight/ground/ground_fixture.h"
#include "camera_fixture.h"

namespace game::camera::testing {
namespace {

constexpr float kNodeTol = 1e-5f;

using NodeTest = CameraTest;

float Field(NodePtr node, uint32_t offset) { return LoadFloat(node.Address() + offset); }

TEST_F(NodeTest, SettersAndAddersReachTheirFields) {
    struct Case {
        const char* name;
        void (*set)(NodePtr, float);
        uint32_t offset;
        bool adds;
    } cases[] = {
        {"target pitch", CameraSetTargetPitch, 52, false},
        {"target yaw", CameraSetTargetYaw, 56, false},
        {"target roll", CameraSetTargetRoll, 60, false},
        {"add pitch", CameraAddTargetPitch, 52, true},
        {"add yaw", CameraAddTargetYaw, 56, true},
        {"add roll", CameraAddTargetRoll, 60, true},
        {"look-at x", CameraSetTargetLookAtX, 68, false},
        {"look-at y", CameraSetTargetLookAtY, 72, false},
        {"add look-at x", CameraAddTargetLookAtX, 68, true},
        {"add look-at y", CameraAddTargetLookAtY, 72, true},
        {"add look-at z", CameraAddTargetLookAtZ, 76, true},
        {"distance", CameraSetTargetDistance, 84, false},
        {"add distance", CameraAddTargetDistance, 84, true},
        {"floor", CameraSetFloorHeight, 92, false},
        {"fov", CameraSetFovScale, 4, false},
        {"extra", CameraSetExtraScalar, 8, false},
        {"position x", CameraSetPositionX, 12, false},
        {"add position z", CameraAddPositionZ, 20, true},
        {"add look-at", CameraAddLookAtY, 0xC8, true},
        {"yaw", CameraSetYaw, 0xD8, false},
        {"pitch speed", CameraSetPitchSpeed, 0x144, false},
        {"distance min", CameraSetDistanceMin, 0x16C, false},
        {"aux", CameraSetAuxValue32, 32, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NodePtr node = NewNode();
        StoreFloat(node.Address() + c.offset, 2.0f);
        c.set(node, 0.5f);
        EXPECT_FLOAT_EQ(Field(node, c.offset), c.adds ? 2.5f : 0.5f);
    }
    NodePtr node = NewNode();
    SetObjectFloat76(node.Address(), 3.0f);
    EXPECT_FLOAT_EQ(CameraGetTargetLookAtZ(node), 3.0f);
    CameraSetTargetLookAt(node, 1.0f, 2.0f, 4.0f);
    EXPECT_FLOAT_EQ(CameraGetTargetLookAtX(node), 1.0f);
    EXPECT_FLOAT_EQ(CameraGetTargetLookAtY(node), 2.0f);
    EXPECT_FLOAT_EQ(CameraGetTargetDistance(node), 0.0f);
    CameraSetModeTwo(node);
    EXPECT_EQ(node->groundMode, 2);
    CameraSetModeThree(node);
    EXPECT_EQ(node->groundMode, 3);
    CameraSetEnabled(node);
    EXPECT_EQ(Load32(node.Address() + 280), 1u);
    CameraClearEnabled(node);
    EXPECT_EQ(Load32(node.Address() + 280), 0u);
}

TEST_F(NodeTest, AccessorsReachedByAddressStoreAndLoadTheirFields) {
    // Each setter stores its one field and nothing else; each getter answers its field.
    struct Setter {
        const char* name;
        GuestAddress routine;
        uint32_t offset;
    } setters[] = {
        {"position y", GUEST_ADDRESS_OF(CameraSetPositionY), 0x10},
        {"position z", GUEST_ADDRESS_OF(CameraSetPositionZ), 0x14},
        {"pitch min", GUEST_ADDRESS_OF(CameraSetPitchMin), 0x13C},
        {"pitch max", GUEST_ADDRESS_OF(CameraSetPitchMax), 0x140},
    };
    for (const Setter& c : setters) {
        SCOPED_TRACE(c.name);
        NodePtr node = FreshNode();
        std::vector<uint8_t> before(HostPtr(node.Address()), HostPtr(node.Address()) + sizeof(CameraNode));
        CallGuest<void>(c.routine, node, 0.75f);
        EXPECT_FLOAT_EQ(Field(node, c.offset), 0.75f);
        std::memcpy(before.data() + c.offset, HostPtr(node.Address() + c.offset), 4);
        EXPECT_EQ(std::memcmp(before.data(), HostPtr(node.Address()), sizeof(CameraNode)), 0);
    }
    struct Getter {
        const char* name;
        GuestAddress routine;
        uint32_t offset;
    } getters[] = {
        {"pitch", GUEST_ADDRESS_OF(CameraGetPitch), 0xD4},
        {"roll", GUEST_ADDRESS_OF(CameraGetRoll), 0xDC},
        {"extra scalar", GUEST_ADDRESS_OF(CameraGetExtraScalar), 0x08},
    };
    for (const Getter& c : getters) {
        SCOPED_TRACE(c.name);
        NodePtr node = FreshNode();
        StoreFloat(node.Address() + c.offset, -0.125f);
        EXPECT_FLOAT_EQ(CallGuest<float>(c.routine, node), -0.125f);
    }
    NodePtr node = FreshNode();
    node->classId = 5;
    EXPECT_EQ(CallGuest<int32_t>(GUEST_ADDRESS_OF(CameraGetClassId), node), 5);
    // The class table's own slots reach the same accessors.
    CallVirtual<void>(node.Address(), kSlotSetPositionY, 3.0f);
    CallVirtual<void>(node.Address(), kSlotSetPositionZ, 4.0f);
    EXPECT_FLOAT_EQ(node->position.y, 3.0f);
    EXPECT_FLOAT_EQ(node->position.z, 4.0f);
    node->extraScalar = 6.5f;
    EXPECT_FLOAT_EQ(CallVirtual<float>(node.Address(), kSlotGetExtraScalar), 6.5f);
}

TEST_F(NodeTest, TheFreeOrbitSlotIgnoresTheGroundAndTheIgnoreSlotChangesNothing) {
    NodePtr node = FreshNode();
    node->distance = 5.0f;
    node->pitch = -0.1f;
    ground_testing::GroundScope ground(ground_testing::HeightField(0.0f, 0.5f));
    CallVirtual<void>(node.Address(), kSlotPlaceOnOrbitFree);
    // Below the ground, as the orbit puts it: the free placement has no floor.
    EXPECT_LT(node->position.y, 0.0f);
    EXPECT_NEAR(node->position.y, -5.0f * std::sin(0.2f * 3.14159265f), 1e-4f);

    // The classes without pad control bind no input: their slot is the empty operation.
    for (int32_t cls : {0, 4, 5, 7}) {
        SCOPED_TRACE(cls);
        GuestAddress table = CameraClassTable(cls);
        EXPECT_EQ(Load32(table + 4 * kSlotBindInput), GUEST_ADDRESS_OF(CameraIgnoreInput));
        NodePtr bound(PlaceObject(table, sizeof(CameraNode) + 64));
        for (uint32_t i = 4; i < sizeof(CameraNode) + 64; ++i) Store8(bound.Address() + i, static_cast<uint8_t>(i));
        std::vector<uint8_t> before(HostPtr(bound.Address()), HostPtr(bound.Address()) + sizeof(CameraNode) + 64);
        GuestAddress input = Alloc(16);
        Store32(input, 0x3C00);
        CallVirtual<void>(bound.Address(), kSlotBindInput, input);
        EXPECT_EQ(std::memcmp(before.data(), HostPtr(bound.Address()), before.size()), 0);
        EXPECT_EQ(Load32(input), 0x3C00u);
    }
}

TEST_F(NodeTest, VectorFormsWriteWOneAndComponentSettersLeaveIt) {
    NodePtr node = NewNode();
    node->position.w = 7.0f;
    node->targetLookAt.w = 7.0f;
    CameraSetPosition(node, 1.0f, 2.0f, 3.0f);
    CameraSetTargetLookAt(node, 1.0f, 2.0f, 3.0f);
    EXPECT_FLOAT_EQ(node->position.w, 7.0f);
    EXPECT_FLOAT_EQ(node->targetLookAt.w, 7.0f);
    GuestPtr<Float4> v(Alloc(16));
    v->x = 4.0f;
    v->y = 5.0f;
    v->z = 6.0f;
    v->w = 9.0f;
    CameraSetPositionVec(node, v);
    CameraSetTargetLookAtVec(node, v);
    EXPECT_FLOAT_EQ(node->position.w, 1.0f);
    EXPECT_FLOAT_EQ(node->targetLookAt.w, 1.0f);
    FloatPtr out(Alloc(12));
    CameraGetPositionVec(node, out);
    EXPECT_FLOAT_EQ(out[2], 6.0f);
    CameraGetTargetLookAtVec(node, out);
    EXPECT_FLOAT_EQ(out[1], 5.0f);
}

TEST_F(NodeTest, NamesAreCutToFifteenCharactersAndZeroFilled) {
    struct Case {
        const char* text;
        const char* stored;
    } cases[] = {
        {"fight", "fight"}, {"exactly15chars!", "exactly15chars!"}, {"a much longer node name", "a much longer n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        NodePtr node = NewNode();
        std::memset(node->name, 'x', 16);
        CameraSetName(node, PlaceString(c.text));
        EXPECT_STREQ(node->name, c.stored);
        for (size_t i = std::strlen(c.stored); i < 16; ++i) EXPECT_EQ(node->name[i], 0);
    }
}

TEST_F(NodeTest, PadNudgeTurnsTheSpeedsByOneStepUpToTheCaps) {
    g_cameraImageData.padSpeedStep = 0.25f;
    g_cameraImageData.padSpeedMax = 0.6f;
    g_cameraImageData.padSpeedMin = -0.6f;
    g_cameraImageData.padDistanceDecay = 0.5f;
    struct Case {
        uint32_t buttons;
        float yawBefore, pitchBefore;
        float yaw, pitch;
    } cases[] = {
        {0x0000, 0.3f, 0.3f, 0.0f, 0.0f},     // nothing held: both stop
        {0x0400, 0.25f, 0.0f, 0.5f, 0.0f},    // yaw up by one step
        {0x0400, 0.5f, 0.0f, 0.6f, 0.0f},     // capped
        {0x0400, -0.5f, 0.0f, 0.25f, 0.0f},   // reverses from 0.0
        {0x0C00, 0.25f, 0.0f, -0.25f, 0.0f},  // both: up, then down from 0.0
        {0x1000, 0.0f, 0.25f, 0.0f, -0.25f},  // pitch down restarts from 0.0
        {0x2000, 0.0f, 0.5f, 0.0f, 0.6f},     // pitch up, capped
        {0x3000, 0.0f, -0.5f, 0.0f, 0.25f},   // down then up from 0.0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buttons);
        NodePtr node = FreshNode();
        node->yawLimits.speed = c.yawBefore;
        node->pitchLimits.speed = c.pitchBefore;
        node->distanceLimits.speed = 2.0f;
        node->padNudgeWord = 5;
        NudgeCameraFromPad(node, Place<be<uint32_t>>(be<uint32_t>(c.buttons)));
        EXPECT_FLOAT_EQ(node->yawLimits.speed, c.yaw);
        EXPECT_FLOAT_EQ(node->pitchLimits.speed, c.pitch);
        EXPECT_FLOAT_EQ(node->distanceLimits.speed, 1.0f);
        EXPECT_EQ(node->padNudgeWord, 0);
        EXPECT_FLOAT_EQ(node->padNudgeValue, g_cameraImageData.padNudgeValue);
    }
    NodePtr node = FreshNode();
    node->padMode = 2;
    node->yawLimits.speed = 0.3f;
    node->distanceLimits.speed = 2.0f;
    node->padNudgeWord = 5;
    NudgeCameraFromPad(node, Place<be<uint32_t>>(be<uint32_t>(0)));
    EXPECT_EQ(node->padNudgeWord, 0);
    EXPECT_FLOAT_EQ(node->yawLimits.speed, 0.3f);
    EXPECT_FLOAT_EQ(node->distanceLimits.speed, 2.0f);
}

TEST_F(NodeTest, InitSetsTheStartValuesAndKeepsIdentity) {
    NodePtr node = NewNode();
    std::memset(guest::HostPtr(node.Address() + 4), 0x3F, sizeof(CameraNode) - 4);
    node->classId = 6;
    node->weight = 0.75f;
    node->childIndex = 3;
    CameraSetName(node, PlaceString("old"));
    node->padNudgeValue = 9.0f;
    InitCameraNode(node);
    EXPECT_EQ(node->classId, 6);
    EXPECT_FLOAT_EQ(node->weight, 0.75f);
    EXPECT_EQ(node->childIndex, 3);
    EXPECT_STREQ(node->name, "old");
    EXPECT_FLOAT_EQ(node->padNudgeValue, 9.0f);
    EXPECT_FLOAT_EQ(node->fovScale, 0.0f);
    EXPECT_FLOAT_EQ(node->extraScalar, 0.0f);
    for (float v : {node->position.x.get(), node->targetPitch.get(), node->targetLookAt.z.get(),
                    node->targetDistance.get(), node->lookAt[1].get(), node->distance.get(), node->roll.get(),
                    node->lookAtOffset[2].get(), node->distanceExtra.get(), node->yawExtra.get()})
        EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(node->groundMode, 1);
    EXPECT_FLOAT_EQ(node->floorHeight, g_cameraImageData.defaultFloorHeight);
    EXPECT_FLOAT_EQ(node->angleRate, 1.0f);
    EXPECT_FLOAT_EQ(node->followRate, 1.0f);
    EXPECT_FLOAT_EQ(node->auxRate, 1.0f);
    EXPECT_EQ(node->padMode, 1);
    EXPECT_EQ(node->enabled, 0);
    EXPECT_FLOAT_EQ(node->pitchLimits.min, g_cameraImageData.defaultPitchMin);
    EXPECT_FLOAT_EQ(node->pitchLimits.max, g_cameraImageData.defaultPitchMax);
    EXPECT_FLOAT_EQ(node->yawLimits.max, 1.0f);
    EXPECT_FLOAT_EQ(node->distanceLimits.min, 0.5f);
    EXPECT_FLOAT_EQ(node->distanceLimits.max, 0.0f);
    EXPECT_FLOAT_EQ(node->distanceLimits.speed, 0.0f);
    EXPECT_FLOAT_EQ(GetCameraGlobals()->cameraSharedScalar, g_cameraImageData.sharedScalarInit);
}

TEST_F(NodeTest, ResetFollowsInitWithTheMountValues) {
    NodePtr node = FreshNode();
    node->position.x = 3.0f;
    node->distanceLimits.speed = 0.2f;
    node->yaw = 0.3f;
    ResetCameraNode(node);
    EXPECT_EQ(node->enabled, 1);
    EXPECT_FLOAT_EQ(node->distanceLimits.max, g_cameraImageData.mountMaxDistance);
    EXPECT_FLOAT_EQ(node->targetDistance, g_cameraImageData.mountDistance);
    EXPECT_FLOAT_EQ(node->fovScale, g_cameraImageData.mountLensValue);
    EXPECT_FLOAT_EQ(node->extraScalar, 1.0f);
    EXPECT_FLOAT_EQ(node->yaw, 0.0f);
    EXPECT_EQ(node->classResetWord, 0);
    EXPECT_FLOAT_EQ(node->classResetFloat, 1.0f);
    // Left alone: position, floor settings, distance speed.
    EXPECT_FLOAT_EQ(node->position.x, 3.0f);
    EXPECT_EQ(node->groundMode, 1);
    EXPECT_FLOAT_EQ(node->floorHeight, g_cameraImageData.defaultFloorHeight);
    EXPECT_FLOAT_EQ(node->distanceLimits.speed, 0.2f);
}

TEST_F(NodeTest, ViewMatricesForKnownAngles) {
    GuestPtr<Matrix44> m(Alloc(64));
    NodePtr node = FreshNode();
    CameraGetViewMatrix(node, m);
    const float expected[4][4] = {{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(m->m[r][c], expected[r][c], kNodeTol) << r << "," << c;

    // The eye at (0, 0, 5) looking at the origin: the origin lands 5 ahead.
    node->position.z = 5.0f;
    CameraGetViewMatrix(node, m);
    EXPECT_NEAR(m->m[3][2], 5.0f, kNodeTol);
    EXPECT_NEAR(m->m[3][0], 0.0f, kNodeTol);

    // No roll equals the matrix of the same node with roll 0.0.
    GuestPtr<Matrix44> rolled(Alloc(64));
    node->pitch = 0.1f;
    node->yaw = 0.2f;
    node->roll = 0.25f;
    CameraGetViewMatrixNoRoll(node, rolled);
    node->roll = 0.0f;
    CameraGetViewMatrix(node, m);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(rolled->m[r][c], m->m[r][c], kNodeTol);

    // A quarter turn of yaw: the rotation maps x onto -z.
    Mat44FromCameraAngles(m, 0.0f, 0.25f, 0.0f);
    EXPECT_NEAR(m->m[0][2], -1.0f, kNodeTol);
    EXPECT_NEAR(m->m[2][0], 1.0f, kNodeTol);
}

// ---- blending ------------------------------------------------------------------

float AngleDiff(float a, float b) { return std::fabs(std::remainder(a - b, 1.0f)); }

TEST_F(NodeTest, OneChildBlendsIntoAFreshAccumulatorAsItself) {
    NodePtr acc = FreshNode();
    CameraSetRates(acc, 0.0f);
    NodePtr child = Child(0.1f, 0.2f, 0.05f, 1.0f, 2.0f, 3.0f, 1.0f);
    child->targetPitch = -0.1f;
    child->targetYaw = 0.3f;
    child->lookAt[0] = 4.0f;
    child->targetDistance = 6.0f;
    child->auxRate = 0.5f;
    child->fovScale = 1.5f;
    BlendCameraNode(acc, child, 1.0f, 1.0f);
    EXPECT_TRUE(SameRotation(acc->pitch, acc->yaw, acc->roll, 0.1f, 0.2f, 0.05f));
    EXPECT_TRUE(SameRotation(acc->targetPitch, acc->targetYaw, acc->targetRoll, -0.1f, 0.3f, 0.0f));
    EXPECT_FLOAT_EQ(acc->position.y, 2.0f);
    EXPECT_FLOAT_EQ(acc->lookAt[0], 4.0f);
    EXPECT_FLOAT_EQ(acc->targetDistance, 6.0f);
    EXPECT_FLOAT_EQ(acc->auxRate, 0.5f);
    EXPECT_FLOAT_EQ(acc->fovScale, 1.5f);
    EXPECT_FLOAT_EQ(acc->followRate, 0.0f);  // not blended
}

// ---- motion ---------------------------------------------------------------------

TEST_F(NodeTest, DistanceStepsStopShortOfTheLimit) {
    struct Case {
        float speed;
        float first, second;
    } cases[] = {{1.0f, 10.0f, 10.0f}, {0.4f, 10.4f, 10.4f}, {-0.4f, 9.6f, 9.6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        NodePtr node = FreshNode();
        node->targetDistance = 10.0f;
        node->distanceLimits.min = 9.5f;
        node->distanceLimits.max = 10.5f;
        node->distanceLimits.speed = c.speed;
        UpdateCameraMotion(node, 0);
        EXPECT_FLOAT_EQ(node->targetDistance, c.first);
        UpdateCameraMotion(node, 0);
        EXPECT_FLOAT_EQ(node->targetDistance, c.second);
    }
    // A fresh node's crossed limits put the target at the minimum.
    NodePtr node = FreshNode();
    UpdateCameraMotion(node, 0);
    EXPECT_FLOAT_EQ(node->targetDistance, 0.5f);
    EXPECT_FLOAT_EQ(node->distance, 0.5f);
}

TEST_F(NodeTest, AccelerationsAndRatesOfTheMotionStep) {
    NodePtr node = FreshNode();
    node->distanceLimits.max = 100.0f;
    node->distanceLimits.min = 0.0f;
    node->distanceLimits.acceleration = 0.5f;
    node->yawLimits.acceleration = 0.01f;
    node->followRate = 0.5f;
    node->angleRate = 2.0f;  // clamped to 1.0
    node->targetLookAt.x = 4.0f;
    UpdateCameraMotion(node, 0);
    EXPECT_FLOAT_EQ(node->distanceLimits.speed, 0.5f);
    EXPECT_FLOAT_EQ(node->targetDistance, 0.5f);
    EXPECT_FLOAT_EQ(node->distance, 0.25f);
    EXPECT_FLOAT_EQ(node->lookAt[0], 2.0f);
    EXPECT_FLOAT_EQ(node->targetYaw, 0.01f);
    EXPECT_FLOAT_EQ(node->yaw, 0.01f);
    EXPECT_FLOAT_EQ(node->angleRate, 1.0f);
    UpdateCameraMotion(node, 0);
    EXPECT_FLOAT_EQ(node->distanceLimits.speed, 1.0f);
    EXPECT_FLOAT_EQ(node->targetDistance, 1.5f);
    EXPECT_FLOAT_EQ(node->targetYaw, 0.03f);
}

TEST_F(NodeTest, NanRatesAndSpeedsMoveNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    NodePtr node = FreshNode();
    node->distanceLimits.min = 0.0f;
    node->distanceLimits.max = 10.0f;
    node->targetDistance = 5.0f;
    node->distanceLimits.speed = nan;
    node->pitchLimits.speed = nan;
    node->followRate = nan;
    node->angleRate = nan;
    node->targetLookAt.x = 3.0f;
    node->targetPitch = 0.1f;
    UpdateCameraMotion(node, 0);
    EXPECT_FLOAT_EQ(node->followRate, 0.0f);
    EXPECT_FLOAT_EQ(node->angleRate, 0.0f);
    EXPECT_FLOAT_EQ(node->targetDistance, 5.0f);
    EXPECT_FLOAT_EQ(node->targetPitch, 0.1f);
    EXPECT_FLOAT_EQ(node->lookAt[0], 0.0f);
    EXPECT_FLOAT_EQ(node->pitch, 0.0f);
}

TEST_F(NodeTest, YawFollowsTheShortWayOnlyInTheFullStep) {
    NodePtr full = FreshNode();
    NodePtr linear = FreshNode();
    for (NodePtr n : {full, linear}) {
        n->yaw = 0.45f;
        n->targetYaw = -0.45f;
        n->angleRate = 0.5f;
    }
    UpdateCameraMotion(full, 0);
    FollowCameraTargetsLinear(linear, 0);
    EXPECT_NEAR(full->yaw, 0.5f, kNodeTol);
    EXPECT_NEAR(linear->yaw, 0.0f, kNodeTol);
}

TEST_F(NodeTest, HoldWordFreezesCurrentValuesWhenAsked) {
    SetPauseWord(1);
    NodePtr node = FreshNode();
    node->targetLookAt.x = 4.0f;
    node->targetYaw = 0.2f;
    UpdateCameraMotion(node, 0);
    EXPECT_FLOAT_EQ(node->lookAt[0], 4.0f);
    node->targetLookAt.x = 8.0f;
    node->yawLimits.speed = 0.1f;
    UpdateCameraMotion(node, 1);
    EXPECT_FLOAT_EQ(node->lookAt[0], 4.0f);
    EXPECT_FLOAT_EQ(node->yaw, 0.2f);
    EXPECT_NEAR(node->targetYaw, 0.3f, kNodeTol);  // speeds still advance the targets
}

// The eye of a node at pitch p, yaw 0, distance 5 around the origin.
NodePtr FloorNode(NodePtr node, float pitch) {
    node->distanceLimits.min = 0.0f;
    node->distanceLimits.max = 100.0f;
    node->targetDistance = 5.0f;
    node->distance = 5.0f;
    node->pitchLimits.min = -0.25f;
    node->pitchLimits.max = 0.25f;
    node->targetPitch = pitch;
    node->angleRate = 0.0f;
    return node;
}

TEST_F(NodeTest, FloorModes) {
    // Orbit height 5 sin(2 pi p); p = 0.0064 gives about 0.2.
    const float lowPitch = std::asin(0.2f / 5.0f) / 6.2831853f;
    {
        SCOPED_TRACE("mode 1: no floor");
        ground_testing::GroundScope ground(ground_testing::HeightField(0.0f, 0.0f));
        NodePtr node = FloorNode(FreshNode(), lowPitch);
        node->floorHeight = 1.0f;
        UpdateCameraMotion(node, 0);
        EXPECT_FLOAT_EQ(node->targetPitch, lowPitch);
        EXPECT_FLOAT_EQ(node->position.y, 0.0f);
    }
    {
        SCOPED_TRACE("mode 2: the eye is put on the floor and the targets re-derived");
        NodePtr node = FloorNode(FreshNode(), lowPitch);
        node->groundMode = 2;
        node->floorHeight = 1.0f;
        UpdateCameraMotion(node, 0);
        EXPECT_FLOAT_EQ(node->position.y, 1.0f);
        EXPECT_NEAR(node->position.x, 0.0f, kNodeTol);
        float horizontal = node->position.z;
        EXPECT_NEAR(horizontal, std::sqrt(25.0f - 0.04f), 1e-4f);
        EXPECT_NEAR(node->targetDistance, std::sqrt(1.0f + horizontal * horizontal), 1e-4f);
        EXPECT_NEAR(node->targetPitch, std::atan2(1.0f, horizontal) / 6.2831853f, 1e-5f);
        EXPECT_NEAR(AngleDiff(node->targetYaw, 0.0f), 0.0f, 1e-5f);
        EXPECT_FLOAT_EQ(node->targetRoll, 0.0f);
    }
    {
        SCOPED_TRACE("mode 3: the eye eases toward the floor above the ground");
        ground_testing::GroundScope ground(ground_testing::HeightField(0.0f, 2.0f));
        g_cameraImageData.floorFollowRate = 0.5f;
        NodePtr node = FloorNode(FreshNode(), std::asin(2.2f / 5.0f) / 6.2831853f);
        node->groundMode = 3;
        node->floorHeight = 0.5f;
        UpdateCameraMotion(node, 0);
        EXPECT_NEAR(node->position.y, 1.25f, 1e-5f);
    }
}

TEST_F(NodeTest, LinearFollowClampsAfterMoving) {
    NodePtr node = FreshNode();
    node->followRate = 0.5f;
    node->angleRate = 0.5f;
    node->targetLookAt.y = 2.0f;
    node->targetPitch = 0.5f;
    node->targetDistance = 9.0f;
    FollowCameraTargetsLinear(node, 0);
    EXPECT_FLOAT_EQ(node->lookAt[1], 1.0f);
    EXPECT_FLOAT_EQ(node->pitch, 0.25f);
    EXPECT_FLOAT_EQ(node->targetPitch, g_cameraImageData.defaultPitchMax);
    EXPECT_FLOAT_EQ(node->distance, 0.0f);
}

TEST_F(NodeTest, OrbitPlacement) {
    struct Case {
        float pitch, yaw;
        float x, y, z;
    } cases[] = {{0.0f, 0.0f, 0.0f, 0.0f, 5.0f}, {0.25f, 0.0f, 0.0f, 5.0f, 0.0f}, {0.0f, 0.25f, 5.0f, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        NodePtr node = FreshNode();
        node->pitch = c.pitch;
        node->yaw = c.yaw;
        node->distance = 5.0f;
        PlaceCameraOnOrbit(node, 0);
        EXPECT_NEAR(node->position.x, c.x, 1e-4f);
        EXPECT_NEAR(node->position.y, c.y, 1e-4f);
        EXPECT_NEAR(node->position.z, c.z, 1e-4f);
    }
    NodePtr node = FreshNode();
    node->distance = 5.0f;
    node->pitch = -0.1f;
    ground_testing::GroundScope ground(ground_testing::HeightField(0.0f, 0.5f));
    PlaceCameraOnOrbit(node, 1);
    EXPECT_FLOAT_EQ(node->position.y, 0.5f + g_cameraImageData.defaultFloorHeight);
}

// ---- angle functions ----------------------------------------------------------------

TEST_F(NodeTest, AngleWraps) {
    struct Case {
        float x, wrapped;
    } wraps[] = {{-0.3f, -0.3f}, {2.6f, -0.4f}, {-2.6f, 0.4f}, {0.5f, 0.5f}, {-0.5f, 0.5f}, {0.0f, 0.0f}};
    for (const Case& c : wraps) EXPECT_NEAR(WrapAngle(c.x), c.wrapped, 1e-5f) << c.x;
    Case bySign[] = {{0.75f, -0.25f}, {0.5f, 0.5f}, {-0.75f, 0.25f}, {0.0f, 0.0f}, {1.25f, 0.25f}};
    for (const Case& c : bySign) EXPECT_NEAR(WrapAngleBySign(c.x), c.wrapped, 1e-6f) << c.x;
}

TEST_F(NodeTest, StepTowardKeepsTheSignWithinTheBounds) {
    struct Case {
        float d, rate, maxStep, minStep, result;
    } cases[] = {{2.0f, 0.5f, 0.25f, 0.0f, 0.25f}, {-2.0f, 0.5f, 0.25f, 0.0f, -0.25f}, {0.1f, 0.5f, 1.0f, 0.2f, 0.2f},
                 {0.0f, 1.0f, 1.0f, 0.2f, 0.2f},   {-0.1f, 1.0f, 1.0f, 0.2f, -0.2f},   {0.5f, 1.0f, 1.0f, 0.2f, 0.5f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(StepToward(c.d, c.rate, c.maxStep, c.minStep), c.result);
}

TEST_F(NodeTest, AnglesBetweenPoints) {
    GuestPtr<Float4> a(Alloc(16)), b(Alloc(16));
    FloatPtr out(Alloc(16));
    a->y = 3.0f;
    GetAnglesBetweenPoints(a, b, out, out + 1, out + 2, out + 3);
    EXPECT_NEAR(out[0], -0.25f, 1e-6f);
    EXPECT_FLOAT_EQ(out[3], 3.0f);
    EXPECT_FLOAT_EQ(out[2], 0.0f);
    EXPECT_NEAR(GetPitchBetweenPoints(a, b), -0.25f, 1e-6f);
    // b to the +x side of a at the same height: the yaw is raised into [0, 1).
    a->y = 0.0f;
    b->x = 2.0f;
    GetAnglesBetweenPoints(a, b, out, out + 1, out + 2, out + 3);
    EXPECT_NEAR(out[1], 0.25f, 1e-6f);
    EXPECT_FLOAT_EQ(out[3], 2.0f);
    b->x = -2.0f;
    GetAnglesBetweenPoints(a, b, out, out + 1, out + 2, out + 3);
    EXPECT_NEAR(out[1], 0.75f, 1e-6f);
    EXPECT_GE(out[1], 0.0f);
}

TEST_F(NodeTest, CountDecimalChars) {
    struct Case {
        int32_t n, chars;
    } cases[] = {{0, 1}, {9, 1}, {10, 2}, {100, 3}, {-5, 2}, {-100, 4}, {2147483647, 10}, {-2147483647 - 1, 11}};
    for (const Case& c : cases) EXPECT_EQ(CountDecimalChars(c.n), c.chars) << c.n;
}

}  // namespace
}  // namespace game::camera::testing
