#include "game/render/shadow_setup.h"

#include <cstring>
#include <stdexcept>

#include "game/platform/memory.h"
#include "game/render/device_constants.h"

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
    for (auto& f : s.float010) f = ImageFloat(kShadowFloat010Address);
    s.float01C = ImageFloat(kShadowFloat01CAddress);
    s.texelScale = ImageFloat(kShadowTexelScaleAddress);
    s.nearDistance = ImageFloat(kShadowNearDistanceAddress);
    s.float028 = ImageFloat(kShadowFloat028Address);
    s.float02C = ImageFloat(kShadowFloat02CAddress);
    s.useAverageDirection = 0;
    s.elevationLimit = ImageFloat(kShadowElevationLimitAddress);
    s.boxMin[0] = ImageFloat(kShadowBoxMinXZAddress);
    s.boxMin[1] = ImageFloat(kShadowBoxMinYAddress);
    s.boxMin[2] = ImageFloat(kShadowBoxMinXZAddress);
    s.boxMax[0] = ImageFloat(kShadowBoxMaxXZAddress);
    s.boxMax[1] = ImageFloat(kShadowBoxMaxYAddress);
    s.boxMax[2] = ImageFloat(kShadowBoxMaxXZAddress);
    s.shadowMap = 0;
    s.jitterTexture = 0;
    s.float070[0] = ImageFloat(kShadowFloat070XAddress);
    s.float070[1] = ImageFloat(kShadowFloat070YAddress);
    s.float070[2] = ImageFloat(kShadowFloat070ZAddress);
    s.shadowDistance = ImageFloat(kShadowDistanceAddress);
    s.focusFraction = ImageFloat(kShadowFocusFractionAddress);
    s.depthNear = ImageFloat(kShadowDepthNearAddress);
    s.depthFar = ImageFloat(kShadowDepthFarAddress);
    s.keepSavedPoints = 1;
    s.perspectiveNear = 0.0f;
    s.snapToTexels = 1;

    ZeroList(GuestAddressOf(&s.points));
    ZeroList(GuestAddressOf(&s.savedPoints));
    ZeroList(GuestAddressOf(&s.faces));
    ShadowPointListReserve(GuestPtr<ShadowPointList>(GuestAddressOf(&s.points)), kShadowPointCapacity);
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

GUEST_PENDING(CreateShadowMapResources, (GuestPtr<ShadowMapSetup> setup, uint32_t size, uint32_t auxiliarySize), setup,
              size, auxiliarySize);

// ---- declared for the shader semantics -------------------------------------------------------
GUEST_PENDING_AT(0x822A5240, GetAuxTexelValue, (GuestPtr<ShadowMapSetup> setup), setup);

}  // namespace game::render
