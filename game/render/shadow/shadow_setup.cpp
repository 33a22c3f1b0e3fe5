#include "game/records/image_constants.h"
#include "game/render/device/render_target_pass.h"
#include "game/render/shadow/shadow_setup.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "game/framework/random.h"
#include "game/platform/memory.h"
#include "game/records/fighter_record.h"
#include "game/render/device/device_constants.h"
#include "game/render/device/device_frame.h"
#include "game/render/device/device_wrapper.h"
#include "game/render/device/render_target.h"
#include "game/render/device/textures.h"
#include "game/render/materials/shader_param_state.h"

namespace game::render {

namespace {

constexpr uint32_t kPointSize = sizeof(ShadowPoint);

void CopyPoint(GuestAddress to, GuestAddress from) { std::memmove(HostPtr(to), HostPtr(from), 12); }

uint32_t Capacity(GuestPtr<ShadowPointList> list) { return (list->end.Address() - list->first.Address()) / kPointSize; }

// Moves the list into new storage for `count` points, keeping its points.
void Reallocate(GuestPtr<ShadowPointList> list, uint32_t count) {
    if (count > kShadowListMaxElements) throw std::length_error("vector<T> too long");
    GuestAddress old = list->first.Address();
    uint32_t size = ShadowPointCount(list);
    GuestAddress block = platform::OperatorNew(count * kPointSize);
    for (uint32_t i = 0; i < size; ++i) CopyPoint(block + i * kPointSize, old + i * kPointSize);
    if (old != 0) platform::OperatorDelete(old);
    list->first = block;
    list->last = block + size * kPointSize;
    list->end = block + count * kPointSize;
}

uint32_t GrownCapacity(uint32_t size, uint32_t needed) {
    if (needed > kShadowListMaxElements) throw std::length_error("vector<T> too long");
    uint32_t grown = size + size / 2;
    if (grown > kShadowListMaxElements) grown = kShadowListMaxElements;
    return grown < needed ? needed : grown;
}

void ZeroList(GuestAddress list) { std::memset(HostPtr(list), 0, 12); }

}  // namespace

uint32_t ShadowPointCount(GuestPtr<ShadowPointList> list) {
    return (list->last.Address() - list->first.Address()) / kPointSize;
}

void ShadowPointListReserve(GuestPtr<ShadowPointList> list, uint32_t count) {
    if (count > kShadowListMaxElements) throw std::length_error("vector<T> too long");
    if (Capacity(list) < count) Reallocate(list, count);
}

void ShadowPointListAppend(GuestPtr<ShadowPointList> list, GuestPtr<ShadowPoint> point) {
    // Read first: the point may live in the list's own storage, which moves.
    float x = point->x, y = point->y, z = point->z;
    if (list->last.Address() == list->end.Address()) {
        uint32_t size = ShadowPointCount(list);
        Reallocate(list, GrownCapacity(size, size + 1));
    }
    GuestPtr<ShadowPoint> at = list->last;
    at->x = x;
    at->y = y;
    at->z = z;
    list->last = at.Address() + kPointSize;
}

void ShadowPointListInsert(GuestPtr<ShadowPointList> list, GuestPtr<ShadowPoint> at, GuestPtr<ShadowPoint> from,
                           GuestPtr<ShadowPoint> to) {
    uint32_t n = (to.Address() - from.Address()) / kPointSize;
    if (n == 0) return;
    GuestAddress first = list->first.Address();
    uint32_t size = ShadowPointCount(list);
    uint32_t index = (at.Address() - first) / kPointSize;
    bool fromInside = from.Address() >= first && from.Address() < list->end.Address();
    if (size + n > Capacity(list) || fromInside) {
        // New storage: the source range stays readable until the old storage goes.
        uint32_t count = size + n > Capacity(list) ? GrownCapacity(size, size + n) : Capacity(list);
        GuestAddress block = platform::OperatorNew(count * kPointSize);
        for (uint32_t i = 0; i < index; ++i) CopyPoint(block + i * kPointSize, first + i * kPointSize);
        for (uint32_t i = 0; i < n; ++i) CopyPoint(block + (index + i) * kPointSize, from.Address() + i * kPointSize);
        for (uint32_t i = index; i < size; ++i) CopyPoint(block + (i + n) * kPointSize, first + i * kPointSize);
        if (first != 0) platform::OperatorDelete(first);
        list->first = block;
        list->last = block + (size + n) * kPointSize;
        list->end = block + count * kPointSize;
        return;
    }
    for (uint32_t i = size; i-- > index;) CopyPoint(first + (i + n) * kPointSize, first + i * kPointSize);
    for (uint32_t i = 0; i < n; ++i) CopyPoint(first + (index + i) * kPointSize, from.Address() + i * kPointSize);
    list->last = first + (size + n) * kPointSize;
}

void ShadowPointListClear(GuestPtr<ShadowPointList> list) { list->last = list->first; }

void ShadowPointListRelease(GuestPtr<ShadowPointList> list) {
    if (list->first) platform::OperatorDelete(list->first.Address());
    ZeroList(list.Address());
}

void ShadowPointListMove(GuestPtr<ShadowPointList> to, GuestPtr<ShadowPointList> from) {
    if (to.Address() == from.Address()) return;
    ShadowPointListRelease(to);
    to->first = from->first;
    to->last = from->last;
    to->end = from->end;
    ZeroList(from.Address());
}

void ConstructShadowMapSetup(GuestPtr<ShadowMapSetup> record) {
    ShadowMapSetup& s = *record;
    s.lightKind = 0;
    s.shadowMode = 1;
    s.lightIndex = 0;
    for (auto& f : s.float010) f = LoadFloat(kShadowFloat010Address);
    s.float01C = LoadFloat(kShadowFloat01CAddress);
    s.texelScale = LoadFloat(kShadowTexelScaleAddress);
    s.nearDistance = LoadFloat(kShadowNearDistanceAddress);
    s.depthBias = LoadFloat(image::kShadowDepthBias);
    s.slopeScaleBias = LoadFloat(image::kShadowSlopeScaleBias);
    s.useAverageDirection = 0;
    s.elevationLimit = LoadFloat(kShadowElevationLimitAddress);
    s.boxMin[0] = LoadFloat(image::kShadowBoxMinXZ);
    s.boxMin[1] = LoadFloat(kShadowBoxMinYAddress);
    s.boxMin[2] = LoadFloat(image::kShadowBoxMinXZ);
    s.boxMax[0] = LoadFloat(kShadowBoxMaxXZAddress);
    s.boxMax[1] = LoadFloat(kShadowBoxMaxYAddress);
    s.boxMax[2] = LoadFloat(kShadowBoxMaxXZAddress);
    s.shadowMap = 0;
    s.jitterTexture = 0;
    s.float070[0] = LoadFloat(kShadowFloat070XAddress);
    s.float070[1] = LoadFloat(kShadowFloat070YAddress);
    s.float070[2] = LoadFloat(kShadowFloat070ZAddress);
    s.shadowDistance = LoadFloat(kShadowDistanceAddress);
    s.focusFraction = LoadFloat(image::kShadowFocusFraction);
    s.depthNear = LoadFloat(kShadowDepthNearAddress);
    s.depthFar = LoadFloat(kShadowDepthFarAddress);
    s.keepSavedPoints = 1;
    s.perspectiveNear = 0.0f;
    s.snapToTexels = 1;

    ZeroList(GuestAddressOf(&s.points));
    ZeroList(GuestAddressOf(&s.savedPoints));
    ZeroList(GuestAddressOf(&s.faces));
    ShadowPointListReserve(GuestPtr<ShadowPointList>(GuestAddressOf(&s.points)), kShadowPointCapacity);
    // The copy of the covered points gets its room here too: the light volume
    // never holds more than this, so a frame's shadow matrices take nothing
    // from the heap once a match runs (where the block would land depends on
    // what came before, which differs between two online peers).
    ShadowPointListReserve(GuestPtr<ShadowPointList>(GuestAddressOf(&s.savedPoints)), kShadowPointCapacity);
    GuestAddress faces = platform::OperatorNew(kShadowFaceCount * sizeof(ShadowPointList));
    std::memset(HostPtr(faces), 0, kShadowFaceCount * sizeof(ShadowPointList));
    s.faces.first = faces;
    s.faces.last = faces + kShadowFaceCount * sizeof(ShadowPointList);
    s.faces.end = s.faces.last;
    for (uint32_t i = 0; i < kShadowFaceCount; ++i)
        ShadowPointListReserve(GuestPtr<ShadowPointList>(faces + i * sizeof(ShadowPointList)),
                               kShadowFacePointCapacity);
}
GUEST_ROUTINE(ConstructShadowMapSetup);

uint32_t ReleaseShadowMapResources(GuestPtr<ShadowMapSetup> record) {
    for (be<GuestAddress>* field : {&record->shadowMap, &record->jitterTexture}) {
        GuestAddress object = *field;
        if (object == 0) continue;
        CallVirtual<void>(object, 1, 1u);
        *field = 0;
    }
    return 1;
}
GUEST_ROUTINE(ReleaseShadowMapResources);

void DestroyShadowMapSetup(GuestPtr<ShadowMapSetup> record) {
    ReleaseShadowMapResources(record);
    ShadowMapSetup& s = *record;
    for (GuestPtr<ShadowPointList> face = s.faces.first; face.Address() < s.faces.last.Address(); face = face + 1)
        ShadowPointListRelease(face);
    if (s.faces.first) platform::OperatorDelete(s.faces.first.Address());
    ZeroList(GuestAddressOf(&s.faces));
    ShadowPointListRelease(GuestPtr<ShadowPointList>(GuestAddressOf(&s.savedPoints)));
    ShadowPointListRelease(GuestPtr<ShadowPointList>(GuestAddressOf(&s.points)));
}
GUEST_ROUTINE(DestroyShadowMapSetup);

// ---- the shadow map and its pass ------------------------------------------------------

namespace {

// One jittered value: (rand x c2 - 1) x c3 + base, each multiply-add fused in
// double precision and rounded to single.
float JitteredValue(float randScale, float one, float jitterScale, float base) {
    double r = static_cast<double>(framework::CrtRand());
    float t = static_cast<float>(std::fma(r, static_cast<double>(randScale), -static_cast<double>(one)));
    return static_cast<float>(
        std::fma(static_cast<double>(t), static_cast<double>(jitterScale), static_cast<double>(base)));
}

uint8_t JitterByte(float value, float byteScale) {
    return static_cast<uint8_t>(ConvertToS32Saturating(static_cast<double>(value * byteScale)) & 0xFF);
}

float SetupCrtCos(float a) { return static_cast<float>(std::cos(static_cast<double>(a))); }
float CrtSin(float a) { return static_cast<float>(std::sin(static_cast<double>(a))); }

GuestPtr<RenderDeviceWrapper> SetupWrapper() { return GraphicsRootRecord()->wrapper; }

}  // namespace

void FillShadowJitterTexels(GuestAddress buffer) {
    const float stratum = LoadFloat(kJitterStratumWidthAddress);
    const float randScale = LoadFloat(image::kJitterRandScale);
    const float jitterScale = LoadFloat(kJitterScaleAddress);
    const float angleScale = LoadFloat(image::kJitterAngleScale);
    const float byteScale = LoadFloat(image::kJitterByteScale);
    const float half = LoadFloat(kHalfAddress);
    const float one = LoadFloat(kOneAddress);
    uint8_t* out = HostPtr(buffer);
    for (uint32_t x = 0; x < kJitterSize; ++x) {
        for (uint32_t y = 0; y < kJitterSize; ++y) {
            for (uint32_t k = 0; k < kJitterSlices; ++k) {
                float ring = static_cast<float>(7 - static_cast<int32_t>(k >> 2));
                float sector = static_cast<float>(2 * (k & 3));
                float a = (ring + half) * stratum;
                float b0 = (sector + half) * stratum;
                float b1 = (sector + (one + half)) * stratum;
                float u1 = JitteredValue(randScale, one, jitterScale, b0);
                float u2 = JitteredValue(randScale, one, jitterScale, a);
                float u3 = JitteredValue(randScale, one, jitterScale, b1);
                float u4 = JitteredValue(randScale, one, jitterScale, a);
                float t0 = u1 * angleScale;
                float t1 = u3 * angleScale;
                float r0 = std::sqrt(u2);
                float r1 = std::sqrt(u4);
                float x0 = SetupCrtCos(t0) * r0;
                float y0 = CrtSin(t0) * r0;
                float x1 = SetupCrtCos(t1) * r1;
                float y1 = CrtSin(t1) * r1;
                uint8_t* texel = out + 4 * x + 64 * y + 1024 * k;
                texel[0] = JitterByte(y0, byteScale);
                texel[1] = JitterByte(x1, byteScale);
                texel[2] = JitterByte(y1, byteScale);
                texel[3] = JitterByte(x0, byteScale);
            }
        }
    }
}

uint32_t CreateShadowMapResources(GuestPtr<ShadowMapSetup> setup, uint32_t width, uint32_t height) {
    // Departure: only what is missing is made: the console made both anew whenever one
    // was missing and dropped the other without freeing it.
    bool created = false;
    if (setup->shadowMap == 0u) {
        GuestPtr<RenderTargetObject> map(platform::OperatorNew(sizeof(RenderTargetObject)));
        RenderTargetConstruct(map);
        setup->shadowMap = map.Address();
        CreateRenderTarget(map, width, height, kFormatCodeDepth, 1, 1, 0);
        SetTextureResourceFlag(map.Address(), 1);
        TextureObject& t = map->base;
        t.addressMode[0] = 6;
        t.addressMode[1] = 6;
        t.addressMode[2] = 0;
        t.magFilter = 2;
        t.minFilter = 2;
        for (auto& c : t.borderColour) c = LoadFloat(kZeroAddress);
        created = true;
    }
    if (setup->jitterTexture == 0u) {
        GuestAddress buffer = platform::OperatorNew(kJitterBytes);
        FillShadowJitterTexels(buffer);
        GuestAddress texture = TextureConstruct(platform::OperatorNew(kTextureObjectSize));
        setup->jitterTexture = texture;
        CallVirtual<void>(texture, 2, 2u, kJitterSize, kJitterSize, 2u, kJitterSlices);
        UpdateTexturePixels(texture, buffer, 0, 0, kJitterSize, kJitterSize);
        GuestPtr<TextureObject> t(texture);
        t->minFilter = 1;
        t->magFilter = 1;
        for (auto& m : t->addressMode) m = 0;
        platform::OperatorDelete(buffer);
        created = true;
    }
    return created ? 1 : 0;
}
GUEST_ROUTINE(CreateShadowMapResources);

float GetShadowTexelScale(GuestPtr<ShadowMapSetup> setup) {
    GuestAddress map = setup->shadowMap;
    uint16_t width = map != 0 ? GetTextureWidth(map) : 0;
    // Departure: without a map of some width there is no texel to scale (the console
    // divided by 0).
    if (width == 0) return LoadFloat(kZeroAddress);
    return setup->texelScale / static_cast<float>(width);
}
GUEST_ROUTINE_AT(0x822A5240, GetShadowTexelScale);

uint32_t BeginShadowPass(GuestPtr<ShadowMapSetup> setup, uint32_t preserveMode) {
    GuestPtr<RenderDeviceWrapper> w = SetupWrapper();
    if (w->byteStates[kStateShadows] == 0) return 0;
    // Departure: a map that was never made, or whose creation was refused, opens no pass
    // (the console bound it anyway).
    GuestPtr<RenderTargetObject> map(setup->shadowMap);
    if (!map || map->base.valid == 0) return 0;
    BeginRenderTarget(map, 0, preserveMode, 0);
    ShadowMapSetup& s = *setup;
    GetViewportRect(w, GuestAddressOf(s.savedViewport));
    s.savedSlopeScaleBias = w->slopeScaleBias;
    s.savedDepthBias = w->depthBias;
    s.savedDepthBiasOn = w->byteStates[kStateDepthBias];
    uint32_t width = GetTextureWidth(map.Address()), height = GetTextureHeight(map.Address());
    SetViewportRect(w, 0, 0, width, height, 0);
    SetScissorRect(w, 0, 0, width, height);
    SetClearDepth(w, LoadFloat(kZeroAddress));
    ClearRenderTarget(w, kClearDepth);
    w->renderMode = 1;
    SetDepthFunc(w, 3);
    SetCachedRenderState(w, kStateDepthBias, 1);
    SetDepthBiasScaled(w, s.depthBias, s.slopeScaleBias);
    ShaderParamState& p = *ShaderParams();
    p.shadowMatrixChanged = 1;
    p.shadowLightChanged = 1;
    p.shadowViewProjChanged = 1;
    p.viewChanged = 0;
    p.projectionChanged = 0;
    return 1;
}
GUEST_ROUTINE(BeginShadowPass);

void EndShadowPass(GuestPtr<ShadowMapSetup> setup) {
    GuestPtr<RenderDeviceWrapper> w = SetupWrapper();
    ShadowMapSetup& s = *setup;
    EndRenderTarget(GuestPtr<RenderTargetObject>(s.shadowMap));
    // The pair was saved as the device was sent it, so it goes back unscaled.
    SetDepthBias(w, s.savedSlopeScaleBias, s.savedDepthBias);
    SetCachedRenderState(w, kStateDepthBias, s.savedDepthBiasOn);
    w->renderMode = 0;
    uint32_t x = s.savedViewport[0], y = s.savedViewport[1], width = s.savedViewport[2], height = s.savedViewport[3];
    SetViewportRect(w, x, y, width, height, 0);
    SetScissorRect(w, x, y, width, height);
}
GUEST_ROUTINE(EndShadowPass);

}  // namespace game::render
