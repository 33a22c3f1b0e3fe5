#include "game/render/model/model_mesh.h"

#include <algorithm>
#include <cmath>

#include "game/platform/memory.h"
#include "game/render/device_wrapper.h"

namespace game::render {

GUEST_PENDING(ReleaseModelMesh, (GuestAddress mesh), mesh);
GUEST_PENDING_AT(0x822B3B28, ForwardToModelDataA, (GuestAddress mesh, uint32_t lockFlags), mesh, lockFlags);
GUEST_PENDING_AT(0x822B3B30, ForwardToModelDataB, (GuestAddress mesh), mesh);
GUEST_PENDING_AT(0x822B3B38, ForwardToModelDataC, (GuestAddress mesh, uint32_t lockFlags), mesh, lockFlags);
GUEST_PENDING_AT(0x822B3B40, ForwardToModelDataD, (GuestAddress mesh), mesh);

void DestroyModelMesh(GuestAddress mesh) {
    ReleaseModelMesh(mesh);
    for (uint32_t offset : kMeshVectorOffsets) {
        const GuestAddress vector = mesh + offset;
        if (const GuestAddress begin = Load32(vector)) platform::OperatorDelete(begin);
        Store32(vector, 0);
        Store32(vector + 4, 0);
        Store32(vector + 8, 0);
    }
    Store32(mesh + 44, 0);
    Store32(mesh + 48, 0);
}
GUEST_ROUTINE_AT(0x822B8498, DestroyModelMesh);

void SortMeshPassList(GuestAddress mesh) {
    GuestPtr<RenderDeviceWrapper> wrapper = GraphicsRootRecord()->wrapper;
    if (wrapper->byteStates[kWrapperSortEnableOffset - offsetof(RenderDeviceWrapper, byteStates)] == 0) return;
    const uint32_t modeClass = GetRenderModeClass(wrapper);
    const GuestAddress begin = Load32(mesh + kMeshBindingListsOffset + 16 * modeClass);
    const GuestAddress end = Load32(mesh + kMeshBindingListsOffset + 4 + 16 * modeClass);
    if (end <= begin) return;
    const uint32_t count = (end - begin) / 4;
    auto* words = reinterpret_cast<be<uint32_t>*>(HostPtr(begin));
    // Keys are compared as the console does, with one difference: a key that
    // is not a number sorts last, so the order is well defined.
    auto key = [](uint32_t binding) { return LoadFloat(binding + kBindingDepthKeyOffset); };
    std::sort(words, words + count, [&](uint32_t a, uint32_t b) {
        const float ka = key(a), kb = key(b);
        if (std::isnan(ka) || std::isnan(kb)) return !std::isnan(ka) && std::isnan(kb);
        return ka < kb;
    });
}
GUEST_ROUTINE_AT(0x822B8538, SortMeshPassList);

}  // namespace game::render
