// The shot camera: reset, frame update, shot application, lens and the track
// setters.
#include "game/camera/shot_camera.h"

#include <cmath>

#include "game/camera/fight_camera.h"
#include "game/doors/fight.h"
#include "game/framework/math/math_angle.h"
#include "game/framework/math/math_matrix.h"
#include "game/framework/math/math_routines.h"
#include "game/framework/math/math_vector.h"
#include "game/input/pad_state.h"

namespace game::camera {

void InitShotCamera(NodePtr node) {
    const CameraImageData& k = g_cameraImageData;
    const ShotCameraImageData& s = g_shotCameraImageData;
    ShotCameraPtr camera(node.Address());
    node->enabled = 0;
    CameraSetAuxValue32(node, 0.0f);
    CameraSetDistanceMin(node, 0.5f);
    CameraSetDistanceMax(node, k.mountMaxDistance);
    ResetNodeLookAt(node, s.shotLookHeight, g_fightCameraImageData.fightStartDistance);
    ResetNodeRates(node);
    ResetNodeAngles(node);
    CallVirtual<void>(node.Address(), kSlotSetPosition, 0.0f, 1.0f, s.shotStartZ);
    CallVirtual<void>(node.Address(), kSlotSetFovScale, k.mountLensValue);
    CallVirtual<void>(node.Address(), kSlotSetExtraScalar, 1.0f);
    camera->currentTime = 0.0f;
    camera->timeLength = 0.0f;
    camera->loopTime = 0.0f;
    camera->shotRequest = 0;
    camera->resetWord = 1;
    camera->fovAngle = s.shotFovAngle;
}
GUEST_ROUTINE(InitShotCamera);

void UpdateShotCamera(NodePtr node) {
    ShotCameraPtr camera(node.Address());
    ApplyShotRequest(camera);
    FollowCameraTargetsLinear(node, 0);
    camera->frameStamp = static_cast<int32_t>(input::PadTime()->frameCounter);
}
GUEST_ROUTINE(UpdateShotCamera);

void ApplyShotRequest(ShotCameraPtr camera) {
    if (camera->shotRequest == 0) return;
    NodePtr node(camera.Address());
    camera->timeLength = static_cast<float>(static_cast<int32_t>(camera->shotLength));
    GuestStackFrame frame(sizeof(Matrix44) + 2 * sizeof(Float4) + 4 * sizeof(float));
    GuestPtr<Matrix44> m = frame.Alloc<Matrix44>();
    GuestPtr<Float4> t = frame.Alloc<Float4>();
    GuestPtr<Float4> e = frame.Alloc<Float4>();
    *t = camera->targetOffset;
    *e = camera->eyeOffset;
    camera->shotRequest = 0;
    if (camera->mirror != 0) {
        t->x = -static_cast<float>(t->x);
        e->x = -static_cast<float>(e->x);
    }
    framework::Mat44Identity(m);
    framework::Mat44RotationY(m, camera->frameYaw);
    framework::TransformNormal(t, m, t);
    framework::TransformNormal(e, m, e);
    const float dx = static_cast<float>(camera->basePoint[0]) - static_cast<float>(camera->referenceX);
    const float dz = static_cast<float>(camera->basePoint[2]) - static_cast<float>(camera->referenceZ);
    t->x = t->x + dx;
    e->x = e->x + dx;
    t->z = t->z + dz;
    e->z = e->z + dz;
    const float floorHeight = g_cameraImageData.defaultFloorHeight;
    float g = fight::GetGroundPlane(e->x, e->z, GuestPtr<Float4>(), 1, 0);
    if (!(static_cast<float>(e->y) > g + floorHeight)) e->y = g + floorHeight;
    CameraSetTargetLookAtVec(node, t);
    CallVirtual<void>(node.Address(), kSlotSetLookAt, static_cast<float>(t->x), static_cast<float>(t->y),
                      static_cast<float>(t->z));
    CameraSetPositionVec(node, e);
    SetCameraFovFromAngle(node, camera->fovAngle);
    GuestPtr<be<float>> out(frame.Alloc<Float4>().Address());
    GetAnglesBetweenPoints(t, e, FloatPtr(out.Address()), FloatPtr(out.Address() + 4), FloatPtr(out.Address() + 8),
                           FloatPtr(out.Address() + 12));
    const float p = out[0], y = out[1], r = out[2], d = out[3];
    CameraSetTargetPitch(node, p);
    CameraSetTargetYaw(node, y);
    CameraSetTargetRoll(node, r);
    CameraSetPitch(node, p);
    CameraSetYaw(node, y);
    CameraSetRoll(node, r);
    CameraSetTargetDistance(node, d);
}
GUEST_ROUTINE(ApplyShotRequest);

void SetCameraFovFromAngle(NodePtr node, float angle) {
    const ShotCameraImageData& s = g_shotCameraImageData;
    float a = g_fightCameraImageData.initialYawTurnSpeed * angle;
    GuestStackFrame frame(8);
    FloatPtr sine(frame.Alloc<be<float>>().Address());
    FloatPtr cosine(frame.Alloc<be<float>>().Address());
    framework::AngleSinCos(a * 0.5f, sine, cosine);
    float k = s.lensDivisor * std::fabs(static_cast<float>(*sine) / static_cast<float>(*cosine));
    // Departure: a zero tangent (an angle of 0 from track data) keeps the current lens
    // value; the console divided by zero.
    if (!(k != 0.0f) || !std::isfinite(k)) return;
    CallVirtual<void>(node.Address(), kSlotSetFovScale, s.lensNumerator / k);
}
GUEST_ROUTINE(SetCameraFovFromAngle);

void SetTrackCameraWord(ShotCameraPtr camera, int32_t value) { camera->trackWord = value; }
GUEST_ROUTINE(SetTrackCameraWord);
void SetTrackCameraTime(ShotCameraPtr camera, float value) { camera->currentTime = value; }
GUEST_ROUTINE(SetTrackCameraTime);
void SetTrackCameraLength(ShotCameraPtr camera, float value) { camera->timeLength = value; }
GUEST_ROUTINE(SetTrackCameraLength);
void SetTrackCameraLoopTime(ShotCameraPtr camera, float value) { camera->loopTime = value; }
GUEST_ROUTINE(SetTrackCameraLoopTime);

}  // namespace game::camera
