#include "game/records/image_constants.h"
#include "game/render/collision/collision_geometry.h"
#include "game/render/device/transform_state.h"

#include <cmath>
#include <cstring>

#include "game/records/fighter_record.h"
#include "game/render/device/device_constants.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/materials/shader_param_state.h"
#include "game/render/render_math.h"
#include "game/render/render_math_native.h"

namespace game::render {

using framework::native::Fmadd;
using framework::native::Load;
using framework::native::Mat44;
using framework::native::Store;
using framework::native::Vec4;

namespace {

TransformState& TS(GuestPtr<RenderDeviceWrapper> wrapper) { return wrapper->transform; }

GuestAddress At(const void* field) {
    // The guest address of a field of a record reached through a GuestPtr.
    return guest::GuestAddressOf(field);
}

void MarkView() {
    GuestPtr<ShaderParamState> sp = ShaderParams();
    sp->viewChanged = 1;
    sp->viewProjChanged = 1;
}

void MarkProjection() {
    GuestPtr<ShaderParamState> sp = ShaderParams();
    sp->projectionChanged = 1;
    sp->viewProjChanged = 1;
}

Vec4 Vec3Of(const be<float>* v) { return {v[0], v[1], v[2], 0.0f}; }

Mat44 Identity() {
    float zero = LoadFloat(kZeroAddress);
    float one = LoadFloat(kOneAddress);
    Mat44 m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m.m[i][j] = i == j ? one : zero;
    return m;
}

// The view slot built from the camera, as a read of slot 1 does when the
// view is stale.
void RebuildView(GuestPtr<RenderDeviceWrapper> wrapper) {
    TransformState& t = TS(wrapper);
    BuildLookAtRH(GuestPtr<Matrix44>(At(&t.slots[1])), Vec3Ptr(At(t.eye)), Vec3Ptr(At(t.target)), Vec3Ptr(At(t.up)));
    MarkView();
    t.identity[1] = 0;
    t.changeWord = t.changeWord & ~kViewStale;
}

void RebuildProjection(GuestPtr<RenderDeviceWrapper> wrapper) {
    TransformState& t = TS(wrapper);
    BuildPerspectiveFovRH(GuestPtr<Matrix44>(At(&t.slots[2])), t.fov, t.aspect, t.nearZ, t.farZ);
    MarkProjection();
    t.identity[2] = 0;
    t.changeWord = t.changeWord & ~kProjectionStale;
}

void ClearTranslationRow(Mat44& m) {
    float zero = LoadFloat(kZeroAddress);
    m.m[3][0] = zero;
    m.m[3][1] = zero;
    m.m[3][2] = zero;
    m.m[3][3] = LoadFloat(kOneAddress);
}

// Writes the rotation about y by the yaw of the horizontal direction (x, z)
// into `out`; the identity when x is 0 or not a number.
void StoreYawMatrix(Matrix44& out, float x, float z) {
    float cy = LoadFloat(kFacingYawOffsetAddress);
    float q = z / x;
    float a = static_cast<float>(std::atan(static_cast<double>(q)));
    GuestPtr<Matrix44> m(At(&out));
    if (x > 0.0f) Mat44SetRotationY(m, -a - cy);
    else if (x < 0.0f) Mat44SetRotationY(m, cy - a);
    else Store(out, Identity());
}

// The light record of the shadow light, or null for an index outside the
// eighteen records.
GuestPtr<DeviceLight> ShadowLight(GuestPtr<RenderDeviceWrapper> wrapper) {
    int32_t index = wrapper->shadowSetup->lightIndex;
    if (index < 0 || index >= static_cast<int32_t>(kLightRecordCount)) return nullptr;
    return GuestPtr<DeviceLight>(At(&TS(wrapper).lights[index]));
}

bool IsShadowLight(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t light) {
    return static_cast<int32_t>(light) == wrapper->shadowSetup->lightIndex;
}

// Departure: the record of a light, or null past the last one. The console does not
// check the index; a wild one would write past the wrapper, so it is refused
// here.
GuestPtr<DeviceLight> Record(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t record) {
    if (record >= kLightRecordCount) return nullptr;
    return GuestPtr<DeviceLight>(At(&TS(wrapper).lights[record]));
}

GuestPtr<DeviceLight> LocalLight(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t light) {
    return light >= kLightRecordCount - 2 ? nullptr : Record(wrapper, light + 2);
}

GuestPtr<DeviceLight> DirLight(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t light) {
    return light >= kDirLightCount ? nullptr : Record(wrapper, light);
}

void MarkLocalLight(GuestPtr<RenderDeviceWrapper> wrapper) {
    TS(wrapper).changeWord = TS(wrapper).changeWord | kLocalLightChanged;
}

void Copy3(be<float>* to, GuestAddress from) { std::memmove(to, HostPtr(from), 12); }

// A local light's attenuation from its range and falloff; a range of 0 keeps
// the words it had.
void StoreAttenuation(DeviceLight& r) {
    const float range = r.range;
    const float a = r.falloff;
    if (!(range == 0.0f)) {
        r.quadraticAttenuation = -a / (range * range);
        r.linearAttenuation = -((1.0f - a) / range);
    }
}

}  // namespace

// ---- transform slots and the camera ------------------------------------------------------

void SetTransformMatrix(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t slot, GuestPtr<Matrix44> source) {
    // Departure: the console does not check the slot; one past the last would overwrite
    // the rest of the wrapper, so it is refused.
    if (slot >= kTransformSlotCount) return;
    TransformState& t = TS(wrapper);
    if (slot == 1) {
        MarkView();
        t.changeWord = (t.changeWord & ~kViewStale) | kFrustumStale | kCameraFacingStale;
    } else if (slot == 2) {
        MarkProjection();
        t.changeWord = t.changeWord & ~kProjectionStale;
    } else if (slot == 3) {
        ShaderParams()->screenChanged = 1;
    }
    Mat44Copy(GuestPtr<Matrix44>(At(&t.slots[slot])), source);
    t.identity[slot] = 0;
}
GUEST_ROUTINE_AT(0x822A99F0, SetTransformMatrix);

GuestPtr<Matrix44> GetTransformMatrix(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t slot) {
    TransformState& t = TS(wrapper);
    if (slot == 1 && (t.changeWord & kViewStale)) RebuildView(wrapper);
    if (slot == 2 && (t.changeWord & kProjectionStale)) RebuildProjection(wrapper);
    return GuestPtr<Matrix44>(wrapper.Address() + offsetof(RenderDeviceWrapper, transform.slots) + 64 * slot);
}
GUEST_ROUTINE_AT(0x822A9AA8, GetTransformMatrix);

void SetTransformIdentity(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t slot, uint32_t flag) {
    if (slot >= kTransformSlotCount) return;  // Departure: refused, as in SetTransformMatrix
    TransformState& t = TS(wrapper);
    uint8_t value = static_cast<uint8_t>(flag);
    if (t.identity[slot] == value) return;
    if (slot == 1) {
        MarkView();
        t.changeWord = value == 0 ? (t.changeWord | kViewStale) : (t.changeWord & ~kViewStale);
    } else if (slot == 2) {
        MarkProjection();
        t.changeWord = value == 0 ? (t.changeWord | kProjectionStale) : (t.changeWord & ~kProjectionStale);
    } else if (slot == 3) {
        ShaderParams()->screenChanged = 1;
    }
    t.identity[slot] = value;
    if (value != 0) Store(t.slots[slot], Identity());
}
GUEST_ROUTINE(SetTransformIdentity);

void SetViewEye(GuestPtr<RenderDeviceWrapper> wrapper, GuestPtr<Float4> eye) {
    TransformState& t = TS(wrapper);
    Copy3(t.eye, eye.Address());
    t.changeWord = t.changeWord | kViewStale | kFrustumStale | kCameraFacingStale;
    MarkView();
}
GUEST_ROUTINE(SetViewEye);

void SetViewTarget(GuestPtr<RenderDeviceWrapper> wrapper, GuestPtr<Float4> target) {
    TransformState& t = TS(wrapper);
    Copy3(t.target, target.Address());
    t.changeWord = t.changeWord | kViewStale | kFrustumStale | kCameraFacingStale;
    MarkView();
}
GUEST_ROUTINE(SetViewTarget);

void SetProjectionFov(GuestPtr<RenderDeviceWrapper> wrapper, float fov) {
    TransformState& t = TS(wrapper);
    t.fov = fov;
    t.changeWord = t.changeWord | kProjectionStale | kFrustumStale;
    MarkProjection();
}
GUEST_ROUTINE(SetProjectionFov);

void SetProjectionNearFar(GuestPtr<RenderDeviceWrapper> wrapper, uint64_t nearFar) {
    TransformState& t = TS(wrapper);
    Store64(At(&t.nearZ), nearFar);
    t.identity[2] = 0;
    t.changeWord = t.changeWord | kProjectionStale | kFrustumStale;
    MarkProjection();
}
GUEST_ROUTINE(SetProjectionNearFar);

// ---- camera- and light-facing matrices ---------------------------------------------------

void BuildCameraFacingMatrices(GuestPtr<RenderDeviceWrapper> wrapper) {
    TransformState& t = TS(wrapper);
    Mat44 view = Load(t.slots[1]);
    Mat44 facing;
    float x;
    float z;
    if (wrapper->renderMode == 2) {
        Mat44 s = Identity();
        s.m[1][1] = LoadFloat(image::kMinusOne);
        facing = native::MultiplyFused(s, view);
        x = t.eye[0] - t.target[0];
        z = t.eye[2] - t.target[2];
    } else {
        facing = view;
        x = t.target[0] - t.eye[0];
        z = t.target[2] - t.eye[2];
    }
    ClearTranslationRow(facing);
    Store(t.cameraFacing, facing);
    Mat44Transpose(GuestPtr<Matrix44>(At(&t.cameraFacing)), GuestPtr<Matrix44>(At(&t.cameraFacing)));
    StoreYawMatrix(t.cameraYaw, x, z);
}
GUEST_ROUTINE(BuildCameraFacingMatrices);

void BuildLightFacingMatrices(GuestPtr<RenderDeviceWrapper> wrapper) {
    TransformState& t = TS(wrapper);
    GuestPtr<DeviceLight> light = ShadowLight(wrapper);
    // Departure: the console reads whatever lies at the index; an index outside the
    // records reads none here and leaves both matrices the identity.
    if (!light) {
        Store(t.lightFacing, Identity());
        Store(t.lightYaw, Identity());
        return;
    }
    Vec4 p = Vec3Of(light->position);
    Vec4 d = Vec3Of(light->direction);
    Vec4 target{p.x + d.x, p.y + d.y, p.z + d.z, 0.0f};
    Vec4 up{LoadFloat(kZeroAddress), LoadFloat(kOneAddress), LoadFloat(kZeroAddress), 0.0f};
    Mat44 facing = native::LookAt(p, target, up, true);
    ClearTranslationRow(facing);
    Store(t.lightFacing, facing);
    const GuestPtr<Matrix44> out(At(&t.lightFacing));
    Mat44Transpose(out, out);
    float o = t.lightFacingOffset;
    if (!(o == 0.0f)) {
        GuestStackFrame frame(16);
        const Vec3Ptr v(frame.Take(16, 16));
        native::Store3(v.Address(), {o * d.x, o * d.y, o * d.z, 0.0f});
        Mat44PostTranslate(out, out, v);
    }
    StoreYawMatrix(t.lightYaw, d.x, d.z);
}
GUEST_ROUTINE(BuildLightFacingMatrices);

namespace {

void RefreshCameraFacing(GuestPtr<RenderDeviceWrapper> wrapper) {
    TransformState& t = TS(wrapper);
    if (!(t.changeWord & kCameraFacingStale)) return;
    if (t.changeWord & kViewStale) RebuildView(wrapper);
    BuildCameraFacingMatrices(wrapper);
    t.changeWord = t.changeWord & ~kCameraFacingStale;
}

void RefreshLightFacing(GuestPtr<RenderDeviceWrapper> wrapper) {
    TransformState& t = TS(wrapper);
    if (!(t.changeWord & kLightFacingStale)) return;
    BuildLightFacingMatrices(wrapper);
    t.changeWord = t.changeWord & ~kLightFacingStale;
}

}  // namespace

GuestPtr<Matrix44> GetCameraFacingMatrix(GuestPtr<RenderDeviceWrapper> wrapper) {
    RefreshCameraFacing(wrapper);
    return GuestPtr<Matrix44>(At(&TS(wrapper).cameraFacing));
}
GUEST_ROUTINE_AT(0x822AA540, GetCameraFacingMatrix);

GuestPtr<Matrix44> GetCameraYawMatrix(GuestPtr<RenderDeviceWrapper> wrapper) {
    RefreshCameraFacing(wrapper);
    return GuestPtr<Matrix44>(At(&TS(wrapper).cameraYaw));
}
GUEST_ROUTINE_AT(0x822AA5D0, GetCameraYawMatrix);

GuestPtr<Matrix44> GetLightFacingMatrix(GuestPtr<RenderDeviceWrapper> wrapper) {
    RefreshLightFacing(wrapper);
    return GuestPtr<Matrix44>(At(&TS(wrapper).lightFacing));
}
GUEST_ROUTINE_AT(0x822AA660, GetLightFacingMatrix);

GuestPtr<Matrix44> GetLightYawMatrix(GuestPtr<RenderDeviceWrapper> wrapper) {
    RefreshLightFacing(wrapper);
    return GuestPtr<Matrix44>(At(&TS(wrapper).lightYaw));
}
GUEST_ROUTINE_AT(0x822AA6A8, GetLightYawMatrix);

// ---- frustum planes and sphere visibility ------------------------------------------------

void BuildFrustumPlanes(GuestPtr<RenderDeviceWrapper> wrapper) {
    TransformState& t = TS(wrapper);
    float tn = static_cast<float>(
        std::tan(static_cast<double>(t.fov * LoadFloat(kDegreesToRadiansAddress) * LoadFloat(kHalfAddress))));
    float a = t.aspect;
    float n = t.nearZ;
    float f = t.farZ;
    float h = tn * n;
    float w = a * h;
    // Corners of the near rectangle in the forward frame; each side plane
    // goes through the eye and two neighbouring corners.
    Vec4 c[4] = {{-w, -h, n, 0.0f}, {w, -h, n, 0.0f}, {w, h, n, 0.0f}, {-w, h, n, 0.0f}};
    float zero = LoadFloat(kZeroAddress);
    float one = LoadFloat(kOneAddress);
    Mat44 sides;
    for (int j = 0; j < 4; ++j) {
        const Vec4& p = c[j];
        const Vec4& q = c[(j + 1) % 4];
        Vec4 normal{p.y * q.z - p.z * q.y, p.z * q.x - p.x * q.z, p.x * q.y - p.y * q.x, 0.0f};
        normal = native::NormalizeGuarded(normal);
        sides.m[0][j] = normal.x;
        sides.m[1][j] = normal.y;
        sides.m[2][j] = normal.z;
        sides.m[3][j] = zero;
    }
    Mat44 depth{};
    for (auto& row : depth.m)
        for (float& e : row) e = zero;
    depth.m[2][0] = one;
    depth.m[3][0] = -n;
    depth.m[2][1] = LoadFloat(image::kMinusOne);
    depth.m[3][1] = f;
    // Departure: with the far distance equal to the near one the console
    // divided by zero here, and every depth the planes gave (through the
    // view's product) was not a number, whose sign the build decides; the
    // normalised depth column is left zero instead, so every depth is 0.0.
    if (f - n != zero) {
        depth.m[2][2] = one / (f - n);
        depth.m[3][2] = -(n / (f - n));
    }
    depth.m[3][3] = one;
    // World to the forward frame: the view with its third column negated.
    Mat44 v = Load(t.slots[1]);
    for (auto& row : v.m) row[2] = -row[2];
    Store(t.frustumSides, native::MultiplyFused(v, sides));
    Store(t.frustumDepth, native::MultiplyFused(v, depth));
}
GUEST_ROUTINE(BuildFrustumPlanes);

void RebuildCameraTransforms(GuestPtr<RenderDeviceWrapper> wrapper) {
    TransformState& t = TS(wrapper);
    BuildLookAtRH(GuestPtr<Matrix44>(At(&t.slots[1])), Vec3Ptr(At(t.eye)), Vec3Ptr(At(t.target)), Vec3Ptr(At(t.up)));
    t.identity[1] = 0;
    if (t.identity[2] == 0)
        BuildPerspectiveFovRH(GuestPtr<Matrix44>(At(&t.slots[2])), t.fov, t.aspect, t.nearZ, t.farZ);
    BuildFrustumPlanes(wrapper);
    BuildCameraFacingMatrices(wrapper);
    GuestPtr<ShaderParamState> sp = ShaderParams();
    sp->viewChanged = 1;
    sp->projectionChanged = 1;
    sp->viewProjChanged = 1;
}
GUEST_ROUTINE(RebuildCameraTransforms);

uint32_t TestSphereVisible(GuestPtr<RenderDeviceWrapper> wrapper, GuestAddress sphere, GuestAddress depthOut,
                           GuestAddress distanceOut) {
    RenderDeviceWrapper& w = *wrapper;
    TransformState& t = w.transform;
    if (w.byteStates[kStateVisibilityTest] == 0) {
        if (depthOut != 0) {
            // The centre is moved on a copy: the sphere stays as it was.
            GuestStackFrame frame(sizeof(Float4));
            const GuestAddress centre = frame.TakeCopy(HostPtr(sphere), 12, 16);
            TransformPointInPlace(Vec3Ptr(centre), GuestPtr<framework::Matrix44>(At(&t.frustumDepth)));
            StoreFloat(depthOut, LoadFloat(centre + 8));
        }
        return 1;
    }
    if (w.renderMode == 1) return SphereTouchesBox(w.shadowSetup.Address(), sphere);
    uint32_t changes = t.changeWord;
    if (changes & kFrustumStale) {
        if (changes & kViewStale) RebuildView(wrapper);
        BuildFrustumPlanes(wrapper);
        t.changeWord = t.changeWord & ~kFrustumStale;
    }
    return native::SphereAgainstPlanes(t.frustumSides, t.frustumDepth, sphere, depthOut, distanceOut);
}
GUEST_ROUTINE_AT(0x822AA9E0, TestSphereVisible);

// ---- lights, fog and detail levels -------------------------------------------------------

void SetDirLightEnabled(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t light, uint32_t flag) {
    GuestPtr<DeviceLight> r = DirLight(wrapper, light);
    if (!r) return;
    r->enabled = static_cast<uint8_t>(flag);
    ShaderParams()->dirLightsChanged = 1;
}
GUEST_ROUTINE(SetDirLightEnabled);

uint32_t GetDirLightEnabled(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t light) {
    GuestPtr<DeviceLight> r = DirLight(wrapper, light);
    return r ? r->enabled : 0;
}
GUEST_ROUTINE_AT(0x822A9C68, GetDirLightEnabled);

void SetDirLightColour(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t light, GuestAddress colour) {
    GuestPtr<DeviceLight> r = DirLight(wrapper, light);
    if (!r) return;
    Copy3(r->colour, colour);
    ShaderParams()->dirLightsChanged = 1;
}
GUEST_ROUTINE(SetDirLightColour);

void SetDirLightDirection(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t light, GuestAddress direction) {
    GuestPtr<DeviceLight> r = DirLight(wrapper, light);
    if (!r) return;
    native::Store3(At(r->direction), native::NormalizeGuarded(native::Load3(direction)));
    ShaderParams()->dirLightsChanged = 1;
    if (IsShadowLight(wrapper, light)) TS(wrapper).changeWord = TS(wrapper).changeWord | kLightFacingStale;
}
GUEST_ROUTINE(SetDirLightDirection);

void SetDirLightPosition(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t light, GuestAddress position) {
    GuestPtr<DeviceLight> r = DirLight(wrapper, light);
    if (!r) return;
    Copy3(r->position, position);
    if (IsShadowLight(wrapper, light)) TS(wrapper).changeWord = TS(wrapper).changeWord | kLightFacingStale;
}
GUEST_ROUTINE(SetDirLightPosition);

GuestPtr<DeviceLight> GetSlotRecord(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t record) {
    return GuestPtr<DeviceLight>(wrapper.Address() + offsetof(RenderDeviceWrapper, transform.lights) +
                                 sizeof(DeviceLight) * record);
}
GUEST_ROUTINE_AT(0x822A9D08, GetSlotRecord);

GuestAddress GetSlotRecordBody(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t record) {
    return GetSlotRecord(wrapper, record).Address() + offsetof(DeviceLight, direction);
}
GUEST_ROUTINE_AT(0x822A9C78, GetSlotRecordBody);

void SetLocalLightEnabled(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t light, uint32_t flag) {
    GuestPtr<DeviceLight> r = LocalLight(wrapper, light);
    if (!r) return;
    r->enabled = static_cast<uint8_t>(flag);
    MarkLocalLight(wrapper);
}
GUEST_ROUTINE(SetLocalLightEnabled);

uint32_t GetLocalLightEnabled(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t light) {
    GuestPtr<DeviceLight> r = LocalLight(wrapper, light);
    return r ? r->enabled : 0;
}
GUEST_ROUTINE_AT(0x822A9D40, GetLocalLightEnabled);

void SetLocalLightColour(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t light, GuestAddress colour) {
    GuestPtr<DeviceLight> r = LocalLight(wrapper, light);
    if (!r) return;
    Copy3(r->colour, colour);
    MarkLocalLight(wrapper);
}
GUEST_ROUTINE(SetLocalLightColour);

void SetLocalLightDirection(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t light, GuestAddress direction) {
    GuestPtr<DeviceLight> r = LocalLight(wrapper, light);
    if (!r) return;
    Copy3(r->direction, direction);
    native::Store3(At(r->direction), native::NormalizeGuarded(Vec3Of(r->direction)));
    MarkLocalLight(wrapper);
}
GUEST_ROUTINE(SetLocalLightDirection);

void SetLocalLightPosition(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t light, GuestAddress position) {
    GuestPtr<DeviceLight> r = LocalLight(wrapper, light);
    if (!r) return;
    Copy3(r->position, position);
    MarkLocalLight(wrapper);
}
GUEST_ROUTINE(SetLocalLightPosition);

void SetLocalLightCone(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t light, float angle) {
    GuestPtr<DeviceLight> r = LocalLight(wrapper, light);
    if (!r) return;
    r->coneAngle = angle;
    float half = angle * LoadFloat(kDegreesToRadiansAddress) * LoadFloat(kHalfAddress);
    r->coneCosine = static_cast<float>(std::cos(static_cast<double>(half)));
    MarkLocalLight(wrapper);
}
GUEST_ROUTINE(SetLocalLightCone);

void SetLocalLightRange(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t light, float range) {
    GuestPtr<DeviceLight> r = LocalLight(wrapper, light);
    if (!r) return;
    r->range = range;
    UpdateLocalLightAttenuation(wrapper, light);
}
GUEST_ROUTINE(SetLocalLightRange);

void SetLocalLightFalloff(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t light, float falloff) {
    GuestPtr<DeviceLight> r = LocalLight(wrapper, light);
    if (!r) return;
    r->falloff = falloff;
    UpdateLocalLightAttenuation(wrapper, light);
}
GUEST_ROUTINE(SetLocalLightFalloff);

void UpdateLocalLightAttenuation(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t light) {
    GuestPtr<DeviceLight> r = LocalLight(wrapper, light);
    if (!r) return;
    StoreAttenuation(*r);
    MarkLocalLight(wrapper);
}
GUEST_ROUTINE(UpdateLocalLightAttenuation);

float GetLocalLightRange(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t light) {
    GuestPtr<DeviceLight> r = LocalLight(wrapper, light);
    return r ? static_cast<float>(r->range) : 0.0f;
}
GUEST_ROUTINE_AT(0x822A9E68, GetLocalLightRange);

GuestPtr<DeviceLight> GetSlotRecordAfterTwo(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t light) {
    return GetSlotRecord(wrapper, light + 2);
}
GUEST_ROUTINE_AT(0x822A9EF0, GetSlotRecordAfterTwo);

GuestAddress GetLocalLightDirection(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t light) {
    return GetSlotRecord(wrapper, light + 2).Address() + offsetof(DeviceLight, direction);
}
GUEST_ROUTINE(GetLocalLightDirection);

GuestAddress GetLocalLightPosition(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t light) {
    return GetSlotRecord(wrapper, light + 2).Address() + offsetof(DeviceLight, position);
}
GUEST_ROUTINE_AT(0x822A9D90, GetLocalLightPosition);

GuestAddress GetLocalLightAttenuation(GuestPtr<RenderDeviceWrapper> wrapper, uint32_t light) {
    return GetSlotRecord(wrapper, light + 2).Address() + offsetof(DeviceLight, quadraticAttenuation);
}
GUEST_ROUTINE_AT(0x822A9EE0, GetLocalLightAttenuation);

void SetLightSetLights(GuestPtr<RenderDeviceWrapper> wrapper, const Vec4 (&directions)[4], const Vec4 (&positions)[2],
                       float range, GuestAddress colours) {
    // The two normalisations do not depend on each other: taken together
    // they overlap, where the setters' order would wait for each in turn.
    Vec4 unit[kDirLightCount];
    for (uint32_t k = 0; k < kDirLightCount; ++k) unit[k] = native::NormalizeGuarded(directions[k]);
    TransformState& t = TS(wrapper);
    const int32_t shadowLight = wrapper->shadowSetup->lightIndex;
    GuestPtr<ShaderParamState> sp = ShaderParams();
    for (uint32_t i = 0; i < kDirLightCount; ++i) {
        DeviceLight& r = t.lights[i];
        r.enabled = 1;
        for (uint32_t c = 0; c < 3; ++c) r.direction[c] = unit[i][c];
        Copy3(r.colour, colours + sizeof(Float4) * i);
        sp->dirLightsChanged = 1;
        if (static_cast<int32_t>(i) == shadowLight) t.changeWord = t.changeWord | kLightFacingStale;
    }
    // The local lights through their own setters, their direction and
    // position handed over in the guest stack.
    GuestStackFrame frame(2 * sizeof(Float4));
    const GuestAddress direction = frame.Take(sizeof(Float4), 16), position = frame.Take(sizeof(Float4), 16);
    for (uint32_t k = 0; k < 2; ++k) {
        native::Store3(direction, directions[2 + k]);
        native::Store3(position, positions[k]);
        SetLocalLightEnabled(wrapper, k, 1);
        SetLocalLightDirection(wrapper, k, direction);
        SetLocalLightPosition(wrapper, k, position);
        SetLocalLightRange(wrapper, k, range);
        SetLocalLightColour(wrapper, k, colours + sizeof(Float4) * (2 + k));
    }
}

void SetFogColour(GuestPtr<RenderDeviceWrapper> wrapper, GuestAddress colour) {
    TransformState& t = TS(wrapper);
    float c[3] = {LoadFloat(colour), LoadFloat(colour + 4), LoadFloat(colour + 8)};
    if (c[0] == t.fogColour[0] && c[1] == t.fogColour[1] && c[2] == t.fogColour[2]) return;
    for (int k = 0; k < 3; ++k) t.fogColour[k] = c[k];
}
GUEST_ROUTINE(SetFogColour);

void SetFogRange(GuestPtr<RenderDeviceWrapper> wrapper, GuestAddress range) {
    TransformState& t = TS(wrapper);
    float start = LoadFloat(range);
    float end = LoadFloat(range + 4);
    if (start == t.fogStart && end == t.fogEnd) return;
    std::memmove(&t.fogStart, HostPtr(range), 8);
    UpdateFogVector(wrapper);
}
GUEST_ROUTINE(SetFogRange);

void UpdateFogVector(GuestPtr<RenderDeviceWrapper> wrapper) {
    TransformState& t = TS(wrapper);
    t.fogVector[0] = t.fogStart;
    t.fogVector[1] = t.fogEnd;
    t.fogVector[2] = t.fogEnd - t.fogStart;
    t.fogVector[3] = LoadFloat(kZeroAddress);
    ShaderParams()->fogChanged = 1;
}
GUEST_ROUTINE(UpdateFogVector);

uint32_t SelectDetailLevel(GuestPtr<RenderDeviceWrapper> wrapper, float value) {
    if (wrapper->byteStates[kStateDetailLevels] == 0) return 2;
    TransformState& t = TS(wrapper);
    if (value > t.detailThreshold0) return 0;
    if (value > t.detailThreshold1) return 1;
    return 2;
}
GUEST_ROUTINE_AT(0x822A9FE0, SelectDetailLevel);

}  // namespace game::render
