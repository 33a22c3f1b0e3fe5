// The transform state of the device wrapper: the matrix slots the shaders
// read, the built-in camera with its lazily rebuilt view and projection, the
// camera- and light-facing matrices, the frustum planes, the lights, the fog
// and the detail thresholds. Offsets in the comments are from the start of
// the device wrapper.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/math/math_native.h"
#include "game/framework/math/math_routines.h"
#include "guest/kit.h"

namespace game::render {

using framework::Float4;
using framework::Matrix44;

struct RenderDeviceWrapper;

// A light of the device: a directional light (records 0 and 1) or a local light
// (records 2..17). The light environment's own lights are LightRecords.
struct DeviceLight {
    be<float> colour[3];             // +0x00
    be<uint32_t> word0C;             // +0x0C
    be<float> direction[3];          // +0x10  unit length
    be<uint32_t> word1C;             // +0x1C
    be<float> position[3];           // +0x20
    be<uint32_t> word2C;             // +0x2C
    be<float> coneAngle;             // +0x30
    be<float> coneCosine;            // +0x34  cosine of half the cone angle
    be<float> range;                 // +0x38
    be<float> falloff;               // +0x3C  0 linear .. 1 quadratic
    be<float> quadraticAttenuation;  // +0x40  -falloff / range^2
    be<float> linearAttenuation;     // +0x44  -(1 - falloff) / range
    uint8_t enabled;                 // +0x48
    uint8_t pad_49[7];               // +0x49
};
static_assert(offsetof(DeviceLight, direction) == 16);
static_assert(offsetof(DeviceLight, position) == 32);
static_assert(offsetof(DeviceLight, coneAngle) == 48);
static_assert(offsetof(DeviceLight, range) == 56);
static_assert(offsetof(DeviceLight, quadraticAttenuation) == 64);
static_assert(offsetof(DeviceLight, enabled) == 72);
static_assert(sizeof(DeviceLight) == 80);

inline constexpr uint32_t kTransformSlotCount = 7;
inline constexpr uint32_t kLightRecordCount = 18;
inline constexpr uint32_t kDirLightCount = 2;

// Bits of the change word.
inline constexpr uint32_t kViewStale = 0x1;
inline constexpr uint32_t kProjectionStale = 0x2;
inline constexpr uint32_t kFrustumStale = 0x4;
inline constexpr uint32_t kCameraFacingStale = 0x8;
inline constexpr uint32_t kLocalLightChanged = 0x10;
inline constexpr uint32_t kLightFacingStale = 0x20;

// The block of the wrapper from +496 to +2955.
struct TransformState {
    Matrix44 slots[kTransformSlotCount];    // +496   world, view, projection, screen, 4..6
    uint8_t identity[kTransformSlotCount];  // +944   slot was last set to the identity
    uint8_t pad_3AF[9];                     // +951
    Matrix44 frustumSides;                  // +960   columns: bottom, right, top, left planes
    Matrix44 frustumDepth;                  // +1024  columns: near, far, normalised depth, (0,0,0,1)
    be<float> value1088;                    // +1088  kept for other code
    uint8_t pad_454[12];                    // +1092
    be<float> eye[4];                       // +1104
    be<float> target[4];                    // +1120
    be<float> up[4];                        // +1136
    be<float> fov;                          // +1152
    be<float> aspect;                       // +1156
    be<float> nearZ;                        // +1160
    be<float> farZ;                         // +1164
    Matrix44 cameraFacing;                  // +1168
    Matrix44 cameraYaw;                     // +1232
    Matrix44 lightFacing;                   // +1296
    Matrix44 lightYaw;                      // +1360
    be<float> lightFacingOffset;            // +1424
    be<uint32_t> changeWord;                // +1428
    uint8_t pad_5A0[8];                     // +1432
    DeviceLight lights[kLightRecordCount];  // +1440  0..1 directional, 2..17 local
    be<float> ambient[3];                   // +2880
    be<uint32_t> word0B4C;                  // +2892
    be<float> fogColour[3];                 // +2896
    be<uint32_t> word0B5C;                  // +2908
    be<float> fogStart;                     // +2912
    be<float> fogEnd;                       // +2916
    be<float> float2920;                    // +2920  kept for other code
    be<float> float2924;                    // +2924  kept for other code
    be<float> fogVector[4];                 // +2928  start, end, end - start, 0
    be<float> detailThreshold0;             // +2944
    be<float> detailThreshold1;             // +2948
    be<float> float2952;                    // +2952  kept for other code
};
static_assert(sizeof(TransformState) == 2956 - 496);

// ---- transform slots and the camera ------------------------------------------------------

void SetTransformMatrix(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t slot, GuestPtr<Matrix44> source);  // 0x822A99F0
GuestPtr<Matrix44> GetTransformMatrix(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t slot);               // 0x822A9AA8
void SetTransformIdentity(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t slot, uint32_t flag);
void SetViewEye(GuestPtr<RenderDeviceWrapper> wrapper, GuestPtr<Float4> eye);
void SetViewTarget(GuestPtr<RenderDeviceWrapper> wrapper, GuestPtr<Float4> target);
void SetProjectionFov(GuestPtr<RenderDeviceWrapper> wrapper, float fov);
// `nearFar`: near in the high 32 bits, far in the low 32 bits.
void SetProjectionNearFar(GuestPtr<RenderDeviceWrapper> wrapper, uint64_t nearFar);

// ---- camera- and light-facing matrices ---------------------------------------------------

// Also called GetFacingMatrixC.
GuestPtr<Matrix44> GetCameraFacingMatrix(GuestPtr<RenderDeviceWrapper> wrapper);  // 0x822AA540
// Also called GetFacingMatrixD.
GuestPtr<Matrix44> GetCameraYawMatrix(GuestPtr<RenderDeviceWrapper> wrapper);  // 0x822AA5D0
// Also called GetFacingMatrixA.
GuestPtr<Matrix44> GetLightFacingMatrix(GuestPtr<RenderDeviceWrapper> wrapper);  // 0x822AA660
// Also called GetFacingMatrixB.
GuestPtr<Matrix44> GetLightYawMatrix(GuestPtr<RenderDeviceWrapper> wrapper);  // 0x822AA6A8
void BuildCameraFacingMatrices(GuestPtr<RenderDeviceWrapper> wrapper);
void BuildLightFacingMatrices(GuestPtr<RenderDeviceWrapper> wrapper);

// ---- frustum planes and sphere visibility ------------------------------------------------

void BuildFrustumPlanes(GuestPtr<RenderDeviceWrapper> wrapper);
void RebuildCameraTransforms(GuestPtr<RenderDeviceWrapper> wrapper);
// 1 when the sphere (centre x, y, z, w at +0..+12, radius at +16) may be
// visible, else 0; writes the normalised depth and the side distance when
// their addresses are given.
uint32_t TestSphereVisible(GuestPtr<RenderDeviceWrapper> wrapper, GuestAddress sphere, GuestAddress depthOut,
                           GuestAddress distanceOut);  // 0x822AA9E0 (also called TestSphereInView)

// ---- lights, fog and detail levels -------------------------------------------------------

void SetDirLightEnabled(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t light, uint32_t flag);
uint32_t GetDirLightEnabled(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t light);
void SetDirLightColour(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t light, GuestAddress colour);
void SetDirLightDirection(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t light, GuestAddress direction);
void SetDirLightPosition(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t light, GuestAddress position);
GuestPtr<DeviceLight> GetSlotRecord(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t record);  // 0x822A9D08
GuestAddress GetSlotRecordBody(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t record);
void SetLocalLightEnabled(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t light, uint32_t flag);
// Also called GetLightEnabled.
uint32_t GetLocalLightEnabled(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t light);  // 0x822A9D40
void SetLocalLightColour(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t light, GuestAddress colour);
void SetLocalLightDirection(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t light, GuestAddress direction);
void SetLocalLightPosition(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t light, GuestAddress position);
void SetLocalLightCone(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t light, float angle);
void SetLocalLightRange(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t light, float range);
void SetLocalLightFalloff(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t light, float falloff);
void UpdateLocalLightAttenuation(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t light);
// Also called GetLightRange.
float GetLocalLightRange(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t light);                     // 0x822A9E68
GuestPtr<DeviceLight> GetSlotRecordAfterTwo(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t light);  // 0x822A9EF0
GuestAddress GetLocalLightDirection(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t light);
// Also called GetLightPosition.
GuestAddress GetLocalLightPosition(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t light);  // 0x822A9D90
// Also called GetLightFalloff.
GuestAddress GetLocalLightAttenuation(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t light);  // 0x822A9EE0
// The two directional lights and the first two local ones of a light set in
// one pass, each left as its run of setters leaves it: SetDirLightEnabled (1),
// SetDirLightDirection and SetDirLightColour for directional light i from
// directions[i] and the colour at colours + 16 i, written directly; then
// calls SetLocalLightEnabled (1), SetLocalLightDirection,
// SetLocalLightPosition, SetLocalLightRange and SetLocalLightColour for local
// light k from directions[2 + k], positions[k], range and the colour at
// colours + 16 (2 + k). The per-frame light set's path.
void SetLightSetLights(GuestPtr<RenderDeviceWrapper> wrapper, const framework::native::Vec4 (&directions)[4],
                       const framework::native::Vec4 (&positions)[2], float range, GuestAddress colours);
void SetFogColour(GuestPtr<RenderDeviceWrapper> wrapper, GuestAddress colour);
void SetFogRange(GuestPtr<RenderDeviceWrapper> wrapper, GuestAddress range);
void UpdateFogVector(GuestPtr<RenderDeviceWrapper> wrapper);
// 0, 1 or 2 by the thresholds; 2 while byte render state 20 is clear.
uint32_t SelectDetailLevel(GuestPtr<RenderDeviceWrapper> wrapper, float value);  // 0x822A9FE0

}  // namespace game::render
