// The camera classes' tables, names and class-level operations.
#include "game/camera/camera_classes.h"

#include "game/camera/camera_controller.h"
#include "game/camera/fight_camera.h"
#include "game/platform/memory.h"
#include "game/platform/platform_data.h"

namespace game::camera {

static_assert(sizeof(FightCamera) <= kCameraChildStride);
static_assert(sizeof(CameraNode) + 16 <= kSmallCameraChildStride);

namespace {

// The operations a class supplies itself; everything else is the node's.
struct ClassOperations {
    GuestAddress frameUpdate;
    GuestAddress reset;
    GuestAddress bindInput;
    // What the class does just before the view blends it; by default nothing.
    GuestAddress preBlend = GUEST_ADDRESS_OF(CameraIgnorePreBlend);
};

GuestAddress WriteNodeClassTable(GuestAddress table, const ClassOperations& own) {
    return platform::WriteClassTable(table, {
                                                GUEST_ADDRESS_OF(DestroyCameraNode),
                                                GUEST_ADDRESS_OF(CameraGetViewMatrix),
                                                GUEST_ADDRESS_OF(CameraGetViewMatrixNoRoll),
                                                GUEST_ADDRESS_OF(CameraSetFovScale),
                                                GUEST_ADDRESS_OF(CameraAddPositionX),
                                                GUEST_ADDRESS_OF(CameraAddPositionY),
                                                GUEST_ADDRESS_OF(CameraAddPositionZ),
                                                GUEST_ADDRESS_OF(CameraAddLookAtX),
                                                GUEST_ADDRESS_OF(CameraAddLookAtY),
                                                GUEST_ADDRESS_OF(CameraAddLookAtZ),
                                                GUEST_ADDRESS_OF(CameraSetPosition),
                                                GUEST_ADDRESS_OF(CameraAddPosition),
                                                GUEST_ADDRESS_OF(CameraSetExtraScalar),
                                                GUEST_ADDRESS_OF(CameraSetLookAt),
                                                GUEST_ADDRESS_OF(CameraSetTargetLookAt),
                                                GUEST_ADDRESS_OF(CameraGetFovScale),
                                                GUEST_ADDRESS_OF(CameraGetPositionX),
                                                GUEST_ADDRESS_OF(CameraGetPositionY),
                                                GUEST_ADDRESS_OF(CameraGetPositionZ),
                                                own.frameUpdate,
                                                own.preBlend,
                                                own.reset,
                                                own.bindInput,
                                                GUEST_ADDRESS_OF(CameraSetPositionX),
                                                GUEST_ADDRESS_OF(CameraSetPositionY),
                                                GUEST_ADDRESS_OF(CameraSetPositionZ),
                                                GUEST_ADDRESS_OF(CameraGetExtraScalar),
                                                GUEST_ADDRESS_OF(CameraGetPositionVec),
                                                GUEST_ADDRESS_OF(PlaceCameraOnOrbitFree),
                                                GUEST_ADDRESS_OF(PlaceCameraOnOrbitAboveGround),
                                            });
}

ClassOperations OperationsOf(int32_t cls) {
    const GuestAddress ignoreInput = GUEST_ADDRESS_OF(CameraIgnoreInput);
    switch (cls) {
        case 1:
            return {GUEST_ADDRESS_OF(UpdatePadOrbitCamera), GUEST_ADDRESS_OF(ResetCameraNode),
                    GUEST_ADDRESS_OF(PadCameraBindInput)};
        case 2:
            return {GUEST_ADDRESS_OF(UpdatePadFlyCamera), GUEST_ADDRESS_OF(ResetPadFlyCamera),
                    GUEST_ADDRESS_OF(PadCameraBindInput)};
        case 3:
            return {GUEST_ADDRESS_OF(UpdateBoneCamera), GUEST_ADDRESS_OF(ResetBoneCamera),
                    GUEST_ADDRESS_OF(BoneCameraBindInput)};
        case 4:
            return {GUEST_ADDRESS_OF(UpdateCommandCamera), GUEST_ADDRESS_OF(ResetCommandCamera), ignoreInput};
        case 5:
            return {GUEST_ADDRESS_OF(DeriveOrbitFromPositionEntry), GUEST_ADDRESS_OF(ResetClassFiveCamera),
                    ignoreInput};
        case 7:
            return {GUEST_ADDRESS_OF(UpdateShotCamera), GUEST_ADDRESS_OF(InitShotCamera), ignoreInput};
        default:  // 0 and 6
            // The fight camera is an orbit camera whose steps move only its
            // look-at point, distance and angles: its eye is put on that orbit
            // (above the stage ground) before each blend. With the empty
            // operation the other classes keep, its eye stayed where the reset
            // left it and the view never followed the fighters.
            return {GUEST_ADDRESS_OF(UpdateFightCamera), GUEST_ADDRESS_OF(InitFightCamera), ignoreInput,
                    GUEST_ADDRESS_OF(PlaceCameraOnOrbitAboveGround)};
    }
}

// Any eight names of at most 15 characters.
constexpr const char* kClassNames[kCameraClassCount] = {
    "FightCamera",   "PadOrbitCamera",  "PadFlyCamera",    "BoneCamera",
    "CommandCamera", "ClassFiveCamera", "FightLeanCamera", "ShotCamera",
};

}  // namespace

GuestAddress CameraClassTable(int32_t cls) {
    int32_t shared = cls == 6 ? 0 : cls;
    return WriteNodeClassTable(kCameraClassTablesAddress + static_cast<uint32_t>(shared) * kCameraClassTableStride,
                               OperationsOf(shared));
}

GuestAddress CameraNodeClassTable() {
    const GuestAddress empty = GUEST_ADDRESS_OF(CameraIgnorePreBlend);
    return WriteNodeClassTable(kCameraClassTablesAddress + kCameraClassCount * kCameraClassTableStride,
                               {empty, GUEST_ADDRESS_OF(ResetCameraNode), GUEST_ADDRESS_OF(CameraIgnoreInput)});
}

GuestAddress CameraControllerClassTable() {
    return platform::WriteClassTable(kCameraControllerClassAddress,
                                     {GUEST_ADDRESS_OF(DestroyCameraController), GUEST_ADDRESS_OF(GetChildBlockSize),
                                      GUEST_ADDRESS_OF(GetChildStride), GUEST_ADDRESS_OF(GetChildCount),
                                      GUEST_ADDRESS_OF(GetClassOneNode), GUEST_ADDRESS_OF(GetClassTwoNode)});
}

GuestAddress CameraClassName(int32_t cls) {
    GuestAddress at = kCameraClassNamesAddress + static_cast<uint32_t>(cls) * 16;
    const char* name = kClassNames[cls];
    uint32_t i = 0;
    for (; name[i] != 0 && i < 15; ++i) Store8(at + i, static_cast<uint8_t>(name[i]));
    for (; i < 16; ++i) Store8(at + i, 0);
    return at;
}

// ---- class-level operations ---------------------------------------------------------------

GuestAddress DestroyCameraController(GuestAddress object, uint32_t flags) {
    Store32(object, CameraControllerClassTable());
    if (flags & 1) platform::OperatorDelete(object);
    return object;
}
GUEST_ROUTINE(DestroyCameraController);

GuestAddress DestroyCameraNode(GuestAddress object, uint32_t flags) {
    Store32(object, CameraNodeClassTable());
    if (flags & 1) platform::OperatorDelete(object);
    return object;
}
GUEST_ROUTINE(DestroyCameraNode);

uint32_t GetChildBlockSize(GuestAddress) { return kCameraChildCount * kCameraChildStride; }
GUEST_ROUTINE(GetChildBlockSize);
uint32_t GetChildStride(GuestAddress) { return kCameraChildStride; }
GUEST_ROUTINE(GetChildStride);
uint32_t GetSmallChildBlockSize(GuestAddress) { return kCameraChildCount * kSmallCameraChildStride; }
GUEST_ROUTINE(GetSmallChildBlockSize);
uint32_t GetSmallChildStride(GuestAddress) { return kSmallCameraChildStride; }
GUEST_ROUTINE(GetSmallChildStride);
uint32_t GetChildCount(GuestAddress) { return kCameraChildCount; }
GUEST_ROUTINE(GetChildCount);

GUEST_ROUTINE(GetClassOneNode);
GUEST_ROUTINE(GetClassTwoNode);

void CameraIgnorePreBlend(GuestAddress) {}
GUEST_ROUTINE(CameraIgnorePreBlend);
void CameraIgnoreInput(GuestAddress) {}
GUEST_ROUTINE(CameraIgnoreInput);

}  // namespace game::camera
