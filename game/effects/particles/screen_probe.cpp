// The screen probe routines.
#include "game/effects/particles/screen_probe.h"

#include <cstring>

#include "game/effects/effect_image.h"
#include "game/framework/math/math_native.h"
#include "game/framework/math/math_vector.h"
#include "game/records/image_constants.h"
#include "game/render/frame_globals.h"
#include "game/render/frame/render_pass.h"
#include "game/render/view_records.h"

namespace game::effects {

using framework::Float4;
using framework::native::Vec4;

namespace {

namespace native = framework::native;
using image::kOne;
using image::kZero;

constexpr uint32_t kViewScreenMatrixOffset = 1672;
constexpr GuestAddress kNearestW = image::kAt8200420C;
constexpr GuestAddress kScreenOffset = image::kAt82003F64;
constexpr GuestAddress kProbeExtent = image::kAt8200091C;
constexpr GuestAddress kDepthBias = image::kAt82000954;
constexpr uint32_t kProbeSide = 8;

// The capture state doubles as the probe's busy byte: 0 and 255 are free.
bool ProbeBusy(GuestPtr<render::ScreenEffectState> probe) {
    const uint8_t s = probe->captureState;
    return s != render::kCaptureIdle && s != render::kCaptureDone;
}

void Miss(GuestPtr<ScreenProbeRecord> record) {
    record->visible = 0;
    record->request = 0;
}

}  // namespace

int32_t ProjectPointByView(GuestPtr<Float4> out, GuestPtr<Float4> in) {
    const GuestAddress view = Load32(render::kCurrentViewAddress);
    framework::TransformPoint(out, GuestPtr<framework::Matrix44>(Load32(view + kViewScreenMatrixOffset)), in);
    const Vec4 p = native::Load(*out);
    if (p.w < LoadFloat(kNearestW)) return 1;
    const float s = LoadFloat(kOne) / p.w;
    native::Store(*out, Vec4{p.x * s, p.y * s, p.z * s, LoadFloat(kOne)});
    return 0;
}
GUEST_ROUTINE_AT(0x82119200, ProjectPointByView);

void ResetScreenProbe(GuestPtr<ScreenProbeRecord> record) {
    record->intensity = LoadFloat(kZero);
    CallRegistered<&render::SetVisibilityProbeSize>(render::ScreenEffect(), kProbeSide, kProbeSide);
}
GUEST_ROUTINE_AT(0x82119280, ResetScreenProbe);

void SetScreenProbePoint(GuestPtr<ScreenProbeRecord> record, GuestPtr<Float4> point) {
    record->point[0] = point->x;
    record->point[1] = point->y;
    record->point[2] = point->z;
    record->point[3] = LoadFloat(kOne);
}
GUEST_ROUTINE_AT(0x821192A0, SetScreenProbePoint);

void UpdateScreenProbeIntensity(GuestPtr<ScreenProbeRecord> record) {
    record->intensity = record->visible != 0
                            ? static_cast<float>(static_cast<uint32_t>(record->count)) * LoadFloat(image::kCountScale)
                            : LoadFloat(kZero);
}
GUEST_ROUTINE_AT(0x821192D8, UpdateScreenProbeIntensity);

void UpdateScreenProbe(GuestPtr<ScreenProbeRecord> record) {
    std::memset(record->ownerBlock, 0xFF, sizeof(record->ownerBlock));
    record->count = 0;
    if (record->request == 0) return;
    GuestStackFrame frame(16);
    GuestPtr<Float4> projected = frame.Alloc<Float4>();
    if (ProjectPointByView(projected, GuestPtr<Float4>(record.Address() + offsetof(ScreenProbeRecord, point))) == 1) {
        Miss(record);
        return;
    }
    const Vec4 p = native::Load(*projected);
    record->projectedX = p.x;
    record->projectedY = p.y;
    const float sx = p.x - LoadFloat(kScreenOffset), sy = p.y - LoadFloat(kScreenOffset);
    record->screenX = sx;
    record->screenY = sy;
    record->extent[0] = LoadFloat(kProbeExtent);
    record->extent[1] = LoadFloat(kProbeExtent);
    record->depth = p.z;
    if (!(sx >= 0.0f && sx < LoadFloat(image::kScreenWidth) && sy >= 0.0f && sy < LoadFloat(image::kScreenHeight))) {
        Miss(record);
        return;
    }
    GuestPtr<render::ScreenEffectState> probe = render::ScreenEffect();
    if (ProbeBusy(probe)) {
        // The probe stays where it is; the point still counts as visible.
        record->visible = 1;
        record->request = 0;
        return;
    }
    if (record->visible == 1) record->count = CallRegistered<&render::ReadVisibilityProbeCount>(probe);
    probe->testX = ConvertToS32Saturating(static_cast<double>(sx));
    probe->testY = ConvertToS32Saturating(static_cast<double>(sy));
    probe->testState = 1;
    const float z = record->depth;
    probe->testDepth = native::Fnmsub(z, LoadFloat(kDepthBias), z);
    record->visible = 1;
    record->request = 0;
}
GUEST_ROUTINE_AT(0x82119318, UpdateScreenProbe);

}  // namespace game::effects
